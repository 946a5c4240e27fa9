// Compiler warnings: each mistake that compiles but surprises, the correct
// code next to it that must stay quiet, and -Werror.
#include "tools/tarnc/compiler.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Checks the compiler's warnings by compiling small BASIC programs held as strings and comparing
// the text that comes back. The table pairs a program with a fragment its warnings must contain,
// or with an empty string when it must compile without warnings. A helper does the compiling and
// fails the test if the program has errors, so a row can't pass on a source that doesn't compile.
// One test walks the table, and another compiles a single program under strict and default options
// to compare errors, counts and image.
struct Case {
    const char* name;
    const char* source;
    // Matched as a substring, so a row may leave out the position or the end of the message, as
    // "warning: FUNCTION Last may end" does. The empty string is stricter: the whole warning text
    // must then be empty.
    const char* warning;  // expected "line:col: warning: ..." fragment, or "" for none
};

// Compiles with default options, under which warnings don't make the compile fail. The file name
// given here is the "w.bas" that the fragments in the table start with, so the two must change
// together.
std::string Warnings(const char* source) {
    tarnc::CompileResult r = tarnc::Compile(source, "w.bas");
    // EXPECT rather than ASSERT, because GoogleTest's fatal assertions can't be used in a function
    // that returns a value. After a failure the warnings are still returned and the caller goes
    // on.
    EXPECT_TRUE(r.ok()) << r.errors;
    return r.warnings;
}

