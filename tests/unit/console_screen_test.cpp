// The console model and the console statements and built-ins, run as images.
#include "engine/codes/builtins.h"
#include "engine/codes/opcodes.h"
#include "engine/codes/types.h"
#include "engine/console/crt.h"
#include "engine/run.h"
#include "engine/runtime.h"
#include "tools/imagewriter/imagewriter.h"

#include <gtest/gtest.h>

#include <string>
#include <unistd.h>
#include <vector>

namespace tarn {
namespace {

using iw::CodeStream;

constexpr uint8_t kSep = 1;      // any separator byte other than the end byte
constexpr uint8_t kMarker = 1;   // LOCATE and COLOR operand marker

// An operand is a whole expression, so the literal is followed by the end byte. The helpers below
// rely on this: operands simply follow one another, each closed on its own.
void Str(CodeStream& c, std::string_view s) {
    c.LitString(s);
    c.End();
}
void Num(CodeStream& c, double v) {
    c.LitNumber(v);
    c.End();
}
void Print(CodeStream& c, std::string_view s, bool lineEnd = true) {
    c.Sub(kSubPrint);
    Str(c, s);
    c.U8(lineEnd ? kSep : kEnd);
}
void PrintNumber(CodeStream& c, double v) {
    c.Sub(kSubPrint);
    Num(c, v);
    c.U8(kSep);
}
// PRINT fn(args...) with numeric arguments, then a line end.
void PrintBuiltin(CodeStream& c, uint8_t fn, std::vector<double> args = {}) {
    // No argument count is written to the stream, so args must hold just as many values as fn
    // reads. The last End closes the expression that contains the call; each argument has already
    // closed its own.
    c.Sub(kSubPrint);
    c.Builtin(fn);
    for (double a : args) Num(c, a);
    c.End();
    c.U8(kSep);
}
// A marker announces each colour. The background is the last thing read, so unlike the LOCATE
// helper this one writes no closing kEnd.
void Color(CodeStream& c, double fg, double bg) {
    c.Sub(kSubColor);
    c.U8(kMarker);
    Num(c, fg);
    c.U8(kMarker);
    Num(c, bg);
}
void Locate(CodeStream& c, double row, double column) {
    c.Sub(kSubLocate);
    c.U8(kMarker);
    Num(c, row);
    c.U8(kMarker);
    Num(c, column);
    c.U8(kEnd);
}
void Statement2(CodeStream& c, uint8_t sub, double a, double b) {
    c.Sub(sub);
    Num(c, a);
    Num(c, b);
}
void PokePage(CodeStream& c, double page, double offset, double value) {
    c.Sub(kSubPokePage);
    Num(c, page);
    Num(c, offset);
    Num(c, value);
}
void PrintPage(CodeStream& c, double page, std::string_view text, bool lineEnd) {
    c.Sub(kSubPrintPage);
    Num(c, page);
    Str(c, text);
    c.U8(lineEnd ? kSep : kEnd);
}

// A run whose Runtime (and console) outlives the program, so tests can look
// at the model afterwards.
struct ConsoleRun {
    std::string out, err;  // outlive the Runtime, whose console may write at its end
    Runtime rt;
    int exitCode = -1;

    explicit ConsoleRun(const CrtSetup& setup = CrtSetup{}) {
        rt.host.writeOut = [this](const char* d, size_t n) { out.append(d, n); };
        rt.host.writeErr = [this](const char* d, size_t n) { err.append(d, n); };
        rt.crt = std::make_unique<Crt>(rt, setup);
    }
    Crt& crt() { return *rt.crt; }

