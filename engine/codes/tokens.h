// Expression tokens of the image format (postfix streams ended by 0x0B).
#pragma once

#include <cstdint>

namespace tarn {

enum Token : uint8_t {
    kTokVar = 1,
    kTokLit = 2,
    kTokElem = 3,
    kTokBuiltin = 6,
    kTokProp = 8,
    kTokEnd = 11,
    kTokParam = 12,
    kTokCallFn = 13,
    kTokCallFnV = 15,
    kTokDllFn = 17,
    kTokCallFnI = 27,
    kTokCallFnIV = 28,
    kTokObjRef = 29,
    kTokField = 37,
    kTokElemField = 38,
    kTokRecSize = 39,
    kTokRecAddr = 40,
    kTokElemAddr = 41,
    kTokLocal = 42,
    kTokAnd = 50,
    kTokOr = 51,
    kTokXor = 52,
    kTokNot = 53,
    kTokAdd = 54,
    kTokSub = 55,
    kTokMul = 56,
    kTokDiv = 57,
    kTokPow = 58,
    kTokMod = 59,
    kTokEq = 60,
    kTokNe = 61,
    kTokGt = 62,
    kTokLt = 63,
    kTokGe = 64,
    kTokLe = 65,
    kTokShl = 70,
    kTokShr = 71,
    kTokInvMod = 72,
    kTokNeg = 73,
    kTokIDiv = 74,
    kTokCharAt = 75,
};

inline constexpr uint8_t kTokenLimit = 76;  // bytes 76..255 are ignored

// Block opener that may follow a call (statement or expression).
inline constexpr uint8_t kCallContinuation = 33;

// Argument markers of calls: up to this one (VARIANT excepted) an argument is
// a value, an expression; above it a reference to a variable.
inline constexpr uint8_t kLastValueMarker = 12;

struct TokenInfo {
    uint8_t code;
    const char* name;
    const char* layout;  // operand layout, same mini-language as opcodes.h
    const char* symbol;  // source-language operator for the operator tokens, else nullptr
};

inline constexpr TokenInfo kTokens[] = {
    {kTokVar, "VAR", "u8 u16", nullptr},
    {kTokLit, "LIT", "*", nullptr},
    {kTokElem, "ELEM", "u8 u16 S", nullptr},
    {kTokBuiltin, "BUILTIN", "*", nullptr},
    {kTokProp, "PROP", "*", nullptr},
    {kTokParam, "PARAM", "*", nullptr},
    {kTokCallFn, "CALLFN", "*", nullptr},
    {kTokCallFnV, "CALLFNV", "u8 u8 a32 L", nullptr},
    {kTokDllFn, "DLLFN", "*", nullptr},
    {kTokCallFnI, "CALLFNI", "*", nullptr},
    {kTokCallFnIV, "CALLFNIV", "u8 u8 E L", nullptr},
    {kTokObjRef, "OBJREF", "*", nullptr},
    {kTokField, "FIELD", "*", nullptr},
    {kTokElemField, "ELEMFIELD", "u16 S u8 u16", nullptr},
    {kTokRecSize, "RECSIZE", "*", nullptr},
    {kTokRecAddr, "RECADDR", "u16", nullptr},
    {kTokElemAddr, "ELEMADDR", "u16 S", nullptr},
    {kTokLocal, "LOCAL", "u8 u16", nullptr},
    {kTokAnd, "AND", "", "AND"},
    {kTokOr, "OR", "", "OR"},
    {kTokXor, "XOR", "", "XOR"},
    {kTokNot, "NOT", "", "NOT"},
    {kTokAdd, "ADD", "", "+"},
    {kTokSub, "SUB", "", "-"},
    {kTokMul, "MUL", "", "*"},
    {kTokDiv, "DIV", "", "/"},
    {kTokPow, "POW", "", "^"},
    {kTokMod, "MOD", "", "MOD"},
    {kTokEq, "EQ", "", "="},
    {kTokNe, "NE", "", "<>"},
    {kTokGt, "GT", "", ">"},
    {kTokLt, "LT", "", "<"},
    {kTokGe, "GE", "", ">="},
    {kTokLe, "LE", "", "<="},
    {kTokShl, "SHL", "", "SHL"},
    {kTokShr, "SHR", "", "SHR"},
    {kTokInvMod, "INVMOD", "", "INVMOD"},
    {kTokNeg, "NEG", "", nullptr},
    {kTokIDiv, "IDIV", "", "\\"},
    {kTokCharAt, "CHARAT", "", nullptr},
};

const TokenInfo* FindToken(uint8_t code);

} // namespace tarn
