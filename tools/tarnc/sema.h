// Semantic checks: resolves names, types and conversions in a parsed
// program, assigns variable indices, array and record numbers, and reports
// every error it finds with its position. The code generator runs only on a
// program that passed.
#pragma once

#include "tools/tarnc/ast.h"

namespace tarnc {

void Check(Program& program, Diagnostics& diag);

// Engine limits the checker enforces.
inline constexpr int kMaxParams = 11;
inline constexpr int kMaxDims = 5;
inline constexpr int kMaxArrays = 101;          // per type, types 0..8
inline constexpr int kMaxRefArrays = 51;        // variant arrays, record arrays
inline constexpr int kMaxRecordVars = 51;
inline constexpr int kMaxScalarVariants = 101;
inline constexpr int kMaxIndex = 32768;
inline constexpr int kMaxSelectLevel = 10;
inline constexpr int kMaxLiteral = 2048;        // longest string literal the evaluator takes

} // namespace tarnc
