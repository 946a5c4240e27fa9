/*
 * Takes source text through lexing, parsing, checking, warnings and code generation, with one
 * Diagnostics object collecting the messages of the passes up to the warnings. Code is generated
 * only when that object holds no errors, and the image is decoded once more before it is returned.
 * A failed run leaves a nonzero errorCount, the errors text and an empty image.
 */
#include "tools/tarnc/compiler.h"

#include "engine/codes/operands.h"
#include "tools/tarnc/codegen.h"
#include "tools/tarnc/lexer.h"
#include "tools/tarnc/parser.h"
#include "tools/tarnc/sema.h"
#include "tools/tarnc/warnings.h"

namespace tarnc {

CompileResult Compile(const std::string& source, const std::string& fileName, const CompileOptions& options) {
    CompileResult result;
    Diagnostics diag(fileName);
    std::vector<Token> tokens = Lex(source, diag);
    Program program = Parse(tokens, diag);
    Check(program, diag);
    if (!diag.HasErrors()) Warn(program, diag);
    if (options.warningsAsErrors && !diag.warnings().empty()) {
        // -Werror: the warnings are the errors, reported in their place.
        result.errors = diag.FormatWarnings("error");
        result.errorCount = static_cast<int>(diag.warnings().size());
        return result;
    }
    result.warnings = diag.FormatWarnings();
    result.warningCount = static_cast<int>(diag.warnings().size());
    if (diag.HasErrors()) {
        result.errors = diag.Format();
        result.errorCount = static_cast<int>(diag.errors().size());
        return result;
    }
    std::string error;
    SourceInfo info{fileName, options.lineTable};
    result.image = Generate(program, &error, &info);
    uint32_t at = 0;
    if (!result.image.empty() && !tarn::CheckStreams(result.image.data(), result.image.size(), &at, &error)) {
        // Every statement written must decode by the code tables.
        error = "the image does not decode at offset " + std::to_string(at) + ": " + error;
        // Emptying the image sends a decoding fault through the same branch below as a fault found
        // by Generate, so both end as one internal error.
        result.image.clear();
    }
    if (result.image.empty()) {
        result.errors = fileName + ":1:1: error: internal compiler fault: " + error + "\n";
        result.errorCount = 1;
    }
    return result;
}

} // namespace tarnc
