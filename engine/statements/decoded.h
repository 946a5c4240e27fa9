// Decoded code: statements decoded once, when the executor first reaches
// them, into instructions with their operands already read and typed.
//
// A statement is decoded at the offset the executor arrives at, whatever
// that offset is: the start of a stream, a jump target, or a place inside
// another statement's bytes. Statements of the common kinds (numeric stores
// to globals, locals, parameters and array elements, the function result,
// jumps, conditional jumps and NEXT) become typed instructions whose numeric
// expressions are decoded into operations on a stack of numbers. Every other
// statement, and every statement whose bytes do not decode that way (a text
// expression, a truncated operand, a malformed stream), becomes a generic
// instruction that runs the statement's routine over the image bytes; a
// malformed statement therefore fails when it is reached, with the routine's
// message. Decoding reads the image only through bounded reads, and decodes
// only what runs, so its memory follows the code reached.
#pragma once

#include "engine/expressions/numbers.h"

#include <cstddef>
#include <cstdint>
#include <deque>
#include <unordered_map>

namespace tarn {

class Runtime;

// Instruction codes. The typed ones come in runs of seven, one per numeric
// type from BYTE to DOUBLE.
enum ICode : uint8_t {
    kIStop,           // the image ends here: the level ends
    kIStopAfterByte,  // the last byte of the image: the level ends after it
    kIGeneric,        // the statement's routine, over the image bytes
    kIEndProc,
    kIJump,
    kIJumpIfFalse,
    kINext,
    kISetResult,
    kIAssignParam,    // type: parameter kind, a: slot
    kIAssignGlobal,   // + type - 1
    kIAssignLocal = kIAssignGlobal + 7,
    kIAssignElement = kIAssignLocal + 7,
    kIRecord = kIAssignElement + 7,  // form: the record statement (record_statements.cpp)
    kICodeCount,
};

struct Instr {
    uint8_t code = kIGeneric;
    uint8_t type = 0;
    uint8_t n = 0;         // subscript count of an element store
    uint8_t form = 0;      // record statements: which one
    uint8_t m = 0;         // record statements: subscript count of an array field
    int32_t at = 0;        // image offset of the statement
    int32_t next = 0;      // offset after it (generic: where it ended last)
    int32_t target = 0;    // where a jump lands
    int32_t a = 0;         // variable, array or slot
    int32_t b = 0;         // record statements: field, or a copy's source
    const NExpr* value = nullptr;       // the expression
    const NExpr* subscripts = nullptr;  // an element store's subscripts, one number each
    const NExpr* fieldSubscripts = nullptr;  // record statements: an array field's subscripts
    Instr* follow = nullptr;  // the instruction at next, once known
    Instr* jump = nullptr;    // the instruction at target, once known
};

class DecodedCode {
public:
    // The instruction at an offset, decoded on first request.
    Instr* At(const Runtime& rt, int32_t offset) {
        Instr*& recent = recent_[uint32_t(offset) % kRecent];
        if (recent != nullptr && recent->at == offset) return recent;
        auto it = index_.find(offset);
        recent = it != index_.end() ? it->second : Decode(rt, offset);
        return recent;
    }
    void Clear();
    size_t InstructionCount() const { return instrs_.size(); }

private:
    Instr* Decode(const Runtime& rt, int32_t offset);
    std::deque<Instr> instrs_;
    std::deque<NExpr> exprs_;
    std::unordered_map<int32_t, Instr*> index_;
    // The instructions found last, by offset: procedure entries and the
    // statements after calls are asked for again and again.
    static constexpr uint32_t kRecent = 64;
    Instr* recent_[kRecent] = {};
};

} // namespace tarn
