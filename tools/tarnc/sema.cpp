#include "tools/tarnc/sema.h"

#include "engine/codes/builtins.h"
#include "engine/codes/classes.h"
#include "engine/codes/layout.h"
#include "engine/codes/tokens.h"
#include "engine/codes/types.h"

#include <cmath>
#include <cstring>
#include <string_view>
#include <functional>
#include <map>
#include <optional>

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

namespace {

struct ConstVal {
    bool isStr = false;
    double num = 0;
    std::string str;
};

struct Symbol {
    enum Kind { kVar, kConst, kProc } kind = kVar;
    Variable* var = nullptr;
    Proc* proc = nullptr;
    ConstVal value;
};

struct Scope {
    Scope* parent = nullptr;
    Proc* proc = nullptr;  // null for the main stream
    std::map<std::string, Symbol> names;
    std::map<std::string, Stmt*> labels;
    std::vector<Stmt*> jumps;  // Goto / Gosub / Restore to resolve at the end
    int selectDepth = 0;
};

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

class Checker {
public:
    Checker(Program& p, Diagnostics& d) : prog_(p), diag_(d) {
        module_.names["TRUE"] = ConstSym(-1);
        module_.names["FALSE"] = ConstSym(0);
        cur_ = &module_;
    }

    void Run() {
        // Pass 1: types, constants, global variables and procedure signatures,
        // so that procedures see every module-level name.
        for (StmtPtr& s : prog_.top) Declare(*s);
        // Pass 2: everything, in source order.
        CheckBlock(prog_.top);
        ResolveJumps(module_);
        ResolveModuleRestores();
        CheckObjectReserves();
    }

private:
    static Symbol ConstSym(double v) {
        Symbol s;
        s.kind = Symbol::kConst;
        s.value.num = v;
        return s;
    }

    void Error(Pos p, std::string m) { diag_.Error(p, std::move(m)); }

    // ------------------------------------------------------------ lookup

    Symbol* Lookup(const std::string& name) {
        for (Scope* s = cur_; s; s = s->parent) {
            auto it = s->names.find(name);
            if (it != s->names.end()) return &it->second;
        }
        return nullptr;
    }

