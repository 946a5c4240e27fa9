// Native library statements: CALLDLL, CALLDLLFUNCTION and FORGETLIBRARY.
#include "engine/codes/opcodes.h"
#include "engine/expressions/evaluator.h"
#include "engine/native/native_calls.h"
#include "engine/statements/keyword_operands.h"
#include "engine/statements/statements.h"

namespace tarn {

void RunDllStatement(OperandCursor& ops, uint8_t sub) {
    Runtime& rt = ops.rt;
    switch (sub) {
        case kSubCallDll:
            CallNativeRoutine(ops);
            RunCallContinuation(rt);
            break;
        case kSubCallDllFunction:
            CallNativeFunction(ops);  // the result is dropped
            RunCallContinuation(rt);
            break;
        case kSubForgetLibrary: ForgetLibrary(rt, ops.Text()); break;
        default: break;
    }
}

} // namespace tarn
