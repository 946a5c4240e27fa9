#include "tools/tarnc/codegen.h"

#include "engine/codes/builtins.h"
#include "engine/codes/classes.h"
#include "engine/codes/layout.h"
#include "engine/codes/line_table.h"
#include "engine/codes/opcodes.h"
#include "engine/codes/operands.h"
#include "engine/codes/tokens.h"
#include "engine/codes/types.h"
#include "tools/tarnc/sema.h"

#include <algorithm>
#include <functional>
#include <map>
#include <string_view>
#include <unordered_map>

namespace tarnc {

using namespace tarn;
using iw::CodeStream;
using iw::Label;

namespace {

constexpr uint8_t kNoNewline = kEnd;   // PRINT separator: stay on the line
constexpr uint8_t kNewline = kPrintNewline;
constexpr uint8_t kRangeItem = kCaseRange;  // CASE item kind for "a TO b"
constexpr uint8_t kSubRefVariable = kRefVariable;    // sub-kind after a reference marker: a variable
constexpr uint8_t kSubRefElement = kRefArrayElement;  // sub-kind: an array element, subscripts follow
constexpr uint8_t kRecSourceParam = kRecordSourceParameter;  // COPYRECORD source forms
constexpr uint8_t kRecSourceVar = kRecordSourceRecord;
constexpr uint8_t kRecSourceElem = kRecordSourceElement;

// Evaluator stack use of one expression stream.
struct Track {
    // Current depth of the number stack and the string stack. Operands that are written as streams
    // of their own are not counted here, only values that stay on the stacks of this stream.
    int num = 0, str = 0;
    bool kindStr = true;  // value kind: starts as string
    // Highest depths reached so far. NeedOf reads them after a trial run; Pop never lowers them.
    int maxNum = 0, maxStr = 0;
    void Push(bool s) {
        if (s) maxStr = std::max(maxStr, ++str);
        else maxNum = std::max(maxNum, ++num);
        kindStr = s;
    }
    // Leaves kindStr alone, so after an operator whose result is of another kind the caller must
    // push the result or set kindStr itself.
    void Pop(bool s, int n = 1) {
        if (s) str -= n;
        else num -= n;
    }
    // Both tests are needed. A new stream starts with kindStr true but nothing on the stack, and a
    // variant read there does not count as text; once an empty string has been pushed, it does.
    bool StringContext() const { return kindStr && str > 0; }
};

// Peak stack use of one expression when it starts on empty stacks.
struct Need {
    int num = 0, str = 0;
};

// The array test comes first because an array's kind is built from its element code: an array of
// element code 7 gives kArrayKindBase + 7, never plain 7.
uint8_t ParamKind(const Variable* v) {
    if (v->isArray) return static_cast<uint8_t>(kArrayKindBase + v->type.code);
    if (v->type.record) return kRecordKind;
    return v->type.code;  // fixed-length strings arrive as strings (kind 0)
}

// A function declared with a fixed-length string result hands back an ordinary string, so callers
// see just one string code.
uint8_t ResultType(const Type& t) {
    if (t.code == kFixedString) return kString;
    return t.code;
}

class Gen {
public:
    Gen(Program& p, const SourceInfo* source) : prog_(p), source_(source) {}

    std::vector<uint8_t> Run(std::string* error) {
        Memo().clear();
        LayoutFault().clear();
        std::vector<uint8_t> image = RunGen(error);
        Memo().clear();
        if (!LayoutFault().empty()) {
            if (error) *error = LayoutFault();
            LayoutFault().clear();
            return {};
        }
        return image;
    }

    std::vector<uint8_t> RunGen(std::string* error) {
        for (auto& p : prog_.procs)
            if (!p->isDll) p->id = w_.DeclareProc();
        CollectData(prog_.top);

        // Procedure bodies, in source order.
        for (StmtPtr& s : prog_.top)
            if (s->kind == SK::ProcDef && s->proc) EmitProc(*s);

        // Main stream: make every global store as large as the program needs
        // (so that procedures may use globals whose DIM runs later), then the
        // module-level statements.
        out_ = &w_.Main();
        proc_ = nullptr;
        for (uint8_t t = 0; t < kTypeCount; ++t) {
            if (t == kFixedString || prog_.globalCount[t] == 0) continue;
            DimStatement(kDimKeep, Declared{nullptr, t, static_cast<uint16_t>(prog_.globalCount[t] - 1)});  // grow only
        }
        EmitBlock(prog_.top);
        if (!source_ || !source_->lineTable) return w_.Finish(error);
        return FinishWithLines(error);
    }

private:
    // ------------------------------------------------------------ DATA

    void CollectData(Block& b) {
        for (StmtPtr& s : b) {
            switch (s->kind) {
            case SK::Label: s->dataOffset = static_cast<int>(w_.Data().size()); break;
            case SK::Data:
                for (ExprPtr& e : s->exprs) {
                    CodeStream& d = w_.Data();
                    // DI: a text behind its marker and length, or a number's expression
                    const size_t start = d.size();
                    ByRow(kDataItemLayout, "DATA", [&](Form f) {
                        if (f != Form::DataItem) return false;
                        if (e->kind == EK::String) {
                            d.U8(kDataText);
                            d.U16(static_cast<uint16_t>(e->text.size()));
                            d.Bytes(e->text);
                        } else {
                            d.U8(kDataExpression);
                            EmitNumberStream(d, e->number);
                        }
                        return true;
                    });
                    DecodesAsWritten(d, start, Item::Data, "DATA");
                }
                break;
            case SK::If:
                for (IfArm& a : s->arms) CollectData(a.body);
                CollectData(s->elseBody);
                break;
            case SK::For:
            case SK::While:
            case SK::Do:
            case SK::ProcDef:
                CollectData(s->body);
                break;
            case SK::Select:
                for (CaseClause& c : s->cases) CollectData(c.body);
                break;
            default: break;
            }
        }
    }

    // ------------------------------------------------------------ procedures

    void EmitProc(Stmt& s) {
        Proc* p = s.proc;
        out_ = &w_.BeginProc(p->id);
        proc_ = p;
        procName_ = procNames_.size();
        procNames_.push_back(s.alias.empty() ? p->name : s.alias);
        MarkLine(s.pos);
        labels_.clear();
        // Grow the local stores of this depth once; each DIM then resets its variable.
        for (uint8_t t = 0; t < kTypeCount; ++t) {
            if (t == kFixedString || p->localCount[t] == 0) continue;
            DimStatement(kDimFresh, Declared{nullptr, t, static_cast<uint16_t>(p->localCount[t] - 1)});
        }
        // A function that never assigns its result gives 0 or "". The
        // start value is left out when the body assigns the result before
        // anything could read it or leave the function.
        if (p->isFunction && !AssignsResultFirst(s.body)) {
            Statement(kOpSetResult, [&](Form f) {
                if (f != Form::Expr) return false;
                if (VTOfType(p->result) == VT::Str) LitText(*out_, "");
                else Lit(*out_, 0);
                out_->End();
                return true;
            });
        }
        // An IF that ends the body leaves its arms by ENDPROC rather than by
        // a jump to the ENDPROC after it.
        procLast_ = s.body.empty() ? nullptr : s.body.back().get();
        EmitBlock(s.body);
        procLast_ = nullptr;
        Statement(kOpEndProc, NoOperands);
        labels_.clear();
    }

    static bool ReadsResult(const Expr* e) {
        if (!e) return false;
        // Counts the expression itself as a read when it is the result name, then searches its
        // parts. The two functions are separate because an assignment target that is the result
        // name is not a read, while a result name in the target's subscripts is.
        return e->res == Res::FnResult || PartsReadResult(e);
    }

    // The operands, subscripts and arguments of an expression.
    static bool PartsReadResult(const Expr* e) {
        if (ReadsResult(e->lhs.get()) || ReadsResult(e->rhs.get())) return true;
        for (const ExprPtr& a : e->args)
            if (ReadsResult(a.get())) return true;
        for (const ExprPtr& a : e->memberArgs)
            if (ReadsResult(a.get())) return true;
        return false;
    }

    // Whether running the block surely assigns the function result first:
    // declarations and assignments that do not read the result lead up to
    // an assignment to the result, or to a block IF whose arms, ELSE
    // included, all do so.
    static bool AssignsResultFirst(const Block& b) {
        // The answer errs towards false, which costs one extra store; a wrong true would leave the
        // result undefined. Any statement kind other than those handled here therefore ends the
        // search with false.
        for (const StmtPtr& s : b) {
            switch (s->kind) {
            case SK::Assign:
                // The value is examined before the target is accepted: F = F + 1 reads the result
                // before storing it, so it still needs the start value.
                if (ReadsResult(s->value.get()) || PartsReadResult(s->target.get())) return false;
                if (s->target->res == Res::FnResult) return true;
                break;
            case SK::Dim:
                for (const DimDecl& d : s->decls) {
                    if (ReadsResult(d.type.fixedLength.get())) return false;
                    for (const Bound& bound : d.bounds)
                        if (ReadsResult(bound.lower.get()) || ReadsResult(bound.upper.get())) return false;
                }
                break;
            case SK::If:
                // Without an ELSE, a run in which no condition holds would pass the IF with
                // nothing assigned. One unsuitable arm also gives false at once, even if a later
                // statement would assign the result.
                if (s->elseBody.empty() || !AssignsResultFirst(s->elseBody)) return false;
                // Conditions are checked too, since they run before any arm and may read the
                // result.
                for (const IfArm& a : s->arms)
                    if (ReadsResult(a.cond.get()) || !AssignsResultFirst(a.body)) return false;
                return true;
            default:
                return false;
            }
        }
        return false;
    }

    // Every code except the two string codes counts as a number, VARIANT included, so a VARIANT
    // function that needs a start value begins with 0.
    static VT VTOfType(const Type& t) {
        if (t.code == kString || t.code == kFixedString) return VT::Str;
        return VT::Num;
    }

    // ------------------------------------------------------------ statements

    void EmitBlock(Block& b) {
        for (StmtPtr& s : b) EmitStmt(*s);
    }

    // Creates the label on first request, whether that comes from the jump or from the label
    // statement, so forward and backward jumps need no separate handling. The label must be bound
    // in the same stream before the image is finished.
    Label LabelOf(const Stmt* s) {
        auto it = labels_.find(s);
        if (it != labels_.end()) return it->second;
        Label l = out_->NewLabel();
        labels_[s] = l;
        return l;
    }

    // JUMP, GOSUB and EXITFOR: the distance to the label.
    void Jump(SubOpcode sub, Label l) {
        Keyword(sub, [&](Form f) {
            if (f != Form::O32) return false;
            out_->Off32(l);
            return true;
        });
    }

