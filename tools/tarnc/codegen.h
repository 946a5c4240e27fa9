// Code generation: a checked program to image bytes through the image writer.
#pragma once

#include "engine/codes/format.h"
#include "tools/tarnc/ast.h"

#include <string>
#include <vector>

namespace tarnc {

// Where the program came from, for the line table.
struct SourceInfo {
    std::string file;        // the source file's name as given to the compiler
    bool lineTable = true;   // false: no line table (stripped image)
};

// Returns the image, or an empty vector with a message when the writer
// finds a fault (which would be a compiler bug: the checker catches
// everything the source can get wrong). With source info the image carries
// a line table for run-time reports.
std::vector<uint8_t> Generate(Program& program, std::string* error, const SourceInfo* source = nullptr);

// The evaluator's stacks hold this many entries per expression stream.
inline constexpr int kStackDepth = tarn::kExpressionStackDepth;

} // namespace tarnc
