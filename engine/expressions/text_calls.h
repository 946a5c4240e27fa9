// The text built-ins that loops call most (MID$, INSTR, LEN, ASC, VAL, STR$
// and CHR$), run from the decoded expression with their decoded argument
// streams: arguments that are only looked at are read where they stand, and
// the result is made in the stack entry it is pushed to.
#pragma once

#include "engine/expressions/evaluator.h"
#include "engine/expressions/expr_code.h"

namespace tarn {

// Whether the call's function is one of them (decided when it is decoded).
bool IsDirectTextCall(uint8_t code);

// Runs the call with the read position at its first argument. False, before
// anything is evaluated, when the stack has too few free entries for its
// arguments; the built-in's own routine then runs it.
bool RunDirectTextCall(Runtime& rt, uint8_t code, const ArgCodes& args, EvalStacks& st);

} // namespace tarn
