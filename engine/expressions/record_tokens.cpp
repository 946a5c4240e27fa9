// Record operands in expressions: FIELD, ELEMFIELD, RECSIZE, RECADDR,
// ELEMADDR and the record operations of PARAM kind 29, decoded once
// (record_reads.h) and run from their decoded operands.
#include "engine/codes/format.h"
#include "engine/codes/operands.h"
#include "engine/codes/tokens.h"
#include "engine/expressions/expr_code.h"
#include "engine/expressions/record_reads.h"
#include "engine/errors.h"
#include "engine/expressions/values.h"
#include "engine/state/records.h"

#include <cstring>

namespace tarn {

namespace {

constexpr uint8_t kFieldMarker = kFieldReadMarker;  // the byte after FIELD's record index

// The subscripts from the j-th on, each found where the one before it ended.
[[gnu::noinline]] int32_t RunSubscriptsFrom(Runtime& rt, const SubscriptList& l, int j, int32_t pos, double* value) {
    for (; j < l.count; ++j) {
        const ExprCode* c = j < l.known && l.start[j] == pos ? l.code[j] : rt.expressions.Find(rt, pos);
        rt.pos = pos;
        EvaluateCode(rt, c, rt.evalNumber, rt.evalString);
        if (j < kMaxDims) value[j] = rt.evalNumber;
        pos = rt.pos;
    }
    if (l.count > kMaxDims) ThrowLimit("More than 5 subscripts");
    return pos;
}

// The subscripts decoded, while each starts where the one before it ended
// (the first always does).
[[gnu::always_inline]] inline int32_t RunDecodedSubscripts(Runtime& rt, const SubscriptList& l, double* value) {
    if (__builtin_expect(l.known == 0, 0)) return RunSubscriptsFrom(rt, l, 0, l.first, value);
    rt.pos = l.first;
    EvaluateCode(rt, l.code[0], rt.evalNumber, rt.evalString);
    value[0] = rt.evalNumber;
    int j = 1;
    for (; j < l.known && l.start[j] == rt.pos; ++j) {
        EvaluateCode(rt, l.code[j], rt.evalNumber, rt.evalString);
        value[j] = rt.evalNumber;
    }
    if (__builtin_expect(j < l.count, 0)) return RunSubscriptsFrom(rt, l, j, rt.pos, value);
    return rt.pos;
}

void DecodeFieldRef(const Runtime& rt, ExprStore& store, ByteReader& b, TableExprs& t, FieldRef& f) {
    f.type = b.U8();
    f.field = b.U16();
    f.after = b.pos;
    if (IsArrayField(f.type)) DecodeSubscriptList(rt, store, b, t, f.list);
}

// The record entry of an element: the array checked, then its subscripts
// evaluated and the sum rounded and located, and the record checked to exist.
[[gnu::always_inline]] inline int32_t Element(Runtime& rt, const SubscriptList& l, int32_t arrayNo, int32_t& pos) {
    const ArrayDescriptor& d = RecordArrayDescriptor(rt, arrayNo);
    double value[kMaxDims];
    pos = RunDecodedSubscripts(rt, l, value);
    const int64_t entry = LocateReferenceAt(d, arrayNo, value, l.count, true);
    RecordAt(rt, entry);  // the element exists
    return int32_t(entry);
}

// A field's value pushed as FIELD and ELEMFIELD push it; the subscripts of
// an array field's element are evaluated once the kind is known. Returns
// where what was read ends.
[[gnu::always_inline]] inline int32_t PushField(Runtime& rt, int64_t recordNo, const FieldRef& f, EvalStacks& st) {
    int32_t pos = f.after;
    const uint8_t type = f.type;
    const int field = f.field;
    if (type >= kByte && type <= kDouble) {
        st.PushNumber(ReadFieldNumber(RecordAt(rt, recordNo), recordNo, field, type));
    } else if (type == kFixedString) {
        st.PushString(ReadFieldText(RecordAt(rt, recordNo), recordNo, field));
    } else if (IsArrayField(type)) {
        const uint8_t elementType = uint8_t(type - kArrayKindBase);
        FieldSubscripts s;
        pos = RunDecodedSubscripts(rt, f.list, s.value);
        s.count = f.list.count;
        const size_t entry = LocateFieldElement(rt, recordNo, field, elementType, s);
        if (elementType == kFixedString) st.PushString(ReadFixed(rt.arrays.fixed[entry]));
        else st.PushNumber(rt.arrays.numbers.Get(elementType, entry));
    }
    // Other field types push nothing.
    return pos;
}

// The field of an element whose subscripts ended elsewhere than decoded:
// its reference read where they ended.
[[gnu::noinline]] void PushFieldAt(Runtime& rt, int64_t recordNo, EvalStacks& st, int32_t& pos) {
    ByteReader b{rt.code, rt.size, pos};
    TableExprs none;
    FieldRef f;
    DecodeFieldRef(rt, rt.expressions, b, none, f);
    pos = PushField(rt, recordNo, f, st);
}

// Reads the record index that a reference parameter of the running procedure holds, so it needs at
// least one active call.
int32_t OwnReference(Runtime& rt, int slot) {
    if (rt.callDepth < 1) ThrowLimit("Parameter read outside a procedure");
    int64_t i = CallFrames::SlotIndex(rt.callDepth, slot);
    // The cast turns a negative index into a huge one, so this single comparison rejects both
    // ends.
    if (size_t(i) >= rt.frames.refs.size()) ThrowListIndex(i);
    return rt.frames.refs[size_t(i)].index;
}

// The record a record parameter refers to, found as a parameter read finds it.
int32_t RecordOfParameter(Runtime& rt, int slot) {
    if (rt.callDepth < 1) ThrowLimit("Parameter read outside a procedure");
    int64_t i = CallFrames::SlotIndex(rt.callDepth, slot);
    if (i >= int64_t(rt.frames.numbers.size())) ThrowListIndex(i);
    return rt.frames.refs[size_t(i)].index;
}

} // namespace

bool TableExprs::At(int32_t at, int32_t& end) {
    if (d == nullptr) return false;
    while (next < d->operands.size() && d->operands[next].part != Part::Expr) ++next;
    if (next >= d->operands.size() || int32_t(d->operands[next].at) != at) return false;
    end = int32_t(d->operands[next++].end);
    return true;
}

bool DecodeSubscriptList(const Runtime& rt, ExprStore& store, ByteReader& b, TableExprs& t, SubscriptList& l) {
    const uint8_t n = b.U8();
    l.count = n < 1 ? 1 : n;
    l.first = b.pos;
    l.known = 0;
    l.end = -1;
    int32_t p = b.pos;
    for (int j = 0; j < l.count; ++j) {
        int32_t end;
        if (j >= kMaxDims || !t.At(p, end)) return false;
        // The table has checked the nesting of these streams, so finding
        // their codes here recurses no deeper than that limit.
        const ExprCode* c = store.Find(rt, p);
        if (c == nullptr || c->end != end) return false;
        l.start[j] = p;
        l.code[j] = c;
        l.known = uint8_t(j + 1);
        p = end;
    }
    l.end = p;
    b.pos = p;
    return true;
}

int32_t RunSubscriptList(Runtime& rt, const SubscriptList& l, double* value) {
    return RunDecodedSubscripts(rt, l, value);
}

void DecodeRecordRead(const Runtime& rt, ExprStore& store, int32_t at, const Decoded* table, RecordRead& r) {
    ByteReader b{rt.code, rt.size, at + 1};
    TableExprs t{table};
    r.token = at >= 0 && at < rt.size ? rt.code[at] : 0;
    switch (r.token) {
        case kTokField:
            r.index = b.I16();
            r.marked = b.U8() == kFieldMarker;
            if (r.marked) {
                r.fieldAt = b.pos;
                DecodeFieldRef(rt, store, b, t, r.ref);
            }
            break;
        case kTokElemField:
            r.index = b.I16();
            if (DecodeSubscriptList(rt, store, b, t, r.element)) {
                r.fieldAt = b.pos;
                DecodeFieldRef(rt, store, b, t, r.ref);
            }
            break;
        case kTokRecSize:
            r.op = b.U8();
            r.index = b.I16();
            if (r.op != kTokField) DecodeSubscriptList(rt, store, b, t, r.element);
            break;
        case kTokRecAddr: r.index = b.I16(); break;
        case kTokElemAddr:
            r.index = b.I16();
            DecodeSubscriptList(rt, store, b, t, r.element);
            break;
        default:  // PARAM of a record parameter: the kind, the slot, the operation
            b.U8();
            r.index = b.U8();
            r.op = b.U8();
            if (r.op == kTokField) {
                r.fieldAt = b.pos;
                DecodeFieldRef(rt, store, b, t, r.ref);
            } else if (r.op == kTokRecAddr) {
                r.slot = b.U8();
            }
            break;
    }
    r.end = b.pos;
}

void RunRecordRead(Runtime& rt, const RecordRead& r, EvalStacks& st) {
    int32_t pos = r.end;
    switch (r.token) {
        case kTokField:
            if (r.marked) pos = PushField(rt, r.index, r.ref, st);
            break;
        case kTokElemField: {
            const int32_t entry = Element(rt, r.element, r.index, pos);
            if (__builtin_expect(pos == r.fieldAt, 1)) pos = PushField(rt, entry, r.ref, st);
            else PushFieldAt(rt, entry, st, pos);
            break;
        }
        case kTokRecSize: {
            const int32_t record = r.op == kTokField ? r.index : Element(rt, r.element, r.index, pos);
            st.PushNumber(RecordAt(rt, record).Size());
            break;
        }
        case kTokRecAddr: st.PushNumber(RecordAddress(rt, r.index)); break;
        case kTokElemAddr: st.PushNumber(RecordAddress(rt, Element(rt, r.element, r.index, pos))); break;
        default: {  // a record parameter
            const int32_t record = RecordOfParameter(rt, r.index);
            if (r.op == kTokField) pos = PushField(rt, record, r.ref, st);
            else if (r.op == kTokRecSize) st.PushNumber(RecordAt(rt, record).Size());
            else if (r.op == kTokRecAddr) st.PushNumber(RecordAddress(rt, OwnReference(rt, r.slot)));
            break;
        }
    }
    rt.pos = pos;
}

} // namespace tarn
