// Jumps, counted loops, GOSUB, selections and RESTORE.
#include "engine/codes/opcodes.h"
#include "engine/errors.h"
#include "engine/expressions/evaluator.h"
#include "engine/expressions/values.h"
#include "engine/statements/decoded.h"
#include "engine/statements/keyword_operands.h"
#include "engine/statements/loops.h"
#include "engine/statements/statements.h"

#include <cstring>

namespace tarn {

void JumpIfFalseStatement(Runtime& rt) {
    Evaluate(rt);
    int32_t distance = rt.I32();
    if (rt.evalNumber == 0) rt.Jump(distance);
}

namespace {

// FOR: the start is evaluated, the loop recorded and the counter set, then
// the limit and the step are evaluated; a loop that does not run at all
// goes past its NEXT. Decoded (bounds given), each bound is evaluated from
// its offset while the evaluations end where the decoder found their ends;
// from there on, and without bounds, the operands are read from the bytes.
ForResult ForLoop(Runtime& rt, uint8_t scope, uint8_t type, int16_t index, const CaseItem* bounds) {
    bool decoded = bounds != nullptr;
    auto bound = [&](int k) {
        if (decoded) rt.pos = bounds[k].at;
        const double v = EvaluateNumber(rt);
        if (decoded && rt.pos != bounds[k].end) decoded = false;
        return v;
    };
    double start = bound(0);
    size_t record = rt.forStack.size();
    rt.forStack.push_back(ForRecord{scope, type, index, 0, 0});
    rt.forStackUsed = true;
    if (IsNumericType(type)) {
        ScalarStore& store = CounterStore(rt, scope);
        StoreNumber(store.numbers, type, NumericVar(store, type, index), start);
    }
    double limit = bound(1);
    double step = bound(2);
    rt.forStack[record].limit = limit;
    rt.forStack[record].step = step;
    const bool skips = (step < 0 && start < limit) || (step > 0 && start > limit);
    if (decoded) {
        if (skips) rt.forStack.pop_back();
        return skips ? ForResult::Skips : ForResult::Runs;
    }
    int32_t distance = rt.I32();
    if (skips) {
        rt.forStack.pop_back();
        rt.Jump(distance);
    }
    return ForResult::Elsewhere;
}

} // namespace

void ForStatement(Runtime& rt) {
    uint8_t scope = rt.U8();
    uint8_t type = rt.U8();
    int16_t index = rt.I16();
    ForLoop(rt, scope, type, index, nullptr);
}

ForResult ForByValue(Runtime& rt, const Instr& in) {
    return ForLoop(rt, in.n, in.type, int16_t(in.a), in.cases);
}

void NextStatement(Runtime& rt) {
    int32_t distance = rt.I32();
    const int64_t target = int64_t(rt.pos) + distance;
    if (StepLoop(rt)) rt.MoveTo(target);
}

void ExitForStatement(Runtime& rt) {
    rt.Jump(rt.I32());
    if (!rt.forStack.empty()) rt.forStack.pop_back();
}

void GosubStatement(Runtime& rt) {
    int32_t distance = rt.I32();
    if (rt.gosubCount >= kGosubLevels) ThrowLimit("GOSUB nested deeper than 101 levels");
    rt.gosubStack[size_t(rt.gosubCount++)] = rt.pos;
    rt.Jump(distance);
}

void ReturnStatement(Runtime& rt) {
    if (rt.gosubCount == 0) ThrowLimit("RETURN without GOSUB");
    rt.MoveTo(rt.gosubStack[size_t(--rt.gosubCount)]);
}

// The selection of a level: the value at the read position, kept as it
// came, text or number.
static void SelectValue(Runtime& rt, uint8_t level) {
    rt.selectLevel = level;
    SelectLevel& s = rt.selectStack[level];
    if (Evaluate(rt) == Kind::String) {
        s.isString = true;
        s.text = rt.evalString;
    } else {
        s.isString = false;
        s.number = rt.evalNumber;
    }
}

void SelectStatement(Runtime& rt) {
    uint8_t level = rt.U8();
    if (level >= kSelectLevels) ThrowLimit("SELECT nested deeper than 10 levels");
    SelectValue(rt, level);
}

void SelectByValue(Runtime& rt, const Instr& in) {
    rt.pos = in.a;
    SelectValue(rt, in.n);
}

int CompareText(const std::string& a, const std::string& b) {
    size_t n = a.size() < b.size() ? a.size() : b.size();
    int c = n ? std::memcmp(a.data(), b.data(), n) : 0;
    if (c != 0) return c;
    return a.size() < b.size() ? -1 : (a.size() > b.size() ? 1 : 0);
}

namespace {

// One CASE item against the selection, on the value just evaluated: its
// only bound, or the upper bound of a range whose lower one is given.
bool EqualsSelection(const Runtime& rt, const SelectLevel& s) {
    return s.isString ? rt.evalString == s.text : rt.evalNumber == s.number;
}
bool InRange(const Runtime& rt, const SelectLevel& s, double lowNumber, const std::string& lowText) {
    if (s.isString) return CompareText(s.text, lowText) >= 0 && CompareText(s.text, rt.evalString) <= 0;
    return lowNumber <= s.number && s.number <= rt.evalNumber;
}

// The lower bound of a range whose upper bound is still to be read.
struct RangeLow {
    double number;
    std::string text;
};

// CASE items read from the bytes at the read position, `read` of the
// `count` expressions being read already, and then the distance: a CASE
// that does not match goes there. Returns whether it matched.
bool CaseFromBytes(Runtime& rt, const SelectLevel& s, int count, int read, bool matched, const RangeLow* low) {
    if (low != nullptr) {
        rt.U8();  // not used
        Evaluate(rt);
        ++read;
        if (!matched) matched = InRange(rt, s, low->number, low->text);
    }
    while (read < count && !rt.AtEnd()) {
        uint8_t kind = rt.U8();
        Evaluate(rt);
        ++read;
        if (kind == kCaseEquals) {
            if (!matched) matched = EqualsSelection(rt, s);
        } else if (kind == kCaseIs) {
            if (!matched) matched = rt.evalNumber != 0;
        } else {
            const RangeLow bound{rt.evalNumber, s.isString ? rt.evalString : std::string()};
            rt.U8();  // not used
            Evaluate(rt);
            ++read;
            if (!matched) matched = InRange(rt, s, bound.number, bound.text);
        }
    }
    int32_t distance = rt.I32();
    if (!matched) rt.Jump(distance);
    return matched;
}

} // namespace

void CaseStatement(Runtime& rt) {
    int count = rt.U8();
    CaseFromBytes(rt, rt.selectStack[size_t(rt.selectLevel)], count, 0, false, nullptr);
}

// A CASE bound: evaluated from its offset, or, when it is one text literal,
// left as its evaluation leaves it (the nesting level checked, the text and
// no number) without running the evaluator.
static void CaseBound(Runtime& rt, int32_t at, int32_t end, bool literal) {
    if (literal) {
        rt.EnterLevel();
        --rt.nesting;
        rt.evalNumber = 0;
        rt.evalString.assign(reinterpret_cast<const char*>(rt.code + at + 4), size_t(end - at - 5));
        rt.pos = end;
        return;
    }
    rt.pos = at;
    Evaluate(rt);
}

CaseResult CaseByValue(Runtime& rt, const Instr& in) {
    const SelectLevel& s = rt.selectStack[size_t(rt.selectLevel)];
    bool matched = false;
    int read = 0;
    for (int k = 0; k < in.count; ++k) {
        const CaseItem& item = in.cases[k];
        CaseBound(rt, item.at, item.end, item.literal & kCaseLiteral);
        ++read;
        // An evaluation that stopped reading elsewhere than the item's end
        // (a block run after a call): the rest is read from where it stopped.
        if (rt.pos != item.end) {
            if (item.kind == kCaseEquals) {
                if (!matched) matched = EqualsSelection(rt, s);
            } else if (item.kind == kCaseIs) {
                if (!matched) matched = rt.evalNumber != 0;
            } else {
                const RangeLow bound{rt.evalNumber, s.isString ? rt.evalString : std::string()};
                CaseFromBytes(rt, s, in.n, read, matched, &bound);
                return CaseResult::Elsewhere;
            }
            CaseFromBytes(rt, s, in.n, read, matched, nullptr);
            return CaseResult::Elsewhere;
        }
        if (item.kind == kCaseEquals) {
            if (!matched) matched = EqualsSelection(rt, s);
        } else if (item.kind == kCaseIs) {
            if (!matched) matched = rt.evalNumber != 0;
        } else {
            const RangeLow bound{rt.evalNumber, s.isString ? rt.evalString : std::string()};
            CaseBound(rt, item.upperAt, item.upperEnd, item.literal & kCaseUpperLiteral);
            ++read;
            if (!matched) matched = InRange(rt, s, bound.number, bound.text);
            if (rt.pos != item.upperEnd) {
                CaseFromBytes(rt, s, in.n, read, matched, nullptr);
                return CaseResult::Elsewhere;
            }
        }
    }
    return matched ? CaseResult::Matched : CaseResult::NotMatched;
}

void RestoreStatement(OperandCursor& ops) {
    Runtime& rt = ops.rt;
    int64_t target = int64_t(rt.dataStart) + ops.I32();
    rt.dataPointer = int32_t(target < 0 ? -1 : (target > rt.size ? rt.size : target));
}

} // namespace tarn