    void JumpIfFalse(Expr* cond, Label l, bool invert = false) {
        EmitTemps(cond);
        // variables passed to VARIANT parameters in the condition get
        // their values back on both ways out
        const bool copyBack = !copyBacks_.empty();
        Label no = copyBack ? out_->NewLabel() : l, yes = copyBack ? out_->NewLabel() : l;
        Keyword(kSubJumpIfFalse, [&](Form f) {
            switch (f) {
            case Form::Expr: {
                Track t;
                Emit(*out_, *cond, t);
                if (invert) {
                    Lit(*out_, 0);
                    Op(*out_, kTokEq);
                }
                out_->End();
                return true;
            }
            case Form::O32: out_->Off32(no); return true;
            default: return false;
            }
        });
        if (!copyBack) return;
        std::vector<CopyBack> pending = std::move(copyBacks_);
        copyBacks_ = pending;
        FlushCopyBacks();
        Jump(kSubJump, yes);
        out_->Bind(no);
        copyBacks_ = std::move(pending);
        FlushCopyBacks();
        Jump(kSubJump, l);
        out_->Bind(yes);
    }

    // ------------------------------------------------------------ copy back

    // A variable passed to a VARIANT parameter travels in a temporary VARIANT;
    // after the statement its value comes back into the variable.
    struct CopyBack {
        const Expr* target;                    // null: nothing to give back
        const Variable* temp;
        const std::vector<Variable*>* keep;    // the temporary's earlier value to put back
    };
    // Filled by EmitTemps and emptied by FlushCopyBacks. It must be empty before a nested block is
    // emitted, or the first statement of that block would write stores belonging to the enclosing
    // statement.
    std::vector<CopyBack> copyBacks_;

    // Jumps to `asNumber` unless the local kind holds 2 (text).
    void JumpUnlessText(const Variable& kind, Label asNumber) {
        Keyword(kSubJumpIfFalse, [&](Form f) {
            switch (f) {
            case Form::Expr: {
                Track t;
                EmitVariableRead(*out_, kind, t);
                Lit(*out_, 2);
                Op(*out_, kTokEq);
                out_->End();
                return true;
            }
            case Form::O32: out_->Off32(asNumber); return true;
            default: return false;
            }
        });
    }

    // keep = {kind, number, text} of the VARIANT temporary, as it is now.
    void KeepVariant(const Variable& temp, const std::vector<Variable*>& keep) {
        EmitStore(*keep[0], [&temp](CodeStream& o) {
            Builtin(o, kFnVarKind, [&](Form f, std::string_view) {
                if (f != Form::VarKind) return false;
                WriteVarKind(o, temp, nullptr);
                return true;
            });
            o.End();
        });
        Label asNumber = out_->NewLabel(), done = out_->NewLabel();
        JumpUnlessText(*keep[0], asNumber);
        EmitStore(*keep[2], [&temp](CodeStream& o) {
            Track t;
            LitText(o, "");
            t.Push(true);
            EmitVariableRead(o, temp, t);
            Op(o, kTokAdd);
            o.End();
        });
        Jump(kSubJump, done);
        out_->Bind(asNumber);
        EmitStore(*keep[1], [&temp](CodeStream& o) {
            Track t;
            Lit(o, 0);
            t.Push(false);
            EmitVariableRead(o, temp, t);
            Op(o, kTokAdd);
            o.End();
        });
        out_->Bind(done);
    }

    void RestoreVariant(const Variable& temp, const std::vector<Variable*>& keep) {
        Label asNumber = out_->NewLabel(), done = out_->NewLabel();
        JumpUnlessText(*keep[0], asNumber);
        // Emits the text branch first and the number branch second. After the text branch a jump
        // over the rest is written and asNumber is bound, so exactly one of the two stores runs.
        for (int which : {2, 1}) {
            const Variable* from = keep[static_cast<size_t>(which)];
            EmitStore(temp, [from](CodeStream& o) {
                Track t;
                EmitVariableRead(o, *from, t);
                o.End();
            });
            if (which == 2) {
                Jump(kSubJump, done);
                out_->Bind(asNumber);
            }
        }
        out_->Bind(done);
    }

    void FlushCopyBacks() {
        std::vector<CopyBack> pending = std::move(copyBacks_);
        copyBacks_.clear();
        for (const CopyBack& c : pending) {
            if (!c.target) continue;
            const bool text = c.target->vt == VT::Str;
            const Variable* temp = c.temp;
            EmitAssign(*c.target, [text, temp](CodeStream& o) {
                Track t;
                if (text) LitText(o, "");
                else Lit(o, 0);
                t.Push(text);
                EmitVariableRead(o, *temp, t);
                Op(o, kTokAdd);
                o.End();
            });
        }
        for (auto it = pending.rbegin(); it != pending.rend(); ++it)
            if (!it->keep->empty()) RestoreVariant(*it->temp, *it->keep);
    }

    // Whether a value passed to a VARIANT parameter names a variable that
    // can take the parameter's value back.
    static bool TakesValueBack(const Expr& e) {
        // Literals, operators and other computed values have no storage to return a value to.
        // Hidden variables and temporaries are refused next, because no source variable stands
        // behind them.
        if (e.kind != EK::Name && e.kind != EK::Call && e.kind != EK::Member) return false;
        if (!e.var || e.var->hidden || e.temp) return false;
        switch (e.res) {
        case Res::Scalar:
        case Res::Element:
        case Res::Field:
            break;
        default:
            return false;
        }
        if (e.vt != VT::Num && e.vt != VT::Str) return false;
        if (e.var->type.code == kFixedString && e.res != Res::Field && e.var->where == Where::Param) return false;
        // Subscripts are evaluated a second time when the value is stored back, so a user function
        // called in them would run twice. The subscripts of a record element sit in lhs and get
        // the same test.
        for (const ExprPtr& a : e.args)
            if (Calls(a.get())) return false;
        for (const ExprPtr& a : e.memberArgs)
            if (Calls(a.get())) return false;
        if (e.lhs)
            for (const ExprPtr& a : e.lhs->args)
                if (Calls(a.get())) return false;
        return true;
    }

    // Looks through the whole expression for a user function, called by name or by address.
    static bool Calls(const Expr* e) {
        if (!e) return false;
        if (e->res == Res::CallFn || e->res == Res::CallFnI) return true;
        if (Calls(e->lhs.get()) || Calls(e->rhs.get())) return true;
        for (const ExprPtr& a : e->args)
            if (Calls(a.get())) return true;
        for (const ExprPtr& a : e->memberArgs)
            if (Calls(a.get())) return true;
        return false;
    }

    void EmitStmt(Stmt& s) {
        MarkLine(s.pos);
        EmitStmtBody(s);
        // Covers the statements that leave copy-backs pending. IF, loops and SELECT flush at the
        // points where their paths divide, so for them this normally finds an empty list.
        FlushCopyBacks();
    }

    void EmitStmtBody(Stmt& s) {
        switch (s.kind) {
        case SK::Assign: EmitAssignStmt(*s.target, *s.value); break;
        case SK::CallSub: EmitCallSub(s); break;
        case SK::Print: EmitPrint(s); break;
        case SK::If: {
            Label end = out_->NewLabel();
            for (size_t i = 0; i < s.arms.size(); ++i) {
                Label next = out_->NewLabel();
                JumpIfFalse(s.arms[i].cond.get(), next);
                EmitBlock(s.arms[i].body);
                if (i + 1 < s.arms.size() || !s.elseBody.empty()) {
                    if (&s == procLast_) Statement(kOpEndProc, NoOperands);
                    else Jump(kSubJump, end);
                }
                out_->Bind(next);
                if (i + 1 < s.arms.size()) MarkLine(s.arms[i + 1].cond->pos);
            }
            EmitBlock(s.elseBody);
            out_->Bind(end);
            break;
        }
        case SK::For: EmitFor(s); break;
        case SK::While: {
            Label top = out_->NewLabel(), end = LoopExit(&s);
            out_->Bind(top);
            JumpIfFalse(s.value.get(), end);
            EmitBlock(s.body);
            Jump(kSubJump, top);
            out_->Bind(end);
            break;
        }
        case SK::Do: {
            Label top = out_->NewLabel(), end = LoopExit(&s);
            out_->Bind(top);
            if (s.flag) JumpIfFalse(s.value.get(), end, /*invert=*/s.flag2);
            EmitBlock(s.body);
            if (s.postCond != 0) MarkLine(s.value->pos);
            if (s.postCond == 1) JumpIfFalse(s.value.get(), top, /*invert=*/true);
            else if (s.postCond == 2) JumpIfFalse(s.value.get(), top);
            else Jump(kSubJump, top);
            out_->Bind(end);
            break;
        }
        case SK::Select: EmitSelect(s); break;
        case SK::Goto:
            DropForRecords(s.popFor);
            Jump(kSubJump, LabelOf(s.labelDef));
            break;
        case SK::Gosub: Jump(kSubGosub, LabelOf(s.labelDef)); break;
        case SK::Return:
            DropForRecords(s.popFor);
            Keyword(kSubReturn, NoOperands);
            break;
        case SK::Label: out_->Bind(LabelOf(&s)); break;
        case SK::ExitFor:
            DropForRecords(s.popFor);
            Jump(kSubExitFor, LoopExit(s.loop));
            break;
        case SK::ExitDo:
            DropForRecords(s.popFor);
            Jump(kSubJump, LoopExit(s.loop));
            break;
        case SK::ExitProc:
            DropForRecords(s.popFor);
            Keyword(kSubExitProc, NoOperands);
            break;
        case SK::End: Keyword(kSubEnd, NoOperands); break;
        case SK::Dim:
            for (DimDecl& d : s.decls)
                if (d.var) EmitDim(d);
            break;
        case SK::Redim:
            for (DimDecl& d : s.decls) {
                if (!d.var) continue;
                for (Bound& b : d.bounds) {
                    if (b.lower) EmitTemps(b.lower.get());
                    EmitTemps(b.upper.get());
                }
                const Declared var = DeclaredOf(*d.var, &d.bounds);
                size_t bytes = 0;
                Keyword(kSubRedim, [&](Form f) {
                    switch (f) {
                    case Form::U8: out_->U8(bytes++ == 0 ? kDimArray : s.flag ? kRedimPreserve : kEnd); return true;  // form (not read), keep
                    case Form::DimList: WriteDimList(*out_, d.bounds); return true;
                    case Form::TypedVar: WriteTypedVar(*out_, var); return true;
                    default: return false;
                    }
                });
            }
            break;
        case SK::Read:
            for (ExprPtr& t : s.exprs) EmitTemps(t.get());
            for (ExprPtr& t : s.exprs)
                EmitAssign(*t, [&](CodeStream& o) {
                    Builtin(o, kFnReadData);
                    o.End();
                });
            break;
        case SK::Restore:
            Keyword(kSubRestore, [&](Form f) {
                if (f != Form::D32) return false;
                out_->I32(s.labelDef ? s.labelDef->dataOffset : 0);
                return true;
            });
            break;
        case SK::Keyword: {
            for (ExprPtr& e : s.exprs) EmitTemps(e.get());
            size_t next = 0;
            Keyword(static_cast<SubOpcode>(s.sub), [&](Form f) {
                switch (f) {
                case Form::Sep: out_->U8(kNewline); return true;
                case Form::Expr:
                    if (next >= s.exprs.size()) return false;
                    EmitStream(*out_, *s.exprs[next++]);
                    return true;
                default: return false;
                }
            });
            break;
        }
        case SK::Color: EmitColor(s); break;
        case SK::Locate: EmitLocate(s); break;
        case SK::Randomize:
            for (ExprPtr& e : s.exprs) EmitTemps(e.get());
            Keyword(kSubRandomize, [&](Form f) {
                if (f != Form::OptExpr) return false;
                WriteOptExpr(*out_, s.exprs.empty() ? nullptr : s.exprs[0].get());
                return true;
            });
            break;
        case SK::CallAddress: EmitCallAddress(s); break;
        case SK::Input: EmitInput(s); break;
        case SK::Swap: {
            Variable* tmp = s.var;
            EmitTemps(s.target.get());
            EmitTemps(s.value.get());
            auto read = [](const Expr& e) { return [&e](CodeStream& o) { EmitStreamStatic(o, e); }; };
            EmitStore(*tmp, read(*s.target));
            EmitAssign(*s.target, read(*s.value));
            EmitAssign(*s.value, [tmp](CodeStream& o) {
                Track t;
                EmitVariableRead(o, *tmp, t);
                o.End();
            });
            break;
        }
        case SK::Object: EmitObjectStatement(s); break;
        case SK::Sort: {
            EmitTemps(s.target.get());
            EmitTemps(s.value.get());
            if (s.extra) EmitTemps(s.extra.get());
            const Variable& v = *s.target->var;
            const Expr* ends[] = {s.target.get(), s.value.get()};
            size_t subscripts = 0;
            Keyword(kSubSort, [&](Form f) {
                switch (f) {
                case Form::U8: out_->U8(v.type.code); return true;
                case Form::U16: out_->U16(v.index); return true;
                case Form::Subscripts: EmitSubscripts(*out_, ends[subscripts++ % 2]->args); return true;
                case Form::Expr:
                    if (s.extra) EmitStream(*out_, *s.extra);
                    else EmitNumberStream(*out_, 0);
                    return true;
                default: return false;
                }
            });
            break;
        }
        case SK::FillArray: {
            for (ExprPtr& e : s.exprs) EmitTemps(e.get());
            const Variable& v = *s.target->var;
            Keyword(kSubFillArray, [&](Form f) {
                switch (f) {
                case Form::U8: out_->U8(v.type.code); return true;
                case Form::U16: out_->U16(v.index); return true;
                case Form::List: WriteList(*out_, s.exprs, 0); return true;
                default: return false;
                }
            });
            break;
        }
        case SK::Const:
        case SK::Data:
        case SK::ProcDef:
        case SK::Declare:
        case SK::TypeDef:
            break;
        }
    }

