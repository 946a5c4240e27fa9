// The checker's entry, name lookup and constant folding; the rest of the
// checker is in the sema_*.cpp files beside this one (see sema_checker.h).
#include "tools/tarnc/sema_checker.h"

namespace tarnc {

using namespace tarn;

// Names are compared exactly, so the caller must pass the spelling the fields were stored with. On
// a miss the result is null and *number keeps its old value. The pointer goes into the fields
// vector, so adding a field can invalidate it.
const Field* RecordType::Find(const std::string& upper, int* number) const {
    for (size_t i = 0; i < fields.size(); ++i)
        if (fields[i].name == upper) {
            if (number) *number = static_cast<int>(i);
            return &fields[i];
        }
    return nullptr;
}

} // namespace tarnc

namespace tarnc::sema {

// Record and class are tested before the type code, because ResolveType puts the record kind or
// the class code into the same code field. Read as a plain type code, a class code could pass for
// a number or a string.
VT VTOf(const Type& t) {
    if (t.record) return VT::Record;
    if (t.cls) return VT::Object;
    if (t.code == kString || t.code == kFixedString) return VT::Str;
    if (t.code == kVariant) return VT::Variant;
    return VT::Num;
}

const char* VTName(VT v) {
    switch (v) {
    case VT::Num: return "a number";
    case VT::Str: return "a string";
    case VT::Variant: return "a VARIANT";
    case VT::Dynamic: return "a value of run-time type";
    case VT::Record: return "a record";
    case VT::ProcRef: return "a procedure";
    case VT::Object: return "an object";
    default: return "no value";
    }
}

// Follows the same order as VTOf: kTypes may be indexed only once records and classes are ruled
// out. A fixed string is written with its length, for example STRING * 12.
std::string TypeText(const Type& t) {
    if (t.record) return t.record->name;
    if (t.cls) return t.cls->sourceName;
    if (t.code == kFixedString) return "STRING * " + std::to_string(t.fixedLength);
    return kTypes[t.code].name;
}

// TRUE is -1, all bits set, so that the bitwise NOT turns it into FALSE: ~(-1) is 0. The current
// scope starts as the module scope, which Lookup and Allocate rely on during pass 1.
Checker::Checker(Program& p, Diagnostics& d) : prog_(p), diag_(d) {
    module_.names["TRUE"] = ConstSym(-1);
    module_.names["FALSE"] = ConstSym(0);
    cur_ = &module_;
}

void Checker::Run() {
    // Pass 1: types, constants, global variables and procedure signatures,
    // so that procedures see every module-level name.
    for (StmtPtr& s : prog_.top) Declare(*s);
    // Pass 2: everything, in source order.
    CheckBlock(prog_.top);
    // Jumps wait until the whole program has been checked, because a label may stand after the
    // jump to it.
    ResolveJumps(module_);
    ResolveModuleRestores();
    // This must come last: whether an object beyond the reserve is an error depends on the final
    // number of arrays of its class.
    CheckObjectReserves();
}

Symbol Checker::ConstSym(double v) {
    Symbol s;
    s.kind = Symbol::kConst;
    s.value.num = v;
    return s;
}

// ------------------------------------------------------------ lookup

Symbol* Checker::Lookup(const std::string& name) {
    // Goes outwards from the current scope and stops at the first hit, so a local name hides a
    // module name. The result points into the scope's map, whose entries stay in place when others
    // are added.
    for (Scope* s = cur_; s; s = s->parent) {
        auto it = s->names.find(name);
        if (it != s->names.end()) return &it->second;
    }
    return nullptr;
}

// Enters a name, or reports why it cannot and leaves the scope unchanged. A procedure may reuse
// the name of a module variable or constant, but not that of a procedure, nor in any scope that of
// a built-in.
bool Checker::Define(Scope& scope, const std::string& name, Pos pos, Symbol sym) {
    if (FindBuiltinByName(name.c_str()) || IsPseudoFunction(name)) {
        Error(pos, "'" + name + "' is the name of a built-in function");
        return false;
    }
    if (scope.names.count(name)) {
        Error(pos, "'" + name + "' is already declared");
        return false;
    }
    if (&scope != &module_ && module_.names.count(name) && module_.names[name].kind == Symbol::kProc) {
        Error(pos, "'" + name + "' is the name of a procedure");
        return false;
    }
    scope.names[name] = std::move(sym);
    return true;
}

bool Checker::IsPseudoFunction(const std::string& n) {
    return n == "CALLFUNC" || n == "CALLFUNC$" || n == "CALLFUNCV" || n == "CALLFUNCV$";
}

// ------------------------------------------------------------ constants

std::optional<ConstVal> Checker::Fold(const Expr* e) {
    // An empty result has two meanings: the expression is not constant, or it is constant but
    // cannot be computed. Only the second leaves a fault behind, and FoldConstant tells them apart
    // by it.
    if (!e) return std::nullopt;
    switch (e->kind) {
    case EK::Number: return ConstVal{false, e->number, {}};
    case EK::String: return ConstVal{true, 0, e->text};
    case EK::Name: {
        // Only constants defined so far are found, so in pass 1 a CONST can build on earlier ones
        // but not on later ones.
        Symbol* s = Lookup(e->text);
        if (s && s->kind == Symbol::kConst) return s->value;
        return std::nullopt;
    }
    case EK::Unary: {
        auto v = Fold(e->lhs.get());
        if (!v || v->isStr) return std::nullopt;
        if (e->op == kTokNeg) return ConstVal{false, -v->num, {}};
        if (e->op == kTokNot) {
            if (!FitsWhole(v->num)) {
                FoldFault(e, "NOT needs a whole number within the 32-bit range");
                return std::nullopt;
            }
            // The complement is taken on 32 bits after rounding, so NOT 5 gives -6.
            return ConstVal{false, static_cast<double>(~Whole(v->num)), {}};
        }
        return std::nullopt;
    }
    case EK::Binary: {
        // Both sides are folded before either is tested. If both have a fault, the left one is
        // recorded first and is the one reported.
        auto a = Fold(e->lhs.get());
        auto b = Fold(e->rhs.get());
        if (!a || !b || a->isStr != b->isStr) return std::nullopt;
        if (a->isStr) {
            if (e->op == kTokAdd) return ConstVal{true, 0, a->str + b->str};
            return std::nullopt;
        }
        const double x = a->num, y = b->num;
        // XOR is the fallback here, also for operators that cannot be folded. Those leave through
        // the default case below before the text is used.
        const char* sign = e->op == kTokAdd ? "+" : e->op == kTokSub ? "-" : e->op == kTokMul ? "*"
                         : e->op == kTokDiv ? "/" : e->op == kTokPow ? "^" : e->op == kTokAnd ? "AND"
                         : e->op == kTokOr  ? "OR" : "XOR";
        double r;
        switch (e->op) {
        case kTokAdd: r = x + y; break;
        case kTokSub: r = x - y; break;
        case kTokMul: r = x * y; break;
        // Zero is caught before dividing. An infinite quotient would otherwise be reported below
        // as an overflow, which is the wrong message.
        case kTokDiv:
            if (y == 0) {
                FoldFault(e, x == 0 ? "0 / 0 is not a number" : "division by zero");
                return std::nullopt;
            }
            r = x / y;
            break;
        case kTokPow: r = std::pow(x, y); break;
        case kTokAnd:
        case kTokOr:
        case kTokXor:
            if (!FitsWhole(x) || !FitsWhole(y)) {
                FoldFault(e, std::string(sign) + " needs whole numbers within the 32-bit range");
                return std::nullopt;
            }
            // These work on the bits of the rounded values: 6 AND 3 is 2, 6 OR 3 is 7 and 6 XOR 3
            // is 5.
            return ConstVal{false,
                            static_cast<double>(e->op == kTokAnd  ? Whole(x) & Whole(y)
                                                : e->op == kTokOr ? Whole(x) | Whole(y)
                                                                  : Whole(x) ^ Whole(y)),
                            {}};
        default: return std::nullopt;
        }
        // the runtime refuses a result beyond the range of a number, and
        // one that is no number at all (a fractional power of a negative)
        if (std::isinf(r)) {
            FoldFault(e, std::string("the result of ") + sign + " overflows the range of a number");
            return std::nullopt;
        }
        if (std::isnan(r)) {
            FoldFault(e, std::string("the result of ") + sign + " is not a number");
            return std::nullopt;
        }
        return ConstVal{false, r, {}};
    }
    default: return std::nullopt;
    }
}

// The first fault wins. Operands are folded before their operator, so this is the innermost,
// leftmost operation that failed.
void Checker::FoldFault(const Expr* e, std::string message) {
    if (!foldFault_) foldFault_ = Fault{e->pos, std::move(message)};
}

// The fault is cleared on entry because Fold can also be called directly and leave one behind.
// When the expression is simply not constant, nothing is reported and *faulted stays false, so the
// caller must word its own message.
std::optional<ConstVal> Checker::FoldConstant(const Expr* e, bool* faulted) {
    foldFault_.reset();
    auto v = Fold(e);
    *faulted = false;
    if (!v && foldFault_) {
        Error(foldFault_->pos, "this constant cannot be computed: " + foldFault_->message);
        *faulted = true;
    }
    foldFault_.reset();
    return v;
}

// The limits lie half a unit outside the 32-bit range, so that a value which rounds into it is
// accepted: 2147483647.4 passes, 2147483647.5 does not. NaN fails both comparisons.
bool Checker::FitsWhole(double v) {
    return v > -2147483648.5 && v < 2147483647.5;
}

// Rounds to nearest, with ties going to the even number in the default rounding mode: 2.5 gives 2
// and 3.5 gives 4. Outside the range it returns 0, since casting such a value would be undefined;
// callers that must report this ask FitsWhole first.
int32_t Checker::Whole(double v) {
    if (!(v > -2147483648.5 && v < 2147483647.5)) return 0;
    return static_cast<int32_t>(std::nearbyint(v));
}

// A positive whole constant (STRING * n, record array bounds).
bool Checker::ConstInt(const Expr* e, int lo, int hi, int* out, const char* what) {
    // *out is written only on success, so a caller that carries on after a failure has to supply
    // its own value. Each failure gives exactly one message. A missing expression is allowed and
    // is reported at an empty position.
    bool faulted = false;
    auto v = FoldConstant(e, &faulted);
    if (faulted) return false;
    // Fractions are refused, not rounded: 2.5 differs from its truncated value 2 and fails here.
    if (!v || v->isStr || v->num != std::trunc(v->num)) {
        Error(e ? e->pos : Pos{}, std::string(what) + " must be a whole constant");
        return false;
    }
    if (v->num < lo || v->num > hi) {
        Error(e->pos, std::string(what) + " must lie between " + std::to_string(lo) + " and " + std::to_string(hi));
        return false;
    }
    *out = static_cast<int>(v->num);
    return true;
}

} // namespace tarnc::sema

namespace tarnc {

// Nothing is returned: the results are written into the program and the errors into diag. Checking
// goes on after an error, so the caller has to consult diag before using the program.
void Check(Program& program, Diagnostics& diag) {
    sema::Checker(program, diag).Run();
}

} // namespace tarnc