    bool Define(Scope& scope, const std::string& name, Pos pos, Symbol sym) {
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

    static bool IsPseudoFunction(const std::string& n) {
        return n == "CALLFUNC" || n == "CALLFUNC$" || n == "CALLFUNCV" || n == "CALLFUNCV$";
    }

    // ------------------------------------------------------------ constants

    std::optional<ConstVal> Fold(const Expr* e) {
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

    static int32_t Whole(double v) {
        if (!(v > -2147483648.5 && v < 2147483647.5)) return 0;
        return static_cast<int32_t>(std::nearbyint(v));
    }

    // A positive whole constant (STRING * n, record array bounds).
    bool ConstInt(const Expr* e, int lo, int hi, int* out, const char* what) {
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

    // ------------------------------------------------------------ types

    bool ResolveType(const TypeSpec& ts, Type* out, const std::string& varName, bool allowRecord = true) {
        *out = Type{};
        if (ts.name.empty()) {
            out->code = !varName.empty() && varName.back() == '$' ? kString : kDouble;
            return true;
        }
        for (uint8_t c = 0; c < kTypeCount; ++c) {
            if (ts.name == kTypes[c].name && c != kFixedString) {
                out->code = c;
                if (c == kString && ts.fixedLength) {
                    out->code = kFixedString;
                    if (!ConstInt(ts.fixedLength.get(), 1, 0x7FFFFFFF, &out->fixedLength, "a fixed string length"))
                        out->fixedLength = 1;
                }
                return true;
            }
        }
        for (auto& r : prog_.records)
            if (r->name == ts.name) {
                if (!allowRecord) {
                    Error(ts.pos, "a record cannot be used here");
                    return false;
                }
                out->code = kRecordKind;
                out->record = r.get();
                return true;
            }
        if (const ClassInfo* c = FindClassByName(ts.name.c_str())) {
            if (!allowRecord) {
                Error(ts.pos, "an object cannot be used here");
                return false;
            }
            if (!c->Built())
                Error(ts.pos, std::string("class ") + c->sourceName + " is not available in this runtime yet");
            out->code = c->code;
            out->cls = c;
            return true;
        }
        Error(ts.pos, "unknown type '" + ts.name + "'");
        return false;
    }

    Variable* NewVariable(const std::string& name, Pos pos, const Type& t) {
        auto v = std::make_unique<Variable>();
        v->name = name;
        v->pos = pos;
        v->type = t;
        prog_.variables.push_back(std::move(v));
        return prog_.variables.back().get();
    }

    // Gives a variable its store and number. Locals of a procedure live in
    // the per-depth local store; variants, arrays and records are global.
    void Allocate(Variable* v, Pos pos) {
        const bool local = cur_->proc != nullptr;
        if (v->type.cls) {
            AllocateObject(v, pos);
            return;
        }
        if (v->type.record) {
            if (v->isArray) {
                if (prog_.recordArrayCount >= kMaxRefArrays) Error(pos, "too many record arrays (at most 51)");
                v->index = static_cast<uint16_t>(prog_.recordArrayCount++);
            } else {
                if (prog_.recordVarCount >= kMaxRecordVars) Error(pos, "too many record variables (at most 51)");
                v->index = static_cast<uint16_t>(prog_.recordVarCount++);
            }
            for (const Field& f : v->type.record->fields) {
                if (!f.isArray) continue;
                v->fieldArrays.push_back(NewArrayNumber(f.kind, pos));
            }
            v->where = Where::Global;
            return;
        }
        if (v->isArray) {
            v->index = NewArrayNumber(v->type.code, pos);
            v->where = Where::Global;
            return;
        }
        const uint8_t t = v->type.code;
        if (local && t != kVariant) {
            v->where = Where::Local;
            int& n = cur_->proc->localCount[t];
            if (n >= kMaxIndex) Error(pos, "too many local variables of one type");
            v->index = static_cast<uint16_t>(n++);
            return;
        }
        v->where = Where::Global;
        int& n = prog_.globalCount[t];
        if (t == kVariant && n >= kMaxScalarVariants) Error(pos, "too many VARIANT variables (at most 101)");
        if (n >= kMaxIndex) Error(pos, "too many variables of one type");
        v->index = static_cast<uint16_t>(n++);
    }

    // Objects are global wherever they are declared. Numbers are per class:
    // list classes count from 0 (array elements come after the scalar
    // reserve at run time), table classes have 51 entries, and a single
    // class is one object whatever the number.
    void AllocateObject(Variable* v, Pos pos) {
        const ClassInfo& c = *v->type.cls;
        v->where = Where::Global;
        const std::string name = c.sourceName;
        if (v->isArray) {
            if (!c.hasArrays) {
                Error(pos, "there are no arrays of " + name + " objects");
                return;
            }
            int& n = prog_.objectArrayCount[c.code];
            if (n >= kMaxIndex) Error(pos, "too many " + name + " arrays");
            v->index = static_cast<uint16_t>(n++);
            return;
        }
        if (c.storage == Storage::Single) {
            v->index = 0;
            return;
        }
        int& n = prog_.objectCount[c.code];
        if (c.storage == Storage::Table && n >= kTableEntries)
            Error(pos, "too many " + name + " objects (at most " + std::to_string(kTableEntries) + ")");
        else if (n >= kMaxIndex)
            Error(pos, "too many " + name + " objects");
        const int reserve = c.code == kClsMenuItem ? kMenuItemReserve : kScalarReserve;
        if (c.storage == Storage::List && n == reserve) overReserve_.emplace(c.code, pos);
        v->index = static_cast<uint16_t>(n++);
    }

    // Array elements are numbered after the scalar reserve, so a class with
    // arrays cannot have more scalar objects than the reserve.
    void CheckObjectReserves() {
        for (const auto& [code, pos] : overReserve_) {
            if (prog_.objectArrayCount[code] == 0) continue;
            const ClassInfo& c = *FindClass(code);
            const int reserve = code == kClsMenuItem ? kMenuItemReserve : kScalarReserve;
            Error(pos, std::string("a program with ") + c.sourceName + " arrays has at most " + std::to_string(reserve) +
                           " single " + c.sourceName + " objects (use an array)");
        }
    }

    uint16_t NewArrayNumber(uint8_t type, Pos pos) {
        int& n = prog_.arrayCount[type];
        const int limit = type == kVariant ? kMaxRefArrays : kMaxArrays;
        if (n >= limit)
            Error(pos, std::string("too many ") + kTypes[type].name + " arrays (at most " + std::to_string(limit) + ")");
        return static_cast<uint16_t>(n++);
    }

    Variable* Hidden(const Type& t, Pos pos) {
        Variable* v = NewVariable("", pos, t);
        v->hidden = true;
        v->declared = true;
        Allocate(v, pos);
        return v;
    }

    // ------------------------------------------------------------ pass 1

    void Declare(Stmt& s) {
        switch (s.kind) {
        case SK::TypeDef: DeclareType(s); break;
        case SK::Const: CheckConst(s, module_); break;
        case SK::Dim:
            for (DimDecl& d : s.decls) DeclareVariable(d, module_);
            break;
        case SK::Redim:
            for (DimDecl& d : s.decls)
                if (!module_.names.count(d.name)) {
                    if (!d.isArray) continue;
                    DeclareVariable(d, module_);
                }
            break;
        case SK::ProcDef:
        case SK::Declare: DeclareProc(s); break;
        case SK::If:
            for (IfArm& a : s.arms)
                for (StmtPtr& c : a.body) Declare(*c);
            for (StmtPtr& c : s.elseBody) Declare(*c);
            break;
        case SK::For:
        case SK::While:
        case SK::Do:
            for (StmtPtr& c : s.body) Declare(*c);
            break;
        case SK::Select:
            for (CaseClause& c : s.cases)
                for (StmtPtr& b : c.body) Declare(*b);
            break;
        default: break;
        }
    }

    void DeclareType(Stmt& s) {
        for (auto& r : prog_.records)
            if (r->name == s.name) {
                Error(s.pos, "type '" + s.name + "' is already defined");
                return;
            }
        auto rec = std::make_unique<RecordType>();
        rec->name = s.name;
        rec->pos = s.pos;
        for (DimDecl& d : s.decls) {
            Field f;
            f.name = d.name;
            f.pos = d.pos;
            Type t;
            if (!ResolveType(d.type, &t, d.name, false)) continue;
            if (rec->Find(d.name, nullptr)) {
                Error(d.pos, "field '" + d.name + "' is already defined");
                continue;
            }
            if (t.code == kString) {
                Error(d.pos, "record fields hold bytes: use STRING * n for text");
                continue;
            }
            if (t.code == kVariant) {
                Error(d.pos, "a record field cannot be a VARIANT");
                continue;
            }
            f.kind = t.code;
            f.fixedLength = t.fixedLength;
            if (d.isArray) {
                if (d.bounds.empty() || d.bounds.size() > kMaxDims) {
                    Error(d.pos, "an array field needs 1 to 5 constant bounds");
                    continue;
                }
                f.isArray = true;
                f.dims = static_cast<int>(d.bounds.size());
                for (Bound& b : d.bounds) {
                    int v;
                    if (b.lower) ConstInt(b.lower.get(), -0x7FFFFFFF, 0x7FFFFFFF, &v, "an array field bound");
                    ConstInt(b.upper.get(), -0x7FFFFFFF, 0x7FFFFFFF, &v, "an array field bound");
                }
                f.bounds = std::move(d.bounds);
            }
            rec->fields.push_back(std::move(f));
        }
        if (rec->fields.empty()) Error(s.pos, "type '" + s.name + "' has no fields");
        prog_.records.push_back(std::move(rec));
    }

    void CheckConst(Stmt& s, Scope& scope) {
        for (size_t i = 0; i < s.decls.size(); ++i) {
            DimDecl& d = s.decls[i];
            auto v = Fold(s.exprs[i].get());
            if (!v) {
                Error(s.exprs[i] ? s.exprs[i]->pos : d.pos, "the value of CONST " + d.name + " must be a constant");
                continue;
            }
            if (!d.type.name.empty()) {
                Type t;
                if (ResolveType(d.type, &t, d.name, false) && (VTOf(t) == VT::Str) != v->isStr)
                    Error(d.pos, "CONST " + d.name + " does not match its type");
            }
            Symbol sym;
            sym.kind = Symbol::kConst;
            sym.value = *v;
            Define(scope, d.name, d.pos, sym);
        }
    }

    void DeclareVariable(DimDecl& d, Scope& scope) {
        Type t;
        if (!ResolveType(d.type, &t, d.name)) return;
        Variable* v = NewVariable(d.name, d.pos, t);
        v->isArray = d.isArray;
        v->dims = static_cast<int>(d.bounds.size());
        if (d.isArray && d.bounds.size() > kMaxDims) Error(d.pos, "an array has at most 5 dimensions");
        if (d.isArray && t.record && d.bounds.empty()) Error(d.pos, "a record array needs its bounds");
        Symbol sym;
        sym.var = v;
        if (!Define(scope, d.name, d.pos, sym)) return;
        Allocate(v, d.pos);
        d.var = v;
    }

    void DeclareProc(Stmt& s) {
        if (s.kind == SK::Declare && s.library.empty()) return;  // forward declaration: nothing to do
        auto p = std::make_unique<Proc>();
        Proc* proc = p.get();
        proc->name = s.name;
        proc->pos = s.pos;
        proc->isFunction = s.flag;
        proc->varArgs = s.flag2;
        proc->def = s.kind == SK::ProcDef ? &s : nullptr;
        proc->isDll = s.kind == SK::Declare;
        proc->library = s.library;
        proc->symbol = s.kind == SK::Declare && !s.alias.empty() ? s.alias : s.name;  // DLL routines
        if (proc->isFunction) {
            Type rt;
            if (ResolveType(s.type, &rt, s.name, false)) proc->result = rt;
        }
        Symbol sym;
        sym.kind = Symbol::kProc;
        sym.proc = proc;
        prog_.procs.push_back(std::move(p));
        s.proc = proc;
        if (!Define(module_, s.name, s.pos, sym)) return;

        if (proc->isDll) {
            if (proc->varArgs) Error(s.pos, "a DLL routine has a fixed argument list");
            if (s.params.size() > 20) Error(s.pos, "a DLL routine takes at most 20 arguments");
            for (ParamDecl& pd : s.params) {
                Type t;
                if (!ResolveType(pd.type, &t, pd.name, true)) continue;
                // Rect and TrayIcon objects go to the routine as the address of their bytes.
                const bool byAddress = t.cls && (t.code == kClsRect || t.code == kClsTrayIcon);
                if (pd.isArray || t.code == kVariant || t.code == kFixedString || t.record || (t.cls && !byAddress)) {
                    Error(pd.pos, "DLL arguments are strings, numbers, Rect or TrayIcon objects (pass addresses with ADDROF)");
                    continue;
                }
                if ((t.code == kByte || t.code == kSingle) && s.params.size() < 3) {
                    Error(pd.pos, std::string(kTypes[t.code].name) + " arguments need a routine with 3 or more arguments");
                }
                proc->dllArgTypes.push_back(t.code);
            }
            if (proc->isFunction) {
                const uint8_t r = proc->result.code;
                if (!(r == kString || (r >= kShort && r <= kLong) || r == kDouble))
                    Error(s.pos, "a DLL function returns STRING, SHORT, INTEGER, WORD, LONG or DOUBLE");
            }
            return;
        }

        if (proc->isFunction && proc->result.code == kByte) {
            // the call tokens have no BYTE result; it is taken as INTEGER
            proc->result.code = kInteger;
        }
        if (s.params.size() > kMaxParams)
            Error(s.pos, "a procedure takes at most 11 parameters");
        int slot = 0;
        for (ParamDecl& pd : s.params) {
            Type t;
            if (!ResolveType(pd.type, &t, pd.name)) continue;
            Variable* v = NewVariable(pd.name, pd.pos, t);
            v->where = Where::Param;
            v->slot = static_cast<uint8_t>(slot++);
            v->isArray = pd.isArray;
            v->declared = true;
            if (t.cls) {
                v->byRef = true;
                if (pd.isArray) Error(pd.pos, "an object array cannot be passed; pass one element");
                if (pd.byVal) Error(pd.pos, "objects are passed by reference");
            } else if (pd.isArray) {
                v->byRef = true;
                if (t.code == kFixedString) Error(pd.pos, "a STRING * n array cannot be passed");
                if (t.record) Error(pd.pos, "a record array cannot be passed; pass one element");
            } else if (t.record || t.code == kVariant) {
                v->byRef = true;
            } else {
                if (pd.byRef)
                    Error(pd.pos, "numbers and strings are passed by value; use a VARIANT parameter to pass a variable");
                if (t.code == kFixedString) v->type.code = kString;  // arrives as a string
            }
            proc->params.push_back(v);
        }
    }

    // ------------------------------------------------------------ statements

    void CheckBlock(Block& b) {
        for (StmtPtr& s : b) CheckStmt(*s);
    }

    void CheckStmt(Stmt& s) {
        switch (s.kind) {
        case SK::Assign: CheckAssign(s); break;
        case SK::CallSub: CheckCallSub(s); break;
        case SK::Print:
            if (s.target) WantRoot(s.target, VT::Num);
            for (PrintItem& item : s.items)
                if (item.value) CheckPrintValue(item.value);
            break;
        case SK::If:
            for (IfArm& a : s.arms) {
                WantRoot(a.cond, VT::Num, "a condition");
                CheckBlock(a.body);
            }
            CheckBlock(s.elseBody);
            break;
        case SK::For: CheckFor(s); break;
        case SK::While:
            WantRoot(s.value, VT::Num, "a condition");
            loops_.push_back(&s);
            CheckBlock(s.body);
            loops_.pop_back();
            break;
        case SK::Do:
            if (s.value) WantRoot(s.value, VT::Num, "a condition");
            loops_.push_back(&s);
            CheckBlock(s.body);
            loops_.pop_back();
            break;
        case SK::Select: CheckSelect(s); break;
        case SK::Goto:
        case SK::Gosub:
        case SK::Restore:
            s.fors = ForChain();
            if (!s.name.empty()) cur_->jumps.push_back(&s);
            break;
        case SK::Label:
            s.fors = ForChain();
            if (cur_->labels.count(s.name)) Error(s.pos, "label '" + s.name + "' is already defined");
            else cur_->labels[s.name] = &s;
            break;
        case SK::ExitFor:
        case SK::ExitDo: {
            const SK want = s.kind == SK::ExitFor ? SK::For : s.flag ? SK::While : SK::Do;
            int inner = 0;  // FOR loops between the statement and the loop it leaves
            for (auto it = loops_.rbegin(); it != loops_.rend(); ++it) {
                if ((*it)->kind == want) {
                    s.loop = *it;
                    break;
                }
                if ((*it)->kind == SK::For) ++inner;
            }
            s.popFor = inner;
            if (!s.loop)
                Error(s.pos, want == SK::For     ? "EXIT FOR outside a FOR loop"
                             : want == SK::While ? "EXIT WHILE outside a WHILE loop"
                                                 : "EXIT DO outside a DO loop");
            break;
        }
        case SK::ExitProc:
            if (!cur_->proc) Error(s.pos, "EXIT SUB or EXIT FUNCTION outside a procedure");
            s.popFor = static_cast<int>(ForChain().size());
            break;
        case SK::Return:
            // a GOSUB routine starts outside every FOR loop (see ResolveJumps),
            // so every FOR loop around the RETURN was entered by the routine
            s.popFor = static_cast<int>(ForChain().size());
            break;
        case SK::End:
            break;
        case SK::Dim: CheckDim(s); break;
        case SK::Redim: CheckRedim(s); break;
        case SK::Const:
            if (cur_ != &module_) CheckConst(s, *cur_);
            break;
        case SK::Data:
            for (ExprPtr& e : s.exprs) {
                auto v = Fold(e.get());
                if (!v) {
                    Error(e->pos, "DATA items are constants");
                    continue;
                }
                Pos p = e->pos;
                e = std::make_unique<Expr>();
                e->pos = p;
                if (v->isStr) {
                    e->kind = EK::String;
                    e->text = v->str;
                    if (e->text.size() > 65535) Error(p, "DATA string too long");
                } else {
                    e->kind = EK::Number;
                    e->number = v->num;
                }
            }
            break;
        case SK::Read:
            for (ExprPtr& e : s.exprs) CheckTarget(e, "READ");
            break;
        case SK::Keyword:
            for (ExprPtr& e : s.exprs) WantRoot(e, VT::Dynamic);
            break;
        case SK::Color:
        case SK::Locate:
        case SK::Randomize:
            for (ExprPtr& e : s.exprs)
                if (e) WantRoot(e, VT::Num);
            break;
        case SK::CallAddress:
            WantRoot(s.target, VT::Num, "a procedure address");
            for (ExprPtr& e : s.exprs) WantRoot(e, VT::Dynamic);
            if (!s.flag2 && s.exprs.size() > kMaxParams) Error(s.pos, "a call passes at most 11 arguments");
            SpillArgs(s.exprs, 0, s.flag2);
            break;
        case SK::Input:
            for (ExprPtr& e : s.exprs) {
                VT t = CheckTarget(e, "INPUT");
                if (s.flag && t != VT::Str && t != VT::None) Error(e->pos, "LINE INPUT reads into a string");
            }
            break;
        case SK::Swap: {
            VT a = CheckTarget(s.target, "SWAP");
            VT b = CheckTarget(s.value, "SWAP");
            if (a == VT::None || b == VT::None) break;
            if (a == VT::Record || b == VT::Record || a == VT::Variant || b == VT::Variant) {
                Error(s.pos, "SWAP takes two numbers or two strings");
                break;
            }
            if (a != b) {
                Error(s.pos, "SWAP needs two values of the same kind");
                break;
            }
            Type t;
            t.code = a == VT::Str ? kString : kDouble;
            s.var = Hidden(t, s.pos);
            break;
        }
        case SK::Sort: CheckSort(s); break;
        case SK::FillArray: CheckFillArray(s); break;
        case SK::ProcDef: CheckProcBody(s); break;
        case SK::Declare:
        case SK::TypeDef:
        case SK::Object:
            break;
        }
    }

    // SORT a(i) TO a(j) [, order]: both ends are elements of one array of
    // the program (not a parameter); numbers and strings only.
    void CheckSort(Stmt& s) {
        VT a = CheckRoot(s.target);
        VT b = CheckRoot(s.value);
        if (s.extra) WantRoot(s.extra, VT::Num, "a sort order");
        if (a == VT::None || b == VT::None) return;
        const Expr& first = *s.target;
        const Expr& last = *s.value;
        if (first.res != Res::Element || last.res != Res::Element) {
            Error(s.pos, "SORT needs two elements of one array: SORT a(first) TO a(last)");
            return;
        }
        if (first.var != last.var) {
            Error(last.pos, "SORT sorts within one array: both ends must name '" + first.var->name + "'");
            return;
        }
        if (first.var->where == Where::Param) Error(first.pos, "SORT needs an array of the program, not a parameter");
        else if (first.var->type.code == kVariant) Error(first.pos, "SORT cannot sort a VARIANT array");
    }

    // FILLARRAY a, v1, v2, ...: values from the array's first element on.
    void CheckFillArray(Stmt& s) {
        Expr& e = *s.target;
        CheckRoot(s.target);
        if (e.res != Res::WholeArray || !e.var) {
            Error(e.pos, "FILLARRAY needs an array name");
        } else if (e.var->where == Where::Param) {
            Error(e.pos, "FILLARRAY needs an array of the program, not a parameter");
        } else if (e.var->type.code > kDouble || e.var->type.record) {
            Error(e.pos, "FILLARRAY fills arrays of numbers or STRING");
        }
        const VT want = e.var && e.var->type.code == kString ? VT::Str : VT::Num;
        for (ExprPtr& v : s.exprs) WantRoot(v, want, "a FILLARRAY value");
    }

    void CheckProcBody(Stmt& s) {
        Proc* proc = s.proc;
        if (!proc) return;
        Scope scope;
        scope.parent = &module_;
        scope.proc = proc;
        for (Variable* v : proc->params) {
            if (scope.names.count(v->name) || v->name == proc->name) {
                Error(v->pos, "parameter '" + v->name + "' is already declared");
                continue;
            }
            Symbol sym;
            sym.var = v;
            scope.names[v->name] = sym;
        }
        Scope* saved = cur_;
        cur_ = &scope;
        auto savedLoops = std::move(loops_);
        loops_.clear();
        CheckBlock(s.body);
        ResolveJumps(scope);
        loops_ = std::move(savedLoops);
        cur_ = saved;
    }

    // The FOR loops around the statement being checked, outermost first.
    std::vector<Stmt*> ForChain() const {
        std::vector<Stmt*> fors;
        for (Stmt* l : loops_)
            if (l->kind == SK::For) fors.push_back(l);
        return fors;
    }

    void ResolveJumps(Scope& scope) {
        for (Stmt* j : scope.jumps) {
            auto it = scope.labels.find(j->name);
            if (it == scope.labels.end() && j->kind == SK::Restore && scope.proc) {
                // DATA has one read position for the whole program: a
                // procedure may RESTORE to a module-level label
                restoresToModule_.push_back(j);
                continue;
            }
            if (it == scope.labels.end()) {
                Error(j->pos, "label '" + j->name + "' is not defined" +
                                  (scope.proc ? " in " + scope.proc->name : std::string(" in the main program")));
                continue;
            }
            j->labelDef = it->second;
            if (j->kind == SK::Restore) continue;
            // A FOR loop keeps a record on the run-time loop stack from its
            // FOR to its NEXT: a jump may leave loops (their records are
            // dropped first) but not enter one past its FOR.
            const std::vector<Stmt*>& from = j->fors;
            const std::vector<Stmt*>& to = it->second->fors;
            const bool inside = to.size() <= from.size() && std::equal(to.begin(), to.end(), from.begin());
            if (j->kind == SK::Gosub && !to.empty()) {
                Error(j->pos, "GOSUB to label '" + j->name + "' inside a FOR loop: put the routine outside the loop");
                continue;
            }
            if (!inside) {
                Error(j->pos, "GOTO to label '" + j->name + "' jumps into a FOR loop past its FOR");
                continue;
            }
            if (j->kind == SK::Goto) j->popFor = static_cast<int>(from.size() - to.size());
        }
    }

    void ResolveModuleRestores() {
        for (Stmt* j : restoresToModule_) {
            auto it = module_.labels.find(j->name);
            if (it == module_.labels.end()) {
                Error(j->pos, "label '" + j->name + "' is not defined in the program");
                continue;
            }
            j->labelDef = it->second;
        }
    }

    void CheckDim(Stmt& s) {
        for (DimDecl& d : s.decls) {
            if (cur_ == &module_) {
                if (!d.var) continue;  // pass 1 reported it
                d.var->declared = true;
            } else {
                DeclareVariable(d, *cur_);
                if (!d.var) continue;
                d.var->declared = true;
            }
            for (Bound& b : d.bounds) {
                if (b.lower) WantRoot(b.lower, VT::Num, "an array bound");
                WantRoot(b.upper, VT::Num, "an array bound");
            }
            if (d.var->type.record) CheckRecordDeclaration(d.var->type.record);
        }
    }

    void CheckRecordDeclaration(RecordType*) {}

    void CheckRedim(Stmt& s) {
        for (DimDecl& d : s.decls) {
            Symbol* sym = Lookup(d.name);
            if (!sym && cur_ != &module_) {
                if (!d.isArray) {
                    Error(d.pos, "REDIM needs an array");
                    continue;
                }
                DeclareVariable(d, *cur_);
                sym = Lookup(d.name);
            }
            if (!sym || sym->kind != Symbol::kVar || !sym->var->isArray) {
                Error(d.pos, "'" + d.name + "' is not an array");
                continue;
            }
            Variable* v = sym->var;
            if (v->where == Where::Param) {
                Error(d.pos, "an array parameter cannot be re-dimensioned");
                continue;
            }
            if (v->type.record) {
                Error(d.pos, "a record array cannot be re-dimensioned");
                continue;
            }
            if (!d.type.name.empty()) {
                Type t;
                if (ResolveType(d.type, &t, d.name) && (t.code != v->type.code || t.fixedLength != v->type.fixedLength))
                    Error(d.type.pos, "REDIM cannot change the type of '" + d.name + "'");
            }
            v->declared = true;
            if (d.bounds.empty() || d.bounds.size() > kMaxDims) {
                Error(d.pos, "REDIM needs 1 to 5 bounds");
                continue;
            }
            if (v->dims && static_cast<int>(d.bounds.size()) != v->dims)
                Error(d.pos, "REDIM cannot change the number of dimensions of '" + d.name + "'");
            v->dims = static_cast<int>(d.bounds.size());
            d.var = v;
            for (Bound& b : d.bounds) {
                if (b.lower) WantRoot(b.lower, VT::Num, "an array bound");
                WantRoot(b.upper, VT::Num, "an array bound");
            }
        }
    }

    void CheckFor(Stmt& s) {
        VT t = CheckTarget(s.target, "FOR");
        Expr* c = s.target.get();
        if (t != VT::None) {
            if (c->res != Res::Scalar || c->var->where == Where::Param || !IsNumericType(c->var->type.code)) {
                Error(c->pos, "a FOR counter is a numeric variable (not a parameter, element or VARIANT)");
            } else {
                s.var = c->var;
            }
        }
        if (!s.name.empty() && c->kind == EK::Name && s.name != c->text)
            Error(s.pos, "NEXT " + s.name + " does not match FOR " + c->text);
        WantRoot(s.value, VT::Num);
        WantRoot(s.extra, VT::Num);
        if (s.step) WantRoot(s.step, VT::Num);
        loops_.push_back(&s);
        CheckBlock(s.body);
        loops_.pop_back();
    }

    void CheckSelect(Stmt& s) {
        VT t = CheckRoot(s.value);
        if (t == VT::Variant) {
            // a VARIANT selector is compared as text when the first value is text
            bool text = false;
            for (CaseClause& c : s.cases)
                if (!c.isElse && !c.items.empty()) {
                    Expr* first = c.items[0].kind == CaseItem::Is ? c.items[0].b.get() : c.items[0].a.get();
                    text = first && first->kind == EK::String;
                    break;
                }
            t = text ? VT::Str : VT::Num;
            Convert(s.value, t);
        } else if (t != VT::Num && t != VT::Str && t != VT::None) {
            Error(s.value->pos, std::string("SELECT CASE needs a number or a string, not ") + VTName(t));
            t = VT::None;
        }
        s.selectText = t == VT::Str;
        s.level = cur_->selectDepth;
        if (s.level > kMaxSelectLevel) Error(s.pos, "SELECT CASE nested more than 11 deep");
        bool needHidden = false;
        for (CaseClause& c : s.cases)
            for (CaseItem& i : c.items) needHidden |= i.kind == CaseItem::Is;
        if (needHidden && t != VT::None) {
            Type ht;
            ht.code = t == VT::Str ? kString : kDouble;
            s.var = Hidden(ht, s.pos);
        }
        bool seenElse = false;
        for (CaseClause& c : s.cases) {
            if (seenElse) Error(c.pos, "CASE after CASE ELSE");
            seenElse |= c.isElse;
            int count = 0;
            for (CaseItem& i : c.items) {
                const VT want = t == VT::None ? VT::Dynamic : t;
                switch (i.kind) {
                case CaseItem::Value:
                    WantRoot(i.a, want, "a CASE value");
                    ++count;
                    break;
                case CaseItem::Range:
                    WantRoot(i.a, want, "a CASE value");
                    WantRoot(i.b, want, "a CASE value");
                    count += 2;
                    break;
                case CaseItem::Is: {
                    ++count;
                    if (!s.var) {
                        CheckRoot(i.b);
                        break;
                    }
                    auto ref = std::make_unique<Expr>();
                    ref->kind = EK::Name;
                    ref->pos = i.pos;
                    ref->res = Res::Scalar;
                    ref->var = s.var;
                    ref->vt = t;
                    auto cmp = std::make_unique<Expr>();
                    cmp->kind = EK::Binary;
                    cmp->pos = i.pos;
                    cmp->op = i.op;
                    cmp->lhs = std::move(ref);
                    cmp->rhs = std::move(i.b);
                    i.a = std::move(cmp);
                    WantRoot(i.a, VT::Num, "a CASE condition");
                    break;
                }
                }
            }
            if (count > 255) Error(c.pos, "too many values in one CASE");
            // A procedure called while the CASE values are evaluated may run
            // selections of its own, which share the selection levels with
            // this one: its values are computed before the CASE, and the
            // selection is made again from a kept selector.
            bool calls = false;
            for (CaseItem& i : c.items) calls |= Calls(i.a.get()) || Calls(i.b.get());
            if (calls && t != VT::None) {
                c.reselect = true;
                if (!s.var) {
                    Type ht;
                    ht.code = t == VT::Str ? kString : kDouble;
                    s.var = Hidden(ht, s.pos);
                }
                for (CaseItem& i : c.items) {
                    Spill(i.a);
                    Spill(i.b);
                }
            }
            ++cur_->selectDepth;
            CheckBlock(c.body);
            --cur_->selectDepth;
        }
    }

    // Left side of an assignment, READ, INPUT, FOR, SWAP.
    VT CheckTarget(ExprPtr& e, const char* what) {
        if (e->kind != EK::Name && e->kind != EK::Call && e->kind != EK::Member) {
            Error(e->pos, std::string(what) + " needs a variable");
            return VT::None;
        }
        VT t = CheckExpr(e, /*target=*/true);
        if (t == VT::Object) {
            Error(e->pos, "'" + e->var->name + "' is an object: " + what + " cannot store into it (set its properties)");
            return VT::None;
        }
        switch (e->res) {
        case Res::Scalar:
        case Res::Element:
        case Res::Field:
        case Res::WholeRecord:
        case Res::FnResult:
            return t;
        case Res::None: return VT::None;
        default:
            Error(e->pos, std::string(what) + " needs a variable");
            return VT::None;
        }
    }

    void CheckAssign(Stmt& s) {
        if (IsObjectMember(*s.target)) {
            CheckObjectStatement(s, &s.value);
            return;
        }
        VT t = CheckTarget(s.target, "an assignment");
        if (t == VT::None) {
            CheckRoot(s.value);
            return;
        }
        Expr* target = s.target.get();
        if (t == VT::Record) {
            VT v = CheckRoot(s.value);
            if (v == VT::None) return;
            if (v != VT::Record || s.value->var->type.record != target->var->type.record) {
                Error(s.value->pos, "a record takes only a record of type " + target->var->type.record->name);
                return;
            }
            if (target->var->where == Where::Param) Error(target->pos, "a whole record cannot be stored into a record parameter");
            return;
        }
        if (target->res == Res::FnResult) {
            const Type& rt = cur_->proc->result;
            WantRoot(s.value, VTOf(rt) == VT::Variant ? VT::Dynamic : VTOf(rt));
            return;
        }
        if (t == VT::Variant) {
            VT v = CheckRoot(s.value);
            if (v == VT::Record || v == VT::ProcRef) Error(s.value->pos, std::string("a VARIANT cannot hold ") + VTName(v));
            if (v == VT::None && s.value->res == Res::WholeArray) Error(s.value->pos, "a VARIANT cannot hold an array");
            return;
        }
        WantRoot(s.value, t);
    }

    void CheckPrintValue(ExprPtr& e) {
        VT t = CheckRoot(e);
        if (t == VT::Variant) Convert(e, VT::Str);
        else if (t == VT::Record || t == VT::ProcRef || t == VT::Object) Error(e->pos, std::string("cannot print ") + VTName(t));
        else if (t == VT::None && e->res == Res::WholeArray) Error(e->pos, "cannot print a whole array");
    }

    void CheckCallSub(Stmt& s) {
        Expr* call = s.target.get();
        if (call->kind == EK::Member) {
            if (IsObjectMember(*call)) {
                CheckObjectStatement(s, nullptr);
                return;
            }
            CheckExpr(s.target);
            if (call->res == Res::Field) Error(call->pos, "a record field alone is not a statement");
            return;
        }
        Symbol* sym = Lookup(call->text);
        if (!sym || sym->kind != Symbol::kProc) {
            if (sym && sym->kind == Symbol::kVar && sym->var->isArray && call->parens)
                Error(call->pos, "an array element alone is not a statement");
            else if (FindBuiltinByName(call->text.c_str()))
                Error(call->pos, "'" + call->text + "' is a built-in function; use its value");
            else if (sym)
                Error(call->pos, "'" + call->text + "' is not a procedure");
            else
                Error(call->pos, "unknown procedure '" + call->text + "'");
            for (ExprPtr& a : call->args) CheckRoot(a);
            return;
        }
        s.proc = sym->proc;
        call->proc = sym->proc;
        call->res = sym->proc->isDll ? Res::DllFn : Res::CallFn;
        CheckCallArgs(*call, *sym->proc, /*root=*/nullptr);
    }

    // ------------------------------------------------------------ expressions

    // A full expression: conversions it needs before it may go into a
    // statement are checked by the caller through WantRoot / CheckRoot.
    VT CheckRoot(ExprPtr& e) {
        Expr* saved = root_;
        root_ = e.get();
        VT t = CheckExpr(e);
        root_ = saved;
        return t;
    }

    void WantRoot(ExprPtr& e, VT want, const char* what = nullptr) {
        Expr* saved = root_;
        root_ = e.get();
        Want(e, want, what);
        root_ = saved;
    }

    // Checks e and converts it to the wanted kind (Dynamic: any kind of value).
    void Want(ExprPtr& e, VT want, const char* what = nullptr) {
        VT t = CheckExpr(e);
        if (t == VT::None) {
            if (e->res == Res::WholeArray) Error(e->pos, "an array needs its subscripts here");
            return;
        }
        if (want == VT::Dynamic) {
            if (t == VT::Record || t == VT::ProcRef || t == VT::Object)
                Error(e->pos, std::string(what ? what : "the value") + " cannot be " + VTName(t));
            return;
        }
        if (t == want) return;
        if (t == VT::Variant) {
            Convert(e, want);
            return;
        }
        std::string w = what ? std::string(what) + " must be " : std::string("expected ");
        std::string hint;
        if (want == VT::Str && t == VT::Num) hint = " (convert with STR$)";
        if (want == VT::Num && t == VT::Str) hint = " (convert with VAL)";
        if (t == VT::Dynamic) hint = " (assign it to a VARIANT first)";
        Error(e->pos, w + VTName(want) + ", not " + VTName(t) + hint);
    }

    void Convert(ExprPtr& e, VT want) {
        auto w = std::make_unique<Expr>();
        w->kind = want == VT::Str ? EK::VariantText : EK::VariantNum;
        w->pos = e->pos;
        w->vt = want;
        w->lhs = std::move(e);
        e = std::move(w);
    }

    VT CheckExpr(ExprPtr& ep, bool target = false) {
        Expr* e = ep.get();
        if (e->var && e->var->hidden) return e->vt;  // compiler temporaries come resolved
        switch (e->kind) {
        case EK::Number: return e->vt = VT::Num;
        case EK::String: return e->vt = VT::Str;
        case EK::Name:
        case EK::Call: return e->vt = CheckName(ep, target);
        case EK::Member: return e->vt = CheckMember(*e);
        case EK::CharIndex:
            Want(e->lhs, VT::Str);
            Want(e->rhs, VT::Num);
            return e->vt = VT::Str;
        case EK::Unary:
            Want(e->lhs, VT::Num);
            return e->vt = VT::Num;
        case EK::Binary: return e->vt = CheckBinary(*e);
        case EK::AddressOf: {
            Symbol* s = Lookup(e->text);
            if (!s || s->kind != Symbol::kProc || s->proc->isDll) {
                Error(e->pos, "ADDRESSOF needs the name of a SUB or FUNCTION");
                return e->vt = VT::None;
            }
            e->res = Res::ProcAddress;
            e->proc = s->proc;
            return e->vt = VT::Num;
        }
        case EK::VariantText:
        case EK::VariantNum: return e->vt;
        }
        return VT::None;
    }

    VT CheckBinary(Expr& e) {
        VT a = CheckExpr(e.lhs);
        VT b = CheckExpr(e.rhs);
        if (a == VT::None || b == VT::None) return VT::None;
        auto bad = [&](VT t) { return t == VT::Record || t == VT::ProcRef || t == VT::Dynamic || t == VT::Object; };
        if (bad(a) || bad(b)) {
            Error(e.pos, std::string("an operator cannot take ") + VTName(bad(a) ? a : b) +
                             (a == VT::Dynamic || b == VT::Dynamic ? " (assign it to a VARIANT first)" : ""));
            return VT::None;
        }
        const bool stringOp = e.op == kTokAdd || e.op == kTokSub || (e.op >= kTokEq && e.op <= kTokLe);
        const bool text = (a == VT::Str || b == VT::Str);
        if (text) {
            if (!stringOp) {
                Error(e.pos, "this operator needs numbers, not strings");
                return VT::None;
            }
            if (a == VT::Num || b == VT::Num) {
                Error(e.pos, "cannot mix a string and a number (convert with STR$ or VAL)");
                return VT::None;
            }
            if (a == VT::Variant) Convert(e.lhs, VT::Str);
            if (b == VT::Variant) Convert(e.rhs, VT::Str);
            return (e.op == kTokAdd || e.op == kTokSub) ? VT::Str : VT::Num;
        }
        if (a == VT::Variant) Convert(e.lhs, VT::Num);
        if (b == VT::Variant) Convert(e.rhs, VT::Num);
        return VT::Num;
    }

    bool VisibleHere(Variable* v) {
        // the main stream sees a global only after its DIM has run
        return cur_->proc || v->declared || v->where != Where::Global;
    }

    VT CheckName(ExprPtr& ep, bool target) {
        Expr& e = *ep;
        Symbol* sym = Lookup(e.text);
        if (sym && sym->kind == Symbol::kVar && !VisibleHere(sym->var)) {
            Error(e.pos, "'" + e.text + "' is used before its DIM");
            return VT::None;
        }
        if (sym && sym->kind == Symbol::kConst) {
            if (e.parens) {
                Error(e.pos, "'" + e.text + "' is a constant");
                return VT::None;
            }
            if (target) {
                Error(e.pos, "cannot assign to the constant '" + e.text + "'");
                return VT::None;
            }
            if (sym->value.isStr) {
                e.kind = EK::String;
                e.text = sym->value.str;
                return e.vt = VT::Str;
            }
            e.kind = EK::Number;
            e.number = sym->value.num;
            return e.vt = VT::Num;
        }
        if (sym && sym->kind == Symbol::kVar) return CheckVariableRef(e, sym->var);
        if (sym && sym->kind == Symbol::kProc) {
            Proc* p = sym->proc;
            if (cur_->proc == p && p->isFunction && !e.parens) {
                e.res = Res::FnResult;
                e.proc = p;
                if (!target && VTOf(p->result) == VT::Variant) {
                    Error(e.pos, "the result of a VARIANT function cannot be read back inside it");
                    return VT::None;
                }
                return VTOf(p->result);
            }
            if (!p->isFunction) {
                Error(e.pos, "'" + e.text + "' is a SUB and gives no value");
                return VT::None;
            }
            if (target) {
                Error(e.pos, "cannot assign to the function '" + e.text + "' outside it");
                return VT::None;
            }
            e.proc = p;
            e.res = p->isDll ? Res::DllFn : Res::CallFn;
            CheckCallArgs(e, *p, root_);
            if (p->isDll) return VTOf(p->result);
            return VTOf(p->result) == VT::Variant ? VT::Dynamic : VTOf(p->result);
        }
        if (IsPseudoFunction(e.text)) return CheckComputedCall(e);
        if (const BuiltinInfo* b = FindBuiltinByName(e.text.c_str())) {
            if (target) {
                Error(e.pos, "cannot assign to the built-in function '" + e.text + "'");
                return VT::None;
            }
            e.builtin = b;
            e.res = Res::Builtin;
            return CheckBuiltin(e);
        }
        Error(e.pos, "unknown name '" + e.text + "'");
        for (ExprPtr& a : e.args) CheckExpr(a);
        return VT::None;
    }

    VT CheckVariableRef(Expr& e, Variable* v) {
        e.var = v;
        if (v->isArray) {
            if (!e.parens || e.args.empty()) {  // a or a(): the whole array
                e.res = Res::WholeArray;
                return VT::None;
            }
            if (e.args.empty() || e.args.size() > kMaxDims) {
                Error(e.pos, "an array element needs 1 to 5 subscripts");
                return VT::None;
            }
            if (v->dims && static_cast<int>(e.args.size()) != v->dims) {
                Error(e.pos, "'" + v->name + "' has " + std::to_string(v->dims) + " dimension" + (v->dims == 1 ? "" : "s"));
                return VT::None;
            }
            for (ExprPtr& a : e.args) Want(a, VT::Num, "a subscript");
            if (v->type.record) {
                e.res = Res::WholeRecord;
                return VT::Record;
            }
            e.res = Res::Element;
            return VTOf(v->type);
        }
        if (e.parens) {
            Error(e.pos, "'" + v->name + "' is not an array");
            return VT::None;
        }
        if (v->type.record) {
            e.res = Res::WholeRecord;
            return VT::Record;
        }
        e.res = Res::Scalar;
        return VTOf(v->type);
    }

    VT CheckMember(Expr& e) {
        if (IsObjectMember(e)) return CheckObjectRead(e);
        VT base = CheckExpr(e.lhs);
        if (base == VT::None) return VT::None;
        Expr& rec = *e.lhs;
        if (base != VT::Record) {
            Error(e.pos, "'." + e.text + "': only records and objects have members here");
            return VT::None;
        }
        int number = 0;
        const Field* f = rec.var->type.record->Find(e.text, &number);
        if (!f) {
            Error(e.pos, "type " + rec.var->type.record->name + " has no field '" + e.text + "'");
            return VT::None;
        }
        e.res = Res::Field;
        e.var = rec.var;
        e.field = f;
        e.fieldNumber = number;
        if (f->isArray) {
            if (e.memberArgs.size() != static_cast<size_t>(f->dims)) {
                Error(e.pos, "field '" + f->name + "' needs " + std::to_string(f->dims) + " subscript" + (f->dims == 1 ? "" : "s"));
                return VT::None;
            }
            for (ExprPtr& a : e.memberArgs) Want(a, VT::Num, "a subscript");
        } else if (e.parens) {
            Error(e.pos, "field '" + f->name + "' is not an array");
            return VT::None;
        }
        return f->kind == kFixedString ? VT::Str : VT::Num;
    }

    // ------------------------------------------------------------ objects

    // The object variable that a member's base names (obj.X, obj(i).X), by
    // name alone; null when the base is no object.
    Variable* ObjectVarOf(const Expr* base) {
        if (!base || (base->kind != EK::Name && base->kind != EK::Call)) return nullptr;
        Symbol* s = Lookup(base->text);
        if (!s || s->kind != Symbol::kVar || !s->var->type.cls) return nullptr;
        return s->var;
    }

    // obj.Font.X: a row of the object's own font.
    bool IsFontMember(const Expr& m) {
        const Expr* l = m.lhs.get();
        return l && l->kind == EK::Member && l->text == "FONT" && !l->parens && l->memberArgs.empty() &&
               ObjectVarOf(l->lhs.get());
    }

    bool IsObjectMember(const Expr& m) {
        return m.kind == EK::Member && (ObjectVarOf(m.lhs.get()) || IsFontMember(m));
    }

    static std::string MemberName(const Expr& m, bool font) { return (font ? "Font." : "") + m.text; }

    // The code of a row: the font rows are shared, and a control's font
    // takes them at 200 + code.
    uint8_t PropertyCode(const Expr& m, const PropertyInfo& p) {
        return static_cast<uint8_t>(IsFontMember(m) ? kFontCodeBase + p.code : p.code);
    }

    // Checks the object reference of a member and finds its row: a
    // statement row, or with forRead a row that reads. Reports what is wrong.
    const PropertyInfo* ResolveMember(Expr& m, bool forRead) {
        const bool font = IsFontMember(m);
        ExprPtr& ref = font ? m.lhs->lhs : m.lhs;
        if (CheckExpr(ref) != VT::Object) {
            if (ref->res == Res::WholeArray) Error(ref->pos, "'" + ref->var->name + "' is an array: name one element");
            return nullptr;
        }
        m.object = ref.get();
        const ClassInfo& c = *ref->var->type.cls;
        if (!c.Built()) return nullptr;  // reported at the declaration
        const std::string name = MemberName(m, font);
        if (const PropertyInfo* p = FindPropertyByName(c, name.c_str(), forRead)) return p;
        const std::string cls = c.sourceName;
        if (font && c.code == kClsFont) {
            Error(m.pos, "a Font object names its attributes directly: write ." + m.text);
        } else if (font && !c.hasFont) {
            Error(m.pos, cls + " objects have no font");
        } else if (const PropertyInfo* other = FindPropertyByName(c, name.c_str(), !forRead)) {
            if (forRead)
                Error(m.pos, cls + "." + other->Name() + " cannot be read");
            else
                Error(m.pos, cls + "." + other->Name() + " gives a value and is not a statement: use its value");
        } else {
            Error(m.pos, "class " + cls + " has no property '" + name + "'");
        }
        return nullptr;
    }

    // A constant byte operand (u8 in a layout); the expression becomes a number.
    bool ByteOperand(ExprPtr& e, const std::string& what, int* value) {
        auto v = Fold(e.get());
        if (!v || v->isStr || v->num != std::trunc(v->num) || v->num < 0 || v->num > 255) {
            Error(e->pos, what + " must be a whole constant from 0 to 255");
            return false;
        }
        Pos p = e->pos;
        e = std::make_unique<Expr>();
        e->kind = EK::Number;
        e->pos = p;
        e->number = v->num;
        e->vt = VT::Num;
        *value = static_cast<int>(v->num);
        return true;
    }

    // An object given as an operand (parent, font, menu entries, streams).
    void ObjectOperand(ExprPtr& e, const std::string& what) {
        VT t = CheckRoot(e);
        if (t == VT::None) return;
        if (t != VT::Object) {
            Error(e->pos, what + " must be an object, not " + std::string(VTName(t)));
            return;
        }
        const ClassInfo& c = *e->var->type.cls;
        if (!c.resolvable && c.code != kClsFile && c.code != kClsMemoryStream)
            Error(e->pos, std::string("a ") + c.sourceName + " object cannot be given as an object operand");
    }

    // A rectangle object (class Rect) given as an operand.
    void RectOperand(ExprPtr& e, const std::string& what) {
        VT t = CheckRoot(e);
        if (t == VT::None) return;
        if (t != VT::Object || e->var->type.code != kClsRect) Error(e->pos, what + " must be a Rect object");
    }

    // A picture: a constant resource number, or a file name.
    void PictureOperand(ExprPtr& e, const std::string& name) {
        auto v = Fold(e.get());
        if (v && !v->isStr) {
            int k = 0;
            ByteOperand(e, "the resource number of " + name, &k);
            return;
        }
        WantRoot(e, VT::Str, ("the file name of " + name).c_str());
    }

    // Value operand of a statement, by its conversion letter.
    void ValueOperand(ExprPtr& e, char conv, VT byByte, const std::string& what) {
        switch (conv) {
        case 'i': case 'b': case 'e': case 'n': WantRoot(e, VT::Num, what.c_str()); return;
        case 't': case 'c': WantRoot(e, VT::Str, what.c_str()); return;
        case 'v':
            if (byByte != VT::None) {
                WantRoot(e, byByte, what.c_str());
                return;
            }
            [[fallthrough]];
        default: {
            VT t = CheckRoot(e);
            if (t == VT::Variant) Convert(e, VT::Num);
            else if (t != VT::Num && t != VT::Str && t != VT::None)
                Error(e->pos, what + " must be a number or a string, not " + VTName(t));
        }
        }
    }

    // Parameters that an event's dispatcher passes: n number, s text,
    // r the rectangle object, o the sender.
    static const char* EventParameters(Event e) {
        switch (e) {
        case Event::KeyPress: case Event::SectionClick: case Event::SectionResize: case Event::Close: return "no";
        case Event::KeyDown: case Event::KeyUp: case Event::MeasureItem: case Event::Scroll: return "nno";
        case Event::MouseDown: case Event::MouseUp: return "nnnno";
        case Event::MouseMove: case Event::SectionTrack: return "nnno";
        case Event::DrawItem: case Event::DrawSection: return "nnro";
        case Event::ObjectMove: return "ro";
        case Event::Hint: return "s";
        case Event::Message: return "nnnn";
        case Event::Reserved: case Event::None: return nullptr;
        default: return "o";
        }
    }

    // A handler operand: the name of a SUB whose parameters take what the
    // event passes (a leading part of them), or 0 to unbind.
    void HandlerOperand(ExprPtr& e, const PropertyInfo& p, const ClassInfo& sender, const std::string& name) {
        if (e->kind == EK::Name) {
            Symbol* sym = Lookup(e->text);
            if (sym && sym->kind == Symbol::kProc) {
                Proc* proc = sym->proc;
                e->res = Res::ProcAddress;
                e->proc = proc;
                e->vt = VT::ProcRef;
                if (proc->isDll || proc->isFunction || proc->varArgs) {
                    Error(e->pos, "an event handler is a SUB with a fixed parameter list");
                    return;
                }
                CheckHandlerParameters(*e, *proc, p, sender);
                return;
            }
        }
        auto v = Fold(e.get());
        if (v && !v->isStr && v->num == 0) {
            e = std::make_unique<Expr>();
            e->kind = EK::Number;
            e->vt = VT::Num;
            return;
        }
        Error(e->pos, name + " takes the name of a SUB (or 0 to unbind)");
    }

    void CheckHandlerParameters(const Expr& at, const Proc& proc, const PropertyInfo& p, const ClassInfo& sender) {
        const Event event = EventOf(p.id);
        const char* wants = EventParameters(event);
        if (!wants) return;
        const std::string ev = std::string("On") + EventName(event);
        const size_t n = std::strlen(wants);
        if (proc.params.size() > n) {
            Error(at.pos, ev + " passes " + std::to_string(n) + " parameter" + (n == 1 ? "" : "s") + ", but " +
                              proc.name + " takes " + std::to_string(proc.params.size()));
            return;
        }
        for (size_t i = 0; i < proc.params.size(); ++i) {
            const Variable& v = *proc.params[i];
            const Type& t = v.type;
            std::string need;
            switch (wants[i]) {
            case 'n':
                if (!IsNumericType(t.code) || v.isArray) need = "a number";
                break;
            case 's':
                if (t.code != kString || v.isArray) need = "a STRING";
                break;
            case 'r':
                if (t.code != kClsRect) need = "a Rect object";
                break;
            case 'o':
                if (t.cls != &sender) need = std::string("a ") + sender.sourceName + " object (the sender)";
                break;
            }
            if (!need.empty())
                Error(at.pos, ev + " passes " + need + " as parameter " + std::to_string(i + 1) + " of " + proc.name +
                                  ", which is declared " + (v.isArray ? "as an array" : "AS " + TypeText(t)));
        }
    }

    // An array element reference operand: the first element to transfer.
    // A whole Byte array: the name without subscripts.
    void ByteArrayOperand(ExprPtr& e, const std::string& name) {
        VT t = CheckRoot(e);
        if (t == VT::None && e->res != Res::WholeArray) return;
        if (e->res != Res::WholeArray || e->var->type.code != kByte || e->var->type.record)
            Error(e->pos, name + " takes a BYTE array, named without subscripts");
    }

    // An object of the class named directly or by a parameter (no element).
    void KindReferenceOperand(ExprPtr& e, uint8_t cls, const std::string& name) {
        VT t = CheckRoot(e);
        if (t == VT::None) return;
        if (t != VT::Object || e->var->type.code != cls || e->res == Res::Element)
            Error(e->pos, name + " takes a " + FindClass(cls)->sourceName + " object (not an array element)");
    }

    void ArrayOperand(ExprPtr& e) {
        VT t = CheckRoot(e);
        if (t == VT::None && e->res != Res::WholeArray) return;
        if (e->res != Res::Element || e->var->type.code > kFixedString || e->var->type.record) {
            Error(e->pos, "expected an element of an array of numbers or strings (the first one to transfer)");
        }
    }

    // A record array field operand: rec.field or recs(i).field, whole.
    void RecordFieldOperand(ExprPtr& e) {
        Expr& f = *e;
        if (f.kind == EK::Member && !f.parens) {
            VT base = CheckExpr(f.lhs);
            if (base == VT::None) return;
            if (base == VT::Record) {
                int number = 0;
                const Field* field = f.lhs->var->type.record->Find(f.text, &number);
                if (field && field->isArray && f.lhs->var->where != Where::Param) {
                    f.res = Res::Field;
                    f.var = f.lhs->var;
                    f.field = field;
                    f.fieldNumber = number;
                    f.vt = VT::None;
                    return;
                }
            }
        } else {
            CheckRoot(e);
        }
        Error(f.pos, "expected an array field of a record variable or record array element, without subscripts");
    }

    // obj.Prop = value, obj.Method operands: the row's operand layout.
    void CheckObjectStatement(Stmt& s, ExprPtr* value) {
        Expr& m = *s.target;
        const PropertyInfo* p = ResolveMember(m, false);
        s.exprs = std::move(m.memberArgs);
        m.memberArgs.clear();
        // obj.Invoke("Name", args) = value assigns (flag); without "= value" it calls.
        s.flag = value && *value && p && p->layout && std::strstr(p->layout, "PV");
        if (value && *value) s.exprs.push_back(std::move(*value));
        if (!p) {
            for (ExprPtr& a : s.exprs)
                if (a) CheckRoot(a);
            return;
        }
        s.kind = SK::Object;
        s.prop = p;
        s.propCode = PropertyCode(m, *p);
        const ClassInfo& cls = *m.object->var->type.cls;
        const std::string name = std::string(cls.sourceName) + "." + (IsFontMember(m) ? "Font." : "") + p->Name();
        size_t next = 0;
        int needed = 0;
        bool open = false;  // a list takes the rest
        VT byByte = VT::None;
        const char* conv = p->conv;
        auto operand = [&]() -> ExprPtr* {
            ++needed;
            return next < s.exprs.size() ? &s.exprs[next++] : nullptr;
        };
        const char* layout = p->layout;
        std::string_view tok;
        auto nextToken = [&]() {
            while (*layout == ' ') ++layout;
            if (!*layout) return false;
            const char* start = layout;
            while (*layout && *layout != ' ') ++layout;
            tok = std::string_view(start, static_cast<size_t>(layout - start));
            return true;
        };
        while (nextToken()) {
            if (tok == "T" || tok == "b") continue;
            if (tok == "E") {
                const char c = *conv ? *conv++ : 'x';
                if (ExprPtr* a = operand()) ValueOperand(*a, c, byByte, "the value of " + name);
            } else if (tok == "u8") {
                if (ExprPtr* a = operand()) {
                    int v = 0;
                    if (ByteOperand(*a, "this operand of " + name, &v) && p->read == 'V')
                        byByte = v == 0 ? VT::Str : VT::Num;
                }
            } else if (tok == "H") {
                if (ExprPtr* a = operand()) HandlerOperand(*a, *p, cls, name);
            } else if (tok == "O" || tok == "OI") {
                if (ExprPtr* a = operand()) ObjectOperand(*a, "the operand of " + name);
            } else if (tok == "BR") {
                if (ExprPtr* a = operand()) {
                    VT t = CheckRoot(*a);
                    if (t != VT::None && (t != VT::Object || (*a)->var->type.code != kClsButton))
                        Error((*a)->pos, name + " takes a Button");
                }
            } else if (tok == "R") {
                if (ExprPtr* a = operand()) RectOperand(*a, "the rectangle of " + name);
            } else if (tok == "PIC") {
                if (*conv) ++conv;
                if (ExprPtr* a = operand()) PictureOperand(*a, name);
            } else if (tok == "AR") {
                if (ExprPtr* a = operand()) ArrayOperand(*a);
            } else if (tok == "RF") {
                if (ExprPtr* a = operand()) RecordFieldOperand(*a);
            } else if (tok == "BA") {
                if (ExprPtr* a = operand()) ByteArrayOperand(*a, name);
            } else if (tok == "KR") {
                if (ExprPtr* a = operand()) KindReferenceOperand(*a, cls.code, name);
            } else if (tok == "PV") {
                if (s.flag) {
                    if (ExprPtr* a = operand()) ValueOperand(*a, 'v', VT::None, "the value of " + name);
                }
            } else if (tok == "AL") {
                open = true;
                const size_t end = s.flag && !s.exprs.empty() ? s.exprs.size() - 1 : s.exprs.size();
                for (; next < end; ++next) ValueOperand(s.exprs[next], 'v', VT::None, "an argument of " + name);
            } else if (tok == "OL" || tok == "VL") {
                open = true;
                ++needed;
                if (next >= s.exprs.size()) break;
                const char c = *conv ? *conv : 'x';
                for (; next < s.exprs.size(); ++next) {
                    if (tok == "OL") ObjectOperand(s.exprs[next], "an item of " + name);
                    else ValueOperand(s.exprs[next], c, VT::None, "an item of " + name);
                }
            }
        }
        const size_t given = s.exprs.size();
        if (given < static_cast<size_t>(needed) || (!open && given > static_cast<size_t>(needed))) {
            std::string count = needed == 0 ? "no operands" : std::to_string(needed) + (open ? " or more" : "") +
                                                               " operand" + (needed == 1 && !open ? "" : "s");
            Error(m.pos, name + " takes " + count + ", not " + std::to_string(given));
            for (size_t i = next; i < given; ++i) CheckRoot(s.exprs[i]);
        }
    }

    // x = obj.Prop, obj.Method(args) inside an expression.
    VT CheckObjectRead(Expr& e) {
        const PropertyInfo* p = ResolveMember(e, true);
        if (!p) {
            for (ExprPtr& a : e.memberArgs) CheckExpr(a);
            return VT::None;
        }
        e.res = Res::Property;
        e.prop = p;
        e.propCode = PropertyCode(e, *p);
        const std::string name = std::string(e.object->var->type.cls->sourceName) + "." +
                                 (IsFontMember(e) ? "Font." : "") + p->Name();
        size_t next = 0;
        int needed = 0;
        VT byByte = VT::None;
        const char* conv = p->readConv;
        for (const char* l = p->readArgs; *l;) {
            while (*l == ' ') ++l;
            if (!*l) break;
            const char* start = l;
            while (*l && *l != ' ') ++l;
            const std::string_view tok(start, static_cast<size_t>(l - start));
            if (tok == "b") continue;
            if (tok == "AL") {
                // The rest are arguments of the call, numbers or texts.
                for (; next < e.memberArgs.size(); ++next)
                    Want(e.memberArgs[next], VT::Dynamic, ("an argument of " + name).c_str());
                needed = std::max(needed, static_cast<int>(e.memberArgs.size()));
                continue;
            }
            ++needed;
            if (next >= e.memberArgs.size()) continue;
            ExprPtr& a = e.memberArgs[next++];
            if (tok == "u8") {
                int v = 0;
                if (ByteOperand(a, "this argument of " + name, &v)) byByte = v == 0 ? VT::Str : VT::Num;
                continue;
            }
            const char c = *conv ? *conv++ : 'x';
            const std::string what = "an argument of " + name;
            if (c == 'w' || c == 'k') Want(a, VT::Num, what.c_str());
            else if (c == 't') Want(a, VT::Str, what.c_str());
            else Want(a, VT::Dynamic, what.c_str());
        }
        if (e.memberArgs.size() != static_cast<size_t>(needed)) {
            Error(e.pos, name + " takes " + (needed ? std::to_string(needed) : std::string("no")) + " argument" +
                             (needed == 1 ? "" : "s") + ", not " + std::to_string(e.memberArgs.size()));
            for (size_t i = next; i < e.memberArgs.size(); ++i) CheckExpr(e.memberArgs[i]);
            return VT::None;
        }
        if (p->read == 'N') return VT::Num;
        if (p->read == 'T') return VT::Str;
        if (p->read == 'D') return VT::Dynamic;
        return byByte == VT::None ? VT::Num : byByte;  // 'V': the byte argument decides
    }

    // Arguments of a call of a user procedure or DLL routine (e.args).
    void CheckCallArgs(Expr& e, Proc& p, Expr* root) {
        if (p.isDll) {
            if (e.args.size() != p.dllArgTypes.size()) {
                Error(e.pos, "'" + p.name + "' takes " + std::to_string(p.dllArgTypes.size()) + " argument" +
                                 (p.dllArgTypes.size() == 1 ? "" : "s"));
                for (ExprPtr& a : e.args) CheckExpr(a);
                return;
            }
            for (size_t i = 0; i < e.args.size(); ++i) {
                const uint8_t type = p.dllArgTypes[i];
                if (type >= kFirstClassCode) {
                    KindReferenceOperand(e.args[i], type, "argument " + std::to_string(i + 1));
                    continue;
                }
                Want(e.args[i], type == kString ? VT::Str : VT::Num, "a DLL argument");
            }
            return;
        }
        if (p.varArgs) {
            if (e.args.size() > 255) Error(e.pos, "too many arguments");
            for (ExprPtr& a : e.args) {
                VT t = CheckExpr(a);
                if (t == VT::Variant) Convert(a, VT::Num);
                else if (t != VT::Num && t != VT::Str && t != VT::None)
                    Error(a->pos, std::string("a variable argument list takes numbers and strings, not ") + VTName(t));
            }
            e.varArgCall = true;
            SpillArgs(e.args, 0, true);
            return;
        }
        if (e.args.size() != p.params.size()) {
            Error(e.pos, "'" + p.name + "' takes " + std::to_string(p.params.size()) + " argument" +
                             (p.params.size() == 1 ? "" : "s") + ", not " + std::to_string(e.args.size()));
            for (ExprPtr& a : e.args) CheckExpr(a);
            return;
        }
        for (size_t i = 0; i < e.args.size(); ++i) {
            Variable* param = p.params[i];
            ExprPtr& a = e.args[i];
            if (!param->byRef) {
                Want(a, VTOf(param->type), "an argument");
                continue;
            }
            a->byRef = true;
            VT t = CheckExpr(a);
            if (t == VT::None && a->res != Res::WholeArray) continue;
            if (param->isArray) {
                if (a->res != Res::WholeArray || a->var->type.code != param->type.code ||
                    a->var->type.record != param->type.record) {
                    Error(a->pos, "argument " + std::to_string(i + 1) + " must be an array of " + TypeText(param->type));
                }
                continue;
            }
            if (param->type.cls) {
                if (t != VT::Object || a->var->type.cls != param->type.cls)
                    Error(a->pos, "argument " + std::to_string(i + 1) + " must be a " + param->type.cls->sourceName + " object");
                continue;
            }
            if (param->type.record) {
                if (t != VT::Record || a->var->type.record != param->type.record)
                    Error(a->pos, "argument " + std::to_string(i + 1) + " must be a record of type " + param->type.record->name);
                continue;
            }
            // VARIANT parameter: a variant variable, element or parameter goes
            // by reference; any other value goes through a temporary.
            if (t == VT::Variant && (a->res == Res::Scalar || (a->res == Res::Element && a->var->where != Where::Param))) continue;
            if (t == VT::Record || t == VT::ProcRef || t == VT::None) {
                Error(a->pos, std::string("a VARIANT parameter cannot take ") + VTName(t));
                continue;
            }
            if (!root) {
                // statement call: the temporary is filled just before the call
            }
            Type vt;
            vt.code = kVariant;
            Variable* temp = Hidden(vt, a->pos);
            auto ref = std::make_unique<Expr>();
            ref->kind = EK::Name;
            ref->pos = a->pos;
            ref->res = Res::Scalar;
            ref->var = temp;
            ref->vt = VT::Variant;
            ref->byRef = true;
            ref->lhs = std::move(a);  // the value stored into the temporary before the call
            if (cur_->proc) {
                // The temporary is one global VARIANT: a recursive call that
                // reaches this call again while the callee still works on it
                // would overwrite it. Its value is kept in locals of this
                // level around the statement and put back afterwards.
                Type num, text;
                num.code = kDouble;
                text.code = kString;
                ref->keep = {Hidden(num, ref->pos), Hidden(num, ref->pos), Hidden(text, ref->pos)};
            }
            a = std::move(ref);
        }
        SpillArgs(e.args, 0, false);
    }

    // Whether evaluating e calls a procedure of the program, which fills
    // the argument slots of the next call level (or the variable argument
    // list) for its own arguments.
    static bool Calls(const Expr* e) {
        if (!e) return false;
        if ((e->temp || e->byRef) && e->lhs && e->var && e->var->hidden) return false;  // filled before the statement
        if (e->res == Res::CallFn || e->res == Res::CallFnI) return true;
        if (Calls(e->lhs.get()) || Calls(e->rhs.get())) return true;
        for (const ExprPtr& a : e->args)
            if (Calls(a.get())) return true;
        for (const ExprPtr& a : e->memberArgs)
            if (Calls(a.get())) return true;
        return false;
    }

    // Replaces a value by a temporary that is filled before the statement.
    void Spill(ExprPtr& a) {
        if (!a || a->kind == EK::Number || a->kind == EK::String) return;
        if (a->temp) return;
        // a VARIANT passed by value goes as its number (computed calls)
        if (a->vt != VT::Num && a->vt != VT::Str && a->vt != VT::Variant) {
            if (Calls(a.get()))
                Error(a->pos, std::string("cannot keep ") + VTName(a->vt) +
                                  " aside for a call: assign it to a variable first");
            return;
        }
        Type ty;
        ty.code = a->vt == VT::Str ? kString : kDouble;
        auto ref = std::make_unique<Expr>();
        ref->kind = EK::Name;
        ref->pos = a->pos;
        ref->res = Res::Scalar;
        ref->var = Hidden(ty, a->pos);
        ref->vt = a->vt == VT::Str ? VT::Str : VT::Num;
        ref->temp = true;
        ref->lhs = std::move(a);
        a = std::move(ref);
    }

    // Arguments are evaluated straight into the slots of the next call
    // level, so a call inside a later argument would overwrite the earlier
    // ones. Every argument up to the last one that calls is then computed
    // into a temporary first, in order; constants need none.
    void SpillArgs(std::vector<ExprPtr>& args, size_t from, bool varArgs) {
        size_t end = from;  // one past the last argument that calls
        for (size_t i = from; i < args.size(); ++i)
            if (Calls(args[i].get()) && (i > from || varArgs)) end = i + 1;
        for (size_t i = from; i < end; ++i) {
            ExprPtr& a = args[i];
            if (a->byRef) {
                if (a->var && a->var->hidden && a->lhs) continue;  // a VARIANT temporary: filled before already
                for (ExprPtr& sub : a->args) Spill(sub);
                continue;
            }
            Spill(a);
        }
    }

    VT CheckComputedCall(Expr& e) {
        const bool text = e.text.back() == '$';
        e.varArgCall = e.text.rfind("CALLFUNCV", 0) == 0;
        e.res = Res::CallFnI;
        e.resultType = text ? kString : kDouble;
        if (e.args.empty()) {
            Error(e.pos, e.text + " needs a procedure address");
            return VT::None;
        }
        Want(e.args[0], VT::Num, "a procedure address");
        if (!e.varArgCall && e.args.size() - 1 > kMaxParams) Error(e.pos, "a call passes at most 11 arguments");
        for (size_t i = 1; i < e.args.size(); ++i) {
            VT t = CheckExpr(e.args[i]);
            if (t == VT::Variant) Convert(e.args[i], VT::Num);
            else if (t != VT::Num && t != VT::Str && t != VT::None)
                Error(e.args[i]->pos, std::string("a computed call passes numbers and strings, not ") + VTName(t));
        }
        SpillArgs(e.args, 1, e.varArgCall);
        return text ? VT::Str : VT::Num;
    }

    // Optional arguments and fixed layouts of the built-in functions.
    VT CheckBuiltin(Expr& e) {
        const BuiltinInfo* b = e.builtin;
        const std::string name = b->name;
        auto argc = [&](size_t lo, size_t hi) {
            if (e.args.size() < lo || e.args.size() > hi) {
                Error(e.pos, name + " takes " +
                                 (lo == hi ? std::to_string(lo) : std::to_string(lo) + " to " + std::to_string(hi)) +
                                 " argument" + (hi == 1 ? "" : "s"));
                for (ExprPtr& a : e.args) CheckExpr(a);
                return false;
            }
            return true;
        };
        switch (b->code) {
        case kFnInstr:
        case kFnLastPos:
            if (!argc(2, 3)) return VT::Num;
            if (e.args.size() == 2) {
                Want(e.args[0], VT::Str);
                Want(e.args[1], VT::Str);
            } else {
                Want(e.args[0], VT::Num);
                Want(e.args[1], VT::Str);
                Want(e.args[2], VT::Str);
            }
            return VT::Num;
        case kFnRnd:
            if (!argc(0, 1)) return VT::Num;
            if (!e.args.empty()) Want(e.args[0], VT::Num);
            return VT::Num;
        case kFnFmt:
            if (!argc(1, 51)) return VT::Str;
            Want(e.args[0], VT::Str, "a format");
            for (size_t i = 1; i < e.args.size(); ++i) {
                VT t = CheckExpr(e.args[i]);
                if (t == VT::Variant) Convert(e.args[i], VT::Num);
                else if (t != VT::Num && t != VT::Str && t != VT::None)
                    Error(e.args[i]->pos, std::string("FMT$ formats numbers and strings, not ") + VTName(t));
            }
            return VT::Str;
        case kFnLbound:
        case kFnUbound: {
            if (!argc(1, 2)) return VT::Num;
            CheckExpr(e.args[0]);
            Expr& a = *e.args[0];
            if (a.res != Res::WholeArray) {
                Error(a.pos, name + " needs an array name");
            } else if (a.var->type.record || a.var->type.cls || a.var->type.code == kVariant) {
                Error(a.pos, name + " takes arrays of numbers and strings");
            }
            if (e.args.size() == 2) Want(e.args[1], VT::Num, "a dimension");
            return VT::Num;
        }
        case kFnVarKind: {
            if (!argc(1, 1)) return VT::Num;
            VT t = CheckExpr(e.args[0]);
            if (t != VT::Variant || (e.args[0]->res != Res::Scalar && e.args[0]->res != Res::Element))
                Error(e.args[0]->pos, "VARKIND needs a VARIANT variable or element");
            return VT::Num;
        }
        case kFnAddrOf: {
            if (!argc(1, 1)) return VT::Num;
            VT t = CheckExpr(e.args[0]);
            Expr& a = *e.args[0];
            if (t == VT::None) return VT::Num;
            if (a.res == Res::WholeRecord && a.var->where != Where::Param) return VT::Num;
            if ((a.res == Res::Scalar && a.var->where != Where::Param && a.var->type.code <= kFixedString) ||
                (a.res == Res::Element && a.var->type.code <= kDouble))
                return VT::Num;
            Error(a.pos, "ADDROF takes a variable, an array element of a number or string type, or a record");
            return VT::Num;
        }
        case kFnFixedLen: {
            if (!argc(1, 1)) return VT::Num;
            CheckExpr(e.args[0]);
            Expr& a = *e.args[0];
            if (a.res != Res::Scalar || a.var->type.code != kFixedString || a.var->where != Where::Global)
                Error(a.pos, "FIXEDLEN takes a STRING * n variable of the main program");
            return VT::Num;
        }
        case kFnCallbackAddr: {
            if (!argc(1, 1)) return VT::Num;
            Expr& a = *e.args[0];
            Symbol* s = a.kind == EK::Name ? Lookup(a.text) : nullptr;
            if (!s || s->kind != Symbol::kProc || s->proc->isDll || s->proc->varArgs) {
                Error(a.pos, "CALLBACKADDR needs the name of a SUB or FUNCTION");
                return VT::Num;
            }
            if (s->proc->params.size() > 6) Error(a.pos, "a callback takes at most 6 arguments");
            for (Variable* p : s->proc->params)
                if (!IsNumericType(p->type.code) || p->isArray) Error(a.pos, "callback parameters are numbers");
            a.res = Res::ProcAddress;
            a.proc = s->proc;
            a.vt = VT::ProcRef;
            return VT::Num;
        }
        case kFnResultValue:
        case kFnReadData:
            Error(e.pos, name + " is used by the compiler itself (use the function's name, or READ)");
            return VT::None;
        case kFnLen:
            if (e.args.size() == 1) {
                VT t = CheckExpr(e.args[0]);
                if (t == VT::Record) {
                    if (e.args[0]->var->where == Where::Param) return VT::Num;
                    return VT::Num;
                }
                if (t == VT::Variant) Convert(e.args[0], VT::Str);
                else if (t != VT::Str && t != VT::None)
                    Error(e.args[0]->pos, std::string("LEN takes a string or a record, not ") + VTName(t));
                return VT::Num;
            }
            break;
        case kFnIif: {
            if (!argc(3, 3)) return VT::None;
            Want(e.args[0], VT::Num, "a condition");
            VT x = CheckExpr(e.args[1]);
            VT y = CheckExpr(e.args[2]);
            if (x == VT::Variant) Convert(e.args[1], y == VT::Str ? VT::Str : VT::Num), x = e.args[1]->vt;
            if (y == VT::Variant) Convert(e.args[2], x == VT::Str ? VT::Str : VT::Num), y = e.args[2]->vt;
            if (x != y || (x != VT::Num && x != VT::Str)) {
                if (x != VT::None && y != VT::None) Error(e.pos, "IIF needs two values of the same kind");
                return VT::None;
            }
            return x;
        }
        default: break;
        }
        // Table-driven: N, S, X, and defaults for omitted arguments.
        const std::vector<std::string_view> operands = LayoutWords(b->args);
        size_t required = 0;
        for (std::string_view s : operands)
            if (s.find('=') == std::string_view::npos) ++required;
        if (!argc(required, operands.size())) return ResultVT(b);
        for (size_t i = 0; i < e.args.size(); ++i) {
            const char k = operands[i][0];
            if (k == 'N') Want(e.args[i], VT::Num, "an argument");
            else if (k == 'S') Want(e.args[i], VT::Str, "an argument");
            else {
                VT t = CheckExpr(e.args[i]);
                if (t == VT::Variant) Convert(e.args[i], VT::Num);
                else if (t != VT::Num && t != VT::Str && t != VT::None)
                    Error(e.args[i]->pos, std::string("an argument cannot be ") + VTName(t));
            }
        }
        return ResultVT(b);
    }

    static VT ResultVT(const BuiltinInfo* b) {
        return b->result == 'N' ? VT::Num : b->result == 'S' ? VT::Str : VT::Dynamic;
    }

    Program& prog_;
    Diagnostics& diag_;
    Scope module_;
    Scope* cur_ = nullptr;
    std::vector<Stmt*> loops_;
    std::vector<Stmt*> restoresToModule_;  // RESTOREs in procedures to module-level labels
    Expr* root_ = nullptr;
    std::map<uint8_t, Pos> overReserve_;  // first scalar object beyond the reserve, per class
};

} // namespace

void Check(Program& program, Diagnostics& diag) {
    Checker(program, diag).Run();
}

} // namespace tarnc
