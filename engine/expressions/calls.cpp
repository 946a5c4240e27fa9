#include "engine/expressions/calls.h"

#include "engine/codes/opcodes.h"
#include "engine/codes/tokens.h"
#include "engine/errors.h"
#include "engine/expressions/values.h"
#include "engine/statements/statements.h"

namespace tarn {

void CallFunctionToken(Runtime& rt, uint8_t token, EvalStacks& st) {
    uint8_t resultType = rt.U8();
    if (resultType == kByte || resultType > kVariant) return;  // not a result type
    bool indirect = token == kTokCallFnI || token == kTokCallFnIV;
    bool varArgs = token == kTokCallFnV || token == kTokCallFnIV;

    int argc = rt.U8();  // the argument count, or a byte that is not interpreted
    int64_t address = indirect ? Whole(EvaluateNumber(rt)) : rt.I32();
    if (varArgs) {
        rt.varArgs.numberCount = 0;
        rt.varArgs.stringCount = 0;
        for (;;) {
            if (rt.AtEnd() || rt.U8() == kEnd) break;
            if (Evaluate(rt) == Kind::String) {
                if (rt.varArgs.stringCount >= kVarArgSlots - 1)
                    ThrowLimit("More than 255 arguments in a variable argument list");
                rt.varArgs.strings[size_t(++rt.varArgs.stringCount)] = rt.evalString;
            } else {
                if (rt.varArgs.numberCount >= kVarArgSlots - 1)
                    ThrowLimit("More than 255 arguments in a variable argument list");
                rt.varArgs.numbers[size_t(++rt.varArgs.numberCount)] = rt.evalNumber;
            }
        }
    } else {
        int32_t depth = rt.callDepth + 1;
        for (int k = 0; k < argc; ++k) ReadCallArgument(rt, depth, k);
    }
    if (address < 0 || address + 4 > rt.size)
        ThrowLimit("Call to address " + std::to_string(address) + ", outside the image");

    int32_t returnTo = rt.pos;
    rt.returnStack.push_back(returnTo);
    rt.PushCallFrame();
    std::string savedText = rt.functionResult.text;
    double savedNumber = rt.functionResult.number;
    EnterProcedure(rt, int32_t(address), returnTo);

    bool stringResult = resultType == kString || (resultType == kVariant && rt.functionResult.isString);
    if (stringResult) {
        st.PushString(std::move(rt.functionResult.text));
        rt.functionResult.text = std::move(savedText);
    } else {
        st.PushNumber(rt.functionResult.number);
        rt.functionResult.number = savedNumber;
    }
    if (!varArgs) RunCallContinuation(rt);
}

} // namespace tarn
