// Record statements: declarations (opcode 37 with 0), field stores (opcode 37
// and 38 with 63, and stores through record parameters) and copying (opcodes
// 40 and 41).
#include "engine/codes/opcodes.h"
#include "engine/errors.h"
#include "engine/expressions/evaluator.h"
#include "engine/expressions/values.h"
#include "engine/state/records.h"
#include "engine/statements/statements.h"

namespace tarn {

namespace {

constexpr uint8_t kDeclaration = kRecordDeclaration;
constexpr uint8_t kSourceParameter = kRecordSourceParameter;
constexpr uint8_t kSourceRecord = kRecordSourceRecord;

std::vector<FieldSpec> ReadFieldList(Runtime& rt) {
    std::vector<FieldSpec> fields;
    for (;;) {
        if (rt.AtEnd()) break;
        uint8_t kind = rt.U8();
        if (kind == kEnd) break;
        FieldSpec f;
        f.kind = kind;
        if (kind >= kByte && kind <= kDouble) {
            f.size = TypeWidth(kind);
        } else if (kind == kFixedString) {
            int32_t n = Truncated(EvaluateNumber(rt));
            if (n < 0 || n > rt.storeLimit)
                ThrowLimit("Invalid length " + std::to_string(n) + " of a fixed-length record field");
            f.size = n;
        } else if (kind == 0) {
            f.bounds = ReadDimensionList(rt);
            uint8_t elementKind = rt.U8();
            f.arrayNo = rt.I16();
            if (elementKind < kFieldArrayFirst || elementKind > kFieldArrayLast)
                ThrowLimit("Invalid element kind " + std::to_string(elementKind) + " of a record array field");
            f.elementType = uint8_t(elementKind - kArrayKindBase);
            if (f.elementType == kFixedString) {
                f.fixedLength = Truncated(EvaluateNumber(rt));
                if (f.fixedLength > rt.storeLimit)
                    ThrowLimit("Fixed-length string of " + std::to_string(f.fixedLength) + " bytes is too long");
            }
            f.size = kArrayFieldSize;
        } else {
            ThrowLimit("Invalid record field kind " + std::to_string(kind));
        }
        fields.push_back(std::move(f));
    }
    return fields;
}

void DeclarationStatement(Runtime& rt) {
    rt.U8();  // keep: no effect
    uint8_t form = rt.U8();
    if (form == 1) {
        int32_t number = rt.I16();
        std::vector<FieldSpec> fields = ReadFieldList(rt);
        DeclareRecordVariable(rt, number, fields);
    } else {
        Bounds bounds = ReadDimensionList(rt);
        int32_t arrayNo = rt.I16();
        std::vector<FieldSpec> fields = ReadFieldList(rt);
        DeclareRecordArray(rt, arrayNo, bounds, fields);
    }
}

int32_t OwnReference(Runtime& rt, int slot) {
    if (rt.callDepth < 1) ThrowLimit("Parameter used outside a procedure");
    int64_t i = CallFrames::SlotIndex(rt.callDepth, slot);
    if (size_t(i) >= rt.frames.refs.size()) ThrowListIndex(i);
    return rt.frames.refs[size_t(i)].index;
}

// A copy source: a record parameter, a record variable or a record-array
// element. fromElement tells the last.
int64_t ReadSource(Runtime& rt, bool& fromElement) {
    uint8_t form = rt.U8();
    fromElement = false;
    if (form == kSourceParameter) return OwnReference(rt, rt.U8());
    if (form == kSourceRecord) return rt.I16();
    int32_t arrayNo = rt.I16();
    fromElement = true;
    return LocateRecordReference(rt, arrayNo, false);
}

// Kind 21: a failed location or store is abandoned; the value expression is
// still read so that execution goes on with the next statement.
void StoreFixedField(Runtime& rt, int64_t recordNo, int field) {
    FieldSubscripts s;
    ReadFieldSubscripts(rt, s);
    size_t entry = 0;
    bool located = true;
    try {
        entry = LocateFieldElement(rt, recordNo, field, kFixedString, s);
    } catch (const RuntimeError&) {
        located = false;
    }
    Evaluate(rt);
    if (!located) return;
    FixedStringCell& cell = rt.arrays.fixed[entry];
    StoreFixed(cell, rt.evalString);
    if (cell.length > 0 && cell.text.size() < size_t(cell.length)) cell.text.resize(size_t(cell.length), ' ');
}

} // namespace

void StoreRecordField(Runtime& rt, int64_t recordNo) {
    uint8_t kind = rt.U8();
    int field = rt.U16();
    if (kind >= kByte && kind <= kDouble) {
        Evaluate(rt);
        WriteFieldNumber(RecordAt(rt, recordNo), recordNo, field, kind, rt.evalNumber);
    } else if (kind == kFixedString) {
        Evaluate(rt);
        WriteFieldText(RecordAt(rt, recordNo), recordNo, field, rt.evalString);
    } else if (kind == kFieldArrayLast) {
        StoreFixedField(rt, recordNo, field);
    } else if (kind >= kFieldArrayFirst && kind < kFieldArrayLast) {
        uint8_t type = uint8_t(kind - kArrayKindBase);
        FieldSubscripts s;
        ReadFieldSubscripts(rt, s);
        size_t entry = LocateFieldElement(rt, recordNo, field, type, s);
        Kind k = Evaluate(rt);
        StoreElement(rt, type, entry, k == Kind::String);
    } else if (kind == 0 || (kind >= kVariant && kind < kFieldArrayFirst)) {
        Evaluate(rt);  // these kinds store nothing
    } else {
        ThrowLimit("Invalid record field kind " + std::to_string(kind) + " in a field store");
    }
}

void AssignRecordParameter(Runtime& rt, int32_t record) {
    if (rt.U8() != kOpAssignField) return;
    if (rt.U8() != kFieldStore) return;
    StoreRecordField(rt, record);
}

void RunRecordStatement(Runtime& rt, uint8_t opcode) {
    switch (opcode) {
        case kOpAssignField: {
            uint8_t first = rt.U8();
            if (first == kDeclaration) {
                DeclarationStatement(rt);
            } else if (first == kFieldStore) {
                int32_t record = rt.I16();
                StoreRecordField(rt, record);
            }
            break;
        }
        case kOpAssignElementField: {
            if (rt.U8() != kFieldStore) break;
            int32_t arrayNo = rt.I16();
            int32_t record = LocateRecordReference(rt, arrayNo, false);
            StoreRecordField(rt, record);
            break;
        }
        case kOpCopyRecord: {
            int32_t destination = rt.I16();
            bool fromElement;
            int64_t source = ReadSource(rt, fromElement);
            CopyRecord(rt, destination, source, false);
            break;
        }
        case kOpCopyRecordElement: {
            int32_t arrayNo = rt.I16();
            int32_t destination = LocateRecordReference(rt, arrayNo, false);
            bool fromElement;
            int64_t source = ReadSource(rt, fromElement);
            CopyRecord(rt, destination, source, fromElement);
            break;
        }
        default: break;
    }
}

} // namespace tarn
