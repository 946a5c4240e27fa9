// Native library statements: CALLDLL, CALLDLLFUNCTION and FORGETLIBRARY.
#include "engine/codes/opcodes.h"
#include "engine/expressions/evaluator.h"
#include "engine/native/native_calls.h"
#include "engine/statements/statements.h"

namespace tarn {

void RunDllStatement(Runtime& rt, uint8_t sub) {
    switch (sub) {
        case kSubCallDll:
            CallNativeRoutine(rt);
            RunCallContinuation(rt);
            break;
        case kSubCallDllFunction:
            CallNativeFunction(rt);  // the result is dropped
            RunCallContinuation(rt);
            break;
        case kSubForgetLibrary: ForgetLibrary(rt, EvaluateText(rt)); break;
        default: break;
    }
}

} // namespace tarn
