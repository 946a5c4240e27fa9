// The compiler as a library: source text to program image.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace tarnc {

struct CompileOptions {
    bool lineTable = false;       // record where each statement came from (tarnc does unless --strip)
    bool warningsAsErrors = false;
};

struct CompileResult {
    std::vector<uint8_t> image;
    std::string errors;   // "file:line:col: error: message" lines
    std::string warnings; // "file:line:col: warning: message" lines
    int errorCount = 0;
    int warningCount = 0;
    bool ok() const { return errorCount == 0; }
};

CompileResult Compile(const std::string& source, const std::string& fileName, const CompileOptions& options = {});

} // namespace tarnc
