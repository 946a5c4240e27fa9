// Record variables and record arrays (byte-laid-out structures).
#pragma once

#include "engine/expressions/evaluator.h"
#include "engine/runtime.h"

namespace tarn {

struct RecordStore {};

// Record tokens in expressions (FIELD, ELEMFIELD, RECSIZE, RECADDR, ELEMADDR).
void ReadRecordToken(Runtime& rt, uint8_t token, EvalStacks& st);
// PARAM of kind 29: the operation byte and its operands follow.
void ReadRecordParameter(Runtime& rt, int32_t record, EvalStacks& st);
// ASSIGNPARAM of kind 29: a field store follows.
void AssignRecordParameter(Runtime& rt, int32_t record);
// Reference element location for record arrays: the record entry.
int32_t LocateRecordReference(Runtime& rt, int32_t arrayNo, bool round);

} // namespace tarn
