// Semantic checks: resolves names, types and conversions in a parsed
// program, assigns variable indices, array and record numbers, and reports
// every error it finds with its position. The code generator runs only on a
// program that passed.
#pragma once

#include "engine/codes/format.h"
#include "tools/tarnc/ast.h"

namespace tarnc {

void Check(Program& program, Diagnostics& diag);

// Engine limits the checker enforces.
inline constexpr int kMaxParams = tarn::kParameterSlots;
inline constexpr int kMaxDims = tarn::kMaxDimensions;
inline constexpr int kMaxArrays = tarn::kArrayNumbers;          // per type, types 0..8
inline constexpr int kMaxRefArrays = tarn::kReferenceArrayNumbers;  // variant arrays, record arrays
inline constexpr int kMaxRecordVars = tarn::kRecordNumbers;
inline constexpr int kMaxScalarVariants = tarn::kReservedVariantCells;
inline constexpr int kMaxIndex = tarn::kIndexLimit;
inline constexpr int kMaxSelectLevel = tarn::kSelectionLevels - 1;
inline constexpr int kMaxLiteral = tarn::kMaxLiteralText;  // longest string literal the evaluator takes

} // namespace tarnc
