// Parser: tokens to the syntax tree of ast.h. Reports syntax errors and
// resynchronises at the next statement, so several errors show per run.
#pragma once

#include "tools/tarnc/ast.h"
#include "tools/tarnc/lexer.h"
#include "engine/codes/opcodes.h"

namespace tarnc {

Program Parse(const std::vector<Token>& tokens, Diagnostics& diag);

// Keyword statements that take plain expression operands, from the shared
// statement table (name -> sub-opcode); null when the word is none of them.
const tarn::StatementInfo* FindSimpleKeywordStatement(const std::string& upper);

} // namespace tarnc
