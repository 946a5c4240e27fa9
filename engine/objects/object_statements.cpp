// Object statements: OBJECTSTATEMENT, OBJECTELEMENTSTATEMENT and object
// parameter stores, decoded from the class table and applied to the object.
#include "engine/codes/format.h"
#include "engine/errors.h"
#include "engine/expressions/evaluator.h"
#include "engine/expressions/values.h"
#include "engine/objects/files/file_object.h"
#include "engine/objects/font_object.h"
#include "engine/objects/object_code.h"
#include "engine/objects/object_dispatch.h"
#include "engine/objects/object_hooks.h"
#include "engine/objects/object_layer.h"
#include "engine/objects/operand_forms.h"
#include "engine/objects/object_references.h"
#include "engine/objects/rect_object.h"
#include "engine/runtime.h"
#include "engine/statements/decoded.h"

#include <memory>


namespace tarn {

void ReadValue(Runtime& rt, char conversion, Value& out) { ConvertValue(Evaluate(rt), rt, conversion, out); }

void ReadValueCode(Runtime& rt, const ExprCode* code, char conversion, Value& out) {
    ConvertValue(EvaluateCode(rt, code, rt.evalNumber, rt.evalString), rt, conversion, out);
}

void ConvertValue(Kind kind, Runtime& rt, char conversion, Value& out) {
    switch (conversion) {
        case 'i': out.i = Truncated(rt.evalNumber); break;
        case 'b':
        case 'e': out.i = Truncated(rt.evalNumber) & 0xFF; break;
        case 'c':
            out.i = rt.evalString.empty() ? 0 : uint8_t(rt.evalString[0]);
            out.s.assign(1, char(out.i));
            break;
        case 't': out.s.swap(rt.evalString); break;
        case 'n': out.n = rt.evalNumber; break;
        case 'v':
            out.isText = kind == Kind::String;
            if (out.isText) out.s.swap(rt.evalString);
            else out.n = rt.evalNumber;
            break;
        case 'w': out.i = Whole(rt.evalNumber); break;
        case 'k': out.i = Truncated(rt.evalNumber); break;
        default: break;  // 'x': evaluated and discarded
    }
}

Component* FetchObject(Runtime& rt, const ClassInfo& cls, int32_t number, const PropertyInfo& p) {
    ObjectLayer& layer = Objects(rt);
    if (Component* object = layer.Lookup(cls.code, number)) return object;
    if (cls.storage == Storage::Single) {
        // The one platform object of the class, made on first use.
        Component*& single = layer.Of(cls.code).single;
        if (!single) single = layer.NewObject(cls.code);
        return single;
    }
    // Tested before the cast to size_t below, where a negative number, such as the -1 for
    // subscripts that name no element, would become a huge index.
    if (number < 0 || number >= kTableEntries) return nullptr;
    Component*& entry = layer.Of(cls.code).table[size_t(number)];
    if (cls.code == kClsMainMenu && p.id == P::AttachTo) {
        entry = layer.NewObject(kClsMainMenu);
        return entry;
    }
    if (cls.code == kClsRect) {
        // Rectangles are plain numbers: every entry exists.
        if (!entry) entry = layer.Adopt(std::make_unique<RectObject>(number));
        return entry;
    }
    if (cls.code == kClsGlassFrame && p.id == P::Parent) return layer.Lookup(cls.code, number);
    if (cls.code == kClsFile && p.id == P::Open) {
        // A closed entry keeps its object, which opens again.
        if (!entry) entry = layer.Adopt(std::make_unique<FileObject>());
        return entry;
    }
    return nullptr;
}

namespace {

// Applies one decoded statement (or one list item) to the object.
void Deliver(Runtime& rt, const ClassInfo& cls, int32_t number, uint8_t code, const PropertyInfo& p,
             const Operands& ops) {
    // A glass frame's parent statement first creates one more glass frame.
    if (cls.code == kClsGlassFrame && p.id == P::Parent) AppendGlassFrame(rt, ops.obj.object);
    // Looked up after the append above, so that number can name the frame just added.
    Component* object = FetchObject(rt, cls, number, p);
    if (!object) return;
    if (cls.code == kClsGlassFrame && p.id == P::Parent) object->SetTag(number);
    // The raw byte is kept beside the object's state because Reconcile reports it back on a later
    // read while the two agree.
    if (ByteConversion(p)) object->StoreByte(code, uint8_t(ops.I(0)));
    // Font codes change the font and do not reach Apply; an object without a font ignores them.
    if (IsFontRow(cls, code)) {
        if (FontData* font = object->Font()) {
            ApplyFontCode(rt, *font, p, ops);
            object->FontChanged();
        }
    } else if (p.id == P::Font && object->Font()) {
        // Copies a font object's attributes into the object's own font.
        if (ops.obj.object && ops.obj.cls == kClsFont) {
            FontData* from = ops.obj.object->Font();
            *object->Font() = *from;
            // The assignment copied the source's handle too; clearing it keeps the two fonts from
            // sharing one.
            object->Font()->handle = 0;
            object->FontChanged();
        }
    } else {
        object->Apply(rt, p, ops);
    }
    Objects(rt).RethrowPending();
}

} // namespace

void RunObjectStatement(Runtime& rt, uint8_t cls, int32_t number, uint8_t property) {
    // The operands decoded once, by the offset they start at; a statement of
    // another class or member ending its head here is read as the walk reads it.
    const int32_t at = rt.pos;
    const ObjectCode* c = rt.decoded.FindObjectCode(at, kObjectStatementCode);
    if (c == nullptr) {
        auto made = std::make_shared<ObjectCode>();
        made->cls = cls;
        made->property = property;
        made->propertyAt = at - 1;
        made->info = FindClass(cls);
        if (made->info && made->info->Built()) DecodeOperands(rt, at, *made);
        c = rt.decoded.KeepObjectCode(at, kObjectStatementCode, std::move(made));
    }
    if (!c->walk && c->cls == cls && c->property == property) {
        RunOperands(rt, *c, number);
        return;
    }
    const ClassInfo* info = FindClass(cls);
    if (!info) return;  // unassigned class: the statement ends at once
    if (!info->Built()) ClassNotAvailable(*info);
    const PropertyInfo* p = FindProperty(*info, property);
    if (!p || !p->IsStatement()) return;  // undefined code: the statement ends at once

    OperandsInUse held(Objects(rt));
    RunOperandForms(rt, *info, number, property, *p, FormsOf(*info, property, p->layout, false), p->conv, *held);
}

void RunOperandForms(Runtime& rt, const ClassInfo& cls, int32_t number, uint8_t property, const PropertyInfo& row,
                     const RowForm* form, const char* conv, Operands& ops) {
    const ClassInfo* info = &cls;
    const PropertyInfo* p = &row;
    for (; *form != kFEnd; ++form) {
        switch (*form) {
            case kFValue:
                if (ops.count == Operands::kMaxValues) ThrowLimit("Too many operands");
                ReadValue(rt, *conv ? *conv++ : 'x', ops.v[ops.count++]);
                break;
            case kFSkipByte: rt.U8(); break;
            case kFByte: ops.byte = rt.U8(); break;
            case kFHandler: ops.handler = rt.I32(); break;
            case kFObject: ops.obj = ReadObjectOperand(rt); break;
            case kFObjectItem:
                if (!ReadObjectListItem(rt, ops.obj)) ops.obj = ObjectRef{};
                break;
            case kFButton: ops.obj = ReadButtonReference(rt); break;
            case kFArray: ops.array = ReadArrayElementRef(rt); break;
            case kFRecordField:
                ops.record = ReadRecordFieldRef(rt);
                if (!ops.record.valid) return;  // ends after the record number
                break;
            case kFByteArray: ops.array = ReadByteArrayRef(rt); break;
            case kFKind: ops.obj = ReadKindReference(rt); break;
            case kFArguments: ReadArgumentList(rt, ops.list); break;
            case kFPutValue:
                ops.put = rt.U8() == 1;
                if (ops.put) {
                    if (ops.count == Operands::kMaxValues) ThrowLimit("Too many operands");
                    ReadValue(rt, 'v', ops.v[ops.count++]);
                }
                break;
            case kFRect: {
                ObjectRef r;
                RectValue& rect = ops.rect[ops.rectCount < 2 ? ops.rectCount++ : 1];
                if (ReadObjectListItem(rt, r) && r.cls == kClsRect) rect = Objects(rt).RectAt(r.number);
                break;
            }
            case kFPicture: {
                // 18 and a resource number, or a separator and a file name.
                if (ops.count == Operands::kMaxValues) ThrowLimit("Too many operands");
                Value& v = ops.v[ops.count++];
                const char c = *conv ? *conv++ : 'x';
                if (rt.U8() == kPictureResource) {
                    ops.resource = true;
                    ops.byte = rt.U8();
                } else {
                    ReadValue(rt, c, v);
                }
                break;
            }
            case kFObjectList:
                // Every item is resolved and applied before the next is read.
                while (ReadObjectListItem(rt, ops.obj)) Deliver(rt, *info, number, property, *p, ops);
                return;
            case kFValueList: {
                const char c = *conv ? *conv : 'x';
                for (ops.listIndex = 0; !rt.AtEnd() && rt.U8() != kEnd; ++ops.listIndex) {
                    ops.v[0] = Value{};
                    ReadValue(rt, c, ops.v[0]);
                    ops.count = 1;
                    Deliver(rt, *info, number, property, *p, ops);
                }
                return;
            }
            case kFEnd:
            case kFIgnored: break;
        }
    }
    Deliver(rt, *info, number, property, *p, ops);
}

void ObjectStatement(Runtime& rt) {
    uint8_t cls = rt.U8();
    int32_t number = rt.I16();
    uint8_t property = rt.U8();
    RunObjectStatement(rt, cls, number, property);
}

void ObjectElementStatement(Runtime& rt) {
    uint8_t cls = rt.U8();
    int32_t arrayNo = rt.I16();
    // The subscripts lie between the array number and the property code, so they must be consumed
    // before the property byte is read.
    int32_t number = LocateObjectReference(rt, cls, arrayNo);
    uint8_t property = rt.U8();
    RunObjectStatement(rt, cls, number, property);
}

} // namespace tarn
