// Decoded code: statements decoded once, when the executor first reaches
// them, into instructions with their operands already read and typed.
//
// A statement is decoded at the offset the executor arrives at, whatever
// that offset is: the start of a stream, a jump target, or a place inside
// another statement's bytes, and read through the code tables' decoder.
// Statements of the common kinds (numeric stores to globals, locals,
// parameters and array elements, the function result, jumps, conditional
// jumps, FOR, NEXT, EXIT FOR, GOSUB, RETURN, SELECT, CASE, END SELECT and
// CALL with value arguments) become typed instructions whose numeric
// expressions are decoded into operations on a stack of numbers, or, when
// they are short, kept in the instruction itself. The control statements
// are always decoded: with expressions of any kind each is evaluated from
// its offset, and bytes cut short by the image's end read as zeros, as the
// runtime reads them; a SELECT level out of range and a jump to before the
// image fail when they are reached. The keyword statements of the long
// tail (console, system, files and printer, screen and messages, native
// calls, DIM, REDIM, RESTORE, SORT, FILLARRAY) become one keyword
// instruction holding their family's routine and the decoded code of each
// expression operand (keyword_operands.h). Stores whose value is not
// numbers only (texts, fixed-length texts, VARIANTs, numbers of text
// expressions) to globals, locals, parameters and elements, the function
// result of such a value, EXITPROC and END become instructions of their own
// (value_stores.cpp), the value found once at its offset. Every other
// statement whose bytes do not decode (a truncated operand, a malformed
// stream) becomes a generic instruction that runs the statement's
// routine over the image bytes; a malformed statement therefore fails when
// it is reached, with the routine's message. Decoding reads the image only
// through bounded reads, and decodes
// only what runs, so its memory follows the code reached.
#pragma once

#include "engine/codes/operands.h"
#include "engine/expressions/numbers.h"
#include "engine/statements/call_args.h"

#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <unordered_map>
#include <vector>

namespace tarn {

class Runtime;
struct ObjectCode;
struct ExprCode;
struct RecordCode;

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
    kIFor,            // type: counter type, n: scope, a: counter; value, limit, step
    kIExitFor,
    kIGosub,
    kIReturn,
    kISelect,         // n: level; value
    kICase,           // cases: the items; target: where an unmatched CASE goes
    kIEndSelect,
    kICall,           // a: procedure address; args: the argument values, one per slot
    kIAssignGlobal,   // + type - 1
    kIAssignLocal = kIAssignGlobal + 7,
    kIAssignElement = kIAssignLocal + 7,
    kIRecord = kIAssignElement + 7,  // form: the record statement (record_statements.cpp)
    // JumpIfFalse on a comparison of one value with a literal (quick.left,
    // quick.right): one code per operator, = <> > < >= <=.
    kIJumpUnlessEq,
    kIJumpUnlessNe,
    kIJumpUnlessGt,
    kIJumpUnlessLt,
    kIJumpUnlessGe,
    kIJumpUnlessLe,
    // SELECT and CASE whose expressions are not numbers only (texts, calls
    // of built-ins): each read from its offset by the evaluator.
    kISelectValue,    // n: level; a: the value's offset
    kICaseValue,      // n: the count byte; cases: the items with their offsets
    kIForValue,       // as kIFor; cases[0..2]: the offsets and ends of start, limit and step
    kIObject,         // an object statement (opcode 8 or 29), decoded when first run (object_code.h)
    // A NEXT not run yet (it becomes kINext or kINextLoop when it first runs).
    kINextFirst,
    // A NEXT whose loop body is numeric stores only: value holds the body
    // and the NEXT as one stream of numbers (RunLoop), run while the loop
    // goes on.
    kINextLoop,
    kIPrint,          // PRINT: item: its expression, found when first run; a: where that starts
    // A keyword statement of the long tail (console, system, file, printer,
    // screen, native calls, declarations); n: its sub-opcode, keyword: its
    // routine and operands (keyword_operands.h).
    kIKeyword,
    // A conditional jump on a value of any kind: a: the value's offset, b: its
    // end (-1: only its evaluation tells).
    kIJumpIfFalseValue,
    // Where a jump to an offset before the image lands: the jump fails there
    // (at: that offset).
    kIJumpOutside,
    // As kIJumpUnlessEq ... kIJumpUnlessLe, on a parameter read as it is
    // (quick.left is kQParamAsIs) from a slot below kSlotsPerFrame, and the
    // function result set to one.
    kIJumpUnlessEqParam,
    kIJumpUnlessNeParam,
    kIJumpUnlessGtParam,
    kIJumpUnlessLtParam,
    kIJumpUnlessGeParam,
    kIJumpUnlessLeParam,
    kISetResultParam,
    kICallArgs,       // CALL, CALLADDRESS and their variable-list forms with arguments of any kind: call (call_args.h)
    // A store of a value of any kind (value_stores.cpp): form: which store
    // (below), type: the variable's type or the parameter kind (an array's
    // element type), a: its index, slot or array, b: the value's offset,
    // item: its code, once found; an element's subscripts in subscripts (n
    // of them) when they are numbers only.
    kIValueStore,
    kIExitProc,
    kIEnd,
    kICodeCount,
};

