// Argument places for built-ins that run in hot loops.
//
// Text arguments are evaluated into the free entries above the top of the
// caller's string stack. Those buffers belong to the evaluation frame, which
// is reused from call to call, so once they have grown a built-in reads its
// text arguments without allocating. The first place taken is the entry the
// result is pushed to, so a result made in place needs no copy either.
#pragma once

#include "engine/errors.h"
#include "engine/expressions/evaluator.h"
#include "engine/expressions/values.h"

#include <memory>
#include <string>

namespace tarn {

class ArgReader {
public:
    ArgReader(Runtime& rt, EvalStacks& st) : rt_(rt), st_(st), next_(st.stringCount), args_(st.args) {
        st.args = nullptr;
    }
    ArgReader(const ArgReader&) = delete;
    ArgReader& operator=(const ArgReader&) = delete;

    Runtime& rt() { return rt_; }

    // A text place of this call's own (an argument or a work area). When the
    // stack is full, a spare place is used and the push reports the overflow.
    std::string& Place() {
        if (next_ < kEvalStackSize) return st_.strings[next_++];
        if (spareUsed_ >= kSpares - 1) ThrowLimit("Built-in uses too many text places");
        return Spares()[spareUsed_++];
    }

    // A text argument; a number expression contributes the empty text.
    std::string& Text() {
        std::string& s = Place();
        double ignored;
        int k;
        if (const ExprCode* c = Decoded(k)) EvaluateCode(rt_, c, ignored, s);
        else Evaluate(rt_, ignored, s);
        return s;
    }

    // A text argument that is only looked at, with `later` arguments after it
    // (see TextArgView: a lone variable is read without a copy).
    std::string_view View(int later) {
        double ignored;
        Kind kind;
        return EitherView(later, ignored, kind);
    }
    // A text argument that is only looked at, where the routine once
    // evaluated it as a whole: a lone text is read where it stands after the
    // nesting-level check that its evaluation made, so the nesting limit is
    // reached where it always was.
    std::string_view ReadView(int later) {
        const ExprCode* c = args_ && argNo_ < args_->count && args_->code[argNo_]->start == rt_.pos
                                ? args_->code[argNo_]
                                : rt_.expressions.Find(rt_, rt_.pos);
        if (c != nullptr && c->loneText) {
            rt_.EnterLevel();
            --rt_.nesting;
        }
        return View(later);
    }
    // An argument of either kind, looked at like View.
    std::string_view EitherView(int later, double& number, Kind& kind) {
        int k;
        if (const ExprCode* c = Decoded(k)) return ArgViewOf(rt_, c, args_->plainAfter[k] >= later, Place(), number, kind);
        return ArgView(rt_, Place(), later, number, kind);
    }

    // A number argument; a text expression contributes 0.
    double Number() {
        int k;
        if (const ExprCode* c = Decoded(k)) return EvaluateCodeNumber(rt_, c, Scratch());
        double n;
        Evaluate(rt_, n, Scratch());
        return n;
    }
    int32_t WholeNumber() { return Whole(Number()); }

    // An argument of either kind, into the given places.
    Kind Either(double& number, std::string& text) {
        int k;
        if (const ExprCode* c = Decoded(k)) return EvaluateCode(rt_, c, number, text);
        return Evaluate(rt_, number, text);
    }

    // A text place for values that are evaluated and then dropped; not kept.
    std::string& Scratch() { return next_ < kEvalStackSize ? st_.strings[next_] : Spares()[kSpares - 1]; }

    // Pushes text as the result (moved to the top of the stack, not copied).
    void PushText(std::string& text) {
        if (st_.stringCount < kEvalStackSize) {
            std::string& top = st_.strings[st_.stringCount];
            if (&top != &text) top.swap(text);
            ++st_.stringCount;
            st_.isString = true;
        } else {
            st_.PushString(std::move(text));  // raises the stack overflow
        }
    }
    void PushText(std::string&& text) { PushText(text); }
    void PushNumber(double number) { st_.PushNumber(number); }

private:
    // The decoded stream of the argument at the read position, when the call
    // came with its arguments decoded and the built-in reads them in order.
    const ExprCode* Decoded(int& k) {
        if (args_ && argNo_ < args_->count && args_->code[argNo_]->start == rt_.pos) {
            k = argNo_;
            return args_->code[argNo_++];
        }
        return nullptr;
    }

    static constexpr int kSpares = 5;
    Runtime& rt_;
    EvalStacks& st_;
    int next_;
    int spareUsed_ = 0;
    const ArgCodes* args_;
    int argNo_ = 0;
    // Made only when the stack is full, which is rare: a call does not pay
    // for constructing them.
    std::unique_ptr<std::string[]> spare_;
    std::string* Spares() {
        if (!spare_) spare_ = std::make_unique<std::string[]>(kSpares);
        return spare_.get();
    }
};

} // namespace tarn
