// Operand forms of object statements and property reads, and the operand
// sets they fill.
#pragma once

#include "engine/codes/classes.h"
#include "engine/errors.h"
#include "engine/objects/component.h"
#include "engine/objects/object_dispatch.h"
#include "engine/objects/object_layer.h"

#include <memory>
#include <string_view>
#include <vector>

namespace tarn {

// The operand forms of a row, read from its layout text once.
enum RowForm : uint8_t {
    kFEnd, kFValue, kFSkipByte, kFByte, kFHandler, kFObject, kFObjectItem, kFButton, kFArray,
    kFRecordField, kFByteArray, kFKind, kFArguments, kFPutValue, kFRect, kFPicture, kFObjectList,
    kFValueList, kFIgnored,
};
constexpr size_t kMaxForms = 15;

struct RowForms {
    bool ready = false;
    RowForm forms[kMaxForms + 1] = {};
};

inline RowForm FormOf(std::string_view token) {
    if (token == "E") return kFValue;
    if (token == "T" || token == "b") return kFSkipByte;
    if (token == "u8") return kFByte;
    if (token == "H") return kFHandler;
    if (token == "O") return kFObject;
    if (token == "OI") return kFObjectItem;
    if (token == "BR") return kFButton;
    if (token == "AR") return kFArray;
    if (token == "RF") return kFRecordField;
    if (token == "BA") return kFByteArray;
    if (token == "KR") return kFKind;
    if (token == "AL") return kFArguments;
    if (token == "PV") return kFPutValue;
    if (token == "R") return kFRect;
    if (token == "PIC") return kFPicture;
    if (token == "OL") return kFObjectList;
    if (token == "VL") return kFValueList;
    return kFIgnored;  // a form this layer does not read: nothing is consumed
}

// The forms of a class's row, as a statement or as a read, decoded from its
// layout on first use. A read takes values, a byte, skipped bytes and an
// argument list; its other forms consume nothing.
inline const RowForm* FormsOf(const ClassInfo& cls, uint8_t code, const char* layout, bool read) {
    static RowForms table[2][kLastClass - kFirstClass + 1][256];
    RowForms& row = table[read][cls.code - kFirstClass][code];
    if (!row.ready) {
        std::string_view token;
        size_t n = 0;
        while (layout && NextLayoutToken(layout, token)) {
            if (n == kMaxForms) ThrowLimit("Too many operands");
            RowForm f = FormOf(token);
            if (read && f != kFValue && f != kFByte && f != kFArguments && !(f == kFSkipByte && token == "b"))
                f = kFIgnored;
            row.forms[n++] = f;
        }
        row.forms[n] = kFEnd;
        row.ready = true;
    }
    return row.forms;
}

// Reads a statement's operands from `form` on (the row's forms, with `conv`
// at the conversion letter of the next value), from the read position, and
// applies them to the object: the statement as the walk of its bytes runs it.
void RunOperandForms(Runtime& rt, const ClassInfo& cls, int32_t number, uint8_t property, const PropertyInfo& p,
                     const RowForm* form, const char* conv, Operands& ops);

// An operand set of the object layer's, for one statement or read at the
// current nesting depth, handed out in the state a new one has and reset
// when the statement ends, however it ends.
class OperandsInUse {
public:
    explicit OperandsInUse(ObjectLayer& layer) : layer_(layer) {
        if (layer_.operandDepth == layer_.operandSets.size())
            layer_.operandSets.push_back(std::make_unique<Operands>());
        ops_ = layer_.operandSets[layer_.operandDepth++].get();
    }
    ~OperandsInUse() {
        --layer_.operandDepth;
        Operands& o = *ops_;
        // Only values below the count are written (a value list's item: the first).
        for (int k = 0, used = o.count > 1 ? o.count : 1; k < used; ++k) {
            Value& v = o.v[k];
            v.i = 0;
            v.n = 0;
            v.s.clear();
            v.isText = false;
        }
        o.count = 0;
        o.byte = 0;
        o.handler = 0;
        o.array = ArrayElementRef{};
        if (fixedOnly_) return;
        o.obj = ObjectRef{};
        o.record = RecordFieldRef{};
        o.list.clear();
        o.put = false;
        o.rect[0] = RectValue{};
        o.rect[1] = RectValue{};
        o.rectCount = 0;
        o.resource = false;
        o.listIndex = 0;
    }
    OperandsInUse(const OperandsInUse&) = delete;
    OperandsInUse& operator=(const OperandsInUse&) = delete;
    Operands& operator*() const { return *ops_; }
    // Only values, the byte, the handler and the array operand were written
    // (decoded operands, none read by the walk's loop): only those are reset.
    void FixedOnly() { fixedOnly_ = true; }

private:
    ObjectLayer& layer_;
    Operands* ops_;
    bool fixedOnly_ = false;
};

} // namespace tarn
