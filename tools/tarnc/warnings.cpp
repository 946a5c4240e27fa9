/*
 * Inspects a checked syntax tree and sends warnings to a Diagnostics object, leaving the tree as
 * it is. Warn builds a Warner whose Walk and Statement call each other down through the nested
 * blocks. On the way Statement records uses and DIMs, keeps a stack of the open FOR loops and
 * tests stores for narrowing, while FMT$ formats are checked as Use meets them. A function body is
 * first traversed separately to see whether its result gets set. Unused variables are judged last,
 * because the record of uses is complete only after the whole walk.
 */
#include "tools/tarnc/warnings.h"

#include "engine/codes/builtins.h"
#include "engine/codes/tokens.h"
#include "engine/codes/types.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <functional>
#include <set>
#include <string>

namespace tarnc {

namespace {

using tarn::kByte;
using tarn::kDouble;
using tarn::kInteger;
using tarn::kLong;
using tarn::kShort;
using tarn::kSingle;
using tarn::kWord;

const char* TypeName(uint8_t code) {
    switch (code) {
    case kByte: return "BYTE";
    case kShort: return "SHORT";
    case kInteger: return "INTEGER";
    case kWord: return "WORD";
    case kLong: return "LONG";
    case kSingle: return "SINGLE";
    case kDouble: return "DOUBLE";
    default: return "?";
    }
}

// Relies on the whole types being numbered in one run from kByte to kLong, with 0, the "no type"
// answer of StoreType, outside it. Elsewhere a numeric code of kSingle or above is taken as
// floating.
bool IsWhole(uint8_t code) { return code >= kByte && code <= kLong; }

// The values an integer store keeps.
void RangeOf(uint8_t code, double* lo, double* hi) {
    // INTEGER and LONG share the default branch and so the same 32-bit range, which is why a LONG
    // stored in an INTEGER is not reported. Any other code would land there too, so callers rule
    // out floating and non-numeric codes first.
    switch (code) {
    case kByte: *lo = 0; *hi = 255; break;
    case kShort: *lo = -32768; *hi = 32767; break;
    case kWord: *lo = 0; *hi = 65535; break;
    default: *lo = -2147483648.0; *hi = 2147483647.0; break;
    }
}

// What the checker knows of a numeric value's type before it is stored.
struct Static {
    // Unknown silences the narrowing check. Constant also covers a value that stands in for a
    // whole expression, such as the bound computed for MOD, not just a literal.
    enum Kind { Unknown, Constant, Typed } kind = Unknown;
    double value = 0;   // Constant
    uint8_t code = 0;   // Typed: a numeric type code
};

// Static types: variables, fields, elements and user functions have the
// declared type; a constant has its value; arithmetic takes the wider of its
// operands, "/" and "^" give DOUBLE, "\\" and MOD a LONG; comparisons give
// -1 or 0.
// Built-in functions and variants are not judged.
Static StaticOf(const Expr* e) {
    Static s;
    if (!e) return s;
    switch (e->kind) {
    case EK::Number:
        s.kind = Static::Constant;
        s.value = e->number;
        return s;
    case EK::Name:
    case EK::Call:
    case EK::Member:
        // A non-numeric type, such as that of a string variable, leaves the result Unknown, so
        // whatever is built on it by arithmetic is not judged either.
        if ((e->res == Res::Scalar || e->res == Res::Element) && e->var && tarn::IsNumericType(e->var->type.code)) {
            s.kind = Static::Typed;
            s.code = e->var->type.code;
        } else if (e->res == Res::Field && e->field && tarn::IsNumericType(e->field->kind)) {
            s.kind = Static::Typed;
            s.code = e->field->kind;
        } else if (e->res == Res::CallFn && e->proc && tarn::IsNumericType(e->proc->result.code)) {
            s.kind = Static::Typed;
            s.code = e->proc->result.code;
        }
        return s;
    case EK::Unary: {
        // The operand may hang on either side of a unary node, so whichever is present is used.
        Static a = StaticOf(e->lhs ? e->lhs.get() : e->rhs.get());
        if (e->op == tarn::kTokNeg && a.kind == Static::Constant) a.value = -a.value;
        // The value of NOT on a constant is not worked out here, so the constant is given up
        // rather than passed on unchanged. A typed operand keeps its type.
        if (e->op == tarn::kTokNot && a.kind == Static::Constant) a.kind = Static::Unknown;
        return a;
    }
    case EK::Binary: {
        switch (e->op) {
        case tarn::kTokEq: case tarn::kTokNe: case tarn::kTokGt:
        case tarn::kTokLt: case tarn::kTokGe: case tarn::kTokLe:
            s.kind = Static::Constant;  // -1 or 0 fit every store
            s.value = -1;
            return s;
        default: break;
        }
        Static a = StaticOf(e->lhs.get()), b = StaticOf(e->rhs.get());
        // One operand of unknown type is enough to give up on the arithmetic; guessing could
        // produce a false warning.
        if (a.kind == Static::Unknown || b.kind == Static::Unknown) return s;
        if (e->op == tarn::kTokIDiv || e->op == tarn::kTokMod || e->op == tarn::kTokInvMod) {
            // Whole-number division: the result is a LONG whatever the operands.
            if (a.kind == Static::Constant && b.kind == Static::Constant) return s;
            if (e->op == tarn::kTokMod && b.kind == Static::Constant) {
                // x MOD n lies within n - 1 of 0
                s.kind = Static::Constant;
                // The bound is judged as if it were the value: x MOD 256 counts as 255, which fits
                // a BYTE, while x MOD 257 counts as 256, which does not. The max keeps a divisor
                // of 0 from giving -1.
                s.value = std::max(std::fabs(std::trunc(b.value)) - 1, 0.0);
                return s;
            }
            s.kind = Static::Typed;
            s.code = kLong;
            return s;
        }
        if (e->op == tarn::kTokDiv || e->op == tarn::kTokPow) {
            if (a.kind == Static::Constant && b.kind == Static::Constant) return s;  // folded elsewhere
            s.kind = Static::Typed;
            s.code = kDouble;
            return s;
        }
        if (a.kind == Static::Constant && b.kind == Static::Constant) return s;
        // A whole constant adopts the other operand's type, so a BYTE plus 1 still counts as BYTE
        // and storing it back in a BYTE stays silent. A fraction turns a whole type into DOUBLE,
        // as in BYTE plus 0.5, but leaves SINGLE as it is.
        if (a.kind == Static::Constant) return b.code >= kSingle || std::floor(a.value) == a.value ? b : Static{Static::Typed, 0, kDouble};
        if (b.kind == Static::Constant) return a.code >= kSingle || std::floor(b.value) == b.value ? a : Static{Static::Typed, 0, kDouble};
        s.kind = Static::Typed;
        // The wider type: floating over whole; among whole types the wider range.
        if (a.code >= kSingle || b.code >= kSingle) s.code = std::max(a.code >= kSingle ? a.code : 0, b.code >= kSingle ? b.code : 0);
        else {
            double alo, ahi, blo, bhi;
            RangeOf(a.code, &alo, &ahi);
            RangeOf(b.code, &blo, &bhi);
            // Compares the width of the ranges, not the type codes. BYTE spans 255 and SHORT
            // 65535, so the pair gives SHORT.
            s.code = (ahi - alo) >= (bhi - blo) ? a.code : b.code;
            // An unsigned range at least as wide as the signed one does not fit inside it, so
            // neither type can hold both. SHORT with WORD, each 65535 wide, becomes LONG, while
            // SHORT with BYTE stays SHORT.
            if (alo < 0 && blo >= 0 && (bhi - blo) >= (ahi - alo)) s.code = kLong;  // signed and unsigned mixed
            if (blo < 0 && alo >= 0 && (ahi - alo) >= (bhi - blo)) s.code = kLong;
        }
        return s;
    }
    default: return s;
    }
}

// Where an expression begins in the source (an operator's position is its own).
Pos StartOf(const Expr* e) {
    while (e->kind == EK::Binary && e->lhs) e = e->lhs.get();
    // The argument must not be null. Narrowing meets this by calling only after StaticOf has
    // returned something other than Unknown, which it never does for a null expression.
    return e->pos;
}

// The type code of a numeric store, or 0.
uint8_t StoreType(const Expr* target) {
    // The code returned may be that of a non-numeric type; Narrowing filters it with IsWhole. A
    // store to a function's own result gives 0 here, since its type comes from the procedure being
    // walked.
    if (!target) return 0;
    if ((target->res == Res::Scalar || target->res == Res::Element) && target->var) return target->var->type.code;
    if (target->res == Res::Field && target->field) return target->field->kind;
    return 0;
}

class Warner {
public:
    // Both arguments are kept as references, so they must outlive the Warner.
    Warner(const Program& p, Diagnostics& d) : prog_(p), diag_(d) {}

