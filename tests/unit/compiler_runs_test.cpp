// Compiled programs run as their source says: statements that leave blocks
// (EXIT, RETURN, GOTO) from every kind of enclosing block, calls nested in
// the arguments of calls, selections inside functions called from CASE
// values, variables given to VARIANT parameters, whole arrays passed as a(),
// RESTORE from procedures, SORT and FILLARRAY.
#include "support/run_image.h"
#include "tools/tarnc/compiler.h"

#include <gtest/gtest.h>

#include <string>

namespace tarn {
namespace {

// Outcome of one compile and, if that succeeded, one run. When compiled is false, run keeps its
// default value and says nothing about the program, so callers check compiled before they read
// run.
struct Ran {
    bool compiled = false;
    // Holds the compiler's messages as a single text, in which one compile can report several
    // errors. The tests therefore search it for a part of a message instead of comparing it whole.
    std::string errors;
    test::RunResult run;
};

// Compiles and runs a program with a statement budget, so that a program
// that loops for ever fails instead of hanging the test.
Ran CompileAndRun(const std::string& src) {
    Ran r;
    tarnc::CompileResult c = tarnc::Compile(src, "t.bas");
    r.compiled = c.ok();
    r.errors = c.errors;
    // A refused program has no image worth running, so the run is skipped and the errors go back
    // to the caller. The tests of refused programs depend on this path.
    if (!r.compiled) return r;
    // A run that passes the budget ends with a nonzero exit code and "Step budget exhausted" in
    // err, so ExpectOutput reports it at its exit code check. A new case has to finish within
    // 200000 steps.
    r.run = test::RunImage(c.image, {}, [](Runtime& rt) { rt.stepBudget = 200000; });
    return r;
}

// Compiles, runs and compares the whole output, spaces and line ends included. ASSERT_TRUE leaves
// only this helper, so a caller that loops over cases goes on with the next one after a compile
// error. It also obliges the function to return void. The failures are reported at the lines in
// here, so name is what tells the cases apart.
void ExpectOutput(const std::string& src, const std::string& expected, const std::string& name) {
    Ran r = CompileAndRun(src);
    ASSERT_TRUE(r.compiled) << name << ":\n" << r.errors;
    EXPECT_EQ(r.run.exitCode, 0) << name << ": " << r.run.err;
    EXPECT_EQ(r.run.out, expected) << name;
}

// Every case runs inside the same outer FOR loop of the main program, which
// records a "|" per round and prints the trace and its own counter at the
// end: a FOR record left behind on the loop stack sends the outer NEXT to
// the wrong counter, so the trace, the counter or the ending differs.
std::string Harness(const std::string& body, const std::string& tail) {
    // The variables i, k, m and t belong to the main program, so procedures in tail can append to
    // t and GOSUB routines can use k and m as counters. The line break before the "|" statement
    // lets a body end in a label such as Out:, which then marks that statement. END keeps the main
    // program from running on into a GOSUB routine in tail.
    return "DIM i AS LONG, k AS LONG, m AS LONG, t AS STRING\n"
           "FOR i = 1 TO 3\n" +
           body +
           "\n  t = t + \"|\"\n"
           "NEXT\n"
           "PRINT t; \" \"; i\n"
           "END\n" +
           tail + "\n";
}

// Each case appends the counters it passes to t and then leaves its blocks early. In the first
// case k = 1 adds "1" and k = 2 adds "2" before EXIT SUB, so a round gives "12" and three rounds
// give "12|12|12|". In the recursive case Depth(0) finishes its loop and returns 100, and the
// three callers above it each add 1 while their own FOR is active, which gives 103.
TEST(LeavingBlocks, EveryLeavingStatementFromEveryEnclosingBlock) {
    struct Case {
        const char* name;
        const char* body;  // inside the outer FOR i loop
        const char* tail;  // procedures and GOSUB routines
        // The expected value of t alone; the counter that the harness prints after it is added
        // where the cases are run.
        const char* trace;
    } cases[] = {
        {"EXIT SUB from FOR", "  S",
         "SUB S()\n DIM k AS LONG\n FOR k = 1 TO 9\n  t = t + STR$(k)\n  IF k = 2 THEN EXIT SUB\n NEXT\nEND SUB",
         "12|12|12|"},
        {"EXIT SUB from FOR in FOR", "  S",
         "SUB S()\n DIM a AS LONG, b AS LONG\n FOR a = 1 TO 3\n  FOR b = 1 TO 3\n   t = t + STR$(b)\n"
         "   IF b = 2 THEN EXIT SUB\n  NEXT\n NEXT\nEND SUB",
         "12|12|12|"},
        {"EXIT SUB from FOR in DO", "  S",
         "SUB S()\n DIM k AS LONG\n DO\n  FOR k = 1 TO 9\n   t = t + STR$(k)\n   IF k = 2 THEN EXIT SUB\n  NEXT\n LOOP\nEND SUB",
         "12|12|12|"},
        {"EXIT SUB from SELECT in FOR", "  S",
         "SUB S()\n DIM k AS LONG\n FOR k = 1 TO 9\n  SELECT CASE k\n  CASE 2\n   EXIT SUB\n  CASE ELSE\n"
         "   t = t + STR$(k)\n  END SELECT\n NEXT\nEND SUB",
         "1|1|1|"},
        {"EXIT SUB from global FOR in WHILE", "  S",
         "SUB S()\n WHILE 1\n  FOR m = 1 TO 9\n   t = t + STR$(m)\n   IF m = 2 THEN EXIT SUB\n  NEXT\n WEND\nEND SUB",
         "12|12|12|"},
        {"EXIT FUNCTION from FOR", "  t = t + STR$(F())",
         "FUNCTION F() AS LONG\n DIM k AS LONG\n FOR k = 1 TO 3\n  IF k = 2 THEN F = 7: EXIT FUNCTION\n NEXT\nEND FUNCTION",
         "7|7|7|"},
        {"EXIT FUNCTION from FOR, recursive", "  t = t + STR$(Depth(3))",
         "FUNCTION Depth(n AS LONG) AS LONG\n DIM k AS LONG\n FOR k = 1 TO 5\n"
         "  IF n > 0 AND k = 2 THEN Depth = Depth(n - 1) + 1: EXIT FUNCTION\n NEXT\n Depth = 100\nEND FUNCTION",
         "103|103|103|"},
        {"EXIT FOR across a DO", "  FOR k = 1 TO 9\n   DO\n    t = t + STR$(k)\n    IF k = 2 THEN EXIT FOR\n    EXIT DO\n   LOOP\n  NEXT", "",
         "12|12|12|"},
        {"EXIT FOR of an inner FOR", "  FOR k = 1 TO 2\n   FOR m = 1 TO 9\n    IF m = 2 THEN EXIT FOR\n    t = t + STR$(m)\n   NEXT\n   t = t + \"k\"\n  NEXT",
         "", "1k1k|1k1k|1k1k|"},
        {"EXIT DO from FOR", "  DO\n   FOR k = 1 TO 3\n    t = t + STR$(k)\n    IF k = 2 THEN EXIT DO\n   NEXT\n  LOOP", "",
         "12|12|12|"},
        {"EXIT DO from FOR in FOR", "  DO\n   FOR k = 1 TO 3\n    FOR m = 1 TO 3\n     t = t + STR$(m)\n     IF m = 2 THEN EXIT DO\n    NEXT\n   NEXT\n  LOOP",
         "", "12|12|12|"},
        {"EXIT DO from FOR in WHILE", "  DO\n   WHILE 1\n    FOR k = 1 TO 3\n     t = t + STR$(k)\n     IF k = 2 THEN EXIT DO\n    NEXT\n   WEND\n  LOOP",
         "", "12|12|12|"},
        {"EXIT WHILE from FOR", "  WHILE 1\n   FOR k = 1 TO 3\n    t = t + STR$(k)\n    IF k = 2 THEN EXIT WHILE\n   NEXT\n  WEND", "",
         "12|12|12|"},
        {"RETURN from FOR", "  GOSUB R", "R:\n FOR k = 1 TO 9\n  t = t + STR$(k)\n  IF k = 2 THEN RETURN\n NEXT\n RETURN",
         "12|12|12|"},
        {"RETURN from FOR in FOR in DO", "  GOSUB R",
         "R:\n DO\n  FOR k = 1 TO 3\n   FOR m = 1 TO 3\n    t = t + STR$(m)\n    IF m = 2 THEN RETURN\n   NEXT\n  NEXT\n LOOP",
         "12|12|12|"},
        {"GOTO out of FOR", "  FOR k = 1 TO 9\n   t = t + STR$(k)\n   IF k = 2 THEN GOTO Out\n  NEXT\nOut:", "",
         "12|12|12|"},
        {"GOTO out of FOR in FOR", "  FOR k = 1 TO 3\n   FOR m = 1 TO 3\n    t = t + STR$(m)\n    IF m = 2 THEN GOTO Out\n   NEXT\n  NEXT\nOut:",
         "", "12|12|12|"},
        {"GOTO within one FOR", "  FOR k = 1 TO 3\n   IF k = 2 THEN GOTO Skip\n   t = t + STR$(k)\nSkip:\n  NEXT", "",
         "13|13|13|"},
        {"GOTO out of FOR in a SUB", "  S",
         "SUB S()\n DIM k AS LONG\n FOR k = 1 TO 9\n  t = t + STR$(k)\n  IF k = 2 THEN GOTO Done\n NEXT\nDone:\n t = t + \"d\"\nEND SUB",
         "12d|12d|12d|"},
    };
    // The outer loop runs from 1 TO 3, so its counter stands at 4 once it has ended normally. Any
    // other number, or a missing one, means that a NEXT worked on the wrong loop.
    for (const Case& c : cases)
        ExpectOutput(Harness(c.body, c.tail), std::string(c.trace) + " 4\n", c.name);
}

// Entering a FOR body by GOTO or GOSUB would reach code that expects a loop record which no FOR
// statement has made. The compiler has to refuse such programs, and these cases check that it does
// so before anything runs.
TEST(LeavingBlocks, JumpsThatCannotKeepTheLoopStackAreRefused) {
    struct Case {
        const char* src;
        const char* message;
    } cases[] = {
        {"DIM k AS LONG\nGOTO In\nFOR k = 1 TO 2\nIn:\n PRINT k\nNEXT\n", "jumps into a FOR loop"},
        {"DIM k AS LONG\nGOSUB R\nEND\nFOR k = 1 TO 2\nR:\n RETURN\nNEXT\n", "inside a FOR loop"},
        {"DO\n EXIT WHILE\nLOOP\n", "EXIT WHILE outside a WHILE loop"},
    };
    for (const Case& c : cases) {
        Ran r = CompileAndRun(c.src);
        EXPECT_FALSE(r.compiled) << c.src;
        EXPECT_NE(r.errors.find(c.message), std::string::npos) << c.src << "\n" << r.errors;
    }
}

// Every inner call runs while the outer call already holds evaluated arguments. PRINT Add(x, Add(x
// + 1, Add(Twice(x), 3))) with x = 4 works out as 4 + (5 + (8 + 3)) = 20; a lost 4 or 5 would
// change the sum. The same is tried with strings, recursion, a variable argument list and calls
// through an address, where 100 + (20 + 3) gives 123.
TEST(NestedCalls, ACallInALaterArgumentKeepsTheEarlierArguments) {
    ExpectOutput(R"(
FUNCTION Add(a AS LONG, b AS LONG) AS LONG
  Add = a + b
END FUNCTION
FUNCTION Twice(x AS LONG) AS LONG
  Twice = 2 * x
END FUNCTION
FUNCTION Cat$(a AS STRING, b AS STRING)
  Cat$ = a + b
END FUNCTION
FUNCTION Ack(m AS LONG, n AS LONG) AS LONG
  IF m = 0 THEN
    Ack = n + 1
  ELSEIF n = 0 THEN
    Ack = Ack(m - 1, 1)
  ELSE
    Ack = Ack(m - 1, Ack(m, n - 1))
  END IF
END FUNCTION
FUNCTION Sum(...) AS DOUBLE
  DIM i AS LONG
  FOR i = 1 TO VARGNUMCOUNT: Sum = Sum + VARGNUM(i): NEXT
END FUNCTION
SUB Show(a AS LONG, b AS LONG)
  PRINT a; ","; b
END SUB
DIM x AS LONG
x = 4
PRINT Add(1, Add(10, 20))
PRINT Add(x, Add(x + 1, Add(Twice(x), 3)))
Show 1, Twice(5)
Show Twice(x), Twice(x + 1)
PRINT Cat$("x", Cat$("a", "b"))
PRINT Ack(2, 3)
PRINT Sum(1, Sum(2, 3), 4)
PRINT CALLFUNC(ADDRESSOF Add, 100, Add(20, 3))
DIM v AS VARIANT
v = 3
CALLADDRESS ADDRESSOF Show, v, Twice(5)
)",
                 "31\n20\n1,10\n8,10\nxab\n9\n10\n123\n3,10\n", "nested calls");
}

// One() runs its own SELECT CASE 5 while the outer selection on 3 is being decided; CASE 3 matches
// afterwards only if the outer value is still there. In the inner selection on 4, the values 1 and
// 2 fail and the range 2 TO 4 matches. In Fact the CASE value is Fact(n - 1) * 0 + n, which equals
// n, so the branch is taken after a full recursive call, and Fact(6) is 720.
TEST(Selections, ASelectionInAFunctionCalledFromACaseValueLeavesTheOuterOneAlone) {
    ExpectOutput(R"(
FUNCTION One() AS LONG
  SELECT CASE 5
  CASE 5
    One = 1
  END SELECT
END FUNCTION
FUNCTION Name$(n AS LONG)
  SELECT CASE n
  CASE 1: Name$ = "one"
  CASE 2: Name$ = "two"
  CASE ELSE: Name$ = "many"
  END SELECT
END FUNCTION
FUNCTION Fact(n AS LONG) AS LONG
  SELECT CASE n
  CASE IS < 2
    Fact = 1
  CASE Fact(n - 1) * 0 + n   ' a recursive call in a CASE value
    Fact = n * Fact(n - 1)
  END SELECT
END FUNCTION
DIM s AS STRING
SELECT CASE 3
CASE One()
  PRINT "one"
CASE 3
  PRINT "three"
END SELECT
SELECT CASE "two"
CASE Name$(1): PRINT "wrong"
CASE Name$(2)
  SELECT CASE 4
  CASE One(), One() + 1
    PRINT "inner wrong"
  CASE 2 TO One() + 3
    PRINT "inner"
  END SELECT
  PRINT "two"
END SELECT
PRINT Fact(6)
)",
                 "three\ninner\ntwo\n720\n", "selections");
}

