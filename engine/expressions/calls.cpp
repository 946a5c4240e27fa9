/*
 * Runs user functions called from within an expression, either straight from the token bytes or
 * from operands decoded beforehand. Both ways settle the address, gather the arguments and check
 * the address against the image, then push the return position and a call frame before entering
 * the procedure. A fixed argument list is read for the next call depth, a variable one goes into
 * the lists of rt.varArgs. The procedure answers through rt.functionResult, which the calling code
 * shares, so its text and number are saved around the call.
 */
#include "engine/expressions/calls.h"

#include "engine/codes/opcodes.h"
#include "engine/codes/tokens.h"
#include "engine/errors.h"
#include "engine/expressions/expr_code.h"
#include "engine/expressions/values.h"
#include "engine/statements/call_args.h"
#include "engine/statements/statements.h"

namespace tarn {

void CallFunctionToken(Runtime& rt, uint8_t token, EvalStacks& st) {
    uint8_t resultType = rt.U8();
    // Returning here leaves the read position right after the type byte, so what follows is taken
    // as further tokens.
    if (resultType == kByte || resultType > kVariant) return;  // not a result type
    bool indirect = token == kTokCallFnI || token == kTokCallFnIV;
    bool varArgs = token == kTokCallFnV || token == kTokCallFnIV;

    int argc = rt.U8();  // the argument count, or a byte that is not interpreted
    int64_t address = indirect ? Whole(EvaluateNumber(rt)) : rt.I32();
    if (varArgs) {
        // The counts are reset after the address is known, because an indirect address is itself
        // an expression and may use the same lists.
        rt.varArgs.numberCount = 0;
        rt.varArgs.stringCount = 0;
        for (;;) {
            // One byte stands before each argument: kEnd closes the list, another value is
            // skipped.
            if (rt.AtEnd() || rt.U8() == kEnd) break;
            if (Evaluate(rt) == Kind::String) {
                if (rt.varArgs.stringCount >= kVarArgSlots - 1)
                    ThrowLimit("More than 255 arguments in a variable argument list");
                // The count is raised first, so entries start at 1 and slot 0 stays unused; hence
                // the limit of kVarArgSlots - 1.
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
    // The sum is made in 64 bits and cannot wrap. Four bytes must fit: in an image of 100 bytes,
    // 96 passes and 97 is refused.
    if (address < 0 || address + 4 > rt.size)
        ThrowLimit("Call to address " + std::to_string(address) + ", outside the image");

    int32_t returnTo = rt.pos;
    rt.returnStack.push_back(returnTo);
    rt.PushCallFrame();
    std::string savedText = rt.functionResult.text;
    double savedNumber = rt.functionResult.number;
    EnterProcedure(rt, int32_t(address), returnTo);

    // A variant result shows its kind only after the call has run.
    bool stringResult = resultType == kString || (resultType == kVariant && rt.functionResult.isString);
    if (stringResult) {
        st.PushString(std::move(rt.functionResult.text));
        // Only the half that was handed to the stack is put back.
        rt.functionResult.text = std::move(savedText);
    } else {
        st.PushNumber(rt.functionResult.number);
        rt.functionResult.number = savedNumber;
    }
    if (!varArgs) RunCallContinuation(rt);
}

void CallFunctionDecoded(Runtime& rt, const EOp& op, EvalStacks& st) {
    CallArgs& c = *op.call;
    const uint8_t resultType = op.type;
    int64_t address = c.address;
    bool walk = false;
    if (c.computed) {
        Kind kind;
        // walk becomes true when a stream stopped elsewhere than its decoded end; the remaining
        // operands are then read as bytes from the current position.
        walk = !CallStreamEvaluated(rt, c.streams[0], kind);
        address = Whole(rt.evalNumber);
    }
    if (c.varArgs) {
        // Each value goes into the list as soon as it is known.
        rt.varArgs.numberCount = 0;
        rt.varArgs.stringCount = 0;
        auto keep = [&](Kind kind) {
            if (kind == Kind::String) {
                if (rt.varArgs.stringCount >= kVarArgSlots - 1)
                    ThrowLimit("More than 255 arguments in a variable argument list");
                rt.varArgs.strings[size_t(++rt.varArgs.stringCount)] = rt.evalString;
            } else {
                if (rt.varArgs.numberCount >= kVarArgSlots - 1)
                    ThrowLimit("More than 255 arguments in a variable argument list");
                rt.varArgs.numbers[size_t(++rt.varArgs.numberCount)] = rt.evalNumber;
            }
        };
        for (size_t k = 0; !walk && k < c.args.size(); ++k) {
            Kind kind;
            walk = !CallStreamEvaluated(rt, c.streams[c.args[k].firstStream], kind);
            // The value that ended the decoded run is still kept; the loop stops only before the
            // next one.
            keep(kind);
        }
        if (walk) {
            for (;;) {
                if (rt.AtEnd() || rt.U8() == kEnd) break;
                keep(Evaluate(rt));
            }
        } else {
            rt.pos = c.end;
        }
    } else {
        FillCallArguments(rt, c, walk);
    }
    if (address < 0 || address + 4 > rt.size)
        ThrowLimit("Call to address " + std::to_string(address) + ", outside the image");

    const int32_t returnTo = rt.pos;
    rt.returnStack.push_back(returnTo);
    rt.PushCallFrame();
    std::string savedText = rt.functionResult.text;
    const double savedNumber = rt.functionResult.number;
    EnterProcedure(rt, int32_t(address), returnTo);

    const bool stringResult = resultType == kString || (resultType == kVariant && rt.functionResult.isString);
    if (stringResult) {
        st.PushString(std::move(rt.functionResult.text));
        rt.functionResult.text = std::move(savedText);
    } else {
        st.PushNumber(rt.functionResult.number);
        rt.functionResult.number = savedNumber;
    }
    if (!c.varArgs) RunCallContinuation(rt);
}

} // namespace tarn
