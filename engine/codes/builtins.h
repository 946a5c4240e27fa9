// Built-in functions: the function code that follows the BUILTIN token.
//
// args lists the operands in stream order, separated by blanks:
//   N   an expression whose number is used
//   S   an expression whose text is used
//   X   an expression of either kind
//   N=v an argument that the source may omit; the compiler then writes v
//   *   operands with a layout of their own (see the engine's built-in unit)
// An empty args string means the function reads no operands at all.
// result: 'N' number, 'S' text, 'X' depends on the operands or on state.
#pragma once

#include <cstdint>

namespace tarn {

struct BuiltinInfo {
    uint8_t code;
    const char* name;
    const char* args;
    char result;
};

inline constexpr uint8_t kBuiltinLimit = 117;  // 61, 62 and 117.. do nothing

enum BuiltinCode : uint8_t {
    kFnVal = 0, kFnStr = 1, kFnLeft = 2, kFnRight = 3, kFnMid = 4, kFnChr = 5, kFnAsc = 6,
    kFnInkey = 7, kFnArgCount = 8, kFnArg = 9, kFnVargNumCount = 10, kFnVargStrCount = 11,
    kFnVargNum = 12, kFnVargStr = 13, kFnLen = 14, kFnUcase = 15, kFnLcase = 16,
    kFnLtrim = 17, kFnRtrim = 18, kFnInstr = 19, kFnMouseEventX = 20, kFnMouseEventY = 21,
    kFnFileExists = 22, kFnDirExists = 23, kFnAbs = 24, kFnCos = 25, kFnSin = 26,
    kFnTan = 27, kFnAtn = 28, kFnSqr = 29, kFnExp = 30, kFnLog = 31, kFnInt = 32,
    kFnString = 33, kFnSpace = 34, kFnStdinLine = 35, kFnRnd = 36, kFnTimer = 37,
    kFnScreenWidth = 38, kFnScreenHeight = 39, kFnScreenCursor = 40, kFnCurDir = 41,
    kFnHex = 42, kFnConsoleCol = 43, kFnConsoleRow = 44, kFnVideoPeek = 45,
    kFnFrameNum = 46, kFnFrameStr = 47, kFnMessageBox = 48, kFnMessageDialog = 49,
    kFnStdinHandle = 50, kFnScratch1 = 51, kFnScratch2 = 52, kFnIsConsole = 53,
    kFnLbound = 54, kFnUbound = 55, kFnDate = 56, kFnTime = 57, kFnConsoleWidth = 58,
    kFnConsoleHeight = 59, kFnPagePeek = 60, kFnCut = 63, kFnInsertAt = 64,
    kFnOverwrite = 65, kFnSgn = 66, kFnRound = 67, kFnStdoutHandle = 68, kFnReadData = 69,
    kFnSpawn = 70, kFnFix = 71, kFnFrac = 72, kFnBin = 73, kFnRadix = 74, kFnEnviron = 75,
    kFnDirFirst = 76, kFnDirNext = 77, kFnFoundName = 78, kFnFoundTime = 79,
    kFnFoundSize = 80, kFnFoundAttr = 81, kFnFoundShort = 82, kFnFoundDate = 83,
    kFnFoundStamp = 84, kFnAsin = 85, kFnAcos = 86, kFnStdinRead = 87, kFnIif = 88,
    kFnRgb = 89, kFnResourcePos = 90, kFnResourceCount = 91, kFnFixedLen = 92,
    kFnAddrOf = 93, kFnStrAt = 94, kFnPiece = 95, kFnNumber = 96, kFnPortInW = 97,
    kFnCountOf = 98, kFnPortIn = 99, kFnSubst = 100, kFnFmtNum = 101, kFnMirror = 102,
    kFnLastPos = 103, kFnFmt = 104, kFnCursorHandle = 105, kFnCallbackAddr = 106,
    kFnVarKind = 107, kFnLibHandle = 108, kFnCeil = 109, kFnFloor = 110,
    kFnMemEqual = 111, kFnResultValue = 112, kFnMouseX = 113, kFnMouseY = 114,
    kFnScreenCell = 115, kFnRunStatus = 116,
};

inline constexpr BuiltinInfo kBuiltins[] = {
    {kFnVal, "VAL", "S", 'N'},
    {kFnStr, "STR$", "N", 'S'},
    {kFnLeft, "LEFT$", "S N", 'S'},
    {kFnRight, "RIGHT$", "S N", 'S'},
    {kFnMid, "MID$", "S N N=2147483647", 'S'},
    {kFnChr, "CHR$", "N", 'S'},
    {kFnAsc, "ASC", "S", 'N'},
    {kFnInkey, "INKEY$", "", 'S'},
    {kFnArgCount, "ARGCOUNT", "", 'N'},
    {kFnArg, "ARG$", "N", 'S'},
    {kFnVargNumCount, "VARGNUMCOUNT", "", 'N'},
    {kFnVargStrCount, "VARGSTRCOUNT", "", 'N'},
    {kFnVargNum, "VARGNUM", "N", 'N'},
    {kFnVargStr, "VARGSTR$", "N", 'S'},
    {kFnLen, "LEN", "S", 'N'},
    {kFnUcase, "UCASE$", "S", 'S'},
    {kFnLcase, "LCASE$", "S", 'S'},
    {kFnLtrim, "LTRIM$", "S", 'S'},
    {kFnRtrim, "RTRIM$", "S", 'S'},
    {kFnInstr, "INSTR", "*", 'N'},
    {kFnMouseEventX, "MOUSEEVENTX", "", 'N'},
    {kFnMouseEventY, "MOUSEEVENTY", "", 'N'},
    {kFnFileExists, "FILEEXISTS", "S", 'N'},
    {kFnDirExists, "DIREXISTS", "S", 'N'},
    {kFnAbs, "ABS", "N", 'N'},
    {kFnCos, "COS", "N", 'N'},
    {kFnSin, "SIN", "N", 'N'},
    {kFnTan, "TAN", "N", 'N'},
    {kFnAtn, "ATN", "N", 'N'},
    {kFnSqr, "SQR", "N", 'N'},
    {kFnExp, "EXP", "N", 'N'},
    {kFnLog, "LOG", "N", 'N'},
    {kFnInt, "INT", "N", 'N'},
    {kFnString, "STRING$", "N X", 'S'},
    {kFnSpace, "SPACE$", "N", 'S'},
    {kFnStdinLine, "STDINLINE$", "", 'S'},
    {kFnRnd, "RND", "*", 'N'},
    {kFnTimer, "TIMER", "", 'N'},
    {kFnScreenWidth, "SCREENWIDTH", "", 'N'},
    {kFnScreenHeight, "SCREENHEIGHT", "", 'N'},
    {kFnScreenCursor, "SCREENCURSOR", "", 'N'},
    {kFnCurDir, "CURDIR$", "", 'S'},
    {kFnHex, "HEX$", "N", 'S'},
    {kFnConsoleCol, "CONSOLECOL", "X=0", 'N'},
    {kFnConsoleRow, "CONSOLEROW", "", 'N'},
    {kFnVideoPeek, "VIDEOPEEK", "N", 'N'},
    {kFnFrameNum, "FRAMENUM", "N", 'N'},
    {kFnFrameStr, "FRAMESTR$", "N", 'S'},
    {kFnMessageBox, "MESSAGEBOX", "S S N=0", 'N'},
    {kFnMessageDialog, "MESSAGEDIALOG", "S N N N=0", 'N'},
    {kFnStdinHandle, "STDINHANDLE", "", 'N'},
    {kFnScratch1, "SCRATCH1", "", 'X'},
    {kFnScratch2, "SCRATCH2", "", 'X'},
    {kFnIsConsole, "ISCONSOLE", "", 'N'},
    {kFnLbound, "LBOUND", "*", 'N'},
    {kFnUbound, "UBOUND", "*", 'N'},
    {kFnDate, "DATE$", "", 'S'},
    {kFnTime, "TIME$", "", 'S'},
    {kFnConsoleWidth, "CONSOLEWIDTH", "", 'N'},
    {kFnConsoleHeight, "CONSOLEHEIGHT", "", 'N'},
    {kFnPagePeek, "PAGEPEEK", "N N", 'N'},
    {kFnCut, "CUT$", "S N N", 'S'},
    {kFnInsertAt, "INSERTAT$", "S S N", 'S'},
    {kFnOverwrite, "OVERWRITE$", "S S N", 'S'},
    {kFnSgn, "SGN", "N", 'N'},
    {kFnRound, "ROUND", "N", 'N'},
    {kFnStdoutHandle, "STDOUTHANDLE", "", 'N'},
    {kFnReadData, "READDATA", "", 'X'},
    {kFnSpawn, "SPAWN", "S N=1", 'N'},
    {kFnFix, "FIX", "N", 'N'},
    {kFnFrac, "FRAC", "N", 'N'},
    {kFnBin, "BIN$", "N", 'S'},
    {kFnRadix, "RADIX$", "S N N", 'S'},
    {kFnEnviron, "ENVIRON$", "S", 'S'},
    {kFnDirFirst, "DIRFIRST$", "S N=0", 'S'},
    {kFnDirNext, "DIRNEXT$", "", 'S'},
    {kFnFoundName, "FOUNDNAME$", "", 'S'},
    {kFnFoundTime, "FOUNDTIME$", "", 'S'},
    {kFnFoundSize, "FOUNDSIZE", "", 'N'},
    {kFnFoundAttr, "FOUNDATTR", "", 'N'},
    {kFnFoundShort, "FOUNDSHORT$", "", 'S'},
    {kFnFoundDate, "FOUNDDATE$", "", 'S'},
    {kFnFoundStamp, "FOUNDSTAMP", "", 'N'},
    {kFnAsin, "ASIN", "N", 'N'},
    {kFnAcos, "ACOS", "N", 'N'},
    {kFnStdinRead, "STDINREAD$", "N", 'S'},
    {kFnIif, "IIF", "N X X", 'X'},
    {kFnRgb, "RGB", "N N N", 'N'},
    {kFnResourcePos, "RESOURCEPOS", "N", 'N'},
    {kFnResourceCount, "RESOURCECOUNT", "", 'N'},
    {kFnFixedLen, "FIXEDLEN", "*", 'N'},
    {kFnAddrOf, "ADDROF", "*", 'N'},
    {kFnStrAt, "STRAT$", "N", 'S'},
    {kFnPiece, "PIECE$", "S S N", 'S'},
    {kFnNumber, "NUMBER", "N", 'N'},
    {kFnPortInW, "PORTINW", "N", 'N'},
    {kFnCountOf, "COUNTOF", "S S", 'N'},
    {kFnPortIn, "PORTIN", "N", 'N'},
    {kFnSubst, "SUBST$", "S S S", 'S'},
    {kFnFmtNum, "FMTNUM$", "N N N N", 'S'},
    {kFnMirror, "MIRROR$", "S", 'S'},
    {kFnLastPos, "LASTPOS", "*", 'N'},
    {kFnFmt, "FMT$", "*", 'S'},
    {kFnCursorHandle, "CURSORHANDLE", "N", 'N'},
    {kFnCallbackAddr, "CALLBACKADDR", "*", 'N'},
    {kFnVarKind, "VARKIND", "*", 'N'},
    {kFnLibHandle, "LIBHANDLE", "S", 'N'},
    {kFnCeil, "CEIL", "N", 'N'},
    {kFnFloor, "FLOOR", "N", 'N'},
    {kFnMemEqual, "MEMEQUAL", "N N N", 'N'},
    {kFnResultValue, "RESULTVALUE", "*", 'X'},
    {kFnMouseX, "MOUSEX", "", 'N'},
    {kFnMouseY, "MOUSEY", "", 'N'},
    {kFnScreenCell, "SCREENCELL", "N N N", 'N'},
    {kFnRunStatus, "RUNSTATUS", "", 'N'},
};

const BuiltinInfo* FindBuiltin(uint8_t code);
const BuiltinInfo* FindBuiltinByName(const char* name);  // case-insensitive

} // namespace tarn