// Lines and columns count from 1 and depend on the exact spacing of the source: in "  IF i = 3
// THEN i = 8" the assigned i stands in column 17, hence "3:17". Narrowing messages point at the
// value, not the target, so "b = d * 100" gives column 5. Variables are expected in capitals
// ('SPARE' for spare), but function names as the source spells them (Twice). A new kind of warning
// needs rows of both sorts, since a quiet row is what catches a false alarm.
const Case kCases[] = {
    // A function result that some way through the body leaves unset.
    {"result never set",
     "FUNCTION Twice(x AS DOUBLE) AS DOUBLE\n  PRINT x * 2\nEND FUNCTION\nPRINT Twice(2)\n",
     "w.bas:1:10: warning: FUNCTION Twice may end without setting its result"},
    {"result set in one arm only",
     "FUNCTION Sign(x AS DOUBLE) AS DOUBLE\n  IF x < 0 THEN\n    Sign = -1\n  ELSEIF x > 0 THEN\n    Sign = 1\n  END IF\n"
     "END FUNCTION\nPRINT Sign(3)\n",
     "w.bas:1:10: warning: FUNCTION Sign may end"},
    {"early exit before the result",
     "FUNCTION F(x AS LONG) AS LONG\n  IF x < 0 THEN EXIT FUNCTION\n  F = x\nEND FUNCTION\nPRINT F(1)\n",
     "w.bas:1:10: warning: FUNCTION F may end"},
    {"result only inside a FOR",
     "FUNCTION Last(n AS LONG) AS LONG\n  DIM i AS LONG\n  FOR i = 1 TO n\n    Last = i\n  NEXT\nEND FUNCTION\nPRINT Last(3)\n",
     "warning: FUNCTION Last may end"},
    {"result set on every arm", 
     "FUNCTION Sign(x AS DOUBLE) AS DOUBLE\n  IF x < 0 THEN\n    Sign = -1\n  ELSE\n    Sign = 1\n  END IF\nEND FUNCTION\n"
     "PRINT Sign(3)\n",
     ""},
    {"result set by SELECT with CASE ELSE",
     "FUNCTION Name$(k AS LONG)\n  SELECT CASE k\n  CASE 1\n    Name$ = \"one\"\n  CASE ELSE\n    Name$ = \"many\"\n"
     "  END SELECT\nEND FUNCTION\nPRINT Name$(1)\n",
     ""},
    {"result set before an early exit",
     "FUNCTION F(x AS LONG) AS LONG\n  F = 0\n  IF x < 0 THEN EXIT FUNCTION\n  F = x\nEND FUNCTION\nPRINT F(1)\n",
     ""},
    {"result set in a DO that runs once at least",
     "FUNCTION G(x AS LONG) AS LONG\n  DO\n    G = x\n    x = x - 1\n  LOOP UNTIL x < 0\nEND FUNCTION\nPRINT G(2)\n",
     ""},

    // Variables declared and never used.
    {"unused local", "SUB S()\n  DIM spare AS LONG\n  PRINT 1\nEND SUB\nS\n",
     "w.bas:2:7: warning: variable 'SPARE' is never used"},
    {"unused global array", "DIM table(10) AS DOUBLE\nPRINT 1\n", "w.bas:1:5: warning: array 'TABLE' is never used"},
    {"global used only in a SUB and in a bound", "DIM n AS LONG\nSUB S()\n  DIM a(n) AS LONG\n  a(0) = 1\nEND SUB\nn = 3\nS\n", ""},

    // Values narrowed on assignment.
    {"DOUBLE into BYTE", "DIM d AS DOUBLE, b AS BYTE\nd = 2.5\nb = d * 100\nPRINT b\n",
     "w.bas:3:5: warning: a DOUBLE value is narrowed to BYTE on assignment"},
    {"LONG into SHORT", "DIM l AS LONG, s AS SHORT\nl = 70000\ns = l\nPRINT s\n",
     "w.bas:3:5: warning: a LONG value is narrowed to SHORT"},
    {"constant out of range", "DIM w AS WORD\nw = -1\nPRINT w\n", "w.bas:2:5: warning: the value -1 does not fit WORD"},
    {"fraction into INTEGER", "DIM i AS INTEGER\ni = 2.5\nPRINT i\n", "w.bas:2:5: warning: the value 2.5 does not fit INTEGER"},
    {"division into a FUNCTION's LONG result", "FUNCTION Half(x AS LONG) AS LONG\n  Half = x / 2\nEND FUNCTION\nPRINT Half(3)\n",
     "w.bas:2:10: warning: a DOUBLE value is narrowed to LONG"},
    {"whole values that fit", "DIM b AS BYTE, l AS LONG, s AS SHORT\nb = 200\ns = b + 1\nl = s * 2\nb = INT(l / 3)\nPRINT b; l; s\n", ""},
    {"whole division of a DOUBLE into LONG", "DIM d AS DOUBLE, l AS LONG\nd = 7\nl = d \\ 2\nPRINT l\n", ""},
    {"whole division into SHORT", "DIM d AS DOUBLE, s AS SHORT\nd = 7\ns = d \\ 2\nPRINT s\n",
     "w.bas:3:5: warning: a LONG value is narrowed to SHORT"},
    {"remainder by a constant into BYTE", "DIM d AS DOUBLE, b AS BYTE\nd = 7\nb = d MOD 10\nPRINT b\n", ""},
    {"comparison into SHORT", "DIM b AS SHORT, x AS DOUBLE\nb = x > 1\nPRINT b; x\n", ""},
    {"comparison into BYTE: true is -1", "DIM b AS BYTE, x AS DOUBLE\nb = x > 1\nPRINT b; x\n",
     "w.bas:2:5: warning: the value -1 does not fit BYTE"},

    // Statements that no way reaches.
    {"after GOTO", "GOTO Done\nPRINT \"lost\"\nDone:\nPRINT \"end\"\n",
     "w.bas:2:1: warning: this statement is never reached: it follows GOTO at line 1"},
    {"after EXIT SUB", "SUB S()\n  PRINT 1\n  EXIT SUB\n  PRINT 2\nEND SUB\nS\n",
     "w.bas:4:3: warning: this statement is never reached: it follows EXIT SUB or EXIT FUNCTION at line 3"},
    {"after END inside IF", "DIM x AS LONG\nIF x = 0 THEN\n  END\n  PRINT x\nEND IF\n", "w.bas:4:3: warning: this statement is never reached"},
    {"a label reopens the way", "GOSUB Part\nEND\nPart:\nPRINT 1\nRETURN\n", ""},
    {"procedures after END", "S\nEND\nSUB S()\n  PRINT 1\nEND SUB\n", ""},

    // FOR counters changed inside their loop.
    {"assigned counter", "DIM i AS LONG\nFOR i = 1 TO 10\n  IF i = 3 THEN i = 8\n  PRINT i\nNEXT\n",
     "w.bas:3:17: warning: 'I' is the counter of the FOR loop at line 2 and is changed inside it"},
    {"inner FOR with the same counter",
     "DIM i AS LONG\nFOR i = 1 TO 2\n  FOR i = 1 TO 3\n    PRINT i\n  NEXT\nNEXT\n",
     "w.bas:3:7: warning: 'I' is the counter of the FOR loop at line 2 and is changed by this inner FOR"},
    {"counter read from DATA", "DIM i AS LONG\nDATA 5\nFOR i = 1 TO 3\n  READ i\nNEXT\n", "w.bas:4:8: warning: 'I' is the counter"},
    {"counter only read, other variable changed",
     "DIM i AS LONG, t AS LONG\nFOR i = 1 TO 3\n  t = t + i\nNEXT\nPRINT t\n", ""},

    // FMT$ formats whose typing of the arguments differs from their use.
    {"FMT$ percent before a float letter", "PRINT FMT$(\"%d%% over %d\", 1, 2)\n",
     "w.bas:1:12: warning: this FMT$ format stops the program with a format error: its argument 2 is prepared for "
     "'e' but formatted by %d"},
    {"FMT$ percent before an integer letter", "PRINT FMT$(\"%f%% done %f\", 1, 2)\n",
     "w.bas:1:12: warning: this FMT$ format stops the program with a format error: its argument 2 is prepared for "
     "'d' but formatted by %f"},
    {"FMT$ percent before the word of a later directive", "PRINT FMT$(\"%.1f%% of %d\", 1.5, 2)\n",
     "w.bas:1:12: warning: this FMT$ format stops the program with a format error: its argument 2 is prepared for "
     "'f' but formatted by %d"},
    {"FMT$ u prepares no argument", "PRINT FMT$(\"%d|%u\", 1, 2)\n",
     "w.bas:1:12: warning: this FMT$ format stops the program: its directive %u has no argument prepared for it"},
    {"FMT$ too few arguments", "PRINT FMT$(\"%d and %d\", 1)\n",
     "w.bas:1:12: warning: this FMT$ format stops the program: its directive %d has no argument (1 given)"},
    {"FMT$ percent at the end", "PRINT FMT$(\"%.1f of %d%%\", 1.5, 2)\n", ""},
    {"FMT$ percent whose letter matches by chance", "PRINT FMT$(\"%s%% done, %d left\", \"a\", 3)\n", ""},
    {"FMT$ ordinary directives", "PRINT FMT$(\"%-8s|%3d|%x|%.2e|%5.1f\", \"ab\", 5, 255, 1.5, 7)\n", ""},
};

