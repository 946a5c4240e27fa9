// The native callback entry points: plain C-callable functions of 0 to 6
// arguments that run the procedures registered for their arity.
#include "engine/errors.h"
#include "engine/expressions/values.h"
#include "engine/native/native_calls.h"
#include "engine/objects/simple_message.h"
#include "engine/statements/executor.h"

namespace tarn {

namespace {

// The Runtime that callbacks on this thread run in (see native_calls.h).
thread_local Runtime* tCallbackRuntime = nullptr;

// Keeps the interrupted program's state when a callback procedure fails, so
// that the error reaches the program once the native routine has returned.
struct SavedState {
    Runtime& rt;
    int32_t pos, callDepth;
    size_t returns;
    FunctionResultHolder result;
    explicit SavedState(Runtime& r)
        : rt(r), pos(r.pos), callDepth(r.callDepth), returns(r.returnStack.size()), result(r.functionResult) {}
    void Restore() {
        rt.pos = pos;
        rt.SetCallDepth(callDepth);
        if (rt.returnStack.size() > returns) rt.returnStack.resize(returns);
        rt.functionResult = result;
    }
};

int RunCallbacks(int arity, const double* args) noexcept {
    Runtime* rt = tCallbackRuntime;
    if (!rt || !rt->dll) return 0;
    DllState& dll = *rt->dll;
    if (dll.callbackError) return 0;  // an earlier callback failed: nothing more runs
    SavedState saved(*rt);
    int result = 0;
    try {
        std::vector<int32_t> list = dll.callbacks[size_t(arity)];  // a callback may register more
        for (int32_t address : list) {
            if (address < 0 || int64_t(address) + 4 > rt->size)
                ThrowLimit("Callback to address " + std::to_string(address) + ", outside the image");
            int32_t depth = rt->callDepth + 1;
            rt->frames.EnsureDepth(depth);
            for (int k = 0; k < arity; ++k) rt->frames.numbers[size_t(CallFrames::SlotIndex(depth, k))] = args[k];
            RunHandler(*rt, address);
            result = Truncated(rt->functionResult.number);
            // The interrupted function's pending result survives the callback.
            rt->functionResult = saved.result;
        }
    } catch (...) {
        saved.Restore();
        if (dll.nativeDepth > 0) {
            dll.callbackError = std::current_exception();
        } else {
            // Called outside any native call: there is no engine frame to
            // carry the error back to, so it is shown.
            try {
                throw;
            } catch (const RuntimeError& e) {
                ShowSimpleMessage(*rt, e.what());
            } catch (...) {
            }
        }
        return 0;
    }
    return result;
}

// Arguments arrive in 64-bit registers or stack slots. A caller that passes
// an int leaves the upper half zero or a sign extension of the lower half;
// anything else is a pointer (native code handing the program the address
// of its data), which the procedure receives whole.
double Widen(intptr_t v) {
    uint32_t high = uint32_t(uint64_t(v) >> 32);
    int32_t low = int32_t(uint32_t(uint64_t(v)));
    if (high == 0 || (high == 0xFFFFFFFFu && low < 0)) return low;
    return double(v);
}

int Entry0() { return RunCallbacks(0, nullptr); }
int Entry1(intptr_t a) {
    double v[] = {Widen(a)};
    return RunCallbacks(1, v);
}
int Entry2(intptr_t a, intptr_t b) {
    double v[] = {Widen(a), Widen(b)};
    return RunCallbacks(2, v);
}
int Entry3(intptr_t a, intptr_t b, intptr_t c) {
    double v[] = {Widen(a), Widen(b), Widen(c)};
    return RunCallbacks(3, v);
}
int Entry4(intptr_t a, intptr_t b, intptr_t c, intptr_t d) {
    double v[] = {Widen(a), Widen(b), Widen(c), Widen(d)};
    return RunCallbacks(4, v);
}
int Entry5(intptr_t a, intptr_t b, intptr_t c, intptr_t d, intptr_t e) {
    double v[] = {Widen(a), Widen(b), Widen(c), Widen(d), Widen(e)};
    return RunCallbacks(5, v);
}
int Entry6(intptr_t a, intptr_t b, intptr_t c, intptr_t d, intptr_t e, intptr_t f) {
    double v[] = {Widen(a), Widen(b), Widen(c), Widen(d), Widen(e), Widen(f)};
    return RunCallbacks(6, v);
}

} // namespace

void* CallbackEntry(int arity) {
    switch (arity) {
        case 0: return reinterpret_cast<void*>(&Entry0);
        case 1: return reinterpret_cast<void*>(&Entry1);
        case 2: return reinterpret_cast<void*>(&Entry2);
        case 3: return reinterpret_cast<void*>(&Entry3);
        case 4: return reinterpret_cast<void*>(&Entry4);
        case 5: return reinterpret_cast<void*>(&Entry5);
        case 6: return reinterpret_cast<void*>(&Entry6);
        default: return nullptr;
    }
}

void SetCallbackRuntime(Runtime* rt) { tCallbackRuntime = rt; }
Runtime* CallbackRuntime() { return tCallbackRuntime; }

} // namespace tarn