// A variable, or an array element such as a(2), receives the final value of the VARIANT parameter,
// also when the call stands inside a condition or a loop limit. WHILE Bump(n) < 1000 takes n from
// 1 to 10, 100 and 1000. The limit Bump(n) is evaluated once, turning 2 into 20, so i ends at 21.
// Nodes 4 counts 1 + 2 + 4 + 8 + 16 = 31, and sets total before recursing, so the old value of n
// does not matter.
TEST(VariantParameters, VariablesGetTheirValuesBack) {
    ExpectOutput(R"(
SUB Inc(x AS VARIANT)
  x = x + 1
END SUB
SUB Greet(s AS VARIANT)
  s = "hello " + s
END SUB
FUNCTION Bump(x AS VARIANT) AS LONG
  x = x * 10
  Bump = x
END FUNCTION
' the nodes of a full binary tree: each level gives its count back through
' the same two calls, which recursion reaches again while they are running
SUB Nodes(depth AS LONG, total AS VARIANT)
  DIM left AS LONG, right AS LONG
  total = 1
  IF depth = 0 THEN EXIT SUB
  Nodes depth - 1, left
  Nodes depth - 1, right
  total = total + left + right
END SUB
DIM n AS LONG, name AS STRING, a(3) AS INTEGER, i AS LONG
n = 5
Inc n
Inc n
PRINT n
name = "Ada"
Greet name
PRINT name
a(2) = 7
Inc a(2)
PRINT a(2)
Inc n + 100                   ' an expression passes a copy
PRINT n
IF Bump(n) = 70 THEN PRINT "seventy"; n
n = 1
WHILE Bump(n) < 1000: WEND
PRINT n
n = 2
FOR i = 1 TO Bump(n)
NEXT
PRINT i; " "; n
Nodes 4, n
PRINT n
)",
                 "7\nhello Ada\n8\n7\nseventy70\n1000\n21 20\n31\n", "variant parameters");
}

