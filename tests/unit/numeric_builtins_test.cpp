// Numeric built-ins and the random generator, run through the evaluator on
// hand-built expression streams.
#include "support/builtin_calls.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace tarn {
namespace {

using test::Call;
using test::EvalError;
using test::EvalNumber;
using test::Expr;
using test::Num;
using test::Op;
using test::Raw;
using test::Seq;
using test::Str;

constexpr double kPi = 3.14159265358979323846;
constexpr double kInf = std::numeric_limits<double>::infinity();

Expr F(uint8_t code, double x) { return Call(code, {Num(x)}); }

TEST(NumericBuiltins, ExactResults) {
    struct Case {
        Expr expr;
        double expected;
    } cases[] = {
        {F(kFnAbs, -2.5), 2.5},
        {F(kFnInt, -2.7), -2},
        {F(kFnInt, 2.7), 2},
        {F(kFnFix, -2.7), -2},
        {F(kFnFrac, -2.75), -0.75},
        {F(kFnFrac, 2.75), 0.75},
        {F(kFnSgn, -3), -1},
        {F(kFnSgn, 0.001), 1},
        {F(kFnSgn, -0.0), 0},
        {F(kFnRound, 2.5), 3},
        {F(kFnRound, -2.5), -2},
        {F(kFnRound, -2.6), -2},
        {F(kFnRound, 1.4), 1},
        // x + 0.5 is formed in extended precision: it stays below 1 here
        {F(kFnRound, 0.49999999999999994), 0},
        {F(kFnCeil, 2.1), 3},
        {F(kFnCeil, -2.1), -2},
        {F(kFnCeil, 4), 4},
        {F(kFnFloor, -2.7), -3},
        {F(kFnFloor, 2.7), 2},
        {F(kFnFloor, -4), -4},
        {F(kFnSqr, 16), 4},
        {F(kFnExp, 0), 1},
        {F(kFnLog, 1), 0},
        {F(kFnSin, 1e19), 0},  // beyond 2^63: rejected by the processor, 0
        {F(kFnCos, -1e19), 0},
        {F(kFnAsin, 1), kPi / 2},
        {F(kFnAcos, -1), kPi},
        {F(kFnAcos, 1), 0},
        {Call(kFnRgb, {Num(1), Num(2), Num(3)}), 197121},
        {Call(kFnRgb, {Num(255), Num(255), Num(255)}), 16777215},
        {Call(kFnRgb, {Num(2.5), Num(0), Num(0.5)}), 2},  // whole, halves to even
        {Call(kFnAbs, {Str("-5")}), 0},  // a text argument contributes 0
    };
    for (size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(EvalNumber(cases[i].expr), cases[i].expected) << "case " << i;
}

TEST(NumericBuiltins, ElementaryFunctions) {
    struct Case {
        Expr expr;
        double expected;
    } cases[] = {
        {F(kFnSin, kPi / 6), 0.5},        {F(kFnCos, kPi / 3), 0.5},   {F(kFnTan, kPi / 4), 1},
        {F(kFnAtn, 1), kPi / 4},          {F(kFnAtn, -1e300), -kPi / 2}, {F(kFnExp, 1), std::exp(1.0)},
        {F(kFnLog, std::exp(2.0)), 2},    {F(kFnSqr, 2), std::sqrt(2.0)}, {F(kFnAsin, 0.5), kPi / 6},
        {F(kFnAcos, 0.5), kPi / 3},       {F(kFnAsin, -0.5), -kPi / 6},
    };
    for (size_t i = 0; i < std::size(cases); ++i)
        EXPECT_NEAR(EvalNumber(cases[i].expr), cases[i].expected, 1e-15) << "case " << i;
}

TEST(NumericBuiltins, ArithmeticFaults) {
    const char* invalid = "Invalid floating point operation";
    struct Case {
        Expr expr;
        const char* message;
    } cases[] = {
        {F(kFnSqr, -1), invalid},
        {F(kFnLog, 0), "Floating point division by zero"},
        {F(kFnLog, -1), invalid},
        {F(kFnAsin, 1.5), invalid},
        {F(kFnAcos, -1.01), invalid},
        {F(kFnExp, 1000), "Floating point overflow"},
        {F(kFnRound, 3e9), invalid},
        {F(kFnCeil, -3e9), invalid},
        {F(kFnFloor, 3e9), invalid},
        {F(kFnSin, kInf), invalid},
        {F(kFnFrac, kInf), invalid},
        {Call(kFnRgb, {Num(1), Num(1e10), Num(0)}), invalid},
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        ErrorKind kind{};
        EXPECT_EQ(EvalError(cases[i].expr, &kind), cases[i].message) << "case " << i;
        EXPECT_EQ(kind, ErrorKind::Arithmetic) << "case " << i;
    }
}

// RND without an argument: the byte after the code is the end of the empty
// argument list, and the expression goes on after it.
Expr Rnd() { return Raw({kTokBuiltin, kFnRnd, kTokEnd}); }
Expr Rnd(const Expr& n) {
    Expr e{{kTokBuiltin, kFnRnd, 1}};
    e.bytes.insert(e.bytes.end(), n.bytes.begin(), n.bytes.end());
    e.bytes.push_back(kTokEnd);
    return e;
}

TEST(RandomBuiltin, GeneratorSequence) {
    // after start-up the seed is 0, so the first draw makes it 1
    EXPECT_EQ(EvalNumber(Rnd()), 0x1p-32);
    EXPECT_EQ(EvalNumber(Rnd(Num(10))), 0);
    EXPECT_EQ(EvalNumber(Seq({Rnd(), Num(1), Op(kTokAdd)})), 1 + 0x1p-32);

    auto seed = [](Runtime& rt) { rt.randomSeed = 12345; };
    // 12345 * 134775813 + 1 mod 2^32 = 1655067934, then 1242767767
    EXPECT_EQ(EvalNumber(Rnd(), seed), 1655067934 * 0x1p-32);
    EXPECT_EQ(EvalNumber(Seq({Rnd(Num(1000)), Rnd(Num(1000)), Num(1000), Op(kTokMul), Op(kTokAdd)}), seed),
              385 + 289 * 1000);
    // the argument is made whole and taken as an unsigned 32-bit pattern
    EXPECT_EQ(EvalNumber(Rnd(Num(-7)), seed), 1655067931);
    EXPECT_EQ(EvalNumber(Rnd(Num(999.5)), seed), 385);
    EXPECT_EQ(EvalNumber(Rnd(Num(0)), seed), 0);
    EXPECT_EQ(EvalError(Rnd(Num(5e9)), nullptr, seed), "Invalid floating point operation");
}

} // namespace
} // namespace tarn
