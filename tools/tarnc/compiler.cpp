#include "tools/tarnc/compiler.h"

#include "tools/tarnc/codegen.h"
#include "tools/tarnc/lexer.h"
#include "tools/tarnc/parser.h"
#include "tools/tarnc/sema.h"

namespace tarnc {

CompileResult Compile(const std::string& source, const std::string& fileName) {
    CompileResult result;
    Diagnostics diag(fileName);
    std::vector<Token> tokens = Lex(source, diag);
    Program program = Parse(tokens, diag);
    Check(program, diag);
    if (diag.HasErrors()) {
        result.errors = diag.Format();
        result.errorCount = static_cast<int>(diag.errors().size());
        return result;
    }
    std::string error;
    result.image = Generate(program, &error);
    if (result.image.empty()) {
        result.errors = fileName + ":1:1: error: internal compiler fault: " + error + "\n";
        result.errorCount = 1;
    }
    return result;
}

} // namespace tarnc
