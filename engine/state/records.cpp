/*
 * Builds, copies and addresses records, which live in one list: variables at the front, the
 * elements of record arrays behind them. A record holds its bytes and a shared field table. The
 * elements of its array fields lie outside those bytes, in the typed array store, one run for each
 * record element. Declaring takes these runs, CopyRecord redirects references to them, and
 * LocateFieldElement turns record, field and subscripts into a store entry.
 */
#include "engine/state/records.h"

#include "engine/errors.h"
#include "engine/expressions/values.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace tarn {

namespace {

std::string RecordName(int64_t number) { return "record " + std::to_string(number); }

[[noreturn]] void NoField(int64_t recordNo, int field) { NoSuchField(recordNo, field); }

// A negative length gives empty text but is still kept as the cell's length.
FixedStringCell Blanks(int32_t n) {
    FixedStringCell c;
    c.text.assign(size_t(std::max(n, 0)), ' ');
    c.length = n;
    return c;
}

// Takes the region of an array field at the end of its type's array store:
// `runs` runs of the declared array, one per record. Declares the array's
// descriptor as DIM does for one run. Returns the handle kept in the field's
// bytes (Base) and sets the run length.
int32_t TakeFieldArray(Runtime& rt, const FieldSpec& f, int64_t runs, int32_t& runLength) {
    uint8_t type = f.elementType;
    if (f.arrayNo < 0 || f.arrayNo >= kTypedArrayTables)
        ThrowLimit("Array number " + std::to_string(f.arrayNo) + " is beyond the array table");
    ArrayDescriptor fresh;
    DescribeArray(fresh, f.bounds);
    // One run holds the declared array once, so 5 elements for 10 records take 50 entries.
    int64_t count = fresh.total * runs;
    ArrayStore& a = rt.arrays;
    int64_t base;
    if (IsNumericType(type)) {
        int64_t width = TypeWidth(type);
        int64_t have = int64_t(a.numbers.Count(type));
        // The count is tested alone first, which keeps the product in the second test small.
        if (count > rt.storeLimit || (have + count) * width > rt.storeLimit) ThrowLimit("Array store too large");
        a.numbers.GrowTo(type, size_t(have + count));
        // Numeric bases and run lengths are in bytes, those of fixed strings in entries. With 20
        // elements of width 8 already stored, a 5-element field gets base 160 and run length 40.
        base = have * width;
        runLength = int32_t(fresh.total * width);
    } else {
        int64_t have = int64_t(a.fixed.size());
        if (have + count > rt.storeLimit || count * std::max<int64_t>(f.fixedLength, 1) > rt.storeLimit)
            ThrowLimit("Array store too large");
        a.fixed.resize(size_t(have + count), Blanks(f.fixedLength));
        base = have;
        runLength = int32_t(fresh.total);
    }
    fresh.base = int32_t(base);
    a.typed[type][size_t(f.arrayNo)] = fresh;
    // The base is remembered beside the count, so LocateFieldElement can tell whether the
    // descriptor still describes this region or was declared anew.
    Records(rt).regions[type][size_t(f.arrayNo)] = FieldArrayRegion{fresh.base, count};
    return fresh.base;
}

// Builds a record from a field list; array fields get `runs` runs each.
Record BuildRecord(Runtime& rt, const std::vector<FieldSpec>& fields, int64_t runs) {
    auto table = std::make_shared<FieldTable>();
    int64_t size = 0;
    for (const FieldSpec& f : fields) {
        table->sizes.push_back(f.size);
        table->offsets.push_back(int32_t(size));
        table->arrays.push_back(f.kind == 0 ? uint16_t(f.arrayNo) : 0);
        table->runs.push_back(0);
        size += f.size;
        // Tested while adding up, before any memory or array region is taken for the record.
        if (size > rt.storeLimit) ThrowLimit("Record of more than " + std::to_string(rt.storeLimit) + " bytes");
    }
    Record r;
    r.data.assign(size_t(size), 0);
    for (size_t i = 0; i < fields.size(); ++i) {
        const FieldSpec& f = fields[i];
        uint8_t* at = r.data.data() + table->offsets[i];
        if (f.kind == kFixedString) {
            // Fixed strings start as blanks; the other fields keep the zero bytes set above.
            if (f.size > 0) std::memset(at, ' ', size_t(f.size));
        } else if (f.kind == 0) {
            // Also fills in the field's run length, which stays 0 for fields that are not arrays.
            int32_t handle = TakeFieldArray(rt, f, runs, table->runs[i]);
            // Copied bytewise because a field may start at an unaligned offset.
            std::memcpy(at, &handle, sizeof handle);
        }
    }
    r.fields = std::move(table);
    return r;
}

// Keeps the numbers of the record variables free, so that array elements are placed behind them
// even when few variables are declared.
void PadVariables(RecordStore& store) {
    if (store.records.size() < size_t(kRecordVariables)) store.records.resize(kRecordVariables);
}

} // namespace

