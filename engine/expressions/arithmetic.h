// Arithmetic on numbers, with the faults a program sees: written once, used
// by the evaluation of expressions in either of its forms.
#pragma once

#include "engine/codes/tokens.h"
#include "engine/errors.h"
#include "engine/expressions/values.h"

#include <cmath>
#include <cstdint>

namespace tarn {

// Floating results are checked the way the processor's unmasked exceptions
// would report them: NaN is an invalid operation, infinity from finite
// operands an overflow.
inline double Checked(double r, double a, double b) {
    if (__builtin_expect(!std::isfinite(r), 0)) {
        if (std::isnan(r)) ThrowArithmetic(kMsgInvalidOp);
        if (std::isfinite(a) && std::isfinite(b)) ThrowArithmetic(kMsgOverflow);
    }
    return r;
}

// Floating division: a zero divisor is an invalid operation for 0 or NaN
// over it and a division by zero for anything else.
inline double Divided(double a, double b) {
    if (b == 0) ThrowArithmetic(a == 0 || std::isnan(a) ? kMsgInvalidOp : kMsgFloatDivByZero);
    return Checked(a / b, a, b);
}

// MOD on whole numbers: the sign of the left operand; MOD 0 is an error and
// MOD -1 is 0 (the one quotient that would not fit).
inline double WholeModulo(int32_t x, int32_t y) {
    if (y == 0) ThrowArithmetic(kMsgDivByZero);
    return y == -1 ? 0 : x % y;
}

// A comparison of two numbers: -1 true, 0 false. NaN compares unequal and
// unordered.
inline double CompareNumbers(uint8_t token, double a, double b) {
    bool t;
    switch (token) {
        case kTokEq: t = a == b; break;
        case kTokNe: t = !(a == b); break;
        case kTokGt: t = a > b; break;
        case kTokLt: t = a < b; break;
        case kTokGe: t = a >= b; break;
        default: t = a <= b; break;
    }
    return t ? -1 : 0;
}

// A binary operator token on two numbers (the comparisons included).
double NumberBinary(uint8_t token, double a, double b);

} // namespace tarn
