// Counted loops and selections whose expressions are of any kind, read
// from their offsets by the evaluator; RESTORE.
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

namespace {

// A FOR bound, or a CASE bound by its offset and end: evaluated there; when
// its evaluation stops elsewhere than that end, the rest of the statement is
// the one decoded from where it stopped (DecodedCode::ForTail, CaseTail).
inline bool StoppedElsewhere(const Runtime& rt, int32_t end) { return rt.pos != end; }

} // namespace

// FOR: the start is evaluated, the loop recorded and the counter set, then
// the limit and the step are evaluated; a loop that does not run at all
// goes past its NEXT. Each bound is evaluated from its offset.
ByValue ForByValue(Runtime& rt, Instr* f) {
    const uint8_t scope = f->n, type = f->type;
    const int16_t index = int16_t(f->a);
    int first = 0;  // which bound f's first one is (0: the start)
    auto bound = [&](int k) {
        const CaseItem& b = f->cases[k - first];
        rt.pos = b.at;
        const double v = EvaluateNumber(rt);
        if (StoppedElsewhere(rt, b.end)) {
            f = rt.decoded.ForTail(rt, rt.pos, k + 1);
            first = k + 1;
        }
        return v;
    };
    const double start = bound(0);
    const size_t record = rt.forStack.size();
    rt.forStack.push_back(ForRecord{scope, type, index, 0, 0});
    rt.forStackUsed = true;
    if (IsNumericType(type)) {
        ScalarStore& store = CounterStore(rt, scope);
        StoreNumber(store.numbers, type, NumericVar(store, type, index), start);
    }
    const double limit = bound(1);
    const double step = bound(2);
    rt.forStack[record].limit = limit;
    rt.forStack[record].step = step;
    const bool skips = (step < 0 && start < limit) || (step > 0 && start > limit);
    if (skips) rt.forStack.pop_back();
    return {f, skips};
}

void SelectByValue(Runtime& rt, const Instr& in) {
    if (in.n >= kSelectLevels) ThrowLimit("SELECT nested deeper than 10 levels");
    rt.pos = in.a;
    rt.selectLevel = in.n;
    SelectLevel& s = rt.selectStack[in.n];
    if (Evaluate(rt) == Kind::String) {
        s.isString = true;
        s.text = rt.evalString;
    } else {
        s.isString = false;
        s.number = rt.evalNumber;
    }
}

int CompareText(const std::string& a, const std::string& b) {
    size_t n = a.size() < b.size() ? a.size() : b.size();
    // memcmp compares bytes as unsigned. When the common part is equal the shorter text comes
    // first, so "AB" stands before "ABC".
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

// The lower bound of a range whose upper bound is still to be evaluated.
struct RangeLow {
    double number = 0;
    std::string text;
};

} // namespace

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

// Every item is evaluated, in order, whether or not an earlier one matched.
ByValue CaseByValue(Runtime& rt, Instr* f) {
    const SelectLevel& s = rt.selectStack[size_t(rt.selectLevel)];
    const int count = f->n;
    bool matched = false;
    int read = 0;
    RangeLow low;
    // Goes on with the rest decoded from where an evaluation stopped.
    auto rest = [&](bool upper) {
        f = rt.decoded.CaseTail(rt, rt.pos, count, read, upper);
        return 0;
    };
    for (int k = 0; k < f->count;) {
        const CaseItem& item = f->cases[k++];
        if (item.literal & kCaseRest) {
            CaseBound(rt, item.upperAt, item.upperEnd, false);
            ++read;
            if (!matched) matched = InRange(rt, s, low.number, low.text);
            if (StoppedElsewhere(rt, item.upperEnd)) k = rest(false);
            continue;
        }
        CaseBound(rt, item.at, item.end, item.literal & kCaseLiteral);
        ++read;
        if (item.kind == kCaseEquals) {
            if (!matched) matched = EqualsSelection(rt, s);
        } else if (item.kind == kCaseIs) {
            if (!matched) matched = rt.evalNumber != 0;
        } else {
            low.number = rt.evalNumber;
            low.text = s.isString ? rt.evalString : std::string();
            if (StoppedElsewhere(rt, item.end)) {
                k = rest(true);
                continue;
            }
            CaseBound(rt, item.upperAt, item.upperEnd, item.literal & kCaseUpperLiteral);
            ++read;
            if (!matched) matched = InRange(rt, s, low.number, low.text);
            if (StoppedElsewhere(rt, item.upperEnd)) k = rest(false);
            continue;
        }
        if (StoppedElsewhere(rt, item.end)) k = rest(false);
    }
    return {f, matched};
}

void RestoreStatement(OperandCursor& ops) {
    Runtime& rt = ops.rt;
    int64_t target = int64_t(rt.dataStart) + ops.I32();
    rt.dataPointer = int32_t(target < 0 ? -1 : (target > rt.size ? rt.size : target));
}

} // namespace tarn