    void Run() {
        Walk(prog_.top, nullptr);
        // Has to follow the walk: a variable may be used long after its DIM, or inside a procedure
        // defined further down.
        UnusedVariables();
    }

private:
    // ---------------------------------------------------------------- walk

    // Statements after an unconditional jump are never reached until a
    // label gives another way in; the first of them is reported.
    void Walk(const Block& b, const Proc* proc) {
        // Belongs to this block alone. A GOTO inside an IF arm therefore does not make the
        // statements after the IF count as unreachable.
        const Stmt* jump = nullptr;  // the jump that makes what follows unreachable
        bool told = false;           // reported this stretch already
        for (const StmtPtr& sp : b) {
            const Stmt& s = *sp;
            if (s.kind == SK::Label) {
                jump = nullptr;
                told = false;
            } else if (jump && !told && Executable(s)) {
                diag_.Warning(s.pos, "this statement is never reached: it follows " + std::string(JumpWord(*jump)) +
                                         " at line " + std::to_string(jump->pos.line) + " with no label between");
                told = true;
            }
            // Unreachable statements are still walked, so variables used in them count as used and
            // their own mistakes are reported.
            Statement(s, proc);
            // Keeps the first jump of a stretch, since that is the one the message should name; a
            // second GOTO in dead code does not replace it.
            if (!jump && EndsFlow(s)) jump = &s;
        }
    }

