// Statement routines, grouped by family; the executor dispatches to them with
// the read position just after the opcode (and sub-opcode).
#pragma once

#include "engine/runtime.h"
#include "engine/statements/decoded.h"
#include "engine/statements/executor.h"

#include <functional>

namespace tarn {

class OperandCursor;  // keyword_operands.h

// Declarations, assignment and arrays.
void DimStatement(OperandCursor& ops);
void RedimStatement(OperandCursor& ops);
void AssignStatement(Runtime& rt);
void AssignLocalStatement(Runtime& rt);
void AssignElementStatement(Runtime& rt);
void FillArrayStatement(OperandCursor& ops);
void SortStatement(OperandCursor& ops);
// Stores the last evaluated value into an array element entry (as located).
void StoreElement(Runtime& rt, uint8_t type, size_t entry, bool isString);

// Control flow, decoded once (decoded.h). SELECT and CASE with expressions
// of any kind: the selection's value is read from its offset; a CASE's
// items from theirs. FOR with bounds of any kind, each read from its offset.
// When an evaluation stops elsewhere than the end the decoder found, the
// rest of the statement is the one decoded from there.
struct Instr;
void SelectByValue(Runtime& rt, const Instr& in);
// The instruction whose next and target apply, and whether the CASE matched
// or the loop does not run at all.
struct ByValue {
    Instr* in;
    bool yes;
};
ByValue CaseByValue(Runtime& rt, Instr* in);
ByValue ForByValue(Runtime& rt, Instr* in);
void RestoreStatement(OperandCursor& ops);

// Procedures. Calls return after the callee (and any block after the call).
void CallStatement(Runtime& rt, bool computed);
void CallVarArgsStatement(Runtime& rt, bool computed);
void ExitProcStatement(Runtime& rt);
void EndProcStatement(Runtime& rt);
void SetResultStatement(Runtime& rt);
void AssignParamStatement(Runtime& rt);
// Runs the procedure at address as a nested level after the caller filled
// the next frame's slots; returns with the read position at returnTo.
// Runs the procedure at address (its header before it); the read position
// is returnTo afterwards. A fault after the call returns belongs to the
// caller's statement (a fault inside leaves the callee's in place for the
// report).
inline void EnterProcedure(Runtime& rt, int32_t address, int32_t returnTo) {
    const int32_t statement = rt.statementStart;
    rt.pos = address + 4;
    Execute(rt);
    rt.pos = returnTo;
    rt.statementStart = statement;
}
// Faults a call to an address whose procedure header does not fit the image.
void CheckCallAddress(Runtime& rt, int64_t address);
// Orders two texts by their bytes, a shorter prefix first.
int CompareText(const std::string& a, const std::string& b);
// Reads one call argument (marker and operands) into slot k of depth.
void ReadCallArgument(Runtime& rt, int32_t depth, int slot);
// The index of a slot of the frame at depth, the areas grown to hold it.
size_t GrowToArgumentSlot(Runtime& rt, int64_t index);
inline size_t ArgumentSlot(Runtime& rt, int32_t depth, int slot) {
    int64_t i = CallFrames::SlotIndex(depth, slot);
    if (__builtin_expect(i < 0 || i >= rt.frames.SlotCount(), 0)) return GrowToArgumentSlot(rt, i);
    return size_t(i);
}
// ArgumentSlot for depth CallDepth + 1.
inline size_t NextArgumentSlot(Runtime& rt, int slot) {
    int64_t i = rt.NextSlotIndex(slot);
    // One comparison for both ends: a negative index is a very large one.
    if (__builtin_expect(uint64_t(i) >= uint64_t(rt.frames.SlotCount()), 0)) return GrowToArgumentSlot(rt, i);
    return size_t(i);
}
// Reads a variable argument list (separator, EXPR ... 0x0B) into VarArgs.
void ReadVarArgs(Runtime& rt);
// Runs the block after a call when the next byte opens one.
void RunCallContinuation(Runtime& rt);

// Console output.
void PrintStatement(Runtime& rt);
void RunConsoleStatement(OperandCursor& ops, uint8_t sub);
// PRINT as a decoded instruction: its item's expression found once.
void RunPrintInstruction(Runtime& rt, Instr& in);

// The keyword statements of the long tail (keyword_statements.cpp): the
// console, system, file and printer, screen and message and native call
// families, DIM, REDIM, RESTORE, SORT and FILLARRAY. Each routine reads its
// operands through the cursor, which the walk gives no operands. Null for
// any other sub-opcode.
KeywordRoutine KeywordRoutineOf(uint8_t sub);
// PRINT (kIPrint), or a keyword statement decoded with its operands
// (kIKeyword): the sandbox's refusal first, then the routine.
void RunKeywordInstruction(Runtime& rt, Instr& in);

// Families with units of their own.
void RunSystemStatement(OperandCursor& ops, uint8_t sub);   // process and system
void RunScreenStatement(OperandCursor& ops, uint8_t sub);   // message boxes, window messages, mouse cursor
void RunFileStatement(OperandCursor& ops, uint8_t sub);     // file system and printer
void RunDllStatement(OperandCursor& ops, uint8_t sub);      // native library calls
void RunRecordStatement(Runtime& rt, uint8_t opcode);  // records
// Record statements decoded once: field stores of a record variable or of a
// record-array element, and record copies. False: the bytes do not decode
// that way, and the statement runs from its bytes. `keep` stores a decoded
// expression for as long as the instruction lives.
bool DecodeRecordStatement(const uint8_t* code, int32_t size, int32_t at, Instr& in,
                           const std::function<const NExpr*(NExpr&&)>& keep);
// Runs one; leaves the read position after the statement.
void RunRecordInstruction(Runtime& rt, Instr& in);
void SetScratchStatement(Runtime& rt, int which);

} // namespace tarn
