// The checker: types, constants, variable and procedure declarations, and
// the storage (variable indices, array and record numbers) they are given.
#include "tools/tarnc/sema_checker.h"

namespace tarnc::sema {

// ------------------------------------------------------------ types

bool Checker::ResolveType(const TypeSpec& ts, Type* out, const std::string& varName, bool allowRecord) {
    *out = Type{};
    // Without a type name the variable's own name decides: NAME$ is a string, NAME a DOUBLE.
    // Function results follow the same rule, as DeclareProc passes the function's name.
    if (ts.name.empty()) {
        out->code = !varName.empty() && varName.back() == '$' ? kString : kDouble;
        return true;
    }
    // Built-in types are tried first, then records, then classes, so an earlier group wins when a
    // name occurs in two. The fixed string entry is skipped because it is reached only through
    // STRING with a length.
    for (uint8_t c = 0; c < kTypeCount; ++c) {
        if (ts.name == kTypes[c].name && c != kFixedString) {
            out->code = c;
            if (c == kString && ts.fixedLength) {
                out->code = kFixedString;
                // After a bad length the type is still accepted, with length 1, so that the
                // declaration stands and its uses cause no further errors.
                if (!ConstInt(ts.fixedLength.get(), 1, 0x7FFFFFFF, &out->fixedLength, "a fixed string length"))
                    out->fixedLength = 1;
            }
            return true;
        }
    }
    // DeclareType fills this list as pass 1 advances, so a declaration in that pass can only use a
    // record type defined above it.
    for (auto& r : prog_.records)
        if (r->name == ts.name) {
            // The flag bars objects as well as records. It is false for record fields, constants
            // and function results.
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
        // The class is reported but still resolved, so that uses of the variable are checked as
        // usual.
        if (!c->Built())
            Error(ts.pos, std::string("class ") + c->sourceName + " is not available in this runtime yet");
        out->code = c->code;
        out->cls = c;
        return true;
    }
    Error(ts.pos, "unknown type '" + ts.name + "'");
    return false;
}

// The program owns the variable. The returned pointer stays valid as the list grows, because the
// list holds pointers and not the variables themselves. No storage is given yet: the caller sets
// isArray first and then calls Allocate, which chooses by it.
Variable* Checker::NewVariable(const std::string& name, Pos pos, const Type& t) {
    auto v = std::make_unique<Variable>();
    v->name = name;
    v->pos = pos;
    v->type = t;
    prog_.variables.push_back(std::move(v));
    return prog_.variables.back().get();
}

// Gives a variable its store and number. Locals of a procedure live in
// the per-depth local store; variants, arrays and records are global.
void Checker::Allocate(Variable* v, Pos pos) {
    // The current scope decides whether the variable is local. During pass 1 that is the module
    // scope, so everything declared then is global.
    const bool local = cur_->proc != nullptr;
    if (v->type.cls) {
        AllocateObject(v, pos);
        return;
    }
    if (v->type.record) {
        if (v->isArray) {
            // Going over a limit is reported, but a number is handed out all the same and checking
            // continues. The other limits in this function work alike.
            if (prog_.recordArrayCount >= kMaxRefArrays) Error(pos, "too many record arrays (at most " + std::to_string(kMaxRefArrays) + ")");
            v->index = static_cast<uint16_t>(prog_.recordArrayCount++);
        } else {
            if (prog_.recordVarCount >= kMaxRecordVars) Error(pos, "too many record variables (at most " + std::to_string(kMaxRecordVars) + ")");
            v->index = static_cast<uint16_t>(prog_.recordVarCount++);
        }
        // Each array field takes an array number of its own type, in field order and skipping the
        // scalar fields. A record with fields X, A(10) and B(5) adds two entries. An array of
        // records also gets one number per array field, not one per element.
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
    // Scalar VARIANTs fail this test even inside a procedure and fall through to the global
    // counter below.
    if (local && t != kVariant) {
        v->where = Where::Local;
        // Indices are counted per procedure and per type, so a LONG and a DOUBLE may share an
        // index without sharing storage.
        int& n = cur_->proc->localCount[t];
        if (n >= kMaxIndex) Error(pos, "too many local variables of one type");
        v->index = static_cast<uint16_t>(n++);
        return;
    }
    v->where = Where::Global;
    int& n = prog_.globalCount[t];
    // A VARIANT has to meet both limits: the number of reserved cells here and the general index
    // limit below.
    if (t == kVariant && n >= kMaxScalarVariants) Error(pos, "too many VARIANT variables (at most " + std::to_string(kMaxScalarVariants) + ")");
    if (n >= kMaxIndex) Error(pos, "too many variables of one type");
    v->index = static_cast<uint16_t>(n++);
}

// Objects are global wherever they are declared. Numbers are per class:
// list classes count from 0 (array elements come after the scalar
// reserve at run time), table classes have 51 entries, and a single
// class is one object whatever the number.
void Checker::AllocateObject(Variable* v, Pos pos) {
    const ClassInfo& c = *v->type.cls;
    v->where = Where::Global;
    const std::string name = c.sourceName;
    if (v->isArray) {
        // No number is given in this case; the variable keeps its initial index, and the reported
        // error marks the program as failed.
        if (!c.hasArrays) {
            Error(pos, "there are no arrays of " + name + " objects");
            return;
        }
        int& n = prog_.objectArrayCount[c.code];
        if (n >= kMaxIndex) Error(pos, "too many " + name + " arrays");
        v->index = static_cast<uint16_t>(n++);
        return;
    }
    // Every variable of such a class gets number 0, so several of them name the same object.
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
    // Numbers below the reserve are free to use, so the object numbered exactly at the reserve is
    // the first one outside it. This is not yet an error, because the class may turn out to have
    // no arrays. The position is noted for CheckObjectReserves to judge at the end.
    if (c.storage == Storage::List && n == reserve) overReserve_.emplace(c.code, pos);
    v->index = static_cast<uint16_t>(n++);
}

// Array elements are numbered after the scalar reserve, so a class with
// arrays cannot have more scalar objects than the reserve.
void Checker::CheckObjectReserves() {
    // Holds at most one entry per class, so a class gives one message, placed at its first object
    // beyond the reserve.
    for (const auto& [code, pos] : overReserve_) {
        if (prog_.objectArrayCount[code] == 0) continue;
        const ClassInfo& c = *FindClass(code);
        const int reserve = code == kClsMenuItem ? kMenuItemReserve : kScalarReserve;
        Error(pos, std::string("a program with ") + c.sourceName + " arrays has at most " + std::to_string(reserve) +
                       " single " + c.sourceName + " objects (use an array)");
    }
}

uint16_t Checker::NewArrayNumber(uint8_t type, Pos pos) {
    // Plain arrays and the array fields of records draw on the same counter for each type, whether
    // they belong to the main program or to a procedure. The counter moves on even past the limit,
    // so each further array is reported as well.
    int& n = prog_.arrayCount[type];
    const int limit = type == kVariant ? kMaxRefArrays : kMaxArrays;
    if (n >= limit)
        Error(pos, std::string("too many ") + kTypes[type].name + " arrays (at most " + std::to_string(limit) + ")");
    return static_cast<uint16_t>(n++);
}

// Makes an unnamed variable for the compiler's own use. It is entered in no scope, so Lookup
// cannot find it, and it is marked as declared because no statement will do so. Inside a procedure
// it is local, except for the kinds that Allocate keeps global.
Variable* Checker::Hidden(const Type& t, Pos pos) {
    Variable* v = NewVariable("", pos, t);
    v->hidden = true;
    v->declared = true;
    Allocate(v, pos);
    return v;
}

// ------------------------------------------------------------ pass 1

void Checker::Declare(Stmt& s) {
    // Blocks are searched because a DIM inside an IF or a loop still declares a module name; the
    // same name in two branches is thus a duplicate. Procedure bodies are not entered: only their
    // signatures are needed here, and their local names must not reach the module scope.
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

void Checker::DeclareType(Stmt& s) {
    // A repeated type is dropped whole, and the first definition stays in force.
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
        // With records and objects barred, a record cannot contain another or itself. A field that
        // is refused is skipped, and the remaining ones are still checked.
        if (!ResolveType(d.type, &t, d.name, false)) continue;
        if (rec->Find(d.name, nullptr)) {
            Error(d.pos, "field '" + d.name + "' is already defined");
            continue;
        }
        // This also catches a field with no type whose name ends in $, since ResolveType makes it
        // a string of varying length.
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
            // The bounds are only tested here for being whole constants, and the value in v is
            // thrown away. The expressions themselves move into the field below, so d.bounds must
            // not be read afterwards. A missing lower bound is allowed.
            for (Bound& b : d.bounds) {
                int v;
                if (b.lower) ConstInt(b.lower.get(), -0x7FFFFFFF, 0x7FFFFFFF, &v, "an array field bound");
                ConstInt(b.upper.get(), -0x7FFFFFFF, 0x7FFFFFFF, &v, "an array field bound");
            }
            f.bounds = std::move(d.bounds);
        }
        rec->fields.push_back(std::move(f));
    }
    // This appears too when every field was refused. The type is stored anyway, so that
    // declarations using it do not also report an unknown type.
    if (rec->fields.empty()) Error(s.pos, "type '" + s.name + "' has no fields");
    prog_.records.push_back(std::move(rec));
}

// Each name is paired with the expression at the same place in s.exprs, so the two lists must
// match in length. Names are defined one by one, so later ones can use earlier ones: in CONST A =
// 2, B = A * 3 the second folds to 6.
void Checker::CheckConst(Stmt& s, Scope& scope) {
    for (size_t i = 0; i < s.decls.size(); ++i) {
        DimDecl& d = s.decls[i];
        bool faulted = false;
        auto v = FoldConstant(s.exprs[i].get(), &faulted);
        // FoldConstant has already reported the fault at its operator; a second message would only
        // repeat it.
        if (faulted) continue;
        if (!v) {
            Error(s.exprs[i] ? s.exprs[i]->pos : d.pos, "the value of CONST " + d.name + " must be a constant");
            continue;
        }
        if (!d.type.name.empty()) {
            Type t;
            // The declared type is compared only as string against number, and the value is kept
            // as it was folded. After a mismatch the constant is still defined, so that its uses
            // are not reported as well.
            if (ResolveType(d.type, &t, d.name, false) && (VTOf(t) == VT::Str) != v->isStr)
                Error(d.pos, "CONST " + d.name + " does not match its type");
        }
        Symbol sym;
        sym.kind = Symbol::kConst;
        sym.value = *v;
        Define(scope, d.name, d.pos, sym);
    }
}

// The order matters. The array flag must be set before Allocate, which picks the storage by it,
// and Define comes before Allocate so that a refused name uses up no index. d.var is set only when
// both steps were reached, so it marks a declaration that took effect.
void Checker::DeclareVariable(DimDecl& d, Scope& scope) {
    Type t;
    if (!ResolveType(d.type, &t, d.name)) return;
    Variable* v = NewVariable(d.name, d.pos, t);
    v->isArray = d.isArray;
    v->dims = static_cast<int>(d.bounds.size());
    if (d.isArray && d.bounds.size() > kMaxDims) Error(d.pos, "an array has at most 5 dimensions");
    // Other arrays may be declared without bounds; only record arrays must state them.
    if (d.isArray && t.record && d.bounds.empty()) Error(d.pos, "a record array needs its bounds");
    Symbol sym;
    sym.var = v;
    if (!Define(scope, d.name, d.pos, sym)) return;
    Allocate(v, d.pos);
    d.var = v;
}

void Checker::DeclareProc(Stmt& s) {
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
    // A DLL routine is known in the program by its own name, while the alias, if there is one, is
    // kept as the symbol.
    proc->symbol = s.kind == SK::Declare && !s.alias.empty() ? s.alias : s.name;  // DLL routines
    if (proc->isFunction) {
        Type rt;
        // If the type cannot be resolved, the result keeps its default and the function is still
        // declared.
        if (ResolveType(s.type, &rt, s.name, false)) proc->result = rt;
    }
    Symbol sym;
    sym.kind = Symbol::kProc;
    sym.proc = proc;
    // The program takes ownership before the name is tested, so s.proc points to a valid procedure
    // even when the name is refused. After a duplicate name the procedure is left without
    // parameters.
    prog_.procs.push_back(std::move(p));
    s.proc = proc;
    if (!Define(module_, s.name, s.pos, sym)) {
        // A procedure named after a built-in is refused once, here; its
        // parameters are still declared, so that its body is checked
        // without a follow-on error for every use of them.
        if (!FindBuiltinByName(s.name.c_str()) && !IsPseudoFunction(s.name)) return;
    }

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
            // The test uses the declared number of parameters, so one BYTE among two is refused
            // and one among three is accepted. The type is recorded either way.
            if ((t.code == kByte || t.code == kSingle) && s.params.size() < 3) {
                Error(pd.pos, std::string(kTypes[t.code].name) + " arguments need a routine with 3 or more arguments");
            }
            proc->dllArgTypes.push_back(t.code);
        }
        if (proc->isFunction) {
            const uint8_t r = proc->result.code;
            // The middle test takes a whole range of type codes and depends on SHORT, INTEGER,
            // WORD and LONG lying together in that order of numbers.
            if (!(r == kString || (r >= kShort && r <= kLong) || r == kDouble))
                Error(s.pos, "a DLL function returns STRING, SHORT, INTEGER, WORD, LONG or DOUBLE");
        }
        // A DLL routine has no body, so its parameters get no variables, only the list of type
        // codes built above.
        return;
    }

    if (proc->isFunction && proc->result.code == kByte) {
        // the call tokens have no BYTE result; it is taken as INTEGER
        proc->result.code = kInteger;
    }
    if (s.params.size() > kMaxParams)
        Error(s.pos, "a procedure takes at most " + std::to_string(kMaxParams) + " parameters");
    // Slots are counted apart from the loop, so a parameter whose type is unknown leaves no gap.
    int slot = 0;
    for (ParamDecl& pd : s.params) {
        Type t;
        if (!ResolveType(pd.type, &t, pd.name)) continue;
        Variable* v = NewVariable(pd.name, pd.pos, t);
        // Parameters do not go through Allocate: they are reached by slot and take no index from
        // the local or global counters.
        v->where = Where::Param;
        v->slot = static_cast<uint8_t>(slot++);
        v->isArray = pd.isArray;
        v->declared = true;
        // The type decides how an argument is passed. Objects, arrays, records and VARIANTs go by
        // reference, single numbers and strings by value. A declaration that contradicts this is
        // reported, but the parameter is still added, so that the number of arguments in calls
        // remains right.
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
            // Only the code changes, so the body and the callers both see an ordinary string.
            // Without this, tests for a fixed string would take the parameter for storage of fixed
            // length.
            if (t.code == kFixedString) v->type.code = kString;  // arrives as a string
        }
        proc->params.push_back(v);
    }
}

} // namespace tarnc::sema
