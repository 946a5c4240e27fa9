/*
 * Turns a statement that has already run into a StatementPlan filed under its image offset, so
 * that a later run need not decode the bytes. Learn picks the layout by opcode, takes the compiled
 * expressions from rt.expressions and passes the plan to Keep. A plan of kind None is also kept
 * and stops further attempts, whereas an early return keeps nothing and leaves the offset open.
 * Plans only point to the compiled expressions, so they must not be used after those are gone.
 */
#include "engine/statements/plans.h"

#include "engine/codes/opcodes.h"
#include "engine/codes/types.h"
#include "engine/expressions/evaluator.h"
#include "engine/runtime.h"

#include <cstring>

namespace tarn {

namespace {

// memcpy is used because operands lie at arbitrary, possibly unaligned offsets. The caller must
// make sure that four bytes are there.
int32_t ReadI32(const Runtime& rt, int32_t at) {
    uint32_t v;
    std::memcpy(&v, rt.code + at, 4);
    return int32_t(v);
}

// Where a relative jump read up to `from` lands, as Runtime::Jump moves:
// past the end stays at the end. False for a jump before the image start,
// which is a fault the ordinary routine reports.
bool JumpTarget(const Runtime& rt, int32_t from, int32_t& target) {
    // The displacement is the four bytes just before `from` and counts from `from`: with from 106,
    // a displacement of -6 lands at 100. In an image of 200 bytes, 500 would give 606 and is held
    // at 200.
    int64_t t = int64_t(from) + ReadI32(rt, from - 4);
    if (t < 0) return false;
    target = t > rt.size ? rt.size : int32_t(t);
    return true;
}

} // namespace

void StatementCache::Learn(const Runtime& rt, int32_t start) {
    if (start < 0 || int64_t(start) + 2 > rt.size) return;
    if (Find(start) != nullptr) return;
    StatementPlan plan;
    // The expression stream at `at`, when it has a numbers-only compiled form.
    // False when it has none yet: nothing is kept, a later run tries again.
    auto numbers = [&](int32_t at) {
        const CompiledExpr* c = rt.expressions.Find(at);
        if (c == nullptr) return false;
        // A compiled expression that is not numeric leaves plan.expr null but still returns true,
        // so the plan is kept as None.
        if (c->numeric) {
            plan.exprStart = at;
            plan.expr = c;
        }
        return true;
    };
    const uint8_t op = rt.code[start];
    if (op == kOpAssign || op == kOpAssignLocal) {
        if (int64_t(start) + 4 >= rt.size) return;
        plan.type = rt.code[start + 1];
        // Low byte first, then sign: 2C 01 is 300, FE FF is -2.
        plan.index = int16_t(uint16_t(rt.code[start + 2] | rt.code[start + 3] << 8));
        if (!numbers(start + 4)) return;
        if (plan.expr != nullptr && IsNumericType(plan.type)) {
            plan.next = plan.expr->end;
            plan.kind = op == kOpAssignLocal ? PlanKind::AssignLocalNumber
                        : plan.type == kDouble ? PlanKind::AssignDouble
                                               : PlanKind::AssignNumber;
        }
    } else if (op == kOpAssignElement) {
        // type, array number, subscript count, the subscripts, the value
        if (int64_t(start) + 5 >= rt.size) return;
        plan.type = rt.code[start + 1];
        plan.index = int16_t(uint16_t(rt.code[start + 2] | rt.code[start + 3] << 8));
        const int count = rt.code[start + 4];
        // plan.subscripts has room for five; any other count keeps the kind None.
        if (IsNumericType(plan.type) && count >= 1 && count <= 5) {
            int32_t at = start + 5;
            for (int j = 0; j < count; ++j) {
                const CompiledExpr* c = rt.expressions.Find(at);
                // Not compiled yet, so nothing is kept. A subscript that is compiled but not
                // numeric sets at to -1 instead, which ends in a kept None.
                if (c == nullptr) return;
                if (!c->numeric) {
                    at = -1;
                    break;
                }
                plan.subscripts[j] = c;
                at = c->end;
            }
            if (at >= 0) {
                if (!numbers(at)) return;
                if (plan.expr != nullptr) {
                    plan.subscriptCount = uint8_t(count);
                    plan.subscriptStart = start + 5;
                    plan.update = ElementUpdateForm(rt, plan.type, plan.index, start + 4, at, at) != nullptr;
                    plan.next = plan.expr->end;
                    plan.kind = PlanKind::AssignElement;
                }
            }
        }
    } else if (op == kOpSetResult) {
        if (!numbers(start + 1)) return;
        if (plan.expr != nullptr) {
            plan.next = plan.expr->end;
            plan.kind = PlanKind::SetResult;
        }
    } else if (op == kOpKeyword) {
        const uint8_t sub = rt.code[start + 1];
        if (sub == kSubNext || sub == kSubJump) {
            // Opcode, sub-opcode and a four-byte displacement: a statement at 100 ends at 106.
            plan.next = start + 6;
            // The size test must come first, since JumpTarget reads the four bytes before
            // plan.next.
            if (plan.next <= rt.size && JumpTarget(rt, plan.next, plan.target))
                plan.kind = sub == kSubNext ? PlanKind::Next : PlanKind::Jump;
        } else if (sub == kSubJumpIfFalse) {
            if (!numbers(start + 2)) return;
            if (plan.expr != nullptr) {
                // The displacement follows the condition's expression, hence the 4 added to its
                // end.
                plan.next = plan.expr->end + 4;
                if (plan.next <= rt.size && JumpTarget(rt, plan.next, plan.target)) plan.kind = PlanKind::JumpIfFalse;
            }
        } else {
            return;
        }
    } else {
        return;
    }
    Keep(rt, start, plan);
}

void StatementCache::Keep(const Runtime& rt, int32_t start, const StatementPlan& plan) {
    // One pointer for each image byte, allocated when the first plan is kept.
    if (index_.size() != size_t(rt.size)) index_.assign(size_t(rt.size), nullptr);
    // A deque's push_back does not move existing elements, so the pointers in index_ stay valid; a
    // vector would break them when it grows.
    plans_.push_back(plan);
    index_[size_t(start)] = &plans_.back();
}

void StatementCache::Clear() {
    index_.clear();
    plans_.clear();
}

} // namespace tarn
