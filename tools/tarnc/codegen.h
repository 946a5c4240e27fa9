// Code generation: a checked program to image bytes through the image writer.
#pragma once

#include "tools/tarnc/ast.h"

#include <string>
#include <vector>

namespace tarnc {

// Returns the image, or an empty vector with a message when the writer
// finds a fault (which would be a compiler bug: the checker catches
// everything the source can get wrong).
std::vector<uint8_t> Generate(Program& program, std::string* error);

// The evaluator's stacks hold this many entries per expression stream.
inline constexpr int kStackDepth = 8;

} // namespace tarnc