// The stores of kIValueStore.
enum : uint8_t { kStoreGlobal, kStoreLocal, kStoreElement, kStoreParam, kStoreParamElement, kStoreResult };

// A short numeric expression run inside its statement: one value (a
// literal, a numeric variable, local or parameter), or one operator on a
// value and a literal or a second value. Anything longer runs as NExpr.
struct QuickValue {
    uint8_t kind = 0;   // how it is read: one of the codes below
    uint8_t type = 0;   // numeric type, or the parameter kind
    int32_t index = 0;
    double value = 0;   // the literal
};
// A literal; a global or a local of each numeric type (+ type - 1); a
// parameter read as it is (SINGLE, DOUBLE) or rounded to its kind.
enum : uint8_t { kQLiteral, kQGlobal, kQLocal = kQGlobal + 7, kQParamAsIs = kQLocal + 7, kQParam };
struct Quick {
    uint8_t form = 0;   // kQNone, kQOne, kQTwo
    uint8_t op = 0;     // kNAdd ... kNBinary, or kNModWhole (right: the divisor's whole value)
    uint8_t token = 0;  // operator token of a comparison or another binary operator
    QuickValue left, right;
};
enum : uint8_t { kQNone, kQOne, kQTwo };

// One item of a CASE: kind (equals, IS, or a range with its upper bound),
// as numbers, or (kICaseValue) by the offsets of its expressions and their ends.
struct CaseItem {
    uint8_t kind = 0;
    // The bounds that are one text literal (LIT, its type, length and text,
    // then the end byte): kCaseLiteral, kCaseUpperLiteral.
    uint8_t literal = 0;
    const NExpr* value = nullptr;
    const NExpr* upper = nullptr;
    int32_t at = 0, end = 0;
    int32_t upperAt = 0, upperEnd = 0;
};
// kCaseRest: the item is the upper bound of a range whose lower bound was
// evaluated before (the first item of a CASE's rest; its bound at upperAt).
// An end of -1: the expression does not decode, and only its evaluation
// tells where it ends (nothing of the statement is decoded after it).
enum : uint8_t { kCaseLiteral = 1, kCaseUpperLiteral = 2, kCaseRest = 4 };

// A keyword statement of the long tail, decoded once through the code
// tables: its family's routine, and its expression operands in stream
// order, each by its offset and its code (found when first run). Its
// bytes (markers, types, indexes) are read where they stand.
class OperandCursor;
using KeywordRoutine = void (*)(OperandCursor& ops, uint8_t sub);
struct KeywordOperand {
    int32_t at = 0;
    const ExprCode* code = nullptr;
};
struct KeywordCode {
    KeywordRoutine routine = nullptr;
    std::vector<KeywordOperand> exprs;
};

struct Instr {
    uint8_t code = kIGeneric;
    uint8_t type = 0;
    uint8_t n = 0;         // subscript count of an element store
    uint8_t form = 0;      // record statements: which one; a value store: which store
    uint8_t m = 0;         // record statements: subscript count of an array field
    int32_t at = 0;        // image offset of the statement
    int32_t next = 0;      // offset after it (generic: where it ended last)
    int32_t target = 0;    // where a jump lands
    int32_t a = 0;         // variable, array or slot
    int32_t b = 0;         // record statements: field, or a copy's source; a value store: the value's offset
    const NExpr* value = nullptr;       // the expression (kINextLoop: the loop's stream)
    const NExpr* subscripts = nullptr;  // an element store's subscripts, one number each
    const NExpr* fieldSubscripts = nullptr;  // record statements: an array field's subscripts
    Quick quick;                        // the expression, when it is short
    Quick index;                        // an element store's one subscript, when it is short
    Instr* follow = nullptr;  // the instruction at next, once known
    Instr* jump = nullptr;    // the instruction at target, once known
    // FOR's limit and step; a call's arguments; a CASE's items.
    const NExpr* limit = nullptr;
    const NExpr* step = nullptr;
    const NExpr* const* args = nullptr;
    const CaseItem* cases = nullptr;
    uint8_t count = 0;        // arguments or CASE items
    Instr* entry = nullptr;   // a called procedure's first instruction, once known
    ObjectCode* object = nullptr;  // an object statement's decoded form, once run
    const ExprCode* item = nullptr;  // PRINT, a value store: the expression's code, once run
    const RecordCode* record = nullptr;  // a record statement of the general form, once run
    KeywordCode* keyword = nullptr;  // kIKeyword: its routine and operands
    CallArgs* call = nullptr;        // kICallArgs: the decoded address and arguments
};

