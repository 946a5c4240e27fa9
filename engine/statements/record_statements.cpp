// Record statements: declarations (opcode 37 with 0), field stores (opcode 37
// and 38 with 63, and stores through record parameters) and copying (opcodes
// 40 and 41).
#include "engine/codes/opcodes.h"
#include "engine/codes/operands.h"
#include "engine/expressions/expr_code.h"
#include "engine/expressions/record_reads.h"
#include "engine/errors.h"
#include "engine/expressions/evaluator.h"
#include "engine/expressions/values.h"
#include "engine/state/records.h"
#include "engine/statements/decoded.h"
#include "engine/statements/statements.h"

#include <cstring>

namespace tarn {

namespace {

constexpr uint8_t kDeclaration = kRecordDeclaration;
constexpr uint8_t kSourceParameter = kRecordSourceParameter;
constexpr uint8_t kSourceRecord = kRecordSourceRecord;

// Reads field descriptions up to kEnd or the end of the code. Each read moves the position, so the
// parts of a field must be taken in their stored order. An unknown kind raises an error, as the
// length of its description is not known.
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
            // The length is an expression in the code, so it is worked out when the declaration
            // runs. Zero is accepted.
            int32_t n = Truncated(EvaluateNumber(rt));
            if (n < 0 || n > rt.storeLimit)
                ThrowLimit("Invalid length " + std::to_string(n) + " of a fixed-length record field");
            f.size = n;
        } else if (kind == 0) {
            f.bounds = ReadDimensionList(rt);
            // After the bounds come the element kind, the array number and, for fixed strings
            // only, a length expression.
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
            // An array field counts with this one size, whatever its bounds are.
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
    // Form 1 declares a single record: its number, then the fields. In the other form the bounds
    // come before the number.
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
    // The cast turns a negative index into a very large one, so a single comparison covers both
    // ends.
    if (size_t(i) >= rt.frames.refs.size()) ThrowListIndex(i);
    return rt.frames.refs[size_t(i)].index;
}

// Kind 21: a failed location or store is abandoned; the value expression is
// still read so that execution goes on with the next statement.
void StoreFixedField(Runtime& rt, int64_t recordNo, int field, const FieldSubscripts& s) {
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

// ---- decoded record statements ----
//
// Instr fields: form; a: the record variable, or the record array of an
// element (n subscripts in `subscripts`); b: the field, or for a copy the
// source's record, slot or array (type: the source's form, target: its
// subscript count, value: its subscripts).
// A field store: type: the field kind (1..8); value: a numeric expression
// decoded, or none, when target is where the expression is evaluated from.

namespace {

enum RecordForm : uint8_t { kStoreField, kStoreElementField, kCopy, kCopyToElement, kStoreParameterField, kGeneral };

struct Bytes {
    const uint8_t* code;
    int32_t size;
    int32_t p;
    template <typename T>
    bool Read(T& out) {
        if (p < 0 || int64_t(p) + int64_t(sizeof(T)) > size) return false;
        std::memcpy(&out, code + p, sizeof(T));
        p += int32_t(sizeof(T));
        return true;
    }
};

using Keep = std::function<const NExpr*(NExpr&&)>;

// A subscript list: its count byte and one numeric stream per subscript.
bool DecodeSubscriptList(Bytes& b, uint8_t& count, const NExpr*& out, const Keep& keep) {
    if (!b.Read(count) || count < 1 || count > kMaxDims) return false;
    NExpr e;
    if (!DecodeSubscripts(b.code, b.size, b.p, count, e, b.p)) return false;
    out = keep(std::move(e));
    return true;
}

// The field kind, the field and the value of a field store.
bool DecodeFieldStore(Bytes& b, Instr& in, const Keep& keep) {
    uint8_t kind;
    uint16_t field;
    if (!b.Read(kind) || !b.Read(field)) return false;
    if (!(IsNumericType(kind) || kind == kFixedString || IsArrayField(kind))) return false;
    in.type = kind;
    in.b = field;
    if (IsArrayField(kind) && !DecodeSubscriptList(b, in.m, in.fieldSubscripts, keep)) return false;
    NExpr e;
    int32_t end;
    const bool numeric = IsNumericType(kind) || (IsArrayField(kind) && kind != kFieldArrayLast);
    if (numeric && DecodeNumbers(b.code, b.size, b.p, e, end)) {
        in.value = keep(std::move(e));
        in.next = end;
    } else {
        in.target = b.p;  // evaluated from its bytes
        in.next = -1;
    }
    return true;
}

bool DecodeSource(Bytes& b, Instr& in, const Keep& keep) {
    uint8_t form;
    if (!b.Read(form)) return false;
    in.type = form;
    if (form == kSourceParameter) {
        uint8_t slot;
        if (!b.Read(slot)) return false;
        in.b = slot;
    } else {
        int16_t index;
        if (!b.Read(index)) return false;
        in.b = index;
        if (form != kSourceRecord) {
            uint8_t count;
            if (!DecodeSubscriptList(b, count, in.value, keep)) return false;
            in.target = count;
        }
    }
    in.next = b.p;
    return true;
}

inline double DecodedValue(Runtime& rt, const NExpr& e) {
    rt.evalString.clear();
    const double v = RunNumbers(rt, e);
    rt.evalNumber = v;
    return v;
}

// The element of a record array at decoded subscripts, located as a
// statement locates it: the array checked, the subscripts run, the sum
// truncated.
[[gnu::noinline]] int64_t LocateElementOf(Runtime& rt, const ArrayDescriptor& d, int arrayNo, const NExpr& subscripts,
                                          int count) {
    double stack[kDecodedStack];
    rt.evalString.clear();
    const double* s = RunSubscripts(rt, subscripts, count, stack);
    rt.evalNumber = s[count - 1];
    return RecordElementEntry(rt, d, arrayNo, s, count, false);
}

[[gnu::always_inline]] inline int64_t LocateElement(Runtime& rt, int arrayNo, const NExpr& subscripts, int count) {
    const ArrayDescriptor& d = RecordArray(rt, arrayNo);
    const NOp& load = subscripts.ops[0];
    if (count == 1 && subscripts.ops.size() == 2 && load.code >= kNGlobal && load.code < kNElement) {
        // One numeric variable, read as its load in the operation loop reads it.
        if (load.code >= kNLocal && rt.callDepth < 1) ThrowLimit("Local variable read outside a procedure");
        const ScalarStore& store = load.code < kNLocal ? rt.globals : rt.Locals();
        rt.evalString.clear();
        if (load.type == kLong) {
            const auto& longs = store.numbers.longs;
            if (__builtin_expect(uint32_t(load.a) >= longs.size(), 0)) UndeclaredVariable(kLong, load.a);
            const int32_t v = longs[size_t(load.a)];
            rt.evalNumber = v;
            return RecordElementEntry(rt, d, arrayNo, v, false);
        }
        const double v = store.numbers.Get(load.type, NumericVar(store, load.type, load.a));
        rt.evalNumber = v;
        return RecordElementEntry(rt, d, arrayNo, &v, 1, false);
    }
    return LocateElementOf(rt, d, arrayNo, subscripts, count);
}

// A store into an element of an array field: its subscripts run, the element
// located in the record's run, the value evaluated and stored; a fixed-length
// text element that cannot be located is not stored, and its value is still
// evaluated.
[[gnu::noinline]] void StoreArrayField(Runtime& rt, const Instr& in, int64_t record) {
    double stack[kDecodedStack];
    rt.evalString.clear();
    const double* values = RunSubscripts(rt, *in.fieldSubscripts, in.m, stack);
    rt.evalNumber = values[in.m - 1];
    FieldSubscripts s;
    s.count = in.m;
    for (int j = 0; j < in.m; ++j) s.value[j] = values[j];
    const uint8_t type = uint8_t(in.type - kArrayKindBase);
    if (in.type == kFieldArrayLast) {
        rt.pos = in.target;
        StoreFixedField(rt, record, in.b, s);
        return;
    }
    const size_t entry = LocateFieldElement(rt, record, in.b, type, s);
    if (in.value != nullptr) {
        DecodedValue(rt, *in.value);
        StoreElement(rt, type, entry, false);
        rt.pos = in.next;
        return;
    }
    rt.pos = in.target;
    const Kind k = Evaluate(rt);
    StoreElement(rt, type, entry, k == Kind::String);
}

inline void StoreField(Runtime& rt, const Instr& in, int64_t record) {
    if (in.m != 0) {
        StoreArrayField(rt, in, record);
        return;
    }
    if (in.value != nullptr) {
        const double v = DecodedValue(rt, *in.value);
        WriteFieldNumber(RecordOf(rt, record), record, in.b, in.type, v);
        rt.pos = in.next;
        return;
    }
    rt.pos = in.target;
    Evaluate(rt);
    if (in.type == kFixedString) WriteFieldText(RecordAt(rt, record), record, in.b, rt.evalString);
    else WriteFieldNumber(RecordAt(rt, record), record, in.b, in.type, rt.evalNumber);
}

int64_t Source(Runtime& rt, const Instr& in, bool& fromElement) {
    fromElement = false;
    if (in.type == kSourceParameter) return OwnReference(rt, in.b);
    if (in.type == kSourceRecord) return in.b;
    fromElement = true;
    return LocateElement(rt, in.b, *in.value, in.target);
}

} // namespace


// ---- record statements in every other form ----
//
// Statements the form above does not take (subscripts that are not numbers
// only, the field kinds that store nothing or are invalid, a first byte that
// ends the statement, operands cut short by the image's end) are decoded
// when first run, with the reads of the statement reader: the fixed
// operands once, the subscripts' codes where the table decoder gives their
// extents. A subscript whose evaluation ends elsewhere than that has the
// rest of the statement read from the position it reached.

struct FieldStoreRef {
    uint8_t kind = 0;
    int32_t field = 0;
    int32_t after = 0;   // after the field number: the subscripts, or the value
    SubscriptList list;  // array fields
};

struct SourceRef {
    uint8_t form = 0;
    int32_t index = 0;   // slot, record or record array
    int32_t after = 0;   // after the operands without subscripts
    SubscriptList list;  // an element of a record array
};

struct RecordCode {
    uint8_t op = 0;
    bool ends = false;   // a byte that ends the statement: nothing more is read
    int32_t index = 0;   // record, record array or parameter slot
    SubscriptList element;
    int32_t storeAt = -1;  // where the field store starts; -1: known only when run
    FieldStoreRef store;
    int32_t sourceAt = -1;  // where a copy's source starts; -1: known only when run
    SourceRef source;
    int32_t end = 0;     // after the operands read without evaluating anything
};

namespace {

void DecodeStore(const Runtime& rt, ByteReader& b, TableExprs& t, FieldStoreRef& f) {
    f.kind = b.U8();
    f.field = b.U16();
    f.after = b.pos;
    if (IsArrayField(f.kind)) DecodeSubscriptList(rt, const_cast<Runtime&>(rt).expressions, b, t, f.list);
}

void DecodeSourceRef(const Runtime& rt, ByteReader& b, TableExprs& t, SourceRef& s) {
    s.form = b.U8();
    if (s.form == kSourceParameter) {
        s.index = b.U8();
    } else {
        s.index = b.I16();
        if (s.form != kSourceRecord) DecodeSubscriptList(rt, const_cast<Runtime&>(rt).expressions, b, t, s.list);
    }
    s.after = b.pos;
}

void DecodeGeneral(Runtime& rt, int32_t at, RecordCode& c) {
    Decoded d;
    const bool table = DecodeStatement(CodeSpan{rt.code, 0, size_t(rt.size)}, size_t(at), &d);
    TableExprs t{table ? &d : nullptr};
    ByteReader b{rt.code, rt.size, at + 1};
    c.op = rt.code[at];
    switch (c.op) {
        case kOpAssignField:
        case kOpAssignElementField:
            if (b.U8() != kFieldStore) {
                c.ends = true;
                break;
            }
            c.index = b.I16();
            if (c.op == kOpAssignElementField &&
                !DecodeSubscriptList(rt, rt.expressions, b, t, c.element))
                break;
            c.storeAt = b.pos;
            DecodeStore(rt, b, t, c.store);
            break;
        case kOpAssignParam:
            b.U8();  // the record kind
            c.index = b.U8();
            c.ends = b.U8() != kOpAssignField || b.U8() != kFieldStore;
            if (c.ends) break;
            c.storeAt = b.pos;
            DecodeStore(rt, b, t, c.store);
            break;
        case kOpCopyRecord:
            c.index = b.I16();
            c.sourceAt = b.pos;
            DecodeSourceRef(rt, b, t, c.source);
            break;
        default:  // COPYRECORDELEMENT
            c.index = b.I16();
            if (!DecodeSubscriptList(rt, rt.expressions, b, t, c.element)) break;
            c.sourceAt = b.pos;
            DecodeSourceRef(rt, b, t, c.source);
            break;
    }
    c.end = b.pos;
}

// The element of a record array a statement names: the array checked, the
// subscripts evaluated, the sum truncated and located, the record checked.
int64_t StatementElement(Runtime& rt, const SubscriptList& l, int32_t arrayNo, int32_t& pos) {
    const ArrayDescriptor& d = RecordArrayDescriptor(rt, arrayNo);
    double value[kMaxDims];
    pos = RunSubscriptList(rt, l, value);
    const int64_t entry = LocateReferenceAt(d, arrayNo, value, l.count, false);
    RecordAt(rt, entry);  // the element exists
    return entry;
}

// The store's value evaluated and stored by the field's kind; pos ends where
// the evaluation stopped.
void RunStore(Runtime& rt, const FieldStoreRef& f, int64_t record, int32_t& pos) {
    const uint8_t kind = f.kind;
    const int field = f.field;
    rt.pos = f.after;
    if (kind >= kByte && kind <= kDouble) {
        Evaluate(rt);
        WriteFieldNumber(RecordAt(rt, record), record, field, kind, rt.evalNumber);
    } else if (kind == kFixedString) {
        Evaluate(rt);
        WriteFieldText(RecordAt(rt, record), record, field, rt.evalString);
    } else if (IsArrayField(kind)) {
        FieldSubscripts s;
        rt.pos = RunSubscriptList(rt, f.list, s.value);
        s.count = f.list.count;
        if (kind == kFieldArrayLast) {
            StoreFixedField(rt, record, field, s);
        } else {
            const uint8_t type = uint8_t(kind - kArrayKindBase);
            const size_t entry = LocateFieldElement(rt, record, field, type, s);
            const Kind k = Evaluate(rt);
            StoreElement(rt, type, entry, k == Kind::String);
        }
    } else if (kind == 0 || (kind >= kVariant && kind < kFieldArrayFirst)) {
        Evaluate(rt);  // these kinds store nothing
    } else {
        ThrowLimit("Invalid record field kind " + std::to_string(kind) + " in a field store");
    }
    pos = rt.pos;
}

int64_t RunSourceRef(Runtime& rt, const SourceRef& s, int32_t& pos, bool& fromElement) {
    fromElement = false;
    pos = s.after;
    if (s.form == kSourceParameter) return OwnReference(rt, s.index);
    if (s.form == kSourceRecord) return s.index;
    fromElement = true;
    return StatementElement(rt, s.list, s.index, pos);
}

void RunGeneral(Runtime& rt, const RecordCode& c) {
    int32_t pos = c.end;
    switch (c.op) {
        case kOpAssignField:
            if (!c.ends) RunStore(rt, c.store, c.index, pos);
            break;
        case kOpAssignElementField: {
            if (c.ends) break;
            const int64_t record = StatementElement(rt, c.element, c.index, pos);
            FieldStoreRef local;
            const FieldStoreRef* f = &c.store;
            if (pos != c.storeAt) {
                ByteReader b{rt.code, rt.size, pos};
                TableExprs none;
                DecodeStore(rt, b, none, local);
                f = &local;
            }
            RunStore(rt, *f, record, pos);
            break;
        }
        case kOpAssignParam: {
            // The parameter's slot as a parameter store finds it, before the
            // bytes that say what is stored.
            if (rt.callDepth < 1) ThrowLimit("Parameter used outside a procedure");
            const int64_t i = CallFrames::SlotIndex(rt.callDepth, c.index);
            if (size_t(i) >= rt.frames.numbers.size() || size_t(i) >= rt.frames.refs.size()) ThrowListIndex(i);
            if (!c.ends) RunStore(rt, c.store, rt.frames.refs[size_t(i)].index, pos);
            break;
        }
        case kOpCopyRecord: {
            bool fromElement;
            const int64_t source = RunSourceRef(rt, c.source, pos, fromElement);
            CopyRecord(rt, c.index, source, false);
            break;
        }
        default: {  // COPYRECORDELEMENT
            const int64_t destination = StatementElement(rt, c.element, c.index, pos);
            SourceRef local;
            const SourceRef* s = &c.source;
            if (pos != c.sourceAt) {
                ByteReader b{rt.code, rt.size, pos};
                TableExprs none;
                DecodeSourceRef(rt, b, none, local);
                s = &local;
            }
            bool fromElement;
            const int64_t source = RunSourceRef(rt, *s, pos, fromElement);
            CopyRecord(rt, destination, source, fromElement);
            break;
        }
    }
    rt.pos = pos;
}

// A statement of the general form, decoded when first run.
[[gnu::noinline]] void RunGeneralInstruction(Runtime& rt, Instr& in) {
    if (in.record == nullptr) {
        auto made = std::make_shared<RecordCode>();
        DecodeGeneral(rt, in.at, *made);
        in.record = made.get();
        rt.decoded.recordCodes.push_back(std::move(made));
    }
    RunGeneral(rt, *in.record);
}

} // namespace

void AssignRecordParameter(Runtime& rt, int32_t record) {
    if (rt.U8() != kOpAssignField || rt.U8() != kFieldStore) return;
    ByteReader b{rt.code, rt.size, rt.pos};
    TableExprs none;
    FieldStoreRef f;
    DecodeStore(rt, b, none, f);
    int32_t pos;
    RunStore(rt, f, record, pos);
}

namespace {

bool DecodeTyped(const uint8_t* code, int32_t size, int32_t at, Instr& in, const Keep& keep) {
    Bytes b{code, size, at};
    uint8_t op;
    if (!b.Read(op)) return false;
    switch (op) {
        case kOpAssignField: {
            uint8_t first;
            int16_t record;
            if (!b.Read(first) || first != kFieldStore || !b.Read(record)) return false;
            in.form = kStoreField;
            in.a = record;
            return DecodeFieldStore(b, in, keep);
        }
        case kOpAssignElementField: {
            uint8_t first;
            int16_t arrayNo;
            if (!b.Read(first) || first != kFieldStore || !b.Read(arrayNo)) return false;
            if (!DecodeSubscriptList(b, in.n, in.subscripts, keep)) return false;
            in.form = kStoreElementField;
            in.a = arrayNo;
            return DecodeFieldStore(b, in, keep);
        }
        case kOpAssignParam: {
            uint8_t kind, slot, store, first;
            if (!b.Read(kind) || kind != kRecordKind || !b.Read(slot) || !b.Read(store) || store != kOpAssignField ||
                !b.Read(first) || first != kFieldStore)
                return false;
            in.form = kStoreParameterField;
            in.a = slot;
            return DecodeFieldStore(b, in, keep);
        }
        case kOpCopyRecord: {
            int16_t destination;
            if (!b.Read(destination)) return false;
            in.form = kCopy;
            in.a = destination;
            return DecodeSource(b, in, keep);
        }
        case kOpCopyRecordElement: {
            int16_t arrayNo;
            if (!b.Read(arrayNo)) return false;
            if (!DecodeSubscriptList(b, in.n, in.subscripts, keep)) return false;
            in.form = kCopyToElement;
            in.a = arrayNo;
            return DecodeSource(b, in, keep);
        }
        default: return false;
    }
}

} // namespace

// Every record statement but a declaration (opcode 37 followed by 0) is a
// record instruction: of the forms above when its operands decode that way,
// else of the general form, decoded when first run.
bool DecodeRecordStatement(const uint8_t* code, int32_t size, int32_t at, Instr& in, const Keep& keep) {
    if (DecodeTyped(code, size, at, in, keep)) return true;
    if (code[at] == kOpAssignField && (at + 1 >= size || code[at + 1] == kDeclaration)) return false;
    Instr general;
    general.at = at;
    general.form = kGeneral;
    general.next = -1;
    in = general;
    return true;
}

void RunRecordInstruction(Runtime& rt, Instr& in) {
    switch (in.form) {
        case kStoreField: StoreField(rt, in, in.a); break;
        case kStoreElementField: StoreField(rt, in, LocateElement(rt, in.a, *in.subscripts, in.n)); break;
        case kStoreParameterField: {
            // The parameter's slot as a parameter store finds it.
            if (rt.callDepth < 1) ThrowLimit("Parameter used outside a procedure");
            const int64_t i = CallFrames::SlotIndex(rt.callDepth, in.a);
            if (size_t(i) >= rt.frames.numbers.size() || size_t(i) >= rt.frames.refs.size()) ThrowListIndex(i);
            StoreField(rt, in, rt.frames.refs[size_t(i)].index);
            break;
        }
        case kCopy: {
            bool fromElement;
            const int64_t source = Source(rt, in, fromElement);
            CopyRecord(rt, in.a, source, false);
            rt.pos = in.next;
            break;
        }
        default: {
            if (in.form == kGeneral) {
                RunGeneralInstruction(rt, in);
                break;
            }
            const int64_t destination = LocateElement(rt, in.a, *in.subscripts, in.n);
            bool fromElement;
            const int64_t source = Source(rt, in, fromElement);
            CopyRecord(rt, destination, source, fromElement);
            rt.pos = in.next;
            break;
        }
    }
}

// A record statement read where it stands: a declaration, or any other
// form decoded there and run.
void RunRecordStatement(Runtime& rt, uint8_t opcode) {
    if (opcode == kOpAssignField && (rt.pos >= rt.size || rt.code[rt.pos] == kDeclaration)) {
        rt.U8();
        DeclarationStatement(rt);
        return;
    }
    RecordCode c;
    DecodeGeneral(rt, rt.pos - 1, c);
    RunGeneral(rt, c);
}

} // namespace tarn