    // Writes a keyword statement: its sub-opcode, then its row's layout
    // words in order, each by `word`, which writes the bytes of one form
    // and returns false for a form it does not write.
    // Each one is then decoded by the tables: it must end where the
    // writer ended it.
    template <class Writer>
    void Keyword(SubOpcode sub, Writer&& word) {
        const size_t start = out_->size();
        out_->Sub(sub);
        ByRow(FindSubOpcode(sub)->layout, FindSubOpcode(sub)->name, word);
        DecodesAsWritten(*out_, start, Item::Statement, FindSubOpcode(sub)->name);
    }
    template <class Writer>
    void Statement(Opcode op, Writer&& word) {
        const size_t start = out_->size();
        out_->Op(op);
        ByRow(FindOpcode(op)->layout, FindOpcode(op)->name, word);
        DecodesAsWritten(*out_, start, Item::Statement, FindOpcode(op)->name);
    }
    // An expression token, written the same way by its row in tokens.h.
    template <class Writer>
    static void Token(CodeStream& o, uint8_t token, Writer&& word) {
        const size_t start = o.size();
        o.U8(token);
        ByRow(FindToken(token)->layout, FindToken(token)->name, word);
        DecodesAsWritten(o, start, Item::Token, FindToken(token)->name);
    }

    enum class Item { Statement, Token, Data };
    // Decodes the item just written from `start`: an item the tables read
    // differently from how it was written is an internal fault.
    static void DecodesAsWritten(const CodeStream& o, size_t start, Item item, const char* name) {
        if (!LayoutFault().empty()) return;
        static thread_local Decoded d;
        const CodeSpan span{o.bytes().data(), start, o.size()};
        const bool ok = item == Item::Statement ? DecodeStatement(span, start, &d)
                        : item == Item::Token   ? DecodeToken(span, start, &d)
                                                : DecodeDataItem(span, start, &d);
        if (ok && d.end == o.size()) return;
        const size_t written = o.size() - start;
        LayoutFault() = "internal compiler error: " + std::string(name) + " (" + std::to_string(written) +
                        " bytes) does not decode as written: " +
                        (ok ? "it ends after " + std::to_string(d.end - start) + " bytes"
                            : d.error + " at byte " + std::to_string(d.errorAt - start));
    }
    template <class Writer>
    static void ByRow(const char* layout, const char* name, Writer&& word) {
        for (const RowWord& w : RowWords(layout, false))
            if (!word(w.form)) NoBytesFor(w.text, name);
    }
    // A row's words with their forms, parsed once per row (builtinArgs:
    // the argument words of builtins.h).
    struct RowWord {
        std::string_view text;
        Form form;
    };
    static const std::vector<RowWord>& RowWords(const char* layout, bool builtinArgs) {
        static thread_local std::unordered_map<const char*, std::vector<RowWord>> parsed[2];
        auto& rows = parsed[builtinArgs ? 1 : 0];
        auto it = rows.find(layout);
        if (it != rows.end()) return it->second;
        std::vector<RowWord> words;
        for (std::string_view w : LayoutWords(layout))
            words.push_back({w, builtinArgs ? ArgumentFormOfWord(w) : FormOfWord(w)});
        return rows.emplace(layout, std::move(words)).first->second;
    }
    static void NoBytesFor(std::string_view word, const std::string& name) {
        if (LayoutFault().empty())
            LayoutFault() = "internal compiler error: no bytes for the operand " + std::string(word) + " of " + name;
    }
    // The writer of a row without operands: any word it names is a fault.
    static bool NoOperands(Form) { return false; }

    // An operator or other token without operands.
    static void Op(CodeStream& o, uint8_t token) { Token(o, token, NoOperands); }

    // LIT: its LV operand, a number in the smallest type that holds it,
    // a number of the given type, a text, or a procedure's address.
    static void Lit(CodeStream& o, double v) {
        Token(o, kTokLit, [&](Form f) { return f == Form::Literal && (o.LiteralNumber(v), true); });
    }
    static void LitOfType(CodeStream& o, uint8_t type, double v) {
        Token(o, kTokLit, [&](Form f) { return f == Form::Literal && (o.LiteralTyped(type, v), true); });
    }
    static void LitText(CodeStream& o, std::string_view text) {
        Token(o, kTokLit, [&](Form f) { return f == Form::Literal && (o.LiteralText(text), true); });
    }
    static void LitAddress(CodeStream& o, iw::ProcId proc) {
        Token(o, kTokLit, [&](Form f) {
            if (f != Form::Literal) return false;
            o.U8(kLong);
            o.Addr32(proc);
            return true;
        });
    }

    // BUILTIN: the BF form, the function code and then the words of the
    // function's row in builtins.h, each by `arg(form, word)`; N, S and X
    // (and N=v) are expressions.
    template <class Writer>
    static void Builtin(CodeStream& o, uint8_t code, Writer&& arg) {
        const BuiltinInfo* b = FindBuiltin(code);
        Token(o, kTokBuiltin, [&](Form f) {
            if (f != Form::Builtin) return false;
            o.U8(code);
            for (const RowWord& w : RowWords(b->args, true))
                if (!arg(w.form, w.text)) NoBytesFor(w.text, b->name);
            return true;
        });
    }
    static void Builtin(CodeStream& o, uint8_t code) {
        Builtin(o, code, [](Form, std::string_view) { return false; });
    }
    // The first row operand the encoder had no bytes for (the image is then not written).
    static std::string& LayoutFault() {
        static thread_local std::string fault;
        return fault;
    }

    // Statements that leave FOR loops other than through NEXT or EXIT FOR
    // first drop the loops' records: an EXIT FOR that jumps nowhere.
    void DropForRecords(int n) {
        for (int i = 0; i < n; ++i)
            Keyword(kSubExitFor, [&](Form f) {
                if (f != Form::O32) return false;
                out_->Off32Raw(0);
                return true;
            });
    }

    // Loops request their exit before the body is emitted, so an EXIT inside finds the same label.
    // The map need not be cleared between procedures, because a loop statement belongs to one
    // stream only.
    Label LoopExit(const Stmt* loop) {
        auto it = loopExits_.find(loop);
        if (it != loopExits_.end()) return it->second;
        Label l = out_->NewLabel();
        loopExits_[loop] = l;
        return l;
    }

    void EmitFor(Stmt& s) {
        Variable* v = s.var;
        Label body = out_->NewLabel(), exit = LoopExit(&s);
        EmitTemps(s.value.get());
        EmitTemps(s.extra.get());
        if (s.step) EmitTemps(s.step.get());
        // variables passed to VARIANT parameters in the header get their
        // values back whether the body runs or not
        const bool copyBack = !copyBacks_.empty();
        Label skipped = copyBack ? out_->NewLabel() : exit;
        size_t bytes = 0, exprs = 0;
        Keyword(kSubFor, [&](Form f) {
            switch (f) {
            case Form::U8: out_->U8(bytes++ == 0 ? (v->where == Where::Global ? kForGlobal : kForLocal) : v->type.code); return true;
            case Form::U16: out_->U16(v->index); return true;
            case Form::Expr:
                switch (exprs++) {
                case 0: EmitStream(*out_, *s.value); break;
                case 1: EmitStream(*out_, *s.extra); break;
                default:
                    if (s.step) EmitStream(*out_, *s.step);
                    else EmitNumberStream(*out_, 1);
                }
                return true;
            case Form::O32: out_->Off32(skipped); return true;
            default: return false;
            }
        });
        if (!copyBack) {
            out_->Bind(body);
            EmitBlock(s.body);
            MarkLine(s.pos);
            Jump(kSubNext, body);
            out_->Bind(exit);
            return;
        }
        std::vector<CopyBack> pending = copyBacks_;
        FlushCopyBacks();
        out_->Bind(body);
        EmitBlock(s.body);
        MarkLine(s.pos);
        Jump(kSubNext, body);
        Jump(kSubJump, exit);
        out_->Bind(skipped);
        copyBacks_ = std::move(pending);
        FlushCopyBacks();
        out_->Bind(exit);
    }

    void EmitSelect(Stmt& s) {
        EmitTemps(s.value.get());
        if (s.var) EmitStore(*s.var, [&](CodeStream& o) { EmitStreamStatic(o, *s.value); });
        SelectStatement(s, /*reread=*/s.var != nullptr);
        FlushCopyBacks();
        Label end = out_->NewLabel();
        for (CaseClause& c : s.cases) {
            if (c.isElse) {
                EmitBlock(c.body);
                continue;
            }
            MarkLine(c.pos);
            Label next = out_->NewLabel();
            for (CaseItem& i : c.items) {
                EmitTemps(i.a.get());
                if (i.b) EmitTemps(i.b.get());
            }
            FlushCopyBacks();
            if (c.reselect) SelectStatement(s, true);
            Keyword(kSubCase, [&](Form f) {
                switch (f) {
                case Form::CaseItems: WriteCaseItems(*out_, c.items); return true;
                case Form::O32: out_->Off32(next); return true;
                default: return false;
                }
            });
            EmitBlock(c.body);
            Jump(kSubJump, end);
            out_->Bind(next);
        }
        out_->Bind(end);
        Keyword(kSubEndSelect, NoOperands);
    }