// Total gives 5 + 6 + 7 + 8 = 26 for both spellings. The 0 after Zero a() shows that the procedure
// worked on the caller's array and not on a copy. The loops take their bounds from the array
// passed in, here 1 to 4.
TEST(WholeArrays, PassedWithEmptyParenthesesOrByName) {
    ExpectOutput(R"(
SUB Zero(v() AS LONG)
  DIM i AS LONG
  FOR i = LBOUND(v) TO UBOUND(v): v(i) = 0: NEXT
END SUB
FUNCTION Total(v() AS LONG) AS LONG
  DIM i AS LONG
  FOR i = LBOUND(v) TO UBOUND(v): Total = Total + v(i): NEXT
END FUNCTION
DIM a(1 TO 4) AS LONG
FILLARRAY a, 5, 6, 7, 8
PRINT Total(a()); " "; Total(a)
Zero a()
PRINT Total(a())
)",
                 "26 26\n0\n", "whole arrays");
}

// The first READ takes 1. Without the RESTORE in the procedure the next READ would take 2; with
// it, reading continues at the label and b becomes 30.
TEST(Data, RestoreToAModuleLabelFromAProcedure) {
    ExpectOutput(R"(
DATA 1, 2
Second:
DATA 30, 40
SUB Again()
  RESTORE Second
END SUB
DIM a AS LONG, b AS LONG
READ a
Again
READ b
PRINT a; " "; b
)",
                 "1 30\n", "restore");
}

