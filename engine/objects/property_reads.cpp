// Property reads (PROP, OBJREF and object parameters): arguments decoded from
// the class table, one value pushed.
#include "engine/errors.h"
#include "engine/objects/font_object.h"
#include "engine/objects/object_dispatch.h"
#include "engine/objects/object_hooks.h"
#include "engine/objects/object_layer.h"
#include "engine/objects/object_references.h"
#include "engine/objects/operand_forms.h"
#include "engine/runtime.h"

namespace tarn {

namespace {

// A Boolean read reports the byte the program stored while the object's
// state still agrees with it (so -1 reads back as -1); an enumeration
// reports the stored byte as a signed value.
void Reconcile(const Component& object, uint8_t code, const PropertyInfo& p, ReadResult& r) {
    char c = ByteConversion(p);
    uint8_t byte;
    if (!c || r.isText || !object.StoredByte(code, &byte)) return;
    if (c == 'e' || (byte != 0) == (r.number != 0)) r.number = int8_t(byte);
}

} // namespace

void ReadObjectProperty(Runtime& rt, uint8_t cls, int32_t number, uint8_t property, EvalStacks& st) {
    const ClassInfo* info = FindClass(cls);
    if (!info) return;  // unassigned class: nothing is pushed
    if (!info->Built()) ClassNotAvailable(*info);
    const PropertyInfo* p = FindProperty(*info, property);
    if (!p || !p->IsRead()) return;
    if (p->read != 'V' && p->read != 'D') st.isString = p->read == 'T';

    OperandsInUse held(Objects(rt));
    Operands& args = *held;
    const char* conv = p->readConv;
    for (const RowForm* form = FormsOf(*info, property, p->readArgs, true); *form != kFEnd; ++form) {
        switch (*form) {
            case kFValue:
                if (args.count == Operands::kMaxValues) ThrowLimit("Too many arguments");
                ReadValue(rt, *conv ? *conv++ : 'x', args.v[args.count++]);
                break;
            case kFByte: args.byte = rt.U8(); break;
            case kFSkipByte: rt.U8(); break;
            case kFArguments: ReadArgumentList(rt, args.list); break;
            default: break;
        }
    }

    ReadResult r;
    Component* object = FetchObject(rt, *info, number, *p);
    if (!object) {
        // No object: 0 or the empty text, by the code's result kind.
        if (p->read == 'T' || (p->read == 'V' && args.byte == 0)) r.Text({});
        else r.Number(0);
    } else {
        if (!IsFontRow(*info, property)) object->Read(rt, *p, args, r);
        else if (FontData* font = object->Font()) ReadFontCode(rt, *font, *p, args, r);
        else r.Number(0);
        Reconcile(*object, property, *p, r);
    }
    if (r.isText) st.PushString(std::move(r.text));
    else st.PushNumber(r.number);
    Objects(rt).RethrowPending();
}

void ReadObjectElementProperty(Runtime& rt, EvalStacks& st) {
    uint8_t cls = rt.U8();
    int32_t arrayNo = rt.I16();
    int32_t number = LocateObjectReference(rt, cls, arrayNo);
    uint8_t property = rt.U8();
    ReadObjectProperty(rt, cls, number, property, st);
}

} // namespace tarn
