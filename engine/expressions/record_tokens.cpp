// Record operands in expressions: FIELD, ELEMFIELD, RECSIZE, RECADDR,
// ELEMADDR and the record operations of PARAM kind 29.
#include "engine/codes/format.h"
#include "engine/codes/operands.h"
#include "engine/codes/tokens.h"
#include "engine/expressions/expr_code.h"
#include "engine/expressions/record_reads.h"
#include "engine/errors.h"
#include "engine/expressions/values.h"
#include "engine/state/records.h"

namespace tarn {

namespace {

constexpr uint8_t kFieldMarker = kFieldReadMarker;  // the byte after FIELD's record index

// A field's value pushed as FIELD and ELEMFIELD push it; the subscripts of
// an array field's element are evaluated by `subscripts` once the kind is
// known.
template <typename Subscripts>
void PushField(Runtime& rt, int64_t recordNo, uint8_t type, int field, EvalStacks& st, Subscripts&& subscripts) {
    if (type >= kByte && type <= kDouble) {
        st.PushNumber(ReadFieldNumber(RecordAt(rt, recordNo), recordNo, field, type));
    } else if (type == kFixedString) {
        st.PushString(ReadFieldText(RecordAt(rt, recordNo), recordNo, field));
    } else if (type >= kFieldArrayFirst && type <= kFieldArrayLast) {
        uint8_t elementType = uint8_t(type - kArrayKindBase);
        FieldSubscripts s;
        subscripts(s);
        size_t entry = LocateFieldElement(rt, recordNo, field, elementType, s);
        if (elementType == kFixedString) st.PushString(ReadFixed(rt.arrays.fixed[entry]));
        else st.PushNumber(rt.arrays.numbers.Get(elementType, entry));
    }
    // Other field types push nothing.
}

void PushField(Runtime& rt, int64_t recordNo, uint8_t type, int field, EvalStacks& st) {
    PushField(rt, recordNo, type, field, st, [&](FieldSubscripts& s) { ReadFieldSubscripts(rt, s); });
}

int32_t OwnReference(Runtime& rt, int slot) {
    if (rt.callDepth < 1) ThrowLimit("Parameter read outside a procedure");
    int64_t i = CallFrames::SlotIndex(rt.callDepth, slot);
    if (size_t(i) >= rt.frames.refs.size()) ThrowListIndex(i);
    return rt.frames.refs[size_t(i)].index;
}

// A subscript's stream of numbers, evaluated from its offset.
double Subscript(Runtime& rt, const ExprCode* c) {
    rt.pos = c->start;
    EvaluateCode(rt, c, rt.evalNumber, rt.evalString);
    return rt.evalNumber;
}

// The record entry of an element, as LocateRecordReference finds it: the
// array checked, then its subscripts evaluated and located.
int32_t DecodedElement(Runtime& rt, const RecordRead& r) {
    const ArrayDescriptor& d = RecordArrayDescriptor(rt, r.index);
    double value[kMaxDims];
    for (int j = 0; j < r.count; ++j) value[j] = Subscript(rt, r.subscripts[j]);
    const int64_t entry = LocateReferenceAt(d, r.index, value, r.count, true);
    RecordAt(rt, entry);  // the element exists
    return int32_t(entry);
}

void PushDecodedField(Runtime& rt, int64_t recordNo, const RecordRead& r, EvalStacks& st) {
    PushField(rt, recordNo, r.type, r.field, st, [&](FieldSubscripts& s) {
        for (int j = 0; j < r.fieldCount; ++j) s.value[j] = Subscript(rt, r.fieldSubscripts[j]);
        s.count = r.fieldCount;
    });
}

// The record a record parameter refers to, found as a parameter read finds it.
int32_t RecordOfParameter(Runtime& rt, int slot) {
    if (rt.callDepth < 1) ThrowLimit("Parameter read outside a procedure");
    int64_t i = CallFrames::SlotIndex(rt.callDepth, slot);
    if (i >= int64_t(rt.frames.numbers.size())) ThrowListIndex(i);
    return rt.frames.refs[size_t(i)].index;
}

} // namespace

bool DecodeRecordRead(const Runtime& rt, ExprStore& store, const Decoded& d, RecordRead& r) {
    const std::vector<Operand>& o = d.operands;
    size_t i = 0;
    auto take = [&](Part part, int32_t& value) {
        if (i >= o.size() || o[i].part != part) return false;
        value = o[i++].value;
        return true;
    };
    auto signedIndex = [&](int32_t& value) {
        if (!take(Part::Index, value)) return false;
        value = int16_t(uint16_t(value));
        return true;
    };
    // A subscript list whose streams are numbers only, read to their ends.
    auto subscripts = [&](const ExprCode** codes, uint8_t& count) {
        int32_t n;
        if (!take(Part::Count, n)) return false;
        const int k = n < 1 ? 1 : n;
        if (k > kMaxDims) return false;
        for (int j = 0; j < k; ++j, ++i) {
            if (i >= o.size() || o[i].part != Part::Expr) return false;
            const ExprCode* c = store.Find(rt, int32_t(o[i].at));
            if (c == nullptr || c->numbers == nullptr || c->end != int32_t(o[i].end)) return false;
            codes[j] = c;
        }
        count = uint8_t(k);
        return true;
    };
    auto fieldRef = [&] {
        int32_t kind;
        if (!take(Part::Byte, kind) || !take(Part::Index, r.field)) return false;
        r.type = uint8_t(kind);
        return !IsArrayField(r.type) || subscripts(r.fieldSubscripts, r.fieldCount);
    };
    int32_t byte = 0;
    bool ok = false;
    r.token = d.code;
    switch (d.code) {
        case kTokField: ok = signedIndex(r.index) && take(Part::Byte, byte) && byte == kFieldMarker && fieldRef(); break;
        case kTokElemField: ok = signedIndex(r.index) && subscripts(r.subscripts, r.count) && fieldRef(); break;
        case kTokRecSize:
            ok = take(Part::Byte, byte) && signedIndex(r.index) &&
                 (byte == kTokField || subscripts(r.subscripts, r.count));
            r.op = uint8_t(byte);
            break;
        case kTokRecAddr: ok = signedIndex(r.index); break;
        case kTokElemAddr: ok = signedIndex(r.index) && subscripts(r.subscripts, r.count); break;
        case kTokParam:
            if (!take(Part::Byte, byte) || byte != kRecordKind || !take(Part::Byte, r.index) || !take(Part::Byte, byte))
                return false;
            r.op = uint8_t(byte);
            ok = byte == kTokField ? fieldRef() : byte == kTokRecAddr ? take(Part::Byte, r.field) : byte == kTokRecSize;
            break;
        default: return false;
    }
    r.end = int32_t(d.end);
    return ok && i == o.size();
}

void RunRecordRead(Runtime& rt, const RecordRead& r, EvalStacks& st) {
    switch (r.token) {
        case kTokField: PushDecodedField(rt, r.index, r, st); break;
        case kTokElemField: PushDecodedField(rt, DecodedElement(rt, r), r, st); break;
        case kTokRecSize: {
            const int32_t record = r.op == kTokField ? r.index : DecodedElement(rt, r);
            st.PushNumber(RecordAt(rt, record).Size());
            break;
        }
        case kTokRecAddr: st.PushNumber(RecordAddress(rt, r.index)); break;
        case kTokElemAddr: st.PushNumber(RecordAddress(rt, DecodedElement(rt, r))); break;
        default: {  // a record parameter
            const int32_t record = RecordOfParameter(rt, r.index);
            if (r.op == kTokField) PushDecodedField(rt, record, r, st);
            else if (r.op == kTokRecSize) st.PushNumber(RecordAt(rt, record).Size());
            else st.PushNumber(RecordAddress(rt, OwnReference(rt, r.field)));
            break;
        }
    }
    rt.pos = r.end;
}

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