// SORT touches just the named range: sorting w(1) TO w(3) leaves 9 3 4 in place. The value 65535
// sorts above 2, so WORD elements compare as unsigned numbers. The extra argument 1 sorts
// downwards. "Banana" comes first because capitals sort before small letters. FILLARRAY d sets
// three elements, and d(3) still prints 0.
TEST(Arrays, SortAndFillArray) {
    ExpectOutput(R"(
DIM w(1 TO 6) AS WORD, s(3) AS STRING, d(4) AS DOUBLE, i AS LONG
FILLARRAY w, 1, 65535, 2, 9, 3, 4
SORT w(1) TO w(3)
FOR i = 1 TO 6: PRINT w(i); " ";: NEXT
PRINT
SORT w(2) TO w(6), 1
FOR i = 1 TO 6: PRINT w(i); " ";: NEXT
PRINT
FILLARRAY s, "pear", "apple", "fig", "Banana"
SORT s(0) TO s(3)
PRINT s(0); ","; s(1); ","; s(2); ","; s(3)
FILLARRAY d, 2.5, -1, 0
SORT d(0) TO d(2)
PRINT d(0); " "; d(1); " "; d(2); " "; d(3)
)",
                 "1 2 65535 9 3 4 \n1 65535 9 4 3 2 \nBanana,apple,fig,pear\n-1 0 2.500000000 0\n", "sort");
    // Both faults are in one program on purpose: the compiler must go on after the SORT error and
    // report the FILLARRAY error as well.
    Ran r = CompileAndRun("DIM a(3) AS LONG, b(3) AS LONG\nSORT a(0) TO b(3)\nFILLARRAY a\n");
    EXPECT_FALSE(r.compiled);
    EXPECT_NE(r.errors.find("both ends must name 'A'"), std::string::npos) << r.errors;
    EXPECT_NE(r.errors.find("FILLARRAY needs values"), std::string::npos) << r.errors;
}

