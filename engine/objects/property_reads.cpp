// Property reads (PROP, OBJREF and object parameters): arguments decoded from
// the class table, one value pushed.
#include "engine/errors.h"
#include "engine/objects/font_object.h"
#include "engine/objects/object_code.h"
#include "engine/statements/decoded.h"
#include "engine/objects/object_dispatch.h"
#include "engine/objects/object_hooks.h"
#include "engine/objects/object_layer.h"
#include "engine/objects/object_references.h"
#include "engine/objects/operand_forms.h"
#include "engine/runtime.h"

#include <memory>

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

namespace {

// Reads a read's arguments from `form` on, from the read position.
void ReadArguments(Runtime& rt, const RowForm* form, const char* conv, Operands& args) {
    for (; *form != kFEnd; ++form) {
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
}

// The read itself, its arguments read: the object's value (or the font's,
// or 0 or the empty text when there is no object) pushed.
void FinishRead(Runtime& rt, const ClassInfo& info, Component* object, int32_t number, uint8_t property,
                const PropertyInfo& p, const Operands& args, EvalStacks& st) {
    ReadResult r;
    if (!object) object = FetchObject(rt, info, number, p);
    if (!object) {
        // No object: 0 or the empty text, by the code's result kind.
        if (p.read == 'T' || (p.read == 'V' && args.byte == 0)) r.Text({});
        else r.Number(0);
    } else {
        if (!IsFontRow(info, property)) object->Read(rt, p, args, r);
        else if (FontData* font = object->Font()) ReadFontCode(rt, *font, p, args, r);
        else r.Number(0);
        Reconcile(*object, property, p, r);
    }
    if (r.isText) st.PushString(std::move(r.text));
    else st.PushNumber(r.number);
    Objects(rt).RethrowPending();
}

void WalkRead(Runtime& rt, uint8_t cls, int32_t number, uint8_t property, EvalStacks& st) {
    const ClassInfo* info = FindClass(cls);
    if (!info) return;  // unassigned class: nothing is pushed
    if (!info->Built()) ClassNotAvailable(*info);
    const PropertyInfo* p = FindProperty(*info, property);
    if (!p || !p->IsRead()) return;
    if (p->read != 'V' && p->read != 'D') st.isString = p->read == 'T';

    OperandsInUse held(Objects(rt));
    Operands& args = *held;
    ReadArguments(rt, FormsOf(*info, property, p->readArgs, true), p->readConv, args);
    FinishRead(rt, *info, nullptr, number, property, *p, args, st);
}

// The read whose arguments start at `at`, decoded as far as they are fixed.
void DecodeRead(Runtime& rt, int32_t at, uint8_t cls, uint8_t property, ObjectCode& c) {
    c.cls = cls;
    c.property = property;
    c.propertyAt = at;
    c.info = FindClass(cls);
    if (!c.info || !c.info->Built()) return;
    c.row = FindProperty(*c.info, property);
    if (!c.row || !c.row->IsRead()) return;
    try {
        c.forms = FormsOf(*c.info, property, c.row->readArgs, true);
    } catch (const RuntimeError&) {
        return;
    }
    const char* conv = c.row->readConv;
    int values = 0;
    int32_t pos = at;
    for (const RowForm* form = c.forms; *form != kFEnd; ++form) {
        ObjectStep s;
        s.form = *form;
        s.at = pos;
        s.letters = conv;
        bool fixed = true;
        switch (*form) {
            case kFValue:
                if (values == Operands::kMaxValues || !FindStream(rt, pos, s.stream)) {
                    fixed = false;
                    break;
                }
                ++values;
                s.conv = *conv ? *conv : 'x';
                pos = s.stream.code->end;
                break;
            case kFByte:
            case kFSkipByte:
                if (pos >= rt.size) fixed = false;
                else s.byte = rt.code[pos++];
                break;
            case kFArguments: fixed = false; break;
            default: break;  // consumes nothing
        }
        if (!fixed) break;
        c.steps.push_back(s);
        if (*form == kFValue && *conv) ++conv;
    }
    c.restConv = conv;
    c.plain = true;
    c.objects = &Objects(rt).Of(cls);
    c.walk = false;
}

} // namespace

void ReadObjectProperty(Runtime& rt, uint8_t cls, int32_t number, uint8_t property, EvalStacks& st) {
    const int32_t at = rt.pos;
    const ObjectCode* found = rt.decoded.FindObjectCode(at, kObjectReadCode);
    if (found == nullptr) {
        auto made = std::make_shared<ObjectCode>();
        DecodeRead(rt, at, cls, property, *made);
        found = rt.decoded.KeepObjectCode(at, kObjectReadCode, std::move(made));
    }
    const ObjectCode& c = *found;
    // Another head ending here (a parameter's class comes from the frame)
    // is read as the walk reads it.
    if (c.walk || c.cls != cls || c.property != property) {
        WalkRead(rt, cls, number, property, st);
        return;
    }
    const PropertyInfo& p = *c.row;
    if (p.read != 'V' && p.read != 'D') st.isString = p.read == 'T';

    ObjectLayer& layer = *rt.objects;  // made when the read was decoded
    OperandsInUse held(layer);
    Operands& args = *held;
    size_t k = 0;
    for (const size_t n = c.steps.size(); k < n; ++k) {
        const ObjectStep& s = c.steps[k];
        if (rt.pos != s.at) break;
        switch (s.form) {
            case kFValue: ReadValueCode(rt, s.stream.code, s.conv, args.v[args.count++]); break;
            case kFByte:
                args.byte = s.byte;
                rt.pos = s.at + 1;
                break;
            case kFSkipByte: rt.pos = s.at + 1; break;
            default: break;
        }
    }
    if (k < c.steps.size() || c.forms[k] != kFEnd)
        ReadArguments(rt, c.forms + k, k < c.steps.size() ? c.steps[k].letters : c.restConv, args);
    else
        held.FixedOnly();
    FinishRead(rt, *c.info, Addressed(c, number), number, property, p, args, st);
}

void ReadObjectElementProperty(Runtime& rt, EvalStacks& st) {
    // The head (class, array, subscripts, member code) decoded once, by the
    // offset of its class byte.
    const int32_t at = rt.pos;
    const ObjectCode* found = rt.decoded.FindObjectCode(at, kObjectElementHeadCode);
    if (found == nullptr) {
        auto made = std::make_shared<ObjectCode>();
        DecodeElementHead(rt, at, *made);
        found = rt.decoded.KeepObjectCode(at, kObjectElementHeadCode, std::move(made));
    }
    const ObjectCode& c = *found;
    if (c.walk) {
        uint8_t cls = rt.U8();
        int32_t arrayNo = rt.I16();
        int32_t number = LocateObjectReference(rt, cls, arrayNo);
        uint8_t property = rt.U8();
        ReadObjectProperty(rt, cls, number, property, st);
        return;
    }
    int32_t number = 0;  // a class without object arrays names object 0
    if (c.headCount != 0) {
        rt.pos = at + 4;  // past the subscript count
        double subscripts[kMaxDims];
        for (int j = 0; j < c.headCount; ++j) subscripts[j] = StreamNumber(rt, c.head[j]);
        number = ObjectElementNumber(*c.objects, c.number, subscripts, c.headCount);
    } else {
        rt.pos = at + 3;
    }
    const uint8_t property = rt.pos == c.propertyAt ? (rt.pos++, c.property) : rt.U8();
    ReadObjectProperty(rt, c.cls, number, property, st);
}

} // namespace tarn
