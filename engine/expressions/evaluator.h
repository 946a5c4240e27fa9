// The expression evaluator: postfix streams over a number stack and a string
// stack, with a value kind that follows the last value produced.
#pragma once

#include "engine/errors.h"
#include "engine/expressions/values.h"
#include "engine/runtime.h"

#include <string>
#include <string_view>

namespace tarn {

enum class Kind : uint8_t { String = 0, Number = 1 };

inline constexpr int kEvalStackSize = 8;

// The stacks of one evaluation, handed to built-ins, property reads and the
// other tokens that push a value of their own.
struct EvalStacks {
    double* numbers;
    std::string* strings;
    int numberCount = 0;
    int stringCount = 0;
    bool isString = true;      // the value kind
    double& resultNumber;      // the caller's result places
    std::string& resultString;
    // The decoded argument streams of the built-in being called, for its
    // argument reader (taken by it, so nested calls do not see them).
    const ArgCodes* args = nullptr;

    void PushNumber(double v) {
        if (__builtin_expect(numberCount >= kEvalStackSize, 0)) StackFull();
        numbers[numberCount++] = v;
        isString = false;
    }
    void PushString(std::string_view s) {
        if (__builtin_expect(stringCount >= kEvalStackSize, 0)) StackFull();
        strings[stringCount++].assign(s.data(), s.size());
        isString = true;
    }
    void PushString(std::string&& s) {
        if (__builtin_expect(stringCount >= kEvalStackSize, 0)) StackFull();
        strings[stringCount++] = std::move(s);
        isString = true;
    }
    [[noreturn]] static void StackFull();
    // The caller's context is string when the kind is string and a string is stacked.
    bool StringContext() const { return isString && stringCount > 0; }
};

// Reads one expression stream at the read position, up to and including its
// end byte, leaving the value in the result places. Returns the value kind.
Kind Evaluate(Runtime& rt, double& number, std::string& text);

inline Kind Evaluate(Runtime& rt) { return Evaluate(rt, rt.evalNumber, rt.evalString); }

// The same for the decoded stream c, which starts at the read position.
Kind EvaluateCode(Runtime& rt, const ExprCode* c, double& number, std::string& text);

// The number of the decoded stream c at the read position.
inline double EvaluateCodeNumber(Runtime& rt, const ExprCode* c, std::string& scratch) {
    if (c->isConstant) {
        rt.pos = c->end;
        return c->constant;
    }
    if (c->singleLoad) {
        ScalarStore* store = &rt.globals;
        if (c->singleLoad == 2) {
            if (__builtin_expect(rt.callDepth < 1, 0)) ThrowLimit("Local variable read outside a procedure");
            store = &rt.Locals();
        }
        const double n = store->numbers.Get(c->loadType, NumericVar(*store, c->loadType, c->loadIndex));
        rt.pos = c->end;
        return n;
    }
    if (c->numbers) {
        double n = RunNumbers(rt, *c->numbers);
        rt.pos = c->end;
        return n;
    }
    double n;
    EvaluateCode(rt, c, n, scratch);
    return n;
}

// Evaluates an operand and returns its number (0 when it was a string).
inline double EvaluateNumber(Runtime& rt) {
    Evaluate(rt);
    return rt.evalNumber;
}

// Evaluates an operand and returns its text (empty when it was a number).
inline std::string EvaluateText(Runtime& rt) {
    Evaluate(rt);
    return rt.evalString;
}

// Assigns the expression at the read position to a text variable. When the
// expression is known to start with that variable and only append to it,
// the text grows in place instead of being copied; otherwise it is an
// ordinary evaluation and store.
// The variable must exist (global, or a local of the current depth).
void AssignText(Runtime& rt, bool global, int32_t index);
// The same with the expression's code c (the code found at the read position).
void AssignTextCode(Runtime& rt, bool global, int32_t index, const ExprCode* c);

// Reads a text argument that a built-in only looks at. When the argument is a
// lone text variable, text parameter or literal, and the `later` argument
// expressions after it only push values and apply operators (so nothing can
// change the variable before the built-in has used it), the variable's own
// text is returned without a copy. Otherwise the argument is evaluated into
// `place`. The view is valid until the built-in pushes its result.
std::string_view TextArgView(Runtime& rt, std::string& place, int later);

// The same for an argument of either kind: a number gives its value in
// `number` and the empty text; `kind` tells which it was.
std::string_view ArgView(Runtime& rt, std::string& place, int later, double& number, Kind& kind);
// The same for the decoded stream c at the read position; laterPlain: the
// argument streams after it only push values and apply operators.
std::string_view ArgViewOf(Runtime& rt, const ExprCode* c, bool laterPlain, std::string& place, double& number,
                           Kind& kind);

// Pushes a variant cell converted for the evaluation's context.
void PushVariant(Runtime& rt, const VariantCell& cell, EvalStacks& st);

} // namespace tarn