TEST(CompilerWarnings, EachMistakeWarnsAndCorrectCodeStaysQuiet) {
    // The checks below don't stop the loop, so one run reports every failing row, each by its
    // name.
    for (const Case& c : kCases) {
        const std::string got = Warnings(c.source);
        // A first character of 0 means the empty string, that is, a row that must stay quiet.
        // Comparing with "" instead of searching matters here, because find("") succeeds in any
        // text.
        if (*c.warning == 0) EXPECT_EQ(got, "") << c.name;
        else EXPECT_NE(got.find(c.warning), std::string::npos) << c.name << "\n--- got:\n" << got;
    }
}

// Compiles the same source twice, changing only the options, so the differences in outcome come
// from warningsAsErrors.
TEST(CompilerWarnings, WerrorTurnsWarningsIntoErrorsAndProducesNoImage) {
    // Holds exactly two mistakes: spare is never used, and 1.5 has a fraction that BYTE can't
    // hold. Printing b keeps it from being reported as unused too, which would upset both counts
    // of 2 below.
    const char* source = "DIM spare AS LONG\nDIM b AS BYTE\nb = 1.5\nPRINT b\n";
    tarnc::CompileOptions strict;
    strict.warningsAsErrors = true;
    tarnc::CompileResult r = tarnc::Compile(source, "w.bas", strict);
    EXPECT_FALSE(r.ok());
    EXPECT_EQ(r.errorCount, 2);
    // A failed compile must hand back no bytes, although the source is free of real errors and
    // does yield an image in the default compile below.
    EXPECT_TRUE(r.image.empty());
    // The position and wording are those of the warning; only the word "warning" becomes "error".
    // Column 5 is where spare starts after "DIM ".
    EXPECT_NE(r.errors.find("w.bas:1:5: error: variable 'SPARE' is never used"), std::string::npos) << r.errors;
    EXPECT_NE(r.errors.find("w.bas:3:5: error: the value 1.5 does not fit BYTE"), std::string::npos) << r.errors;

    tarnc::CompileResult lax = tarnc::Compile(source, "w.bas");
    EXPECT_TRUE(lax.ok());
    // The same two findings are counted as warnings here and as errors above.
    EXPECT_EQ(lax.warningCount, 2);
    EXPECT_FALSE(lax.image.empty());
    // Without warnings -Werror changes nothing.
    EXPECT_TRUE(tarnc::Compile("PRINT 1\n", "w.bas", strict).ok());
}

} // namespace
