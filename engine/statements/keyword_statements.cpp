// The keyword statements of the long tail, run by their family's routine,
// as decoded instructions with their operand fields or over their bytes.
#include "engine/codes/opcodes.h"
#include "engine/sandbox.h"
#include "engine/statements/decoded.h"
#include "engine/statements/keyword_operands.h"
#include "engine/statements/statements.h"

namespace tarn {

namespace {

void Declarations(OperandCursor& ops, uint8_t sub) {
    switch (sub) {
        case kSubDim: DimStatement(ops); break;
        case kSubRedim: RedimStatement(ops); break;
        case kSubRestore: RestoreStatement(ops); break;
        case kSubSort: SortStatement(ops); break;
        case kSubFillArray: FillArrayStatement(ops); break;
        default: break;
    }
}

} // namespace

KeywordRoutine KeywordRoutineOf(uint8_t sub) {
    switch (sub) {
        case kSubColor: case kSubLocate: case kSubCls: case kSubConsoleTitle: case kSubCopyPage:
        case kSubPokeScreen: case kSubPrintPage: case kSubPokePage: case kSubStdout: case kSubRawKeys:
            return RunConsoleStatement;
        case kSubSleep: case kSubRandomize: case kSubRunWait: case kSubRun: case kSubPlaySound:
        case kSubMemCopy: case kSubOutWord: case kSubSetEnv: case kSubSetDecimal: case kSubSetArg:
        case kSubOutByte: case kSubSound: case kSubPlayResource: case kSubMemFill:
            return RunSystemStatement;
        case kSubChdir: case kSubChdrive: case kSubMkdir: case kSubRmdir: case kSubDeleteFile:
        case kSubRename: case kSubLprint: case kSubEndPrint: case kSubExtractResource:
            return RunFileStatement;
        case kSubCallDll: case kSubCallDllFunction: case kSubForgetLibrary:
            return RunDllStatement;
        case kSubMessage: case kSubMouseCursor: case kSubProcessEvents: case kSubMessageBox:
        case kSubRemoveMessage: case kSubMessageDialog: case kSubSendMessage: case kSubPostMessage:
        case kSubSetCursorImage:
            return RunScreenStatement;
        case kSubDim: case kSubRedim: case kSubRestore: case kSubSort: case kSubFillArray:
            return Declarations;
        default:
            return nullptr;
    }
}

// As the walk runs it: the sandbox's refusal first, with the read position
// after the sub-opcode.
void RunKeywordInstruction(Runtime& rt, Instr& in) {
    if (in.code == kIPrint) {
        RunPrintInstruction(rt, in);
        return;
    }
    rt.pos = in.at + 2;
    if (__builtin_expect(rt.sandbox, 0) && SandboxRefusesStatement(in.n)) {
        const StatementInfo* info = FindSubOpcode(in.n);
        SandboxRefusal(info ? info->name : "statement");
    }
    OperandCursor ops(rt, *in.keyword);
    in.keyword->routine(ops, in.n);
}

} // namespace tarn