    // Declarations and definitions do their work without being reached. They are passed over
    // without ending the search, so after GOTO, DATA, PRINT the warning falls on the PRINT.
    static bool Executable(const Stmt& s) {
        switch (s.kind) {
        case SK::Label: case SK::ProcDef: case SK::Declare: case SK::TypeDef: case SK::Const: case SK::Data:
            return false;
        default: return true;
        }
    }

    // Only a statement that is itself a jump counts. An IF whose arms all jump does not end the
    // flow here, which costs a warning but never gives a false one.
    static bool EndsFlow(const Stmt& s) {
        switch (s.kind) {
        case SK::Goto: case SK::Return: case SK::ExitFor: case SK::ExitDo: case SK::ExitProc: case SK::End:
            return true;
        default: return false;
        }
    }

    // Meant for statements accepted by EndsFlow; the default then stands for END alone. A new kind
    // of jump needs an entry in both.
    static const char* JumpWord(const Stmt& s) {
        switch (s.kind) {
        case SK::Goto: return "GOTO";
        case SK::Return: return "RETURN";
        case SK::ExitFor: return "EXIT FOR";
        case SK::ExitDo: return "EXIT DO";
        case SK::ExitProc: return "EXIT SUB or EXIT FUNCTION";
        default: return "END";
        }
    }

