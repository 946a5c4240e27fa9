// Jumps, counted loops, GOSUB, selections and RESTORE.
#include "engine/codes/opcodes.h"
#include "engine/errors.h"
#include "engine/expressions/evaluator.h"
#include "engine/expressions/values.h"
#include "engine/statements/loops.h"
#include "engine/statements/statements.h"

#include <cstring>

namespace tarn {

void JumpIfFalseStatement(Runtime& rt) {
    Evaluate(rt);
    int32_t distance = rt.I32();
    if (rt.evalNumber == 0) rt.Jump(distance);
}

void ForStatement(Runtime& rt) {
    uint8_t scope = rt.U8();
    uint8_t type = rt.U8();
    int16_t index = rt.I16();
    double start = EvaluateNumber(rt);
    size_t record = rt.forStack.size();
    rt.forStack.push_back(ForRecord{scope, type, index, 0, 0});
    rt.forStackUsed = true;
    if (IsNumericType(type)) {
        ScalarStore& store = CounterStore(rt, scope);
        StoreNumber(store.numbers, type, NumericVar(store, type, index), start);
    }
    double limit = EvaluateNumber(rt);
    double step = EvaluateNumber(rt);
    rt.forStack[record].limit = limit;
    rt.forStack[record].step = step;
    int32_t distance = rt.I32();
    if ((step < 0 && start < limit) || (step > 0 && start > limit)) {
        rt.forStack.pop_back();
        rt.Jump(distance);
    }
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

void SelectStatement(Runtime& rt) {
    uint8_t level = rt.U8();
    if (level >= kSelectLevels) ThrowLimit("SELECT nested deeper than 10 levels");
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

int CompareText(const std::string& a, const std::string& b) {
    size_t n = a.size() < b.size() ? a.size() : b.size();
    int c = n ? std::memcmp(a.data(), b.data(), n) : 0;
    if (c != 0) return c;
    return a.size() < b.size() ? -1 : (a.size() > b.size() ? 1 : 0);
}

void CaseStatement(Runtime& rt) {
    int count = rt.U8();
    const SelectLevel& s = rt.selectStack[size_t(rt.selectLevel)];
    bool matched = false;
    int read = 0;
    while (read < count && !rt.AtEnd()) {
        uint8_t kind = rt.U8();
        Evaluate(rt);
        ++read;
        if (kind == kCaseEquals) {
            if (!matched) matched = s.isString ? rt.evalString == s.text : rt.evalNumber == s.number;
        } else if (kind == kCaseIs) {
            if (!matched) matched = rt.evalNumber != 0;
        } else {
            double lowNumber = rt.evalNumber;
            std::string lowText = s.isString ? rt.evalString : std::string();
            rt.U8();  // not used
            Evaluate(rt);
            ++read;
            if (!matched) {
                if (s.isString)
                    matched = CompareText(s.text, lowText) >= 0 && CompareText(s.text, rt.evalString) <= 0;
                else
                    matched = lowNumber <= s.number && s.number <= rt.evalNumber;
            }
        }
    }
    int32_t distance = rt.I32();
    if (!matched) rt.Jump(distance);
}

void RestoreStatement(Runtime& rt) {
    int64_t target = int64_t(rt.dataStart) + rt.I32();
    rt.dataPointer = int32_t(target < 0 ? -1 : (target > rt.size ? rt.size : target));
}

} // namespace tarn
