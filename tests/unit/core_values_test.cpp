// Narrowing and rounding, array element location and the expression
// operators, pinned down on hand-built images.
#include "engine/codes/opcodes.h"
#include "engine/codes/tokens.h"
#include "engine/codes/types.h"
#include "engine/errors.h"
#include "engine/expressions/values.h"
#include "support/run_image.h"
#include "tools/imagewriter/imagewriter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <random>

namespace tarn {
namespace {

using iw::CodeStream;
using iw::ImageWriter;

// An error from the writer fails the test but does not stop it, because ASSERT cannot be used in a
// function that returns a value.
std::vector<uint8_t> Build(ImageWriter& w) {
    std::string error;
    auto image = w.Finish(&error);
    EXPECT_TRUE(error.empty()) << error;
    return image;
}

// PRINT <expr> with a line end, for every expression given.
test::RunResult PrintAll(const std::vector<std::function<void(CodeStream&)>>& exprs) {
    ImageWriter w;
    CodeStream& m = w.Main();
    // All expressions share one image and print in order, one line each. A fault in one ends the
    // run, so those after it print nothing.
    for (const auto& e : exprs) {
        m.Sub(kSubPrint);
        e(m);
        m.End();
        m.U8(1);
    }
    // The exit code is left to the caller, because the fault tests expect a failing run.
    return test::RunImage(Build(w));
}

// For expressions that must succeed. The returned text includes the line end, so expected values
// need a "\n".
std::string PrintOne(const std::function<void(CodeStream&)>& expr) {
    auto r = PrintAll({expr});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    return r.out;
}

// Operators are postfix: both operands are written first and the operator token last. The values
// are captured by copy, so the returned function can be called after this one has ended.
auto Bin(double a, double b, uint8_t op) {
    return [=](CodeStream& m) {
        m.LitTyped(kDouble, a);
        m.LitTyped(kDouble, b);
        m.U8(op);
    };
}
// Captures the pointers and not the texts, so the arguments must outlive the returned function, as
// string literals do. A text passed this way ends at its first 0 byte.
auto Str2(const char* a, const char* b, uint8_t op) {
    return [=](CodeStream& m) {
        m.LitString(a);
        m.LitString(b);
        m.U8(op);
    };
}

// The fraction is dropped first and then the low bits are kept: 300 - 256 = 44 for a Byte, and
// 70000 - 65536 = 4464 for a Short.
TEST(Narrowing, StoresTruncateAndKeepLowBits) {
    struct Case {
        uint8_t type;
        double in;
        double out;
    } cases[] = {
        {kByte, 300, 44},      {kByte, 255.9, 255},  {kByte, -0.5, 0},      {kByte, 256, 0},
        {kWord, -1, 65535},    {kShort, 70000, 4464}, {kInteger, -1.9, -1},  {kInteger, 2.7, 2},
        {kLong, -2.7, -2},     {kSingle, 0.1, double(0.1f)}, {kDouble, 0.1, 0.1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(NarrowForStore(c.type, c.in), c.out) << "type " << int(c.type) << " value " << c.in;
    // Wrapping applies only to values that fit 32 bits. 3e9 is above 2147483647 and 1e300 is
    // beyond the range of a float, so both raise an error instead.
    EXPECT_THROW(NarrowForStore(kInteger, 3e9), RuntimeError);
    EXPECT_THROW(NarrowForStore(kSingle, 1e300), RuntimeError);
}

TEST(Narrowing, ParameterReadsRoundHalvesToEven) {
    EXPECT_EQ(ReadParameterNumber(kInteger, 2.5), 2);
    EXPECT_EQ(ReadParameterNumber(kInteger, 3.5), 4);
    EXPECT_EQ(ReadParameterNumber(kInteger, -2.5), -2);
    EXPECT_EQ(ReadParameterNumber(kInteger, 2.7), 3);
    EXPECT_EQ(ReadParameterNumber(kByte, 255.6), 0);  // 256, low 8 bits
    // The tie goes to the even 32768, whose low 16 bits read as a signed number are -32768.
    EXPECT_EQ(ReadParameterNumber(kShort, 32767.5), -32768);
    EXPECT_EQ(ReadParameterNumber(kDouble, 2.7), 2.7);
    EXPECT_EQ(Whole(-0.5), 0);
    // The fraction is dropped before the range is checked, so this still gives the lowest 32-bit
    // value.
    EXPECT_EQ(Truncated(-2147483648.9), -2147483648);
    // Rounds to 2147483648, one more than a signed 32-bit number can hold.
    EXPECT_THROW(Whole(2147483647.5), RuntimeError);
    EXPECT_THROW(Truncated(NAN), RuntimeError);
}

// Halves are not treated alike. IDIV takes 2.5 as 3 and -2.5 as -2, so they go up, while MOD takes
// 2.5 as 2 and leaves 0. The remainder has the sign of the left operand.
TEST(Operators, NumericResults) {
    // Bit operators work on 32 bits. SHR fills with zeros, so -1 shifted by 28 leaves the top four
    // bits, 15. INVMOD looks for a factor giving remainder 1: 3 * 5 = 15 = 2 * 7 + 1. If there is
    // none the result is -1.
    struct Case {
        double a, b;
        uint8_t op;
        // Compared as text, because the format is part of the result: whole values print without
        // decimals, others with nine.
        const char* printed;
    } cases[] = {
        {7, 2, kTokIDiv, "3"},       {2.5, 1, kTokIDiv, "3"},     {-2.5, 1, kTokIDiv, "-2"},
        {7, -2, kTokMod, "1"},       {-7, 2, kTokMod, "-1"},      {2.5, 2, kTokMod, "0"},
        {2, 10, kTokPow, "1024"},    {-8, 3, kTokPow, "-512"},    {0, 0, kTokPow, "1"},
        {2, -2, kTokPow, "0.250000000"},
        {1, 2, kTokLt, "-1"},        {2, 2, kTokLe, "-1"},        {3, 2, kTokGe, "-1"},
        {3, 2, kTokEq, "0"},         {-1, 0, kTokAnd, "0"},       {1, 31, kTokShl, "-2147483648"},
        {-1, 28, kTokShr, "15"},     {6, 3, kTokXor, "5"},        {2.5, 0.5, kTokOr, "2"},
        {3, 7, kTokInvMod, "5"},     {2, 4, kTokInvMod, "-1"},    {3, 0, kTokInvMod, "-1"},
        {3, -2, kTokInvMod, "-3"},   {1, 4, kTokDiv, "0.250000000"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PrintOne(Bin(c.a, c.b, c.op)), std::string(c.printed) + "\n")
            << c.a << " op " << int(c.op) << " " << c.b;
    // NOT flips all bits. That makes it a logical NOT as well, since true is -1 and false is 0.
    EXPECT_EQ(PrintOne([](CodeStream& m) { m.LitTyped(kDouble, -1); m.U8(kTokNot); }), "0\n");
    EXPECT_EQ(PrintOne([](CodeStream& m) { m.LitTyped(kDouble, 0); m.U8(kTokNot); }), "-1\n");
    EXPECT_EQ(PrintOne([](CodeStream& m) { m.LitTyped(kDouble, 5); m.U8(kTokNeg); }), "-5\n");
    // A lone number followed by SUB is negated: 5 SUB 3 ADD gives -2.
    EXPECT_EQ(PrintOne([](CodeStream& m) {
                  m.LitTyped(kDouble, 5);
                  m.U8(kTokSub);
                  m.LitTyped(kDouble, 3);
                  m.U8(kTokAdd);
              }),
              "-2\n");
}

TEST(Operators, StringResults) {
    EXPECT_EQ(PrintOne(Str2("a", "b", kTokAdd)), "ab\n");
    EXPECT_EQ(PrintOne(Str2("abcabc", "b", kTokSub)), "acac\n");
    EXPECT_EQ(PrintOne(Str2("abc", "", kTokSub)), "abc\n");
    // Taking out "ab" leaves "abab", then "ab", then nothing. A single pass over the text would
    // stop at "ab".
    EXPECT_EQ(PrintOne(Str2("aabbab", "ab", kTokSub)), "\n");  // removal repeats on what is left
    EXPECT_EQ(PrintOne(Str2("abc", "abd", kTokLt)), "-1\n");
    EXPECT_EQ(PrintOne(Str2("ab", "abc", kTokLt)), "-1\n");
    // Compares byte values, 66 against 97, so case matters and capitals sort before small letters.
    EXPECT_EQ(PrintOne(Str2("B", "a", kTokLt)), "-1\n");
    EXPECT_EQ(PrintOne(Str2("\xe4", "z", kTokGt)), "-1\n");  // bytes compare unsigned
    // Positions count from 1, so 2 is the "e".
    EXPECT_EQ(PrintOne([](CodeStream& m) {
                  m.LitString("hello");
                  m.LitTyped(kDouble, 2);
                  m.U8(kTokCharAt);
              }),
              "e\n");
    // A position behind the last character gives an empty text and no error.
    EXPECT_EQ(PrintOne([](CodeStream& m) {
                  m.LitString("hello");
                  m.LitTyped(kDouble, 9);
                  m.U8(kTokCharAt);
              }),
              "\n");
    // A string literal may hold any byte, 0 included.
    EXPECT_EQ(PrintOne([](CodeStream& m) { m.LitString(std::string_view("a\0b", 3)); }), std::string("a\0b\n", 4));
}

// The brute-force definition of the modular inverse, for comparison.
int32_t InverseByDefinition(int32_t a, int32_t m) {
    // A modulus of zero or less has a fixed answer, which matches the table above: 0 gives -1 and
    // -2 gives -3.
    if (m <= 0) return m - 1;
    // The product wraps to 32 bits before the remainder is taken, so more than one n can qualify.
    // Counting down picks the largest, and the operator has to agree with that choice.
    for (int64_t n = int64_t(m) - 1; n >= 0; --n)
        if (int32_t(uint32_t(a) * uint32_t(n)) % m == 1) return int32_t(n);
    return -1;
}

TEST(Operators, InverseModuloMatchesItsDefinitionForLargeModuli) {
    // The fixed seed repeats the same generator sequence in every run, so a failure can be
    // reproduced.
    std::mt19937 gen(7);
    std::uniform_int_distribution<int32_t> any(INT32_MIN, INT32_MAX);
    // The upper limit keeps the brute-force search affordable, as it may try every n below the
    // modulus.
    std::uniform_int_distribution<int32_t> modulus(70000, 4000000);
    for (int i = 0; i < 40; ++i) {
        // Every fourth multiplier has its low eight bits cleared, which makes it a multiple of
        // 256.
        int32_t a = i % 4 == 0 ? any(gen) & ~0xFF : any(gen);  // some even multipliers too
        int32_t m = modulus(gen);
        EXPECT_EQ(PrintOne(Bin(a, m, kTokInvMod)), std::to_string(InverseByDefinition(a, m)) + "\n")
            << a << " INVMOD " << m;
    }
}

// A zero divisor has separate messages: 1 / 0 is a division by zero and 0 / 0 an invalid
// operation. IDIV rounds its divisor first, so 0.2 counts as 0. AND refuses 3e9 because it does
// not fit 32 bits.
TEST(Operators, Faults) {
    struct Case {
        std::function<void(CodeStream&)> expr;
        const char* message;
    } cases[] = {
        {Bin(1, 0, kTokDiv), "Floating point division by zero"},
        {Bin(0, 0, kTokDiv), "Invalid floating point operation"},
        {Bin(1, 0, kTokMod), "Division by zero"},
        {Bin(1, 0.2, kTokIDiv), "Division by zero"},
        {Bin(1e300, 1e300, kTokMul), "Floating point overflow"},
        {Bin(3e9, 1, kTokAnd), "Invalid floating point operation"},
    };
    for (const Case& c : cases) {
        // Each fault gets an image of its own, since the first error ends a run.
        auto r = PrintAll({c.expr});
        EXPECT_EQ(r.exitCode, 1);
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
        EXPECT_NE(r.err.find("image offset"), std::string::npos) << r.err;
    }
    // A negative base is accepted with a whole exponent, as in -8 to the power 3 above, but a
    // square root of it has no real value. Only the failure is checked here, not its text.
    auto r = PrintAll({Bin(-8, 0.5, kTokPow)});
    EXPECT_EQ(r.exitCode, 1);
}

TEST(Evaluator, ResultIsTheBottomEntryAndKindFollowsTheLastValue) {
    // An empty stream is the empty text. (A main stream of 4 bytes or less is
    // not run at all, so a second statement follows.)
    EXPECT_EQ(PrintAll({[](CodeStream&) {}, [](CodeStream& m) { m.LitString("x"); }}).out, "\nx\n");
    // The lone statement is just the keyword, its sub-opcode, the end marker and the line-end
    // byte. That is four bytes, so not even the line end is printed.
    EXPECT_EQ(PrintAll({[](CodeStream&) {}}).out, "");
    // Two numbers and no operator: the bottom one is the value.
    EXPECT_EQ(PrintOne([](CodeStream& m) {
                  m.LitTyped(kDouble, 1);
                  m.LitTyped(kDouble, 2);
              }),
              "1\n");
    // A comparison of texts is a number.
    EXPECT_EQ(PrintOne(Str2("x", "x", kTokEq)), "-1\n");
    // Operators of the other kind do nothing: MUL on texts leaves the text.
    EXPECT_EQ(PrintOne(Str2("a", "b", kTokMul)), "a\n");
}

TEST(Evaluator, VariantsConvertByContext) {
    ImageWriter w;
    CodeStream& m = w.Main();
    auto declare = [&](int index) {
        m.Sub(kSubDim);
        m.U8(0);
        m.U8(1);
        m.U8(kVariant);
        m.U16(uint16_t(index));
    };
    // The callback writes the value's tokens into the same stream, so it has to run between the
    // target and the end marker.
    auto assign = [&](int index, const std::function<void()>& value) {
        m.Op(kOpAssign);
        m.U8(kVariant);
        m.U16(uint16_t(index));
        value();
        m.End();
    };
    auto print = [&](const std::function<void()>& value) {
        m.Sub(kSubPrint);
        value();
        m.End();
        m.U8(1);
    };
    declare(0);
    declare(1);
    declare(2);
    assign(0, [&] { m.LitTyped(kDouble, 42); });
    assign(1, [&] { m.LitString("3.5"); });
    assign(2, [&] { m.LitTyped(kDouble, 2.5); });
    print([&] { m.Var(kVariant, 0); m.LitTyped(kDouble, 1); m.U8(kTokAdd); });   // number context: 43
    print([&] { m.LitString("n="); m.Var(kVariant, 0); m.U8(kTokAdd); });        // text context: n=42
    print([&] { m.LitTyped(kDouble, 1); m.Var(kVariant, 1); m.U8(kTokAdd); });   // "3.5" read as 3.5
    // The number turns into the short text 2.5 here, while the sum in the line above is printed as
    // a number with nine decimals.
    print([&] { m.LitString("v="); m.Var(kVariant, 2); m.U8(kTokAdd); });        // v=2.5
    // Kinds: 7 stays whole (0), 2.5 is floating (1), a text is kind 2.
    for (int i : {0, 2, 1}) {
        // The variables are asked in the order 0, 2, 1, holding 42, 2.5 and "3.5", so the kinds
        // print as 0, 1, 2. Using "3.5" as a number earlier has not changed its kind.
        print([&] {
            m.Builtin(107);  // VARKIND
            m.U8(1);
            m.U16(uint16_t(i));
        });
    }
    auto r = test::RunImage(Build(w));
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.out, "43\nn=42\n4.500000000\nv=2.5\n0\n1\n2\n");
}

// DIM of a 3-dimensional Double array 0 TO 1, 2 TO 4, 0 TO 3, then store into
// element (1, 3, 2) and read elements back by their subscripts.
TEST(Arrays, ElementLocationAndBounds) {
    // Each dimension is one bound with its end marker, then 0 if that was the upper bound or
    // kBoundForm and a second bound. A 1 then announces another dimension and kEnd closes the
    // list.
    auto dim3 = [](CodeStream& m) {
        m.Sub(kSubDim);
        m.U8(0);
        m.U8(3);
        m.LitTyped(kByte, 1); m.End(); m.U8(0); m.U8(1);                 // 0 TO 1
        m.LitTyped(kByte, 2); m.End(); m.U8(kBoundForm); m.LitTyped(kByte, 4); m.End(); m.U8(1);  // 2 TO 4
        m.LitTyped(kByte, 3); m.End(); m.U8(0); m.U8(kEnd);              // 0 TO 3
        m.U8(kDouble);
        m.U16(5);
    };
    // Writes the number of subscripts and then each one as an expression with its own end marker,
    // in the order of the dimensions.
    auto subscripts = [](CodeStream& m, double a, double b, double c) {
        m.U8(3);
        for (double v : {a, b, c}) {
            m.LitTyped(kDouble, v);
            m.End();
        }
    };
    ImageWriter w;
    CodeStream& m = w.Main();
    dim3(m);
    m.Op(kOpAssignElement);
    m.U8(kDouble);
    m.U16(5);
    subscripts(m, 1, 3, 2);
    // The value comes after the subscripts and needs its own end marker.
    m.LitTyped(kDouble, 9.5);
    m.End();
    // Read it back; also with a subscript of 2.9 (truncated to 2).
    for (double last : {2.0, 2.9, 1.0}) {
        m.Sub(kSubPrint);
        m.U8(kTokElem);
        m.U8(kDouble);
        m.U16(5);
        // The third round reads element (1, 3, 1), which was never assigned. Its 0 shows that the
        // store reached only the intended element.
        subscripts(m, 1, 3, last);
        m.End();
        m.U8(1);
    }
    // UBOUND of dimension 2 and of dimension 7 (= dimension 2), LBOUND of dimension -2.
    for (auto [upper, dim] : {std::pair{true, 2.0}, {true, 7.0}, {false, -2.0}}) {
        m.Sub(kSubPrint);
        m.Builtin(upper ? 55 : 54);
        m.U8(3);
        m.U8(kDouble);
        m.U16(5);
        m.LitTyped(kDouble, dim);
        // Two end markers are needed: the first closes the dimension argument, the second the
        // PRINT expression around it.
        m.End();
        m.End();
        m.U8(1);
    }
    // Out of bounds in dimension 2.
    m.Sub(kSubPrint);
    m.U8(kTokElem);
    m.U8(kDouble);
    m.U16(5);
    // 5 is outside the second dimension, while the other two subscripts are valid, so the error
    // has to name dimension 2.
    subscripts(m, 1, 5, 0);
    m.End();
    m.U8(1);
    auto r = test::RunImage(Build(w));
    // The six lines before the faulty statement are kept: three elements, then the upper bound 4
    // twice and the lower bound 2.
    EXPECT_EQ(r.out, "9.500000000\n9.500000000\n0\n4\n4\n2\n");
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_NE(r.err.find("Subscript 5 is outside 2 TO 4 in dimension 2 of array 5"), std::string::npos) << r.err;
}

TEST(Arrays, DimensionLimitsAndUndeclaredArrays) {
    {
        ImageWriter w;
        CodeStream& m = w.Main();
        m.Sub(kSubDim);
        m.U8(0);
        m.U8(3);
        // Five dimensions announce a successor and the sixth ends the list, which makes it one
        // more than allowed.
        for (int d = 0; d < 6; ++d) {
            m.LitTyped(kByte, 1);
            m.End();
            m.U8(0);
            m.U8(d == 5 ? kEnd : 1);
        }
        m.U8(kDouble);
        m.U16(0);
        auto r = test::RunImage(Build(w));
        EXPECT_EQ(r.exitCode, 1);
        EXPECT_NE(r.err.find("More than 5 dimensions"), std::string::npos) << r.err;
    }
    {
        ImageWriter w;
        CodeStream& m = w.Main();
        m.Sub(kSubPrint);
        m.U8(kTokElem);
        m.U8(kString);
        m.U16(200);  // beyond the 101 arrays of a type
        m.U8(1);
        m.LitTyped(kByte, 0);
        m.End();
        m.End();
        m.U8(1);
        auto r = test::RunImage(Build(w));
        EXPECT_EQ(r.exitCode, 1);
        // The index has to be checked against the table before it is used, so that the run ends
        // with a message instead of reading foreign memory.
        EXPECT_NE(r.err.find("beyond the array table"), std::string::npos) << r.err;
    }
}

} // namespace
} // namespace tarn
