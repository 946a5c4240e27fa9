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
#include "engine/statements/keyword_operands.h"
#include "engine/statements/statements.h"

namespace tarn {

namespace {

// Each call consumes one expression from the statement's stream, so callers put every operand in
// its own local. C++ leaves the order of function arguments open, and nested calls could swap two
// operands.
int32_t TruncatedOperand(OperandCursor& ops) { return Truncated(ops.Number()); }

// The operand as STDOUT and the memory pages write it.
std::string PlainText(OperandCursor& ops) {
    if (ops.Value() == Kind::String) return ops.rt.evalString;
    return FormatPlainNumber(ops.rt.evalNumber, ops.rt.Format());
}

void ColorStatement(OperandCursor& ops) {
    Crt& crt = ops.rt.Console();
    // A foreground is followed by a marker telling whether a background comes too. When the first
    // marker is already kEnd, the background expression follows at once, with no marker of its
    // own.
    if (ops.U8() != kEnd) {
        crt.SetForeground(TruncatedOperand(ops));
        if (ops.U8() == kEnd) return;
    }
    crt.SetBackground(TruncatedOperand(ops));
}

// LOCATE [row] [, column] [, size]: markers say which operands follow.
void LocateStatement(OperandCursor& ops) {
    Crt& crt = ops.rt.Console();
    constexpr uint8_t kSizeOnly = kLocateSize;  // after the row: only a size follows
    if (ops.U8() != kEnd) {
        int32_t row = TruncatedOperand(ops);
        uint8_t next = ops.U8();
        if (next == kEnd) {
            crt.MoveCursor(crt.CursorColumn(), row);
            return;
        }
        // This byte is both marker and selector: kEnd ends the statement, kSizeOnly announces a
        // size, and any other value announces a column.
        if (next == kSizeOnly) {
            crt.MoveCursor(crt.CursorColumn(), row);
            crt.SetCursorSize(TruncatedOperand(ops));
            return;
        }
        int32_t column = TruncatedOperand(ops);
        crt.MoveCursor(column, row);
        if (ops.U8() != kEnd) crt.SetCursorSize(TruncatedOperand(ops));
        return;
    }
    // Without a row a second marker is read. If it is kEnd as well, the cursor size follows
    // directly, so a statement giving only a size reads kEnd, kEnd, expression.
    if (ops.U8() != kEnd) {
        int32_t column = TruncatedOperand(ops);
        crt.MoveCursor(column, crt.CursorRow());
        if (ops.U8() != kEnd) crt.SetCursorSize(TruncatedOperand(ops));
        return;
    }
    crt.SetCursorSize(TruncatedOperand(ops));
}

void PrintPageStatement(OperandCursor& ops) {
    int32_t page = TruncatedOperand(ops);
    // A page outside 0 to Crt::kPages - 1 falls back to page 0, which is written straight to the
    // console with PRINT's number format. The other pages take the plain format.
    if (page < 0 || page >= Crt::kPages) page = 0;
    Crt& crt = ops.rt.Console();
    if (page == 0) {
        if (ops.Value() == Kind::String) crt.Write(ops.rt.evalString);
        else crt.Write(FormatPrintNumber(ops.rt.evalNumber, ops.rt.Format()));
        if (ops.U8() != kEnd) crt.NewLine();
        return;
    }
    crt.PrintToPage(page, PlainText(ops));
    if (ops.U8() != kEnd) crt.PageNewLine();
}

void StdoutStatement(OperandCursor& ops) {
    Crt& crt = ops.rt.Console();
    crt.Write(PlainText(ops));
    if (ops.U8() != kEnd) crt.Write("\n");
}

} // namespace

void PrintStatement(Runtime& rt) {
    Crt& crt = rt.Console();
    if (Evaluate(rt) == Kind::String) crt.Write(rt.evalString);
    else crt.Write(FormatPrintNumber(rt.evalNumber, rt.Format()));
    // The evaluation has to come first, because it leaves the read position on this separator
    // byte. kEnd here means that the line stays open.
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
    // The position is set on every run, not just the one that looks the item up, because the
    // separator is read relative to it after the evaluation.
    rt.pos = in.a;
    Crt& crt = rt.Console();
    if (EvaluateCode(rt, in.item, rt.evalNumber, rt.evalString) == Kind::String) crt.Write(rt.evalString);
    else crt.Write(FormatPrintNumber(rt.evalNumber, rt.Format()));
    if (rt.U8() != kEnd) crt.NewLine();
}

void RunConsoleStatement(OperandCursor& ops, uint8_t sub) {
    Runtime& rt = ops.rt;
    switch (sub) {
        case kSubColor: ColorStatement(ops); break;
        case kSubLocate: LocateStatement(ops); break;
        case kSubCls: rt.Console().ClearConsole(); break;
        case kSubConsoleTitle: {
            ops.Value();
            rt.Console().SetTitle(rt.evalString);
            break;
        }
        case kSubCopyPage: {
            int32_t from = TruncatedOperand(ops);
            int32_t to = TruncatedOperand(ops);
            rt.Console().CopyPage(from, to);
            break;
        }
        case kSubPokeScreen: {
            int32_t offset = TruncatedOperand(ops);
            int32_t value = TruncatedOperand(ops);
            rt.Console().PokeScreen(offset, value);
            break;
        }
        case kSubPokePage: {
            // The remainder keeps the sign of the dividend: kPages + 1 wraps to page 1, while -1
            // stays -1 and is dropped below. Offset and value are still read in that case, so the
            // read position ends after the whole statement.
            int32_t page = TruncatedOperand(ops) % Crt::kPages;  // a negative page names none
            int32_t offset = TruncatedOperand(ops);
            int32_t value = TruncatedOperand(ops);
            if (page >= 0) rt.Console().PokePage(page, offset, value);
            break;
        }
        case kSubPrintPage: PrintPageStatement(ops); break;
        case kSubStdout: StdoutStatement(ops); break;
        // The switch is a plain byte in the stream, not an expression.
        case kSubRawKeys: rt.Console().SetRawKeys(ops.U8() != 0); break;
        default: break;
    }
}

} // namespace tarn
