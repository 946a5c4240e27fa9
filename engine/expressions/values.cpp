/*
 * Turns numbers and texts into what variables and array cells hold, and turns subscripts into
 * entries of the runtime's arrays. Subscripts are evaluated from the read position in stream order
 * and then located through an array descriptor, in one of two ways: typed elements truncate each
 * subscript first, while references sum the raw subscripts and round or truncate the sum once. The
 * locating functions return an index rather than a cell. Failed checks raise an error instead of
 * returning a code.
 */
#include "engine/expressions/values.h"

#include "engine/codes/opcodes.h"
#include "engine/errors.h"
#include "engine/expressions/evaluator.h"

#include <cmath>
#include <limits>

namespace tarn {

void InvalidWhole() { ThrowArithmetic(kMsgInvalidOp); }

void SingleOverflow() { ThrowArithmetic(kMsgOverflow); }

// Uses the same conversions as StoreNumber, so the two must change together. DOUBLE and types not
// listed keep the value as it is.
double NarrowForStore(uint8_t type, double value) {
    switch (type) {
        case kByte: return double(Narrowed<kByte>(value));
        case kShort: return double(Narrowed<kShort>(value));
        case kInteger: return double(Narrowed<kInteger>(value));
        case kWord: return double(Narrowed<kWord>(value));
        case kLong: return double(Narrowed<kLong>(value));
        case kSingle: return double(Narrowed<kSingle>(value));
        default: return value;
    }
}

// The index is not checked here: the caller must have located it first. A type that is not numeric
// stores nothing. If narrowing raises, the element keeps its old value.
void StoreNumber(NumericStores& s, uint8_t type, size_t i, double value) {
    switch (type) {
        case kByte: s.bytes[i] = Narrowed<kByte>(value); break;
        case kShort: s.shorts[i] = Narrowed<kShort>(value); break;
        case kInteger: s.integers[i] = Narrowed<kInteger>(value); break;
        case kWord: s.words[i] = Narrowed<kWord>(value); break;
        case kLong: s.longs[i] = Narrowed<kLong>(value); break;
        case kSingle: s.singles[i] = Narrowed<kSingle>(value); break;
        case kDouble: s.doubles[i] = value; break;
        default: break;
    }
}

// The kind follows the value and not its source: 2.5 is kept as a float, 3.0 as a whole number.
// Text leaves the number fields as they were, so a reader must look at the kind first.
void StoreVariant(VariantCell& cell, bool isString, double number, const std::string& text) {
    if (isString) {
        cell.kind = kVarText;
        cell.text = text;
    } else if (number != std::trunc(number)) {  // a fractional part (NaN included)
        cell.kind = kVarFloat;
        cell.real = number;
        cell.text.clear();
    } else {
        cell.kind = kVarInt;
        cell.whole = Truncated(number);
        cell.text.clear();
    }
}

// Cuts but does not pad; ReadFixed adds the blanks. With length 5, "ABCDEFG" is kept as "ABCDE",
// and "AB" stays two characters here but reads back with three blanks. A length of zero or less
// keeps an empty text.
void StoreFixed(FixedStringCell& cell, const std::string& text) {
    size_t n = cell.length > 0 ? size_t(cell.length) : 0;
    cell.text.assign(text, 0, n);
}

std::string ReadFixed(const FixedStringCell& cell) {
    std::string s = cell.text;
    if (cell.length > 0 && s.size() < size_t(cell.length)) s.append(size_t(cell.length) - s.size(), ' ');
    return s;
}

namespace {

[[noreturn]] void Undeclared(const char* what, uint8_t type, int index) {
    ThrowLimit(std::string(what) + " " + std::to_string(index) + " of type " +
               (type < kTypeCount ? kTypes[type].name : "?") + " is not declared");
}

} // namespace

void UndeclaredVariable(uint8_t type, int index) { Undeclared("Variable", type, index); }

std::string& StringVar(ScalarStore& s, int index) {
    if (index < 0 || size_t(index) >= s.strings.size()) Undeclared("Variable", kString, index);
    return s.strings[size_t(index)];
}

FixedStringCell& FixedVar(ScalarStore& s, int index) {
    if (index < 0 || size_t(index) >= s.fixed.size()) Undeclared("Variable", kFixedString, index);
    return s.fixed[size_t(index)];
}

VariantCell& VariantVar(Runtime& rt, int index) {
    if (index < 0 || size_t(index) >= rt.variants.size()) Undeclared("Variable", kVariant, index);
    return rt.variants[size_t(index)];
}

// The two tables mark an undeclared array differently: a variant entry is null, a typed entry has
// 0 dimensions.
const ArrayDescriptor& TypedDescriptor(Runtime& rt, uint8_t type, int arrayNo) {
    if (type == kVariant) {
        if (arrayNo < 0 || arrayNo >= kVariantArrayTables)
            ThrowLimit("Array number " + std::to_string(arrayNo) + " is beyond the variant array table");
        const auto& d = rt.arrays.variant[size_t(arrayNo)];
        if (!d) Undeclared("Array", type, arrayNo);
        return *d;
    }
    // The type selects the table row below, so it is checked before it is used as an index.
    if (type > kFixedString) ThrowLimit("Invalid array type " + std::to_string(type));
    if (arrayNo < 0 || arrayNo >= kTypedArrayTables)
        ThrowLimit("Array number " + std::to_string(arrayNo) + " is beyond the array table");
    const ArrayDescriptor& d = rt.arrays.typed[type][size_t(arrayNo)];
    if (d.dims == 0) Undeclared("Array", type, arrayNo);
    return d;
}

namespace {

[[noreturn]] void OutOfBounds(int arrayNo, int dim, int64_t value, int32_t lower, int32_t upper) {
    ThrowLimit("Subscript " + std::to_string(value) + " is outside " + std::to_string(lower) +
               " TO " + std::to_string(upper) + " in dimension " + std::to_string(dim + 1) +
               " of array " + std::to_string(arrayNo));
}

[[noreturn]] void OutOfArray(int arrayNo, int64_t element, int64_t total) {
    ThrowLimit("Element " + std::to_string(element) + " is outside array " + std::to_string(arrayNo) +
               " of " + std::to_string(total) + " elements");
}

// A whole number outside an array, as an error message shows it. One that
// is no 64-bit integer (NaN, infinite or too large) cannot address anything:
// an invalid operation, as for subscripts of typed arrays.
int64_t Reported(double whole) {
    // The negated test also catches NaN, for which both comparisons are false. Converting a double
    // outside this range to int64_t would be undefined.
    if (!(whole > -9223372036854775808.0 && whole < 9223372036854775808.0)) InvalidWhole();
    return int64_t(whole);
}

// Subscripts of one element, evaluated in stream order.
struct Subscripts {
    int count = 0;
    double value[kMaxDims];
};

void ReadSubscripts(Runtime& rt, Subscripts& out, int& count) {
    int n = rt.U8();
    count = n < 1 ? 1 : n;
    for (int j = 0; j < count; ++j) {
        double v = EvaluateNumber(rt);
        // A sixth or later subscript is still evaluated, so its effects and its own errors come
        // before the error for too many.
        if (j < kMaxDims) out.value[j] = v;
    }
    if (count > kMaxDims) ThrowLimit("More than 5 subscripts");
    out.count = count;
}

} // namespace

// The subscripts are really evaluated, with their effects and errors; only the values are dropped.
void SkipSubscripts(Runtime& rt) {
    Subscripts s;
    int count = 0;
    ReadSubscripts(rt, s, count);
}

size_t LocateElement(Runtime& rt, uint8_t type, int arrayNo) {
    Subscripts s;
    int k = 0;
    ReadSubscripts(rt, s, k);
    return ElementEntry(rt, type, arrayNo, s.value, k);
}

size_t ElementEntrySlow(Runtime& rt, uint8_t type, int arrayNo, const double* subscripts, int k) {
    const ArrayDescriptor& d = TypedDescriptor(rt, type, arrayNo);
    int64_t element = 0;
    int32_t t[kMaxDims];
    for (int j = 0; j < k; ++j) t[j] = Truncated(subscripts[j]);
    // With a subscript count other than the declared dimensions, only the total is checked,
    // further down.
    if (k == d.dims) {
        for (int j = 0; j < k; ++j) {
            int32_t lower = d.Lower(j);
            int64_t upper = int64_t(lower) + d.Count(j) - 1;
            if (t[j] < lower || t[j] > upper) OutOfBounds(arrayNo, j, t[j], lower, int32_t(upper));
        }
    }
    // With offsets 0 and extent[1] = 4, subscripts (2, 3) give 2 * 4 + 3 = 11. The last subscript
    // has no multiplier and is added after the loop.
    for (int j = 0; j + 1 < k; ++j)
        element += (int64_t(t[j]) + d.lowerOffset[size_t(j)]) * d.extent[size_t(j + 1)];
    element += int64_t(t[k - 1]) + d.lowerOffset[size_t(k - 1)];
    if (element < 0 || element >= d.total) OutOfArray(arrayNo, element, d.total);
    int64_t entry;
    if (IsNumericType(type)) {
        // For numeric types the base counts bytes, for the others entries: base 16 with width 8
        // and element 3 gives entry 5.
        entry = d.base / TypeWidth(type) + element;
        if (size_t(entry) >= rt.arrays.numbers.Count(type)) OutOfArray(arrayNo, element, d.total);
    } else {
        entry = int64_t(d.base) + element;
        if (type == kString) {
            // The string store grows on demand, which can move its strings: references into it do
            // not survive this call.
            if (size_t(entry) >= rt.arrays.strings.size()) rt.arrays.strings.resize(size_t(entry) + 1);
        } else if (type == kFixedString) {
            if (size_t(entry) >= rt.arrays.fixed.size()) ThrowListIndex(entry);
        } else if (size_t(entry) >= rt.variants.size()) {
            OutOfArray(arrayNo, element, d.total);
        }
    }
    return size_t(entry);
}

int64_t LocateReference(Runtime& rt, const ArrayDescriptor& d, int arrayNo, bool round) {
    Subscripts s;
    int k = 0;
    ReadSubscripts(rt, s, k);
    return LocateReferenceAt(d, arrayNo, s.value, k, round);
}

// Fractions carry through the sum: with offsets 0 and extent[1] = 4, (0.5, 1) gives 3, where
// truncating each subscript would give 1.
int64_t LocateReferenceAt(const ArrayDescriptor& d, int arrayNo, const double* value, int k, bool round) {
    double sum = 0;
    for (int j = 0; j + 1 < k; ++j) sum += (d.lowerOffset[size_t(j)] + value[j]) * d.extent[size_t(j + 1)];
    sum += d.lowerOffset[size_t(k - 1)] + value[k - 1];
    double whole = round ? std::nearbyint(sum) : std::trunc(sum);
    if (!(whole >= 0 && whole < double(d.total))) {
        // Single dimensions are examined only after the sum has failed, to name the subscript
        // responsible. One outside its own dimension is accepted while the sum stays inside the
        // array.
        if (k == d.dims) {
            for (int j = 0; j < k; ++j) {
                int32_t lower = d.Lower(j);
                int32_t upper = lower + d.Count(j) - 1;
                double v = round ? std::nearbyint(value[j]) : std::trunc(value[j]);
                if (!(v >= lower && v <= upper)) OutOfBounds(arrayNo, j, Reported(v), lower, upper);
            }
        }
        OutOfArray(arrayNo, Reported(whole), d.total);
    }
    return int64_t(d.base) + int64_t(whole);
}

// Each dimension is one expression, or two when the bound form byte follows the first. Bounds 1 TO
// 5 and then a lone 9 give (1, 5) and (0, 9).
Bounds ReadDimensionList(Runtime& rt) {
    Bounds b;
    for (;;) {
        double first = EvaluateNumber(rt);
        uint8_t form = rt.U8();
        int32_t lower = 0, upper;
        if (form == kBoundForm) {
            lower = Truncated(first);
            upper = Truncated(EvaluateNumber(rt));
        } else {
            upper = Truncated(first);
        }
        if (b.count == kMaxDims) ThrowLimit("More than 5 dimensions");
        b.lower[size_t(b.count)] = lower;
        b.upper[size_t(b.count)] = upper;
        ++b.count;
        // This reads the separator or the end byte; the second test stops the loop when the stream
        // runs out.
        if (rt.U8() == kEnd || rt.AtEnd()) break;
    }
    return b;
}

} // namespace tarn
