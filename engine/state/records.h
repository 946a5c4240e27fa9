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
// run k, a record variable's field array holds one run. A copy passes the
// source's elements on: after it the destination reads and writes the run
// the source refers to, whichever record array or variable that run
// belongs to. The 4 bytes of an array field keep a stable handle to the first
// element of the field's array (its byte offset in the numeric store, or its
// entry number for fixed-length strings), not a machine address: the stores
// may move while a program runs, and an address would not fit 4 bytes anyway.
#pragma once

#include "engine/codes/format.h"
#include "engine/expressions/evaluator.h"
#include "engine/expressions/values.h"
#include "engine/runtime.h"

#include <array>
#include <cstring>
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
    // The run an array field refers to once a copy gave it another record's
    // elements: that record's number within its record array and its run
    // length. element -1: the record's own run. Empty until a copy sets one.
    struct RunRef {
        int32_t element = -1;
        int32_t length = 0;
    };
    std::vector<RunRef> refers;
    RunRef Refers(int field) const { return size_t(field) < refers.size() ? refers[size_t(field)] : RunRef{}; }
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
// run lengths. Array fields are copied as locations: the destination then
// refers to the run of elements the source refers to.
void CopyRecord(Runtime& rt, int64_t destination, int64_t source, bool withRuns);

// Field access, checked against the record's bytes and field table.
[[noreturn]] void NoSuchField(int64_t recordNo, int field);
[[noreturn]] void FieldOutsideRecord(const Record& r, int64_t recordNo, int field, int64_t offset, int64_t width);
inline int32_t FieldOffset(const Record& r, int64_t recordNo, int field) {
    const FieldTable* t = r.fields.get();
    if (__builtin_expect(t == nullptr || uint32_t(field) >= t->offsets.size(), 0)) NoSuchField(recordNo, field);
    return t->offsets[size_t(field)];
}
// Where a field of `width` bytes starts in the record's bytes.
inline uint8_t* FieldBytes(const Record& r, int64_t recordNo, int field, int64_t width) {
    const int32_t offset = FieldOffset(r, recordNo, field);
    if (__builtin_expect(offset < 0 || offset + width > int64_t(r.data.size()), 0))
        FieldOutsideRecord(r, recordNo, field, offset, width);
    return const_cast<uint8_t*>(r.data.data()) + offset;
}
inline double ReadFieldNumber(const Record& r, int64_t recordNo, int field, uint8_t type) {
    const uint8_t* at = FieldBytes(r, recordNo, field, TypeWidth(type));
    auto get = [at](auto v) {
        std::memcpy(&v, at, sizeof v);
        return double(v);
    };
    switch (type) {
        case kByte: return get(uint8_t());
        case kShort: return get(int16_t());
        case kInteger:
        case kLong: return get(int32_t());
        case kWord: return get(uint16_t());
        case kSingle: return get(float());
        case kDouble: return get(double());
        default: return 0;
    }
}
// Narrowed first: a fault leaves the field as it was.
inline void WriteFieldNumber(Record& r, int64_t recordNo, int field, uint8_t type, double value) {
    uint8_t* at = FieldBytes(r, recordNo, field, TypeWidth(type));
    auto put = [at](auto x) { std::memcpy(at, &x, sizeof x); };
    switch (type) {
        case kByte: put(Narrowed<kByte>(value)); break;
        case kShort: put(Narrowed<kShort>(value)); break;
        case kInteger: put(int32_t(Narrowed<kInteger>(value))); break;
        case kLong: put(Narrowed<kLong>(value)); break;
        case kWord: put(Narrowed<kWord>(value)); break;
        case kSingle: put(Narrowed<kSingle>(value)); break;
        case kDouble: put(value); break;
        default: break;
    }
}
std::string ReadFieldText(const Record& r, int64_t recordNo, int field);
void WriteFieldText(Record& r, int64_t recordNo, int field, const std::string& text);

// The descriptor of a declared record array; the same checks and messages as
// RecordArrayDescriptor. A descriptor once declared stays where it is.
inline const ArrayDescriptor& RecordArray(Runtime& rt, int arrayNo) {
    if (RecordStore* s = rt.records.get(); s != nullptr && uint32_t(arrayNo) < uint32_t(kVariantArrayTables))
        if (const ArrayDescriptor* d = s->arrays[size_t(arrayNo)].get()) return *d;
    return RecordArrayDescriptor(rt, arrayNo);
}
// The record entry of the element of a record array at k subscripts already
// evaluated: their sum rounded (expression tokens) or truncated (statements),
// checked as a reference location is, and the record checked to exist.
int64_t RecordElementEntrySlow(Runtime& rt, const ArrayDescriptor& d, int arrayNo, const double* s, int k, bool round);
inline int64_t RecordElementEntry(Runtime& rt, const ArrayDescriptor& d, int arrayNo, const double* s, int k,
                                  bool round) {
    if (k == 1) {
        // A whole sum inside the array: rounding and truncation agree.
        const double sum = d.lowerOffset[0] + s[0];
        if (sum >= 0 && sum < double(d.total)) {
            const int64_t whole = int64_t(sum);
            const int64_t entry = int64_t(d.base) + whole;
            if (double(whole) == sum && uint64_t(entry) < rt.records->records.size()) return entry;
        }
    }
    return RecordElementEntrySlow(rt, d, arrayNo, s, k, round);
}
// The same for one whole subscript (a variable of an integer type): the sum
// is whole, and rounding and truncation agree.
inline int64_t RecordElementEntry(Runtime& rt, const ArrayDescriptor& d, int arrayNo, int32_t s, bool round) {
    const int64_t whole = int64_t(s) + d.lowerOffset[0];
    const int64_t entry = int64_t(d.base) + whole;
    if (uint64_t(whole) < uint64_t(d.total) && uint64_t(entry) < rt.records->records.size()) return entry;
    const double v = s;
    return RecordElementEntrySlow(rt, d, arrayNo, &v, 1, round);
}
// The record of a number, as RecordAt.
inline Record& RecordOf(Runtime& rt, int64_t number) {
    if (RecordStore* s = rt.records.get(); s != nullptr && uint64_t(number) < s->records.size())
        return s->records[size_t(number)];
    return RecordAt(rt, number);
}
// A numeric field of an element, read as the ELEMFIELD token reads it.
inline double ElementFieldNumber(Runtime& rt, int arrayNo, const double* s, int k, uint8_t type, int field) {
    const ArrayDescriptor& d = RecordArray(rt, arrayNo);
    const int64_t entry = RecordElementEntry(rt, d, arrayNo, s, k, true);
    return ReadFieldNumber(rt.records->records[size_t(entry)], entry, field, type);
}

// Subscripts of an array field element, evaluated before they are located so
// that a failed location can be told apart from a failed evaluation.
struct FieldSubscripts {
    int count = 0;
    double value[kMaxDims] = {};
};
// The entry (vector index in the numeric store, entry of the fixed-string
// list) of an element of the array field `field` of record recordNo, within
// the run the record refers to (its own unless a copy gave it another's).
// Raises for subscripts outside the field's bounds.
size_t LocateFieldElement(Runtime& rt, int64_t recordNo, int field, uint8_t type, const FieldSubscripts& s);

// Address of a record's bytes for native calls (0 for a record of no bytes).
double RecordAddress(Runtime& rt, int64_t recordNo);


// ASSIGNPARAM of kind 29: a field store follows.
void AssignRecordParameter(Runtime& rt, int32_t record);
// Reference element location for record arrays: the record entry.
int32_t LocateRecordReference(Runtime& rt, int32_t arrayNo, bool round);

} // namespace tarn
