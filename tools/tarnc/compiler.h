// The compiler as a library: source text to program image.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace tarnc {

struct CompileResult {
    std::vector<uint8_t> image;
    std::string errors;   // "file:line:col: error: message" lines
    int errorCount = 0;
    bool ok() const { return errorCount == 0; }
};

CompileResult Compile(const std::string& source, const std::string& fileName);

} // namespace tarnc
