// Record operands in expressions: FIELD, ELEMFIELD, RECSIZE, RECADDR,
// ELEMADDR and the record operations of PARAM kind 29.
#include "engine/codes/format.h"
#include "engine/codes/tokens.h"
#include "engine/errors.h"
#include "engine/expressions/values.h"
#include "engine/state/records.h"

namespace tarn {

namespace {

constexpr uint8_t kFieldMarker = kFieldReadMarker;  // the byte after FIELD's record index

void PushField(Runtime& rt, int64_t recordNo, uint8_t type, int field, EvalStacks& st) {
    if (type >= kByte && type <= kDouble) {
        st.PushNumber(ReadFieldNumber(RecordAt(rt, recordNo), recordNo, field, type));
    } else if (type == kFixedString) {
        st.PushString(ReadFieldText(RecordAt(rt, recordNo), recordNo, field));
    } else if (type >= kFieldArrayFirst && type <= kFieldArrayLast) {
        uint8_t elementType = uint8_t(type - kArrayKindBase);
        FieldSubscripts s;
        ReadFieldSubscripts(rt, s);
        size_t entry = LocateFieldElement(rt, recordNo, field, elementType, s);
        if (elementType == kFixedString) st.PushString(ReadFixed(rt.arrays.fixed[entry]));
        else st.PushNumber(rt.arrays.numbers.Get(elementType, entry));
    }
    // Other field types push nothing.
}

int32_t OwnReference(Runtime& rt, int slot) {
    if (rt.callDepth < 1) ThrowLimit("Parameter read outside a procedure");
    int64_t i = CallFrames::SlotIndex(rt.callDepth, slot);
    if (size_t(i) >= rt.frames.refs.size()) ThrowListIndex(i);
    return rt.frames.refs[size_t(i)].index;
}

} // namespace

void ReadRecordToken(Runtime& rt, uint8_t token, EvalStacks& st) {
    switch (token) {
        case kTokField: {
            int32_t record = rt.I16();
            if (rt.U8() != kFieldMarker) return;
            uint8_t type = rt.U8();
            int field = rt.U16();
            PushField(rt, record, type, field, st);
            break;
        }
        case kTokElemField: {
            int32_t arrayNo = rt.I16();
            int32_t record = LocateRecordReference(rt, arrayNo, true);
            uint8_t type = rt.U8();
            int field = rt.U16();
            PushField(rt, record, type, field, st);
            break;
        }
        case kTokRecSize: {
            uint8_t kind = rt.U8();
            int32_t index = rt.I16();
            int32_t record = kind == kTokField ? index : LocateRecordReference(rt, index, true);
            st.PushNumber(RecordAt(rt, record).Size());
            break;
        }
        case kTokRecAddr: st.PushNumber(RecordAddress(rt, rt.I16())); break;
        case kTokElemAddr: {
            int32_t arrayNo = rt.I16();
            st.PushNumber(RecordAddress(rt, LocateRecordReference(rt, arrayNo, true)));
            break;
        }
        default: break;
    }
}

void ReadRecordParameter(Runtime& rt, int32_t record, EvalStacks& st) {
    switch (rt.U8()) {
        case kTokField: {
            uint8_t type = rt.U8();
            int field = rt.U16();
            PushField(rt, record, type, field, st);
            break;
        }
        case kTokRecSize: st.PushNumber(RecordAt(rt, record).Size()); break;
        case kTokRecAddr: st.PushNumber(RecordAddress(rt, OwnReference(rt, rt.U8()))); break;
        default: break;
    }
}

} // namespace tarn
