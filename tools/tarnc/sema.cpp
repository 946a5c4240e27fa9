// The checker's entry, name lookup and constant folding; the rest of the
// checker is in the sema_*.cpp files beside this one (see sema_checker.h).
#include "tools/tarnc/sema_checker.h"

namespace tarnc {

using namespace tarn;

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

std::string TypeText(const Type& t) {
    if (t.record) return t.record->name;
    if (t.cls) return t.cls->sourceName;
    if (t.code == kFixedString) return "STRING * " + std::to_string(t.fixedLength);
    return kTypes[t.code].name;
}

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
    ResolveJumps(module_);
    ResolveModuleRestores();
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
    for (Scope* s = cur_; s; s = s->parent) {
        auto it = s->names.find(name);
        if (it != s->names.end()) return &it->second;
    }
    return nullptr;
}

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
    if (!e) return std::nullopt;
    switch (e->kind) {
    case EK::Number: return ConstVal{false, e->number, {}};
    case EK::String: return ConstVal{true, 0, e->text};
    case EK::Name: {
        Symbol* s = Lookup(e->text);
        if (s && s->kind == Symbol::kConst) return s->value;
        return std::nullopt;
    }
    case EK::Unary: {
        auto v = Fold(e->lhs.get());
        if (!v || v->isStr) return std::nullopt;
        if (e->op == kTokNeg) return ConstVal{false, -v->num, {}};
        if (e->op == kTokNot) return ConstVal{false, static_cast<double>(~Whole(v->num)), {}};
        return std::nullopt;
    }
    case EK::Binary: {
        auto a = Fold(e->lhs.get());
        auto b = Fold(e->rhs.get());
        if (!a || !b || a->isStr != b->isStr) return std::nullopt;
        if (a->isStr) {
            if (e->op == kTokAdd) return ConstVal{true, 0, a->str + b->str};
            return std::nullopt;
        }
        const double x = a->num, y = b->num;
        switch (e->op) {
        case kTokAdd: return ConstVal{false, x + y, {}};
        case kTokSub: return ConstVal{false, x - y, {}};
        case kTokMul: return ConstVal{false, x * y, {}};
        case kTokDiv:
            if (y == 0) return std::nullopt;
            return ConstVal{false, x / y, {}};
        case kTokPow: return ConstVal{false, std::pow(x, y), {}};
        case kTokAnd: return ConstVal{false, static_cast<double>(Whole(x) & Whole(y)), {}};
        case kTokOr: return ConstVal{false, static_cast<double>(Whole(x) | Whole(y)), {}};
        case kTokXor: return ConstVal{false, static_cast<double>(Whole(x) ^ Whole(y)), {}};
        default: return std::nullopt;
        }
    }
    default: return std::nullopt;
    }
}

int32_t Checker::Whole(double v) {
    if (!(v > -2147483648.5 && v < 2147483647.5)) return 0;
    return static_cast<int32_t>(std::nearbyint(v));
}

// A positive whole constant (STRING * n, record array bounds).
bool Checker::ConstInt(const Expr* e, int lo, int hi, int* out, const char* what) {
    auto v = Fold(e);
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

void Check(Program& program, Diagnostics& diag) {
    sema::Checker(program, diag).Run();
}

} // namespace tarnc
