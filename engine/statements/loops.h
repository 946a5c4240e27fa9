// Stepping a counted loop: NEXT adds the step to the counter of the loop on
// top of the loop stack, in the counter's own type, and says whether the
// loop goes on. Used by the NEXT routine and by the decoded NEXT.
#pragma once

#include "engine/codes/format.h"
#include "engine/codes/types.h"
#include "engine/errors.h"
#include "engine/expressions/numbers.h"
#include "engine/expressions/values.h"
#include "engine/runtime.h"

#include <type_traits>

namespace tarn {

#if TARN_COMPUTED_GOTO
[[gnu::always_inline]]
#endif
inline ScalarStore& CounterStore(Runtime& rt, uint8_t scope) {
    if (scope == kForGlobal) return rt.globals;
    if (__builtin_expect(rt.callDepth < 1, 0)) ThrowLimit("Local loop counter outside a procedure");
    return rt.Locals();
}

// Steps a counter cell of type T and returns its new value. Integer
// counters add the truncated step in their own width (wrapping).
template <typename Cell>
inline double StepCell(Cell& c, double step) {
    if constexpr (std::is_same_v<Cell, float>) {
        c = float(double(c) + step);
    } else if constexpr (std::is_same_v<Cell, double>) {
        c += step;
    } else {
        c = Cell(std::make_unsigned_t<Cell>(c) + uint32_t(Truncated(step)));
    }
    return double(c);
}

// Steps counter `index` of a store of type T and returns its new value.
template <uint8_t T>
inline double StepCounter(NumericStores& n, int index, double step) {
    auto& cells = n.Of<T>();
    if (__builtin_expect(uint32_t(index) >= cells.size(), 0)) UndeclaredVariable(T, index);
    return StepCell(cells[size_t(index)], step);
}

// Whether a loop goes on with its counter at `value`.
inline bool LoopGoesOn(const ForRecord& r, double value) {
    return (r.step < 0 && value >= r.limit) || (r.step > 0 && value <= r.limit);
}

// One NEXT: true when the loop goes on, false when it has ended (its
// record is then taken off the stack).
#if TARN_COMPUTED_GOTO
[[gnu::always_inline]]
#endif
inline bool StepLoop(Runtime& rt) {
    if (__builtin_expect(rt.forStack.empty(), 0)) ThrowLimit("NEXT without a running FOR loop");
    const ForRecord& r = rt.forStack.back();
    double value;
    if (r.type == kDouble) {
        value = StepCounter<kDouble>(CounterStore(rt, r.scope).numbers, r.index, r.step);
    } else if (r.type == kLong) {
        value = StepCounter<kLong>(CounterStore(rt, r.scope).numbers, r.index, r.step);
    } else if (IsNumericType(r.type)) {
        NumericStores& n = CounterStore(rt, r.scope).numbers;
        switch (r.type) {
            case kInteger: value = StepCounter<kInteger>(n, r.index, r.step); break;
            case kByte: value = StepCounter<kByte>(n, r.index, r.step); break;
            case kShort: value = StepCounter<kShort>(n, r.index, r.step); break;
            case kWord: value = StepCounter<kWord>(n, r.index, r.step); break;
            default: value = StepCounter<kSingle>(n, r.index, r.step); break;
        }
    } else {
        rt.forStack.pop_back();
        return false;
    }
    if (LoopGoesOn(r, value)) return true;
    rt.forStack.pop_back();
    return false;
}

// One NEXT of a loop known to be running on a global counter of type T
// that exists (the loop's record is on top of the loop stack).
template <uint8_t T>
#if TARN_COMPUTED_GOTO
[[gnu::always_inline]]
#endif
inline bool StepGlobalLoop(Runtime& rt) {
    const ForRecord& r = rt.forStack.back();
    if (LoopGoesOn(r, StepCell(rt.globals.numbers.Of<T>().data()[r.index], r.step))) return true;
    rt.forStack.pop_back();
    return false;
}

} // namespace tarn
