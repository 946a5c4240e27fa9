// The checker: object members, the operands of object statements, and
// event handlers.
#include "tools/tarnc/sema_checker.h"

namespace tarnc::sema {

// ------------------------------------------------------------ objects

// The object variable that a member's base names (obj.X, obj(i).X), by
// name alone; null when the base is no object.
Variable* Checker::ObjectVarOf(const Expr* base) {
    // Checks and changes nothing in the tree, so it can be asked before the base has been
    // resolved. An array of objects qualifies even without subscripts; ResolveMember later insists
    // on one element.
    if (!base || (base->kind != EK::Name && base->kind != EK::Call)) return nullptr;
    Symbol* s = Lookup(base->text);
    if (!s || s->kind != Symbol::kVar || !s->var->type.cls) return nullptr;
    return s->var;
}

// obj.Font.X: a row of the object's own font.
bool Checker::IsFontMember(const Expr& m) {
    // In btn.Font.Size the node m is SIZE, its lhs is the member FONT, and the lhs of that names
    // btn. Font must stand bare, without parentheses or arguments, and its name is compared in
    // upper case.
    const Expr* l = m.lhs.get();
    return l && l->kind == EK::Member && l->text == "FONT" && !l->parens && l->memberArgs.empty() &&
           ObjectVarOf(l->lhs.get());
}

bool Checker::IsObjectMember(const Expr& m) {
    return m.kind == EK::Member && (ObjectVarOf(m.lhs.get()) || IsFontMember(m));
}

// The code of a row: the font rows are shared, and a control's font
// takes them at 200 + code.
uint8_t Checker::PropertyCode(const Expr& m, const PropertyInfo& p) {
    // The sum has to fit in a byte: font row 3 becomes 203 and row 55 becomes 255, but row 56
    // would wrap around to 0.
    return static_cast<uint8_t>(IsFontMember(m) ? kFontCodeBase + p.code : p.code);
}

// Checks the object reference of a member and finds its row: a
// statement row, or with forRead a row that reads. Reports what is wrong.
const PropertyInfo* Checker::ResolveMember(Expr& m, bool forRead) {
    const bool font = IsFontMember(m);
    // For a font member the object sits one level deeper, so the reference is taken from
    // m.lhs->lhs; from here on both forms are handled alike.
    ExprPtr& ref = font ? m.lhs->lhs : m.lhs;
    if (CheckExpr(ref) != VT::Object) {
        if (ref->res == Res::WholeArray) Error(ref->pos, "'" + ref->var->name + "' is an array: name one element");
        return nullptr;
    }
    // A plain pointer into the tree that m itself owns. It stays valid only while that part of the
    // tree is not replaced, and the callers read the class of the object through it.
    m.object = ref.get();
    const ClassInfo& c = *ref->var->type.cls;
    if (!c.Built()) return nullptr;  // reported at the declaration
    const std::string name = MemberName(m, font);
    // Rows that read and rows that act as statements are searched separately. If the name exists
    // just on the other side, the message below says so instead of calling it unknown.
    if (const PropertyInfo* p = FindPropertyByName(c, name.c_str(), forRead)) return p;
    const std::string cls = c.sourceName;
    // The font cases come before the general lookup, because a missing row there usually follows
    // from the object having no font of its own, which is the more helpful thing to say.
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
bool Checker::ByteOperand(ExprPtr& e, const std::string& what, int* value) {
    bool faulted = false;
    auto v = FoldConstant(e.get(), &faulted);
    // A fold that faulted ends here without the message about whole constants, which would not
    // describe the problem.
    if (faulted) return false;
    // 0 and 255 pass, 256 and 2.5 do not. A value that is not constant fails as well, since the
    // byte has to be known while compiling.
    if (!v || v->isStr || v->num != std::trunc(v->num) || v->num < 0 || v->num > 255) {
        Error(e->pos, what + " must be a whole constant from 0 to 255");
        return false;
    }
    // The position is copied out first because assigning the new node destroys the old one.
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
void Checker::ObjectOperand(ExprPtr& e, const std::string& what) {
    VT t = CheckRoot(e);
    if (t == VT::None) return;
    if (t != VT::Object) {
        Error(e->pos, what + " must be an object, not " + std::string(VTName(t)));
        return;
    }
    // e->var can be relied on here because the kind is Object. Besides the classes marked
    // resolvable, files and memory streams are let through by their codes.
    const ClassInfo& c = *e->var->type.cls;
    if (!c.resolvable && c.code != kClsFile && c.code != kClsMemoryStream)
        Error(e->pos, std::string("a ") + c.sourceName + " object cannot be given as an object operand");
}

// A rectangle object (class Rect) given as an operand.
void Checker::RectOperand(ExprPtr& e, const std::string& what) {
    VT t = CheckRoot(e);
    if (t == VT::None) return;
    if (t != VT::Object || e->var->type.code != kClsRect) Error(e->pos, what + " must be a Rect object");
}

// A picture: a constant resource number, or a file name.
void Checker::PictureOperand(ExprPtr& e, const std::string& name) {
    auto v = Fold(e.get());
    // Folding decides which form is meant: the constant 12 is a resource number and must fit in a
    // byte, while "a.bmp" or a string variable is a file name. A numeric variable is not constant,
    // so it is taken for a file name and refused for not being text.
    if (v && !v->isStr) {
        int k = 0;
        ByteOperand(e, "the resource number of " + name, &k);
        return;
    }
    WantRoot(e, VT::Str, ("the file name of " + name).c_str());
}

// Value operand of a statement, by its conversion letter.
void Checker::ValueOperand(ExprPtr& e, char conv, VT byByte, const std::string& what) {
    // The letters i, b, e and n want a number, t and c want text. Letters without a case accept
    // either, with a VARIANT going as its number.
    switch (conv) {
    case 'i': case 'b': case 'e': case 'n': WantRoot(e, VT::Num, what.c_str()); return;
    case 't': case 'c': WantRoot(e, VT::Str, what.c_str()); return;
    case 'v':
        // The kind was settled by an earlier byte operand of the same statement: byte 0 asks for
        // text here, another byte for a number. Without such a byte the value is treated as one of
        // either kind.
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
const char* Checker::EventParameters(Event e) {
    // The string has one letter per parameter, in the order passed, and CheckHandlerParameters
    // compares it from the left. An event without a case falls to the default and passes the
    // sender alone, so a new event with more parameters needs its own case. Null means that the
    // parameters are not checked.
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
void Checker::HandlerOperand(ExprPtr& e, const PropertyInfo& p, const ClassInfo& sender, const std::string& name) {
    // The name is looked up directly because CheckExpr would reject a SUB as something that gives
    // no value.
    if (e->kind == EK::Name) {
        Symbol* sym = Lookup(e->text);
        if (sym && sym->kind == Symbol::kProc) {
            Proc* proc = sym->proc;
            // The node is resolved before the tests below, so it is marked as a procedure
            // reference even when the handler is refused.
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
    // Names that are not procedures come here too, so a constant defined as 0 unbinds just as a
    // literal 0 does.
    auto v = Fold(e.get());
    if (v && !v->isStr && v->num == 0) {
        e = std::make_unique<Expr>();
        e->kind = EK::Number;
        e->vt = VT::Num;
        return;
    }
    Error(e->pos, name + " takes the name of a SUB (or 0 to unbind)");
}

void Checker::CheckHandlerParameters(const Expr& at, const Proc& proc, const PropertyInfo& p, const ClassInfo& sender) {
    const Event event = EventOf(p.id);
    const char* wants = EventParameters(event);
    if (!wants) return;
    const std::string ev = std::string("On") + EventName(event);
    const size_t n = std::strlen(wants);
    // A handler may leave out trailing parameters but not add any. MouseDown passes five, so a SUB
    // with two numbers is accepted and one with six parameters is refused.
    if (proc.params.size() > n) {
        Error(at.pos, ev + " passes " + std::to_string(n) + " parameter" + (n == 1 ? "" : "s") + ", but " +
                          proc.name + " takes " + std::to_string(proc.params.size()));
        return;
    }
    // Matching goes by position, and the sender is the last letter where it is passed. A KeyPress
    // handler ("no") that wants the sender therefore has to declare the number before it.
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
            // Compares the class records themselves, so a handler that takes the sender fits one
            // class and cannot be shared between, say, a button and another control.
            if (t.cls != &sender) need = std::string("a ") + sender.sourceName + " object (the sender)";
            break;
        }
        // The loop continues after an error, so one pass reports all the parameters that do not
        // fit.
        if (!need.empty())
            Error(at.pos, ev + " passes " + need + " as parameter " + std::to_string(i + 1) + " of " + proc.name +
                              ", which is declared " + (v.isArray ? "as an array" : "AS " + TypeText(t)));
    }
}

// An array element reference operand: the first element to transfer.
// A whole Byte array: the name without subscripts.
void Checker::ByteArrayOperand(ExprPtr& e, const std::string& name) {
    VT t = CheckRoot(e);
    // A bare array gives None as well and is just what is wanted here, so None ends the check only
    // when it stands for something else.
    if (t == VT::None && e->res != Res::WholeArray) return;
    if (e->res != Res::WholeArray || e->var->type.code != kByte || e->var->type.record)
        Error(e->pos, name + " takes a BYTE array, named without subscripts");
}

// An object of the class named directly or by a parameter (no element).
void Checker::KindReferenceOperand(ExprPtr& e, uint8_t cls, const std::string& name) {
    VT t = CheckRoot(e);
    if (t == VT::None) return;
    // An element of an object array has the right class but is refused: the operand has to name a
    // single object variable or parameter. CheckCallArgs uses the same rule for DLL arguments.
    if (t != VT::Object || e->var->type.code != cls || e->res == Res::Element)
        Error(e->pos, name + " takes a " + FindClass(cls)->sourceName + " object (not an array element)");
}

void Checker::ArrayOperand(ExprPtr& e) {
    VT t = CheckRoot(e);
    if (t == VT::None && e->res != Res::WholeArray) return;
    // Element rules out a whole array and an element of a record array, which is WholeRecord.
    // Elements of object arrays are Element too, so the type code is bounded as well; this relies
    // on the number and string codes coming first, up to kFixedString.
    if (e->res != Res::Element || e->var->type.code > kFixedString || e->var->type.record) {
        Error(e->pos, "expected an element of an array of numbers or strings (the first one to transfer)");
    }
}

// A record array field operand: rec.field or recs(i).field, whole.
void Checker::RecordFieldOperand(ExprPtr& e) {
    Expr& f = *e;
    // The field is resolved by hand because CheckMember would demand the subscripts that must be
    // absent here.
    if (f.kind == EK::Member && !f.parens) {
        VT base = CheckExpr(f.lhs);
        if (base == VT::None) return;
        if (base == VT::Record) {
            int number = 0;
            const Field* field = f.lhs->var->type.record->Find(f.text, &number);
            // A record that came in as a parameter is refused even if the field is an array; it
            // falls through to the message at the end.
            if (field && field->isArray && f.lhs->var->where != Where::Param) {
                f.res = Res::Field;
                f.var = f.lhs->var;
                f.field = field;
                f.fieldNumber = number;
                // The node stands for storage and has no value of its own, so a later step must go
                // by res and field.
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
void Checker::CheckObjectStatement(Stmt& s, ExprPtr* value) {
    // Joins the member's arguments and the assigned value into one list, then walks the row's
    // layout and lets each token that takes an operand consume the next one. In obj.Item(3) = "x"
    // the list is 3, "x", so the assigned value comes last.
    Expr& m = *s.target;
    const PropertyInfo* p = ResolveMember(m, false);
    s.exprs = std::move(m.memberArgs);
    m.memberArgs.clear();
    // obj.Invoke("Name", args) = value assigns (flag); without "= value" it calls.
    s.flag = value && *value && p && p->layout && std::strstr(p->layout, "PV");
    if (value && *value) s.exprs.push_back(std::move(*value));
    // Without a row there is no layout to follow, so the operands are checked just for their own
    // mistakes and s.kind stays as it was.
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
    // Counts a wanted operand even when none is left, so needed ends up as the full number the
    // layout asks for. With three tokens and two operands given, next stops at 2 and needed
    // reaches 3, which the test after the loop reports.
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
        // These tokens take nothing from the source, so they must not touch next or needed.
        if (tok == "T" || tok == "b") continue;
        if (tok == "E") {
            // Each value token uses up one conversion letter. When the letters run out, x selects
            // the default of ValueOperand, a number or a string.
            const char c = *conv ? *conv++ : 'x';
            if (ExprPtr* a = operand()) ValueOperand(*a, c, byByte, "the value of " + name);
        } else if (tok == "u8") {
            if (ExprPtr* a = operand()) {
                int v = 0;
                // Affects value tokens further on in the layout, so the byte has to stand before
                // the value it governs. Byte 0 makes that value text, another byte a number.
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
            // A picture has a conversion letter that is not used here, but it must be skipped or
            // the following value tokens would read the wrong one.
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
            // Counts as an operand only in the assigning form; in a plain call there is no value
            // for it.
            if (s.flag) {
                if (ExprPtr* a = operand()) ValueOperand(*a, 'v', VT::None, "the value of " + name);
            }
        } else if (tok == "AL") {
            open = true;
            // In the assigning form the last operand is the assigned value and is held back for
            // PV. With four operands and the flag set, end is 3; in a plain call the list takes
            // all four.
            const size_t end = s.flag && !s.exprs.empty() ? s.exprs.size() - 1 : s.exprs.size();
            for (; next < end; ++next) ValueOperand(s.exprs[next], 'v', VT::None, "an argument of " + name);
        } else if (tok == "OL" || tok == "VL") {
            open = true;
            // A list needs at least one item, so an empty one fails the count test below. It takes
            // whatever is left, which is why the loop ends the layout, and one conversion letter
            // serves for all its items.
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
    // A fixed layout needs the exact count, an open one at least needed. Operands before next were
    // checked in the loop, so just the surplus is checked afterwards.
    if (given < static_cast<size_t>(needed) || (!open && given > static_cast<size_t>(needed))) {
        std::string count = needed == 0 ? "no operands" : std::to_string(needed) + (open ? " or more" : "") +
                                                           " operand" + (needed == 1 && !open ? "" : "s");
        Error(m.pos, name + " takes " + count + ", not " + std::to_string(given));
        for (size_t i = next; i < given; ++i) CheckRoot(s.exprs[i]);
    }
}

// x = obj.Prop, obj.Method(args) inside an expression.
VT Checker::CheckObjectRead(Expr& e) {
    // The reading counterpart of CheckObjectStatement: it follows readArgs and readConv in place
    // of layout and conv, leaves the arguments on the node, and returns the kind that the
    // enclosing expression works with.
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
            // Raises needed to the number given, so the exact comparison after the loop holds for
            // a list of any length.
            needed = std::max(needed, static_cast<int>(e.memberArgs.size()));
            continue;
        }
        ++needed;
        // The missing argument has been counted already, so going on lets the message name the
        // full number.
        if (next >= e.memberArgs.size()) continue;
        ExprPtr& a = e.memberArgs[next++];
        if (tok == "u8") {
            int v = 0;
            // Example: for a row that reads as V, a byte argument of 0 makes the result text and 1
            // makes it a number.
            if (ByteOperand(a, "this argument of " + name, &v)) byByte = v == 0 ? VT::Str : VT::Num;
            continue;
        }
        // These letters are a set of their own, apart from those of ValueOperand: w and k want a
        // number, t wants text, and others take a value of either kind, VARIANTs staying
        // unconverted.
        const char c = *conv ? *conv++ : 'x';
        const std::string what = "an argument of " + name;
        if (c == 'w' || c == 'k') Want(a, VT::Num, what.c_str());
        else if (c == 't') Want(a, VT::Str, what.c_str());
        else Want(a, VT::Dynamic, what.c_str());
    }
    if (e.memberArgs.size() != static_cast<size_t>(needed)) {
        Error(e.pos, name + " takes " + (needed ? std::to_string(needed) : std::string("no")) + " argument" +
                         (needed == 1 ? "" : "s") + ", not " + std::to_string(e.memberArgs.size()));
        // Arguments before next have been checked already; checking the surplus reports mistakes
        // inside it as well.
        for (size_t i = next; i < e.memberArgs.size(); ++i) CheckExpr(e.memberArgs[i]);
        return VT::None;
    }
    if (p->read == 'N') return VT::Num;
    if (p->read == 'T') return VT::Str;
    if (p->read == 'D') return VT::Dynamic;
    // Without a byte argument the result counts as a number.
    return byByte == VT::None ? VT::Num : byByte;  // 'V': the byte argument decides
}

} // namespace tarnc::sema
