// Dispatch of the built-in functions, and the ones that read the engine's
// own state (argument lists, call frames, scratch values, array bounds).
#include "engine/builtins/builtins.h"

#include "engine/codes/builtins.h"
#include "engine/codes/opcodes.h"
#include "engine/errors.h"
#include "engine/expressions/values.h"
#include "engine/sandbox.h"

#include <cmath>

namespace tarn {

// Runs one built-in per call: the code byte picks a case, which reads its operands from the code
// stream at the runtime's read position and pushes its result on the caller's stacks. State
// readers are answered here, while text, numeric, console, system, native and screen codes go on
// to their family routine with operands still unread. The argument helpers evaluate one expression
// each and so advance the read position, which means operands must be taken in stream order. Array
// bounds and variant operands have their own decoders, since they start with a reference instead
// of an expression.
double NumberArg(Runtime& rt) { return EvaluateNumber(rt); }
int32_t WholeArg(Runtime& rt) { return Whole(EvaluateNumber(rt)); }
std::string TextArg(Runtime& rt) {
    Evaluate(rt);
    // The caller gets a copy, because evalString is shared by the runtime and a later evaluation
    // may overwrite it.
    return rt.evalString;
}

namespace {

// LBOUND / UBOUND: the array reference, then the dimension expression.
void ArrayBound(Runtime& rt, bool upper, EvalStacks& st) {
    uint8_t b = rt.U8();
    uint8_t type;
    int32_t arrayNo;
    // Marker 12 means a parameter: a slot byte comes first, the array number is taken from the
    // frame's reference, and the type byte follows. Any other marker is followed by the type byte
    // and a 16-bit array number.
    if (b != 12) {
        type = rt.U8();
        arrayNo = rt.I16();
    } else {
        uint8_t slot = rt.U8();
        if (rt.callDepth < 1) ThrowLimit("Parameter used outside a procedure");
        int64_t i = CallFrames::SlotIndex(rt.callDepth, slot);
        // The cast turns a negative index into a huge one, so this single comparison rejects both
        // ends.
        if (size_t(i) >= rt.frames.refs.size()) ThrowListIndex(i);
        arrayNo = rt.frames.refs[size_t(i)].index;
        type = rt.U8();
    }
    // The dimension is evaluated before the descriptor is looked up, so no descriptor reference is
    // held while the expression runs.
    int32_t dim = Whole(EvaluateNumber(rt));
    if (type == kVariant) ThrowLimit("Bounds of variant arrays are not defined");
    const ArrayDescriptor& d = TypedDescriptor(rt, type, arrayNo);
    // The sign of the dimension is dropped, in 64 bits because the magnitude of the lowest 32-bit
    // value does not fit 32.
    int64_t a = dim < 0 ? -int64_t(dim) : dim;
    // Dimensions map onto five entries and wrap around: 1 gives 0, 5 gives 4, 6 gives 0 again, and
    // -2 counts as 2 and gives 1. Dimension 0 is treated like 1.
    int j = a == 0 ? 0 : int((a - 1) % 5);
    double value;
    if (!upper) {
        // Lower bounds are stored negated, so an array starting at 3 has the offset -3.
        value = -double(d.lowerOffset[size_t(j)]);
    } else if (j < 4) {
        // An extent covers its own dimension and those after it, so dividing by the next one
        // leaves the size of this dimension. With extents 12 and 4 and offset 0 the size is 3 and
        // the upper bound 2; with offset -1 the bound is 3.
        value = double(d.extent[size_t(j)]) / double(d.extent[size_t(j + 1)]) - 1 - d.lowerOffset[size_t(j)];
    } else {
        // The last entry has no successor to divide by; its extent is already the size.
        value = double(d.extent[4]) - d.lowerOffset[4] - 1;
    }
    st.PushNumber(value);
}

// Decodes a reference to a variant and returns its cell index. Marker 1 carries the index itself,
// marker 3 an array number that LocateReference resolves to an element, and marker 12 a parameter
// slot.
int32_t VariantIndexOperand(Runtime& rt) {
    uint8_t b = rt.U8();
    if (b == 1) return rt.I16();
    if (b == 3) {
        int32_t arrayNo = rt.I16();
        return int32_t(LocateReference(rt, TypedDescriptor(rt, kVariant, arrayNo), arrayNo, false));
    }
    if (b == 12) {
        uint8_t k = rt.U8();
        uint8_t slot = rt.U8();
        if (rt.callDepth < 1) ThrowLimit("Parameter used outside a procedure");
        int64_t i = CallFrames::SlotIndex(rt.callDepth, slot);
        if (size_t(i) >= rt.frames.refs.size()) ThrowListIndex(i);
        int32_t index = rt.frames.refs[size_t(i)].index;
        // A parameter passed as a variant already refers to the cell. With any other kind the
        // reference holds an array number, and the element still has to be located.
        if (k != kVariant) index = int32_t(LocateReference(rt, TypedDescriptor(rt, kVariant, index), index, false));
        return index;
    }
    ThrowLimit("Invalid variant operand");
}

// Flat index of a slot in the frame that starts at callDepth * kSlotsPerFrame. The product is
// formed in 64 bits so it cannot wrap, and a negative slot can make the result negative, so
// callers check both ends.
int64_t NextFrameSlot(Runtime& rt, int32_t slot) {
    return int64_t(rt.callDepth) * kSlotsPerFrame + slot;
}

} // namespace

void RunBuiltin(Runtime& rt, uint8_t code, EvalStacks& st) {
    // Tested before dispatch, ahead of any operand read. The name is looked up only for a refused
    // code, with a fallback for codes that have no table entry.
    if (__builtin_expect(rt.sandbox, 0) && SandboxRefusesBuiltin(code)) {
        const BuiltinInfo* info = FindBuiltin(code);
        SandboxRefusal(info ? info->name : "built-in");
    }
    switch (code) {
        // Entry 0 is left out of the count: three entries give 2. Converting before subtracting
        // makes an empty list give -1, not a wrapped unsigned value.
        case kFnArgCount: st.PushNumber(double(rt.args.size()) - 1); break;
        case kFnArg: {
            int32_t n = Truncated(NumberArg(rt));
            // Index 0 is readable although the count leaves it out; an index outside the list
            // gives the empty text.
            st.PushString(n >= 0 && size_t(n) < rt.args.size() ? rt.args[size_t(n)] : std::string());
            break;
        }
        case kFnVargNumCount: st.PushNumber(rt.varArgs.numberCount); break;
        case kFnVargStrCount: st.PushNumber(rt.varArgs.stringCount); break;
        // The mask keeps the low eight bits, so 256 reads entry 0 and -1 reads entry 255.
        case kFnVargNum: st.PushNumber(rt.varArgs.numbers[size_t(WholeArg(rt) & 255)]); break;
        case kFnVargStr: st.PushString(rt.varArgs.strings[size_t(WholeArg(rt) & 255)]); break;
        case kFnFrameNum: {
            int64_t i = NextFrameSlot(rt, WholeArg(rt));
            // A number slot outside the stored frames reads as 0, whereas the text form below
            // raises a list index error.
            st.PushNumber(i >= 0 && size_t(i) < rt.frames.numbers.size() ? rt.frames.numbers[size_t(i)] : 0);
            break;
        }
        case kFnFrameStr: {
            int64_t i = NextFrameSlot(rt, WholeArg(rt));
            if (i < 0 || size_t(i) >= rt.frames.strings.size()) ThrowListIndex(i);
            st.PushString(rt.frames.strings[size_t(i)]);
            break;
        }
        case kFnScratch1:
            // One flag covers both scratch values, so they are either both read as text or both as
            // numbers.
            if (rt.scratch.isString) st.PushString(rt.scratch.text1);
            else st.PushNumber(rt.scratch.number1);
            break;
        case kFnScratch2:
            if (rt.scratch.isString) st.PushString(rt.scratch.text2);
            else st.PushNumber(rt.scratch.number2);
            break;
        case kFnIsConsole: st.PushNumber(1); break;
        case kFnLbound: ArrayBound(rt, false, st); break;
        case kFnUbound: ArrayBound(rt, true, st); break;
        // The operand is a 16-bit variable number in the stream, not an expression to evaluate.
        case kFnFixedLen: st.PushNumber(FixedVar(rt.globals, rt.I16()).length); break;
        case kFnNumber: st.PushNumber(NumberArg(rt)); break;
        case kFnIif: {
            double c = NumberArg(rt);
            double n1 = 0, n2 = 0;
            std::string s1, s2;
            // Both branches are evaluated whatever the condition, which moves the read position
            // past both; side effects and errors of the unchosen one therefore still happen. The
            // result takes the kind of the chosen branch: with condition 0, "a" and 5, the number
            // 5 is pushed.
            Kind k1 = Evaluate(rt, n1, s1);
            Kind k2 = Evaluate(rt, n2, s2);
            bool first = c != 0;
            Kind k = first ? k1 : k2;
            if (k == Kind::String) st.PushString(std::move(first ? s1 : s2));
            else st.PushNumber(first ? n1 : n2);
            break;
        }
        case kFnVarKind: {
            const VariantCell& cell = VariantVar(rt, VariantIndexOperand(rt));
            st.PushNumber(cell.kind == kVarInt ? 0 : (cell.kind == kVarText ? 2 : 1));
            break;
        }
        case kFnResultValue:
            // The operand is a plain byte: nonzero asks for the number, zero for the text.
            if (rt.U8() != 0) st.PushNumber(rt.functionResult.number);
            else st.PushString(rt.functionResult.text);
            break;

        case kFnVal: case kFnStr: case kFnLeft: case kFnRight: case kFnMid: case kFnChr:
        case kFnAsc: case kFnLen: case kFnUcase: case kFnLcase: case kFnLtrim: case kFnRtrim:
        case kFnInstr: case kFnString: case kFnSpace: case kFnHex: case kFnCut: case kFnInsertAt:
        case kFnOverwrite: case kFnBin: case kFnRadix: case kFnPiece: case kFnCountOf:
        case kFnSubst: case kFnFmtNum: case kFnMirror: case kFnLastPos: case kFnFmt:
            // The family routine switches on the same code again, so a new code needs a case both
            // here and there.
            RunTextBuiltin(rt, code, st);
            break;

        case kFnAbs: case kFnCos: case kFnSin: case kFnTan: case kFnAtn: case kFnSqr: case kFnExp:
        case kFnLog: case kFnInt: case kFnRnd: case kFnSgn: case kFnRound: case kFnFix: case kFnFrac:
        case kFnAsin: case kFnAcos: case kFnRgb: case kFnCeil: case kFnFloor:
            RunNumericBuiltin(rt, code, st);
            break;

        case kFnInkey: case kFnConsoleCol: case kFnConsoleRow: case kFnVideoPeek: case kFnPagePeek:
        case kFnScreenCell: case kFnConsoleWidth: case kFnConsoleHeight: case kFnStdinHandle:
        case kFnStdoutHandle: case kFnStdinLine: case kFnStdinRead:
            RunConsoleBuiltin(rt, code, st);
            break;

        case kFnFileExists: case kFnDirExists: case kFnTimer: case kFnCurDir: case kFnDate: case kFnTime:
        case kFnSpawn: case kFnEnviron: case kFnDirFirst: case kFnDirNext: case kFnFoundName:
        case kFnFoundTime: case kFnFoundSize: case kFnFoundAttr: case kFnFoundShort: case kFnFoundDate:
        case kFnFoundStamp: case kFnResourcePos: case kFnResourceCount: case kFnPortIn: case kFnPortInW:
        case kFnRunStatus:
            RunSystemBuiltin(rt, code, st);
            break;

        case kFnLibHandle: case kFnCallbackAddr: case kFnAddrOf: case kFnStrAt: case kFnMemEqual:
            RunNativeBuiltin(rt, code, st);
            break;

        case kFnMouseEventX: case kFnMouseEventY: case kFnScreenWidth: case kFnScreenHeight:
        case kFnScreenCursor: case kFnMessageBox: case kFnMessageDialog: case kFnCursorHandle:
        case kFnMouseX: case kFnMouseY:
            RunScreenBuiltin(rt, code, st);
            break;

        case kFnReadData: ReadDataItem(rt, st); break;

        default: break;  // 61, 62 and codes of 117 and more: no operation
    }
}

} // namespace tarn