void NoSuchField(int64_t recordNo, int field) {
    ThrowLimit("Field " + std::to_string(field) + " of " + RecordName(recordNo) + " does not exist");
}

void FieldOutsideRecord(const Record& r, int64_t recordNo, int field, int64_t offset, int64_t width) {
    ThrowLimit("Field " + std::to_string(field) + " of " + RecordName(recordNo) + ": " + std::to_string(width) +
               " bytes at offset " + std::to_string(offset) + " lie outside the record's " +
               std::to_string(r.Size()) + " bytes");
}

RecordStore& Records(Runtime& rt) {
    if (!rt.records) rt.records = std::make_unique<RecordStore>();
    return *rt.records;
}

// The reference is good only until the record list grows, so fetch it again after a declaration.
Record& RecordAt(Runtime& rt, int64_t number) {
    RecordStore& store = Records(rt);
    if (number < 0 || size_t(number) >= store.records.size())
        ThrowLimit("Record " + std::to_string(number) + " does not exist");
    return store.records[size_t(number)];
}

const ArrayDescriptor& RecordArrayDescriptor(Runtime& rt, int arrayNo) {
    if (arrayNo < 0 || arrayNo >= kVariantArrayTables)
        ThrowLimit("Record array number " + std::to_string(arrayNo) + " is beyond the record array table");
    const auto& d = Records(rt).arrays[size_t(arrayNo)];
    if (!d) ThrowLimit("Record array " + std::to_string(arrayNo) + " is not declared");
    return *d;
}

void DeclareRecordVariable(Runtime& rt, int32_t number, const std::vector<FieldSpec>& fields) {
    if (number < 0 || number >= kRecordVariables)
        ThrowLimit("Record number " + std::to_string(number) + " is beyond the record variables (0 to 50)");
    // Built before the list is touched, so an error while building leaves the old record in place.
    Record r = BuildRecord(rt, fields, 1);
    RecordStore& store = Records(rt);
    if (store.records.size() <= size_t(number)) store.records.resize(size_t(number) + 1);
    store.records[size_t(number)] = std::move(r);
}

void DeclareRecordArray(Runtime& rt, int32_t arrayNo, const Bounds& bounds, const std::vector<FieldSpec>& fields) {
    if (arrayNo < 0 || arrayNo >= kVariantArrayTables)
        ThrowLimit("Record array number " + std::to_string(arrayNo) + " is beyond the record array table");
    ArrayDescriptor d;
    DescribeArray(d, bounds);
    RecordStore& store = Records(rt);
    // Must come before the base is taken. If only variables 0 to 50 exist, an array of 10 elements
    // gets base 51 and fills 51 to 61.
    PadVariables(store);
    Record tmpl = BuildRecord(rt, fields, d.total);
    // The template is element 0; one copy per element follows it, so the
    // list holds total + 1 records from Base on.
    int64_t base = int64_t(store.records.size());
    int64_t count = d.total + 1;
    // Counts the record objects as well as their bytes, so an array of empty records is limited
    // too.
    int64_t bytes = count * (int64_t(tmpl.data.size()) + int64_t(sizeof(Record)));
    if (base + count > INT32_MAX || bytes > rt.storeLimit) ThrowLimit("Record array too large");
    d.base = int32_t(base);
    store.records.reserve(size_t(base + count));
    for (int64_t k = 0; k < count; ++k) {
        // Each copy has its own bytes but shares the template's field table, so a table must never
        // be changed in place.
        store.records.push_back(tmpl);
        // The element number later selects the record's run in each array field.
        store.records.back().element = int32_t(k);
    }
    // A descriptor in use stays where it is; a new declaration rewrites it.
    auto& slot = store.arrays[size_t(arrayNo)];
    if (slot) *slot = d;
    else slot = std::make_unique<ArrayDescriptor>(d);
}

