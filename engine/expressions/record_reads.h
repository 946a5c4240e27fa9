// Record operands of expressions decoded once: FIELD, ELEMFIELD, RECSIZE,
// RECADDR, ELEMADDR and PARAM of a record parameter.
//
// The operands are read with the bounded reads of the statement reader: a
// read past the image's end gives zero bytes and stops at the end, so a
// token cut short reads what the reader gives and goes on as it would. The
// subscripts are expressions of any kind, each found at the position where
// the one before it ended. The token table's decoding, when the token's
// bytes decode, gives each subscript's extent, and those codes are found
// once, at decoding; where a subscript's evaluation ends elsewhere than
// that (a block run after a call), or the token did not decode, the rest of
// the operands are read from the position reached.
#pragma once

#include <cstddef>
#include <cstdint>

namespace tarn {

class Runtime;
class ExprStore;
struct Decoded;
struct EvalStacks;
struct ExprCode;

// A subscript list: its count byte and the subscripts' codes known at decoding.
struct SubscriptList {
    int32_t first = 0;         // where the first subscript starts
    uint8_t count = 0;         // subscripts: the count byte, at least 1
    uint8_t known = 0;         // subscripts whose code is found (at most 5)
    int32_t start[5] = {};
    const ExprCode* code[5] = {};
    int32_t end = -1;          // after the last subscript; -1: known only when run
};

// A field reference: the field's kind and number, and the subscripts of an
// array field's element.
struct FieldRef {
    uint8_t type = 0;
    int32_t field = 0;
    int32_t after = 0;         // after the field number
    SubscriptList list;        // array fields only: its count byte is at `after`
};

struct RecordRead {
    uint8_t token = 0;         // FIELD, ELEMFIELD, RECSIZE, RECADDR, ELEMADDR or PARAM
    uint8_t op = 0;            // PARAM: the record operation; RECSIZE: its form
    bool marked = true;        // FIELD: the byte 1 follows the record (else nothing more is read)
    int32_t index = 0;         // record, record array, or the parameter's slot
    int32_t slot = 0;          // RECADDR of a parameter: the slot it reads
    SubscriptList element;     // the element of ELEMFIELD, ELEMADDR and RECSIZE of an element
    int32_t fieldAt = -1;      // where the field reference starts; -1: known only when run
    FieldRef ref;              // the field reference at fieldAt
    int32_t end = 0;           // after the token, for the forms without subscripts
};

// Reads as the statement reader reads: past the image's end, zero bytes,
// and the position stays at the end.
struct ByteReader {
    const uint8_t* code;
    int32_t size;
    int32_t pos;
    uint8_t U8() {
        if (pos >= 0 && pos < size) return code[pos++];
        pos = size;
        return 0;
    }
    uint16_t U16() {
        const uint8_t lo = U8();
        if (pos >= size) return lo;
        return uint16_t(lo | (code[pos++] << 8));
    }
    int16_t I16() { return int16_t(U16()); }
};

// The expression operands of the token table's decoding of a statement or
// token, taken in stream order; null when its bytes do not decode.
struct TableExprs {
    const Decoded* d = nullptr;
    size_t next = 0;
    // The end of the expression the table found at `at`, if it is the next one.
    bool At(int32_t at, int32_t& end);
};

// A subscript list at the reader: its count byte, and the codes of the
// subscripts the table gives extents for, as long as each code ends where
// the table says. False when where it ends is known only when run.
bool DecodeSubscriptList(const Runtime& rt, ExprStore& store, ByteReader& b, TableExprs& t, SubscriptList& l);
// Evaluates a list's subscripts, each from where the one before it ended,
// keeping the first five in value; returns where the last one ended.
// Raises for more than five subscripts, once all are evaluated.
int32_t RunSubscriptList(Runtime& rt, const SubscriptList& l, double* value);

// The record read of the token at `at`. `table` is the token table's
// decoding of it, or null when its bytes do not decode.
void DecodeRecordRead(const Runtime& rt, ExprStore& store, int32_t at, const Decoded* table, RecordRead& out);
// Pushes the value the token pushes, with the checks in the order the
// operands are read, and leaves the read position after what it read.
void RunRecordRead(Runtime& rt, const RecordRead& r, EvalStacks& st);

} // namespace tarn
