#include "engine/statements/executor.h"

#include "engine/codes/opcodes.h"
#include "engine/errors.h"
#include "engine/objects/object_hooks.h"
#include "engine/sandbox.h"
#include "engine/statements/statements.h"

namespace tarn {

namespace {

// Counts a nested executor level and keeps the native stack in bounds.
struct ExecLevel {
    Runtime& rt;
    explicit ExecLevel(Runtime& r) : rt(r) { rt.EnterLevel(); }
    ~ExecLevel() { --rt.nesting; }
};

enum class Flow { Continue, EndLevel };

Flow RunKeyword(Runtime& rt, uint8_t sub) {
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

} // namespace

void Execute(Runtime& rt) {
    ExecLevel level(rt);
    rt.EnsureLocalStores();
    for (;;) {
        if (rt.pos >= rt.size) return;
        int32_t start = rt.pos;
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
    }
}

void RunHandler(Runtime& rt, int32_t address) {
    int32_t saved = rt.pos;
    rt.returnStack.push_back(saved);
    rt.PushCallFrame();
    EnterProcedure(rt, address, saved);
}

} // namespace tarn
