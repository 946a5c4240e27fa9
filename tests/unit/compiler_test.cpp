// Compiler: exact bytes of representative constructs, evaluator stack limits,
// and error messages with their positions.
#include "tools/disassembler/disasm.h"
#include "tools/tarnc/compiler.h"

#include "engine/codes/builtins.h"
#include "engine/codes/opcodes.h"
#include "engine/codes/tokens.h"
#include "engine/codes/types.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>

namespace {

using namespace tarn;
using Bytes = std::vector<uint8_t>;

// Uses EXPECT because gtest's ASSERT macros need a function returning void. After a compile error
// the test therefore goes on with whatever image came back, and the compiler's messages are in the
// failure text. The name t.bas is the prefix of each reported position.
Bytes CompileOk(const std::string& src) {
    tarnc::CompileResult r = tarnc::Compile(src, "t.bas");
    EXPECT_TRUE(r.ok()) << r.errors;
    return r.image;
}

// Compiles and then disassembles, so a test can look for readable fragments instead of bytes.
// Requiring zero problems means that the disassembler must also accept the rest of the image, not
// just the fragment a test searches for.
std::string Listing(const std::string& src) {
    Bytes img = CompileOk(src);
    iw::DisasmResult d = iw::Disassemble(img);
    EXPECT_EQ(d.problems, 0) << d.listing;
    return d.listing;
}

// The main stream: everything after the DATA block.
Bytes MainStream(const Bytes& img) {
    // The walk relies on the block order: procedures, then resources, then DATA, then the main
    // stream. Each block starts with a tag byte and a four-byte length, low byte first.
    size_t pos = 0;
    auto len = [&](size_t at) {
        uint32_t v = 0;
        // The cast comes before the shift because a plain byte would be promoted to a signed int,
        // and a top byte of 0x80 or more shifted by 24 would reach the sign bit.
        for (int i = 0; i < 4; ++i) v |= static_cast<uint32_t>(img[at + i]) << (8 * i);
        return v;
    };
    while (pos < img.size() && img[pos] == kTagProcedure) pos = pos + 1 + len(pos + 1);
    while (pos < img.size() && img[pos] == kTagResource) pos = pos + 5 + len(pos + 1);
    // The DATA block is skipped without a look at its tag, since it is written even when empty.
    // Its length counts its own four bytes, as a procedure's does, while a resource's length does
    // not, hence the 5 above. With a procedure of length 28 at 0, DATA starts at 29; its length of
    // 4 puts the main stream at 34.
    pos = pos + 1 + len(pos + 1);
    return Bytes(img.begin() + static_cast<std::ptrdiff_t>(pos), img.end());
}

Bytes Cat(std::initializer_list<Bytes> parts) {
    Bytes out;
    for (const Bytes& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}

// Stands at the front of the main stream, before the bytes of the program's own DIM. The two
// differ in the third byte: 1 here, 0 in the DIM.
const Bytes kGrowDouble0 = {0, kSubDim, 1, 1, kDouble, 0, 0};  // prologue: global DOUBLE store holds index 0

// In the bytes, 2 opens a literal and 0x0B ends an expression. 1.5 fits a SINGLE exactly, so it
// takes four bytes (0x3FC00000, low byte first) even for a DOUBLE target. Left-out operands are
// filled in: MID$ gets the length 0x7FFFFFFF, INSTR a third operand of 32. Jump distances count
// from the end of the statement: NEXT is 6 bytes long, so FOR jumps 6 forward past it, and NEXT
// jumps -6 (0xFA, 0xFF, 0xFF, 0xFF) back to the start of the empty body.
TEST(CompilerBytes, RepresentativeStatements) {
    struct Case {
        const char* src;
        Bytes main;
    } cases[] = {
        {"DIM x AS DOUBLE\nx = 1.5\n",
         Cat({kGrowDouble0, {0, kSubDim, 0, 1, kDouble, 0, 0}, {kOpAssign, kDouble, 0, 0, 2, kSingle, 0, 0, 0xC0, 0x3F, 0x0B}})},
        {"PRINT \"a\"; 2\nPRINT\n",
         {0, kSubPrint, 2, 0, 1, 0, 'a', 0x0B, 0x0B,  // "a", no line end
          0, kSubPrint, 2, 1, 2, 0x0B, 0,             // 2, line end
          0, kSubPrint, 0x0B, 0}},                    // bare PRINT
        {"DIM s AS STRING\nPRINT INSTR(s, \"b\")\n",
         {0, kSubDim, 1, 1, kString, 0, 0, 0, kSubDim, 0, 1, kString, 0, 0,
          0, kSubPrint, kTokBuiltin, kFnInstr, kTokVar, kString, 0, 0, 0x0B, 2, 0, 1, 0, 'b', 0x0B,
          2, kShort, 32, 0, 0x0B, 0x0B, 0}},
        {"PRINT MID$(\"abc\", 2)\n",
         {0, kSubPrint, kTokBuiltin, kFnMid, 2, 0, 3, 0, 'a', 'b', 'c', 0x0B, 2, 1, 2, 0x0B,
          2, kInteger, 0xFF, 0xFF, 0xFF, 0x7F, 0x0B, 0x0B, 0}},
        {"DIM i AS INTEGER\nFOR i = 1 TO 3\nNEXT\n",
         {0, kSubDim, 1, 1, kInteger, 0, 0, 0, kSubDim, 0, 1, kInteger, 0, 0,
          0, kSubFor, 1, kInteger, 0, 0, 2, 1, 1, 0x0B, 2, 1, 3, 0x0B, 2, 1, 1, 0x0B, 6, 0, 0, 0,
          0, kSubNext, 0xFA, 0xFF, 0xFF, 0xFF}},
        {"DIM a(1 TO 3, 4) AS LONG\na(2, 0) = 7\n",
         {0, kSubDim, 0, 3, 2, 1, 1, 0x0B, 9, 2, 1, 3, 0x0B, 1, 2, 1, 4, 0x0B, 0, 0x0B, kLong, 0, 0,
          kOpAssignElement, kLong, 0, 0, 2, 2, 1, 2, 0x0B, 2, 1, 0, 0x0B, 2, 1, 7, 0x0B}},
        {"DATA 1\nRESTORE\n", {0, kSubRestore, 0, 0, 0, 0}},
    };
    // Only the main stream is compared, so the DATA case shows RESTORE alone. The source is
    // printed because all the cases share this one line.
    for (const Case& c : cases) EXPECT_EQ(MainStream(CompileOk(c.src)), c.main) << c.src;
}

// Compares the whole image, not just the main stream, because the code of S lies in a procedure
// block ahead of it.
TEST(CompilerBytes, ProcedureLocalsStartAfreshAndCallsCarryAddresses) {
    Bytes img = CompileOk(
        "SUB S(n AS LONG, t AS STRING)\n"
        "  DIM k AS LONG\n"
        "  k = n\n"
        "END SUB\n"
        "S 2, \"x\"\n");
    // The length 28 is its own 4 bytes plus a body of 7 + 8 + 8 + 1. The DATA block is empty, so
    // its length is just 4. The call carries the address 1, 0, 0, 0, which is the position right
    // after the tag of the procedure at 0. A change in the size of any statement in S must be
    // carried into the 28.
    const Bytes expected = {
        0x0A, 28, 0, 0, 0,
        0, kSubDim, 0, 1, kLong, 0, 0,                     // grow the local store of this depth
        kOpAssignLocal, kLong, 0, 0, 2, 1, 0, 0x0B,        // DIM k: k starts at 0 on every entry
        kOpAssignLocal, kLong, 0, 0, kTokParam, kLong, 0, 0x0B,
        kOpEndProc,
        0x1E, 4, 0, 0, 0,
        0, kSubCall, 2, 1, 0, 0, 0, kLong, 2, 1, 2, 0x0B, kString, 2, 0, 1, 0, 'x', 0x0B,
    };
    EXPECT_EQ(img, expected);
}

TEST(CompilerBytes, FunctionResultStartsEmptyAndIsReadBack) {
    std::string l = Listing(
        "FUNCTION F$(n AS LONG) AS STRING\n"
        "  F$ = F$ + STR$(n)\n"
        "END FUNCTION\n"
        "PRINT F$(3)\n");
    // The body reads F$ before anything has been assigned to it, so the compiler has to store an
    // empty string first.
    EXPECT_NE(l.find("SETRESULT {\"\"}"), std::string::npos) << l;
    // Inside its own body, F$ without arguments reads the result so far; it is not a recursive
    // call. Operators are listed after their operands, so ADD comes last.
    EXPECT_NE(l.find("SETRESULT {RESULTVALUE(string) STR$({PARAM LONG@0}) ADD}"), std::string::npos) << l;
    EXPECT_NE(l.find("PRINT {CALLFN STRING @1({3})}"), std::string::npos) << l;
}

TEST(CompilerBytes, FunctionAssigningItsResultFirstNeedsNoStartValue) {
    // Every arm assigns before anything reads the result; the arms that end
    // the body return at once.
    std::string l = Listing(
        "FUNCTION G(n AS LONG) AS DOUBLE\n"
        "  DIM t AS DOUBLE\n"
        "  IF n > 0 THEN\n"
        "    G = 1\n"
        "  ELSE\n"
        "    G = 2\n"
        "  END IF\n"
        "END FUNCTION\n"
        "PRINT G(3)\n");
    // A start value for a numeric function would be listed as a stored 0. The program never
    // assigns 0 itself, so finding one would mean that the start value was written after all.
    EXPECT_EQ(l.find("SETRESULT {0}"), std::string::npos) << l;
    // The IF is the last statement of the body, so the first arm can return where it would
    // otherwise jump over the ELSE arm.
    EXPECT_EQ(l.find("JUMP ->"), std::string::npos) << l;
    EXPECT_NE(l.find("SETRESULT {1}\n"), std::string::npos) << l;
}

TEST(CompilerBytes, VariantsReadAsTextNeedAStringContext) {
    std::string l = Listing(
        "DIM v AS VARIANT, w AS VARIANT, s AS STRING\n"
        "s = v\n"
        "s = \"x\" + v\n"
        "PRINT v + 1\n"
        "w = v\n");
    // Adding the variant to an empty string on the left makes the read a text read. The numeric
    // counterpart, for v + 1, puts a 0 in front in the same way.
    EXPECT_NE(l.find("ASSIGN STRING#0 {\"\" VAR VARIANT#0 ADD}"), std::string::npos) << l;
    // Here the literal "x" already supplies the string context, so no extra empty string is put
    // in.
    EXPECT_NE(l.find("ASSIGN STRING#0 {\"x\" VAR VARIANT#0 ADD}"), std::string::npos) << l;
    // a text variant gives its number only while the value kind is number
    EXPECT_NE(l.find("PRINT {0 VAR VARIANT#0 ADD 1 ADD}"), std::string::npos) << l;
    // a variant copy keeps the kind through a run-time test of VARKIND
    EXPECT_NE(l.find("JUMPIFFALSE {VARKIND(VARIANT#0) 2 EQ}"), std::string::npos) << l;
    // The copy needs two assignments to VARIANT#1, one for each outcome of the kind test: a text
    // read through the empty string and a plain read. Both must be present, since the kind of v is
    // known only at run time.
    EXPECT_NE(l.find("ASSIGN VARIANT#1 {\"\" VAR VARIANT#0 ADD}"), std::string::npos) << l;
    EXPECT_NE(l.find("ASSIGN VARIANT#1 {VAR VARIANT#0}"), std::string::npos) << l;
}

TEST(CompilerBytes, SelectCaseItems) {
    std::string l = Listing(
        "DIM n AS LONG\n"
        "SELECT CASE n\n"
        "CASE 1, 3 TO 5\n"
        "  PRINT 1\n"
        "CASE IS > 9\n"
        "  PRINT 2\n"
        "CASE ELSE\n"
        "  PRINT 3\n"
        "END SELECT\n");
    // IS needs the selector kept in a hidden variable
    EXPECT_NE(l.find("ASSIGN DOUBLE#0 {VAR LONG#0}"), std::string::npos) << l;
    // The selection reads the hidden DOUBLE, not n itself, so the IS test further down can use the
    // same value again.
    EXPECT_NE(l.find("SELECT 0 {VAR DOUBLE#0}"), std::string::npos) << l;
    EXPECT_NE(l.find("CASE [= {1}, {3} TO {5}] else"), std::string::npos) << l;
    // An IS item is written as a complete comparison with the selector as its left operand, unlike
    // the values and ranges, which list only their own bounds.
    EXPECT_NE(l.find("CASE [IS {VAR DOUBLE#0 9 GT}] else"), std::string::npos) << l;
    EXPECT_NE(l.find("ENDSELECT"), std::string::npos) << l;
}

TEST(CompilerBytes, LongStringLiteralsAreJoinedFromPieces) {
    // 5000 characters need two full pieces of 2048 and a rest of 904, so both the splitting and
    // the shorter last piece are exercised.
    std::string text(5000, 'q');
    Bytes main = MainStream(CompileOk("PRINT \"" + text + "\"\n"));
    // PRINT, then LIT 2048, LIT 2048, ADD, LIT 904, ADD
    ASSERT_GT(main.size(), 2u);
    // Skips the two bytes that open the PRINT statement, so the walk starts at the first token of
    // its expression.
    size_t pos = 2;
    std::vector<int> lengths;
    std::vector<uint8_t> ops;
    while (pos < main.size() && main[pos] != 0x0B) {
        if (main[pos] == kTokLit) {
            // A string literal is the token, a type byte, a two-byte length with the low byte
            // first, and then the text. Stepping over 4 + n bytes keeps the loop from reading text
            // as tokens.
            const int n = main[pos + 2] | (main[pos + 3] << 8);
            lengths.push_back(n);
            pos += 4 + static_cast<size_t>(n);
        } else {
            // Every byte that does not open a literal is recorded, so an unexpected token shows up
            // in the comparison below instead of being passed over.
            ops.push_back(main[pos++]);
        }
    }
    EXPECT_EQ(lengths, (std::vector<int>{2048, 2048, 904}));
    EXPECT_EQ(ops, (Bytes{kTokAdd, kTokAdd}));
}

// Evaluates a stream made of number literals, ADD, MUL and NUMBER(...)
// wrappers while checking that no stack ever holds more than 8 entries.
double EvalChecked(const Bytes& b, size_t& pos, int* maxDepth) {
    // Each call has its own stack, so a nested NUMBER(...) starts from empty and adds a single
    // entry to the stack outside it. pos and maxDepth are shared with the nested calls: reading
    // resumes after the inner end byte, and maxDepth keeps the highest level of any one stack, not
    // their sum. The limit of 8 itself is tested by the caller.
    std::vector<double> stack;
    for (;;) {
        // at() throws when the index is past the end, so a stream without its end byte stops the
        // test instead of reading on.
        const uint8_t tok = b.at(pos++);
        if (tok == 0x0B) break;
        if (tok == kTokLit) {
            const uint8_t t = b.at(pos++);
            if (t == kByte) stack.push_back(b.at(pos++));
            else if (t == kShort) {
                // The cast to a signed 16-bit value keeps negative numbers: the bytes 0xFE, 0xFF
                // give -2, not 65534.
                stack.push_back(static_cast<int16_t>(b.at(pos) | (b.at(pos + 1) << 8)));
                pos += 2;
            } else {
                ADD_FAILURE() << "unexpected literal type " << int(t);
                return 0;
            }
        } else if (tok == kTokBuiltin) {
            // gtest evaluates the argument once, so pos moves on by exactly one byte here.
            EXPECT_EQ(b.at(pos++), kFnNumber);
            stack.push_back(EvalChecked(b, pos, maxDepth));
        } else if (tok == kTokAdd || tok == kTokMul) {
            // Has to come before the pop, because back() and pop_back() on an empty vector are
            // undefined.
            if (stack.size() < 2) {
                ADD_FAILURE() << "operator without operands";
                return 0;
            }
            // The right operand is on top. The result then replaces the left one, so an operator
            // lowers the stack by one entry.
            double r = stack.back();
            stack.pop_back();
            stack.back() = tok == kTokAdd ? stack.back() + r : stack.back() * r;
        } else {
            ADD_FAILURE() << "unexpected token " << int(tok);
            return 0;
        }
        *maxDepth = std::max(*maxDepth, static_cast<int>(stack.size()));
    }
    // A well-formed expression leaves exactly one value; more would mean that an operator is
    // lacking.
    EXPECT_EQ(stack.size(), 1u);
    return stack.empty() ? 0 : stack[0];
}

TEST(CompilerBytes, DeepExpressionsStayWithinEightStackEntries) {
    // 1+(2+(3+...(19+20)...)) needs 20 entries if written as one stream
    std::string e = "20";
    double expected = 20;
    // Builds the text from the inside out: "20", then "19+(20)", then "18+(19+(20))". expected
    // grows alongside it to 210, the sum of 1 to 20.
    for (int i = 19; i >= 1; --i) {
        e = std::to_string(i) + "+(" + e + ")";
        expected += i;
    }
    // Uses the deep expression twice, so the second copy is evaluated while the first result is
    // still on the stack. The value is 210 * 2 + 210 = 630.
    e = "(" + e + ")*2+(" + e + ")";
    expected = expected * 3;
    Bytes main = MainStream(CompileOk("PRINT " + e + "\n"));
    size_t pos = 2;
    int depth = 0;
    // Exact comparison of doubles is fine here, as all the values are small whole numbers.
    EXPECT_EQ(EvalChecked(main, pos, &depth), expected);
    EXPECT_LE(depth, 8);
    // Guards against a test that shows nothing: if the whole expression came out as one literal,
    // the depth would be 1 and the limit above would hold trivially.
    EXPECT_GT(depth, 1);
}

TEST(CompilerBytes, RecordsAndDll) {
    std::string l = Listing(
        "TYPE T\n  a AS BYTE\n  s AS STRING * 3\n  v(1 TO 4) AS INTEGER\nEND TYPE\n"
        "DIM r AS T, rs(2) AS T\n"
        "r.s = \"xy\": r.v(2) = 5\n"
        "rs(1) = r\n"
        "PRINT rs(1).v(2); LEN(r)\n"
        "DECLARE FUNCTION Tick LIB \"libc.so.6\" ALIAS \"clock\" () AS LONG\n"
        "PRINT Tick()\n"
        "DECLARE SUB Beep LIB \"x.so\" (f AS LONG, s AS STRING)\n"
        "Beep 1, \"a\"\n");
    EXPECT_NE(l.find("DECLARE keep=0 REC#0 {BYTE, FIXEDSTRING*{3}, INTEGER()({1} TO {4}) in array #0}"), std::string::npos) << l;
    EXPECT_NE(l.find("in array #1}"), std::string::npos) << l;  // each record has its own field array
    // Fields are numbered from 0, so v, the third field of T, is field2.
    EXPECT_NE(l.find("ASSIGNFIELD REC#0.field2:INTEGER()({2}) = {5}"), std::string::npos) << l;
    // Single records and record arrays are numbered separately: r is REC#0 and rs is REC()#0.
    // Assigning a whole record is one copy statement, not one assignment per field.
    EXPECT_NE(l.find("COPYRECORDELEMENT REC()#0({1}) from REC#0"), std::string::npos) << l;
    EXPECT_NE(l.find("ELEMFIELD REC()#0({1}).field2:INTEGER()({2})"), std::string::npos) << l;
    EXPECT_NE(l.find("RECSIZE REC#0"), std::string::npos) << l;
    // The ALIAS name "clock" is what gets written; Tick serves only within the source.
    EXPECT_NE(l.find("DLLFN LONG \"libc.so.6\".\"clock\" returns LONG ()"), std::string::npos) << l;
    // without ALIAS the routine keeps the spelling of its declaration
    EXPECT_NE(l.find("CALLDLL \"x.so\".\"Beep\" (LONG {1}, STRING {\"a\"})"), std::string::npos) << l;
}

// ---------------------------------------------------------------- errors

TEST(CompilerListing, TextSearchesListAllThreeOperands) {
    // Without a start position the search gets 32 as its third operand. With one, as in INSTR(2,
    // s, "c"), the position comes first and no 32 is added.
    const std::string l = Listing("DIM s AS STRING\nPRINT INSTR(s, \"b\"); INSTR(2, s, \"c\"); LASTPOS(s, \"d\")\n");
    for (const char* part : {"INSTR({VAR STRING#0}, {\"b\"}, {32})", "INSTR({2}, {VAR STRING#0}, {\"c\"})",
                             "LASTPOS({VAR STRING#0}, {\"d\"}, {32})"})
        EXPECT_NE(l.find(part), std::string::npos) << part << "\n" << l;
}

TEST(CompilerListing, NumbersBeyondWholeDigitsListInFull) {
    // whole numbers beyond 1E15 and the largest doubles are listed as
    // floating numbers (the listing once converted them to a 64-bit integer first)
    const std::string l = Listing("DIM d AS DOUBLE\nd = 7.7E69: d = -1E300: d = 123456789012345678: d = 1E15: d = 999999999999999\n");
    // The last two values sit on either side of the limit: 999999999999999 is still listed digit
    // by digit, while 1E15 already takes the floating form. A negative constant is listed as its
    // positive value followed by NEG.
    for (const char* part : {"{7.7e+69}", "{1e+300 NEG}", "{1.2345678901234568e+17}", "{1e+15}", "{999999999999999}"})
        EXPECT_NE(l.find(part), std::string::npos) << part << "\n" << l;
}

TEST(CompilerErrors, ATypeBlockCutByAnElseEnds) {
    // ELSE ends a statement inside a single-line IF, so a TYPE, SUB, loop or
    // selection opened before it never ends: the compiler must report and
    // stop, not loop.
    for (const char* src : {"IF 1 THEN TYPE ELSE\n", "IF 1 THEN TYPE T ELSE\nEND TYPE\n",
                            "IF 1 THEN SUB S: DATA ELSE\nEND SUB\n",
                            // loops and selections left open before the line's ELSE
                            "DIM a AS LONG\nIF a THEN SELECT CASE a: CASE 1: PRINT 1 ELSE PRINT 2\nPRINT 3\n",
                            "DIM a AS LONG, i AS LONG\nIF a THEN FOR i = 1 TO 2: PRINT i ELSE PRINT 2\nPRINT 3\n",
                            "DIM a AS LONG\nIF a THEN DO: PRINT 1 ELSE PRINT 2\nPRINT 3\n",
                            "DIM a AS LONG\nIF a THEN WHILE a: PRINT 1 ELSE PRINT 2\nPRINT 3\n"}) {
        tarnc::CompileResult r = tarnc::Compile(src, "t.bas");
        EXPECT_FALSE(r.ok()) << src;
        // the line of the IF is named
        EXPECT_NE(r.errors.find(std::string("t.bas:") + (src[0] == 'I' ? "1:" : "2:")), std::string::npos) << r.errors;
    }
}

// Positions are line:column, both counted from 1. An error in a computation points at the
// operator, as 2:13 does for the slash in CONST Q = 1 / Z. A block never closed is reported where
// the source ends, so two lines of text give 3:1. Names appear in upper case however they were
// typed.
TEST(CompilerErrors, MessagesCarryPositions) {
    struct Case {
        const char* src;
        const char* error;
    } cases[] = {
        {"DIM a AS LONG\na = \"x\"\n", "t.bas:2:5: error: expected a number, not a string (convert with VAL)"},
        {"PRINT y\n", "t.bas:1:7: error: unknown name 'Y'"},
        {"x = 1\nDIM x AS LONG\n", "t.bas:1:1: error: 'X' is used before its DIM"},
        {"FOR i = 1 TO 2\nPRINT i\n", "t.bas:3:1: error: missing NEXT for the FOR at line 1"},
        {"IF 1 THEN\nPRINT 1\n", "t.bas:3:1: error: missing END IF for the block opened at line 1"},
        {"GOTO there\n", "t.bas:1:1: error: label 'THERE' is not defined in the main program"},
        {"PRINT LEFT$(\"a\")\n", "t.bas:1:7: error: LEFT$ takes 2 arguments"},
        {"SUB P(n AS LONG)\nEND SUB\nP 1, 2\n", "t.bas:3:1: error: 'P' takes 1 argument, not 2"},
        {"SUB P(BYREF n AS LONG)\nEND SUB\n", "t.bas:1:13: error: numbers and strings are passed by value"},
        {"EXIT FOR\n", "t.bas:1:1: error: EXIT FOR outside a FOR loop"},
        {"DIM s AS STRING\nPRINT s * 2\n", "t.bas:2:9: error: this operator needs numbers, not strings"},
        {"DIM s AS STRING\nPRINT s + 1\n", "t.bas:2:9: error: cannot mix a string and a number"},
        {"PRINT \"abc\n", "t.bas:1:7: error: string literal has no closing quote"},
        {"DIM a(2) AS LONG\nPRINT a(1, 2)\n", "t.bas:2:7: error: 'A' has 1 dimension"},
        {"TYPE T\n  s AS STRING\nEND TYPE\n", "t.bas:2:3: error: record fields hold bytes: use STRING * n for text"},
        {"DIM LEN AS LONG\n", "t.bas:1:5: error: 'LEN' is the name of a built-in function"},
        // a whole-number counter never moves by a fraction (STEP 0.5 looped for ever)
        {"DIM i AS LONG\nFOR i = 1 TO 3 STEP 0.5: NEXT\n",
         "t.bas:2:21: error: STEP 0.5 has a fraction, but the counter I is LONG and keeps whole numbers only"},
        {"CONST HALF = 0.5\nDIM b AS BYTE\nFOR b = 9 TO 1 STEP -HALF * 3\nNEXT\n",
         "t.bas:3:27: error: STEP -1.5 has a fraction, but the counter B is BYTE"},
        // one NEXT closing several loops names them innermost first
        {"DIM i AS LONG, j AS LONG\nFOR i = 1 TO 2\nFOR j = 1 TO 2\nNEXT i, j\n",
         "t.bas:4:6: error: NEXT I does not match FOR J"},
        {"DIM i AS LONG, j AS LONG\nFOR i = 1 TO 2\nFOR j = 1 TO 2\nNEXT i, j\n",
         "t.bas:4:9: error: NEXT J does not match FOR I"},
        {"DIM i AS LONG, j AS LONG\nFOR j = 1 TO 2\nNEXT j, i\n",
         "t.bas:3:9: error: NEXT I: no FOR loop is open around the one closed before it"},
        {"DIM i AS LONG, j AS LONG\nFOR i = 1 TO 2\nWHILE 1\nFOR j = 1 TO 2\nNEXT j, i\nWEND\nNEXT\n",
         "t.bas:5:9: error: NEXT I: no FOR loop is open around the one closed before it: the block open here "
         "ends with WEND"},
        {"DIM i AS LONG, j AS LONG\nFOR i = 1 TO 2\nIF i THEN FOR j = 1 TO 2: NEXT j, i\nNEXT\n",
         "t.bas:3:35: error: NEXT I inside a one-line IF cannot close a loop opened before it"},
        {"DIM j AS LONG\nFOR j = 1 TO 2\nNEXT j,\n",
         "t.bas:3:8: error: expected the counter of an enclosing FOR after the comma"},
        // a constant the runtime could not compute is refused at its operator
        {"CONST BIG = 2 ^ 2000\n", "t.bas:1:15: error: this constant cannot be computed: the result of ^ overflows"},
        {"CONST Z = 0\nCONST Q = 1 / Z\n", "t.bas:2:13: error: this constant cannot be computed: division by zero"},
        {"CONST Q = 1E200 * -1E200\n", "t.bas:1:17: error: this constant cannot be computed: the result of * overflows"},
        {"CONST Q = 2 + 0 / 0\n", "t.bas:1:17: error: this constant cannot be computed: 0 / 0 is not a number"},
        {"CONST Q = (-8) ^ 0.5\n", "t.bas:1:16: error: this constant cannot be computed: the result of ^ is not a number"},
        {"CONST Q = 3E9 OR 1\n", "t.bas:1:15: error: this constant cannot be computed: OR needs whole numbers"},
        {"CONST Q = NOT -3E9\n", "t.bas:1:11: error: this constant cannot be computed: NOT needs a whole number"},
        {"DATA 1, 1E300 * 1E300\n", "t.bas:1:15: error: this constant cannot be computed: the result of * overflows"},
        {"TYPE T\n  s AS STRING * (4 / 0)\nEND TYPE\n",
         "t.bas:2:20: error: this constant cannot be computed: division by zero"},
    };
    for (const Case& c : cases) {
        tarnc::CompileResult r = tarnc::Compile(c.src, "t.bas");
        EXPECT_FALSE(r.ok()) << c.src;
        // A search, not an equality test, so a program may produce further messages, and an
        // expected text may stop early, as the one for the BYTE counter does.
        EXPECT_NE(r.errors.find(c.error), std::string::npos) << "source:\n" << c.src << "\nwant: " << c.error
                                                             << "\ngot:\n" << r.errors;
    }
}

// A bare array name is a value nowhere but as the argument of an array
// parameter (or LBOUND, UBOUND and the like). Operators, selectors and the
// argument lists of FMT$, IIF and variable or computed calls once took it
// without a word and wrote an image with a missing operand; given to a record
// parameter inside an operator it crashed the code generator (found by the
// compiler fuzzer).
TEST(CompilerErrors, AWholeArrayWhereAValueIsNeeded) {
    // The line under test follows these eight, so each expected position starts with 9. Adding or
    // removing a line here shifts all of them.
    const std::string decls =
        "TYPE T\n  a AS LONG\nEND TYPE\nDIM s(1 TO 2) AS T, n(3) AS LONG, z AS DOUBLE\n"
        "SUB D(x AS T)\nEND SUB\nFUNCTION V(...) AS LONG\nEND FUNCTION\n";  // 8 lines
    struct Case {
        const char* line;
        const char* where;
    } cases[] = {
        {"D s / 3", "9:3"},
        {"PRINT n / 3", "9:7"},
        {"z = 1 + n", "9:9"},
        {"SELECT CASE n: CASE 1: END SELECT", "9:13"},
        {"PRINT FMT$(\"%d\", n)", "9:18"},
        {"PRINT V(1, n)", "9:12"},
        {"V n", "9:3"},
        {"PRINT CALLFUNC(ADDRESSOF V, n)", "9:29"},
        {"PRINT IIF(1, 2, n)", "9:17"},
    };
    // Each line is compiled in a program of its own, so an error in one case cannot hide or cause
    // one in another.
    for (const Case& c : cases) {
        tarnc::CompileResult r = tarnc::Compile(decls + c.line + "\n", "t.bas");
        EXPECT_FALSE(r.ok()) << c.line;
        const std::string want = std::string("t.bas:") + c.where + ": error: an array needs its subscripts here";
        EXPECT_NE(r.errors.find(want), std::string::npos) << c.line << "\nwant: " << want << "\ngot:\n" << r.errors;
    }
    // where an array is meant, it still goes
    EXPECT_TRUE(tarnc::Compile(decls + "PRINT UBOUND(n) + LBOUND(n); V(1, n(1))\n", "t.bas").ok());
}

TEST(CompilerErrors, SeveralErrorsInOneRunInSourceOrder) {
    tarnc::CompileResult r = tarnc::Compile(
        "DIM a AS LONG\n"
        "a = \"x\"\n"
        "PRINT (1 +\n"
        "b = 2\n"
        "a = 3\n",
        "t.bas");
    // The three are the string given to a number, the unfinished parenthesis and the unknown B.
    // The valid last line must add none, which shows that the compiler finds its footing again
    // after each error.
    EXPECT_EQ(r.errorCount, 3) << r.errors;
    const size_t e1 = r.errors.find("t.bas:2:");
    const size_t e2 = r.errors.find("t.bas:3:");
    const size_t e3 = r.errors.find("t.bas:4:1: error: unknown name 'B'");
    // These checks must accompany the order checks: npos is the largest size_t, so if the last
    // message were absent, e2 < e3 would still hold.
    EXPECT_NE(e1, std::string::npos) << r.errors;
    EXPECT_NE(e2, std::string::npos) << r.errors;
    EXPECT_NE(e3, std::string::npos) << r.errors;
    EXPECT_LT(e1, e2);
    EXPECT_LT(e2, e3);
}

} // namespace
