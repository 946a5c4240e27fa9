// Type codes shared by the image format, the engine and the compiler.
#pragma once

#include <cstdint>

namespace tarn {

// Variable and array element types. Codes 30 and above are object class codes
// (see classes.h); 13..22 and 29 occur as parameter and record field kinds.
enum TypeCode : uint8_t {
    kString = 0,
    kByte = 1,
    kShort = 2,
    kInteger = 3,
    kWord = 4,
    kLong = 5,
    kSingle = 6,
    kDouble = 7,
    kFixedString = 8,
    kVariant = 9,
};

inline constexpr uint8_t kTypeCount = 10;

// Reference markers and parameter kinds beyond the scalar types.
inline constexpr uint8_t kArrayKindBase = 13;  // 13..22: array of type (kind - 13)
inline constexpr uint8_t kRecordKind = 29;     // record variable
inline constexpr uint8_t kFirstClassCode = 30; // object classes
inline constexpr uint16_t kPassedOnRef = 0xFFFF;

struct TypeInfo {
    uint8_t code;
    const char* name;    // name in the source language and in listings
    uint8_t width;       // bytes per element in numeric stores, 0 for list stores
};

inline constexpr TypeInfo kTypes[kTypeCount] = {
    {kString, "STRING", 0},   {kByte, "BYTE", 1},     {kShort, "SHORT", 2},
    {kInteger, "INTEGER", 4}, {kWord, "WORD", 2},     {kLong, "LONG", 4},
    {kSingle, "SINGLE", 4},   {kDouble, "DOUBLE", 8}, {kFixedString, "FIXEDSTRING", 0},
    {kVariant, "VARIANT", 0},
};

constexpr bool IsNumericType(uint8_t t) { return t >= kByte && t <= kDouble; }
constexpr uint8_t TypeWidth(uint8_t t) { return t < kTypeCount ? kTypes[t].width : 0; }

// Variant cell kinds as the program sees them.
enum VariantKind : uint8_t { kVarInt = 0, kVarFloat = 3, kVarText = 6 };

} // namespace tarn