    // SELECT: the level and the value, read again from the variable that keeps it when reread.
    void SelectStatement(Stmt& s, bool reread) {
        Keyword(kSubSelect, [&](Form f) {
            switch (f) {
            case Form::U8: out_->U8(static_cast<uint8_t>(s.level)); return true;
            case Form::Expr:
                if (reread) {
                    Track t;
                    EmitVariableRead(*out_, *s.var, t);
                    out_->End();
                } else {
                    EmitStream(*out_, *s.value);
                }
                return true;
            default: return false;
            }
        });
    }

    // CI: the number of expressions, then per item its kind and expression;
    // a range ("a TO b") has a second expression behind a 0 byte.
    static void WriteCaseItems(CodeStream& o, const std::vector<CaseItem>& items) {
        int count = 0;
        for (const CaseItem& i : items) count += i.kind == CaseItem::Range ? 2 : 1;
        o.U8(static_cast<uint8_t>(count));
        for (const CaseItem& i : items) {
            switch (i.kind) {
            case CaseItem::Value:
                o.U8(kCaseEquals);
                EmitStreamStatic(o, *i.a);
                break;
            case CaseItem::Is:
                o.U8(kCaseIs);
                EmitStreamStatic(o, *i.a);
                break;
            case CaseItem::Range:
                o.U8(kRangeItem);
                EmitStreamStatic(o, *i.a);
                o.U8(kCaseRangeTo);
                EmitStreamStatic(o, *i.b);
                break;
            }
        }
    }

    void EmitPrint(Stmt& s) {
        for (PrintItem& item : s.items)
            if (item.value) EmitTemps(item.value.get());
        if (s.target) EmitTemps(s.target.get());
        auto one = [&](const Expr* value, const char* text, bool newline) {
            size_t exprs = 0;
            const size_t before = s.target ? 1 : 0;  // the page or channel before the value
            Keyword(static_cast<SubOpcode>(s.sub), [&](Form f) {
                switch (f) {
                case Form::Expr:
                    if (exprs++ < before) {
                        EmitStream(*out_, *s.target);
                    } else if (value) {
                        EmitStream(*out_, *value);
                    } else {
                        if (*text) LitText(*out_, text);
                        out_->End();
                    }
                    return true;
                case Form::Sep: out_->U8(newline ? kNewline : kNoNewline); return true;
                default: return false;
                }
            });
        };
        if (s.items.empty()) {
            one(nullptr, "", true);
            return;
        }
        for (size_t i = 0; i < s.items.size(); ++i) {
            PrintItem& item = s.items[i];
            const bool last = i + 1 == s.items.size();
            if (item.value || item.sep == 0) one(item.value.get(), "", last && item.sep == 0);
            if (item.sep == ',') one(nullptr, "\t", false);
        }
    }

    void EmitColor(Stmt& s) {
        Expr* fg = s.exprs.size() > 0 ? s.exprs[0].get() : nullptr;
        Expr* bg = s.exprs.size() > 1 ? s.exprs[1].get() : nullptr;
        if (!fg && !bg) return;
        if (fg) EmitTemps(fg);
        if (bg) EmitTemps(bg);
        Keyword(kSubColor, [&](Form f) {
            if (f != Form::Color) return false;
            WriteColor(*out_, fg, bg);
            return true;
        });
    }

    // CO: with a foreground, 0, it, then 0 and the background or 0x0B;
    // else 0x0B and the background.
    static void WriteColor(CodeStream& o, const Expr* fg, const Expr* bg) {
        if (fg) {
            o.U8(kColorGiven);
            EmitStreamStatic(o, *fg);
            if (bg) {
                o.U8(kColorGiven);
                EmitStreamStatic(o, *bg);
            } else {
                o.U8(kEnd);
            }
        } else {
            o.U8(kEnd);
            EmitStreamStatic(o, *bg);
        }
    }

    void EmitLocate(Stmt& s) {
        Expr* row = s.exprs.size() > 0 ? s.exprs[0].get() : nullptr;
        Expr* col = s.exprs.size() > 1 ? s.exprs[1].get() : nullptr;
        Expr* size = s.exprs.size() > 2 ? s.exprs[2].get() : nullptr;
        if (!row && !col && !size) return;
        for (Expr* e : {row, col, size})
            if (e) EmitTemps(e);
        Keyword(kSubLocate, [&](Form f) {
            if (f != Form::Locate) return false;
            WriteLocate(*out_, row, col, size);
            return true;
        });
    }

    // LO: a marker before each of row, column and size, 1 when it follows
    // and 0x0B when not; a size straight after the row has its own marker.
    static void WriteLocate(CodeStream& o, const Expr* row, const Expr* col, const Expr* size) {
        if (row) {
            o.U8(kLocateGiven);
            EmitStreamStatic(o, *row);
            if (col) {
                o.U8(kLocateGiven);
                EmitStreamStatic(o, *col);
                if (size) {
                    o.U8(kLocateGiven);
                    EmitStreamStatic(o, *size);
                } else {
                    o.U8(kEnd);
                }
            } else if (size) {
                o.U8(kLocateSize);
                EmitStreamStatic(o, *size);
            } else {
                o.U8(kEnd);
            }
            return;
        }
        o.U8(kEnd);
        if (col) {
            o.U8(kLocateGiven);
            EmitStreamStatic(o, *col);
            if (size) {
                o.U8(kLocateGiven);
                EmitStreamStatic(o, *size);
            } else {
                o.U8(kEnd);
            }
        } else {
            o.U8(kEnd);
            EmitStreamStatic(o, *size);
        }
    }

    void EmitInput(Stmt& s) {
        if (s.value) {
            Keyword(kSubPrint, [&](Form f) {
                switch (f) {
                case Form::Expr:
                    LitText(*out_, s.value->text);
                    out_->End();
                    return true;
                case Form::Sep: out_->U8(kNoNewline); return true;
                default: return false;
                }
            });
        }
        for (ExprPtr& t : s.exprs) EmitTemps(t.get());
        for (ExprPtr& t : s.exprs) {
            const bool text = t->vt == VT::Str || t->vt == VT::Variant;
            EmitAssign(*t, [text](CodeStream& o) {
                if (text) {
                    Builtin(o, kFnStdinLine);
                } else {
                    Builtin(o, kFnVal, [&](Form f, std::string_view) {
                        if (f != Form::Expr) return false;
                        Builtin(o, kFnStdinLine);
                        o.End();
                        return true;
                    });
                }
                o.End();
            });
        }
    }

    void EmitCallAddress(Stmt& s) {
        EmitTemps(s.target.get());
        for (ExprPtr& e : s.exprs) EmitTemps(e.get());
        Keyword(s.flag2 ? kSubCallAddressVarArgs : kSubCallAddress, [&](Form f) {
            switch (f) {
            case Form::U8: out_->U8(kUnread); return true;
            case Form::Count: out_->U8(static_cast<uint8_t>(s.exprs.size())); return true;
            case Form::Expr: EmitStream(*out_, *s.target); return true;
            case Form::Args: WriteValueArgs(*out_, s.exprs, 0); return true;
            case Form::List: WriteList(*out_, s.exprs, 0); return true;
            default: return false;
            }
        });
    }

    void EmitCallSub(Stmt& s) {
        Expr& call = *s.target;
        Proc* p = s.proc;
        if (!p) return;
        for (ExprPtr& a : call.args) EmitTemps(a.get());
        if (p->isDll) {
            int names = 0;
            Keyword(p->isFunction ? kSubCallDllFunction : kSubCallDll,
                    [&](Form f) { return WriteDllOperand(*out_, f, *p, call, names); });
            return;
        }
        Keyword(p->varArgs ? kSubCallVarArgs : kSubCall, [&](Form f) { return WriteCallOperand(*out_, f, *p, call.args); });
    }

    // ------------------------------------------------------------ declarations

    void EmitDim(DimDecl& d) {
        Variable* v = d.var;
        for (Bound& b : d.bounds) {
            if (b.lower) EmitTemps(b.lower.get());
            EmitTemps(b.upper.get());
        }
        if (v->type.cls) {
            // objects: created by the declaration (an array's elements each time it runs)
            if (v->isArray && d.bounds.empty()) return;
            DimStatement(kDimFresh, DeclaredOf(*v, v->isArray ? &d.bounds : nullptr));
            return;
        }
        if (v->type.record) {
            Statement(kOpAssignField, [&](Form f) {
                if (f != Form::RecordStatement) return false;
                WriteRecordDeclaration(*out_, *v, d.bounds);
                return true;
            });
            return;
        }
        if (v->isArray) {
            if (d.bounds.empty()) return;  // DIM a(): REDIM gives it its size
            DimStatement(kDimFresh, DeclaredOf(*v, &d.bounds));
            return;
        }
        const uint8_t t = v->type.code;
        if (v->where == Where::Local && t != kFixedString) {
            // the local store already has room; start the variable afresh
            EmitStore(*v, [t](CodeStream& o) {
                if (t == kString) LitText(o, "");
                else Lit(o, 0);
                o.End();
            });
            return;
        }
        if (v->where == Where::Global && proc_) {
            // a VARIANT of a procedure lives in the global store: reset it
            EmitStore(*v, [](CodeStream& o) {
                Lit(o, 0);
                o.End();
            });
            return;
        }
        DimStatement(kDimFresh, DeclaredOf(*v, nullptr));
    }

    // What a DIM or REDIM declares: a variable (bounds: nullptr) or an
    // array, its type and index, and for FIXEDSTRING its length.
    struct Declared {
        const std::vector<Bound>* bounds;
        uint8_t type;
        uint16_t index;
        int fixedLength = 0;
    };

    static Declared DeclaredOf(const Variable& v, const std::vector<Bound>* bounds) {
        return Declared{bounds, v.type.code, v.index, v.type.code == kFixedString ? v.type.fixedLength : 0};
    }

    void DimStatement(uint8_t keep, const Declared& var) {
        Keyword(kSubDim, [&](Form f) {
            switch (f) {
            case Form::U8: out_->U8(keep); return true;
            case Form::Declaration: WriteDeclaration(*out_, var); return true;
            default: return false;
            }
        });
    }

    // DM: the form, then the typed variable (an array's dimensions first).
    static void WriteDeclaration(CodeStream& o, const Declared& var) {
        if (var.bounds) {
            o.U8(kDimArray);
            WriteDimList(o, *var.bounds);
        } else {
            o.U8(kDimScalar);
        }
        WriteTypedVar(o, var);
    }

    // TV: type, index, and the length of a FIXEDSTRING.
    static void WriteTypedVar(CodeStream& o, const Declared& var) {
        o.U8(var.type);
        o.U16(var.index);
        if (var.type == kFixedString) EmitNumberStream(o, var.fixedLength);
    }

