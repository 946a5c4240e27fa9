#include "engine/objects/object_references.h"

#include "engine/codes/format.h"
#include "engine/codes/tokens.h"
#include "engine/errors.h"
#include "engine/expressions/evaluator.h"
#include "engine/expressions/values.h"
#include "engine/objects/object_dispatch.h"
#include "engine/objects/object_layer.h"
#include "engine/runtime.h"
#include "engine/state/records.h"

#include <cmath>

namespace tarn {

int32_t LocateObjectReference(Runtime& rt, uint8_t cls, int32_t arrayNo) {
    const ClassInfo* info = FindClass(cls);
    if (!info || !info->hasArrays) return 0;
    // The subscripts are read and evaluated whatever they name.
    int n = rt.U8();
    int k = n < 1 ? 1 : n;
    double s[kMaxDims] = {};
    for (int j = 0; j < k; ++j) {
        double v = EvaluateNumber(rt);
        if (j < kMaxDims) s[j] = v;
    }
    return ObjectElementNumber(rt, cls, arrayNo, s, k);
}

int32_t ObjectElementNumber(Runtime& rt, uint8_t cls, int32_t arrayNo, const double* s, int k) {
    return ObjectElementNumber(Objects(rt).Of(cls), arrayNo, s, k);
}

int32_t ObjectElementNumber(const ClassObjects& objects, int32_t arrayNo, const double* s, int k) {
    if (k > kMaxDims || arrayNo < 0 || size_t(arrayNo) >= objects.arrays.size()) return -1;
    const ArrayDescriptor& d = objects.arrays[size_t(arrayNo)];
    if (d.dims == 0) return -1;
    // Floating sum, truncated at the end, as for every reference element.
    double sum = 0;
    for (int j = 0; j + 1 < k; ++j) sum += (d.lowerOffset[size_t(j)] + s[j]) * d.extent[size_t(j + 1)];
    sum += d.lowerOffset[size_t(k - 1)] + s[k - 1];
    double element = std::trunc(sum);
    if (!(element >= 0 && element < double(d.total))) return -1;
    return int32_t(int64_t(d.base) + int64_t(element));
}

int32_t ObjectNumberInSlot(Runtime& rt, uint8_t slot) {
    // Slots belong to a call frame, so at least one call must be active before the index is
    // computed.
    if (rt.callDepth < 1) ThrowLimit("Parameter used outside a procedure");
    int64_t i = CallFrames::SlotIndex(rt.callDepth, slot);
    if (i < 0 || size_t(i) >= rt.frames.refs.size()) ThrowListIndex(i);
    return rt.frames.refs[size_t(i)].index;
}

Component* ObjectAt(Runtime& rt, uint8_t cls, int32_t number) {
    const ClassInfo* info = FindClass(cls);
    if (!info) return nullptr;
    // File objects and memory streams are named by the stream operands.
    if (!info->resolvable && cls != kClsFile && cls != kClsMemoryStream) return nullptr;
    return Objects(rt).Lookup(cls, number);
}

namespace {

int32_t ReadLocator(Runtime& rt, uint8_t kind, uint8_t cls) {
    // A parameter is followed by a one-byte slot, the other kinds by a 16-bit number; for an
    // element that number is the array's, and its subscripts come next.
    if (kind == kRefParameter) return ObjectNumberInSlot(rt, rt.U8());
    int32_t number = rt.I16();
    if (kind == kRefElement) return LocateObjectReference(rt, cls, number);
    return number;
}

} // namespace

ObjectRef ReadObjectOperand(Runtime& rt) {
    ObjectRef ref;
    uint8_t kind = rt.U8();
    ref.cls = rt.U8();
    ref.number = ReadLocator(rt, kind, ref.cls);
    ref.object = ObjectAt(rt, ref.cls, ref.number);
    return ref;
}

bool ReadObjectListItem(Runtime& rt, ObjectRef& item) {
    item = ObjectRef{};
    uint8_t cls = rt.U8();
    if (cls == kEnd || rt.AtEnd()) return false;
    uint8_t kind = rt.U8();
    item.cls = cls;
    item.number = ReadLocator(rt, kind, cls);
    item.object = ObjectAt(rt, cls, item.number);
    return true;
}

ObjectRef ReadButtonReference(Runtime& rt) {
    ObjectRef ref;
    uint8_t kind = rt.U8();
    ref.cls = kClsButton;
    ref.number = ReadLocator(rt, kind, kClsButton);
    ref.object = Objects(rt).Lookup(kClsButton, ref.number);
    return ref;
}

ArrayElementRef ReadArrayElementRef(Runtime& rt) {
    ArrayElementRef ref;
    uint8_t k = rt.U8();
    ref.type = rt.U8();
    ref.arrayNo = k == 3 ? rt.I16() : int32_t(ObjectNumberInSlot(rt, rt.U8()));
    if (ref.type > kFixedString) {
        // The subscripts are still consumed so that the following operand is read from the right
        // place.
        SkipSubscripts(rt);
        return ref;
    }
    ref.entry = LocateElement(rt, ref.type, ref.arrayNo);
    const ArrayDescriptor& d = TypedDescriptor(rt, ref.type, ref.arrayNo);
    // For numeric types the base is divided by the type's width to match the entry's units. With
    // base 80 and width 8 the array starts at entry 10; entry 12 of a total of 5 leaves 5 - 2 = 3
    // elements, itself included.
    int64_t first = IsNumericType(ref.type) ? d.base / TypeWidth(ref.type) : d.base;
    ref.available = d.total - (int64_t(ref.entry) - first);
    ref.valid = true;
    return ref;
}

RecordFieldRef ReadRecordFieldRef(Runtime& rt) {
    RecordFieldRef ref;
    uint8_t b = rt.U8();
    int32_t number = rt.I16();
    if (b == kTokField) {
        ref.record = number;
    } else if (b == kTokElemField) {
        ref.record = LocateRecordReference(rt, number, false);
    } else {
        return ref;  // the statement ends after the record number
    }
    ref.fieldKind = rt.U8();
    ref.field = rt.U16();
    ref.valid = true;
    return ref;
}

ArrayElementRef ReadByteArrayRef(Runtime& rt) {
    ArrayElementRef ref;
    ref.type = kByte;
    uint16_t number = rt.U16();
    ref.arrayNo = number == kPassedOnRef ? ObjectNumberInSlot(rt, rt.U8()) : int32_t(number);
    const ArrayDescriptor& d = TypedDescriptor(rt, kByte, ref.arrayNo);
    if (d.dims == 0) return ref;
    ref.entry = size_t(d.base);
    ref.available = d.total;
    ref.valid = true;
    return ref;
}

ObjectRef ReadKindReference(Runtime& rt, uint8_t cls) {
    ObjectRef ref;
    uint8_t kind = rt.U8();
    ref.cls = cls;
    // Kinds other than a parameter are read as a plain number; no subscripts are consumed here.
    ref.number = kind == kRefParameter ? ObjectNumberInSlot(rt, rt.U8()) : rt.I16();
    ref.object = Objects(rt).Lookup(cls, ref.number);
    return ref;
}

void ReadArgumentList(Runtime& rt, std::vector<Value>& out) {
    out.clear();
    while (!rt.AtEnd() && rt.U8() != kEnd) {
        if (out.size() >= 64) ThrowLimit("Too many arguments");
        out.emplace_back();
        ReadValue(rt, 'v', out.back());
    }
}

} // namespace tarn
