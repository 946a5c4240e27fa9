// Console statements: PRINT and STDOUT, the screen pages, colours, cursor,
// clearing, the title and the key-reading switch.
#include "engine/codes/opcodes.h"
#include "engine/console/crt.h"
#include "engine/expressions/evaluator.h"
#include "engine/expressions/expr_code.h"
#include "engine/expressions/format.h"
#include "engine/expressions/values.h"
#include "engine/sandbox.h"
#include "engine/statements/decoded.h"
#include "engine/statements/statements.h"

namespace tarn {

namespace {

int32_t TruncatedOperand(Runtime& rt) { return Truncated(EvaluateNumber(rt)); }

// Writes the operand to the console as PRINT does: a string unchanged, a
// number by the console's number rule.
void WritePrintItem(Runtime& rt, Crt& crt) {
    if (Evaluate(rt) == Kind::String) crt.Write(rt.evalString);
    else crt.Write(FormatPrintNumber(rt.evalNumber, rt.Format()));
}

// The operand as STDOUT and the memory pages write it.
std::string PlainText(Runtime& rt) {
    if (Evaluate(rt) == Kind::String) return rt.evalString;
    return FormatPlainNumber(rt.evalNumber, rt.Format());
}

void ColorStatement(Runtime& rt) {
    Crt& crt = rt.Console();
    if (rt.U8() != kEnd) {
        crt.SetForeground(TruncatedOperand(rt));
        if (rt.U8() == kEnd) return;
    }
    crt.SetBackground(TruncatedOperand(rt));
}

// LOCATE [row] [, column] [, size]: markers say which operands follow.
void LocateStatement(Runtime& rt) {
    Crt& crt = rt.Console();
    constexpr uint8_t kSizeOnly = kLocateSize;  // after the row: only a size follows
    if (rt.U8() != kEnd) {
        int32_t row = TruncatedOperand(rt);
        uint8_t next = rt.U8();
        if (next == kEnd) {
            crt.MoveCursor(crt.CursorColumn(), row);
            return;
        }
        if (next == kSizeOnly) {
            crt.MoveCursor(crt.CursorColumn(), row);
            crt.SetCursorSize(TruncatedOperand(rt));
            return;
        }
        int32_t column = TruncatedOperand(rt);
        crt.MoveCursor(column, row);
        if (rt.U8() != kEnd) crt.SetCursorSize(TruncatedOperand(rt));
        return;
    }
    if (rt.U8() != kEnd) {
        int32_t column = TruncatedOperand(rt);
        crt.MoveCursor(column, crt.CursorRow());
        if (rt.U8() != kEnd) crt.SetCursorSize(TruncatedOperand(rt));
        return;
    }
    crt.SetCursorSize(TruncatedOperand(rt));
}

void PrintPageStatement(Runtime& rt) {
    int32_t page = TruncatedOperand(rt);
    if (page < 0 || page >= Crt::kPages) page = 0;
    Crt& crt = rt.Console();
    if (page == 0) {
        WritePrintItem(rt, crt);
        if (rt.U8() != kEnd) crt.NewLine();
        return;
    }
    crt.PrintToPage(page, PlainText(rt));
    if (rt.U8() != kEnd) crt.PageNewLine();
}

void StdoutStatement(Runtime& rt) {
    Crt& crt = rt.Console();
    crt.Write(PlainText(rt));
    if (rt.U8() != kEnd) crt.Write("\n");
}

} // namespace

void PrintStatement(Runtime& rt) {
    Crt& crt = rt.Console();
    WritePrintItem(rt, crt);
    if (rt.U8() != kEnd) crt.NewLine();
}

// The item's expression is looked up once, by the offset after the
// statement's two bytes, which is where the walk starts it too; the
// evaluation and the separator byte after it run as PrintStatement's.
void RunPrintInstruction(Runtime& rt, Instr& in) {
    if (__builtin_expect(rt.sandbox, 0) && SandboxRefusesStatement(kSubPrint)) {
        rt.pos = in.at + 2;
        const StatementInfo* info = FindSubOpcode(kSubPrint);
        SandboxRefusal(info ? info->name : "statement");
    }
    if (in.item == nullptr) in.item = rt.expressions.Find(rt, in.a);
    rt.pos = in.a;
    Crt& crt = rt.Console();
    if (EvaluateCode(rt, in.item, rt.evalNumber, rt.evalString) == Kind::String) crt.Write(rt.evalString);
    else crt.Write(FormatPrintNumber(rt.evalNumber, rt.Format()));
    if (rt.U8() != kEnd) crt.NewLine();
}

bool IsConsoleStatement(uint8_t sub) {
    switch (sub) {
        case kSubColor: case kSubLocate: case kSubCls: case kSubConsoleTitle: case kSubCopyPage:
        case kSubPokeScreen: case kSubPrintPage: case kSubPokePage: case kSubStdout: case kSubRawKeys:
            return true;
        default:
            return false;
    }
}

// As the walk runs it: the sandbox's refusal first, with the read position
// after the sub-opcode.
void RunConsoleInstruction(Runtime& rt, const Instr& in) {
    rt.pos = in.at + 2;
    if (__builtin_expect(rt.sandbox, 0) && SandboxRefusesStatement(in.n)) {
        const StatementInfo* info = FindSubOpcode(in.n);
        SandboxRefusal(info ? info->name : "statement");
    }
    RunConsoleStatement(rt, in.n);
}

void RunKeywordInstruction(Runtime& rt, Instr& in) {
    if (in.code == kIPrint) RunPrintInstruction(rt, in);
    else if (in.code == kIConsole) RunConsoleInstruction(rt, in);
    else RunSystemInstruction(rt, in);
}

void RunConsoleStatement(Runtime& rt, uint8_t sub) {
    switch (sub) {
        case kSubColor: ColorStatement(rt); break;
        case kSubLocate: LocateStatement(rt); break;
        case kSubCls: rt.Console().ClearConsole(); break;
        case kSubConsoleTitle: {
            Evaluate(rt);
            rt.Console().SetTitle(rt.evalString);
            break;
        }
        case kSubCopyPage: {
            int32_t from = TruncatedOperand(rt);
            int32_t to = TruncatedOperand(rt);
            rt.Console().CopyPage(from, to);
            break;
        }
        case kSubPokeScreen: {
            int32_t offset = TruncatedOperand(rt);
            int32_t value = TruncatedOperand(rt);
            rt.Console().PokeScreen(offset, value);
            break;
        }
        case kSubPokePage: {
            int32_t page = TruncatedOperand(rt) % Crt::kPages;  // a negative page names none
            int32_t offset = TruncatedOperand(rt);
            int32_t value = TruncatedOperand(rt);
            if (page >= 0) rt.Console().PokePage(page, offset, value);
            break;
        }
        case kSubPrintPage: PrintPageStatement(rt); break;
        case kSubStdout: StdoutStatement(rt); break;
        case kSubRawKeys: rt.Console().SetRawKeys(rt.U8() != 0); break;
        default: break;
    }
}

} // namespace tarn