    void Run(iw::ImageWriter& w) {
        std::string error;
        std::vector<uint8_t> image = w.Finish(&error);
        ASSERT_FALSE(image.empty()) << error;
        rt.SetImage(std::move(image));
        RunOptions options;
        options.args = {"/test/prog"};
        exitCode = RunProgram(rt, options);
        EXPECT_EQ(err, "");
    }
    // Rows count from 0 here, while LOCATE and CursorRow count from 1. The cells lie row after
    // row, so Row(1, 80) reads cells 80 to 159.
    std::string Row(int row, int length) {
        std::string text;
        for (int i = 0; i < length; ++i) text += char(crt().ScreenCell(row * Crt::kColumns + i).character);
        return text;
    }
};

TEST(ConsolePrint, PrintAndStdoutWriteTextNumbersAndLineEnds) {
    iw::ImageWriter w;
    CodeStream& c = w.Main();
    Print(c, "a", false);
    Print(c, "b");
    for (double v : {7.0, 0.5, -2.25, 3e9}) PrintNumber(c, v);
    c.Sub(kSubStdout);
    Num(c, 3e9);
    c.U8(kSep);
    c.Sub(kSubStdout);
    Num(c, 0.5);
    c.U8(kEnd);
    ConsoleRun run;
    run.Run(w);
    // PRINT shows 7 plainly, fractions with nine decimals, and 3e9, which is beyond a 32-bit
    // signed integer, right-aligned in 16 characters. STDOUT writes 3e9 and 0.5 in short form. The
    // last statement closes with kEnd, so the output stops without a line end.
    EXPECT_EQ(run.out, "ab\n7\n0.500000000\n-2.250000000\n    3000000000.0\n3000000000\n0.5");
}

TEST(ConsolePrint, StdoutWritesATextLongerThanAnyBufferWhole) {
    std::string text(40000, 'q');
    text[39999] = 'z';
    iw::ImageWriter w;
    w.Main().Sub(kSubStdout);
    Str(w.Main(), text);
    w.Main().U8(kSep);
    ConsoleRun run;
    run.Run(w);
    EXPECT_EQ(run.out, text + "\n");
}

TEST(ConsoleModel, PrintedTextFillsCellsWithTheAttributeAndWraps) {
    iw::ImageWriter w;
    CodeStream& c = w.Main();
    // The attribute is background * 16 + foreground: 1 * 16 + 14 = 30.
    Color(c, 14, 1);
    Print(c, "AB");
    // AB ended its line, so this text fills cells 80 to 159 and the y wraps to cell 160. The wrap
    // happens in the model alone: the expected output has no line end between the x run and the y.
    Print(c, std::string(80, 'x') + "y", false);
    PrintBuiltin(c, kFnConsoleCol, {0});
    PrintBuiltin(c, kFnConsoleRow);
    ConsoleRun run;
    run.Run(w);
    EXPECT_EQ(run.crt().Attribute(), 30);
    EXPECT_EQ(run.crt().ScreenCell(0), (Crt::Cell{'A', 30}));
    EXPECT_EQ(run.crt().ScreenCell(1), (Crt::Cell{'B', 30}));
    EXPECT_EQ(run.crt().ScreenCell(2), (Crt::Cell{' ', 7}));
    EXPECT_EQ(run.Row(1, 80), std::string(80, 'x'));
    EXPECT_EQ(run.crt().ScreenCell(160), (Crt::Cell{'y', 30}));
    // CONSOLECOL ran with the cursor after the y (column 2), CONSOLEROW on the line below.
    EXPECT_EQ(run.out, "AB\n" + std::string(80, 'x') + "y2\n4\n");
}

TEST(ConsoleModel, PrintingPastTheLastRowScrollsTheScreen) {
    iw::ImageWriter w;
    // The line end after L25 scrolls once and the one after tail scrolls again. L1 and L2 are then
    // gone, L3 is in row 0, L25 in row 22 and tail in row 23.
    for (int i = 1; i <= 25; ++i) Print(w.Main(), "L" + std::to_string(i));
    Color(w.Main(), 1, 2);  // the row scrolled in keeps the attribute of its time
    Print(w.Main(), "tail");
    ConsoleRun run;
    run.Run(w);
    EXPECT_EQ(run.Row(0, 3), "L3 ");
    EXPECT_EQ(run.Row(22, 3), "L25");
    EXPECT_EQ(run.Row(23, 4), "tail");
    EXPECT_EQ(run.crt().ScreenCell(24 * 80), (Crt::Cell{' ', 0x21}));
    EXPECT_EQ(run.crt().CursorRow(), 25);
    EXPECT_EQ(run.crt().CursorColumn(), 1);
}

// Many scrolls: every way of reaching a cell (printing, peeking, poking,
// copying to and from a page) sees the rows in their scrolled order.
TEST(ConsoleModel, CellsKeepTheirRowsAcrossManyScrolls) {
    iw::ImageWriter w;
    CodeStream& c = w.Main();
    for (int i = 1; i <= 40; ++i) Print(c, "L" + std::to_string(i));  // rows: L17 ... L40, blank
    Statement2(c, kSubPokeScreen, 6, 'Z');      // row 0, column 3
    Statement2(c, kSubCopyPage, 0, 1);
    Print(c, "L41");                            // rows: L18 ... L41, blank
    Statement2(c, kSubPokeScreen, 2 * (23 * 80), 'M');  // row 23, column 0: "M41"
    Statement2(c, kSubCopyPage, 0, 2);
    Statement2(c, kSubCopyPage, 1, 0);          // back to L17Z ... L40
    ConsoleRun run;
    run.Run(w);
    EXPECT_EQ(run.Row(0, 4), "L17Z");
    EXPECT_EQ(run.Row(12, 3), "L29");
    EXPECT_EQ(run.Row(23, 3), "L40");
    EXPECT_EQ(run.crt().ReadScreenCell(6), 'Z');
    EXPECT_EQ(run.crt().ReadScreenCellAt(24, 2, 0), '4');
    EXPECT_EQ(run.crt().ScreenCell(24 * 80), (Crt::Cell{' ', 7}));
    EXPECT_EQ(run.crt().ReadPageCell(1, 0), 'L');
    EXPECT_EQ(run.crt().ReadPageCell(1, 4), '7');
    EXPECT_EQ(run.crt().ReadPageCell(2, 2 * (80 + 2)), '9');        // row 1: L19
    EXPECT_EQ(run.crt().ReadPageCell(2, 2 * (23 * 80)), 'M');
    EXPECT_EQ(run.crt().ReadPageCell(2, 2 * (24 * 80)), ' ');
}

TEST(ConsoleStatements, ColorSetsForegroundAndBackgroundModulo256) {
    struct Case {
        std::vector<uint8_t> operands;  // after the sub-opcode, numbers as byte literals
        // Wider than a byte because a background above 15 is kept whole: 17 * 16 + 7 = 279.
        uint16_t attribute;
    };
    // Each case starts from attribute 7.
    auto fgBg = [](int fg, int bg) {
        CodeStream c;
        c.U8(kMarker);
        Num(c, fg);
        c.U8(kMarker);
        Num(c, bg);
        return c.bytes();
    };
    auto fgOnly = [](int fg) {
        CodeStream c;
        c.U8(kMarker);
        Num(c, fg);
        c.U8(kEnd);
        return c.bytes();
    };
    // kEnd in place of the first marker means no foreground. The background then follows at once,
    // without a marker, and the old foreground 7 stays: 2 * 16 + 7 = 0x27.
    auto bgOnly = [](int bg) {
        CodeStream c;
        c.U8(kEnd);
        Num(c, bg);
        return c.bytes();
    };
    const Case cases[] = {
        {fgBg(14, 1), 30},
        {fgOnly(4), 4},
        {fgOnly(-1), 15},      // low 4 bits of the truncated value
        {bgOnly(2), 0x27},
        {bgOnly(257), 0x17},   // 257 mod 256 = 1
        {bgOnly(17), 17 * 16 + 7},
    };
    for (const Case& k : cases) {
        iw::ImageWriter w;
        w.Main().Sub(kSubColor);
        w.Main().Bytes(k.operands);
        Print(w.Main(), "");
        ConsoleRun run;
        run.Run(w);
        EXPECT_EQ(run.crt().Attribute(), k.attribute) << ::testing::PrintToString(k.operands);
    }
}

TEST(ConsoleStatements, LocateFormsMoveTheCursorAndSetItsSize) {
    struct Case {
        const char* name;
        // The bytes between the numbers tell which operands are present. After the row, a 2 in
        // place of the marker leads straight to the size; after two kEnd bytes the size follows
        // with no marker.
        std::vector<uint8_t> operands;
        int column, row;
        bool visible;
        int size;
    };
    auto bytes = [](std::initializer_list<int> parts) {
        // 1000 + n: the literal n as an expression; other values: a raw byte
        CodeStream c;
        for (int p : parts) {
            if (p >= 1000) Num(c, p - 1000);
            else c.U8(uint8_t(p));
        }
        return c.bytes();
    };
    // Each row starts from row 3, column 4. A size of 0 hides the cursor and reads back as 100, 50
    // is kept, and 25 stands when none was given. Row 30 lies outside the console and cancels the
    // whole move, so its column 5 is ignored too. Row 259 is taken modulo 256.
    const int E = kEnd, M = kMarker;
    const Case cases[] = {
        {"row", bytes({M, 1010, E}), 4, 10, true, 25},
        {"row and column", bytes({M, 1010, M, 1020, E}), 20, 10, true, 25},
        {"row, column, size", bytes({M, 1010, M, 1020, M, 1000}), 20, 10, false, 100},
        {"row and size", bytes({M, 1010, 2, 1050}), 4, 10, true, 50},
        {"column", bytes({E, M, 1010, E}), 10, 3, true, 25},
        {"column and size", bytes({E, M, 1010, M, 1000}), 10, 3, false, 100},
        {"size", bytes({E, E, 1000}), 4, 3, false, 100},
        {"outside the console", bytes({M, 1030, M, 1005, E}), 4, 3, true, 25},
        {"row 259 is row 3", bytes({M, 1259, M, 1007, E}), 7, 3, true, 25},
    };
    for (const Case& k : cases) {
        iw::ImageWriter w;
        Locate(w.Main(), 3, 4);
        w.Main().Sub(kSubLocate);
        w.Main().Bytes(k.operands);
        Print(w.Main(), "", false);
        ConsoleRun run;
        run.Run(w);
        EXPECT_EQ(run.crt().CursorColumn(), k.column) << k.name;
        EXPECT_EQ(run.crt().CursorRow(), k.row) << k.name;
        EXPECT_EQ(run.crt().CursorVisible(), k.visible) << k.name;
        EXPECT_EQ(run.crt().CursorSize(), k.size) << k.name;
    }
}

TEST(ConsoleStatements, ClsBlanksTheScreenInTheCurrentAttributeAndHomesTheCursor) {
    iw::ImageWriter w;
    Print(w.Main(), "text");
    Locate(w.Main(), 5, 5);
    Color(w.Main(), 2, 4);
    w.Main().Sub(kSubCls);
    ConsoleRun run;
    run.Run(w);
    for (int i = 0; i < Crt::kScreenCells; ++i)
        ASSERT_EQ(run.crt().ScreenCell(i), (Crt::Cell{' ', 0x42})) << "cell " << i;
    EXPECT_EQ(run.crt().CursorColumn(), 1);
    EXPECT_EQ(run.crt().CursorRow(), 1);
    EXPECT_EQ(run.crt().PageColumn(), 0);
    EXPECT_EQ(run.crt().PageRow(), 0);
}

// Without a terminal the stream carries the printed text and nothing else,
// while the model still follows every statement.
TEST(ConsoleStatements, WithoutATerminalOnlyTextReachesTheStream) {
    iw::ImageWriter w;
    CodeStream& c = w.Main();
    Color(c, 12, 3);
    Locate(c, 2, 3);
    c.Sub(kSubConsoleTitle);
    Str(c, "Title");
    c.Sub(kSubLocate);
    c.Bytes(std::vector<uint8_t>{kEnd, kEnd});
    Num(c, 0);
    Statement2(c, kSubPokeScreen, 0, 'P');
    Statement2(c, kSubCopyPage, 0, 1);
    Statement2(c, kSubCopyPage, 1, 0);
    c.Sub(kSubRawKeys);
    c.U8(1);
    Print(c, "x");
    c.Sub(kSubCls);
    ConsoleRun run;
    run.Run(w);
    EXPECT_EQ(run.out, "x\n");
    EXPECT_EQ(run.crt().Title(), "Title");
    EXPECT_TRUE(run.crt().RawKeys());
    EXPECT_EQ(run.crt().Attribute(), 0x3C);
}

TEST(ConsoleCells, PokeAndPeekAddressCharactersAndAttributes) {
    iw::ImageWriter w;
    CodeStream& c = w.Main();
    Locate(c, 6, 1);                               // the printed answers go below the poked rows
    // An even offset is a character and the odd one after it the attribute of the same cell, so
    // offset 161 belongs to cell 80. The console's 2,000 cells take offsets 0 to 3999, which makes
    // 4000 the first one outside.
    Statement2(c, kSubPokeScreen, 1, 31);          // attribute of the top-left cell
    Statement2(c, kSubPokeScreen, 0, 256 + 'C');   // the character keeps the low byte
    Statement2(c, kSubPokeScreen, 161, 0x1234);    // attribute of row 1, column 0
    Statement2(c, kSubPokeScreen, 4000, 'X');      // past the console: nothing
    Statement2(c, kSubPokeScreen, 4001, 'X');
    Statement2(c, kSubPokeScreen, -2, 'X');
    PokePage(c, 1, 0, 'D');
    PokePage(c, 1, 4000, 'E');   // the extra cell of a page
    PokePage(c, 1, 4001, 'X');   // nothing
    PokePage(c, -7, 2, 'X');     // a negative page names no page
    PokePage(c, 8, 2, 'F');      // page 8 is the console
    PrintBuiltin(c, kFnVideoPeek, {0});
    PrintBuiltin(c, kFnVideoPeek, {1});
    PrintBuiltin(c, kFnVideoPeek, {161});
    PrintBuiltin(c, kFnVideoPeek, {4000});
    PrintBuiltin(c, kFnVideoPeek, {-1});
    // The page number is taken modulo 8 here, so 9 is page 1. PRINTPAGE does not wrap this way:
    // there 9 means the console.
    PrintBuiltin(c, kFnPagePeek, {9, 0});      // page 1
    PrintBuiltin(c, kFnPagePeek, {1, 4000});
    PrintBuiltin(c, kFnPagePeek, {1, 4001});
    PrintBuiltin(c, kFnPagePeek, {-1, 0});
    PrintBuiltin(c, kFnPagePeek, {0, 2});      // the console
    PrintBuiltin(c, kFnScreenCell, {1, 1, 0});
    PrintBuiltin(c, kFnScreenCell, {1, 1, 5});
    PrintBuiltin(c, kFnScreenCell, {26, 1, 0});
    PrintBuiltin(c, kFnScreenCell, {1, 81, 0});
    PrintBuiltin(c, kFnScreenCell, {257, 1, 0});   // row and column modulo 256
    PrintBuiltin(c, kFnConsoleWidth);
    PrintBuiltin(c, kFnConsoleHeight);
    ConsoleRun run;
    run.Run(w);
    // The values are character codes and attributes: 67 is C, the low byte of 256 + 67; 4660 is
    // 0x1234, so an attribute keeps 16 bits; 68, 69 and 70 are D, E and F. Each 0 comes from an
    // address outside its range.
    EXPECT_EQ(run.out, "67\n31\n4660\n0\n0\n68\n69\n0\n0\n70\n67\n31\n0\n0\n67\n80\n25\n");
    // Cells 0, 1 and 80 were poked on purpose and are passed over; the rest of the first five rows
    // must be untouched by the rejected pokes. The printed answers start in row 6, below this
    // range.
    for (int i = 2; i < 5 * Crt::kColumns; ++i) {
        if (i == 80) continue;
        ASSERT_EQ(run.crt().ScreenCell(i), (Crt::Cell{' ', 7})) << "cell " << i;
    }
}

TEST(ConsolePages, PrintPageWritesAtThePageCursor) {
    iw::ImageWriter w;
    CodeStream& c = w.Main();
    Locate(c, 2, 1);            // page cursor: column 0, row 1
    Color(c, 5, 0);
    // The line end moves the page cursor to column 0 of the next row. With 80 cells of two offsets
    // each, ab lies at offset 160 and the numbers start at 320.
    PrintPage(c, 3, "ab", true);
    c.Sub(kSubPrintPage);       // a number: as an integer, or in the 15-digit format
    Num(c, 3);
    Num(c, 12);
    c.U8(kEnd);
    c.Sub(kSubPrintPage);
    Num(c, 3);
    Num(c, 0.25);
    c.U8(kEnd);
    PrintPage(c, 9, "z", false);   // pages outside 0..7 are the console
    PrintPage(c, -1, "w", true);
    ConsoleRun run;
    run.Run(w);
    std::string page3;
    for (int offset = 160; offset < 160 + 2 * 8; offset += 2)
        page3 += char(run.crt().ReadPageCell(3, offset));
    EXPECT_EQ(page3, std::string("ab") + std::string(6, '\0'));
    EXPECT_EQ(run.crt().ReadPageCell(3, 161), 5);
    std::string row2;
    for (int offset = 320; offset < 320 + 2 * 6; offset += 2) row2 += char(run.crt().ReadPageCell(3, offset));
    EXPECT_EQ(row2, "120.25");
    EXPECT_EQ(run.crt().PageColumn(), 6);
    EXPECT_EQ(run.crt().PageRow(), 2);
    EXPECT_EQ(run.out, "zw\n");
    EXPECT_EQ(run.Row(1, 2), "zw");
}

TEST(ConsolePages, PrintPageDropsWhatFallsOutsideThePage) {
    iw::ImageWriter w;
    CodeStream& c = w.Main();
    // The page cursor counts from 0, so this sets row 24, column 79, and 24 * 80 + 79 = 1999.
    Locate(c, 25, 80);                 // cell 1999
    PrintPage(c, 1, "XYZ", true);      // X in 1999, Y in the extra cell 2000, Z dropped
    PrintPage(c, 2, "far", true);      // row 25, column 0 is cell 2000: f; the rest dropped
    PrintPage(c, 3, "gone", false);    // row 26 lies wholly past the page
    Locate(c, 1, 0);                   // page cursor at column -1 of row 0
    // A falls on cell -1 and is dropped, B lands in cell 0, yet both advance the page cursor, from
    // -1 to 1.
    PrintPage(c, 4, "AB", false);
    ConsoleRun run;
    run.Run(w);
    EXPECT_EQ(run.crt().ReadPageCell(1, 3998), 'X');
    EXPECT_EQ(run.crt().ReadPageCell(1, 4000), 'Y');
    EXPECT_EQ(run.crt().ReadPageCell(2, 4000), 'f');
    EXPECT_EQ(run.crt().ReadPageCell(2, 3998), 0);
    EXPECT_EQ(run.crt().ReadPageCell(3, 4000), 0);
    EXPECT_EQ(run.crt().ReadPageCell(4, 0), 'B');
    EXPECT_EQ(run.crt().ReadPageCell(4, 2), 0);
    EXPECT_EQ(run.crt().PageColumn(), 1);
}

TEST(ConsolePages, CopyPageMovesScreensBetweenConsoleAndPages) {
    iw::ImageWriter w;
    CodeStream& c = w.Main();
    Print(c, "hi");
    Statement2(c, kSubCopyPage, 0, 2);     // console -> page 2
    PokePage(c, 2, 0, 'H');
    PokePage(c, 2, 4000, 'T');
    Statement2(c, kSubCopyPage, 2, 1);     // all 2,001 cells
    Statement2(c, kSubCopyPage, 1, 0);     // page 1 -> console
    // Q is a tracer: had the copy to 8 or -1 reached the console, cell 0 would show Q instead of
    // H.
    PokePage(c, 3, 0, 'Q');
    Statement2(c, kSubCopyPage, 3, 8);     // page numbers above 7: nothing
    Statement2(c, kSubCopyPage, 8, 0);
    Statement2(c, kSubCopyPage, -1, 0);
    Statement2(c, kSubCopyPage, 3, -1);
    ConsoleRun run;
    run.Run(w);
    EXPECT_EQ(run.Row(0, 3), "Hi ");
    EXPECT_EQ(run.crt().ScreenCell(0), (Crt::Cell{'H', 7}));
    EXPECT_EQ(run.crt().ReadPageCell(1, 4000), 'T');
    EXPECT_EQ(run.crt().ReadPageCell(2, 2), 'i');
    EXPECT_EQ(run.crt().ReadPageCell(2, 3), 7);
    EXPECT_EQ(run.crt().ReadPageCell(3, 2), 0);
}

// Terminal output: the same statements shown with escape sequences.
TEST(ConsoleTerminal, ShowsColoursCursorClearingTitlesAndCellsWithEscapes) {
    CrtSetup setup;
    setup.outputTerminal = true;
    iw::ImageWriter w;
    CodeStream& c = w.Main();
    // Colours 14 and 1 come out as 93 and 44. Palette numbers have blue in bit 0 and red in bit 2,
    // escape codes the other way round, so the 6 in 14 turns into 3 and 1 into 4; a foreground
    // above 7 uses the bright codes from 90.
    Color(c, 14, 1);
    Print(c, "x");
    Print(c, "y", false);                 // same attribute: no sequence again
    Locate(c, 5, 10);
    c.Sub(kSubConsoleTitle);
    // The literal is split because \x1b followed directly by b would be read as one longer hex
    // escape.
    Str(c, "a\x07\x1b" "b");              // control bytes never reach the terminal
    c.Sub(kSubLocate);
    c.Bytes(std::vector<uint8_t>{kEnd, kEnd});
    Num(c, 0);
    c.Sub(kSubCls);
    // Offset 2 is cell 1, so the cursor moves to column 2, B is written and the cursor returns
    // home. The attribute has not changed since x, so no colour sequence comes along.
    Statement2(c, kSubPokeScreen, 2, 'B');
    ConsoleRun run(setup);
    run.Run(w);
    // The comparison runs while the Crt still exists, so the closing resets must have been written
    // by the end of the run, not by its destructor.
    EXPECT_EQ(run.out,
              "\x1b[0;93;44m" "x\n" "y"
              "\x1b[5;10H"
              "\x1b]0;ab\x07"
              "\x1b[?25l"
              "\x1b[2J" "\x1b[1;1H"
              "\x1b[1;2H" "B" "\x1b[1;1H"
              "\x1b[0m" "\x1b[?25h\x1b[0 q");  // put back at the end of the run
}

TEST(ConsoleTerminal, CopyPageRedrawsTheConsoleWithEachCellsAttribute) {
    CrtSetup setup;
    setup.outputTerminal = true;
    iw::ImageWriter w;
    CodeStream& c = w.Main();
    PokePage(c, 1, 0, 'A');
    PokePage(c, 1, 1, 0x1F);
    PokePage(c, 1, 2, 7);   // a control character is shown as a blank
    PokePage(c, 1, 3, 7);
    Statement2(c, kSubCopyPage, 1, 0);
    ConsoleRun run(setup);
    run.Run(w);
    // Row by row: a cursor move, then each cell with its attribute; cells
    // never written hold character 0 and attribute 0, shown as blanks.
    std::string expected = "\x1b[1;1H\x1b[0;97;44mA\x1b[0m \x1b[0;30;40m" + std::string(78, ' ');
    for (int row = 2; row <= 25; ++row) expected += "\x1b[" + std::to_string(row) + ";1H" + std::string(80, ' ');
    expected += "\x1b[1;1H\x1b[0m";
    EXPECT_EQ(run.out, expected);
}

// Standard input through a pipe.
struct InputPipe {
    int fds[2] = {-1, -1};
    explicit InputPipe(const std::string& data) {
        EXPECT_EQ(pipe(fds), 0);
        // All data goes in before anything reads, so it must fit into the pipe's buffer, or the
        // write would block.
        EXPECT_EQ(write(fds[1], data.data(), data.size()), ssize_t(data.size()));
        // Closing the write end is what lets the reader see the end of input after the data.
        close(fds[1]);
    }
    // The read end stays open until here, so the pipe must be declared before the ConsoleRun that
    // reads it; locals are destroyed in reverse order.
    ~InputPipe() { close(fds[0]); }
    CrtSetup Setup() const {
        CrtSetup s;
        s.inputFd = fds[0];
        return s;
    }
};

TEST(ConsoleStdin, StdinLineGivesTheLineAndItsValue) {
    InputPipe input("12.5abc\r\n-\nlast");
    iw::ImageWriter w;
    CodeStream& c = w.Main();
    c.Sub(kSubDim);
    c.U8(0);
    c.U8(1);
    c.U8(kDouble);
    c.I16(0);
    for (int i = 0; i < 2; ++i) {   // D = STDINLINE$ stores the number place
        c.Op(kOpAssign);
        c.U8(kDouble);
        c.I16(0);
        c.Builtin(kFnStdinLine);
        c.End();
        c.Sub(kSubPrint);
        c.Var(kDouble, 0);
        c.End();
        c.U8(kSep);
    }
    PrintBuiltin(c, kFnStdinLine);
    PrintBuiltin(c, kFnStdinLine);   // at the end of input: empty
    ConsoleRun run(input.Setup());
    run.Run(w);
    // 12.5abc gives 12.5, as the number stops at the first letter, and a lone minus sign gives 0.
    // The text last counts as a line although no line end follows it.
    EXPECT_EQ(run.out, "12.500000000\n0\nlast\n\n");
}

TEST(ConsoleStdin, StdinReadTakesBufferedBytesFirstAndStopsAtAZeroByte) {
    // The length 9 is needed because the data holds a zero byte, at which the constructor without
    // a length would stop.
    InputPipe input(std::string("line\nxy\0z", 9));
    iw::ImageWriter w;
    CodeStream& c = w.Main();
    PrintBuiltin(c, kFnStdinLine);
    PrintBuiltin(c, kFnStdinRead, {1});
    PrintBuiltin(c, kFnStdinRead, {10});
    PrintBuiltin(c, kFnStdinRead, {10});
    PrintBuiltin(c, kFnStdinRead, {0});
    ConsoleRun run(input.Setup());
    run.Run(w);
    // After the line come x and then y, where the zero byte ends the result early. The next read
    // of 10 is empty, so the z does not come out, and a read of 0 is empty as well.
    EXPECT_EQ(run.out, "line\nx\ny\n\n\n");
}

TEST(ConsoleStdin, NoInputReadsAsTheEnd) {
    iw::ImageWriter w;
    PrintBuiltin(w.Main(), kFnStdinLine);
    PrintBuiltin(w.Main(), kFnStdinRead, {5});
    PrintBuiltin(w.Main(), kFnInkey);
    ConsoleRun run;
    run.Run(w);
    EXPECT_EQ(run.out, "\n\n\n");
}

} // namespace
} // namespace tarn