// NEXT k, j closes the inner loop, then the one around it, as two NEXT
// statements would: on separate lines, on one line, in a procedure, with
// EXIT FOR and a GOTO past the inner loops to a label in the outer one.
TEST(Loops, OneNextClosesSeveralLoops) {
    // After the first loops the counters stand one past their limits, hence 343 for i, j and k. In
    // Walk, EXIT FOR leaves only the b loop, so the shared NEXT still advances a: 11, then 21 and
    // 22. At a = 3 the GOTO leaves both loops, and "done" is never printed.
    ExpectOutput(R"(
DIM i AS LONG, j AS LONG, k AS LONG, t AS STRING
FOR i = 1 TO 2
  FOR j = 1 TO 3
    FOR k = 1 TO 2
      t = t + STR$(i * 100 + j * 10 + k) + " "
    NEXT k, j
  t = t + "/ "
NEXT i
PRINT t; i; j; k
FOR i = 1 TO 2: FOR j = 5 TO 6: PRINT i * 10 + j; " ";: NEXT j, i
PRINT
Walk 3
END
SUB Walk(n AS LONG)
  DIM a AS LONG, b AS LONG
  FOR a = 1 TO n
    FOR b = 1 TO n
      IF b > a THEN EXIT FOR
      IF a = 3 THEN GOTO Skip
      PRINT a; b; " ";
    NEXT b, a
  PRINT "done"
  EXIT SUB
Skip:
  PRINT "skip at"; a; b
END SUB
)",
                 "111 112 121 122 131 132 / 211 212 221 222 231 232 / 343\n15 16 25 26 \n11 21 22 skip at31\n",
                 "next list");
}