    void Statement(const Stmt& s, const Proc* proc) {
        // Uses of variables anywhere in the statement's own expressions.
        for (const Expr* e : {s.target.get(), s.value.get(), s.extra.get(), s.step.get()}) Use(e);
        for (const ExprPtr& e : s.exprs) Use(e.get());
        for (const IfArm& a : s.arms) Use(a.cond.get());
        for (const CaseClause& c : s.cases)
            for (const CaseItem& i : c.items) {
                Use(i.a.get());
                Use(i.b.get());
            }
        for (const PrintItem& i : s.items) Use(i.value.get());
        for (const DimDecl& d : s.decls) {
            for (const Bound& b : d.bounds) {
                Use(b.lower.get());
                Use(b.upper.get());
            }
            // REDIM counts as a use and adds no declaration, so only variables introduced by DIM
            // can be reported as unused.
            if (s.kind == SK::Redim && d.var) used_.insert(d.var);
            if (s.kind == SK::Dim && d.var) declared_.push_back({d.var, d.pos});
        }
        if (s.var) used_.insert(s.var);

        switch (s.kind) {
        case SK::Assign: Narrowing(s); break;
        case SK::For: {
            // Runs before this loop is pushed, or the loop would be found to clash with itself.
            // Each enclosing loop with the same counter gets its own warning.
            for (const Stmt* loop : counters_)
                if (s.var && loop->var == s.var)
                    diag_.Warning(s.target->pos, "'" + s.var->name + "' is the counter of the FOR loop at line " +
                                                     std::to_string(loop->pos.line) + " and is changed by this inner FOR");
            if (s.var) counters_.push_back(&s);
            Walk(s.body, proc);
            // The counter is guarded only while the body is walked; assigning to it after the loop
            // is legitimate.
            if (s.var) counters_.pop_back();
            return;
        }
        case SK::ProcDef:
            if (s.proc && s.proc->isFunction) FunctionResult(s);
            // Narrowing reads the result type from here when a statement assigns to the function's
            // own result, so it must be set before the body is walked.
            current_ = s.proc;
            Walk(s.body, s.proc);
            current_ = nullptr;
            return;
        default: break;
        }
        CounterChanges(s);
        for (const IfArm& a : s.arms) Walk(a.body, proc);
        if (s.kind == SK::If) Walk(s.elseBody, proc);
        for (const CaseClause& c : s.cases) Walk(c.body, proc);
        if (s.kind == SK::While || s.kind == SK::Do) Walk(s.body, proc);
    }

    void Use(const Expr* e) {
        if (!e) return;
        if (e->var) used_.insert(e->var);
        // Only a literal format can be judged, so one held in a variable or built from parts is
        // passed over. The test for empty args comes before size() - 1, which would otherwise wrap
        // around; the 1 taken off is the format itself.
        if (e->res == Res::Builtin && e->builtin && e->builtin->code == tarn::kFnFmt && !e->args.empty() &&
            e->args[0] && e->args[0]->kind == EK::String)
            FormatTyping(*e->args[0], e->args.size() - 1);
        for (const ExprPtr& a : e->args) Use(a.get());
        for (const ExprPtr& a : e->memberArgs) Use(a.get());
        Use(e->lhs.get());
        Use(e->rhs.get());
    }

    // ---------------------------------------------------------------- FMT$

    // FMT$ types its arguments by one reading of the format and formats
    // them by another: for the typing "%%" opens a directive that stays open
    // up to the next type letter, and "u" and "p" are no type letters. A
    // constant format whose two readings disagree stops the program with a
    // format error when it runs; say so when compiling.
    static char TypingClass(char c) {
        // Setting bit 0x20 folds upper case to lower, so %D and %d fall in one class. A result of
        // 0 means the letter prepares no argument.
        switch (c | 0x20) {
        case 'g': case 'f': case 'e': case 'n': case 'm': return 'f';
        case 'd': case 'x': return 'd';
        case 's': return 's';
        default: return 0;
        }
    }

