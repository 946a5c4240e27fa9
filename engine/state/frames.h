// Call frames, the return stack and the loop, GOSUB and selection stacks.
#pragma once

#include <array>
#include "engine/codes/format.h"

#include <cstdint>
#include <string>
#include <vector>

namespace tarn {

inline constexpr int kSlotsPerFrame = kParameterSlots;
inline constexpr int kInitialSlots = 50;
inline constexpr int kSlotGrowth = 12;

// A reference parameter: what it refers to (marker) and the index or entry.
// The image carries 16-bit indices; entries of large variant, record and
// object arrays are kept whole.
struct RefSlot {
    uint8_t kind = 0;
    int32_t index = 0;
};

// Parameter slots of every call depth d >= 1; slot k of depth d is entry
// (d - 1) * 11 + k of each area.
struct CallFrames {
    std::vector<double> numbers = std::vector<double>(kInitialSlots, 0.0);
    std::vector<RefSlot> refs = std::vector<RefSlot>(kInitialSlots);
    std::vector<std::string> strings = std::vector<std::string>(kInitialSlots);

    static int64_t SlotIndex(int32_t depth, int slot) {
        return int64_t(depth - 1) * kSlotsPerFrame + slot;
    }
    // Grows the three areas in steps of 12 slots until depth's slots fit.
    void EnsureDepth(int32_t depth) {
        if (depth > fitDepth_) Grow(depth);
    }
    // The number of slots in each area.
    int64_t SlotCount() const { return slotCount_; }
    // The deepest depth whose slots all fit.
    int32_t FitDepth() const { return fitDepth_; }

private:
    void Grow(int32_t depth);
    int32_t fitDepth_ = kInitialSlots / kSlotsPerFrame;  // the deepest depth whose slots all fit
    int64_t slotCount_ = kInitialSlots;
};

struct ForRecord {
    uint8_t scope = 0;   // 1: global variable, other: local of the current depth
    uint8_t type = 0;
    int16_t index = 0;
    double limit = 0;
    double step = 0;
};

inline constexpr int kGosubLevels = kGosubDepth;
inline constexpr int kSelectLevels = kSelectionLevels;

struct SelectLevel {
    bool isString = false;
    std::string text;
    double number = 0;
};

struct FunctionResultHolder {
    std::string text;
    double number = 0;
    bool isString = false;
};

struct ScratchValues {
    std::string text1, text2;
    double number1 = 0, number2 = 0;
    bool isString = false;  // kind of the value stored last, shared by both
};

inline constexpr int kVarArgSlots = 256;  // numbered 1..255

struct VarArgList {
    std::array<double, kVarArgSlots> numbers{};
    std::array<std::string, kVarArgSlots> strings{};
    int numberCount = 0;
    int stringCount = 0;
};

} // namespace tarn