// A SINGLE parameter holds what a SINGLE variable would: the argument
// rounded to single precision, and so does every value assigned to it;
// by direct calls, in expressions, through a procedure address, and in
// recursion. A DOUBLE parameter keeps the whole double.
TEST(SingleParameters, RoundLikeSingleVariables) {
    // A true comparison prints -1 and a false one 0. In Check, x = s and y = d hold, but x = y
    // does not, because 0.1 rounded to SINGLE differs from the DOUBLE; that gives -1-10. Check
    // puts s back to 0.1 at its end, which the later calls of Same rely on. Third rounds at each
    // level of recursion, so it equals s, which was divided in two rounded steps, and not the
    // double 1 / 9.
    ExpectOutput(R"(
DIM s AS SINGLE, d AS DOUBLE
s = 0.1
d = 0.1
SUB Check(x AS SINGLE, y AS DOUBLE)
  PRINT x = s; y = d; x = y;
  x = 1 / 3
  s = 1 / 3
  PRINT x = s; x = 1 / 3
  s = 0.1
END SUB
FUNCTION Same(x AS SINGLE) AS LONG
  Same = (x = s)
END FUNCTION
FUNCTION Third(x AS SINGLE, depth AS LONG) AS DOUBLE
  IF depth = 0 THEN Third = x: EXIT FUNCTION
  Third = Third(x / 3, depth - 1)
END FUNCTION
Check 0.1, 0.1
PRINT Same(d); Same(0.1 + 0); CALLFUNC(ADDRESSOF Same, d)
CALLADDRESS ADDRESSOF Check, d, d
s = 1
s = s / 3: s = s / 3
PRINT Third(1, 2) = s; Third(1, 2) = 1 / 9
)",
                 "-1-10-10\n-1-1-1\n-1-10-10\n-10\n", "single parameters");
}

std::string Repeat(const std::string& part, int n) {
    std::string s;
    for (int k = 0; k < n; ++k) s += part;
    return s;
}

