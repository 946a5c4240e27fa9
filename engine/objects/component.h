// The base of every object the program drives: class code, Tag, handler
// positions, UserValue, and the entry points that apply a decoded statement
// or answer a read. Operands arrive decoded and converted as the class table
// says, so a component only interprets values.
#pragma once

#include "engine/codes/classes.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace tarn {

class Runtime;
class Component;

// One converted value operand.
struct Value {
    int32_t i = 0;      // integer, Boolean and enumeration bytes, characters
    double n = 0;       // plain numbers (and the number of a 'v' value)
    std::string s;      // texts
    bool isText = false;  // a 'v' value that evaluated to a text
};

// An object named by an operand; `object` is null when it names none.
struct ObjectRef {
    uint8_t cls = 0;
    int32_t number = -1;
    Component* object = nullptr;
};

// An array element reference (file and stream array transfers).
struct ArrayElementRef {
    uint8_t type = 0;
    int32_t arrayNo = 0;
    size_t entry = 0;     // element store entry of the first element
    int64_t available = 0;  // elements from the first one to the end of the array
    bool valid = false;
};

// A record array-field reference.
struct RecordFieldRef {
    int64_t record = -1;
    uint8_t fieldKind = 0;
    int32_t field = 0;
    bool valid = false;
};

// A rectangle named by a rectangle operand, as its four edges.
struct RectValue {
    int32_t left = 0, top = 0, right = 0, bottom = 0;
    bool valid = false;  // false: the operand named no rectangle
};

struct Operands {
    static constexpr int kMaxValues = 12;
    int count = 0;
    Value v[kMaxValues];
    uint8_t byte = 0;      // a u8 operand
    int32_t handler = 0;   // H
    ObjectRef obj;         // O, OI, BR
    ArrayElementRef array; // AR
    RecordFieldRef record; // RF
    std::vector<Value> list;  // AL: every argument, as evaluated
    bool put = false;         // PV: the flag was 1; the value is v[count - 1]
    RectValue rect[2];     // R, in order
    int rectCount = 0;
    bool resource = false; // PIC: a resource (its number in `byte`), else a file name value
    int listIndex = 0;     // position of the item in a value or object list

    int32_t I(int k) const { return v[k].i; }
    double N(int k) const { return v[k].n; }
    const std::string& S(int k) const { return v[k].s; }
};

struct ReadResult {
    bool isText = false;
    double number = 0;
    std::string text;

    void Number(double x) {
        isText = false;
        number = x;
    }
    void Text(std::string t) {
        isText = true;
        text = std::move(t);
    }
};

// Font attributes as plain data: a font object's state, and every control's
// own font.
enum FontStyle : uint8_t { kStyleBold = 1, kStyleItalic = 2, kStyleUnderline = 4, kStyleStrikeOut = 8 };

struct FontData {
    int32_t color = int32_t(0x80000008);  // system colour: window text
    std::string name = "Sans Serif";
    int32_t size = 8;                     // points
    uint8_t style = 0;                    // FontStyle bits
    int32_t charset = 1;                  // default character set
    int32_t pitch = 0;                    // 0 default, 1 variable, 2 fixed
    int32_t handle = 0;                   // 0 until a handle is asked for

    bool operator==(const FontData& o) const {
        return color == o.color && name == o.name && size == o.size && style == o.style &&
               charset == o.charset && pitch == o.pitch;
    }
};

class Component {
public:
    explicit Component(uint8_t cls) : cls_(cls) {}
    virtual ~Component();
    Component(const Component&) = delete;
    Component& operator=(const Component&) = delete;

    uint8_t Class() const { return cls_; }
    const ClassInfo& Info() const { return *FindClass(cls_); }

    int32_t Tag() const { return tag_; }
    virtual void SetTag(int32_t tag) { tag_ = tag; }

    // False while the object must count as absent (a closed file object).
    virtual bool Addressable() const { return true; }

    int32_t HandlerOf(Event e) const { return e < Event::None ? handlers_[size_t(e)] : 0; }

    // A property statement with its operands decoded (list operands arrive
    // one item at a time). The base handles UserValue and handler bindings.
    virtual void Apply(Runtime& rt, const PropertyInfo& p, const Operands& ops);
    // A property read with its arguments decoded. The base answers UserValue.
    virtual void Read(Runtime& rt, const PropertyInfo& p, const Operands& args, ReadResult& out);

    // The object's own font, for the font codes 200..213 and the Font
    // property; null for objects without a font.
    virtual FontData* Font() { return nullptr; }
    // Called after the font data changed, so the platform can show it.
    virtual void FontChanged() {}

    // The last byte a Boolean or enumeration statement stored, by code.
    bool StoredByte(uint8_t code, uint8_t* byte) const;
    void StoreByte(uint8_t code, uint8_t byte);

protected:
    // A handler was bound (or rebound, or bound to 0): route the event.
    virtual void Bound(Runtime&, Event) {}
    void SetHandler(Event e, int32_t address) { handlers_[size_t(e)] = address; }

private:
    uint8_t cls_;
    int32_t tag_ = 0;
    int32_t userValue_ = 0;
    std::array<int32_t, kEventCount> handlers_{};
    std::vector<std::pair<uint8_t, uint8_t>> bytes_;  // (code, byte) of Boolean and enumeration stores
};

} // namespace tarn