// Copies the bytes both records have and makes the destination's array fields refer to the
// source's runs; the array elements themselves are not copied. withRuns decides whether the
// source's run lengths are taken over too. Fields and bytes beyond the shorter record keep their
// values.
void CopyRecord(Runtime& rt, int64_t destination, int64_t source, bool withRuns) {
    Record& to = RecordAt(rt, destination);
    const Record& from = RecordAt(rt, source);
    if (&to == &from) return;
    size_t n = std::min(to.data.size(), from.data.size());
    if (n) std::memmove(to.data.data(), from.data.data(), n);
    int fieldsBoth = std::min(to.FieldCount(), from.FieldCount());
    if (fieldsBoth == 0) return;
    // The run each array field of the source refers to; the destination's
    // own run where that is the same one, so that records which end up
    // alike keep sharing their table.
    const FieldTable& src = *from.fields;
    auto refers = [&](int i) {
        FieldTable::RunRef r = src.Refers(i);
        // A negative element means the source uses its own run, which is spelled out here because
        // the destination has another element number. Copying element 3 to element 7 with run
        // length 40 gives {3, 40}.
        if (r.element < 0 && src.runs[size_t(i)] > 0) r = {from.element, src.runs[size_t(i)]};
        const int32_t length = withRuns ? src.runs[size_t(i)] : to.fields->runs[size_t(i)];
        // Copying that record back from 7 to 3 finds {3, 40} again, which is element 3's own run,
        // so the reference is cleared.
        if (r.element == to.element && r.length == length) r = {};
        return r;
    };
    // Looks for a difference first, so that a copy which changes nothing allocates no table.
    bool same = true;
    for (int i = 0; i < fieldsBoth && same; ++i) {
        const FieldTable::RunRef r = refers(i), now = to.fields->Refers(i);
        same = to.fields->arrays[size_t(i)] == src.arrays[size_t(i)] &&
               (!withRuns || to.fields->runs[size_t(i)] == src.runs[size_t(i)]) && r.element == now.element &&
               r.length == now.length;
    }
    if (same) return;
    // Other records may share the old table, so the changes go into a copy.
    auto table = std::make_shared<FieldTable>(*to.fields);
    // BuildRecord leaves this list empty, so it is sized before entries are set.
    table->refers.resize(table->sizes.size());
    for (int i = 0; i < fieldsBoth; ++i) {
        table->refers[size_t(i)] = refers(i);
        table->arrays[size_t(i)] = src.arrays[size_t(i)];
        if (withRuns) table->runs[size_t(i)] = src.runs[size_t(i)];
    }
    // Replaced only now, because refers still reads the old table in the loop above.
    to.fields = std::move(table);
}

std::string ReadFieldText(const Record& r, int64_t recordNo, int field) {
    // Called for its check of the field number, before that number indexes the sizes.
    FieldOffset(r, recordNo, field);
    int32_t size = r.fields->sizes[size_t(field)];
    const uint8_t* at = FieldBytes(r, recordNo, field, size);
    if (size == 0) return {};
    return std::string(reinterpret_cast<const char*>(at), size_t(size));
}

void WriteFieldText(Record& r, int64_t recordNo, int field, const std::string& text) {
    FieldOffset(r, recordNo, field);
    int32_t size = r.fields->sizes[size_t(field)];
    uint8_t* at = FieldBytes(r, recordNo, field, size);
    if (size == 0) return;
    // Longer text is cut and shorter text padded: in a field of 5, "abcdefg" becomes "abcde" and
    // "abc" gets two blanks.
    size_t n = std::min(text.size(), size_t(size));
    std::memcpy(at, text.data(), n);
    std::memset(at + n, ' ', size_t(size) - n);
}