    // RDS, a declaration: 0, keep (0), the form, the record number or the
    // dimensions and record array number, then the field list.
    static void WriteRecordDeclaration(CodeStream& o, const Variable& v, const std::vector<Bound>& bounds) {
        o.U8(kRecordDeclaration);
        o.U8(kDimFresh);  // keep: not read
        if (v.isArray) {
            o.U8(kDimArray);
            WriteDimList(o, bounds);
        } else {
            o.U8(kDimScalar);
        }
        o.U16(v.index);
        WriteFieldList(o, v);
    }

    // The field list of a record declaration: per field its kind (and a
    // FIXEDSTRING's length), or for an array field 0, the dimensions, the
    // array kind, the array number (and length); ended by 0x0B.
    static void WriteFieldList(CodeStream& o, const Variable& v) {
        size_t arrayField = 0;
        for (const Field& f : v.type.record->fields) {
            if (f.isArray) {
                o.U8(kFieldArray);
                WriteDimList(o, f.bounds);
                o.U8(static_cast<uint8_t>(kArrayKindBase + f.kind));
                o.U16(v.fieldArrays[arrayField++]);
                if (f.kind == kFixedString) EmitNumberStream(o, f.fixedLength);
            } else {
                o.U8(f.kind);
                if (f.kind == kFixedString) EmitNumberStream(o, f.fixedLength);
            }
        }
        o.U8(kEnd);
    }

    // D: per dimension the upper bound, or the lower bound, the TO form and
    // the upper bound; then 1 when another dimension follows, else the end.
    static void WriteDimList(CodeStream& o, const std::vector<Bound>& bounds) {
        for (size_t i = 0; i < bounds.size(); ++i) {
            const Bound& b = bounds[i];
            if (b.lower) {
                EmitStreamStatic(o, *b.lower);
                o.U8(kBoundForm);
                EmitStreamStatic(o, *b.upper);
            } else {
                EmitStreamStatic(o, *b.upper);
                o.U8(kDimUpperOnly);
            }
            o.U8(i + 1 < bounds.size() ? kDimNext : kEnd);
        }
    }

    static void EmitNumberStream(CodeStream& o, double v) {
        Lit(o, v);
        o.End();
    }

    // ------------------------------------------------------------ stores

    using ValueFn = std::function<void(CodeStream&)>;

    // Stores into a variable (used for compiler temporaries and counters).
    void EmitStore(const Variable& v, const ValueFn& value) {
        Statement(v.where == Where::Local ? kOpAssignLocal : kOpAssign, [&](Form f) {
            switch (f) {
            case Form::VarType:
            case Form::LocalType: WriteVar(*out_, v); return true;
            case Form::Expr: value(*out_); return true;
            default: return false;
            }
        });
    }

    void EmitAssignStmt(Expr& target, Expr& value) {
        EmitTemps(&target);
        EmitTemps(&value);
        // Records are copied as a unit and have no value stream, so they leave before any of the
        // expression code.
        if (target.vt == VT::Record) {
            EmitCopyRecord(target, value);
            return;
        }
        // Only a variant stored into a variant has to keep a kind that is unknown until run time.
        // In the other combinations the kind is settled by the target or by the value.
        const bool variantTarget =
            target.vt == VT::Variant || (target.res == Res::FnResult && target.proc->result.code == kVariant);
        if (variantTarget && value.vt == VT::Variant) {
            EmitVariantCopy(value, [&](const ValueFn& fn) { EmitAssign(target, fn); });
            return;
        }
        EmitAssign(target, [&value](CodeStream& o) { EmitStreamStatic(o, value); });
    }

    // A variant read keeps its kind only through a run-time test: a text is
    // read behind an empty string (string context), anything else as a number.
    void EmitVariantCopy(const Expr& src, const std::function<void(const ValueFn&)>& store) {
        Label asNumber = out_->NewLabel(), done = out_->NewLabel();
        Keyword(kSubJumpIfFalse, [&](Form f) {
            switch (f) {
            case Form::Expr:
                Builtin(*out_, kFnVarKind, [&](Form w, std::string_view) {
                    if (w != Form::VarKind) return false;
                    WriteVarKind(*out_, *src.var, src.res == Res::Scalar ? nullptr : &src.args);
                    return true;
                });
                Lit(*out_, 2);
                Op(*out_, kTokEq);
                out_->End();
                return true;
            case Form::O32: out_->Off32(asNumber); return true;
            default: return false;
            }
        });
        store([&src](CodeStream& o) {
            Track t;
            LitText(o, "");
            t.Push(true);
            EmitVariantRead(o, src, t);
            Op(o, kTokAdd);
            o.End();
        });
        Jump(kSubJump, done);
        out_->Bind(asNumber);
        store([&src](CodeStream& o) {
            Track t;
            EmitVariantRead(o, src, t);
            o.End();
        });
        out_->Bind(done);
    }

    // VK: a VARIANT variable (subscripts: nullptr) or element: 1 and its
    // number, or 3, the array number and the subscripts; a parameter's
    // kind and slot behind 12 (and an element's subscripts).
    static void WriteVarKind(CodeStream& o, const Variable& v, const std::vector<ExprPtr>* subscripts) {
        if (v.where == Where::Param) {
            o.U8(kTokParam);
            o.U8(subscripts ? kArrayKindBase + kVariant : kVariant);
            o.U8(v.slot);
        } else {
            o.U8(subscripts ? kSubRefElement : kSubRefVariable);
            o.U16(v.index);
        }
        if (subscripts) EmitSubscripts(o, *subscripts);
    }

    // Stores a value into any assignable expression.
    void EmitAssign(const Expr& target, const ValueFn& value) {
        CodeStream& o = *out_;
        const Variable* v = target.var;
        auto store = [&](Form f) {
            switch (f) {
            case Form::VarType:
            case Form::LocalType: WriteVar(o, *v); return true;
            case Form::Subscripts: EmitSubscripts(o, target.args); return true;
            case Form::Expr: value(o); return true;
            case Form::ParamStore: WriteParamStore(o, target, value); return true;
            default: return false;
            }
        };
        switch (target.res) {
        case Res::FnResult:
            Statement(kOpSetResult, store);
            return;
        case Res::Scalar:
            if (v->where == Where::Param) Statement(kOpAssignParam, store);
            else Statement(v->where == Where::Local ? kOpAssignLocal : kOpAssign, store);
            return;
        case Res::Element:
            Statement(v->where == Where::Param ? kOpAssignParam : kOpAssignElement, store);
            return;
        case Res::Field: {
            const Expr& rec = *target.lhs;
            if (v->where == Where::Param) {
                Statement(kOpAssignParam, store);
            } else if (v->isArray) {
                Statement(kOpAssignElementField, [&](Form f) {
                    switch (f) {
                    case Form::FieldMarker: o.U8(kFieldStore); return true;
                    case Form::U16: o.U16(v->index); return true;
                    case Form::Subscripts: EmitSubscripts(o, rec.args); return true;
                    case Form::FieldStore: WriteFieldStore(o, target, value); return true;
                    default: return false;
                    }
                });
            } else {
                Statement(kOpAssignField, [&](Form f) {
                    if (f != Form::RecordStatement) return false;
                    o.U8(kFieldStore);
                    o.U16(v->index);
                    WriteFieldStore(o, target, value);
                    return true;
                });
            }
            return;
        }
        default:
            return;  // the checker let nothing else through
        }
    }

    // VT and LT: the variable's type and index.
    static void WriteVar(CodeStream& o, const Variable& v) {
        o.U8(v.type.code);
        o.U16(v.index);
    }

    // PST: the parameter's kind and slot, then an element's subscripts, or
    // for a record field 37, 63 and the field store; then the value.
    static void WriteParamStore(CodeStream& o, const Expr& target, const ValueFn& value) {
        const Variable& v = *target.var;
        if (target.res == Res::Field) {
            o.U8(kRecordKind);
            o.U8(v.slot);
            o.U8(kOpAssignField);
            o.U8(kFieldStore);
            WriteFieldStore(o, target, value);
            return;
        }
        o.U8(ParamKind(&v));
        o.U8(v.slot);
        if (target.res == Res::Element) EmitSubscripts(o, target.args);
        value(o);
    }

    // FS: the field, then the value.
    static void WriteFieldStore(CodeStream& o, const Expr& target, const ValueFn& value) {
        WriteFieldRef(o, target);
        value(o);
    }

    // FK: the field's kind and number, and an array field's subscripts.
    static void WriteFieldRef(CodeStream& o, const Expr& field) {
        o.U8(FieldKind(*field.field));
        o.U16(static_cast<uint16_t>(field.fieldNumber));
        if (field.field->isArray) EmitSubscripts(o, field.memberArgs);
    }

    static uint8_t FieldKind(const Field& f) {
        return f.isArray ? static_cast<uint8_t>(kArrayKindBase + f.kind) : f.kind;
    }

    void EmitCopyRecord(const Expr& target, const Expr& source) {
        CodeStream& o = *out_;
        Statement(target.var->isArray ? kOpCopyRecordElement : kOpCopyRecord, [&](Form f) {
            switch (f) {
            case Form::U16: o.U16(target.var->index); return true;
            case Form::Subscripts: EmitSubscripts(o, target.args); return true;
            case Form::RecordSource: WriteRecordSource(o, source); return true;
            default: return false;
            }
        });
    }

    // RS: a record parameter's slot, a record's number, or a record array's
    // number and the element's subscripts.
    static void WriteRecordSource(CodeStream& o, const Expr& source) {
        const Variable& s = *source.var;
        if (s.where == Where::Param) {
            o.U8(kRecSourceParam);
            o.U8(s.slot);
        } else if (s.isArray) {
            o.U8(kRecSourceElem);
            o.U16(s.index);
            EmitSubscripts(o, source.args);
        } else {
            o.U8(kRecSourceVar);
            o.U16(s.index);
        }
    }

    // ------------------------------------------------------------ objects

    // The head of an object statement or property read, by the row of its
    // reference form: the class and number (CL u16), the subscripts of an
    // element (CS), or a parameter's class and slot (PST, PRD); `rest`
    // writes the OS or PR form that follows, from the property code on.
    static Opcode ObjectStatementCode(const Expr& ref) {
        if (ref.var->where == Where::Param) return kOpAssignParam;
        return ref.res == Res::Element ? kOpObjectElement : kOpObject;
    }
    static tarn::Token ObjectReadToken(const Expr& ref) {
        if (ref.var->where == Where::Param) return kTokParam;
        return ref.res == Res::Element ? kTokObjRef : kTokProp;
    }
    template <class Rest>
    static bool WriteObjectHead(CodeStream& o, Form f, const Expr& ref, Rest&& rest) {
        const Variable& v = *ref.var;
        switch (f) {
        case Form::Class: o.U8(v.type.code); return true;
        case Form::U16: o.U16(v.index); return true;
        case Form::ClassSubscripts: {
            const ClassInfo* c = FindClass(v.type.code);
            if (!c || !c->hasArrays) return false;  // no element could be read
            EmitSubscripts(o, ref.args);
            return true;
        }
        case Form::ParamStore:
        case Form::ParamRead:
            o.U8(v.type.code);
            o.U8(v.slot);
            return rest();
        case Form::ObjectStatement:
        case Form::PropertyRead: return rest();
        default: return false;
        }
    }