// The compiler walks statements and expressions recursively: nesting up to
// the limits compiles and runs, deeper nesting (typed, generated or
// garbled) is refused with its place instead of exhausting the stack.
TEST(Nesting, DeepButBoundedProgramsRunAndDeeperOnesAreRefused) {
    std::string fors = "DIM c AS LONG\n";
    for (int k = 0; k < 127; ++k) fors += "DIM i" + std::to_string(k) + " AS LONG\n";
    // The three outermost loops run twice and the others once, so the innermost statement runs 2 *
    // 2 * 2 = 8 times. A loop record lost or mixed up at this depth would change that count.
    for (int k = 0; k < 127; ++k) fors += "FOR i" + std::to_string(k) + " = 1 TO " + (k < 3 ? "2" : "1") + "\n";
    fors += "c = c + 1\n" + Repeat("NEXT\n", 127) + "PRINT c\n";
    ExpectOutput(fors, "8\n", "127 nested FOR loops");
    ExpectOutput("PRINT " + Repeat("(", 255) + "7" + Repeat(")", 255) + "\n", "7\n", "255 parentheses");
    // A flat chain of operators counts towards the nesting limit too, although it has no
    // parentheses; the refused cases below include the same chain made longer.
    ExpectOutput("PRINT " + Repeat("1+", 255) + "1\n", "256\n", "a chain of 255 operators");
    ExpectOutput("PRINT " + Repeat("(2+", 120) + "1" + Repeat(")", 120) + "\n", "241\n", "nested to the right");
    // An odd number of minus signs leaves -1 and an even number of NOTs leaves 0; printed without
    // a space they read "-10".
    ExpectOutput("PRINT " + Repeat("-", 255) + "1; " + Repeat("NOT ", 254) + "0\n", "-10\n", "signs and NOT");
    ExpectOutput("IF 1 THEN " + Repeat("IF 1 THEN ", 126) + "PRINT \"in\"\n", "in\n", "127 one-line IFs");

    struct Case {
        std::string src, message;
    };
    const std::string expr = "the expression is nested too deeply", blocks = "blocks are nested too deeply";
    // The positions pin down where each limit lies. For the parentheses, column 263 is the 257th
    // "(" after the six characters of "PRINT ", one more than the deepest accepted by the parser.
    // For the one-line IFs, each is ten characters long, so column 1281 is the start of the 129th.
    // Changing a limit in the compiler means working these numbers out again.
    const Case cases[] = {
        {"PRINT " + Repeat("(", 100000) + "1" + Repeat(")", 100000) + "\n", "t.bas:1:263: error: " + expr},
        {"PRINT " + Repeat("-", 100000) + "1\n", "t.bas:1:262: error: " + expr},
        {"PRINT " + Repeat("NOT ", 100000) + "1\n", "t.bas:1:1027: error: " + expr},
        {"PRINT " + Repeat("1+", 100000) + "1\n", "t.bas:1:518: error: " + expr},
        {"PRINT \"a\"" + Repeat(" + \"b\"", 50000) + "\n", "t.bas:1:1541: error: " + expr},
        {"PRINT " + Repeat("2^", 50000) + "1\n", "t.bas:1:518: error: " + expr},
        {"PRINT " + Repeat("ABS(", 20000) + "1" + Repeat(")", 20000) + "\n", "t.bas:1:1031: error: " + expr},
        {"DIM s AS STRING\nPRINT s" + Repeat("[1]", 20000) + "\n", "t.bas:2:773: error: " + expr},
        {Repeat("IF 1 THEN\n", 20000) + Repeat("END IF\n", 20000), "t.bas:129:1: error: " + blocks},
        {"IF 1 THEN " + Repeat("IF 1 THEN ", 20000) + "PRINT 1\n", "t.bas:1:1281: error: " + blocks},
        {"SUB S\n" + Repeat("DO\n", 5000) + Repeat("LOOP\n", 5000) + "END SUB\n", "t.bas:129:1: error: " + blocks},
    };
    for (const Case& c : cases) {
        tarnc::CompileResult r = tarnc::Compile(c.src, "t.bas");
        // The sources run to many thousands of characters, so a failure shows only the first 40.
        EXPECT_FALSE(r.ok()) << c.src.substr(0, 40);
        EXPECT_NE(r.errors.find(c.message), std::string::npos) << c.src.substr(0, 40) << "\n" << r.errors;
        // one fault, one message: the statements of the deep part add none
        EXPECT_EQ(r.errorCount, 1) << c.src.substr(0, 40) << "\n" << r.errors;
    }
}

} // namespace
} // namespace tarn

namespace tarn {
namespace {

// The statement budget stops a run in the main program and inside called
// functions alike, and a program that ends within its budget runs to the end.
TEST(StepBudget, StopsARunThatGoesPastIt) {
    // Twice(i) MOD 7 adds 21 over every seven rounds. The 300000 rounds are 42857 full groups,
    // 899997 in all, and one more round that adds 2, which makes the expected 899999.
    const std::string src =
        "FUNCTION Twice(n AS LONG) AS LONG\n"
        "  Twice = n + n\n"
        "END FUNCTION\n"
        "DIM i AS LONG, s AS LONG\n"
        "FOR i = 1 TO 300000\n"
        "  s = s + Twice(i) MOD 7\n"
        "NEXT\n"
        "PRINT \"done\"; s\n";
    tarnc::CompileResult c = tarnc::Compile(src, "t.bas");
    ASSERT_TRUE(c.ok()) << c.errors;
    // A budget of 0 means no limit. 600000 allows just two steps for each of the 300000 rounds and
    // must run out, while 10000000 leaves room for the whole program.
    struct Case {
        uint64_t budget;
        bool stops;
    } cases[] = {{0, false}, {5000, true}, {600000, true}, {10000000, false}};
    for (const Case& k : cases) {
        test::RunResult r = test::RunImage(c.image, {}, [&](Runtime& rt) { rt.stepBudget = k.budget; });
        if (k.stops) {
            EXPECT_NE(r.exitCode, 0) << k.budget;
            EXPECT_NE(r.err.find("Step budget exhausted"), std::string::npos) << k.budget << ": " << r.err;
            // The PRINT is the last statement, so its absence shows that the run really stopped
            // early and did not merely report the error at the end.
            EXPECT_EQ(r.out.find("done"), std::string::npos) << k.budget;
        } else {
            EXPECT_EQ(r.exitCode, 0) << k.budget << ": " << r.err;
            EXPECT_EQ(r.out, "done899999\n") << k.budget;
        }
    }
}

} // namespace
} // namespace tarn