// Returns an entry number in the store of the given type, not a byte offset. It finds the element
// within one run, then moves on by whole runs to the record's own or the one it refers to.
size_t LocateFieldElement(Runtime& rt, int64_t recordNo, int field, uint8_t type, const FieldSubscripts& s) {
    const Record& r = RecordAt(rt, recordNo);
    if (field < 0 || field >= r.FieldCount()) NoField(recordNo, field);
    int arrayNo = r.fields->arrays[size_t(field)];
    const FieldTable::RunRef refers = r.fields->Refers(field);
    int64_t run = refers.element < 0 ? r.fields->runs[size_t(field)] : refers.length;
    int64_t element = refers.element < 0 ? r.element : refers.element;
    const ArrayDescriptor& d = TypedDescriptor(rt, type, arrayNo);

    auto outside = [&](const std::string& what) {
        ThrowLimit(what + " in array field " + std::to_string(field) + " of " + RecordName(recordNo) + " (array " +
                   std::to_string(arrayNo) + ")");
    };
    int k = s.count;
    int64_t linear = 0;
    for (int j = 0; j < k; ++j) {
        int32_t t = Truncated(s.value[j]);
        // Single dimensions can be checked only when every subscript is given; otherwise only the
        // linear position is tested below.
        if (k == d.dims) {
            int64_t lower = d.Lower(j), upper = lower + d.Count(j) - 1;
            if (t < lower || t > upper)
                outside("Subscript " + std::to_string(t) + " is outside " + std::to_string(lower) + " TO " +
                        std::to_string(upper) + " in dimension " + std::to_string(j + 1));
        }
        int64_t term = int64_t(t) + d.lowerOffset[size_t(j)];
        // Every subscript but the last is scaled by the next extent: terms 2 and 3 with extent[1]
        // of 4 give 2 * 4 + 3 = 11.
        linear += j + 1 < k ? term * d.extent[size_t(j + 1)] : term;
    }
    if (linear < 0 || linear >= d.total) outside("Element " + std::to_string(linear) + " lies outside");

    bool numeric = IsNumericType(type);
    int64_t width = numeric ? TypeWidth(type) : 1;
    int64_t first = d.base / width;
    const FieldArrayRegion& region = Records(rt).regions[type][size_t(arrayNo)];
    // Another declaration of the same array number changes the base. The region's count then no
    // longer applies, and the descriptor's own total bounds the access.
    const bool ownRegion = region.base == d.base;
    int64_t count = ownRegion ? region.count : d.total;
    // An array of one run has no run but the first.
    if (ownRegion && region.count == d.total) element = 0;
    // With base 160, width 8 and run length 40, position 2 in the run of element 3 is entry 20 + 2
    // + 3 * 5 = 37.
    int64_t entry = first + linear + element * (run / width);
    int64_t stored = numeric ? int64_t(rt.arrays.numbers.Count(type)) : int64_t(rt.arrays.fixed.size());
    if (entry < first || entry >= first + count || entry >= stored)
        outside("The run of record element " + std::to_string(element) + " lies outside the array");
    return size_t(entry);
}

double RecordAddress(Runtime& rt, int64_t recordNo) {
    Record& r = RecordAt(rt, recordNo);
    // A record without bytes yields 0. A double holds whole numbers up to 2^53 exactly, which
    // covers ordinary user-space addresses.
    return r.data.empty() ? 0 : double(reinterpret_cast<uintptr_t>(r.data.data()));
}

int64_t RecordElementEntrySlow(Runtime& rt, const ArrayDescriptor& d, int arrayNo, const double* s, int k, bool round) {
    const int64_t entry = LocateReferenceAt(d, arrayNo, s, k, round);
    RecordAt(rt, entry);  // the element exists
    return entry;
}

int32_t LocateRecordReference(Runtime& rt, int32_t arrayNo, bool round) {
    const ArrayDescriptor& d = RecordArrayDescriptor(rt, arrayNo);
    int64_t entry = LocateReference(rt, d, arrayNo, round);
    RecordAt(rt, entry);  // the element exists
    // The cast loses nothing, since DeclareRecordArray keeps base plus count within INT32_MAX.
    return int32_t(entry);
}

} // namespace tarn
