// The checker: expressions, names and members, and calls of user procedures
// and DLL routines.
#include "tools/tarnc/sema_checker.h"

namespace tarnc::sema {

// ------------------------------------------------------------ expressions

// A full expression: conversions it needs before it may go into a
// statement are checked by the caller through WantRoot / CheckRoot.
VT Checker::CheckRoot(ExprPtr& e) {
    // The old root is put back because checks nest: CheckCallArgs hands a DLL object argument to
    // KindReferenceOperand, which calls CheckRoot while the outer expression is still in progress.
    // Without the restore, the rest of the outer expression would be checked with root_ pointing
    // at that argument.
    Expr* saved = root_;
    root_ = e.get();
    VT t = CheckExpr(e);
    root_ = saved;
    return t;
}

// Unlike CheckRoot this may also replace the node: when Want converts a VARIANT, e owns a new
// wrapper afterwards and the old node hangs below it as lhs. Callers must go on through e, not
// through a raw pointer taken earlier.
void Checker::WantRoot(ExprPtr& e, VT want, const char* what) {
    Expr* saved = root_;
    root_ = e.get();
    Want(e, want, what);
    root_ = saved;
}

// Checks e and converts it to the wanted kind (Dynamic: any kind of value).
void Checker::Want(ExprPtr& e, VT want, const char* what) {
    VT t = CheckExpr(e);
    // CheckVariableRef gives None for a bare array without reporting it, because some operands
    // accept one. Here a value is wanted, so WholeArrayHere reports that case; for other causes of
    // None it stays silent, which avoids a second message for one mistake.
    if (t == VT::None) {
        WholeArrayHere(e);
        return;
    }
    // Dynamic as the wanted kind lets Num, Str, Variant and Dynamic through unconverted, so the
    // caller has to read e->vt to learn which one it got.
    if (want == VT::Dynamic) {
        if (t == VT::Record || t == VT::ProcRef || t == VT::Object)
            Error(e->pos, std::string(what ? what : "the value") + " cannot be " + VTName(t));
        return;
    }
    if (t == want) return;
    // A VARIANT is converted silently, while Dynamic, the kind of a VARIANT function's result, has
    // no conversion here and ends in the error below with its own hint.
    if (t == VT::Variant) {
        Convert(e, want);
        return;
    }
    // For example, a string given where what is "a subscript" and want is Num yields a message
    // that starts "a subscript must be" and ends "(convert with VAL)". With what null it starts
    // with "expected".
    std::string w = what ? std::string(what) + " must be " : std::string("expected ");
    std::string hint;
    if (want == VT::Str && t == VT::Num) hint = " (convert with STR$)";
    if (want == VT::Num && t == VT::Str) hint = " (convert with VAL)";
    if (t == VT::Dynamic) hint = " (assign it to a VARIANT first)";
    Error(e->pos, w + VTName(want) + ", not " + VTName(t) + hint);
}

// The result tells the caller that this node has been reported, so loops over arguments use it to
// skip their own kind check. A null node is accepted and gives false.
bool Checker::WholeArrayHere(const ExprPtr& e) {
    if (!e || e->res != Res::WholeArray) return false;
    Error(e->pos, "an array needs its subscripts here");
    return true;
}

// Wraps the node in place: the caller's pointer ends up owning the wrapper, whose lhs owns the old
// expression. The position has to be copied before the move, since e is empty after it. A wanted
// kind other than Str makes a VariantNum node.
void Checker::Convert(ExprPtr& e, VT want) {
    auto w = std::make_unique<Expr>();
    w->kind = want == VT::Str ? EK::VariantText : EK::VariantNum;
    w->pos = e->pos;
    w->vt = want;
    w->lhs = std::move(e);
    e = std::move(w);
}

// Works out the kind from the operands up and stores it in e->vt, which later steps such as Spill
// read without checking again. The node itself may change: a constant's name becomes a literal.
// With target set, the expression is being assigned to, which CheckName uses to refuse constants
// and functions.
VT Checker::CheckExpr(ExprPtr& ep, bool target) {
    Expr* e = ep.get();
    // Such nodes are built by Spill and CheckCallArgs with var, res and vt filled in but no source
    // name, so a lookup in CheckName could not resolve them.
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
    // The address is an ordinary number, which is what CheckComputedCall wants as its first
    // argument. DLL routines are refused although they are procedures in the symbol table too.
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
    // Convert built these around an operand that was already checked, so checking such a node a
    // second time changes nothing.
    case EK::VariantText:
    case EK::VariantNum: return e->vt;
    }
    return VT::None;
}

