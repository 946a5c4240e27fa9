// Variable stores: global and local scalars, arrays and their descriptors.
//
// Every variable is reached by (type code, index) and every array element by
// (type code, array number, element number). Numeric stores keep their values
// in typed vectors, addressed by index; array descriptors keep the byte offset
// of element 0 as Base, as the image format defines it.
#pragma once

#include "engine/codes/format.h"
#include "engine/codes/types.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace tarn {

struct FixedStringCell {
    std::string text;
    int32_t length = 1;
};

struct VariantCell {
    uint8_t kind = kVarInt;
    int32_t whole = 0;   // kind 0
    double real = 0;     // kind 3
    std::string text;    // kind 6
};

// The seven numeric element stores, one per numeric type.
struct NumericStores {
    std::vector<uint8_t> bytes;
    std::vector<int16_t> shorts;
    std::vector<int32_t> integers;
    std::vector<uint16_t> words;
    std::vector<int32_t> longs;
    std::vector<float> singles;
    std::vector<double> doubles;

    size_t Count(uint8_t type) const {
        switch (type) {
            case kByte: return bytes.size();
            case kShort: return shorts.size();
            case kInteger: return integers.size();
            case kWord: return words.size();
            case kLong: return longs.size();
            case kSingle: return singles.size();
            case kDouble: return doubles.size();
            default: return 0;
        }
    }
    void GrowTo(uint8_t type, size_t count);  // new elements are zero
    double Get(uint8_t type, size_t i) const {
        switch (type) {
            case kByte: return bytes[i];
            case kShort: return shorts[i];
            case kInteger: return integers[i];
            case kWord: return words[i];
            case kLong: return longs[i];
            case kSingle: return singles[i];
            case kDouble: return doubles[i];
            default: return 0;
        }
    }
    void* Address(uint8_t type, size_t i);

    // The store of numeric type T.
    template <uint8_t T>
    auto& Of() {
        static_assert(IsNumericType(T));
        if constexpr (T == kByte) return bytes;
        else if constexpr (T == kShort) return shorts;
        else if constexpr (T == kInteger) return integers;
        else if constexpr (T == kWord) return words;
        else if constexpr (T == kLong) return longs;
        else if constexpr (T == kSingle) return singles;
        else return doubles;
    }
};

// One scope of scalar variables: the global store or the store of one call
// depth (locals have no variants).
struct ScalarStore {
    std::vector<std::string> strings;
    NumericStores numbers;
    std::vector<FixedStringCell> fixed;
};

inline constexpr int kMaxDims = kMaxDimensions;
inline constexpr int kTypedArrayTables = kArrayNumbers;            // array numbers 0..100, types 0..8
inline constexpr int kVariantArrayTables = kReferenceArrayNumbers;  // variant and record arrays: 0..50
inline constexpr int kReservedVariants = kReservedVariantCells;    // scalar variants once variant arrays exist
inline constexpr int64_t kMaxArrayElements = (int64_t(1) << 31) - 1;

struct ArrayDescriptor {
    int32_t base = 0;                       // byte offset (numeric) or entry number
    std::array<int32_t, kMaxDims> lowerOffset{};
    std::array<int32_t, kMaxDims> extent{1, 1, 1, 1, 1};
    uint8_t dims = 0;                       // 0: never declared
    int64_t total = 0;                      // element count

    int32_t Lower(int d) const { return -lowerOffset[d]; }
    int32_t Count(int d) const {            // element count of dimension d
        if (d + 1 < kMaxDims) return extent[size_t(d + 1)] ? extent[size_t(d)] / extent[size_t(d + 1)] : 0;
        return extent[size_t(d)];
    }
};

// A dimension list as declared: per dimension the lower and upper bound.
struct Bounds {
    int count = 0;
    std::array<int32_t, kMaxDims> lower{};
    std::array<int32_t, kMaxDims> upper{};
};

struct ArrayStore {
    std::vector<std::string> strings;
    NumericStores numbers;
    std::vector<FixedStringCell> fixed;
    // Typed descriptors (types 0..8), variant descriptors (created on declaration).
    std::array<std::array<ArrayDescriptor, kTypedArrayTables>, 9> typed{};
    std::array<std::unique_ptr<ArrayDescriptor>, kVariantArrayTables> variant{};
};

// Fills a descriptor from declared bounds (lower offsets, extents, total);
// rejects negative element counts and arrays beyond kMaxArrayElements.
void DescribeArray(ArrayDescriptor& d, const Bounds& b);

} // namespace tarn
