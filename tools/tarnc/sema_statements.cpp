// The checker: statements, blocks, jumps and loops.
#include "tools/tarnc/sema_checker.h"

#include <cmath>
#include <cstdio>

namespace tarnc::sema {

// ------------------------------------------------------------ statements

void Checker::CheckBlock(Block& b) {
    for (StmtPtr& s : b) CheckStmt(*s);
}

// Checking also fills in the tree: the cases below store loop exits, FOR counts, hidden variables
// and rewritten expressions in the statement itself. Nested blocks come back here through
// CheckBlock, so loops_ and cur_ must describe the surroundings of whatever statement is passed
// in.
void Checker::CheckStmt(Stmt& s) {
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
        // loops_ lists the loops open around the statement being checked, innermost last. EXIT,
        // RETURN, labels and jumps read it, so each push needs its pop right after the body; a
        // leftover entry would give later statements a loop they are not in.
        loops_.push_back(&s);
        CheckBlock(s.body);
        loops_.pop_back();
        break;
    case SK::Do:
        // A DO may have no condition at all, so a null value is accepted here, unlike in WHILE.
        if (s.value) WantRoot(s.value, VT::Num, "a condition");
        loops_.push_back(&s);
        CheckBlock(s.body);
        loops_.pop_back();
        break;
    case SK::Select: CheckSelect(s); break;
    case SK::Goto:
    case SK::Gosub:
    case SK::Restore:
        // The target label may come later in the text, so the jump is queued and ResolveJumps
        // matches it once the whole scope has been checked. The FOR chain has to be captured now,
        // because loops_ will have changed by then.
        s.fors = ForChain();
        if (!s.name.empty()) cur_->jumps.push_back(&s);
        break;
    case SK::Label:
        s.fors = ForChain();
        // The first definition of a duplicate label stays in the table, so jumps to that name
        // still resolve to it after the error.
        if (cur_->labels.count(s.name)) Error(s.pos, "label '" + s.name + "' is already defined");
        else cur_->labels[s.name] = &s;
        break;
    case SK::ExitFor:
    case SK::ExitDo: {
        // The flag tells an EXIT from a WHILE apart from an EXIT from a DO; both arrive as ExitDo.
        const SK want = s.kind == SK::ExitFor ? SK::For : s.flag ? SK::While : SK::Do;
        int inner = 0;  // FOR loops between the statement and the loop it leaves
        // The search runs from the innermost loop outwards. With FOR a, WHILE, FOR b around an
        // EXIT WHILE, it passes b, counts 1 and stops at the WHILE, so popFor is 1 and a is left
        // running. For EXIT FOR the first FOR met is the one wanted, so the count is 0 and does
        // not include the loop being left.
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
        // CheckProcBody starts each body with an empty loops_, so this count covers the FOR loops
        // of this procedure and none from around its definition.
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
        // Inside a procedure the constant goes into that procedure's own scope; a module-level
        // CONST is passed over at this point.
        if (cur_ != &module_) CheckConst(s, *cur_);
        break;
    case SK::Data:
        for (ExprPtr& e : s.exprs) {
            bool faulted = false;
            auto v = FoldConstant(e.get(), &faulted);
            // A faulted item is skipped before the test for a missing value, so it does not also
            // get the message that DATA items are constants.
            if (faulted) continue;
            if (!v) {
                Error(e->pos, "DATA items are constants");
                continue;
            }
            Pos p = e->pos;
            // The folded result replaces the whole expression, so an item written 2 + 3 becomes a
            // plain number node holding 5. The position is copied first because this assignment
            // destroys the old node.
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
        // Omitted arguments are null entries in the list and stay null.
        for (ExprPtr& e : s.exprs)
            if (e) WantRoot(e, VT::Num);
        break;
    case SK::CallAddress:
        WantRoot(s.target, VT::Num, "a procedure address");
        for (ExprPtr& e : s.exprs) WantRoot(e, VT::Dynamic);
        if (!s.flag2 && s.exprs.size() > kMaxParams) Error(s.pos, "a call passes at most " + std::to_string(kMaxParams) + " arguments");
        SpillArgs(s.exprs, 0, s.flag2);
        break;
    case SK::Input:
        for (ExprPtr& e : s.exprs) {
            VT t = CheckTarget(e, "INPUT");
            // None means the target was already refused, so it gets no second message. A VARIANT
            // target is refused here too, since only a string will do.
            if (s.flag && t != VT::Str && t != VT::None) Error(e->pos, "LINE INPUT reads into a string");
        }
        break;
    case SK::Swap: {
        VT a = CheckTarget(s.target, "SWAP");
        VT b = CheckTarget(s.value, "SWAP");
        if (a == VT::None || b == VT::None) break;
        // This test must come before the comparison of kinds: two records or two VARIANTs are of
        // equal kind and would pass it.
        if (a == VT::Record || b == VT::Record || a == VT::Variant || b == VT::Variant) {
            Error(s.pos, "SWAP takes two numbers or two strings");
            break;
        }
        if (a != b) {
            Error(s.pos, "SWAP needs two values of the same kind");
            break;
        }
        // The exchange gets a hidden variable of the common kind. Numbers use a DOUBLE whatever
        // their declared types, so a SINGLE and a DOUBLE can be swapped. s.var is set only once
        // both sides have been accepted.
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
void Checker::CheckSort(Stmt& s) {
    // Both ends and the order are checked before the early return, so a mistake in one does not
    // hide mistakes in the others.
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
    // The ends are compared by the variable they resolved to and not by spelling, so a local array
    // does not match a module array of the same name.
    if (first.var != last.var) {
        Error(last.pos, "SORT sorts within one array: both ends must name '" + first.var->name + "'");
        return;
    }
    if (first.var->where == Where::Param) Error(first.pos, "SORT needs an array of the program, not a parameter");
    else if (first.var->type.code == kVariant) Error(first.pos, "SORT cannot sort a VARIANT array");
}

// FILLARRAY a, v1, v2, ...: values from the array's first element on.
void Checker::CheckFillArray(Stmt& s) {
    Expr& e = *s.target;
    // The returned kind is of no use here: a bare array name gives VT::None, just as a failed
    // expression does. The res field tells the two apart.
    CheckRoot(s.target);
    if (e.res != Res::WholeArray || !e.var) {
        Error(e.pos, "FILLARRAY needs an array name");
    } else if (e.var->where == Where::Param) {
        // This depends on the numeric order of the type codes: anything above kDouble is refused.
        // Keep that in mind when adding or reordering codes.
        Error(e.pos, "FILLARRAY needs an array of the program, not a parameter");
    } else if (e.var->type.code > kDouble || e.var->type.record) {
        Error(e.pos, "FILLARRAY fills arrays of numbers or STRING");
    }
    // The values are checked even after the array was refused. With no variable to go by, they are
    // checked as numbers.
    const VT want = e.var && e.var->type.code == kString ? VT::Str : VT::Num;
    for (ExprPtr& v : s.exprs) WantRoot(v, want, "a FILLARRAY value");
}

void Checker::CheckProcBody(Stmt& s) {
    Proc* proc = s.proc;
    if (!proc) return;
    // The scope lives on the stack for just this call. Its jumps must be resolved and cur_
    // restored before the function returns, or cur_ would point at a dead object.
    Scope scope;
    scope.parent = &module_;
    scope.proc = proc;
    // A procedure whose name was refused (a built-in's) is known inside its
    // own body, so that its result stores raise no further errors.
    if (!module_.names.count(proc->name)) {
        Symbol self;
        self.kind = Symbol::kProc;
        self.proc = proc;
        scope.names[proc->name] = self;
    }
    for (Variable* v : proc->params) {
        // The first of two parameters with the same name wins and the second never enters the
        // scope. A parameter named like its own procedure is refused as well.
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
    // A moved-from vector has no guaranteed content, so it is cleared explicitly; the body must
    // start with no open loops.
    loops_.clear();
    // A number arrives in its parameter slot as a double and a SINGLE
    // parameter would keep all of it: the procedure works on a SINGLE local
    // of the same name instead, given the argument on entry, so that the
    // value is rounded to single precision as in any SINGLE variable, on
    // entry and on every assignment.
    Block entry;
    for (Variable* v : proc->params) {
        // A by-reference parameter is left alone because stores to it have to reach the caller's
        // variable, which a local copy would cut off.
        if (v->byRef || v->isArray || v->type.code != kSingle || v->type.record || v->type.cls) continue;
        auto it = scope.names.find(v->name);
        // A parameter refused above as a duplicate is not the one its name leads to, so it gets no
        // copy.
        if (it == scope.names.end() || it->second.var != v) continue;
        Variable* local = NewVariable(v->name, v->pos, v->type);
        local->declared = true;
        Allocate(local, v->pos);
        const std::string shadow = std::string("\x01") + v->name;  // no source text spells it
        Symbol sym;
        sym.var = local;
        // For a moment two names exist: the shadow name leads to the new local, while the
        // parameter's name still leads to its slot. That lets the copy be written as an ordinary
        // assignment, shadow = parameter, and checked like any other.
        scope.names[shadow] = sym;
        auto copy = std::make_unique<Stmt>();
        copy->kind = SK::Assign;
        copy->pos = v->pos;
        copy->target = std::make_unique<Expr>();
        copy->target->kind = EK::Name;
        copy->target->pos = v->pos;
        copy->target->text = shadow;
        copy->value = std::make_unique<Expr>();
        copy->value->kind = EK::Name;
        copy->value->pos = v->pos;
        copy->value->text = v->name;
        // The copy must be checked before the next two lines remove the shadow name and point the
        // parameter's name at the local; afterwards its left side would be unknown and its right
        // side would read the local itself. An argument of 0.1 then reaches the body as about
        // 0.100000001.
        CheckStmt(*copy);
        scope.names.erase(shadow);
        it->second.var = local;
        entry.push_back(std::move(copy));
    }
    CheckBlock(s.body);
    // The copies go in front only after the body has been checked. Put in earlier, they would be
    // checked a second time, when their shadow names no longer exist. Moving the StmtPtrs leaves
    // the statements at their addresses, so the pointers kept in labels, jumps and s.loop stay
    // valid.
    if (!entry.empty()) {
        for (StmtPtr& st : s.body) entry.push_back(std::move(st));
        s.body = std::move(entry);
    }
    ResolveJumps(scope);
    loops_ = std::move(savedLoops);
    cur_ = saved;
}

// The FOR loops around the statement being checked, outermost first.
std::vector<Stmt*> Checker::ForChain() const {
    std::vector<Stmt*> fors;
    // WHILE and DO loops are left out, as they play no part in the FOR counts: a statement in a
    // WHILE inside two FOR loops gets a chain of 2.
    for (Stmt* l : loops_)
        if (l->kind == SK::For) fors.push_back(l);
    return fors;
}

// Runs after the whole body of the scope has been checked, when its label table is complete, so
// forward and backward jumps are treated alike.
void Checker::ResolveJumps(Scope& scope) {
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
        // RESTORE moves no control, so its label may stand inside any loop.
        if (j->kind == SK::Restore) continue;
        // A FOR loop keeps a record on the run-time loop stack from its
        // FOR to its NEXT: a jump may leave loops (their records are
        // dropped first) but not enter one past its FOR.
        const std::vector<Stmt*>& from = j->fors;
        const std::vector<Stmt*>& to = it->second->fors;
        // The label's chain must be a prefix of the jump's chain. From {A, B} to {A} is allowed
        // and drops 1 record; from {A, B} to {A, C} enters C and is refused. The size test comes
        // first because std::equal would otherwise read past the end of the shorter chain.
        const bool inside = to.size() <= from.size() && std::equal(to.begin(), to.end(), from.begin());
        // A GOSUB that passes this test has an empty target chain, which is a prefix of any chain,
        // so the next test can only refuse a GOTO.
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

// Handles the RESTOREs that ResolveJumps found no label for in their own procedure; a label there
// takes precedence over a module label of the same name. It has to run after the module's
// statements and all procedure bodies are checked, when both the labels and the queue are
// complete.
void Checker::ResolveModuleRestores() {
    for (Stmt* j : restoresToModule_) {
        auto it = module_.labels.find(j->name);
        if (it == module_.labels.end()) {
            Error(j->pos, "label '" + j->name + "' is not defined in the program");
            continue;
        }
        j->labelDef = it->second;
    }
}

void Checker::CheckDim(Stmt& s) {
    for (DimDecl& d : s.decls) {
        if (cur_ == &module_) {
            if (!d.var) continue;  // pass 1 reported it
            d.var->declared = true;
        } else {
            // Inside a procedure the name is entered only when its DIM is reached, so statements
            // before it do not see this variable.
            DeclareVariable(d, *cur_);
            if (!d.var) continue;
            d.var->declared = true;
        }
        for (Bound& b : d.bounds) {
            // The lower bound is optional and the upper one is required.
            if (b.lower) WantRoot(b.lower, VT::Num, "an array bound");
            WantRoot(b.upper, VT::Num, "an array bound");
        }
        if (d.var->type.record) CheckRecordDeclaration(d.var->type.record);
    }
}

void Checker::CheckRedim(Stmt& s) {
    for (DimDecl& d : s.decls) {
        Symbol* sym = Lookup(d.name);
        // Within a procedure, REDIM of an unknown name declares a new local array. At module level
        // the same statement falls through to the error below.
        if (!sym && cur_ != &module_) {
            if (!d.isArray) {
                Error(d.pos, "REDIM needs an array");
                continue;
            }
            DeclareVariable(d, *cur_);
            // The lookup is repeated because the declaration itself may have been refused, which
            // leaves sym null for the next test.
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
        // A type may be repeated in REDIM as long as it is the same one, including the length of a
        // fixed-length string.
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
        // Zero dims means that no number of dimensions is set yet. A first REDIM a(10) sets it to
        // 1, and a later REDIM a(3, 4) is then an error.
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

void Checker::CheckFor(Stmt& s) {
    VT t = CheckTarget(s.target, "FOR");
    Expr* c = s.target.get();
    if (t != VT::None) {
        if (c->res != Res::Scalar || c->var->where == Where::Param || !IsNumericType(c->var->type.code)) {
            Error(c->pos, "a FOR counter is a numeric variable (not a parameter, element or VARIANT)");
        } else {
            // s.var stays unset when the counter is refused, and the STEP test below is then
            // skipped.
            s.var = c->var;
        }
    }
    // The name after NEXT is optional; a bare NEXT leaves it empty and matches any counter.
    if (!s.name.empty() && c->kind == EK::Name && s.name != c->text)
        Error(s.namePos, "NEXT " + s.name + " does not match FOR " + c->text + " (NEXT closes the innermost loop first)");
    WantRoot(s.value, VT::Num);
    WantRoot(s.extra, VT::Num);
    if (s.step) WantRoot(s.step, VT::Num);
    if (s.var && s.var->type.code != kSingle && s.var->type.code != kDouble) {
        // a whole-number counter keeps no fraction: STEP 0.5 would leave it
        // where it is for ever, STEP 1.5 would move it by 1
        auto step = Fold(s.step.get());
        // Only a step that folds to a constant can be judged here; one computed at run time
        // passes. The finite test matters for NaN, which is unequal to its own truncation and
        // would be reported as a fraction.
        if (step && !step->isStr && std::isfinite(step->num) && step->num != std::trunc(step->num)) {
            char shown[32];
            std::snprintf(shown, sizeof shown, "%g", step->num);
            Error(s.step->pos, std::string("STEP ") + shown + " has a fraction, but the counter " + c->text +
                                   " is " + TypeText(s.var->type) +
                                   " and keeps whole numbers only: declare it SINGLE or DOUBLE");
        }
    }
    loops_.push_back(&s);
    CheckBlock(s.body);
    loops_.pop_back();
}

void Checker::CheckSelect(Stmt& s) {
    VT t = CheckRoot(s.value);
    WholeArrayHere(s.value);
    if (t == VT::Variant) {
        // a VARIANT selector is compared as text when the first value is text
        bool text = false;
        // Only the first item of the first CASE that has items decides. CASE "a" makes the
        // selector text; CASE 5, or a name or call in that place, makes it a number, whatever
        // later clauses hold.
        for (CaseClause& c : s.cases)
            if (!c.isElse && !c.items.empty()) {
                // An IS item keeps its operand in b, the other kinds in a. This must be read
                // before the loop below, which moves b away.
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
    // The depth is raised only around the CASE bodies, so a SELECT nested in a body gets the next
    // level, while two in sequence share one. Levels start at 0, hence the + 1 in the message.
    s.level = cur_->selectDepth;
    if (s.level > kMaxSelectLevel) Error(s.pos, "SELECT CASE nested more than " + std::to_string(kMaxSelectLevel + 1) + " deep");
    bool needHidden = false;
    for (CaseClause& c : s.cases)
        for (CaseItem& i : c.items) needHidden |= i.kind == CaseItem::Is;
    // An IS item compares against a variable, so the selector's value needs one to live in. All IS
    // items of the statement share it.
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
            // After a refused selector there is no kind to hold the values to; Dynamic lets them
            // be checked without a mismatch error for each one.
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
                // The variable is missing here only when the selector was refused. The operand is
                // still checked for its own errors.
                if (!s.var) {
                    CheckRoot(i.b);
                    break;
                }
                // IS is rewritten as an ordinary comparison: CASE IS > 5 becomes hidden > 5, a
                // numeric condition stored in a. The left side is given its variable and kind
                // directly, since a hidden variable is not looked up by name. Moving b leaves it
                // null, which the code after the switch must accept.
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
        // A range counts as two values, so 100 ranges and 55 single values just fit.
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
            // One call among the items is enough to have all items of the clause computed
            // beforehand, including those that call nothing.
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
VT Checker::CheckTarget(ExprPtr& e, const char* what) {
    // EK::Call is let through because an array element such as a(i) has the same form as a call;
    // the switch on res below refuses real calls.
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
    // The expression did not resolve, so no further message is added here. A whole array or a
    // procedure falls to the default case instead.
    case Res::None: return VT::None;
    default:
        Error(e->pos, std::string(what) + " needs a variable");
        return VT::None;
    }
}

void Checker::CheckAssign(Stmt& s) {
    // Object members take their own path and must be caught before CheckTarget, which handles only
    // variables, elements, fields and function results.
    if (IsObjectMember(*s.target)) {
        CheckObjectStatement(s, &s.value);
        return;
    }
    VT t = CheckTarget(s.target, "an assignment");
    if (t == VT::None) {
        // The right side is checked even when the target was refused, so its own errors show up in
        // the same run.
        CheckRoot(s.value);
        return;
    }
    Expr* target = s.target.get();
    if (t == VT::Record) {
        VT v = CheckRoot(s.value);
        if (v == VT::None) return;
        // Records match by declaration and not by layout: two types with identical fields do not
        // mix.
        if (v != VT::Record || s.value->var->type.record != target->var->type.record) {
            Error(s.value->pos, "a record takes only a record of type " + target->var->type.record->name);
            return;
        }
        if (target->var->where == Where::Param) Error(target->pos, "a whole record cannot be stored into a record parameter");
        return;
    }
    if (target->res == Res::FnResult) {
        const Type& rt = cur_->proc->result;
        // A function that returns VARIANT takes a value of whatever kind; otherwise the value must
        // suit the declared result type.
        WantRoot(s.value, VTOf(rt) == VT::Variant ? VT::Dynamic : VTOf(rt));
        return;
    }
    if (t == VT::Variant) {
        VT v = CheckRoot(s.value);
        if (v == VT::Record || v == VT::ProcRef) Error(s.value->pos, std::string("a VARIANT cannot hold ") + VTName(v));
        // A whole array has the kind None, like a failed expression, so it needs this test of its
        // own to be reported.
        if (v == VT::None && s.value->res == Res::WholeArray) Error(s.value->pos, "a VARIANT cannot hold an array");
        return;
    }
    WantRoot(s.value, t);
}

void Checker::CheckPrintValue(ExprPtr& e) {
    VT t = CheckRoot(e);
    // A VARIANT's kind is known only at run time, so it is turned into text here and printed as a
    // string.
    if (t == VT::Variant) Convert(e, VT::Str);
    else if (t == VT::Record || t == VT::ProcRef || t == VT::Object) Error(e->pos, std::string("cannot print ") + VTName(t));
    else if (t == VT::None && e->res == Res::WholeArray) Error(e->pos, "cannot print a whole array");
}

void Checker::CheckCallSub(Stmt& s) {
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
        // The order decides which message is given: an array element first, then a built-in name,
        // then other known names. A name that is both a built-in and some other symbol is reported
        // as the built-in.
        if (sym && sym->kind == Symbol::kVar && sym->var->isArray && call->parens)
            Error(call->pos, "an array element alone is not a statement");
        else if (FindBuiltinByName(call->text.c_str()))
            Error(call->pos, "'" + call->text + "' is a built-in function; use its value");
        else if (sym)
            Error(call->pos, "'" + call->text + "' is not a procedure");
        else
            Error(call->pos, "unknown procedure '" + call->text + "'");
        // The arguments of a refused call are still checked for their own errors.
        for (ExprPtr& a : call->args) CheckRoot(a);
        return;
    }
    // The procedure is recorded on both the statement and the call expression.
    s.proc = sym->proc;
    call->proc = sym->proc;
    call->res = sym->proc->isDll ? Res::DllFn : Res::CallFn;
    CheckCallArgs(*call, *sym->proc, /*root=*/nullptr);
}

} // namespace tarnc::sema
