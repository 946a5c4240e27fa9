// Statements decoded once. After a statement of the common kinds has run
// through its ordinary routine, its operands are decoded from the image
// bytes into a plan kept by the statement's offset: a numeric assignment to
// a variable or an array element, a loop's NEXT, JUMP, and a JUMPIFFALSE or
// SETRESULT whose expression is a compiled numbers-only one. Later runs take
// the plan instead of reading the bytes again. A plan does what the statement's routine does, in the same
// order: the same values, read positions, stores and faults.
#pragma once

#include "engine/codes/opcodes.h"

#include <cstddef>
#include <cstdint>
#include <deque>
#include <vector>

namespace tarn {

class Runtime;
struct CompiledExpr;

enum class PlanKind : uint8_t {
    None,               // decoded once and found not to fit a plan
    AssignDouble,       // ASSIGN to a global DOUBLE
    AssignNumber,       // ASSIGN to a global of another numeric type
    AssignLocalNumber,  // ASSIGNLOCAL to a numeric local
    AssignElement,      // ASSIGNELEMENT to an element of a numeric array
    Next,
    Jump,
    JumpIfFalse,
    SetResult,
};

struct StatementPlan {
    PlanKind kind = PlanKind::None;
    uint8_t type = 0;       // the assigned variable's type
    int32_t index = 0;      // the assigned variable, or array number
    int32_t exprStart = 0;  // where the expression stream starts
    int32_t next = 0;       // read position after the statement
    int32_t target = 0;     // where a jump lands, already bounded by the image end
    const CompiledExpr* expr = nullptr;
    // AssignElement: the subscript streams, the first at subscriptStart and
    // each of the others where the one before it ends.
    uint8_t subscriptCount = 0;
    // The expression starts with the assigned element itself, which is then
    // read once (see RunElementUpdate).
    bool update = false;
    int32_t subscriptStart = 0;
    const CompiledExpr* subscripts[5] = {};
};

class StatementCache {
public:
    // The statements that may have a plan: the executor asks Learn about
    // these only.
    static bool Decodes(const uint8_t* code, int32_t start) {
        switch (code[start]) {
            case kOpAssign:
            case kOpAssignLocal:
            case kOpAssignElement:
            case kOpSetResult: return true;
            case kOpKeyword: {
                const uint8_t sub = code[start + 1];
                return sub == kSubNext || sub == kSubJump || sub == kSubJumpIfFalse;
            }
            default: return false;
        }
    }
    const StatementPlan* Find(int32_t offset) const {
        return uint32_t(offset) < index_.size() ? index_[size_t(offset)] : nullptr;
    }
    // Decodes the statement at start, which has just run to its end through
    // its ordinary routine. Leaves nothing when the statement's expression
    // has no compiled form yet, so that a later run tries again.
    void Learn(const Runtime& rt, int32_t start);
    void Clear();

private:
    void Keep(const Runtime& rt, int32_t start, const StatementPlan& plan);

    std::vector<const StatementPlan*> index_;  // by image offset
    std::deque<StatementPlan> plans_;
};

} // namespace tarn