    // Kind and locator of an object operand: slot, number, or array number
    // and subscripts.
    static uint8_t ObjectKind(const Expr& ref) {
        if (ref.var->where == Where::Param) return kRefParameter;
        return ref.res == Res::Element ? kRefElement : kRefDirect;
    }
    static void EmitObjectLocator(CodeStream& o, const Expr& ref) {
        const Variable& v = *ref.var;
        if (v.where == Where::Param) {
            o.U8(v.slot);
            return;
        }
        o.U16(v.index);
        if (ref.res == Res::Element) EmitSubscripts(o, ref.args);
    }

    void EmitObjectStatement(Stmt& s) {
        const Expr& m = *s.target;
        const PropertyInfo& p = *s.prop;
        EmitTemps(m.object);
        for (ExprPtr& e : s.exprs) EmitTemps(e.get());
        CodeStream& o = *out_;
        const Expr& ref = *m.object;
        Statement(ObjectStatementCode(ref), [&](Form f) {
            return WriteObjectHead(o, f, ref, [&] {
                o.U8(s.propCode);
                WriteObjectOperands(o, s, p);
                return true;
            });
        });
    }

    // OS, from the property code on: the operands of the property's row in classes.h.
    static void WriteObjectOperands(CodeStream& o, const Stmt& s, const PropertyInfo& p) {
        size_t next = 0;
        for (std::string_view word : LayoutWords(p.layout)) {
            const Form form = ObjectFormOfWord(word);
            if (form == Form::ObjTerminator) {
                o.End();
            } else if (form == Form::ObjByte) {
                o.U8(kObjectSeparator);
            } else if (form == Form::Expr) {
                EmitStreamStatic(o, *s.exprs[next++]);
            } else if (form == Form::U8) {
                o.U8(static_cast<uint8_t>(s.exprs[next++]->number));
            } else if (form == Form::ObjHandler) {
                const Expr& h = *s.exprs[next++];
                if (h.proc) o.Addr32(h.proc->id);
                else o.I32(0);
            } else if (form == Form::ObjOperand) {
                const Expr& ref = *s.exprs[next++];
                o.U8(ObjectKind(ref));
                o.U8(ref.var->type.code);
                EmitObjectLocator(o, ref);
            } else if (form == Form::ObjItem || form == Form::ObjList) {
                const bool list = form == Form::ObjList;
                do {
                    const Expr& ref = *s.exprs[next++];
                    o.U8(ref.var->type.code);
                    o.U8(ObjectKind(ref));
                    EmitObjectLocator(o, ref);
                } while (list && next < s.exprs.size());
                if (list) o.End();
            } else if (form == Form::ObjValues) {
                while (next < s.exprs.size()) {
                    o.U8(kObjectSeparator);
                    EmitStreamStatic(o, *s.exprs[next++]);
                }
                o.End();
            } else if (form == Form::ObjButton) {
                const Expr& ref = *s.exprs[next++];
                o.U8(ObjectKind(ref));
                EmitObjectLocator(o, ref);
            } else if (form == Form::ObjRect) {
                const Expr& ref = *s.exprs[next++];
                o.U8(ref.var->type.code);
                o.U8(ObjectKind(ref));
                EmitObjectLocator(o, ref);
            } else if (form == Form::ObjPicture) {
                // 18 and a resource number, or a separator and the file name.
                const Expr& a = *s.exprs[next++];
                if (a.kind == EK::Number) {
                    o.U8(kPictureResource);
                    o.U8(static_cast<uint8_t>(a.number));
                } else {
                    o.U8(kObjectSeparator);
                    EmitStreamStatic(o, a);
                }
            } else if (form == Form::ObjArray) {
                const Expr& a = *s.exprs[next++];
                const Variable& v = *a.var;
                if (v.where == Where::Param) {
                    o.U8(kRefParameter);
                    o.U8(v.type.code);
                    o.U8(v.slot);
                } else {
                    o.U8(kSubRefElement);
                    o.U8(v.type.code);
                    o.U16(v.index);
                }
                EmitSubscripts(o, a.args);
            } else if (form == Form::ObjByteArray) {
                const Variable& v = *s.exprs[next++]->var;
                if (v.where == Where::Param) {
                    o.U16(kPassedOnRef);
                    o.U8(v.slot);
                } else {
                    o.U16(v.index);
                }
            } else if (form == Form::ObjByKind) {
                const Expr& ref = *s.exprs[next++];
                o.U8(ObjectKind(ref));
                EmitObjectLocator(o, ref);
            } else if (form == Form::ObjArgs) {
                // With an assignment (flag) the last operand is its value.
                const size_t end = s.flag ? s.exprs.size() - 1 : s.exprs.size();
                while (next < end) {
                    o.U8(kObjectSeparator);
                    EmitStreamStatic(o, *s.exprs[next++]);
                }
                o.End();
            } else if (form == Form::ObjPut) {
                o.U8(s.flag ? kPutValue : 0);
                if (s.flag) EmitStreamStatic(o, *s.exprs[next++]);
            } else if (form == Form::ObjRecordField) {
                const Expr& f = *s.exprs[next++];
                const Expr& rec = *f.lhs;
                if (f.var->isArray) {
                    o.U8(kTokElemField);
                    o.U16(f.var->index);
                    EmitSubscripts(o, rec.args);
                } else {
                    o.U8(kTokField);
                    o.U16(f.var->index);
                }
                o.U8(FieldKind(*f.field));
                o.U16(static_cast<uint16_t>(f.fieldNumber));
            } else {
                NoBytesFor(word, p.Name());
            }
        }
    }

    static void EmitPropertyRead(CodeStream& o, const Expr& e, Track& t) {
        const PropertyInfo& p = *e.prop;
        const Expr& ref = *e.object;
        bool text = p.read == 'T';
        Token(o, ObjectReadToken(ref), [&](Form f) {
            return WriteObjectHead(o, f, ref, [&] {
                o.U8(e.propCode);
                WritePropertyReadArgs(o, e, p, text);
                return true;
            });
        });
        t.Push(text);
    }

    // PR, from the property code on: the read arguments of the property's row.
    static void WritePropertyReadArgs(CodeStream& o, const Expr& e, const PropertyInfo& p, bool& text) {
        size_t next = 0;
        for (std::string_view word : LayoutWords(p.readArgs)) {
            switch (ObjectFormOfWord(word)) {
            case Form::ObjByte: o.U8(kObjectSeparator); break;
            case Form::ObjArgs:
                while (next < e.memberArgs.size()) {
                    o.U8(kObjectSeparator);
                    EmitStreamStatic(o, *e.memberArgs[next++]);
                }
                o.End();
                break;
            case Form::U8: {
                const Expr& a = *e.memberArgs[next++];
                o.U8(static_cast<uint8_t>(a.number));
                if (p.read == 'V') text = a.number == 0;
                break;
            }
            case Form::Expr: EmitStreamStatic(o, *e.memberArgs[next++]); break;
            default: NoBytesFor(word, p.Name());
            }
        }
    }

    // Temporaries (values passed to VARIANT parameters, arguments kept aside
    // from a later call) are filled before the statement (or the condition)
    // that contains the call.
    void EmitTemps(Expr* e) {
        if (!e) return;
        // Recognises a value that was replaced by a hidden variable: var is the temporary and lhs
        // still holds the original expression. Ordinary nodes fall through to the walk over their
        // parts.
        if ((e->byRef || e->temp) && e->lhs && e->res == Res::Scalar && e->var && e->var->hidden) {
            // The original expression may need temporaries too, and they must be filled before it
            // is evaluated.
            EmitTemps(e->lhs.get());
            Expr* value = e->lhs.get();
            Variable* temp = e->var;
            // Has to come before the store below, which overwrites the temporary.
            if (!e->keep.empty()) KeepVariant(*temp, e->keep);
            if (value->vt == VT::Variant) {
                EmitVariantCopy(*value, [&](const ValueFn& fn) { EmitStore(*temp, fn); });
            } else {
                EmitStore(*temp, [value](CodeStream& o) { EmitStreamStatic(o, *value); });
            }
            // A variant argument is not copied back here, nor is a value that was only set aside.
            // The remaining case is a reference argument whose source is an assignable number or
            // string.
            const Expr* back = value->vt != VT::Variant && e->byRef && TakesValueBack(*value) ? value : nullptr;
            // The entry points into the tree and does not copy the saved locals, so the tree must
            // stay unchanged until the flush.
            if (back || !e->keep.empty()) copyBacks_.push_back({back, temp, &e->keep});
            return;
        }
        // Operands are visited from left to right, which is also the order in which their
        // temporaries are filled.
        EmitTemps(e->lhs.get());
        EmitTemps(e->rhs.get());
        for (ExprPtr& a : e->args) EmitTemps(a.get());
        for (ExprPtr& a : e->memberArgs) EmitTemps(a.get());
    }

    // ------------------------------------------------------------ expressions

    void EmitStream(CodeStream& o, const Expr& e) { EmitStreamStatic(o, e); }

public:
    // One complete expression stream with its end byte.
    static void EmitStreamStatic(CodeStream& o, const Expr& e) {
        // Each stream starts its own depth count, which is why moving a deep operand into a
        // separate stream relieves the surrounding one.
        Track t;
        Emit(o, e, t);
        o.End();
    }

private:
    static std::map<const Expr*, Need>& Memo() {
        // Shared by the static functions and separate for each thread, so generating on two
        // threads at once does not mix entries.
        static thread_local std::map<const Expr*, Need> memo;
        return memo;
    }

    static Need NeedOf(const Expr& e) {
        std::map<const Expr*, Need>& memo = Memo();
        auto it = memo.find(&e);
        if (it != memo.end()) return it->second;
        // The need is found by a trial run into a stream that is thrown away. Starting on empty
        // stacks gives an upper bound for the variant nodes, which may leave out their leading
        // operand when the context already suits them.
        CodeStream scratch;
        Track t;
        EmitRaw(scratch, e, t);
        Need n{t.maxNum, t.maxStr};
        // Emitting an operand asks for its need and then writes it, and both walk the whole
        // subtree. Without the memo that work would double with every level of nesting.
        memo[&e] = n;
        return n;
    }

    static void Emit(CodeStream& o, const Expr& e, Track& t) {
        const Need n = NeedOf(e);
        // If one number is already on the stack and the right operand needs kStackDepth more, the
        // sum is over the limit and the operand is wrapped. Wrapped, it takes a single slot here.
        if (t.num + n.num > kStackDepth || t.str + n.str > kStackDepth) {
            Wrap(o, e, t);
            return;
        }
        EmitRaw(o, e, t);
    }

    // Evaluates e in a stream of its own, through an identity built-in.
    static void Wrap(CodeStream& o, const Expr& e, Track& t) {
        size_t exprs = 0;
        const bool text = e.vt == VT::Str;
        Builtin(o, text ? kFnLeft : kFnNumber, [&](Form f, std::string_view) {
            if (f != Form::Expr) return false;
            if (exprs++ == 0) EmitStreamStatic(o, e);
            else EmitNumberStream(o, 2147483647);  // LEFT$: all of it
            return true;
        });
        t.Push(text);
    }

