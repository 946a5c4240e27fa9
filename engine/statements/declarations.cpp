// DIM, REDIM, the assignment statements, FILLARRAY and SORT.
#include "engine/codes/opcodes.h"
#include "engine/errors.h"
#include "engine/expressions/evaluator.h"
#include "engine/expressions/values.h"
#include "engine/objects/object_hooks.h"
#include "engine/sandbox.h"
#include "engine/statements/keyword_operands.h"
#include "engine/statements/statements.h"

#include <algorithm>
#include <cmath>
#include <type_traits>
#include <cstring>

namespace tarn {

namespace {

// Only the upper limit is checked here. A zero or negative length passes through, and Blanks turns
// it into a cell with empty text that still records the given length.
int32_t FixedLength(OperandCursor& ops) {
    int32_t n = Truncated(ops.Number());
    if (n > ops.rt.storeLimit) ThrowLimit("Fixed-length string of " + std::to_string(n) + " bytes is too long");
    return n;
}

FixedStringCell Blanks(int32_t n) {
    FixedStringCell c;
    c.text.assign(n > 0 ? size_t(n) : 0, ' ');
    c.length = n;
    return c;
}

// Index operands are signed 16-bit. Without this check, -1 converted to size_t plus 1 would wrap
// to a needed size of 0, so nothing would grow and the slot access would fall outside the store.
void CheckIndex(int index) {
    if (index < 0) ThrowLimit("Invalid variable index " + std::to_string(index));
}

// Scalar declaration in one store. keepValue: the value of an existing
// variable survives; otherwise it is reset.
void DeclareScalar(ScalarStore& s, uint8_t type, int index, bool reset, bool local, int32_t fixedLength) {
    // Stores only grow here, so declaring a low index again leaves higher ones alone. Index 4
    // needs 5 entries.
    size_t need = size_t(index) + 1;
    switch (type) {
        case kString:
            if (s.strings.size() < need) s.strings.resize(need);
            if (reset) s.strings[size_t(index)].clear();
            break;
        case kFixedString: {
            if (s.fixed.size() < need) s.fixed.resize(need);
            FixedStringCell& cell = s.fixed[size_t(index)];
            // An existing cell survives only when neither reset nor local is set and its text is
            // as long as its recorded length. A newly grown cell of length 0 passes that test too.
            if (reset || local || int64_t(cell.text.size()) < cell.length) cell = Blanks(fixedLength);
            break;
        }
        default:
            s.numbers.GrowTo(type, need);
            if (reset) StoreNumber(s.numbers, type, size_t(index), 0);
            break;
    }
}

void DeclareVariant(Runtime& rt, int index, bool reset) {
    if (rt.variants.size() < size_t(index) + 1) rt.variants.resize(size_t(index) + 1);
    if (reset) rt.variants[size_t(index)] = VariantCell{};
}

// Takes a fresh region for `total` elements at the end of the type's array
// store and returns Base (byte offset for numeric types, entry otherwise).
int32_t FreshRegion(Runtime& rt, uint8_t type, int64_t total, int32_t fixedLength) {
    // Regions are only ever appended. An array declared again gets new space, its former region
    // stays in the store, and the bases of other arrays remain valid.
    ArrayStore& a = rt.arrays;
    int64_t base;
    switch (type) {
        case kString:
            base = int64_t(a.strings.size());
            if (base + total > rt.storeLimit) ThrowLimit("Array store too large");
            a.strings.resize(size_t(base + total));
            return int32_t(base);
        case kFixedString:
            base = int64_t(a.fixed.size());
            // Each cell holds its own text, so the characters are limited as well as the entries.
            // A length below 1 counts as 1, which keeps the product from dropping to zero or
            // below.
            if (base + total > rt.storeLimit || total * std::max<int64_t>(fixedLength, 1) > rt.storeLimit)
                ThrowLimit("Array store too large");
            a.fixed.resize(size_t(base + total), Blanks(fixedLength));
            return int32_t(base);
        case kVariant:
            // Scalar VARIANT variables and VARIANT array elements share this one store, scalars by
            // their plain index. Growing it to kReservedVariants first keeps array regions out of
            // the indexes below that. The region then takes one entry more than its total: 6
            // entries for 5 elements.
            if (rt.variants.size() < size_t(kReservedVariants)) rt.variants.resize(kReservedVariants);
            base = int64_t(rt.variants.size());
            if (base + total + 1 > rt.storeLimit) ThrowLimit("Array store too large");
            rt.variants.resize(size_t(base + total + 1));
            return int32_t(base);
        default: {
            int64_t count = int64_t(a.numbers.Count(type));
            int64_t width = TypeWidth(type);
            // For numbers the limit applies to bytes, not entries, and the base is a byte offset
            // too. With 10 elements of width 4 already present, the new region's base is 40, and
            // its first entry is 40 / 4 = 10.
            if ((count + total) * width > rt.storeLimit) ThrowLimit("Array store too large");
            a.numbers.GrowTo(type, size_t(count + total));
            return int32_t(count * width);
        }
    }
}

ArrayDescriptor& DescriptorFor(Runtime& rt, uint8_t type, int arrayNo) {
    if (type == kVariant) {
        if (arrayNo < 0 || arrayNo >= kVariantArrayTables)
            ThrowLimit("Array number " + std::to_string(arrayNo) + " is beyond the variant array table");
        // VARIANT descriptors are allocated on first use, whereas typed ones are found directly in
        // a table by type and number.
        auto& d = rt.arrays.variant[size_t(arrayNo)];
        if (!d) d = std::make_unique<ArrayDescriptor>();
        return *d;
    }
    if (arrayNo < 0 || arrayNo >= kTypedArrayTables)
        ThrowLimit("Array number " + std::to_string(arrayNo) + " is beyond the array table");
    return rt.arrays.typed[type][size_t(arrayNo)];
}

void DeclareArray(Runtime& rt, uint8_t type, int arrayNo, const Bounds& bounds, int32_t fixedLength) {
    ArrayDescriptor& d = DescriptorFor(rt, type, arrayNo);
    // The new descriptor is completed before it replaces the old one, so a limit error while
    // taking the region leaves the array as it was.
    ArrayDescriptor fresh;
    DescribeArray(fresh, bounds);
    fresh.base = FreshRegion(rt, type, fresh.total, fixedLength);
    d = fresh;
}

// Copies the first `count` elements of an old region to a new one, in
// linear order, within the type's array store.
void CopyElements(Runtime& rt, uint8_t type, const ArrayDescriptor& from, const ArrayDescriptor& to,
                  int64_t count, int32_t fixedLength) {
    // Nothing to carry over: an empty store may have no storage at all.
    if (count <= 0) return;
    ArrayStore& a = rt.arrays;
    switch (type) {
        case kString:
            for (int64_t i = 0; i < count; ++i)
                a.strings[size_t(to.base + i)] = a.strings[size_t(from.base + i)];
            break;
        case kFixedString:
            for (int64_t i = 0; i < count; ++i) {
                const FixedStringCell& src = a.fixed[size_t(from.base + i)];
                // A cell is carried over only if its length equals the new one. Otherwise the
                // target keeps the blanks FreshRegion gave it, so no element has a length
                // differing from its array's.
                if (src.length == fixedLength) a.fixed[size_t(to.base + i)] = src;
            }
            break;
        case kVariant:
            for (int64_t i = 0; i < count; ++i) rt.variants[size_t(to.base + i)] = rt.variants[size_t(from.base + i)];
            break;
        default: {
            size_t width = TypeWidth(type);
            auto* bytes = static_cast<uint8_t*>(a.numbers.Address(type, 0));
            // Both bases are already byte offsets for numeric types, so only the count is
            // multiplied by the width.
            std::memmove(bytes + to.base, bytes + from.base, size_t(count) * width);
            break;
        }
    }
}

// Subscripts of one element, evaluated in stream order: the count byte,
// then max(count, 1) numbers, at most five of them.
struct Subscripts {
    int count = 0;
    double value[kMaxDims];
};

void ReadSubscripts(OperandCursor& ops, Subscripts& out) {
    // A count byte of 0 still has one expression behind it. With more than kMaxDims, every
    // expression is evaluated but only the first ones are stored, and the error comes after the
    // loop.
    int n = ops.U8();
    const int count = n < 1 ? 1 : n;
    for (int j = 0; j < count; ++j) {
        double v = ops.Number();
        if (j < kMaxDims) out.value[j] = v;
    }
    if (count > kMaxDims) ThrowLimit("More than 5 subscripts");
    out.count = count;
}

size_t LocateElement(OperandCursor& ops, uint8_t type, int arrayNo) {
    Subscripts s;
    ReadSubscripts(ops, s);
    return ElementEntry(ops.rt, type, arrayNo, s.value, s.count);
}

// A dimension list: per dimension an upper bound, or a lower bound, the
// bound form and the upper bound; then the continuation byte.
Bounds ReadDimensionList(OperandCursor& ops) {
    Bounds b;
    for (;;) {
        double first = ops.Number();
        uint8_t form = ops.U8();
        int32_t lower = 0, upper;
        // The byte after the first number decides what that number was. With kBoundForm, 3 and
        // then 7 give bounds 3 to 7; with another byte, a lone 7 gives 0 to 7.
        if (form == kBoundForm) {
            lower = Truncated(first);
            upper = Truncated(ops.Number());
        } else {
            upper = Truncated(first);
        }
        // Checked before the write, because b.count is the index about to be filled.
        if (b.count == kMaxDims) ThrowLimit("More than 5 dimensions");
        b.lower[size_t(b.count)] = lower;
        b.upper[size_t(b.count)] = upper;
        ++b.count;
        if (ops.U8() == kEnd || ops.rt.AtEnd()) break;
    }
    return b;
}

} // namespace

void DimStatement(OperandCursor& ops) {
    Runtime& rt = ops.rt;
    // The operand order differs by form: a scalar has its type and index first, while an array has
    // its dimension list before them. Forms other than 1 and 3 declare nothing, and keep has no
    // effect on arrays.
    uint8_t keep = ops.U8();
    uint8_t form = ops.U8();
    if (form == 1) {
        uint8_t type = ops.U8();
        int16_t index = ops.I16();
        if (type >= kFirstClassCode) {
            if (rt.sandbox) SandboxRefusal("Objects");
            CreateObjects(rt, type, index);
            return;
        }
        if (type > kVariant) return;
        int32_t fixedLength = type == kFixedString ? FixedLength(ops) : 0;
        CheckIndex(index);
        // VARIANTs have no local store, so one declared inside a procedure lands in the shared
        // rt.variants as well.
        if (type == kVariant) {
            // A nonzero keep sends a declaration inside a procedure to the globals and preserves
            // the value there. With keep 0, globals are reset at depth 0, and a procedure uses its
            // locals, where only fixed strings are made blank again.
            DeclareVariant(rt, index, keep == 0);
        } else if (rt.callDepth == 0 || keep != 0) {
            DeclareScalar(rt.globals, type, index, keep == 0, false, fixedLength);
        } else {
            DeclareScalar(rt.Locals(), type, index, false, true, fixedLength);
        }
    } else if (form == 3) {
        Bounds bounds = ReadDimensionList(ops);
        uint8_t type = ops.U8();
        int16_t arrayNo = ops.I16();
        if (type >= kFirstClassCode) {
            if (rt.sandbox) SandboxRefusal("Objects");
            CreateObjectArray(rt, type, arrayNo, bounds);
            return;
        }
        if (type > kVariant) return;
        int32_t fixedLength = type == kFixedString ? FixedLength(ops) : 0;
        DeclareArray(rt, type, arrayNo, bounds, fixedLength);
    }
}

void RedimStatement(OperandCursor& ops) {
    Runtime& rt = ops.rt;
    ops.U8();  // not used
    Bounds bounds = ReadDimensionList(ops);
    uint8_t keep = ops.U8();
    uint8_t type = ops.U8();
    int16_t arrayNo = ops.I16();
    if (type >= kFirstClassCode) {
        if (rt.sandbox) SandboxRefusal("Objects");
        ResizeObjectArray(rt, type, arrayNo, bounds);
        return;
    }
    if (type > kVariant) return;
    int32_t fixedLength = type == kFixedString ? FixedLength(ops) : 0;
    ArrayDescriptor& d = DescriptorFor(rt, type, arrayNo);
    // The old descriptor is copied because its base and total are needed for the copy, and d is
    // overwritten only at the end. Taking the region resizes element stores, not descriptor
    // tables, so the reference d stays valid meanwhile.
    ArrayDescriptor old = d;
    ArrayDescriptor fresh;
    DescribeArray(fresh, bounds);
    fresh.base = FreshRegion(rt, type, fresh.total, fixedLength);
    // dims is 0 for an array never dimensioned, which has nothing to carry over. Growing from 6 to
    // 9 elements copies 6 and leaves the last 3 as the new region made them; shrinking from 9 to 6
    // copies the first 6. Elements keep their linear position, not necessarily their subscripts.
    if (keep != kEnd && old.dims != 0) {
        // Only the array's own elements are carried over.
        int64_t count = std::min(old.total, fresh.total);
        CopyElements(rt, type, old, fresh, count, fixedLength);
    }
    d = fresh;
}

namespace {

// The variable's type, not the kind of the value, decides whether evalString or evalNumber is
// stored.
void StoreScalar(Runtime& rt, ScalarStore& store, uint8_t type, int index, Kind kind) {
    switch (type) {
        case kString: StringVar(store, index) = rt.evalString; break;
        case kFixedString: StoreFixed(FixedVar(store, index), rt.evalString); break;
        default: StoreNumber(store.numbers, type, NumericVar(store, type, index), rt.evalNumber); break;
    }
    (void)kind;
}

} // namespace

void AssignStatement(Runtime& rt) {
    uint8_t type = rt.U8();
    int16_t index = rt.I16();
    if (type > kVariant) return;
    // A string variable that already exists goes to AssignText with its expression still unread.
    // Any other index takes the general path below, where StringVar deals with the slot after the
    // evaluation.
    if (type == kString && index >= 0 && size_t(index) < rt.globals.strings.size()) {
        AssignText(rt, true, index);
        return;
    }
    Kind kind = Evaluate(rt);
    if (type == kDouble) {  // the common case first
        rt.globals.numbers.doubles[DoubleVar(rt.globals, index)] = rt.evalNumber;
    } else if (type == kVariant) {
        StoreVariant(VariantVar(rt, index), kind == Kind::String, rt.evalNumber, rt.evalString);
    } else {
        StoreScalar(rt, rt.globals, type, index, kind);
    }
}

void AssignLocalStatement(Runtime& rt) {
    uint8_t type = rt.U8();
    int16_t index = rt.I16();
    if (type > kFixedString) return;
    // The depth is tested before rt.Locals() is reached, so the order of these conditions matters.
    // Outside a procedure the general path evaluates the expression first and then reports the
    // error.
    if (type == kString && rt.callDepth >= 1 && index >= 0 && size_t(index) < rt.Locals().strings.size()) {
        AssignText(rt, false, index);
        return;
    }
    Kind kind = Evaluate(rt);
    if (rt.callDepth < 1) ThrowLimit("Local variable assigned outside a procedure");
    StoreScalar(rt, rt.Locals(), type, index, kind);
}

// The entry counts elements for every type, even where the array's base is in bytes. isString
// matters only to a VARIANT, which records the kind along with its value.
void StoreElement(Runtime& rt, uint8_t type, size_t entry, bool isString) {
    Kind kind = isString ? Kind::String : Kind::Number;
    switch (type) {
        case kString: rt.arrays.strings[entry] = rt.evalString; break;
        case kFixedString: StoreFixed(rt.arrays.fixed[entry], rt.evalString); break;
        case kVariant:
            StoreVariant(rt.variants[entry], kind == Kind::String, rt.evalNumber, rt.evalString);
            break;
        default: StoreNumber(rt.arrays.numbers, type, entry, rt.evalNumber); break;
    }
}

void AssignElementStatement(Runtime& rt) {
    uint8_t type = rt.U8();
    int16_t arrayNo = rt.I16();
    if (type > kVariant) return;
    // The element is located before the right side is evaluated, so errors in subscripts come
    // first. It is kept as an entry number, which, unlike a pointer, still holds if the evaluation
    // makes the store grow.
    size_t entry = LocateElement(rt, type, arrayNo);
    Kind kind = Evaluate(rt);
    StoreElement(rt, type, entry, kind == Kind::String);
}

void FillArrayStatement(OperandCursor& ops) {
    Runtime& rt = ops.rt;
    uint8_t type = ops.U8();
    int16_t arrayNo = ops.I16();
    if (type > kDouble) return;
    int64_t k = 0;
    for (;;) {
        if (rt.AtEnd() || ops.U8() == kEnd) break;
        Kind kind = ops.Value();
        // The descriptor is fetched again for every value, since evaluating one may have changed
        // the array. Too many values raise the error only when the first surplus one arrives;
        // those before it are already stored.
        const ArrayDescriptor& d = TypedDescriptor(rt, type, arrayNo);
        if (k >= d.total)
            ThrowLimit("More values than the " + std::to_string(d.total) + " elements of array " +
                       std::to_string(arrayNo));
        // A numeric base is in bytes and must be divided by the width: base 40, width 4 and k 2
        // give entry 12. Other types have their base in entries.
        size_t entry = IsNumericType(type) ? size_t(d.base / TypeWidth(type) + k) : size_t(d.base + k);
        StoreElement(rt, type, entry, kind == Kind::String);
        ++k;
    }
}

namespace {

// A strict weak order for every element value: NaN sorts above all numbers.
template <typename T>
bool OrderedLess(T x, T y) {
    // std::sort needs a strict weak order. With plain < a NaN would look equal to both 1 and 2,
    // which are not equal to each other. Here two NaNs are equal, and each sorts after every
    // number.
    if constexpr (std::is_floating_point_v<T>) {
        if (std::isnan(x)) return false;
        if (std::isnan(y)) return true;
    }
    return x < y;
}

template <typename T>
void SortRange(std::vector<T>& v, size_t first, size_t last, bool descending) {
    // last is inclusive, hence the + 1: first 2 and last 4 sort three elements.
    auto b = v.begin() + std::ptrdiff_t(first), e = v.begin() + std::ptrdiff_t(last) + 1;
    // Descending order swaps the arguments instead of negating the result, because a negated test
    // would be true for equal elements and break the strict order. NaNs therefore come first.
    if (descending) std::sort(b, e, [](T x, T y) { return OrderedLess(y, x); });
    else std::sort(b, e, [](T x, T y) { return OrderedLess(x, y); });
}

bool TextLess(const std::string& a, const std::string& b) {
    // Bytes are compared unsigned, since char may be signed and would then put codes from 128 up
    // before the letters. A prefix sorts first: AB before ABC.
    return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(),
                                        [](char x, char y) { return uint8_t(x) < uint8_t(y); });
}

} // namespace

