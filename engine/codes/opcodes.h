// Statement opcodes and keyword sub-opcodes of the image format.
//
// One table for everyone: the executor dispatches on the codes, the compiler
// emits them, and the disassembler prints statements from the operand layouts.
//
// Operand layout mini-language (space separated, in stream order):
//   u8     one byte                      u16   16-bit index (read signed)
//   o32    signed jump distance          a32   procedure address
//   E      expression stream with its 0x0B end
//   S      subscript list: count byte, max(count,1) expressions
//   P      separator byte after an expression (0x0B: nothing follows)
//   L      list: repeated (separator byte, E) ended by a 0x0B byte
//   D      dimension list
//   *      operands that need statement-specific decoding (see the executor)
#pragma once

#include <cstdint>

namespace tarn {

enum Opcode : uint8_t {
    kOpKeyword = 0,
    kOpAssign = 1,
    kOpAssignElement = 3,
    kOpObject = 8,
    kOpEndProc = 11,
    kOpAssignParam = 12,
    kOpSetResult = 14,
    kOpObjectElement = 29,
    kOpBlockOpen = 33,
    kOpEndBlock = 34,
    kOpAssignField = 37,
    kOpAssignElementField = 38,
    kOpCopyRecord = 40,
    kOpCopyRecordElement = 41,
    kOpAssignLocal = 42,
};

inline constexpr uint8_t kOpcodeLimit = 43;  // opcodes 0..42 may be statements

enum SubOpcode : uint8_t {
    kSubDim = 0,
    kSubMessage = 1,
    kSubPrint = 2,
    kSubCall = 3,
    kSubJumpIfFalse = 4,
    kSubJump = 5,
    kSubExitProc = 6,
    kSubFor = 7,
    kSubNext = 8,
    kSubColor = 10,
    kSubLocate = 11,
    kSubCls = 12,
    kSubSleep = 13,
    kSubEnd = 14,
    kSubCallVarArgs = 15,
    kSubExitFor = 16,
    kSubGosub = 17,
    kSubReturn = 18,
    kSubCallDll = 19,
    kSubCallDllFunction = 20,
    kSubSelect = 21,
    kSubCase = 22,
    kSubEndSelect = 23,
    kSubRandomize = 24,
    kSubConsoleTitle = 25,
    kSubMouseCursor = 26,
    kSubChdir = 27,
    kSubChdrive = 28,
    kSubMkdir = 29,
    kSubRmdir = 30,
    kSubDeleteFile = 31,
    kSubRunWait = 32,
    kSubRun = 33,
    kSubRename = 34,
    kSubCopyPage = 35,
    kSubPokeScreen = 36,
    kSubPlaySound = 37,
    kSubProcessEvents = 38,
    kSubMessageBox = 41,
    kSubRemoveMessage = 42,
    kSubMemCopy = 43,
    kSubMessageDialog = 44,
    kSubSetScratch1 = 45,
    kSubSetScratch2 = 46,
    kSubSendMessage = 47,
    kSubPostMessage = 48,
    kSubPrintPage = 49,
    kSubPokePage = 50,
    kSubOutWord = 51,
    kSubCallAddress = 52,
    kSubCallAddressVarArgs = 53,
    kSubLprint = 54,
    kSubEndPrint = 55,
    kSubRedim = 56,
    kSubRestore = 57,
    kSubSetEnv = 58,
    kSubStdout = 59,
    kSubSetDecimal = 60,
    kSubExtractResource = 61,
    kSubSetArg = 62,
    kSubSort = 64,
    kSubOutByte = 65,
    kSubFillArray = 66,
    kSubSetCursorImage = 67,
    kSubRawKeys = 68,
    kSubSound = 69,
    kSubForgetLibrary = 70,
    kSubPlayResource = 71,
    kSubMemFill = 72,
};

inline constexpr uint8_t kSubOpcodeLimit = 73;  // 73 and above are skipped

struct StatementInfo {
    uint8_t code;
    const char* name;    // keyword as listed by the disassembler
    const char* layout;  // operands after the (sub-)opcode byte
};

// Opcodes that are statements on their own (opcode 0 is the keyword prefix).
inline constexpr StatementInfo kOpcodes[] = {
    {kOpAssign, "ASSIGN", "u8 u16 E"},
    {kOpAssignElement, "ASSIGNELEMENT", "u8 u16 S E"},
    {kOpObject, "OBJECTSTATEMENT", "*"},
    {kOpEndProc, "ENDPROC", ""},
    {kOpAssignParam, "ASSIGNPARAM", "*"},
    {kOpSetResult, "SETRESULT", "E"},
    {kOpObjectElement, "OBJECTELEMENTSTATEMENT", "*"},
    {kOpEndBlock, "ENDBLOCK", ""},
    {kOpAssignField, "ASSIGNFIELD", "*"},
    {kOpAssignElementField, "ASSIGNELEMENTFIELD", "*"},
    {kOpCopyRecord, "COPYRECORD", "*"},
    {kOpCopyRecordElement, "COPYRECORDELEMENT", "*"},
    {kOpAssignLocal, "ASSIGNLOCAL", "u8 u16 E"},
};

// Keyword statements (opcode 0 followed by the sub-opcode). Sub-opcodes not
// listed here (9, 39, 40, 63, 73 and above) are no-operations.
inline constexpr StatementInfo kSubOpcodes[] = {
    {kSubDim, "DIM", "*"},
    {kSubMessage, "MESSAGE", "E"},
    {kSubPrint, "PRINT", "E P"},
    {kSubCall, "CALL", "*"},
    {kSubJumpIfFalse, "JUMPIFFALSE", "E o32"},
    {kSubJump, "JUMP", "o32"},
    {kSubExitProc, "EXITPROC", ""},
    {kSubFor, "FOR", "u8 u8 u16 E E E o32"},
    {kSubNext, "NEXT", "o32"},
    {kSubColor, "COLOR", "*"},
    {kSubLocate, "LOCATE", "*"},
    {kSubCls, "CLS", ""},
    {kSubSleep, "SLEEP", "E"},
    {kSubEnd, "END", ""},
    {kSubCallVarArgs, "CALLVARARGS", "u8 a32 L"},
    {kSubExitFor, "EXITFOR", "o32"},
    {kSubGosub, "GOSUB", "o32"},
    {kSubReturn, "RETURN", ""},
    {kSubCallDll, "CALLDLL", "*"},
    {kSubCallDllFunction, "CALLDLLFUNCTION", "*"},
    {kSubSelect, "SELECT", "u8 E"},
    {kSubCase, "CASE", "*"},
    {kSubEndSelect, "ENDSELECT", ""},
    {kSubRandomize, "RANDOMIZE", "*"},
    {kSubConsoleTitle, "CONSOLETITLE", "E"},
    {kSubMouseCursor, "MOUSECURSOR", "E"},
    {kSubChdir, "CHDIR", "E"},
    {kSubChdrive, "CHDRIVE", "E"},
    {kSubMkdir, "MKDIR", "E"},
    {kSubRmdir, "RMDIR", "E"},
    {kSubDeleteFile, "DELETEFILE", "E"},
    {kSubRunWait, "RUNWAIT", "E"},
    {kSubRun, "RUN", "E"},
    {kSubRename, "RENAME", "E E"},
    {kSubCopyPage, "COPYPAGE", "E E"},
    {kSubPokeScreen, "POKESCREEN", "E E"},
    {kSubPlaySound, "PLAYSOUND", "E E"},
    {kSubProcessEvents, "PROCESSEVENTS", ""},
    {kSubMessageBox, "MESSAGEBOX", "E E E"},
    {kSubRemoveMessage, "REMOVEMESSAGE", "E E"},
    {kSubMemCopy, "MEMCOPY", "E E E"},
    {kSubMessageDialog, "MESSAGEDIALOG", "E E E E"},
    {kSubSetScratch1, "SETSCRATCH1", "E"},
    {kSubSetScratch2, "SETSCRATCH2", "E"},
    {kSubSendMessage, "SENDMESSAGE", "E E E E"},
    {kSubPostMessage, "POSTMESSAGE", "E E E E"},
    {kSubPrintPage, "PRINTPAGE", "E E P"},
    {kSubPokePage, "POKEPAGE", "E E E"},
    {kSubOutWord, "OUTWORD", "E E"},
    {kSubCallAddress, "CALLADDRESS", "*"},
    {kSubCallAddressVarArgs, "CALLADDRESSVARARGS", "u8 E L"},
    {kSubLprint, "LPRINT", "E P"},
    {kSubEndPrint, "ENDPRINT", ""},
    {kSubRedim, "REDIM", "*"},
    {kSubRestore, "RESTORE", "o32"},
    {kSubSetEnv, "SETENV", "E"},
    {kSubStdout, "STDOUT", "E P"},
    {kSubSetDecimal, "SETDECIMAL", "E"},
    {kSubExtractResource, "EXTRACTRESOURCE", "E E"},
    {kSubSetArg, "SETARG", "E E"},
    {kSubSort, "SORT", "u8 u16 S u8 u16 S E"},
    {kSubOutByte, "OUTBYTE", "E E"},
    {kSubFillArray, "FILLARRAY", "u8 u16 L"},
    {kSubSetCursorImage, "SETCURSORIMAGE", "E E"},
    {kSubRawKeys, "RAWKEYS", "u8"},
    {kSubSound, "SOUND", "E E"},
    {kSubForgetLibrary, "FORGETLIBRARY", "E"},
    {kSubPlayResource, "PLAYRESOURCE", "u16 E"},
    {kSubMemFill, "MEMFILL", "E E E"},
};

// Image block tags.
inline constexpr uint8_t kTagProcedure = 0x0A;
inline constexpr uint8_t kTagResource = 0x12;
inline constexpr uint8_t kTagData = 0x1E;  // any other tag also opens the DATA block

// Bytes with a fixed meaning inside statements and expressions.
inline constexpr uint8_t kEnd = 0x0B;        // expression end, list end, "nothing follows"
inline constexpr uint8_t kBoundForm = 9;     // dimension list: an upper bound follows
inline constexpr uint8_t kCaseEquals = 2;    // CASE item: equality
inline constexpr uint8_t kCaseIs = 19;       // CASE item: condition

const StatementInfo* FindOpcode(uint8_t code);
const StatementInfo* FindSubOpcode(uint8_t code);

} // namespace tarn