    void FormatTyping(const Expr& format, size_t argc) {
        const std::string& f = format.text;
        std::vector<std::pair<char, char>> typed;  // class, letter
        bool open = false;
        // First reading, for the typing. Once open, further percent signs are ignored until a type
        // letter arrives: "100%% sure %d" prepares 's' from the word "sure" and then 'd'.
        for (char c : f) {
            if (!open) {
                open = c == '%';
                continue;
            }
            if (char k = TypingClass(c)) {
                typed.push_back({k, c});
                open = false;
            }
        }
        size_t slot = 0;
        // Second reading, for the formatting, where "%%" is a literal percent sign and takes no
        // slot. In "100%% sure %d" the first directive is %d, yet slot 0 was prepared as 's', so
        // the format is reported.
        for (size_t i = 0; i < f.size(); ++i) {
            if (f[i] != '%') continue;
            if (i + 1 < f.size() && f[i + 1] == '%') {
                ++i;
                continue;
            }
            size_t j = i + 1;
            // Skips width and precision to reach the letter, as in "%-8.2f". The cast is needed
            // because isdigit is undefined for negative char values.
            while (j < f.size() && (std::isdigit(static_cast<unsigned char>(f[j])) || f[j] == '-' || f[j] == '.'))
                ++j;
            if (j < f.size() && (f[j] == ':' || f[j] == '*')) return;  // slots chosen otherwise: not followed here
            if (j >= f.size()) return;
            const char letter = f[j];
            // "u" formats a whole number although the typing prepares nothing for it, so it is
            // matched against class 'd'. Other letters without a class, "p" among them, end the
            // check silently.
            const char want = (letter | 0x20) == 'u' ? 'd' : TypingClass(letter);
            if (!want) return;
            // A slot needs both a prepared type and an argument. "%u" with one argument has no
            // prepared type; "%d %d" with one argument has two, but runs out of arguments at slot
            // 1.
            if (slot >= std::min(typed.size(), argc)) {
                diag_.Warning(format.pos, "this FMT$ format stops the program: its directive %" + f.substr(i + 1, j - i) +
                                              " has no argument" +
                                              (slot < argc ? std::string(" prepared for it (\"u\" and \"p\" prepare none)")
                                                           : std::string(" (") + std::to_string(argc) + " given)"));
                return;
            }
            if (typed[slot].first != want) {
                diag_.Warning(format.pos, "this FMT$ format stops the program with a format error: its argument " +
                                              std::to_string(slot + 1) + " is prepared for '" +
                                              std::string(1, typed[slot].second) + "' but formatted by %" +
                                              f.substr(i + 1, j - i) +
                                              " (\"%%\" keeps the preparation open up to the next letter d, e, f, "
                                              "g, m, n, s or x; give the percent sign as an argument of %s)");
                // Stops at the first mismatch, because the later slots are probably shifted by the
                // same cause and would only repeat it.
                return;
            }
            ++slot;
            i = j;
        }
    }

    // ---------------------------------------------------------------- unused

    void UnusedVariables() {
        std::set<const Variable*> told;
        for (const auto& [v, pos] : declared_) {
            // The insert comes last so that only unused variables enter the set; a variable
            // declared by several DIMs is then reported once, at the first.
            if (v->hidden || used_.count(v) || !told.insert(v).second) continue;
            diag_.Warning(pos, std::string(v->isArray ? "array" : "variable") + " '" + v->name + "' is never used");
        }
    }

    // ---------------------------------------------------------------- narrowing

    void Narrowing(const Stmt& s) {
        const Expr* target = s.target.get();
        // Outside a procedure a function result has no known type; 0 then fails the IsWhole test
        // and nothing is reported.
        const uint8_t to = target && target->res == Res::FnResult ? (current_ ? current_->result.code : 0) : StoreType(target);
        if (!IsWhole(to)) return;
        const Static from = StaticOf(s.value.get());
        double lo, hi;
        RangeOf(to, &lo, &hi);
        if (from.kind == Static::Constant) {
            // Catches both lost fractions and values out of range: 2.5 stored in an INTEGER, or
            // 70000 in a SHORT, whose upper limit is 32767.
            if (std::floor(from.value) != from.value || from.value < lo || from.value > hi)
                diag_.Warning(StartOf(s.value.get()), "the value " + Number(from.value) + " does not fit " + TypeName(to) +
                                                " and is changed on assignment");
            return;
        }
        if (from.kind != Static::Typed) return;
        // A floating source is always reported for a whole target, whatever its range, since its
        // fraction may be lost.
        bool narrowed = from.code >= kSingle;
        if (!narrowed) {
            double flo, fhi;
            RangeOf(from.code, &flo, &fhi);
            // Either end sticking out is enough. WORD to SHORT fails at the top, SHORT to WORD at
            // the bottom, and BYTE to SHORT passes.
            narrowed = flo < lo || fhi > hi;
        }
        if (narrowed)
            diag_.Warning(StartOf(s.value.get()), std::string(from.code == kInteger ? "an " : "a ") + TypeName(from.code) +
                                            " value is narrowed to " + TypeName(to) +
                                            " on assignment");
    }