void SortStatement(OperandCursor& ops) {
    Runtime& rt = ops.rt;
    Subscripts skipped;
    uint8_t type = ops.U8();
    int16_t arrayNo = ops.I16();
    // Subscripts are read even for a type that cannot be sorted, so that the operands after them
    // are found at the right place. The entry is then 0 and goes unused.
    size_t first = type <= kFixedString ? LocateElement(ops, type, arrayNo) : (ReadSubscripts(ops, skipped), 0);
    uint8_t type2 = ops.U8();
    int16_t arrayNo2 = ops.I16();
    size_t last = type2 <= kFixedString ? LocateElement(ops, type2, arrayNo2) : (ReadSubscripts(ops, skipped), 0);
    // Only the low byte counts: -1 gives 255 and sorts descending, while 256 gives 0 and sorts
    // ascending.
    bool descending = (Truncated(ops.Number()) & 0xFF) != 0;
    // The checks wait until all operands are consumed. Differing types or a last entry before the
    // first leave the data as it is.
    if (type > kFixedString || type2 != type || last < first) return;
    ArrayStore& a = rt.arrays;
    switch (type) {
        case kString: {
            auto b = a.strings.begin() + std::ptrdiff_t(first), e = a.strings.begin() + std::ptrdiff_t(last) + 1;
            if (descending) std::sort(b, e, [](const std::string& x, const std::string& y) { return TextLess(y, x); });
            else std::sort(b, e, TextLess);
            break;
        }
        // Whole cells are moved, so each text keeps its recorded length; the comparison looks at
        // the text alone.
        case kFixedString: {
            auto b = a.fixed.begin() + std::ptrdiff_t(first), e = a.fixed.begin() + std::ptrdiff_t(last) + 1;
            auto less = [](const FixedStringCell& x, const FixedStringCell& y) { return TextLess(x.text, y.text); };
            if (descending) std::sort(b, e, [&](const FixedStringCell& x, const FixedStringCell& y) { return less(y, x); });
            else std::sort(b, e, less);
            break;
        }
        // Each numeric type has a vector of its own, so the entries found above index it directly,
        // with no conversion from bytes.
        case kByte: SortRange(a.numbers.bytes, first, last, descending); break;
        case kShort: SortRange(a.numbers.shorts, first, last, descending); break;
        case kInteger: SortRange(a.numbers.integers, first, last, descending); break;
        case kWord: SortRange(a.numbers.words, first, last, descending); break;
        case kLong: SortRange(a.numbers.longs, first, last, descending); break;
        case kSingle: SortRange(a.numbers.singles, first, last, descending); break;
        case kDouble: SortRange(a.numbers.doubles, first, last, descending); break;
        default: break;
    }
}

} // namespace tarn
