// The operands of a keyword statement, as its routine reads them.
//
// A keyword statement of the long tail (console, system, file and printer,
// screen and message, native calls, declarations) is decoded once through
// the code tables into its routine and its expression operands (KeywordCode,
// decoded.h). The routine reads its operands through an OperandCursor, in
// stream order: an expression that starts at the read position is run from
// the code kept for it; its bytes (markers, types, indexes, counts) are read
// where they stand, which costs less than any lookup. Anywhere else (no
// operands given: the statement runs over its bytes; an evaluation that left
// the read position elsewhere than its end) an expression is found by its
// offset, as the walk finds it. The code kept for an offset is the code the
// walk finds there, so both ways read the same operands in the same order,
// with the same errors.
#pragma once

#include "engine/expressions/evaluator.h"
#include "engine/expressions/expr_code.h"
#include "engine/statements/decoded.h"

#include <string>
#include <vector>

namespace tarn {

class OperandCursor {
public:
    // Every operand read from the bytes.
    explicit OperandCursor(Runtime& r) : rt(r) {}
    // The expressions of a decoded statement taken from its code.
    OperandCursor(Runtime& r, KeywordCode& k) : rt(r), next_(k.exprs.data()), end_(k.exprs.data() + k.exprs.size()) {}

    Runtime& rt;

    // One expression: the value in rt.evalNumber or rt.evalString, as
    // Evaluate leaves it.
    Kind Value() {
        if (KeywordOperand* f = Take()) return EvaluateCode(rt, CodeOf(*f), rt.evalNumber, rt.evalString);
        return Evaluate(rt);
    }
    // One expression's number, left as Evaluate leaves it.
    double Number() {
        if (KeywordOperand* f = Take()) {
            const ExprCode* c = CodeOf(*f);
            if (c != nullptr && c->numbers != nullptr) {
                rt.evalString.clear();
                const double n = EvaluateCodeNumber(rt, c, rt.evalString);
                rt.evalNumber = n;
                return n;
            }
            EvaluateCode(rt, c, rt.evalNumber, rt.evalString);
            return rt.evalNumber;
        }
        return EvaluateNumber(rt);
    }
    std::string Text() {
        Value();
        return rt.evalString;
    }
    uint8_t U8() { return rt.U8(); }
    int16_t I16() { return rt.I16(); }
    int32_t I32() { return rt.I32(); }

private:
    // The expression that starts at the read position; null when none of
    // the statement's does.
    KeywordOperand* Take() {
        if (__builtin_expect(next_ != end_ && next_->at == rt.pos, 1)) return next_++;
        return Seek();
    }
    KeywordOperand* Seek() {
        while (next_ != end_ && next_->at < rt.pos) ++next_;
        if (next_ != end_ && next_->at == rt.pos) return next_++;
        return nullptr;
    }
    const ExprCode* CodeOf(KeywordOperand& f) {
        if (f.code == nullptr) f.code = rt.expressions.Find(rt, f.at);
        return f.code;
    }

    KeywordOperand* next_ = nullptr;
    KeywordOperand* end_ = nullptr;
};

} // namespace tarn