    static std::string Number(double v) {
        char buf[64];
        // Fifteen significant digits print 0.1 as 0.1 rather than its binary expansion, and %g
        // leaves whole values such as 300 without a decimal point.
        std::snprintf(buf, sizeof buf, "%.15g", v);
        return buf;
    }

    // ---------------------------------------------------------------- FOR counters

    void CounterChanges(const Stmt& s) {
        if (counters_.empty()) return;
        auto check = [&](const Expr* target) {
            // Array elements and fields are passed over, as only a plain variable is compared with
            // the counters. Changes made through a procedure call are not seen.
            if (!target || target->res != Res::Scalar) return;
            for (const Stmt* loop : counters_)
                if (loop->var == target->var)
                    diag_.Warning(target->pos, "'" + target->var->name + "' is the counter of the FOR loop at line " +
                                                   std::to_string(loop->pos.line) + " and is changed inside it");
        };
        switch (s.kind) {
        case SK::Assign: check(s.target.get()); break;
        case SK::Swap:
            check(s.target.get());
            check(s.value.get());
            break;
        case SK::Read:
        case SK::Input:
            for (const ExprPtr& e : s.exprs) check(e.get());
            break;
        default: break;
        }
    }

    // A nested FOR with the same counter is a change of the outer one.
    // (Checked when the nested loop is entered.)

    // ---------------------------------------------------------------- function results

    // Whether every way through a block sets the function's result. Returns
    // the state after the block; ways that leave the function early are
    // checked where they leave.
    bool Sets(const Block& b, bool set) {
        for (const StmtPtr& sp : b) {
            const Stmt& s = *sp;
            switch (s.kind) {
            case SK::Assign:
                if (s.target && s.target->res == Res::FnResult) set = true;
                break;
            case SK::Read:
            case SK::Input:
                for (const ExprPtr& e : s.exprs)
                    if (e && e->res == Res::FnResult) set = true;
                break;
            case SK::Swap:
                if ((s.target && s.target->res == Res::FnResult) || (s.value && s.value->res == Res::FnResult)) set = true;
                break;
            case SK::ExitProc:
                // Recorded in a member because the return value describes only the ways that go on
                // past the block.
                if (!set) leavesUnset_ = true;
                // Answering true keeps a way that has already left from spoiling the merge: if one
                // arm exits and the other sets the result, whatever follows the IF can count on it
                // being set.
                return true;  // nothing after it runs
            case SK::End:
                return true;
            case SK::If: {
                bool all = !s.elseBody.empty() || s.arms.empty();
                // Sets stands before && so that every arm is visited even once all is false; the
                // other way round, an EXIT FUNCTION in a later arm would go unnoticed.
                for (const IfArm& a : s.arms) all = Sets(a.body, set) && all;
                if (!s.elseBody.empty()) all = Sets(s.elseBody, set) && all;
                set = set || all;
                break;
            }
            case SK::Select: {
                bool all = false;
                bool first = true;
                for (const CaseClause& c : s.cases) {
                    const bool arm = Sets(c.body, set);
                    all = first ? arm : (all && arm);
                    first = false;
                }
                // Without a CASE ELSE the value may match no clause, so even arms that all set the
                // result prove nothing.
                const bool hasElse = std::any_of(s.cases.begin(), s.cases.end(), [](const CaseClause& c) { return c.isElse; });
                set = set || (hasElse && all);
                break;
            }
            case SK::For:
            case SK::While:
                // The answer is dropped, but the call is still needed to find an early exit inside
                // the body that leaves the result unset.
                Sets(s.body, set);  // the body may not run
                break;
            case SK::Do: {
                const bool body = Sets(s.body, set);
                // An EXIT DO could leave before the assignment is reached, so the body's answer is
                // trusted only when there is none.
                if (!s.flag && !HasExitDo(s.body)) set = set || body;  // runs at least once
                break;
            }
            default: break;
            }
        }
        return set;
    }

