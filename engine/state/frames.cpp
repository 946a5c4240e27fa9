/*
 * Grows the three parameter slot areas to one common size, so that a slot index fits all or none.
 */
#include "engine/state/frames.h"

namespace tarn {

void CallFrames::Grow(int32_t depth) {
    size_t needed = size_t(depth) * kSlotsPerFrame;
    size_t have = numbers.size();
    while (have < needed) have += kSlotGrowth;
    numbers.resize(have, 0.0);
    refs.resize(have);
    strings.resize(have);
    fitDepth_ = int32_t(have / kSlotsPerFrame);
    slotCount_ = int64_t(have);
}

} // namespace tarn
