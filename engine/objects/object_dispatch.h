// Shared steps of object statements and property reads.
#pragma once

#include "engine/expressions/evaluator.h"
#include "engine/objects/component.h"

#include <string_view>

namespace tarn {

class Runtime;

// Evaluates one value operand and converts it by its letter (see classes.h).
void ReadValue(Runtime& rt, char conversion, Value& out);
// The same for the decoded stream at the read position.
void ReadValueCode(Runtime& rt, const ExprCode* code, char conversion, Value& out);
// Converts the value an evaluation left in rt.evalNumber and rt.evalString.
void ConvertValue(Kind kind, Runtime& rt, char conversion, Value& out);

// Splits an operand layout into its tokens, one at a time.
inline bool NextLayoutToken(const char*& layout, std::string_view& token) {
    while (*layout == ' ') ++layout;
    if (*layout == 0) return false;
    const char* start = layout;
    while (*layout != 0 && *layout != ' ') ++layout;
    token = std::string_view(start, size_t(layout - start));
    return true;
}

// The object a statement or read acts on, after its operands were read:
// the object with that number, or, for the operations that create their
// object (a menu bar's AttachTo, a file object's Open), a new one.
Component* FetchObject(Runtime& rt, const ClassInfo& cls, int32_t number, const PropertyInfo& p);

// Rows that address a font: a font object's codes, and 200..213 on a class
// with a font.
inline bool IsFontRow(const ClassInfo& cls, uint8_t code) {
    return cls.code == kClsFont || (cls.hasFont && code >= kFontCodeBase && code < kFontCodeBase + kFontCodeCount);
}

// Statement rows whose single value is a Boolean or enumeration byte.
inline char ByteConversion(const PropertyInfo& p) {
    if (!p.layout || p.layout[0] != 'E' || p.layout[1] != 0) return 0;
    char c = p.conv[0];
    return c == 'b' || c == 'e' ? c : 0;
}

} // namespace tarn