// Both sides are checked before the first return, so mistakes in the right operand are reported
// even when the left one has failed.
VT Checker::CheckBinary(Expr& e) {
    VT a = CheckExpr(e.lhs);
    VT b = CheckExpr(e.rhs);
    WholeArrayHere(e.lhs);
    WholeArrayHere(e.rhs);
    if (a == VT::None || b == VT::None) return VT::None;
    auto bad = [&](VT t) { return t == VT::Record || t == VT::ProcRef || t == VT::Dynamic || t == VT::Object; };
    if (bad(a) || bad(b)) {
        Error(e.pos, std::string("an operator cannot take ") + VTName(bad(a) ? a : b) +
                         (a == VT::Dynamic || b == VT::Dynamic ? " (assign it to a VARIANT first)" : ""));
        return VT::None;
    }
    // The range test relies on the comparison tokens having consecutive codes from kTokEq to
    // kTokLe; a token placed between them would be accepted for strings.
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
        // A VARIANT follows the other operand. In "A" + v, v is converted to text and the result
        // is Str; in "A" = v the conversion is the same but the result is Num, since a comparison
        // gives a number.
        if (a == VT::Variant) Convert(e.lhs, VT::Str);
        if (b == VT::Variant) Convert(e.rhs, VT::Str);
        return (e.op == kTokAdd || e.op == kTokSub) ? VT::Str : VT::Num;
    }
    // Two VARIANTs also arrive here, because neither is Str: both are converted to numbers, so v +
    // w adds even if they hold text at run time.
    if (a == VT::Variant) Convert(e.lhs, VT::Num);
    if (b == VT::Variant) Convert(e.rhs, VT::Num);
    return VT::Num;
}

bool Checker::VisibleHere(Variable* v) {
    // the main stream sees a global only after its DIM has run
    return cur_->proc || v->declared || v->where != Where::Global;
}

// The program's own symbols are tried first, then the computed calls, then the built-ins, so a
// user's variable, constant or procedure hides a built-in of the same name.
VT Checker::CheckName(ExprPtr& ep, bool target) {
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
        // The node turns into a literal in place, so later steps meet a plain number or string:
        // Spill, for one, makes no temporary for it.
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
        // Inside its own body a function's bare name means the result being built, and with
        // parentheses it is a recursive call: in F, "F = 1" sets the result while "F(n - 1)" calls
        // F again.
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
        // A VARIANT result becomes Dynamic, which Want and CheckBinary refuse for numbers and
        // strings until it has been stored in a VARIANT. A DLL result keeps its declared kind.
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
    // The arguments are still checked, so that mistakes inside them show up together with the
    // unknown name.
    for (ExprPtr& a : e.args) CheckExpr(a);
    return VT::None;
}