    static void EmitSubscripts(CodeStream& o, const std::vector<ExprPtr>& subs) {
        // The count takes one byte and precedes the subscripts, each of which is a full stream
        // with its own end byte.
        o.U8(static_cast<uint8_t>(subs.size()));
        for (const ExprPtr& s : subs) EmitStreamStatic(o, *s);
    }

    // PARAM: the PRD form, the parameter's kind and slot, then what `rest`
    // writes for that kind (an element's subscripts, a record operation).
    template <class Rest>
    static void ParamRead(CodeStream& o, uint8_t kind, uint8_t slot, Rest&& rest) {
        Token(o, kTokParam, [&](Form f) {
            if (f != Form::ParamRead) return false;
            o.U8(kind);
            o.U8(slot);
            rest();
            return true;
        });
    }
    static void ParamRead(CodeStream& o, uint8_t kind, uint8_t slot) {
        ParamRead(o, kind, slot, [] {});
    }

    // VAR, LOCAL and ELEM: the variable's type and number (u8 u16, VT),
    // an element's subscripts.
    static bool WriteVariableOperand(CodeStream& o, Form f, const Variable& v, const std::vector<ExprPtr>* subscripts) {
        switch (f) {
        case Form::U8: o.U8(v.type.code); return true;
        case Form::U16: o.U16(v.index); return true;
        case Form::VarType: WriteVar(o, v); return true;
        case Form::Subscripts:
            if (!subscripts) return false;
            EmitSubscripts(o, *subscripts);
            return true;
        default: return false;
        }
    }

    static void EmitVariableRead(CodeStream& o, const Variable& v, Track& t) {
        if (v.where == Where::Param) {
            ParamRead(o, ParamKind(&v), v.slot);
        } else {
            Token(o, v.where == Where::Local ? kTokLocal : kTokVar,
                  [&](Form f) { return WriteVariableOperand(o, f, v, nullptr); });
        }
        const bool text = v.type.code == kString || v.type.code == kFixedString ||
                          (v.type.code == kVariant && t.StringContext());
        t.Push(text);
    }

    // A variant variable or element, read in the current context.
    static void EmitVariantRead(CodeStream& o, const Expr& e, Track& t) {
        if (e.res == Res::Scalar) {
            EmitVariableRead(o, *e.var, t);
            return;
        }
        EmitElementRead(o, e, t);
    }

    static void EmitElementRead(CodeStream& o, const Expr& e, Track& t) {
        const Variable& v = *e.var;
        if (v.where == Where::Param)
            ParamRead(o, ParamKind(&v), v.slot, [&] { EmitSubscripts(o, e.args); });
        else
            Token(o, kTokElem, [&](Form f) { return WriteVariableOperand(o, f, v, &e.args); });
        const bool text = v.type.code == kString || v.type.code == kFixedString ||
                          (v.type.code == kVariant && t.StringContext());
        t.Push(text);
    }

    // FIELD and ELEMFIELD (and a record parameter's field behind PARAM):
    // the record, then the field (FK).
    static void EmitFieldRead(CodeStream& o, const Expr& e, Track& t) {
        const Expr& rec = *e.lhs;
        const Variable& v = *e.var;
        if (v.where == Where::Param) {
            ParamRead(o, kRecordKind, v.slot, [&] {
                o.U8(kTokField);  // the record operation
                WriteFieldRef(o, e);
            });
        } else {
            Token(o, v.isArray ? kTokElemField : kTokField, [&](Form f) {
                switch (f) {
                case Form::U16: o.U16(v.index); return true;
                case Form::Subscripts: EmitSubscripts(o, rec.args); return true;
                case Form::FieldOne: o.U8(kFieldReadMarker); return true;
                case Form::FieldRef: WriteFieldRef(o, e); return true;
                default: return false;
                }
            });
        }
        t.Push(e.field->kind == kFixedString);
    }

    static void EmitRaw(CodeStream& o, const Expr& e, Track& t) {
        switch (e.kind) {
        case EK::Number:
            Lit(o, e.number);
            t.Push(false);
            return;
        case EK::String: {
            if (e.text.size() <= static_cast<size_t>(kMaxLiteral)) {
                LitText(o, e.text);
                t.Push(true);
                return;
            }
            // longer texts are joined from pieces the evaluator accepts
            for (size_t at = 0; at < e.text.size(); at += kMaxLiteral) {
                LitText(o, std::string_view(e.text).substr(at, kMaxLiteral));
                t.Push(true);
                if (at) {
                    Op(o, kTokAdd);
                    t.Pop(true);
                }
            }
            return;
        }
        case EK::VariantText:
            if (t.StringContext()) {
                EmitVariantRead(o, *e.lhs, t);
            } else {
                LitText(o, "");
                t.Push(true);
                EmitVariantRead(o, *e.lhs, t);
                Op(o, kTokAdd);
                t.Pop(true);
            }
            return;
        case EK::VariantNum:
            // A text variant converts to its number only while the value
            // kind is number; a leading 0 makes it so.
            if (t.kindStr) {
                Lit(o, 0);
                t.Push(false);
                EmitVariantRead(o, *e.lhs, t);
                Op(o, kTokAdd);
                t.Pop(false);
            } else {
                EmitVariantRead(o, *e.lhs, t);
            }
            return;
        case EK::CharIndex:
            Emit(o, *e.lhs, t);
            Emit(o, *e.rhs, t);
            Op(o, kTokCharAt);
            t.Pop(false);
            t.kindStr = true;
            return;
        case EK::Unary:
            Emit(o, *e.lhs, t);
            Op(o, e.op);
            t.kindStr = false;
            return;
        case EK::Binary: {
            Emit(o, *e.lhs, t);
            Emit(o, *e.rhs, t);
            Op(o, e.op);
            const bool text = e.lhs->vt == VT::Str;
            t.Pop(text, 2);
            t.Push(e.vt == VT::Str);
            return;
        }
        case EK::AddressOf:
            LitAddress(o, e.proc->id);
            t.Push(false);
            return;
        case EK::Name:
        case EK::Call:
        case EK::Member:
            break;
        }
        switch (e.res) {
        case Res::Scalar: EmitVariableRead(o, *e.var, t); return;
        case Res::Element: EmitElementRead(o, e, t); return;
        case Res::Field: EmitFieldRead(o, e, t); return;
        case Res::FnResult:
            Builtin(o, kFnResultValue, [&](Form f, std::string_view) {
                if (f != Form::U8) return false;
                o.U8(e.vt == VT::Str ? kResultText : kResultNumber);
                return true;
            });
            t.Push(e.vt == VT::Str);
            return;
        case Res::Builtin: EmitBuiltin(o, e, t); return;
        case Res::CallFn: {
            const Proc& p = *e.proc;
            const uint8_t r = ResultType(p.result);
            Token(o, p.varArgs ? kTokCallFnV : kTokCallFn, [&](Form f) {
                if (f == Form::FnResult) {
                    o.U8(r);
                    return true;
                }
                return WriteCallOperand(o, f, p, e.args);
            });
            t.Push(r == kString);
            return;
        }
        case Res::DllFn: {
            int names = 0;
            Token(o, kTokDllFn, [&](Form f) {
                if (f == Form::DllResult) {
                    o.U8(ResultType(e.proc->result));
                    return true;
                }
                return WriteDllOperand(o, f, *e.proc, e, names);
            });
            t.Push(e.proc->result.code == kString);
            return;
        }
        case Res::Property: EmitPropertyRead(o, e, t); return;
        case Res::CallFnI: {
            const size_t argc = e.args.size() - 1;
            Token(o, e.varArgCall ? kTokCallFnIV : kTokCallFnI, [&](Form f) {
                switch (f) {
                case Form::FnResult: o.U8(e.resultType); return true;
                case Form::U8: o.U8(kUnread); return true;
                case Form::Count: o.U8(static_cast<uint8_t>(argc)); return true;
                case Form::Expr: EmitStreamStatic(o, *e.args[0]); return true;
                case Form::Args: WriteValueArgs(o, e.args, 1); return true;
                case Form::List: WriteList(o, e.args, 1); return true;
                default: return false;
                }
            });
            t.Push(e.resultType == kString);
            return;
        }
        default:
            return;
        }
    }

    // The operands of a call of a procedure of the program (CALL, CALLVARARGS
    // and their function tokens): the count (0, not read, before a list),
    // the address, and the arguments as the procedure takes them.
    static bool WriteCallOperand(CodeStream& o, Form f, const Proc& p, const std::vector<ExprPtr>& args) {
        switch (f) {
        case Form::U8: o.U8(kUnread); return true;  // the count before a list
        case Form::Count: o.U8(static_cast<uint8_t>(args.size())); return true;
        case Form::A32: o.Addr32(p.id); return true;
        case Form::Args: WriteArgs(o, p, args); return true;
        case Form::List: WriteList(o, args, 0); return true;
        default: return false;
        }
    }

    // OE: 1 and the expression, or 0x0B without one.
    static void WriteOptExpr(CodeStream& o, const Expr* e) {
        if (!e) {
            o.U8(kEnd);
            return;
        }
        o.U8(kOptionGiven);
        EmitStreamStatic(o, *e);
    }

    // L: each value behind a 1 byte, then 0x0B.
    static void WriteList(CodeStream& o, const std::vector<ExprPtr>& args, size_t from) {
        for (size_t i = from; i < args.size(); ++i) {
            o.U8(kListItem);
            EmitStreamStatic(o, *args[i]);
        }
        o.U8(kEnd);
    }

    // A, for a procedure: each argument as its parameter takes it.
    static void WriteArgs(CodeStream& o, const Proc& p, const std::vector<ExprPtr>& args) {
        for (size_t i = 0; i < args.size(); ++i) {
            const Variable& param = *p.params[i];
            WriteArg(o, ParamKind(&param), param.byRef, *args[i]);
        }
    }

    // A, for a call by address: every argument a value, text or number.
    static void WriteValueArgs(CodeStream& o, const std::vector<ExprPtr>& args, size_t from) {
        for (size_t i = from; i < args.size(); ++i)
            WriteArg(o, args[i]->vt == VT::Str ? kString : kDouble, false, *args[i]);
    }

    // One argument of A: the marker, then a value's expression, or a
    // reference: the variable, array or object number (0xFFFF and the slot
    // for a reference parameter passed on) and for VARIANTs, records and
    // objects whether it is an element, with the element's subscripts.
    static void WriteArg(CodeStream& o, uint8_t marker, bool byRef, const Expr& a) {
        o.U8(marker);
        if (!byRef) {
            EmitStreamStatic(o, a);
            return;
        }
        const Variable& v = *a.var;
        if (v.where == Where::Param && a.res != Res::Element) {
            o.U16(kPassedOnRef);
            o.U8(v.slot);
            return;
        }
        o.U16(v.index);
        if (marker >= kFirstClassCode) {
            // an object: its number, or an element of an object array
            if (a.res == Res::Element) {
                o.U8(kRefElement);
                EmitSubscripts(o, a.args);
            } else {
                o.U8(kRefDirect);
            }
            return;
        }
        if (marker == kVariant || marker >= kRecordKind) {
            if (a.res == Res::Element || (a.res == Res::WholeRecord && v.isArray)) {
                o.U8(kSubRefElement);
                EmitSubscripts(o, a.args);
            } else {
                o.U8(kSubRefVariable);
            }
        }
    }

