/*
 * Grows and addresses the numeric stores by type code, and turns declared bounds into the offsets
 * and extents used to find array elements.
 */
#include "engine/state/stores.h"

#include "engine/errors.h"

#include <cstdlib>

namespace tarn {

// Stores grow here but do not shrink, so a count below the present size changes nothing.
void NumericStores::GrowTo(uint8_t type, size_t count) {
    switch (type) {
        case kByte: if (bytes.size() < count) bytes.resize(count); break;
        case kShort: if (shorts.size() < count) shorts.resize(count); break;
        case kInteger: if (integers.size() < count) integers.resize(count); break;
        case kWord: if (words.size() < count) words.resize(count); break;
        case kLong: if (longs.size() < count) longs.resize(count); break;
        case kSingle: if (singles.size() < count) singles.resize(count); break;
        case kDouble: if (doubles.size() < count) doubles.resize(count); break;
        default: break;
    }
}

// The pointer holds only until this type's store is next reallocated by growth.
void* NumericStores::Address(uint8_t type, size_t i) {
    switch (type) {
        case kByte: return bytes.data() + i;
        case kShort: return shorts.data() + i;
        case kInteger: return integers.data() + i;
        case kWord: return words.data() + i;
        case kLong: return longs.data() + i;
        case kSingle: return singles.data() + i;
        case kDouble: return doubles.data() + i;
        default: return nullptr;
    }
}

void DescribeArray(ArrayDescriptor& d, const Bounds& b) {
    d.dims = uint8_t(b.count);
    d.lowerOffset.fill(0);
    d.extent.fill(1);
    // Extent j is the product of the counts of dimensions j .. count-1.
    int64_t product = 1;
    // Bounds 1 TO 3 and 0 TO 4 have counts 3 and 5; going backwards gives extents 15 and 5, lower
    // offsets -1 and 0, and total 15.
    for (int j = b.count - 1; j >= 0; --j) {
        int64_t count = int64_t(b.upper[size_t(j)]) - b.lower[size_t(j)] + 1;
        // A count of 0 passes, as with 1 TO 0, and makes the total 0.
        if (count < 0)
            ThrowLimit("Invalid array bounds: dimension " + std::to_string(j + 1) + " runs from " +
                       std::to_string(b.lower[size_t(j)]) + " to " + std::to_string(b.upper[size_t(j)]));
        d.lowerOffset[size_t(j)] = -b.lower[size_t(j)];
        product *= count;
        // Checked after each factor, so the 64-bit product cannot overflow before the limit is
        // seen.
        if (product > kMaxArrayElements) ThrowLimit("Array too large");
        d.extent[size_t(j)] = int32_t(product);
    }
    d.total = product;
}

} // namespace tarn