class DecodedCode {
public:
    // The instruction at an offset, decoded on first request.
#if TARN_COMPUTED_GOTO
    [[gnu::always_inline]]
#endif
    Instr* At(const Runtime& rt, int32_t offset) {
        Instr*& recent = recent_[uint32_t(offset) % kRecent];
        if (recent != nullptr && recent->at == offset) return recent;
        auto it = index_.find(offset);
        recent = it != index_.end() ? it->second : Decode(rt, offset);
        return recent;
    }
    void Clear();
    // Called when a NEXT goes back to its body for the first time: makes
    // it a kINextLoop when the body is numeric stores only, else a kINext.
    void FuseLoop(const Runtime& rt, Instr& next);
    // The rest of a control statement read from where an evaluation in it
    // stopped, when that is elsewhere than the end found when it was decoded
    // (a block run after a call, bytes that do not decode as an expression):
    // decoded there, once per place, as the statement's own bytes are.
    // FOR: the bounds from `bound` (1 or 2) on, then the distance.
    Instr* ForTail(const Runtime& rt, int32_t at, int bound);
    // CASE of `count` expressions, `read` of them evaluated: the items left,
    // the first one the upper bound of a range when `upper`, then the distance.
    Instr* CaseTail(const Runtime& rt, int32_t at, int count, int read, bool upper);
    // A conditional jump's distance.
    Instr* JumpTail(const Runtime& rt, int32_t at);
    size_t InstructionCount() const { return instrs_.size(); }
    // The decoded object statements the instructions point to.
    std::deque<std::shared_ptr<ObjectCode>> objectCodes;
    // The record statements of the general form (record_statements.cpp).
    std::deque<std::shared_ptr<RecordCode>> recordCodes;
    // Decoded object code by offset and kind (object_code.h): property reads
    // and statements reached with their member code read, by the offset of
    // their operands; the heads of object-array element reads, by the offset
    // of their class byte.
    const ObjectCode* FindObjectCode(int32_t at, uint8_t statement) {
        RecentObject& r = recentObjects_[uint32_t(at) % kRecentObjects];
        if (r.code != nullptr && r.at == at && r.statement == statement) return r.code;
        auto& kept = objectCodesAt_[statement];
        auto it = kept.find(at);
        if (it == kept.end()) return nullptr;
        r = RecentObject{at, statement, it->second.get()};
        return r.code;
    }
    const ObjectCode* KeepObjectCode(int32_t at, uint8_t statement, std::shared_ptr<ObjectCode> code) {
        const ObjectCode* made = code.get();
        objectCodesAt_[statement][at] = std::move(code);
        recentObjects_[uint32_t(at) % kRecentObjects] = RecentObject{at, statement, made};
        return made;
    }

private:
    Instr* Decode(const Runtime& rt, int32_t offset);
    bool Typed(const Runtime& rt, Instr& in);
    // Control statements whose expressions are not numbers only, or whose
    // bytes do not decode whole, as their routines read them.
    bool ControlAsRead(const Runtime& rt, Instr& in, uint8_t sub);
    Instr* KeepTail(uint64_t key, Instr&& tail);
    std::unordered_map<uint64_t, Instr*> tails_;
    // A call statement with arguments of any kind (call_args.cpp).
    bool CallArgsDecoded(const Runtime& rt, Instr& in);
    // Kept apart, each in its own block, so that the code's pointers to
    // them stay valid (and nothing is allocated before a call is decoded).
    std::vector<std::unique_ptr<CallArgs>> callArgs_;
    Decoded scratch_;  // the table decoder's fields of the statement decoded last
    std::deque<Instr> instrs_;
    std::deque<NExpr> exprs_;
    std::deque<std::vector<const NExpr*>> argLists_;
    std::deque<std::vector<CaseItem>> caseLists_;
    std::deque<KeywordCode> keywordCodes_;
    std::unordered_map<int32_t, Instr*> index_;
    // The instructions found last, by offset: procedure entries and the
    // statements after calls are asked for again and again.
    static constexpr uint32_t kRecent = 64;
    Instr* recent_[kRecent] = {};
    std::unordered_map<int32_t, std::shared_ptr<ObjectCode>> objectCodesAt_[3];
    struct RecentObject {
        int32_t at = -1;
        uint8_t statement = 0;
        const ObjectCode* code = nullptr;
    };
    static constexpr uint32_t kRecentObjects = 32;
    RecentObject recentObjects_[kRecentObjects];
};

} // namespace tarn