    // The operands of a native call (CALLDLL, CALLDLLFUNCTION, DLLFN): the
    // library and symbol names, the argument count, the result type, and
    // the arguments as the declaration passes them.
    // `names` counts the names written so far.
    static bool WriteDllOperand(CodeStream& o, Form f, const Proc& p, const Expr& call, int& names) {
        switch (f) {
        case Form::Name: {
            const std::string& text = names++ == 0 ? p.library : p.symbol;
            o.U16(static_cast<uint16_t>(text.size()));
            o.Bytes(text);
            return true;
        }
        case Form::DllCount: o.U8(static_cast<uint8_t>(call.args.size())); return true;
        case Form::U8: o.U8(ResultType(p.result)); return true;
        case Form::DllArgs: WriteDllArgs(o, p, call); return true;
        default: return false;
        }
    }

    // DA: per argument its type, then a value's expression, or an object's
    // number (0xFFFF and the slot for an object parameter passed on).
    static void WriteDllArgs(CodeStream& o, const Proc& p, const Expr& call) {
        for (size_t i = 0; i < call.args.size(); ++i) {
            o.U8(p.dllArgTypes[i]);
            if (p.dllArgTypes[i] >= kFirstClassCode) {
                const Variable& v = *call.args[i]->var;
                if (v.where == Where::Param) {
                    o.U16(kPassedOnRef);
                    o.U8(v.slot);
                } else {
                    o.U16(v.index);
                }
                continue;
            }
            EmitStreamStatic(o, *call.args[i]);
        }
    }

    static void EmitBuiltin(CodeStream& o, const Expr& e, Track& t) {
        const BuiltinInfo* b = e.builtin;
        const bool text = e.vt == VT::Str;
        if (b->code == kFnLen && e.args.size() == 1 && e.args[0]->vt == VT::Record) {
            EmitRecordSize(o, *e.args[0]);
            t.Push(false);
            return;
        }
        if (b->code == kFnAddrOf && e.args[0]->res == Res::WholeRecord) {
            EmitRecordAddress(o, *e.args[0]);
            t.Push(false);
            return;
        }
        // the operands as the function's row names them; omitted arguments
        // take the row's default (N=v, else 0)
        size_t next = 0;
        Builtin(o, b->code, [&](Form f, std::string_view word) {
            const Expr* a = next < e.args.size() ? e.args[next].get() : nullptr;
            switch (f) {
            case Form::Expr:
                ++next;
                if (a) {
                    EmitStreamStatic(o, *a);
                } else if (b->code == kFnInstr || b->code == kFnLastPos) {
                    LitOfType(o, kShort, 32);  // the two-argument form's third operand
                    o.End();
                } else if (b->code == kFnLbound || b->code == kFnUbound) {
                    EmitNumberStream(o, 1);  // the first dimension
                } else {
                    const size_t eq = word.find('=');
                    EmitNumberStream(o, eq == std::string_view::npos ? 0 : std::stod(std::string(word.substr(eq + 1))));
                }
                return true;
            case Form::OptExpr:
                ++next;
                WriteOptExpr(o, a);
                return true;
            case Form::List:
                WriteList(o, e.args, next);
                next = e.args.size();
                return true;
            case Form::ArrayBound:
                if (!a) return false;
                ++next;
                WriteArrayBound(o, *a->var);
                return true;
            case Form::VarKind:
                if (!a) return false;
                ++next;
                WriteVarKind(o, *a->var, a->res == Res::Scalar ? nullptr : &a->args);
                return true;
            case Form::AddrOf:
                if (!a) return false;
                ++next;
                WriteAddrOf(o, *a);
                return true;
            case Form::U16:  // FIXEDLEN: the variable's number
                if (!a) return false;
                ++next;
                o.U16(a->var->index);
                return true;
            case Form::A32:  // CALLBACKADDR: the procedure, then its parameter count
                if (!a || !a->proc) return false;
                o.Addr32(a->proc->id);
                return true;
            case Form::U8:
                if (!a || !a->proc) return false;
                ++next;
                o.U8(static_cast<uint8_t>(a->proc->params.size()));
                return true;
            default: return false;
            }
        });
        t.Push(text);
    }

    // AB: a parameter's slot and type behind 12, or 3, the type and the array number.
    static void WriteArrayBound(CodeStream& o, const Variable& v) {
        if (v.where == Where::Param) {
            o.U8(kTokParam);
            o.U8(v.slot);
            o.U8(v.type.code);
        } else {
            o.U8(kSubRefElement);
            o.U8(v.type.code);
            o.U16(v.index);
        }
    }

    // AV: an element (3, the array number, type and subscripts) or a
    // variable (its VAR or LOCAL token, number and type).
    static void WriteAddrOf(CodeStream& o, const Expr& a) {
        const Variable& v = *a.var;
        if (a.res == Res::Element) {
            o.U8(kSubRefElement);
            o.U16(v.index);
            o.U8(v.type.code);
            EmitSubscripts(o, a.args);
        } else {
            o.U8(v.where == Where::Local ? kTokLocal : kTokVar);
            o.U16(v.index);
            o.U8(v.type.code);
        }
    }

    // LEN of a record: RECSIZE of a record (RZ: FIELD and its number) or
    // of an element (ELEMFIELD, the array number and subscripts); for a
    // record parameter the RECSIZE operation behind PARAM.
    static void EmitRecordSize(CodeStream& o, const Expr& a) {
        const Variable& v = *a.var;
        if (v.where == Where::Param) {
            ParamRead(o, kRecordKind, v.slot, [&] { o.U8(kTokRecSize); });
            return;
        }
        Token(o, kTokRecSize, [&](Form f) {
            if (f != Form::RecordSize) return false;
            o.U8(v.isArray ? kTokElemField : kTokField);
            o.U16(v.index);
            if (v.isArray) EmitSubscripts(o, a.args);
            return true;
        });
    }

    // ADDROF of a whole record: RECADDR and its number, or ELEMADDR, the
    // array number and the element's subscripts.
    static void EmitRecordAddress(CodeStream& o, const Expr& a) {
        const Variable& v = *a.var;
        Token(o, v.isArray ? kTokElemAddr : kTokRecAddr, [&](Form f) {
            switch (f) {
            case Form::U16: o.U16(v.index); return true;
            case Form::Subscripts: EmitSubscripts(o, a.args); return true;
            default: return false;
            }
        });
    }

    // ------------------------------------------------------------ line table

    // Where the next statement's bytes begin, in the stream being written.
    void MarkLine(Pos p) {
        if (!source_ || !source_->lineTable) return;
        const int stream = proc_ ? proc_->id.id : -1;
        // Procedures are given as an index into the name list; main stream code has a reserved
        // value that is never a valid index.
        const uint16_t proc = proc_ ? static_cast<uint16_t>(procName_) : tarn::kMainProgram;
        // A statement that wrote no bytes gives its place to the next one.
        if (!marks_.empty() && marks_.back().stream == stream && marks_.back().at == out_->size()) marks_.pop_back();
        marks_.push_back({stream, out_->size(), p, proc});
    }

    // Lays the image out with the line table as its last resource. The
    // table's size does not depend on the offsets, so a placeholder of the
    // right size is laid out first and filled once the offsets are known.
    std::vector<uint8_t> FinishWithLines(std::string* error) {
        tarn::LineTable table;
        table.files.push_back(source_->file);
        table.procs = procNames_;
        // An index equal to kMainProgram would be mistaken for the main stream. With that many
        // procedures the image is still produced, only without a line table.
        if (table.procs.size() >= tarn::kMainProgram) return w_.Finish(error);  // no room for the indices
        // All marks have been made by now, so their number is final and the reserved space can
        // match exactly.
        const size_t size = tarn::LineTableSize(table.files, table.procs, marks_.size());
        w_.AddResource(std::vector<uint8_t>(size, 0));
        std::vector<uint8_t> image = w_.Finish(error);
        // Finish has already set the message, and there is no image to fill.
        if (image.empty()) return image;
        for (const LineMark& m : marks_) {
            tarn::LineEntry e;
            // Marks count from the start of their stream, which begins 4 bytes after a procedure's
            // address but exactly at MainStart for the main stream. A mark at 7 in a procedure at
            // address 100 becomes 111.
            const int64_t base = m.stream < 0 ? w_.MainStart() : int64_t(w_.AddressOf(tarn::iw::ProcId{m.stream})) + 4;
            e.offset = static_cast<uint32_t>(base + static_cast<int64_t>(m.at));
            e.line = static_cast<uint32_t>(m.pos.line);
            // Columns beyond 65535 are stored as 65535, since wrapping would give a small,
            // misleading number.
            e.column = static_cast<uint16_t>(std::min(m.pos.col, 0xFFFF));
            e.proc = m.proc;
            table.entries.push_back(e);
        }
        // Marks were collected in the order of emission, while the table is ordered by offset. The
        // stable sort keeps equal offsets in their original order.
        std::stable_sort(table.entries.begin(), table.entries.end(),
                         [](const tarn::LineEntry& a, const tarn::LineEntry& b) { return a.offset < b.offset; });
        const std::vector<uint8_t> bytes = tarn::EncodeLineTable(table);
        // The table was the last resource added, so the last start belongs to it; a resource added
        // after it would break this.
        const size_t at = static_cast<size_t>(w_.ResourceStarts().back());
        // The placeholder is overwritten in place, so a different size would leave stale bytes or
        // damage what follows it. Such a mismatch gives an error and no image.
        if (bytes.size() != size || at + size > image.size()) {
            if (error) *error = "line table size mismatch";
            return {};
        }
        std::copy(bytes.begin(), bytes.end(), image.begin() + static_cast<ptrdiff_t>(at));
        return image;
    }

    // Stored relative to a stream because final addresses are unknown until layout;
    // FinishWithLines converts them.
    struct LineMark {
        int stream;   // procedure id, or -1 for the main stream
        size_t at;    // offset in that stream
        Pos pos;
        uint16_t proc;
    };

    Program& prog_;
    const SourceInfo* source_ = nullptr;
    std::vector<LineMark> marks_;
    std::vector<std::string> procNames_;
    size_t procName_ = 0;
    iw::ImageWriter w_;
    // The stream that statements are written to. Expression functions take their stream as an
    // argument instead, so NeedOf can run them on a scratch stream.
    CodeStream* out_ = nullptr;
    Proc* proc_ = nullptr;
    const Stmt* procLast_ = nullptr;  // the last statement of the procedure body being emitted
    // Targets of GOTO and GOSUB in the current stream, cleared for each procedure; after the last
    // one it is empty for the main stream.
    std::map<const Stmt*, Label> labels_;
    std::map<const Stmt*, Label> loopExits_;
};

} // namespace

// The tree is not const because generation writes procedure ids and DATA offsets into it. An empty
// result means failure, with the reason in error. A null source leaves out the line table.
std::vector<uint8_t> Generate(Program& program, std::string* error, const SourceInfo* source) {
    return Gen(program, source).Run(error);
}

} // namespace tarnc