// None has two meanings here: an error that has been reported, or a whole array, which has not.
// Callers that accept arrays must look at e.res to tell them apart, and e.var is set in both
// cases.
VT Checker::CheckVariableRef(Expr& e, Variable* v) {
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
        // With v->dims at 0 the count is not compared, and any number of subscripts up to kMaxDims
        // passes.
        if (v->dims && static_cast<int>(e.args.size()) != v->dims) {
            Error(e.pos, "'" + v->name + "' has " + std::to_string(v->dims) + " dimension" + (v->dims == 1 ? "" : "s"));
            return VT::None;
        }
        for (ExprPtr& a : e.args) Want(a, VT::Num, "a subscript");
        // An element of a record array gets WholeRecord, not Element, so code that tests for
        // Element does not meet records. The subscripts stay in e.args.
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

VT Checker::CheckMember(Expr& e) {
    // Objects are recognised by name before the left side is checked, because CheckObjectRead goes
    // through ResolveMember, which checks the reference itself and also handles the obj.Font.X
    // form.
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
    // The member takes over the record's variable, but the subscripts of recs(i).field remain on
    // e.lhs, so both nodes are needed to locate the field.
    e.var = rec.var;
    e.field = f;
    e.fieldNumber = number;
    // A field array must have its exact number of subscripts here. Statements that take the whole
    // field array go through RecordFieldOperand, which resolves the field without this method.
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

// ------------------------------------------------------------ calls

// Arguments of a call of a user procedure or DLL routine (e.args).
void Checker::CheckCallArgs(Expr& e, Proc& p, Expr* root) {
    if (p.isDll) {
        // With a wrong count the arguments cannot be matched to types, so they are checked for
        // their own mistakes and nothing is converted.
        if (e.args.size() != p.dllArgTypes.size()) {
            Error(e.pos, "'" + p.name + "' takes " + std::to_string(p.dllArgTypes.size()) + " argument" +
                             (p.dllArgTypes.size() == 1 ? "" : "s"));
            for (ExprPtr& a : e.args) CheckExpr(a);
            return;
        }
        for (size_t i = 0; i < e.args.size(); ++i) {
            const uint8_t type = p.dllArgTypes[i];
            // DLL argument types share one code space with classes: a code from kFirstClassCode up
            // asks for an object of that class, and below it kString means text and the rest a
            // number.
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
            // The list has no declared types to convert to, so a VARIANT goes as its number. A
            // Dynamic value is refused like a record, since its kind is not known here.
            if (t == VT::Variant) Convert(a, VT::Num);
            else if (WholeArrayHere(a)) continue;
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
        // Must be set before SpillArgs runs: it keeps the argument a reference, with just its
        // subscripts moved into temporaries, so that the callee works on the caller's variable and
        // not on a copy.
        a->byRef = true;
        VT t = CheckExpr(a);
        // A whole array also gives None but is no mistake yet, since an array parameter takes it.
        // Other None results have been dealt with already.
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
        // None at this point means a whole array, as the other None results left the loop further
        // up.
        if (t == VT::Record || t == VT::ProcRef || t == VT::None) {
            Error(a->pos, std::string("a VARIANT parameter cannot take ") + VTName(t));
            continue;
        }
        if (!root) {
            // statement call: the temporary is filled just before the call
        }
        // The temporary's node carries the argument's value as lhs and a hidden variable as var,
        // with byRef set. Calls and SpillArgs recognise this combination and treat the value as
        // computed before the statement.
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
            // The positions come from ref because a is empty since the move above.
            ref->keep = {Hidden(num, ref->pos), Hidden(num, ref->pos), Hidden(text, ref->pos)};
        }
        a = std::move(ref);
    }
    // Comes last because Calls reads the res and byRef marks that the loop has just set on the
    // arguments.
    SpillArgs(e.args, 0, false);
}

// Whether evaluating e calls a procedure of the program, which fills
// the argument slots of the next call level (or the variable argument
// list) for its own arguments.
bool Checker::Calls(const Expr* e) {
    if (!e) return false;
    if ((e->temp || e->byRef) && e->lhs && e->var && e->var->hidden) return false;  // filled before the statement
    // Built-ins and DLL functions do not count by themselves, but the search goes on into their
    // arguments, so a built-in applied to F(1) still counts. The tree must have been checked
    // first, since res is what decides.
    if (e->res == Res::CallFn || e->res == Res::CallFnI) return true;
    if (Calls(e->lhs.get()) || Calls(e->rhs.get())) return true;
    for (const ExprPtr& a : e->args)
        if (Calls(a.get())) return true;
    for (const ExprPtr& a : e->memberArgs)
        if (Calls(a.get())) return true;
    return false;
}

// Replaces a value by a temporary that is filled before the statement.
void Checker::Spill(ExprPtr& a) {
    if (!a || a->kind == EK::Number || a->kind == EK::String) return;
    // Prevents wrapping a temporary in another one when the same argument comes by again.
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
void Checker::SpillArgs(std::vector<ExprPtr>& args, size_t from, bool varArgs) {
    size_t end = from;  // one past the last argument that calls
    // Example: for P(a, G(), b, H(), c) the last calling argument is index 3, so end is 4 and the
    // first four are spilled while c stays. For P(G(), b) nothing is spilled, as no earlier slot
    // is filled when G runs. With a variable argument list even a first argument that calls
    // counts, and end becomes 1.
    for (size_t i = from; i < args.size(); ++i)
        if (Calls(args[i].get()) && (i > from || varArgs)) end = i + 1;
    for (size_t i = from; i < end; ++i) {
        ExprPtr& a = args[i];
        if (a->byRef) {
            if (a->var && a->var->hidden && a->lhs) continue;  // a VARIANT temporary: filled before already
            // For arr(F(1)) passed by reference, F(1) moves into a temporary and arr stays a
            // reference to the caller's element.
            for (ExprPtr& sub : a->args) Spill(sub);
            continue;
        }
        Spill(a);
    }
}

VT Checker::CheckComputedCall(Expr& e) {
    const bool text = e.text.back() == '$';
    // A prefix test, so the form that ends in $ is recognised as well.
    e.varArgCall = e.text.rfind("CALLFUNCV", 0) == 0;
    e.res = Res::CallFnI;
    e.resultType = text ? kString : kDouble;
    if (e.args.empty()) {
        Error(e.pos, e.text + " needs a procedure address");
        return VT::None;
    }
    Want(e.args[0], VT::Num, "a procedure address");
    // The subtraction cannot wrap around because an empty list has returned above. Calls with a
    // variable argument list are exempt from the limit.
    if (!e.varArgCall && e.args.size() - 1 > kMaxParams) Error(e.pos, "a call passes at most " + std::to_string(kMaxParams) + " arguments");
    // The procedure is known only as an address at run time, so there are no parameters to compare
    // with: the count and kinds the callee expects are up to the program.
    for (size_t i = 1; i < e.args.size(); ++i) {
        VT t = CheckExpr(e.args[i]);
        if (t == VT::Variant) Convert(e.args[i], VT::Num);
        else if (WholeArrayHere(e.args[i])) continue;
        else if (t != VT::Num && t != VT::Str && t != VT::None)
            Error(e.args[i]->pos, std::string("a computed call passes numbers and strings, not ") + VTName(t));
    }
    // Starts at 1 because args[0] is the address and does not go into an argument slot.
    SpillArgs(e.args, 1, e.varArgCall);
    return text ? VT::Str : VT::Num;
}

} // namespace tarnc::sema
