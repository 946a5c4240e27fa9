/*
 * Runs a byte-coded program statement by statement from the shared position rt.pos. Execute first
 * looks for a decoded plan at that position and otherwise reads the opcode and calls the routine
 * for it, which takes its operands from the same stream. Jumps and loops work by changing rt.pos,
 * so a routine must leave it at the next statement to run. A statement run by its routine may
 * afterwards be learned as a plan, and RunPlan must then have the same visible effects as that
 * routine.
 */
#include "engine/statements/executor.h"

#include "engine/codes/opcodes.h"
#include "engine/errors.h"
#include "engine/expressions/evaluator.h"
#include "engine/expressions/values.h"
#include "engine/objects/object_hooks.h"
#include "engine/sandbox.h"
#include "engine/source_lines.h"
#include "engine/statements/statements.h"

namespace tarn {

namespace {

// Counts a nested executor level and keeps the native stack in bounds.
struct ExecLevel {
    Runtime& rt;
    explicit ExecLevel(Runtime& r) : rt(r) { rt.EnterLevel(); }
    // Runs on every way out of Execute, thrown errors included, so the nesting count keeps
    // matching the levels still alive.
    ~ExecLevel() { --rt.nesting; }
};

// EndLevel makes Execute return to its native caller; Continue goes on with the statement at
// rt.pos.
enum class Flow { Continue, EndLevel };

Flow RunKeyword(Runtime& rt, uint8_t sub) {
    // Tested before the dispatch, so a refused statement is reported before any of its operands
    // has been evaluated.
    if (__builtin_expect(rt.sandbox, 0) && SandboxRefusesStatement(sub)) {
        const StatementInfo* info = FindSubOpcode(sub);
        SandboxRefusal(info ? info->name : "statement");
    }
    switch (sub) {
        case kSubDim: DimStatement(rt); break;
        case kSubPrint: PrintStatement(rt); break;
        case kSubCall: CallStatement(rt, false); break;
        case kSubJumpIfFalse: JumpIfFalseStatement(rt); break;
        case kSubJump: rt.Jump(rt.I32()); break;
        // The procedure that this level was running is finished, so its Execute loop must end as
        // well.
        case kSubExitProc: ExitProcStatement(rt); return Flow::EndLevel;
        case kSubFor: ForStatement(rt); break;
        case kSubNext: NextStatement(rt); break;
        case kSubEnd: rt.host.endProcess(0); break;
        case kSubCallVarArgs: CallVarArgsStatement(rt, false); break;
        case kSubExitFor: ExitForStatement(rt); break;
        case kSubGosub: GosubStatement(rt); break;
        case kSubReturn: ReturnStatement(rt); break;
        case kSubSelect: SelectStatement(rt); break;
        case kSubCase: CaseStatement(rt); break;
        case kSubEndSelect:
            // Stops at 0, the outermost level, so that the level stays a valid index into
            // selectStack.
            if (rt.selectLevel > 0) --rt.selectLevel;
            break;
        case kSubCallAddress: CallStatement(rt, true); break;
        case kSubCallAddressVarArgs: CallVarArgsStatement(rt, true); break;
        case kSubRedim: RedimStatement(rt); break;
        case kSubRestore: RestoreStatement(rt); break;
        case kSubSetScratch1: SetScratchStatement(rt, 1); break;
        case kSubSetScratch2: SetScratchStatement(rt, 2); break;
        case kSubSort: SortStatement(rt); break;
        case kSubFillArray: FillArrayStatement(rt); break;

        // The grouped cases pass the sub-opcode on to a second switch. A new one must be added in
        // both places, or it does nothing and its operands are taken for statements.
        case kSubColor:
        case kSubLocate:
        case kSubCls:
        case kSubConsoleTitle:
        case kSubCopyPage:
        case kSubPokeScreen:
        case kSubPrintPage:
        case kSubPokePage:
        case kSubStdout:
        case kSubRawKeys: RunConsoleStatement(rt, sub); break;

        case kSubChdir:
        case kSubChdrive:
        case kSubMkdir:
        case kSubRmdir:
        case kSubDeleteFile:
        case kSubRename:
        case kSubLprint:
        case kSubEndPrint:
        case kSubExtractResource: RunFileStatement(rt, sub); break;

        case kSubCallDll:
        case kSubCallDllFunction:
        case kSubForgetLibrary: RunDllStatement(rt, sub); break;

        case kSubMessage:
        case kSubMouseCursor:
        case kSubProcessEvents:
        case kSubMessageBox:
        case kSubRemoveMessage:
        case kSubMessageDialog:
        case kSubSendMessage:
        case kSubPostMessage:
        case kSubSetCursorImage: RunScreenStatement(rt, sub); break;

        case kSubSleep:
        case kSubRandomize:
        case kSubRunWait:
        case kSubRun:
        case kSubPlaySound:
        case kSubMemCopy:
        case kSubOutWord:
        case kSubSetEnv:
        case kSubSetDecimal:
        case kSubSetArg:
        case kSubOutByte:
        case kSubSound:
        case kSubPlayResource:
        case kSubMemFill: RunSystemStatement(rt, sub); break;

        default: break;  // no-operation sub-opcodes: only the byte is consumed
    }
    return Flow::Continue;
}

// A decoded store to an element of an array of numeric type T, run as
// AssignElementStatement runs: the subscripts in stream order, the element
// located, then the value.
template <uint8_t T>
void RunElementPlan(Runtime& rt, const StatementPlan& p) {
    // Has room for five subscripts, so a plan with a larger subscriptCount must not reach this
    // function.
    double subscripts[5];
    int32_t at = p.subscriptStart;
    for (int j = 0; j < p.subscriptCount; ++j) {
        const CompiledExpr& s = *p.subscripts[j];
        // The position is set for each subscript as if it were being read from the stream, and the
        // end of one is the start of the next. Code run by the evaluation therefore finds rt in
        // its usual state.
        rt.pos = at;
        rt.evalString.clear();
        subscripts[j] = rt.evalNumber = EvaluateNumbersOnly(rt, s);
        rt.pos = at = s.end;
    }
    // Located before the value is evaluated, as in AssignElementStatement, so a value that changes
    // a subscript variable does not redirect the store.
    const size_t entry = ElementEntry(rt, T, p.index, subscripts, p.subscriptCount);
    rt.pos = p.exprStart;
    rt.evalString.clear();
    // An update plan is handed the element's present value, read before its expression runs.
    const double v = p.update ? EvaluateElementUpdate(rt, *p.expr, double(rt.arrays.numbers.Of<T>()[entry]))
                              : EvaluateNumbersOnly(rt, *p.expr);
    rt.evalNumber = v;
    rt.pos = p.next;
    // Found again: a call in the value may have grown the store.
    rt.arrays.numbers.Of<T>()[entry] = Narrowed<T>(v);
}

// Turns the type stored in the plan into a template argument. Types without a case run as kDouble,
// so a further numeric type would need one of its own.
void RunElementPlan(Runtime& rt, const StatementPlan& p) {
    switch (p.type) {
        case kByte: RunElementPlan<kByte>(rt, p); break;
        case kShort: RunElementPlan<kShort>(rt, p); break;
        case kInteger: RunElementPlan<kInteger>(rt, p); break;
        case kWord: RunElementPlan<kWord>(rt, p); break;
        case kLong: RunElementPlan<kLong>(rt, p); break;
        case kSingle: RunElementPlan<kSingle>(rt, p); break;
        default: RunElementPlan<kDouble>(rt, p); break;
    }
}

// A decoded statement, run as its routine would run it.
inline void RunPlan(Runtime& rt, const StatementPlan& p) {
    switch (p.kind) {
        case PlanKind::Next:
            // Set first because NextStep moves the position only when the loop goes round; when it
            // ends, execution continues from here.
            rt.pos = p.next;
            NextStep(rt, p.target);
            return;
        case PlanKind::Jump: rt.pos = p.target; return;
        case PlanKind::AssignElement: RunElementPlan(rt, p); return;
        default: break;
    }
    // The others evaluate a numbers-only expression, as Evaluate does.
    rt.pos = p.exprStart;
    rt.evalString.clear();
    const double v = EvaluateNumbersOnly(rt, *p.expr);
    rt.evalNumber = v;
    // For the assignments the expression is the last operand, so its end is the next statement.
    // JumpIfFalse has a distance behind it and sets the position itself below.
    rt.pos = p.expr->end;
    switch (p.kind) {
        // As in AssignStatement, the variable is looked up only after the evaluation, which may
        // have enlarged the store.
        case PlanKind::AssignDouble: rt.globals.numbers.doubles[DoubleVar(rt.globals, p.index)] = v; break;
        case PlanKind::AssignNumber:
            StoreNumber(rt.globals.numbers, p.type, NumericVar(rt.globals, p.type, p.index), v);
            break;
        case PlanKind::AssignLocalNumber: {
            if (rt.callDepth < 1) ThrowLimit("Local variable assigned outside a procedure");
            ScalarStore& locals = rt.Locals();
            StoreNumber(locals.numbers, p.type, NumericVar(locals, p.type, p.index), v);
            break;
        }
        case PlanKind::SetResult:
            rt.functionResult.isString = false;
            rt.functionResult.number = v;
            break;
        case PlanKind::JumpIfFalse: rt.pos = v == 0 ? p.target : p.next; break;
        default: break;
    }
}

} // namespace

// Returns at the end of the code, at kOpEndBlock, or when a procedure ends or is left. Only the
// procedure endings run a routine of their own first; kOpEndBlock just returns.
void Execute(Runtime& rt) {
    ExecLevel level(rt);
    rt.EnsureLocalStores();
    for (;;) {
        if (rt.pos >= rt.size) return;
        int32_t start = rt.pos;
        // Null means that nothing is recorded for this position yet. An entry of kind None sends
        // the statement to its routine each time and, not being null, also keeps it from being
        // learned again below.
        const StatementPlan* plan = rt.statements.Find(start);
        if (__builtin_expect(rt.trace != nullptr, 0)) TraceStatement(rt, start);
        if (plan != nullptr && plan->kind != PlanKind::None) {
            rt.statementStart = start;
            // A budget of 0 means no limit. The count is taken before the statement runs, so a
            // budget of 3 runs two statements and throws at the third.
            if (rt.stepBudget != 0 && --rt.stepBudget == 0) ThrowLimit("Step budget exhausted");
            RunPlan(rt, *plan);
            continue;
        }
        uint8_t op = rt.code[rt.pos++];
        if (rt.pos >= rt.size) return;  // the last byte is never run on its own
        rt.statementStart = start;
        if (rt.stepBudget != 0 && --rt.stepBudget == 0) ThrowLimit("Step budget exhausted");
        switch (op) {
            case kOpKeyword:
                if (RunKeyword(rt, rt.U8()) == Flow::EndLevel) return;
                break;
            case kOpAssign: AssignStatement(rt); break;
            case kOpAssignElement: AssignElementStatement(rt); break;
            case kOpObject:
                if (rt.sandbox) SandboxRefusal("Objects");
                ObjectStatement(rt);
                break;
            case kOpEndProc: EndProcStatement(rt); return;
            case kOpAssignParam: AssignParamStatement(rt); break;
            case kOpSetResult: SetResultStatement(rt); break;
            case kOpObjectElement:
                if (rt.sandbox) SandboxRefusal("Objects");
                ObjectElementStatement(rt);
                break;
            case kOpEndBlock: return;
            case kOpAssignField:
            case kOpAssignElementField:
            case kOpCopyRecord:
            case kOpCopyRecordElement: RunRecordStatement(rt, op); break;
            case kOpAssignLocal: AssignLocalStatement(rt); break;
            default: break;  // bytes that are no statement are skipped
        }
        // Reached only after the routine has returned normally, so a statement that throws or ends
        // the level is not learned on that pass. The start is passed because rt.pos has moved on.
        if (plan == nullptr && StatementCache::Decodes(rt.code, start)) rt.statements.Learn(rt, start);
    }
}

// Enters a procedure from native code as if it were called at the present position, which goes
// both on the return stack and to EnterProcedure. The return entry and the call frame are not
// taken off here.
void RunHandler(Runtime& rt, int32_t address) {
    int32_t saved = rt.pos;
    rt.returnStack.push_back(saved);
    rt.PushCallFrame();
    EnterProcedure(rt, address, saved);
}

} // namespace tarn
