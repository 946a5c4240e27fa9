// Built-in functions: the function code that follows the BUILTIN token.
//
// X(enumerator, code, name, args, result). args lists the operands in
// stream order in the layout words of operands.h, where three letters stand
// for an expression and say what the function uses of it:
//   N   an expression whose number is used
//   S   an expression whose text is used
//   X   an expression of either kind
//   N=v an argument that the source may omit; the compiler then writes v
// An empty args string means the function reads no operands at all.
// result: 'N' number, 'S' text, 'X' depends on the operands or on state.
#pragma once

#include <cstdint>

namespace tarn {

#define TARN_BUILTINS(X) \
    X(kFnVal, 0, "VAL", "S", 'N')                               \
    X(kFnStr, 1, "STR$", "N", 'S')                              \
    X(kFnLeft, 2, "LEFT$", "S N", 'S')                          \
    X(kFnRight, 3, "RIGHT$", "S N", 'S')                        \
    X(kFnMid, 4, "MID$", "S N N=2147483647", 'S')               \
    X(kFnChr, 5, "CHR$", "N", 'S')                              \
    X(kFnAsc, 6, "ASC", "S", 'N')                               \
    X(kFnInkey, 7, "INKEY$", "", 'S')                           \
    X(kFnArgCount, 8, "ARGCOUNT", "", 'N')                      \
    X(kFnArg, 9, "ARG$", "N", 'S')                              \
    X(kFnVargNumCount, 10, "VARGNUMCOUNT", "", 'N')             \
    X(kFnVargStrCount, 11, "VARGSTRCOUNT", "", 'N')             \
    X(kFnVargNum, 12, "VARGNUM", "N", 'N')                      \
    X(kFnVargStr, 13, "VARGSTR$", "N", 'S')                     \
    X(kFnLen, 14, "LEN", "S", 'N')                              \
    X(kFnUcase, 15, "UCASE$", "S", 'S')                         \
    X(kFnLcase, 16, "LCASE$", "S", 'S')                         \
    X(kFnLtrim, 17, "LTRIM$", "S", 'S')                         \
    X(kFnRtrim, 18, "RTRIM$", "S", 'S')                         \
    X(kFnInstr, 19, "INSTR", "N S S", 'N')                      \
    X(kFnMouseEventX, 20, "MOUSEEVENTX", "", 'N')               \
    X(kFnMouseEventY, 21, "MOUSEEVENTY", "", 'N')               \
    X(kFnFileExists, 22, "FILEEXISTS", "S", 'N')                \
    X(kFnDirExists, 23, "DIREXISTS", "S", 'N')                  \
    X(kFnAbs, 24, "ABS", "N", 'N')                              \
    X(kFnCos, 25, "COS", "N", 'N')                              \
    X(kFnSin, 26, "SIN", "N", 'N')                              \
    X(kFnTan, 27, "TAN", "N", 'N')                              \
    X(kFnAtn, 28, "ATN", "N", 'N')                              \
    X(kFnSqr, 29, "SQR", "N", 'N')                              \
    X(kFnExp, 30, "EXP", "N", 'N')                              \
    X(kFnLog, 31, "LOG", "N", 'N')                              \
    X(kFnInt, 32, "INT", "N", 'N')                              \
    X(kFnString, 33, "STRING$", "N X", 'S')                     \
    X(kFnSpace, 34, "SPACE$", "N", 'S')                         \
    X(kFnStdinLine, 35, "STDINLINE$", "", 'S')                  \
    X(kFnRnd, 36, "RND", "OE", 'N')                             \
    X(kFnTimer, 37, "TIMER", "", 'N')                           \
    X(kFnScreenWidth, 38, "SCREENWIDTH", "", 'N')               \
    X(kFnScreenHeight, 39, "SCREENHEIGHT", "", 'N')             \
    X(kFnScreenCursor, 40, "SCREENCURSOR", "", 'N')             \
    X(kFnCurDir, 41, "CURDIR$", "", 'S')                        \
    X(kFnHex, 42, "HEX$", "N", 'S')                             \
    X(kFnConsoleCol, 43, "CONSOLECOL", "X=0", 'N')              \
    X(kFnConsoleRow, 44, "CONSOLEROW", "", 'N')                 \
    X(kFnVideoPeek, 45, "VIDEOPEEK", "N", 'N')                  \
    X(kFnFrameNum, 46, "FRAMENUM", "N", 'N')                    \
    X(kFnFrameStr, 47, "FRAMESTR$", "N", 'S')                   \
    X(kFnMessageBox, 48, "MESSAGEBOX", "S S N=0", 'N')          \
    X(kFnMessageDialog, 49, "MESSAGEDIALOG", "S N N N=0", 'N')  \
    X(kFnStdinHandle, 50, "STDINHANDLE", "", 'N')               \
    X(kFnScratch1, 51, "SCRATCH1", "", 'X')                     \
    X(kFnScratch2, 52, "SCRATCH2", "", 'X')                     \
    X(kFnIsConsole, 53, "ISCONSOLE", "", 'N')                   \
    X(kFnLbound, 54, "LBOUND", "AB N", 'N')                     \
    X(kFnUbound, 55, "UBOUND", "AB N", 'N')                     \
    X(kFnDate, 56, "DATE$", "", 'S')                            \
    X(kFnTime, 57, "TIME$", "", 'S')                            \
    X(kFnConsoleWidth, 58, "CONSOLEWIDTH", "", 'N')             \
    X(kFnConsoleHeight, 59, "CONSOLEHEIGHT", "", 'N')           \
    X(kFnPagePeek, 60, "PAGEPEEK", "N N", 'N')                  \
    X(kFnCut, 63, "CUT$", "S N N", 'S')                         \
    X(kFnInsertAt, 64, "INSERTAT$", "S S N", 'S')               \
    X(kFnOverwrite, 65, "OVERWRITE$", "S S N", 'S')             \
    X(kFnSgn, 66, "SGN", "N", 'N')                              \
    X(kFnRound, 67, "ROUND", "N", 'N')                          \
    X(kFnStdoutHandle, 68, "STDOUTHANDLE", "", 'N')             \
    X(kFnReadData, 69, "READDATA", "", 'X')                     \
    X(kFnSpawn, 70, "SPAWN", "S N=1", 'N')                      \
    X(kFnFix, 71, "FIX", "N", 'N')                              \
    X(kFnFrac, 72, "FRAC", "N", 'N')                            \
    X(kFnBin, 73, "BIN$", "N", 'S')                             \
    X(kFnRadix, 74, "RADIX$", "S N N", 'S')                     \
    X(kFnEnviron, 75, "ENVIRON$", "S", 'S')                     \
    X(kFnDirFirst, 76, "DIRFIRST$", "S N=0", 'S')               \
    X(kFnDirNext, 77, "DIRNEXT$", "", 'S')                      \
    X(kFnFoundName, 78, "FOUNDNAME$", "", 'S')                  \
    X(kFnFoundTime, 79, "FOUNDTIME$", "", 'S')                  \
    X(kFnFoundSize, 80, "FOUNDSIZE", "", 'N')                   \
    X(kFnFoundAttr, 81, "FOUNDATTR", "", 'N')                   \
    X(kFnFoundShort, 82, "FOUNDSHORT$", "", 'S')                \
    X(kFnFoundDate, 83, "FOUNDDATE$", "", 'S')                  \
    X(kFnFoundStamp, 84, "FOUNDSTAMP", "", 'N')                 \
    X(kFnAsin, 85, "ASIN", "N", 'N')                            \
    X(kFnAcos, 86, "ACOS", "N", 'N')                            \
    X(kFnStdinRead, 87, "STDINREAD$", "N", 'S')                 \
    X(kFnIif, 88, "IIF", "N X X", 'X')                          \
    X(kFnRgb, 89, "RGB", "N N N", 'N')                          \
    X(kFnResourcePos, 90, "RESOURCEPOS", "N", 'N')              \
    X(kFnResourceCount, 91, "RESOURCECOUNT", "", 'N')           \
    X(kFnFixedLen, 92, "FIXEDLEN", "u16", 'N')                  \
    X(kFnAddrOf, 93, "ADDROF", "AV", 'N')                       \
    X(kFnStrAt, 94, "STRAT$", "N", 'S')                         \
    X(kFnPiece, 95, "PIECE$", "S S N", 'S')                     \
    X(kFnNumber, 96, "NUMBER", "N", 'N')                        \
    X(kFnPortInW, 97, "PORTINW", "N", 'N')                      \
    X(kFnCountOf, 98, "COUNTOF", "S S", 'N')                    \
    X(kFnPortIn, 99, "PORTIN", "N", 'N')                        \
    X(kFnSubst, 100, "SUBST$", "S S S", 'S')                    \
    X(kFnFmtNum, 101, "FMTNUM$", "N N N N", 'S')                \
    X(kFnMirror, 102, "MIRROR$", "S", 'S')                      \
    X(kFnLastPos, 103, "LASTPOS", "N S S", 'N')                 \
    X(kFnFmt, 104, "FMT$", "X L", 'S')                          \
    X(kFnCursorHandle, 105, "CURSORHANDLE", "N", 'N')           \
    X(kFnCallbackAddr, 106, "CALLBACKADDR", "a32 u8", 'N')      \
    X(kFnVarKind, 107, "VARKIND", "VK", 'N')                    \
    X(kFnLibHandle, 108, "LIBHANDLE", "S", 'N')                 \
    X(kFnCeil, 109, "CEIL", "N", 'N')                           \
    X(kFnFloor, 110, "FLOOR", "N", 'N')                         \
    X(kFnMemEqual, 111, "MEMEQUAL", "N N N", 'N')               \
    X(kFnResultValue, 112, "RESULTVALUE", "u8", 'X')            \
    X(kFnMouseX, 113, "MOUSEX", "", 'N')                        \
    X(kFnMouseY, 114, "MOUSEY", "", 'N')                        \
    X(kFnScreenCell, 115, "SCREENCELL", "N N N", 'N')           \
    X(kFnRunStatus, 116, "RUNSTATUS", "", 'N')

// One row ties the byte that names a function in compiled code to its source spelling, its operand
// list and the kind of its result. The args string is a contract between the side that writes the
// operands and the side that reads them, and both have to walk it left to right. Changing a
// letter, or adding one, makes programs compiled earlier decode out of step, because their
// operands were laid down by the old string.
struct BuiltinInfo {
    uint8_t code;
    // The trailing $ is part of the spelling. In this table it goes with result 'S', while the
    // rows with result 'X', such as IIF and READDATA, have none.
    const char* name;
    // Arguments with a default stand last in their rows, so an omitted one can be filled in
    // without moving the others. MID$ with two arguments in the source still puts three operands
    // in the stream, the third being 2147483647, the largest signed 32-bit value.
    const char* args;
    // For 'X' the row alone cannot tell the type. IIF, with "N X X", can yield a number in one
    // call and a text in another, so the kind has to come from the evaluated value.
    char result;
};

inline constexpr uint8_t kBuiltinLimit = 117;  // 61, 62 and 117.. do nothing

enum BuiltinCode : uint8_t {
#define TARN_BUILTIN_ENUM(e, c, ...) e = c,
    TARN_BUILTINS(TARN_BUILTIN_ENUM)
#undef TARN_BUILTIN_ENUM
};

inline constexpr BuiltinInfo kBuiltins[] = {
#define TARN_BUILTIN_ROW(e, c, name, args, result) {e, name, args, result},
    TARN_BUILTINS(TARN_BUILTIN_ROW)
#undef TARN_BUILTIN_ROW
};

// The parameter type admits 142 values that have no row here: 61, 62 and 116 through 255.
const BuiltinInfo* FindBuiltin(uint8_t code);
// The name has to include the $ where the row has one: "left$" differs from "LEFT$" in case alone,
// while "left" is a different string.
const BuiltinInfo* FindBuiltinByName(const char* name);  // case-insensitive

} // namespace tarn
