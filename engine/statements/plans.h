// Statements decoded once. After a statement of the common kinds has run
// through its ordinary routine, its operands are decoded from the image
// bytes into a plan kept by the statement's offset: a numeric assignment, a
// loop's NEXT, JUMP, and a JUMPIFFALSE or SETRESULT whose expression is a
// compiled numbers-only one. Later runs take the plan instead of reading the
// bytes again. A plan does what the statement's routine does, in the same
// order: the same values, read positions, stores and faults.
#pragma once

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
    Next,
    Jump,
    JumpIfFalse,
    SetResult,
};

struct StatementPlan {
    PlanKind kind = PlanKind::None;
    uint8_t type = 0;       // the assigned variable's type
    int32_t index = 0;      // the assigned variable
    int32_t exprStart = 0;  // where the expression stream starts
    int32_t next = 0;       // read position after the statement
    int32_t target = 0;     // where a jump lands, already bounded by the image end
    const CompiledExpr* expr = nullptr;
};

class StatementCache {
public:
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
