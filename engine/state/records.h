// Record variables and record arrays (byte-laid-out structures).
//
// Every record is an entry of one record list: numbers 0..50 are record
// variables, the elements of record arrays are appended after them. A record
// holds its field bytes (little-endian, fields in declaration order, no gaps)
// and a field table: per field its size, its offset, the global array number
// of an array field and that field's run length.
//
// Array fields live in the global typed arrays. A record array's field array
// holds one run of elements per record; element k of the record array uses
// run k. The 4 bytes of an array field keep a stable handle to the first
// element of the field's array (its byte offset in the numeric store, or its
// entry number for fixed-length strings), not a machine address: the stores
// may move while a program runs, and an address would not fit 4 bytes anyway.
#pragma once

#include "engine/codes/format.h"
#include "engine/expressions/evaluator.h"
#include "engine/runtime.h"

#include <array>
#include <memory>
#include <vector>

namespace tarn {

inline constexpr int kRecordVariables = kRecordNumbers;  // record numbers 0..50
inline constexpr int kArrayFieldSize = 4;
inline constexpr uint8_t kFieldArrayFirst = kFirstArrayField;  // field kinds 14..21: arrays of type kind - 13
inline constexpr uint8_t kFieldArrayLast = kLastArrayField;

// The field table of a record; shared between records until one of them
// changes it (copying replaces array numbers and run lengths).
struct FieldTable {
    std::vector<int32_t> sizes;
    std::vector<int32_t> offsets;   // sum of the sizes before each field
    std::vector<uint16_t> arrays;   // global array number of an array field, else 0
    std::vector<int32_t> runs;      // run length: bytes (numeric) or entries (fixed strings), else 0
};

struct Record {
    std::vector<uint8_t> data;                  // size = sum of the field sizes
    std::shared_ptr<const FieldTable> fields;   // null for a record never declared
    int32_t element = 0;                        // number within its record array (0 for variables)

    int32_t Size() const { return int32_t(data.size()); }
    int FieldCount() const { return fields ? int(fields->sizes.size()) : 0; }
};

// Region of a global array taken for an array field (one run per record).
struct FieldArrayRegion {
    int32_t base = -1;   // descriptor Base when the region was taken
    int64_t count = 0;   // elements in all runs
};

struct RecordStore {
    std::vector<Record> records;
    std::array<std::unique_ptr<ArrayDescriptor>, kVariantArrayTables> arrays{};
    std::array<std::array<FieldArrayRegion, kTypedArrayTables>, 9> regions{};
};

// One field of a declaration's field list.
struct FieldSpec {
    uint8_t kind = 0;          // 1..8, or 0 for an array field
    int32_t size = 0;          // bytes in the record
    int32_t fixedLength = 0;   // kind 8 and fixed-string array fields
    Bounds bounds;             // array fields
    uint8_t elementType = 0;   // array fields: the array's type (element kind - 13)
    int32_t arrayNo = 0;       // array fields: the global array number
};

RecordStore& Records(Runtime& rt);
// The record of that number; raises a clear error when there is none.
Record& RecordAt(Runtime& rt, int64_t number);
// The descriptor of a declared record array; raises when there is none.
const ArrayDescriptor& RecordArrayDescriptor(Runtime& rt, int arrayNo);

// Declarations: a record variable (0..50), or a record array whose elements
// are appended to the record list, with array fields taken in the global
// arrays (one run per record).
void DeclareRecordVariable(Runtime& rt, int32_t number, const std::vector<FieldSpec>& fields);
void DeclareRecordArray(Runtime& rt, int32_t arrayNo, const Bounds& bounds, const std::vector<FieldSpec>& fields);

// Copies the source's bytes over the destination's from the first byte (as
// many as both hold), then its field array numbers and, with withRuns, its
// run lengths. Array fields are copied as locations.
void CopyRecord(Runtime& rt, int64_t destination, int64_t source, bool withRuns);

// Field access, checked against the record's bytes and field table.
int32_t FieldOffset(const Record& r, int64_t recordNo, int field);
double ReadFieldNumber(const Record& r, int64_t recordNo, int field, uint8_t type);
void WriteFieldNumber(Record& r, int64_t recordNo, int field, uint8_t type, double value);
std::string ReadFieldText(const Record& r, int64_t recordNo, int field);
void WriteFieldText(Record& r, int64_t recordNo, int field, const std::string& text);

// Subscripts of an array field element, evaluated before they are located so
// that a failed location can be told apart from a failed evaluation.
struct FieldSubscripts {
    int count = 0;
    double value[kMaxDims] = {};
};
void ReadFieldSubscripts(Runtime& rt, FieldSubscripts& s);
// The entry (vector index in the numeric store, entry of the fixed-string
// list) of an element of the array field `field` of record recordNo, within
// the record's own run. Raises for subscripts outside the field's bounds.
size_t LocateFieldElement(Runtime& rt, int64_t recordNo, int field, uint8_t type, const FieldSubscripts& s);

// Address of a record's bytes for native calls (0 for a record of no bytes).
double RecordAddress(Runtime& rt, int64_t recordNo);

// Record statements: field stores and declarations read from the stream.
void StoreRecordField(Runtime& rt, int64_t recordNo);  // field kind, field, operands, EXPR

// Record tokens in expressions (FIELD, ELEMFIELD, RECSIZE, RECADDR, ELEMADDR).
void ReadRecordToken(Runtime& rt, uint8_t token, EvalStacks& st);
// PARAM of kind 29: the operation byte and its operands follow.
void ReadRecordParameter(Runtime& rt, int32_t record, EvalStacks& st);
// ASSIGNPARAM of kind 29: a field store follows.
void AssignRecordParameter(Runtime& rt, int32_t record);
// Reference element location for record arrays: the record entry.
int32_t LocateRecordReference(Runtime& rt, int32_t arrayNo, bool round);

} // namespace tarn
