// Typed values: widening, narrowing and rounding, and array element location.
#pragma once

#include "engine/runtime.h"

#include <bit>
#include <cmath>
#include <cstdint>
#include <type_traits>
#include <utility>

namespace tarn {

[[noreturn]] void InvalidWhole();

// Whole value: rounded to the nearest 32-bit integer, halves to even.
inline int32_t Whole(double x) {
    // Adding and removing 1.5 * 2^52 rounds to an integer in the current
    // rounding mode (nearest, ties to even) for every |x| below 2^51.
    if (__builtin_expect(!(x > -2147483648.5 && x < 2147483647.5), 0)) {
        if (x == -2147483648.5) return INT32_MIN;  // a tie that rounds to the even -2^31
        InvalidWhole();
    }
    double shifted = x + 6755399441055744.0;
    return int32_t(shifted - 6755399441055744.0);
}
// Truncated value: cut toward zero into a 32-bit integer.
inline int32_t Truncated(double x) {
    if (__builtin_expect(!(x > -2147483649.0 && x < 2147483648.0), 0)) InvalidWhole();
    return int32_t(x);
}

[[noreturn]] void SingleOverflow();

// A number narrowed to numeric type T as assignments narrow it: integer types
// take the truncated value in their own width; SINGLE overflows when a finite
// value becomes infinite.
template <uint8_t T>
inline auto Narrowed(double value) {
    using Cell = typename std::remove_reference_t<decltype(std::declval<NumericStores&>().Of<T>())>::value_type;
    if constexpr (T == kDouble) {
        return value;
    } else if constexpr (T == kSingle) {
        const float f = float(value);
        if (__builtin_expect(std::isinf(f), 0) && !std::isinf(value)) SingleOverflow();
        return f;
    } else {
        return Cell(Truncated(value));
    }
}

// Stores a number into a numeric store element, narrowed as assignments do
// (truncation and the low bits for integer types, rounding for Single).
void StoreNumber(NumericStores& store, uint8_t type, size_t index, double value);

// Narrows a number to an integer type as assignments do, without storing it.
double NarrowForStore(uint8_t type, double value);

// Reads a by-value numeric parameter of the given kind (1..7): integer kinds
// are rounded, halves to even, then reduced to the kind's width.
inline double ReadParameterNumber(uint8_t kind, double value) {
    switch (kind) {
        case kByte: return double(uint8_t(Whole(value)));
        case kShort: return double(int16_t(Whole(value)));
        case kInteger:
        case kLong: return double(Whole(value));
        case kWord: return double(uint16_t(Whole(value)));
        default: return value;
    }
}

// Stores an expression result into a variant cell.
void StoreVariant(VariantCell& cell, bool isString, double number, const std::string& text);

// Assigns a text to a fixed-length string cell (first Length bytes).
void StoreFixed(FixedStringCell& cell, const std::string& text);
// Reads a fixed-length string cell, padded with blanks to its Length.
std::string ReadFixed(const FixedStringCell& cell);

// ---- scalar variables ----
[[noreturn]] void UndeclaredVariable(uint8_t type, int index);
inline size_t DoubleVar(const ScalarStore& s, int index) {
    if (__builtin_expect(index < 0 || size_t(index) >= s.numbers.doubles.size(), 0)) UndeclaredVariable(kDouble, index);
    return size_t(index);
}
// Checked access to scalar variable index of a type in a store.
std::string& StringVar(ScalarStore& s, int index);
FixedStringCell& FixedVar(ScalarStore& s, int index);
inline size_t NumericVar(const ScalarStore& s, uint8_t type, int index) {  // checked index
    if (__builtin_expect(index < 0 || size_t(index) >= s.numbers.Count(type), 0)) UndeclaredVariable(type, index);
    return size_t(index);
}
VariantCell& VariantVar(Runtime& rt, int index);

// ---- arrays ----
const ArrayDescriptor& TypedDescriptor(Runtime& rt, uint8_t type, int arrayNo);
// Reads a subscript list and returns the element's entry in the type's array
// element store (vector index for numeric types, list entry for the others).
size_t LocateElement(Runtime& rt, uint8_t type, int arrayNo);
constexpr bool NumericWidthsArePowersOfTwo() {
    for (uint8_t t = 0; t < kTypeCount; ++t)
        if (IsNumericType(t) && !std::has_single_bit(TypeWidth(t))) return false;
    return true;
}
static_assert(NumericWidthsArePowersOfTwo());
// The entry of the element with the given subscripts (k of them, already
// evaluated), with the same checks as LocateElement.
size_t ElementEntrySlow(Runtime& rt, uint8_t type, int arrayNo, const double* subscripts, int k);
inline size_t ElementEntry(Runtime& rt, uint8_t type, int arrayNo, const double* subscripts, int k) {
    // Subscripts inside the bounds of a numeric array of as many dimensions:
    // the element found without the checks that would report a fault.
    // Dimension j holds extent[j] / extent[j + 1] elements; the last
    // dimension's extent after it is 1.
    if (IsNumericType(type) && uint32_t(arrayNo) < uint32_t(kTypedArrayTables)) {
        const ArrayDescriptor& d = rt.arrays.typed[type][size_t(arrayNo)];
        if (d.dims == k && d.base >= 0) {
            int64_t element = 0;
            int j = 0;
            for (; j < k; ++j) {
                const double x = subscripts[j];
                if (!(x > -2147483649.0 && x < 2147483648.0)) break;
                const int64_t u = int64_t(int32_t(x)) + d.lowerOffset[size_t(j)];
                const int64_t after = j + 1 < k ? d.extent[size_t(j + 1)] : 1;
                if (u < 0 || u * after >= d.extent[size_t(j)]) break;
                element += u * after;
            }
            if (j == k && element < d.total) {
                // Numeric widths are powers of two.
                const size_t entry = size_t((d.base >> std::countr_zero(TypeWidth(type))) + element);
                if (entry < rt.arrays.numbers.Count(type)) return entry;
            }
        }
    }
    return ElementEntrySlow(rt, type, arrayNo, subscripts, k);
}
// Reference element location (variants, records, objects): subscripts in
// floating point, the sum truncated (or rounded, for record-array tokens).
// Returns the entry number Base + element.
int64_t LocateReference(Runtime& rt, const ArrayDescriptor& d, int arrayNo, bool round);
// The same for subscripts already evaluated (k of them, at most five).
int64_t LocateReferenceAt(const ArrayDescriptor& d, int arrayNo, const double* value, int k, bool round);
// Reads a subscript list and discards it (for operands that address nothing).
void SkipSubscripts(Runtime& rt);

// Reads a dimension list (bounds truncated).
Bounds ReadDimensionList(Runtime& rt);

} // namespace tarn
