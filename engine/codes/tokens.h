// Expression tokens of the image format (postfix streams ended by 0x0B).
#pragma once

#include <cstdint>

namespace tarn {

// X(enumerator, code, listing name, operand layout, source operator or nullptr)
// The layout words are listed in operands.h.
#define TARN_TOKENS(X)                                        \
    X(kTokVar, 1, "VAR", "u8 u16", nullptr)                   \
    X(kTokLit, 2, "LIT", "LV", nullptr)                       \
    X(kTokElem, 3, "ELEM", "VT S", nullptr)                   \
    X(kTokBuiltin, 6, "BUILTIN", "BF", nullptr)               \
    X(kTokProp, 8, "PROP", "CL u16 PR", nullptr)              \
    X(kTokParam, 12, "PARAM", "PRD", nullptr)                 \
    X(kTokCallFn, 13, "CALLFN", "FR n a32 A", nullptr)        \
    X(kTokCallFnV, 15, "CALLFNV", "FR u8 a32 L", nullptr)     \
    X(kTokDllFn, 17, "DLLFN", "DR NM NM DC u8 DA", nullptr)   \
    X(kTokCallFnI, 27, "CALLFNI", "FR n E A", nullptr)        \
    X(kTokCallFnIV, 28, "CALLFNIV", "FR u8 E L", nullptr)     \
    X(kTokObjRef, 29, "OBJREF", "CL u16 CS PR", nullptr)      \
    X(kTokField, 37, "FIELD", "u16 F1 FK", nullptr)           \
    X(kTokElemField, 38, "ELEMFIELD", "u16 S FK", nullptr)    \
    X(kTokRecSize, 39, "RECSIZE", "RZ", nullptr)              \
    X(kTokRecAddr, 40, "RECADDR", "u16", nullptr)             \
    X(kTokElemAddr, 41, "ELEMADDR", "u16 S", nullptr)         \
    X(kTokLocal, 42, "LOCAL", "u8 u16", nullptr)              \
    X(kTokAnd, 50, "AND", "", "AND")                          \
    X(kTokOr, 51, "OR", "", "OR")                             \
    X(kTokXor, 52, "XOR", "", "XOR")                          \
    X(kTokNot, 53, "NOT", "", "NOT")                          \
    X(kTokAdd, 54, "ADD", "", "+")                            \
    X(kTokSub, 55, "SUB", "", "-")                            \
    X(kTokMul, 56, "MUL", "", "*")                            \
    X(kTokDiv, 57, "DIV", "", "/")                            \
    X(kTokPow, 58, "POW", "", "^")                            \
    X(kTokMod, 59, "MOD", "", "MOD")                          \
    X(kTokEq, 60, "EQ", "", "=")                              \
    X(kTokNe, 61, "NE", "", "<>")                             \
    X(kTokGt, 62, "GT", "", ">")                              \
    X(kTokLt, 63, "LT", "", "<")                              \
    X(kTokGe, 64, "GE", "", ">=")                             \
    X(kTokLe, 65, "LE", "", "<=")                             \
    X(kTokShl, 70, "SHL", "", "SHL")                          \
    X(kTokShr, 71, "SHR", "", "SHR")                          \
    X(kTokInvMod, 72, "INVMOD", "", "INVMOD")                  \
    X(kTokNeg, 73, "NEG", "", nullptr)                        \
    X(kTokIDiv, 74, "IDIV", "", "\\")                         \
    X(kTokCharAt, 75, "CHARAT", "", nullptr)

enum Token : uint8_t {
#define TARN_TOKEN_ENUM(e, c, ...) e = c,
    TARN_TOKENS(TARN_TOKEN_ENUM)
#undef TARN_TOKEN_ENUM
    kTokEnd = 11,  // the end of an expression (not a token of its own)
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
    const char* layout;  // operand layout (operands.h)
    const char* symbol;  // source-language operator for the operator tokens, else nullptr
};

inline constexpr TokenInfo kTokens[] = {
#define TARN_TOKEN_ROW(e, c, name, layout, symbol) {e, name, layout, symbol},
    TARN_TOKENS(TARN_TOKEN_ROW)
#undef TARN_TOKEN_ROW
};

const TokenInfo* FindToken(uint8_t code);

} // namespace tarn
