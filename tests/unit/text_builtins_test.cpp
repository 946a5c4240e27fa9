// String built-ins and the number <-> text built-ins, run through the
// evaluator on hand-built expression streams.
#include "engine/codes/opcodes.h"
#include "engine/expressions/format.h"
#include "support/builtin_calls.h"
#include "support/run_image.h"

#include <gtest/gtest.h>

#include <random>

namespace tarn {
namespace {

using test::Call;
using test::Dummy32;
using test::Eval;
using test::EvalError;
using test::EvalNumber;
using test::EvalText;
using test::Expr;
using test::Num;
using test::Op;
using test::Raw;
using test::Seq;
using test::Str;

// An expression stream and the text it must evaluate to.
struct TextCase {
    Expr expr;
    std::string expected;
};

// The result is compared exactly, without a tolerance, so expected values should be ones a double
// holds exactly.
struct NumberCase {
    Expr expr;
    double expected;
};

void CheckTexts(const std::vector<TextCase>& cases) {
    // The index is reported because the expressions are bare token bytes and would not identify
    // the failing case.
    for (size_t i = 0; i < cases.size(); ++i)
        EXPECT_EQ(EvalText(cases[i].expr), cases[i].expected) << "case " << i;
}

void CheckNumbers(const std::vector<NumberCase>& cases) {
    for (size_t i = 0; i < cases.size(); ++i)
        EXPECT_EQ(EvalNumber(cases[i].expr), cases[i].expected) << "case " << i;
}

// FMT$: the format, then (separator 1, argument) pairs, then the list end.
Expr FmtCall(const Expr& format, std::initializer_list<Expr> args) {
    Expr e{{kTokBuiltin, kFnFmt}};
    e.bytes.insert(e.bytes.end(), format.bytes.begin(), format.bytes.end());
    // The format and each argument are closed by their own end token. A further end token,
    // standing where a separator could come, closes the list, so a call without arguments ends in
    // two of them.
    e.bytes.push_back(kTokEnd);
    for (const Expr& a : args) {
        e.bytes.push_back(1);
        e.bytes.insert(e.bytes.end(), a.bytes.begin(), a.bytes.end());
        e.bytes.push_back(kTokEnd);
    }
    e.bytes.push_back(kTokEnd);
    return e;
}

// Positions and counts are doubles here so that the cases can pass halves, negative numbers and
// values beyond 32 bits.
Expr Left(std::string_view s, double n) { return Call(kFnLeft, {Str(s), Num(n)}); }
Expr Right(std::string_view s, double n) { return Call(kFnRight, {Str(s), Num(n)}); }
Expr Mid(std::string_view s, double p, double c) { return Call(kFnMid, {Str(s), Num(p), Num(c)}); }

TEST(TextBuiltins, SubstringRuleWithHalvesToEven) {
    // Counts round halves to even: 1.5 gives 2 characters, 0.5 gives none, 2.5 gives 2. A start
    // below 1 is moved to 1 without shortening the count, so Mid of "abcdef" from -5 for 3 is
    // "abc". Counts past the end stop at the end, and the count 2147483647 must not overflow when
    // added to the start.
    CheckTexts({
        {Left("abc", 5), "abc"},
        {Left("abc", -1), ""},
        {Left("abc", 2), "ab"},
        {Left("abc", 1.5), "ab"},
        {Left("abc", 0.5), ""},
        {Right("abc", 2), "bc"},
        {Right("abc", 7), "abc"},
        {Right("abc", 0), ""},
        {Right("abc", -3), ""},
        {Right("abc", 2.5), "bc"},
        {Mid("abcdef", 0, 2), "ab"},
        {Mid("abcdef", -5, 3), "abc"},
        {Mid("abcdef", 5, 10), "ef"},
        {Mid("abcdef", 7, 1), ""},
        {Mid("abcdef", 2, 0), ""},
        {Mid("abcdef", 2, -1), ""},
        {Mid("abc", 1.5, 1), "b"},
        {Mid("abc", 2.5, 1), "b"},
        {Mid("abcdef", 3, 2147483647), "cdef"},  // the count written for an omitted one
        {Mid(std::string_view("a\0b", 3), 2, 2), std::string("\0b", 2)},
    });
    // 3e9 does not fit a signed 32-bit integer, so turning the position into a whole number fails
    // before any text is cut.
    ErrorKind kind{};
    EXPECT_EQ(EvalError(Mid("abc", 3e9, 1), &kind), "Invalid floating point operation");
    EXPECT_EQ(kind, ErrorKind::Arithmetic);
}

TEST(TextBuiltins, CharacterCodesAndLength) {
    // The code is rounded and then reduced to its low 8 bits: 321 is 256 + 65 and gives "A", -1
    // gives byte FF. Both 65.5 and 66.5 round to the even 66, "B".
    CheckTexts({
        {Call(kFnChr, {Num(321)}), "A"},
        {Call(kFnChr, {Num(0)}), std::string(1, '\0')},
        {Call(kFnChr, {Num(-1)}), "\xFF"},
        {Call(kFnChr, {Num(65.5)}), "B"},
        {Call(kFnChr, {Num(66.5)}), "B"},
    });
    // A zero byte counts as a character, and bytes above 127 are read as unsigned, so E4 gives
    // 228. Empty text has the code 0.
    CheckNumbers({
        {Call(kFnLen, {Call(kFnChr, {Num(0)})}), 1},
        {Call(kFnLen, {Str("")}), 0},
        {Call(kFnAsc, {Str("\xE4x")}), 228},
        {Call(kFnAsc, {Str("")}), 0},
    });
}

TEST(TextBuiltins, CaseAndTrimTouchOnlyAsciiLettersAndBlanks) {
    // Bytes above 127 keep their value in both case conversions, and trimming stops at a tab
    // because it removes spaces alone. Some literals are split because a hex escape would
    // otherwise swallow the letters after it that are hex digits too.
    CheckTexts({
        {Call(kFnUcase, {Str("\xE4" "bc")}), "\xE4" "BC"},
        {Call(kFnLcase, {Str("A\xC4Z1")}), "a\xC4z1"},
        {Call(kFnLtrim, {Str("  \tx ")}), "\tx "},
        {Call(kFnRtrim, {Str(" x\t  ")}), " x\t"},
        {Call(kFnLtrim, {Str("   ")}), ""},
        {Call(kFnRtrim, {Str("   ")}), ""},
        {Call(kFnMirror, {Str(std::string_view("ab\0c", 4))}), std::string("c\0ba", 4)},
    });
}

TEST(TextBuiltins, InstrFormsDecidedByTheThirdExpression) {
    // With the dummy in third place the operands are text and pattern; with a real third
    // expression they are start, text and pattern. Positions count from the beginning of the text
    // whatever the start is, a start below 1 acts as 1, and 3.5 rounds to 4. An empty pattern is
    // never found.
    CheckNumbers({
        {Call(kFnInstr, {Str("hello"), Str("l"), Dummy32()}), 3},
        {Call(kFnInstr, {Str("hello"), Str(""), Dummy32()}), 0},
        {Call(kFnInstr, {Str("hi"), Str("hij"), Dummy32()}), 0},
        {Call(kFnInstr, {Num(4), Str("hello"), Str("l")}), 4},
        {Call(kFnInstr, {Num(3), Str("hello"), Str("l")}), 3},
        {Call(kFnInstr, {Num(6), Str("hello"), Str("l")}), 0},
        {Call(kFnInstr, {Num(0), Str("hello"), Str("l")}), 3},
        {Call(kFnInstr, {Num(-3), Str("hello"), Str("l")}), 3},
        {Call(kFnInstr, {Num(3.5), Str("hello"), Str("l")}), 4},
        {Call(kFnInstr, {Num(1), Str("hello"), Str("")}), 0},
        // two-argument form with a number first: its text place is empty
        {Call(kFnInstr, {Num(5), Str("5"), Dummy32()}), 0},
    });
}

TEST(TextBuiltins, LastPosFormsAndSearch) {
    // A leading number limits where a match may begin: in "a.b.c" the limit 3 leaves the dot at 2,
    // and 100 reaches the one at 4. The limit 0 still allows a match at position 1, as ".b.c"
    // shows. Matches may overlap, so the last "aa" in "aaa" is at 2.
    CheckNumbers({
        {Call(kFnLastPos, {Str("a.b.c"), Str("."), Dummy32()}), 4},
        {Call(kFnLastPos, {Str("aaa"), Str("aa"), Dummy32()}), 2},
        {Call(kFnLastPos, {Str("ab"), Str("abc"), Dummy32()}), 0},
        {Call(kFnLastPos, {Str("abc"), Str(""), Dummy32()}), 0},
        {Call(kFnLastPos, {Num(3), Str("a.b.c"), Str(".")}), 2},
        {Call(kFnLastPos, {Num(2), Str("a.b.c"), Str(".")}), 2},
        {Call(kFnLastPos, {Num(0), Str("a.b.c"), Str(".")}), 0},
        {Call(kFnLastPos, {Num(0), Str(".b.c"), Str(".")}), 1},
        {Call(kFnLastPos, {Num(100), Str("a.b.c"), Str(".")}), 4},
        {Call(kFnLastPos, {Num(-1), Str("a.b"), Str(".")}), 0},
    });
}

// The field algorithm as written: always search the copy from its start and
// overwrite each delimiter found by the byte 1.
std::string PieceAsWritten(std::string s, const std::string& d, int n) {
    if (n <= 0) return "";
    // Start is the 1-based position where the current field begins.
    size_t start = 1;
    for (int k = 1;; ++k) {
        // std::string::find reports an empty pattern at 0, so an empty delimiter is ruled out
        // first. The whole text then counts as field 1.
        size_t found = d.empty() ? std::string::npos : s.find(d);
        // No delimiter is left, so the rest of the text is the last field. If the text ended in a
        // delimiter, start lies one past the end and the field is empty.
        if (found == std::string::npos) return k == n && start <= s.size() ? s.substr(start - 1) : "";
        size_t p = found + 1;
        // The match can lie before start. With text "---" and delimiter "--" the first match is
        // overwritten and start becomes 3, but the next match is at 2, so field 2 is empty and not
        // a negative length.
        if (k == n) return p > start ? s.substr(start - 1, p - start) : "";
        // Overwriting the first byte alone is enough to move the next search on, unless the
        // delimiter itself can match the byte 1. In that case the same place is found again and
        // the later fields come out empty.
        s[p - 1] = '\x01';
        start = p + d.size();
    }
}

Expr Piece(std::string_view s, std::string_view d, double n) { return Call(kFnPiece, {Str(s), Str(d), Num(n)}); }

TEST(TextBuiltins, PieceFields) {
    // Neighbouring delimiters enclose an empty field, so "c" is field 4 and not 3. Field numbers
    // round halves to even, which makes 1.5 ask for field 2, and numbers below 1 or past the last
    // field give empty text.
    CheckTexts({
        {Piece("a,b,,c", ",", 1), "a"},
        {Piece("a,b,,c", ",", 2), "b"},
        {Piece("a,b,,c", ",", 3), ""},
        {Piece("a,b,,c", ",", 4), "c"},
        {Piece("a,b,,c", ",", 5), ""},
        {Piece("a,b,,c", ",", 0), ""},
        {Piece("a,b,,c", ",", -1), ""},
        {Piece("a,b,,c", ",", 1.5), "b"},
        {Piece("abc", "", 1), "abc"},
        {Piece("abc", "", 2), ""},
        {Piece("x--y--z", "--", 2), "y"},
        {Piece("x--y--z", "--", 3), "z"},
        // a delimiter of byte 1 is found again where it was overwritten
        {Piece("a\x01" "b\x01" "c", "\x01", 1), "a"},
        {Piece("a\x01" "b\x01" "c", "\x01", 2), ""},
    });
}

TEST(TextBuiltins, PieceMatchesTheAlgorithmAsWritten) {
    // A fixed seed makes a failing case come up again on the next run.
    std::mt19937 gen(7);
    // So few characters make delimiters frequent and overlapping, and the byte 1 brings in the
    // case where an overwritten place matches again.
    const char alphabet[] = {'a', ',', '\x01', 'b'};
    auto randomText = [&](int maxLength) {
        // Lengths start at 0, so empty texts and empty delimiters are drawn too.
        std::string s(size_t(std::uniform_int_distribution<int>(0, maxLength)(gen)), ' ');
        for (char& c : s) c = alphabet[std::uniform_int_distribution<int>(0, 3)(gen)];
        return s;
    };
    for (int i = 0; i < 1500; ++i) {
        std::string s = randomText(14), d = randomText(3);
        // The range covers field 0 and numbers beyond the last field of many of the texts.
        int n = std::uniform_int_distribution<int>(0, 9)(gen);
        // PrintToString makes the byte 1 visible in the message.
        ASSERT_EQ(EvalText(Piece(s, d, n)), PieceAsWritten(s, d, n))
            << "s=" << testing::PrintToString(s) << " d=" << testing::PrintToString(d) << " n=" << n;
    }
}

TEST(TextBuiltins, DeleteInsertAndOverwriteRules) {
    auto cut = [](std::string_view s, double p, double c) { return Call(kFnCut, {Str(s), Num(p), Num(c)}); };
    // The inserted text comes first here, whereas overwrite takes the text to be changed first.
    auto insert = [](std::string_view t, std::string_view s, double p) {
        return Call(kFnInsertAt, {Str(t), Str(s), Num(p)});
    };
    auto overwrite = [](std::string_view s, std::string_view t, double p) {
        return Call(kFnOverwrite, {Str(s), Str(t), Num(p)});
    };
    // Positions outside the text are treated differently: cut leaves the text unchanged at 0 or
    // past the end, while insert and overwrite move the position to the nearest end, so position 9
    // in "abc" appends. Overwriting may lengthen the text: "XYZ" at 2 in "abc" gives "aXYZ".
    CheckTexts({
        {cut("abcdef", 2, 3), "aef"},
        {cut("abc", 0, 1), "abc"},
        {cut("abc", 3, 5), "ab"},
        {cut("abc", 4, 1), "abc"},
        {cut("abc", 2, 0), "abc"},
        {cut("abc", 2, -1), "abc"},
        {cut("abc", 1, 3), ""},
        {insert("X", "abc", 1), "Xabc"},
        {insert("X", "abc", 2), "aXbc"},
        {insert("X", "abc", 4), "abcX"},
        {insert("X", "abc", 9), "abcX"},
        {insert("X", "abc", 0), "Xabc"},
        {insert("X", "abc", -5), "Xabc"},
        {insert("", "abc", 2), "abc"},
        {overwrite("abcdef", "XY", 3), "abXYef"},
        {overwrite("abc", "XYZ", 2), "aXYZ"},
        {overwrite("abc", "XY", 3), "abXY"},
        {overwrite("abc", "X", 0), "Xabc"},
        {overwrite("abc", "X", 4), "abcX"},
        {overwrite("abc", "X", 9), "abcX"},
        {overwrite("abc", "", 2), "abc"},
    });
}

TEST(TextBuiltins, RepeatCountAndReplace) {
    // The character to repeat is the first one of a text or the low 8 bits of a number.
    // Replacement goes from left to right and does not search what it has put in, so replacing "a"
    // by "aa" in "aaa" ends at six letters, and "aa" by "a" in "aaaa" gives "aa".
    CheckTexts({
        {Call(kFnString, {Num(3), Str("xyz")}), "xxx"},
        {Call(kFnString, {Num(3), Num(321)}), "AAA"},
        {Call(kFnString, {Num(2), Num(0)}), std::string(2, '\0')},
        {Call(kFnString, {Num(2), Str("")}), ""},
        {Call(kFnString, {Num(0), Str("x")}), ""},
        {Call(kFnString, {Num(-1), Str("x")}), ""},
        {Call(kFnString, {Num(2.5), Str("z")}), "zz"},
        {Call(kFnSpace, {Num(3)}), "   "},
        {Call(kFnSpace, {Num(-2)}), ""},
        {Call(kFnSubst, {Str("aaa"), Str("a"), Str("aa")}), "aaaaaa"},
        {Call(kFnSubst, {Str("abab"), Str("ab"), Str("xy")}), "xyxy"},
        {Call(kFnSubst, {Str("aaaa"), Str("aa"), Str("a")}), "aa"},
        {Call(kFnSubst, {Str("a-b-c"), Str("-"), Str("")}), "abc"},
        {Call(kFnSubst, {Str("abc"), Str(""), Str("x")}), "abc"},
        {Call(kFnSubst, {Str("abc"), Str("z"), Str("x")}), "abc"},
        {Call(kFnSubst, {Str(std::string_view("a\0b", 3)), Str(std::string_view("\0", 1)), Str("+")}), "a+b"},
    });
    // Matches are counted without overlap, so "aaaa" holds "aa" twice and not three times.
    CheckNumbers({
        {Call(kFnCountOf, {Str("aaaa"), Str("aa")}), 2},
        {Call(kFnCountOf, {Str("abcabc"), Str("bc")}), 2},
        {Call(kFnCountOf, {Str("abc"), Str("")}), 0},
        {Call(kFnCountOf, {Str(""), Str("a")}), 0},
    });
}

TEST(TextBuiltins, LongResultsAreBoundedByTheStoreLimit) {
    // Lowers the limit for a single evaluation, so that short texts are enough to reach it.
    auto limit = [](Runtime& rt) { rt.storeLimit = 50; };
    // The results would be 51, 100, 60 and 60 characters long. In the last two the operands of 30
    // fit, so it is the length of the result that is refused.
    for (const Expr& e : {Call(kFnSpace, {Num(51)}), Call(kFnString, {Num(100), Str("x")}),
                          Call(kFnSubst, {Call(kFnSpace, {Num(30)}), Str(" "), Str("ab")}),
                          Call(kFnInsertAt, {Call(kFnSpace, {Num(30)}), Call(kFnSpace, {Num(30)}), Num(1)})}) {
        ErrorKind kind{};
        EXPECT_EQ(EvalError(e, &kind, limit), "String too long");
        EXPECT_EQ(kind, ErrorKind::Limit);
    }
    // The limit is inclusive: exactly 50 characters still pass.
    EXPECT_EQ(EvalText(Call(kFnSpace, {Num(50)}), limit).size(), 50u);
}

TEST(TextBuiltins, ArgumentsOfTheWrongKindContributeEmptyOrZero) {
    // A number standing where text is expected reads as empty text, and is not converted to its
    // digits.
    CheckNumbers({
        {Call(kFnLen, {Num(12345)}), 0},
        {Call(kFnInstr, {Str("abc"), Num(1), Dummy32()}), 0},
        {Call(kFnVal, {Num(7)}), 0},
    });
    // The other way round, text in a number's place reads as 0 even when it holds digits: Left
    // with the count "2" takes no characters.
    CheckTexts({
        {Call(kFnLeft, {Str("abc"), Str("2")}), ""},
        {Call(kFnMid, {Num(123), Num(1), Num(2)}), ""},
        {Call(kFnUcase, {Num(1)}), ""},
        {Call(kFnStr, {Str("5")}), "0"},
    });
}

// Text arguments are worked on in the free entries of the caller's string
// stack; near the top of that stack the call must still work, and a push
// beyond it must be reported.
TEST(TextBuiltins, CallsNearTheTopOfTheStringStack) {
    Expr e;
    // Seven texts stay on the stack below the call, which leaves one entry for its result.
    for (int i = 0; i < 7; ++i) e = Seq({e, Str(std::string(1, char('a' + i)))});
    e = Seq({e, Call(kFnSubst, {Str("x-y-z"), Str("-"), Str("+-+")})});
    // Seven additions join the eight entries into one text, so an entry damaged by the call would
    // show in the result.
    for (int i = 0; i < 7; ++i) e = Seq({e, Op(kTokAdd)});
    EXPECT_EQ(EvalText(e), "abcdefgx+-+y+-+z");

    Expr full;
    // Eight texts fill the stack, so the text that the call to Left has to push is one too many.
    for (int i = 0; i < 8; ++i) full = Seq({full, Str("s")});
    full = Seq({full, Left("abc", 1)});
    ErrorKind kind{};
    // A position of 0 from rfind means that the message begins with these words; what follows them
    // is left open.
    EXPECT_EQ(EvalError(full, &kind).rfind("Expression too complex", 0), 0u);
    EXPECT_EQ(kind, ErrorKind::Limit);
}

// The calls that run straight from the decoded expression take their places
// above the stack top too; where too few are left they go the built-in's own
// way. Either way the results are the same, with a text argument read where
// it stands or evaluated into a place and cut there.
TEST(TextBuiltins, DirectCallsAtEveryStackDepth) {
    // A text that has to be computed first, in contrast to a literal that can be read where it
    // stands.
    const Expr joined = Seq({Str("he"), Str("llo"), Op(kTokAdd)});
    // Depth 0 leaves the whole stack free; depth 7 leaves one entry, too few for a call that needs
    // places for its operands as well.
    for (int depth = 0; depth <= 7; ++depth) {
        SCOPED_TRACE("texts below the call: " + std::to_string(depth));
        Expr below;
        std::string prefix;
        for (int i = 0; i < depth; ++i) {
            below = Seq({below, Str(std::string(1, char('a' + i)))});
            prefix += char('a' + i);
        }
        // Joins the texts below to the result, so the prefix in each expectation also proves that
        // the call left those entries intact.
        auto text = [&](Expr call) {
            Expr e = Seq({below, call});
            for (int i = 0; i < depth; ++i) e = Seq({e, Op(kTokAdd)});
            return EvalText(e);
        };
        // A number cannot be joined to the texts below, so they simply stay on the stack.
        auto number = [&](Expr call) { return EvalNumber(Seq({below, call})); };
        EXPECT_EQ(text(Call(kFnMid, {Str("hello"), Num(2), Num(3)})), prefix + "ell");
        EXPECT_EQ(text(Call(kFnMid, {joined, Num(2), Num(3)})), prefix + "ell");
        // The start lies past the five characters, so the call adds nothing and the prefix
        // remains.
        EXPECT_EQ(text(Call(kFnMid, {joined, Num(9), Num(3)})), prefix);
        EXPECT_EQ(text(Call(kFnChr, {Num(65)})), prefix + "A");
        EXPECT_EQ(text(Call(kFnStr, {Num(-0.5)})), prefix + "-0.5");
        EXPECT_EQ(number(Call(kFnInstr, {Num(4), Str("abcabc"), Str("b")})), 5);
        EXPECT_EQ(number(Call(kFnInstr, {joined, Str("l"), Dummy32()})), 3);
        EXPECT_EQ(number(Call(kFnLen, {joined})), 5);
        EXPECT_EQ(number(Call(kFnAsc, {Str("A")})), 65);
        EXPECT_EQ(number(Call(kFnVal, {Str("12x")})), 12);
    }
}

TEST(NumberTextBuiltins, ValStrAndDigitStrings) {
    // Reading stops at the first character that cannot continue the number, after taking sign,
    // fraction and exponent: "  -3.5e2x" is -350. Blanks are skipped even between digits, so "1
    // 000" is 1000.
    CheckNumbers({
        {Call(kFnVal, {Str("12abc")}), 12},
        {Call(kFnVal, {Str("  -3.5e2x")}), -350},
        {Call(kFnVal, {Str("1 000")}), 1000},
        {Call(kFnVal, {Str("")}), 0},
        {Call(kFnVal, {Str("abc")}), 0},
    });
    // STR$ keeps nine significant digits. Hex pads to eight digits and rounds, 15.5 becoming 16,
    // while the binary form has no padding and leaves 0 empty. A negative value changes base
    // through its 32-bit two's complement form. The digit counts of the number format are
    // truncated, not rounded, and cut to 8 bits: 2.9 acts as 2 and 258 as 2.
    CheckTexts({
        {Call(kFnStr, {Num(2.0 / 3)}), "0.666666667"},
        {Call(kFnStr, {Num(1234567890)}), "1.23456789E9"},
        {Call(kFnStr, {Num(-0.5)}), "-0.5"},
        {Call(kFnHex, {Num(255)}), "000000FF"},
        {Call(kFnHex, {Num(-1)}), "FFFFFFFF"},
        {Call(kFnHex, {Num(15.5)}), "00000010"},
        {Call(kFnBin, {Num(5)}), "101"},
        {Call(kFnBin, {Num(0)}), ""},
        {Call(kFnRadix, {Str("FF"), Num(16), Num(10)}), "255"},
        {Call(kFnRadix, {Str("255"), Num(10), Num(2)}), "11111111"},
        {Call(kFnRadix, {Str("-1"), Num(10), Num(16)}), "FFFFFFFF"},
        {Call(kFnFmtNum, {Num(1234.5678), Num(2), Num(15), Num(2)}), "1234.57"},
        {Call(kFnFmtNum, {Num(1234.5678), Num(258), Num(15), Num(2)}), "1234.57"},  // low 8 bits
        {Call(kFnFmtNum, {Num(1234.5678), Num(2.9), Num(15), Num(1.9)}), "1234.6"},  // truncated
        {Call(kFnFmtNum, {Num(1000), Num(1), Num(4), Num(2)}), "1.000E+03"},
    });
    ErrorKind kind{};
    // A lone sign is an error, whereas text that does not begin like a number at all, such as
    // "abc", quietly gives 0.
    EXPECT_EQ(EvalError(Call(kFnVal, {Str("-")}), &kind), "'-' is not a valid floating point value");
    EXPECT_EQ(kind, ErrorKind::Conversion);
    // The value would fit 32 unsigned bits, but the conversion is to a signed integer.
    EXPECT_EQ(EvalError(Call(kFnHex, {Num(3e9)})), "Invalid floating point operation");
}

TEST(NumberTextBuiltins, DecimalSeparatorIsUsedBothWays) {
    auto comma = [](Runtime& rt) { rt.Format().decimalSeparator = ','; };
    EXPECT_EQ(EvalText(Call(kFnStr, {Num(1.5)}), comma), "1,5");
    EXPECT_EQ(EvalNumber(Call(kFnVal, {Str("1,5")}), comma), 1.5);
    // With a comma as separator the point no longer belongs to a number, so reading stops after
    // the 1.
    EXPECT_EQ(EvalNumber(Call(kFnVal, {Str("1.5")}), comma), 1);
}

TEST(FmtBuiltin, ArgumentsConvertedByTheirDirective) {
    // Numbers for %d are truncated toward zero, 12.9 to 12 and -12.9 to -12, unlike the rounding
    // of positions elsewhere. %f defaults to two decimals, a precision on %d pads with zeros, %x
    // prints capitals, and a text argument ends at its first zero byte.
    CheckTexts({
        {FmtCall(Str("%d lines read in %d seconds"), {Num(12.9), Num(3)}), "12 lines read in 3 seconds"},
        {FmtCall(Str("%d"), {Num(-12.9)}), "-12"},
        {FmtCall(Str("cohort=%f; "), {Num(1)}), "cohort=1.00; "},
        {FmtCall(Str("%.3d"), {Num(-5)}), "-005"},
        {FmtCall(Str("%5s|"), {Str("ab")}), "   ab|"},
        {FmtCall(Str("%x"), {Num(255)}), "FF"},
        {FmtCall(Str("%s|%d|%g"), {Str(std::string_view("ab\0cd", 5)), Num(7), Num(0.5)}), "ab|7|0.5"},
        // a kind that differs from the directive's type contributes 0 or ""
        {FmtCall(Str("[%d][%s][%f]"), {Str("7"), Num(5), Str("2.5")}), "[0][][0.00]"},
        // surplus arguments are ignored, no directives means plain text
        {FmtCall(Str("%d"), {Num(1), Num(2), Str("x")}), "1"},
        {FmtCall(Str("100%% sure"), {}), "100% sure"},
        // FMT$ inside an argument of FMT$
        {FmtCall(Str("%s=%d"), {FmtCall(Str("%d-%d"), {Num(1), Num(2)}), Num(3)}), "1-2=3"},
    });
}

TEST(FmtBuiltin, Errors) {
    ErrorKind kind{};
    // The message quotes the whole format and not just the directive that lacks an argument.
    EXPECT_EQ(EvalError(FmtCall(Str("%d %d"), {Num(1)}), &kind), "No argument for format '%d %d'");
    EXPECT_EQ(kind, ErrorKind::Format);
    // "%%" opens a directive for the typing: the float directive gets an
    // integer argument slot
    EXPECT_EQ(EvalError(FmtCall(Str("%%d %f"), {Num(5), Num(2.5)})),
              "Format '%%d %f' invalid or incompatible with argument");
    // An argument for %d must fit a signed 32-bit integer even though it is passed as a double.
    EXPECT_EQ(EvalError(FmtCall(Str("%d"), {Num(3e9)})), "Invalid floating point operation");
}

// Several FMT$ calls in one run: the kept directive types must follow the
// format text of each call.
TEST(FmtBuiltin, FormatsChangingWithinOneRun) {
    iw::ImageWriter w;
    iw::CodeStream& m = w.Main();
    // The order matters: the directive type changes from one call to the next, one format comes
    // twice in a row, and "%s" follows "%s%s". Types kept from an earlier call would convert an
    // argument wrongly. The last item passes a number to %s, which contributes nothing and leaves
    // just the bar.
    const std::vector<Expr> items = {
        FmtCall(Str("%d|"), {Num(1)}),      FmtCall(Str("%s|"), {Str("x")}), FmtCall(Str("%d|"), {Num(2)}),
        FmtCall(Str("%d|"), {Num(3)}),      FmtCall(Str("%f|"), {Num(4)}),   FmtCall(Str("%s%s|"), {Str("a"), Str("b")}),
        FmtCall(Str("%s|"), {Num(5)}),
    };
    for (const Expr& e : items) {
        m.Sub(kSubPrint);
        m.Bytes(e.bytes);
        m.End();
        m.End();  // no line end
    }
    std::string error;
    test::RunResult r = test::RunImage(w.Finish(&error));
    ASSERT_TRUE(error.empty()) << error;
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.out, "1|x|2|3|4.00|ab||");
}

} // namespace
} // namespace tarn
