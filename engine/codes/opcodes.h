// Statement opcodes and keyword sub-opcodes of the image format.
//
// One list per kind of code: the enum, the names and the operand layouts all
// come from it. The executor dispatches on the codes, the compiler emits
// them, and the decoder (operands.h) walks every statement by its layout.
// The words of a layout are listed in operands.h.
#pragma once

#include <cstdint>

namespace tarn {

// X(enumerator, code, listing name, operand layout after the opcode byte)
#define TARN_OPCODES(X)                                                       \
    X(kOpAssign, 1, "ASSIGN", "VT E")                                         \
    X(kOpAssignElement, 3, "ASSIGNELEMENT", "VT S E")                         \
    X(kOpObject, 8, "OBJECTSTATEMENT", "CL u16 OS")                           \
    X(kOpEndProc, 11, "ENDPROC", "")                                          \
    X(kOpAssignParam, 12, "ASSIGNPARAM", "PST")                               \
    X(kOpSetResult, 14, "SETRESULT", "E")                                     \
    X(kOpObjectElement, 29, "OBJECTELEMENTSTATEMENT", "CL u16 CS OS")         \
    X(kOpEndBlock, 34, "ENDBLOCK", "")                                        \
    X(kOpAssignField, 37, "ASSIGNFIELD", "RDS")                               \
    X(kOpAssignElementField, 38, "ASSIGNELEMENTFIELD", "FM u16 S FS")         \
    X(kOpCopyRecord, 40, "COPYRECORD", "u16 RS")                              \
    X(kOpCopyRecordElement, 41, "COPYRECORDELEMENT", "u16 S RS")              \
    X(kOpAssignLocal, 42, "ASSIGNLOCAL", "LT E")

// Opcodes that are no statement of their own: the keyword prefix, and the
// block opener that may follow a call (skipped when met as a statement).
#define TARN_OPCODE_MARKERS(X) \
    X(kOpKeyword, 0)           \
    X(kOpBlockOpen, 33)

// Keyword statements: opcode 0 followed by the sub-opcode. Sub-opcodes not
// listed (9, 39, 40, 63, 73 and above) are no-operations.
#define TARN_SUBOPCODES(X)                                                    \
    X(kSubDim, 0, "DIM", "u8 DM")                                             \
    X(kSubMessage, 1, "MESSAGE", "E")                                         \
    X(kSubPrint, 2, "PRINT", "E P")                                           \
    X(kSubCall, 3, "CALL", "n a32 A")                                         \
    X(kSubJumpIfFalse, 4, "JUMPIFFALSE", "E o32")                             \
    X(kSubJump, 5, "JUMP", "o32")                                             \
    X(kSubExitProc, 6, "EXITPROC", "")                                        \
    X(kSubFor, 7, "FOR", "u8 u8 u16 E E E o32")                               \
    X(kSubNext, 8, "NEXT", "o32")                                             \
    X(kSubColor, 10, "COLOR", "CO")                                           \
    X(kSubLocate, 11, "LOCATE", "LO")                                         \
    X(kSubCls, 12, "CLS", "")                                                 \
    X(kSubSleep, 13, "SLEEP", "E")                                            \
    X(kSubEnd, 14, "END", "")                                                 \
    X(kSubCallVarArgs, 15, "CALLVARARGS", "u8 a32 L")                         \
    X(kSubExitFor, 16, "EXITFOR", "o32")                                      \
    X(kSubGosub, 17, "GOSUB", "o32")                                          \
    X(kSubReturn, 18, "RETURN", "")                                           \
    X(kSubCallDll, 19, "CALLDLL", "NM NM DC DA")                              \
    X(kSubCallDllFunction, 20, "CALLDLLFUNCTION", "NM NM DC u8 DA")           \
    X(kSubSelect, 21, "SELECT", "u8 E")                                       \
    X(kSubCase, 22, "CASE", "CI o32")                                         \
    X(kSubEndSelect, 23, "ENDSELECT", "")                                     \
    X(kSubRandomize, 24, "RANDOMIZE", "OE")                                   \
    X(kSubConsoleTitle, 25, "CONSOLETITLE", "E")                              \
    X(kSubMouseCursor, 26, "MOUSECURSOR", "E")                                \
    X(kSubChdir, 27, "CHDIR", "E")                                            \
    X(kSubChdrive, 28, "CHDRIVE", "E")                                        \
    X(kSubMkdir, 29, "MKDIR", "E")                                            \
    X(kSubRmdir, 30, "RMDIR", "E")                                            \
    X(kSubDeleteFile, 31, "DELETEFILE", "E")                                  \
    X(kSubRunWait, 32, "RUNWAIT", "E")                                        \
    X(kSubRun, 33, "RUN", "E")                                                \
    X(kSubRename, 34, "RENAME", "E E")                                        \
    X(kSubCopyPage, 35, "COPYPAGE", "E E")                                    \
    X(kSubPokeScreen, 36, "POKESCREEN", "E E")                                \
    X(kSubPlaySound, 37, "PLAYSOUND", "E E")                                  \
    X(kSubProcessEvents, 38, "PROCESSEVENTS", "")                             \
    X(kSubMessageBox, 41, "MESSAGEBOX", "E E E")                              \
    X(kSubRemoveMessage, 42, "REMOVEMESSAGE", "E E")                          \
    X(kSubMemCopy, 43, "MEMCOPY", "E E E")                                    \
    X(kSubMessageDialog, 44, "MESSAGEDIALOG", "E E E E")                      \
    X(kSubSetScratch1, 45, "SETSCRATCH1", "E")                                \
    X(kSubSetScratch2, 46, "SETSCRATCH2", "E")                                \
    X(kSubSendMessage, 47, "SENDMESSAGE", "E E E E")                          \
    X(kSubPostMessage, 48, "POSTMESSAGE", "E E E E")                          \
    X(kSubPrintPage, 49, "PRINTPAGE", "E E P")                                \
    X(kSubPokePage, 50, "POKEPAGE", "E E E")                                  \
    X(kSubOutWord, 51, "OUTWORD", "E E")                                      \
    X(kSubCallAddress, 52, "CALLADDRESS", "n E A")                            \
    X(kSubCallAddressVarArgs, 53, "CALLADDRESSVARARGS", "u8 E L")             \
    X(kSubLprint, 54, "LPRINT", "E P")                                        \
    X(kSubEndPrint, 55, "ENDPRINT", "")                                       \
    X(kSubRedim, 56, "REDIM", "u8 D u8 TV")                                   \
    X(kSubRestore, 57, "RESTORE", "d32")                                      \
    X(kSubSetEnv, 58, "SETENV", "E")                                          \
    X(kSubStdout, 59, "STDOUT", "E P")                                        \
    X(kSubSetDecimal, 60, "SETDECIMAL", "E")                                  \
    X(kSubExtractResource, 61, "EXTRACTRESOURCE", "E E")                      \
    X(kSubSetArg, 62, "SETARG", "E E")                                        \
    X(kSubSort, 64, "SORT", "u8 u16 S u8 u16 S E")                            \
    X(kSubOutByte, 65, "OUTBYTE", "E E")                                      \
    X(kSubFillArray, 66, "FILLARRAY", "u8 u16 L")                             \
    X(kSubSetCursorImage, 67, "SETCURSORIMAGE", "E E")                        \
    X(kSubRawKeys, 68, "RAWKEYS", "u8")                                       \
    X(kSubSound, 69, "SOUND", "E E")                                          \
    X(kSubForgetLibrary, 70, "FORGETLIBRARY", "E")                            \
    X(kSubPlayResource, 71, "PLAYRESOURCE", "u16 E")                          \
    X(kSubMemFill, 72, "MEMFILL", "E E E")

enum Opcode : uint8_t {
#define TARN_OPCODE_ENUM(e, c, ...) e = c,
    TARN_OPCODE_MARKERS(TARN_OPCODE_ENUM)
    TARN_OPCODES(TARN_OPCODE_ENUM)
#undef TARN_OPCODE_ENUM
};

inline constexpr uint8_t kOpcodeLimit = 43;  // opcodes 0..42 may be statements

enum SubOpcode : uint8_t {
#define TARN_SUBOPCODE_ENUM(e, c, ...) e = c,
    TARN_SUBOPCODES(TARN_SUBOPCODE_ENUM)
#undef TARN_SUBOPCODE_ENUM
};

inline constexpr uint8_t kSubOpcodeLimit = 73;  // 73 and above are skipped

struct StatementInfo {
    uint8_t code;
    const char* name;    // keyword as listed by the disassembler
    const char* layout;  // operands after the (sub-)opcode byte
};

// Opcodes that are statements on their own (opcode 0 is the keyword prefix).
inline constexpr StatementInfo kOpcodes[] = {
#define TARN_STATEMENT_ROW(e, c, name, layout) {e, name, layout},
    TARN_OPCODES(TARN_STATEMENT_ROW)
};

// Keyword statements (opcode 0 followed by the sub-opcode).
inline constexpr StatementInfo kSubOpcodes[] = {
    TARN_SUBOPCODES(TARN_STATEMENT_ROW)
#undef TARN_STATEMENT_ROW
};

const StatementInfo* FindOpcode(uint8_t code);
const StatementInfo* FindSubOpcode(uint8_t code);

} // namespace tarn

// The image-format constants (block tags, fixed bytes) live beside the
// operand forms.
#include "engine/codes/format.h"
