#include "engine/expressions/text_calls.h"

#include "engine/builtins/text_builtins.h"
#include "engine/codes/builtins.h"
#include "engine/expressions/format.h"
#include "engine/expressions/values.h"
#include "engine/runtime.h"

#include <algorithm>

namespace tarn {

namespace {

using Pos = int64_t;

// The arguments of one call, in stream order, with the free stack entries
// above the top as their places.
class DirectArgs {
public:
    DirectArgs(Runtime& rt, const ArgCodes& a, EvalStacks& st) : rt_(rt), a_(a), st_(st), place_(st.stringCount) {}

    // An argument that is only looked at, with `later` arguments after it.
    std::string_view View(int later, double& number, Kind& kind) {
        std::string& place = st_.strings[place_++];
        if (k_ < a_.count && a_.code[k_]->start == rt_.pos) {
            const bool laterPlain = a_.plainAfter[k_] >= later;
            return ArgViewOf(rt_, a_.code[k_++], laterPlain, place, number, kind);
        }
        k_ = a_.count;  // out of step with the decoded streams: found by offset
        return ArgView(rt_, place, later, number, kind);
    }
    std::string_view View(int later) {
        double ignored;
        Kind kind;
        return View(later, ignored, kind);
    }
    // A text argument that the built-in's routine evaluates as a whole (and
    // so counts as one more nesting level) but only reads: a lone text is
    // read where it stands after the same level check.
    std::string_view EvaluatedView() {
        if (k_ < a_.count && a_.code[k_]->start == rt_.pos && a_.code[k_]->loneText) {
            rt_.EnterLevel();
            --rt_.nesting;
            return View(0);
        }
        return Text();
    }
    // A text argument in a place of its own, to be worked on.
    std::string& Text() {
        std::string& place = st_.strings[place_++];
        double ignored;
        if (k_ < a_.count && a_.code[k_]->start == rt_.pos) EvaluateCode(rt_, a_.code[k_++], ignored, place);
        else {
            k_ = a_.count;
            Evaluate(rt_, ignored, place);
        }
        return place;
    }
    double Number() {
        std::string& scratch = st_.strings[place_ < kEvalStackSize ? place_ : kEvalStackSize - 1];
        if (k_ < a_.count && a_.code[k_]->start == rt_.pos) return EvaluateCodeNumber(rt_, a_.code[k_++], scratch);
        k_ = a_.count;
        double n;
        Evaluate(rt_, n, scratch);
        return n;
    }
    int32_t WholeNumber() { return Whole(Number()); }

    // The entry the result goes to: the first place.
    std::string& Result() { return st_.strings[st_.stringCount]; }
    bool IsPlace(std::string_view v, int i) const {
        const std::string& s = st_.strings[st_.stringCount + i];
        return v.data() == s.data() && v.size() == s.size();
    }
    void PushResultText() {
        ++st_.stringCount;
        st_.isString = true;
    }

private:
    Runtime& rt_;
    const ArgCodes& a_;
    EvalStacks& st_;
    int k_ = 0;
    int place_;
};

int PlacesOf(uint8_t code) {
    switch (code) {
        case kFnMid: return 2;  // the text and a scratch entry for the numbers
        case kFnInstr: return 3;
        case kFnLen: case kFnAsc: case kFnVal: case kFnStr: case kFnChr: return 1;
        default: return 0;
    }
}

} // namespace

bool IsDirectTextCall(uint8_t code) { return PlacesOf(code) > 0; }

bool RunDirectTextCall(Runtime& rt, uint8_t code, const ArgCodes& args, EvalStacks& st) {
    if (st.stringCount + PlacesOf(code) > kEvalStackSize) return false;
    DirectArgs a(rt, args, st);
    switch (code) {
        case kFnMid: {
            std::string_view s = a.View(2);
            Pos p = a.WholeNumber();
            const Pos c = a.WholeNumber();
            std::string& out = a.Result();
            if (p < 1) p = 1;
            if (p > Pos(s.size()) || c <= 0) {
                out.clear();
            } else {
                const size_t from = size_t(p - 1), n = size_t(std::min(Pos(s.size()) - p + 1, c));
                if (a.IsPlace(s, 0)) {  // evaluated into the result entry: cut it there
                    out.resize(from + n);
                    out.erase(0, from);
                } else {
                    out.assign(s.data() + from, n);
                }
            }
            a.PushResultText();
            return true;
        }
        case kFnInstr: {
            double first;
            Kind firstKind;
            std::string_view s1 = a.View(2, first, firstKind);
            std::string_view s2 = a.View(1);
            double ignored;
            Kind thirdKind;
            const std::string_view s3 = a.View(0, ignored, thirdKind);
            Pos result;
            if (thirdKind != Kind::String) {
                result = FirstPosition(s1, s2, 0);
            } else {
                const Pos start = std::max<Pos>(Whole(first), 1);
                result = start > Pos(s2.size()) ? 0 : FirstPosition(s2, s3, size_t(start - 1));
            }
            st.PushNumber(double(result));
            return true;
        }
        case kFnStr: {
            std::string text = StrNumber(a.Number(), rt.Format());
            a.Result().swap(text);
            a.PushResultText();
            return true;
        }
        case kFnChr: {
            const int32_t n = a.WholeNumber();
            a.Result().assign(1, char(n & 255));
            a.PushResultText();
            return true;
        }
        case kFnLen: st.PushNumber(double(a.View(0).size())); return true;
        case kFnAsc: {
            std::string_view s = a.View(0);
            st.PushNumber(s.empty() ? 0 : double(uint8_t(s[0])));
            return true;
        }
        case kFnVal: {
            std::string_view s = a.EvaluatedView();
            st.PushNumber(Val(s, rt.Format()));
            return true;
        }
        default: return false;
    }
}

} // namespace tarn
