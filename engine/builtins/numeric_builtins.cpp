// The numeric built-ins: elementary functions, the rounding family, RGB and
// the random generator. Faults are those of the processor's floating-point
// unit with its exceptions unmasked: an invalid operation (a result that is
// not a number, a value that does not fit 32 bits where one is needed), a
// division by zero (LOG 0) and an overflow (an infinite result from a finite
// argument).
#include "engine/builtins/builtin_args.h"
#include "engine/builtins/builtins.h"
#include "engine/codes/builtins.h"
#include "engine/codes/tokens.h"
#include "engine/errors.h"
#include "engine/expressions/values.h"

#include <cmath>
#include <cstdint>

namespace tarn {
namespace {

double Checked(double result, double argument) {
    if (__builtin_expect(!std::isfinite(result), 0)) {
        if (std::isnan(result)) ThrowArithmetic(kMsgInvalidOp);
        if (std::isfinite(argument)) ThrowArithmetic(kMsgOverflow);
    }
    return result;
}

void RequireNumber(double x) {
    if (std::isnan(x)) ThrowArithmetic(kMsgInvalidOp);
}

// SIN and COS take arguments below 2^63 in magnitude; the processor rejects
// larger ones, and the result is then 0. Infinity is an invalid operation.
double Periodic(double x, double (*f)(double)) {
    if (!std::isfinite(x)) ThrowArithmetic(kMsgInvalidOp);
    if (std::fabs(x) >= 9223372036854775808.0) return 0;
    return f(x);
}

// Truncation toward zero into 32 bits, of a value held in extended precision.
int32_t TruncatedExtended(long double v) {
    if (!(v > -2147483649.0L && v < 2147483648.0L)) ThrowArithmetic(kMsgInvalidOp);
    return int32_t(v);
}

// ASIN and ACOS: arc tangents of (x, root) and (root, x), root = sqrt(1 - x^2)
// in extended precision; |x| > 1 makes the root invalid.
long double CoRoot(double x) {
    RequireNumber(x);
    long double square = 1.0L - (long double)x * x;
    if (square < 0) ThrowArithmetic(kMsgInvalidOp);
    return std::sqrt(square);
}

// The generator: seed = seed * 134775813 + 1 (mod 2^32), then the new seed.
uint32_t Draw(Runtime& rt) {
    rt.randomSeed = rt.randomSeed * 134775813u + 1u;
    return rt.randomSeed;
}

} // namespace

void RunNumericBuiltin(Runtime& rt, uint8_t code, EvalStacks& st) {
    ArgReader a(rt, st);
    if (code == kFnRnd) {
        // No argument: the byte read is the end of the empty list. Otherwise
        // it is a separator before the argument n, and the result is the high
        // half of seed * n (both unsigned 32 bits), read as signed.
        if (rt.U8() == kTokEnd) {
            a.PushNumber(double(Draw(rt)) * 0x1p-32);
        } else {
            const uint32_t n = uint32_t(a.WholeNumber());
            const uint64_t product = uint64_t(Draw(rt)) * n;
            a.PushNumber(double(int32_t(uint32_t(product >> 32))));
        }
        return;
    }
    if (code == kFnRgb) {
        const uint32_t r = uint32_t(a.WholeNumber());
        const uint32_t g = uint32_t(a.WholeNumber());
        const uint32_t b = uint32_t(a.WholeNumber());
        a.PushNumber(double(int32_t(r | (g << 8) | (b << 16))));
        return;
    }

    const double x = a.Number();
    double result;
    switch (code) {
        case kFnAbs: result = std::fabs(x); break;
        case kFnCos: result = Periodic(x, std::cos); break;
        case kFnSin: result = Periodic(x, std::sin); break;
        case kFnTan:
            if (!std::isfinite(x)) ThrowArithmetic(kMsgInvalidOp);
            result = std::tan(x);
            break;
        case kFnAtn: result = std::atan(x); break;
        case kFnSqr:
            if (x < 0) ThrowArithmetic(kMsgInvalidOp);
            result = std::sqrt(x);
            break;
        case kFnExp: result = std::exp(x); break;
        case kFnLog:
            if (x == 0) ThrowArithmetic(kMsgFloatDivByZero);
            if (x < 0) ThrowArithmetic(kMsgInvalidOp);
            result = std::log(x);
            break;
        case kFnInt:
        case kFnFix: result = std::trunc(x); break;
        case kFnFrac: result = x - std::trunc(x); break;
        case kFnSgn:
            RequireNumber(x);
            result = x > 0 ? 1 : (x < 0 ? -1 : 0);
            break;
        case kFnRound: result = TruncatedExtended((long double)x + 0.5L); break;
        case kFnCeil: {
            const int32_t t = Truncated(x);
            result = double(int64_t(t) + (x - t > 0 ? 1 : 0));
            break;
        }
        case kFnFloor: {
            const int32_t t = Truncated(x);
            result = double(int64_t(t) - (x - t < 0 ? 1 : 0));
            break;
        }
        case kFnAsin: result = double(std::atan2((long double)x, CoRoot(x))); break;
        case kFnAcos: result = double(std::atan2(CoRoot(x), (long double)x)); break;
        default: return;
    }
    a.PushNumber(Checked(result, x));
}

} // namespace tarn
