// Record operands of expressions decoded once: FIELD, ELEMFIELD, RECSIZE,
// RECADDR, ELEMADDR and PARAM of a record parameter, with their operands
// read through the token table's layouts. Their subscripts are streams of
// numbers, each decoded as its own expression; a token whose subscripts
// are anything else, or whose bytes end it early, stays a generic token.
#pragma once

#include <cstdint>

namespace tarn {

class Runtime;
class ExprStore;
struct Decoded;
struct EvalStacks;
struct ExprCode;

struct RecordRead {
    uint8_t token = 0;       // FIELD, ELEMFIELD, RECSIZE, RECADDR, ELEMADDR or PARAM
    uint8_t op = 0;          // PARAM: the record operation (FIELD, RECSIZE or RECADDR); RECSIZE: its form
    uint8_t type = 0;        // the field's kind
    uint8_t count = 0;       // subscripts of the element (ELEMFIELD, ELEMADDR, RECSIZE of an element)
    uint8_t fieldCount = 0;  // subscripts of an array field's element
    int32_t index = 0;       // record, record array, or the parameter's slot
    int32_t field = 0;       // field number; RECADDR of a parameter: the slot it reads
    int32_t end = 0;         // the read position after the token
    const ExprCode* subscripts[5] = {};
    const ExprCode* fieldSubscripts[5] = {};
};

// The record read of the token decoded in d (at its token byte), or false
// when it stays a generic token.
bool DecodeRecordRead(const Runtime& rt, ExprStore& store, const Decoded& d, RecordRead& out);
// Pushes the value the token pushes, with the same checks in the same
// order, and leaves the read position after it.
void RunRecordRead(Runtime& rt, const RecordRead& r, EvalStacks& st);

} // namespace tarn
