// Procedure calls, the statements that end a procedure, the function result
// and stores through parameters.
#include "engine/codes/format.h"
#include "engine/codes/opcodes.h"
#include "engine/codes/tokens.h"
#include "engine/errors.h"
#include "engine/expressions/evaluator.h"
#include "engine/expressions/values.h"
#include "engine/objects/object_hooks.h"
#include "engine/sandbox.h"
#include "engine/state/records.h"
#include "engine/statements/executor.h"
#include "engine/statements/statements.h"

namespace tarn {

namespace {

// The running procedure's slot (reads and parameter stores).
size_t OwnSlot(Runtime& rt, int slot) {
    if (rt.callDepth < 1) ThrowLimit("Parameter used outside a procedure");
    // The cast to size_t turns a negative index into a huge one, so the single comparison rejects
    // both ends of the range.
    int64_t i = CallFrames::SlotIndex(rt.callDepth, slot);
    if (size_t(i) >= rt.frames.numbers.size()) ThrowListIndex(i);
    return size_t(i);
}

// Turns an array number into a reference to one element, which ReadCallArgument then keeps in
// place of the array number. Objects are refused in the sandbox before anything is located.
int32_t ResolveReferenceElement(Runtime& rt, uint8_t marker, int32_t arrayNo) {
    if (marker == kVariant) return int32_t(LocateReference(rt, TypedDescriptor(rt, kVariant, arrayNo), arrayNo, false));
    if (marker == kRecordKind) return int32_t(LocateRecordReference(rt, arrayNo, false));
    if (marker >= kFirstClassCode) {
        if (rt.sandbox) SandboxRefusal("Objects");
        return LocateObjectReference(rt, marker, arrayNo);
    }
    return 0;
}

} // namespace

size_t OwnParamSlot(Runtime& rt, int slot) { return OwnSlot(rt, slot); }

// Four bytes must fit at the target: in an image of 100 bytes, 96 is the last address accepted.
// The 64-bit type keeps the addition from overflowing. Callers check before pushing the return
// address or the frame, so a refused call leaves both stacks unchanged.
void CheckCallAddress(Runtime& rt, int64_t address) {
    if (address < 0 || address + 4 > rt.size)
        ThrowLimit("Call to address " + std::to_string(address) + ", outside the image");
}

// Returns an index and not a reference, since a later growth of the areas may move their contents.
size_t GrowToArgumentSlot(Runtime& rt, int64_t i) {
    if (i < 0) ThrowLimit("Parameter slot outside a procedure");
    // Writing past the last frame (a call with more than 11 arguments)
    // grows the areas as a deeper call would.
    rt.frames.EnsureDepth(int32_t(i / kSlotsPerFrame) + 1);
    return size_t(i);
}

// Reads one argument into the frame at depth, which is not entered yet: callDepth is still the
// caller's, so expressions and OwnSlot see the caller's own parameters. Plain values are evaluated
// and copied; variants and the higher markers are stored as a RefSlot.
void ReadCallArgument(Runtime& rt, int32_t depth, int slot) {
    uint8_t marker = rt.U8();
    if (marker <= kLastValueMarker && marker != kVariant) {
        Kind kind = Evaluate(rt);
        size_t i = ArgumentSlot(rt, depth, slot);
        if (kind == Kind::String) rt.frames.strings[i] = rt.evalString;
        else rt.frames.numbers[i] = rt.evalNumber;
        return;
    }
    int32_t index = rt.I16();
    // An index of -1 passes on one of the caller's own reference parameters. The index is copied
    // out of the caller's slot, so the callee refers directly to the original variable however
    // many calls it is handed through.
    if (index == -1) {
        uint8_t callerSlot = rt.U8();
        index = rt.frames.refs[OwnSlot(rt, callerSlot)].index;
    } else if (marker == kVariant || marker >= kRecordKind) {
        // This byte is present even when no element is named, and has to be consumed to keep the
        // next argument aligned.
        uint8_t sub = rt.U8();
        if (IsElementReference(sub)) index = ResolveReferenceElement(rt, marker, index);
    }
    rt.frames.refs[ArgumentSlot(rt, depth, slot)] = RefSlot{marker, index};
}

// Collects the arguments in local lists first, so the running procedure's varArgs stay intact
// while the expressions are evaluated. Numbers and strings are numbered separately from 1: for 5,
// "a", 7 the numbers are 5 and 7 at 1 and 2, and the string is at 1.
void ReadVarArgs(Runtime& rt) {
    std::vector<double> numbers;
    std::vector<std::string> strings;
    for (;;) {
        if (rt.AtEnd() || rt.U8() == kEnd) break;
        if (Evaluate(rt) == Kind::String) strings.push_back(rt.evalString);
        else numbers.push_back(rt.evalNumber);
        // Index 0 is skipped, so the highest index written equals the list's size, which must
        // therefore stay below kVarArgSlots.
        if (numbers.size() >= kVarArgSlots || strings.size() >= kVarArgSlots)
            ThrowLimit("More than 255 arguments in a variable argument list");
    }
    for (size_t i = 0; i < numbers.size(); ++i) rt.varArgs.numbers[i + 1] = numbers[i];
    for (size_t i = 0; i < strings.size(); ++i) rt.varArgs.strings[i + 1] = std::move(strings[i]);
    rt.varArgs.numberCount = int(numbers.size());
    rt.varArgs.stringCount = int(strings.size());
}

void RunCallContinuation(Runtime& rt) {
    if (rt.pos < rt.size && rt.code[rt.pos] == kCallContinuation) {
        ++rt.pos;
        Execute(rt);
    }
}

void CallStatement(Runtime& rt, bool computed) {
    int argc = rt.U8();
    int64_t address = computed ? Truncated(EvaluateNumber(rt)) : rt.I32();
    int32_t depth = rt.callDepth + 1;
    for (int k = 0; k < argc; ++k) ReadCallArgument(rt, depth, k);
    CheckCallAddress(rt, address);
    int32_t returnTo = rt.pos;
    // The return address and the frame are pushed as a pair; ExitProcStatement and
    // EndProcStatement remove both together.
    rt.returnStack.push_back(returnTo);
    rt.PushCallFrame();
    EnterProcedure(rt, int32_t(address), returnTo);
    if (!computed) RunCallContinuation(rt);
}

void CallVarArgsStatement(Runtime& rt, bool computed) {
    rt.U8();  // not used
    int64_t address = computed ? Truncated(EvaluateNumber(rt)) : rt.I32();
    ReadVarArgs(rt);
    CheckCallAddress(rt, address);
    int32_t returnTo = rt.pos;
    rt.returnStack.push_back(returnTo);
    rt.PushCallFrame();
    EnterProcedure(rt, int32_t(address), returnTo);
}

void ExitProcStatement(Runtime& rt) {
    if (rt.callDepth < 1 || rt.returnStack.size() < size_t(rt.callDepth))
        ThrowLimit("EXIT from a procedure outside a procedure");
    rt.PopCallFrame();
    // The frame is already popped, so callDepth is now the index of this call's return address:
    // leaving depth 2 reads entry 1. The size check above keeps that index valid.
    int32_t target = rt.returnStack[size_t(rt.callDepth)];
    rt.returnStack.pop_back();
    rt.MoveTo(target);
}

// Drops the frame and the return address but, unlike ExitProcStatement, leaves the read position
// alone.
void EndProcStatement(Runtime& rt) {
    if (rt.callDepth < 1 || rt.returnStack.empty()) ThrowLimit("End of a procedure outside a procedure");
    rt.PopCallFrame();
    rt.returnStack.pop_back();
}

// Only the member chosen by isString is current; the other keeps its earlier value.
void SetResultStatement(Runtime& rt) {
    if (Evaluate(rt) == Kind::String) {
        rt.functionResult.isString = true;
        rt.functionResult.text = rt.evalString;
    } else {
        rt.functionResult.isString = false;
        rt.functionResult.number = rt.evalNumber;
    }
}

void SetScratchStatement(Runtime& rt, int which) {
    bool isString = Evaluate(rt) == Kind::String;
    // One flag serves both scratch pairs and tells the kind of the latest store.
    rt.scratch.isString = isString;
    if (isString) (which == 1 ? rt.scratch.text1 : rt.scratch.text2) = rt.evalString;
    else (which == 1 ? rt.scratch.number1 : rt.scratch.number2) = rt.evalNumber;
}

void AssignParamStatement(Runtime& rt) {
    uint8_t kind = rt.U8();
    uint8_t slot = rt.U8();
    if (kind == kString) {
        Evaluate(rt);
        rt.frames.strings[OwnSlot(rt, slot)] = rt.evalString;
    } else if (kind >= kByte && kind <= kDouble) {
        double v = EvaluateNumber(rt);
        // The reference is taken after the evaluation, so it cannot be left dangling if evaluating
        // grows the areas.
        double& target = rt.frames.numbers[OwnSlot(rt, slot)];
        // Narrow types wrap as they are stored in the double slot: 300 becomes 44 as a byte, and
        // 40000 becomes -25536 as a short.
        switch (kind) {
            case kByte: target = uint8_t(Truncated(v)); break;
            case kShort: target = int16_t(Truncated(v)); break;
            case kWord: target = uint16_t(Truncated(v)); break;
            case kInteger:
            case kLong: target = Truncated(v); break;
            default: target = v; break;
        }
    } else if (kind == kVariant) {
        Kind k = Evaluate(rt);
        VariantCell& cell = VariantVar(rt, rt.frames.refs[OwnSlot(rt, slot)].index);
        StoreVariant(cell, k == Kind::String, rt.evalNumber, rt.evalString);
    } else if (kind >= kArrayKindBase && kind <= kArrayKindBase + kVariant) {
        // An element of an array passed by reference (fixed-length string
        // arrays included).
        uint8_t type = uint8_t(kind - kArrayKindBase);
        int32_t arrayNo = rt.frames.refs[OwnSlot(rt, slot)].index;
        // The subscripts come before the value in the bytes, so the element has to be located
        // first.
        size_t entry = LocateElement(rt, type, arrayNo);
        Kind k = Evaluate(rt);
        StoreElement(rt, type, entry, k == Kind::String);
    } else if (kind == kRecordKind) {
        AssignRecordParameter(rt, rt.frames.refs[OwnSlot(rt, slot)].index);
    } else {
        if (rt.sandbox) SandboxRefusal("Objects");
        int32_t number = rt.frames.refs[OwnSlot(rt, slot)].index;
        uint8_t property = rt.U8();
        RunObjectStatement(rt, kind, number, property);
    }
}

} // namespace tarn