    static bool HasExitDo(const Block& b) {
        for (const StmtPtr& s : b) {
            if (s->kind == SK::ExitDo) return true;
            // FOR and WHILE bodies are searched, by contrast, because an EXIT DO inside them
            // leaves the DO around them.
            if (s->kind == SK::Do) continue;  // its own EXIT DO leaves only it
            for (const IfArm& a : s->arms)
                if (HasExitDo(a.body)) return true;
            if (HasExitDo(s->elseBody) || (s->kind != SK::Do && HasExitDo(s->body))) return true;
            for (const CaseClause& c : s->cases)
                if (HasExitDo(c.body)) return true;
        }
        return false;
    }

    // Decides which test FunctionResult may use: Sets follows statements in written order, which a
    // GOTO, a GOSUB or a label can break.
    static bool HasJumps(const Block& b) {
        for (const StmtPtr& s : b) {
            if (s->kind == SK::Goto || s->kind == SK::Gosub || s->kind == SK::Label) return true;
            for (const IfArm& a : s->arms)
                if (HasJumps(a.body)) return true;
            if (HasJumps(s->elseBody) || HasJumps(s->body)) return true;
            for (const CaseClause& c : s->cases)
                if (HasJumps(c.body)) return true;
        }
        return false;
    }

    // Recognizes the same stores as Sets: assignment, READ, INPUT and SWAP. A new statement that
    // can store a value has to be added to both.
    static bool SetsAnywhere(const Block& b) {
        for (const StmtPtr& s : b) {
            if (s->kind == SK::Assign && s->target && s->target->res == Res::FnResult) return true;
            for (const ExprPtr& e : s->exprs)
                if (e && e->res == Res::FnResult && (s->kind == SK::Read || s->kind == SK::Input)) return true;
            if (s->kind == SK::Swap && ((s->target && s->target->res == Res::FnResult) || (s->value && s->value->res == Res::FnResult)))
                return true;
            for (const IfArm& a : s->arms)
                if (SetsAnywhere(a.body)) return true;
            if (SetsAnywhere(s->elseBody) || SetsAnywhere(s->body)) return true;
            for (const CaseClause& c : s->cases)
                if (SetsAnywhere(c.body)) return true;
        }
        return false;
    }

    void FunctionResult(const Stmt& def) {
        const std::string name = def.alias.empty() ? def.proc->name : def.alias;
        bool unset;
        if (HasJumps(def.body)) {
            // GOTO and GOSUB make the ways through the body hard to follow:
            // only a body that never sets the result is reported.
            unset = !SetsAnywhere(def.body);
        } else {
            // Reset for each function, or an early exit found in one would be blamed on the next.
            // Below, Sets must run before the flag is read, which the left-to-right order of ||
            // ensures.
            leavesUnset_ = false;
            unset = !Sets(def.body, false) || leavesUnset_;
        }
        if (unset) diag_.Warning(def.pos, "FUNCTION " + name + " may end without setting its result (it then gives 0 or \"\")");
    }

    const Program& prog_;
    Diagnostics& diag_;
    // Holds variables by address, so two of the same name in different procedures stay apart. It
    // serves only for lookup; the order of the warnings comes from declared_.
    std::set<const Variable*> used_;
    std::vector<std::pair<const Variable*, Pos>> declared_;
    // The FOR loops around the statement being walked, outermost first. Loops without a resolved
    // counter variable are left out, so var is non-null in each entry.
    std::vector<const Stmt*> counters_;
    bool leavesUnset_ = false;
    const Proc* current_ = nullptr;
};

} // namespace

// A fresh Warner for each call, so no uses or declarations carry over from one program to the
// next.
void Warn(const Program& program, Diagnostics& diag) { Warner(program, diag).Run(); }

} // namespace tarnc
