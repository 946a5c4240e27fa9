// The checker: built-in functions (optional arguments and fixed layouts).
#include "tools/tarnc/sema_checker.h"

namespace tarnc::sema {

// Optional arguments and fixed layouts of the built-in functions.
VT Checker::CheckBuiltin(Expr& e) {
    // The caller must have set e.builtin, as it is read without a test.
    const BuiltinInfo* b = e.builtin;
    const std::string name = b->name;
    // Both limits are inclusive. On a wrong count the arguments are still checked, so that
    // mistakes inside them are reported in the same run. The cases below then return the
    // function's usual kind, which spares the surrounding expression a second error.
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
        // The optional start position comes first, not last, so the count decides what each
        // argument is: two arguments are both strings, while with three the first is a number.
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
        // One format and up to 50 values.
        if (!argc(1, 51)) return VT::Str;
        Want(e.args[0], VT::Str, "a format");
        for (size_t i = 1; i < e.args.size(); ++i) {
            VT t = CheckExpr(e.args[i]);
            // A VARIANT has no kind until run time, so it is formatted as a number. A value of no
            // kind passes without a message, except a bare array name, which WholeArrayHere
            // reports.
            if (t == VT::Variant) Convert(e.args[i], VT::Num);
            else if (WholeArrayHere(e.args[i])) continue;
            else if (t != VT::Num && t != VT::Str && t != VT::None)
                Error(e.args[i]->pos, std::string("FMT$ formats numbers and strings, not ") + VTName(t));
        }
        return VT::Str;
    case kFnLbound:
    case kFnUbound: {
        if (!argc(1, 2)) return VT::Num;
        CheckExpr(e.args[0]);
        Expr& a = *e.args[0];
        // The variable is looked at only after the argument has proved to be a whole array, since
        // other expressions need not have one.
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
        // The kind alone is not enough: the VARIANT must also be stored in a variable or an
        // element, so a computed one is refused.
        if (t != VT::Variant || (e.args[0]->res != Res::Scalar && e.args[0]->res != Res::Element))
            Error(e.args[0]->pos, "VARKIND needs a VARIANT variable or element");
        return VT::Num;
    }
    case kFnAddrOf: {
        if (!argc(1, 1)) return VT::Num;
        VT t = CheckExpr(e.args[0]);
        Expr& a = *e.args[0];
        // An argument without a kind ends here, ahead of the tests below that read its variable.
        if (t == VT::None) return VT::Num;
        if (a.res == Res::WholeRecord && a.var->where != Where::Param) return VT::Num;
        // Parameters are refused in each accepted form except an element. The comparisons depend
        // on the numeric order of the type codes: scalars may go up to the fixed string, elements
        // only up to DOUBLE.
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
        // A fixed string declared in a procedure gets local storage from Allocate, and a fixed
        // string parameter becomes a plain string, so neither passes this test.
        if (a.res != Res::Scalar || a.var->type.code != kFixedString || a.var->where != Where::Global)
            Error(a.pos, "FIXEDLEN takes a STRING * n variable of the main program");
        return VT::Num;
    }
    case kFnCallbackAddr: {
        if (!argc(1, 1)) return VT::Num;
        // The argument is a procedure's name and not a value, so it does not go through CheckExpr.
        // It is looked up here, and the node's resolution, procedure and kind are filled in by
        // hand below.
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
        // Any other number of arguments falls out of the switch to the table-driven check at the
        // end.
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
        // The single bar is deliberate: both calls must run, so that two bare array names give two
        // messages. A double bar would stop after the first.
        if (WholeArrayHere(e.args[1]) | WholeArrayHere(e.args[2])) return VT::None;
        // A VARIANT takes the kind of the other value. Beside a string it becomes a string,
        // otherwise a number. With two VARIANTs the first becomes a number, and because x is read
        // again here, the next line makes the second a number too.
        if (x == VT::Variant) Convert(e.args[1], y == VT::Str ? VT::Str : VT::Num), x = e.args[1]->vt;
        if (y == VT::Variant) Convert(e.args[2], x == VT::Str ? VT::Str : VT::Num), y = e.args[2]->vt;
        // When one side has no kind the mismatch stays silent; the message is kept for two known
        // kinds that differ or cannot be chosen between.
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
    // Each layout word describes one argument, and an equals sign in it marks a default. A layout
    // of three words, one of them with a default, therefore takes 2 to 3 arguments.
    size_t required = 0;
    for (std::string_view s : operands)
        if (s.find('=') == std::string_view::npos) ++required;
    if (!argc(required, operands.size())) return ResultVT(b);
    for (size_t i = 0; i < e.args.size(); ++i) {
        // The first character of the word gives the kind. The index is within the layout because
        // argc has limited the count to its size.
        const char k = operands[i][0];
        if (k == 'N') Want(e.args[i], VT::Num, "an argument");
        else if (k == 'S') Want(e.args[i], VT::Str, "an argument");
        else {
            // Any other letter accepts a number or a string as it comes, and turns a VARIANT into
            // a number.
            VT t = CheckExpr(e.args[i]);
            if (t == VT::Variant) Convert(e.args[i], VT::Num);
            else if (WholeArrayHere(e.args[i])) continue;
            else if (t != VT::Num && t != VT::Str && t != VT::None)
                Error(e.args[i]->pos, std::string("an argument cannot be ") + VTName(t));
        }
    }
    return ResultVT(b);
}

// A result letter other than N or S means that the kind is known only at run time.
VT Checker::ResultVT(const BuiltinInfo* b) {
    return b->result == 'N' ? VT::Num : b->result == 'S' ? VT::Str : VT::Dynamic;
}

} // namespace tarnc::sema
