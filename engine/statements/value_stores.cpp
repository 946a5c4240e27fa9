// Stores of values of any kind as decoded instructions: texts, fixed-length
// texts and VARIANTs (and numbers whose expression is not numbers only)
// stored to globals, locals, parameters and array elements, and the
// function result; with EXITPROC and END.
//
// The store's target (type, index or slot, array, the subscripts when they
// are numbers only) is read once when the statement is decoded; the value's
// code is found once, at the value's offset, and kept. Each store runs as
// its statement's routine over the bytes runs it: the same checks in the
// same order, the in-place append of a text to itself, and the rest of the
// walk's reads from wherever an evaluation left the read position.
#include "engine/codes/opcodes.h"
#include "engine/codes/types.h"
#include "engine/errors.h"
#include "engine/expressions/evaluator.h"
#include "engine/expressions/values.h"
#include "engine/sandbox.h"
#include "engine/statements/decoded.h"
#include "engine/statements/statements.h"

namespace tarn {

void StoreScalar(Runtime& rt, ScalarStore& store, uint8_t type, int index) {
    switch (type) {
        case kString: StringVar(store, index) = rt.evalString; break;
        case kFixedString: StoreFixed(FixedVar(store, index), rt.evalString); break;
        default: StoreNumber(store.numbers, type, NumericVar(store, type, index), rt.evalNumber); break;
    }
}

namespace {

// The code of the value at the read position: the one kept for the value's
// own offset, or (after subscripts read from the bytes that stopped
// elsewhere) the one found there, as the walk finds it.
const ExprCode* ValueCode(Runtime& rt, Instr& in) {
    if (__builtin_expect(rt.pos == in.b, 1)) {
        if (in.item == nullptr) in.item = rt.expressions.Find(rt, in.b);
        return in.item;
    }
    return rt.expressions.Find(rt, rt.pos);
}

Kind EvaluateValue(Runtime& rt, Instr& in) {
    return EvaluateCode(rt, ValueCode(rt, in), rt.evalNumber, rt.evalString);
}

// The element an element store writes: its subscripts run from their
// decoded numbers when they have them, else read from their bytes at `at`.
size_t StoredElement(Runtime& rt, const Instr& in, uint8_t type, int32_t arrayNo, int32_t at) {
    if (in.subscripts != nullptr) {
        double stack[kDecodedStack];
        rt.evalString.clear();
        const double* s = RunSubscripts(rt, *in.subscripts, in.n, stack);
        rt.evalNumber = s[in.n - 1];
        const size_t entry = ElementEntry(rt, type, arrayNo, s, in.n);
        rt.pos = in.b;
        return entry;
    }
    rt.pos = at;
    return LocateElement(rt, type, arrayNo);
}

void StoreGlobal(Runtime& rt, Instr& in) {
    const uint8_t type = in.type;
    const int32_t index = in.a;
    rt.pos = in.b;
    if (type == kString && index >= 0 && size_t(index) < rt.globals.strings.size()) {
        AssignTextCode(rt, true, index, ValueCode(rt, in));
        return;
    }
    const Kind kind = EvaluateValue(rt, in);
    if (type == kDouble) {
        rt.globals.numbers.doubles[DoubleVar(rt.globals, index)] = rt.evalNumber;
    } else if (type == kVariant) {
        StoreVariant(VariantVar(rt, index), kind == Kind::String, rt.evalNumber, rt.evalString);
    } else {
        StoreScalar(rt, rt.globals, type, index);
    }
}

void StoreLocal(Runtime& rt, Instr& in) {
    const uint8_t type = in.type;
    const int32_t index = in.a;
    rt.pos = in.b;
    if (type == kString && rt.callDepth >= 1 && index >= 0 && size_t(index) < rt.Locals().strings.size()) {
        AssignTextCode(rt, false, index, ValueCode(rt, in));
        return;
    }
    EvaluateValue(rt, in);
    if (rt.callDepth < 1) ThrowLimit("Local variable assigned outside a procedure");
    StoreScalar(rt, rt.Locals(), type, index);
}

void StoreArrayElement(Runtime& rt, Instr& in) {
    // type, array, the subscripts (from the count byte), the value
    const size_t entry = StoredElement(rt, in, in.type, in.a, in.at + 4);
    const Kind kind = EvaluateValue(rt, in);
    StoreElement(rt, in.type, entry, kind == Kind::String);
}

void StoreParam(Runtime& rt, Instr& in) {
    const uint8_t kind = in.type;
    const int slot = in.a;
    rt.pos = in.b;
    if (kind == kString) {
        EvaluateValue(rt, in);
        rt.frames.strings[OwnParamSlot(rt, slot)] = rt.evalString;
    } else if (kind == kVariant) {
        const Kind k = EvaluateValue(rt, in);
        VariantCell& cell = VariantVar(rt, rt.frames.refs[OwnParamSlot(rt, slot)].index);
        StoreVariant(cell, k == Kind::String, rt.evalNumber, rt.evalString);
    } else {
        EvaluateValue(rt, in);
        const double v = rt.evalNumber;
        double& target = rt.frames.numbers[OwnParamSlot(rt, slot)];
        switch (kind) {
            case kByte: target = uint8_t(Truncated(v)); break;
            case kShort: target = int16_t(Truncated(v)); break;
            case kWord: target = uint16_t(Truncated(v)); break;
            case kInteger:
            case kLong: target = Truncated(v); break;
            default: target = v; break;
        }
    }
}

void StoreParamElement(Runtime& rt, Instr& in) {
    // An element of an array passed by reference: the slot is checked
    // before the subscripts are read.
    const int32_t arrayNo = rt.frames.refs[OwnParamSlot(rt, in.a)].index;
    const size_t entry = StoredElement(rt, in, in.type, arrayNo, in.at + 3);
    const Kind k = EvaluateValue(rt, in);
    StoreElement(rt, in.type, entry, k == Kind::String);
}

void StoreResult(Runtime& rt, Instr& in) {
    rt.pos = in.b;
    if (EvaluateValue(rt, in) == Kind::String) {
        rt.functionResult.isString = true;
        rt.functionResult.text = rt.evalString;
    } else {
        rt.functionResult.isString = false;
        rt.functionResult.number = rt.evalNumber;
    }
}

// As the keyword statements are run: the sandbox's refusal first, with the
// read position after the sub-opcode.
void KeywordStart(Runtime& rt, const Instr& in, uint8_t sub) {
    rt.pos = in.at + 2;
    if (__builtin_expect(rt.sandbox, 0) && SandboxRefusesStatement(sub)) {
        const StatementInfo* info = FindSubOpcode(sub);
        SandboxRefusal(info ? info->name : "statement");
    }
}

} // namespace

void RunValueStore(Runtime& rt, Instr& in) {
    switch (in.form) {
        case kStoreGlobal: StoreGlobal(rt, in); break;
        case kStoreLocal: StoreLocal(rt, in); break;
        case kStoreElement: StoreArrayElement(rt, in); break;
        case kStoreParam: StoreParam(rt, in); break;
        case kStoreParamElement: StoreParamElement(rt, in); break;
        default: StoreResult(rt, in); break;
    }
}

void RunExitProcInstruction(Runtime& rt, const Instr& in) {
    KeywordStart(rt, in, kSubExitProc);
    ExitProcStatement(rt);
}

void RunEndInstruction(Runtime& rt, const Instr& in) {
    KeywordStart(rt, in, kSubEnd);
    rt.host.endProcess(0);
}

} // namespace tarn
