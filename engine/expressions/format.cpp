// Number <-> text conversion.
//
// Every number-to-text path goes through one decimal image: the double,
// widened to extended precision (exact), written as 18 significant decimal
// digits with a decimal exponent E (value = 0.d1d2...d18 x 10^E). The image
// is made exactly, rounding half to even at the 18th digit, and then rounded
// again to the digits a format keeps by looking at the next digit only (5 or
// more rounds up). That second rounding is why 2.675 prints with two
// decimals as "2.67" (its image is 2.67499999999999982) while 0.125 gives
// "0.13".
#include "engine/expressions/format.h"

#include "engine/errors.h"

#include <langinfo.h>
#include <locale.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace tarn {
namespace {

// Converts doubles to text and text to doubles, and builds the printf-style, hex, binary and radix
// texts on top of that. Output runs from MakeImage through RoundImage to one of the Write
// functions, with AppendFloat choosing the writer and falling back to general notation.
// AppendSpecial has to deal with NAN and INF before MakeImage is called, because an image exists
// only for finite values. Input runs through ParseExtended and then NarrowToDouble; StrictToNumber
// hands it the whole text, while Val first cuts out a usable prefix. Separators and currency rules
// arrive in a FormatSettings argument, so the conversions share nothing but constant tables.
__extension__ typedef unsigned __int128 u128;

constexpr int kImageDigits = 18;
// Both TypeDirectives and FormatPrintf stop at this count, so the two have to keep using the same
// constant.
constexpr size_t kFmtSlots = 50;
constexpr size_t kValTextLimit = 32767;

// Holds 10^0 to 10^19, all of which fit in 64 bits. The multiplication after the last entry wraps,
// which is defined for unsigned values, and its result is not stored.
constexpr std::array<uint64_t, 20> kPow10 = [] {
    std::array<uint64_t, 20> t{};
    uint64_t p = 1;
    for (auto& v : t) {
        v = p;
        p *= 10;
    }
    return t;
}();

constexpr uint64_t kImageLow = kPow10[17];   // smallest 18-digit image
constexpr uint64_t kImageHigh = kPow10[18];  // one past the largest

// Powers of five up to 5^32: m * 5^32 stays below 2^128 for m < 2^53.
constexpr int kMaxPow5 = 32;
constexpr std::array<u128, kMaxPow5 + 1> kPow5 = [] {
    std::array<u128, kMaxPow5 + 1> t{};
    u128 p = 1;
    for (auto& v : t) {
        v = p;
        p *= 5;
    }
    return t;
}();

// The result fits for n up to 38, since 10^38 is below 2^128. FastImage checks that bound before
// calling.
u128 Pow10Wide(int n) {
    u128 p = 1;
    while (n-- > 0) p *= 10;
    return p;
}

// Powers of ten that are exact in extended precision (5^27 < 2^64).
constexpr int kMaxExactPow10 = 27;
// Each stored entry is exact, which ParseExtended relies on to get away with a single rounding.
// The product after the last entry is no longer exact but is dropped.
constexpr std::array<long double, kMaxExactPow10 + 1> kPow10Ext = [] {
    std::array<long double, kMaxExactPow10 + 1> t{};
    long double p = 1;
    for (auto& v : t) {
        v = p;
        p *= 10;
    }
    return t;
}();

// ---------------------------------------------------------------------------
// Decimal image

// The 18-digit image of a finite number: digits in [10^17, 10^18) unless zero.
struct Image {
    bool negative = false;
    bool zero = true;
    // Counted for the form 0.d1d2..., so it is one more than the scientific exponent: 1234 has
    // exponent 4, and 0.05 has -1.
    int exponent = 0;
    uint64_t digits = 0;
};

// The image rounded to the digits a format keeps.
struct Decimal {
    bool negative = false;
    int exponent = 0;
    // Digits left after trailing zeros are removed. Entries of `digits` at or past this index may
    // be unset or zero, so a writer must test the index against count and supply '0' itself.
    int count = 0;
    char digits[kImageDigits];
};

// Exact 18-digit rounding of a = m * 2^e with integer arithmetic. Covers
// roughly 1e-15 <= a < 2^127; returns false outside that.
bool FastImage(double a, uint64_t& out, int& exponent) {
    int bexp = 0;
    const double f = std::frexp(a, &bexp);
    // frexp returns a fraction in [0.5, 1), so m has exactly 53 bits and no bit of the double is
    // lost.
    const uint64_t m = static_cast<uint64_t>(std::ldexp(f, 53));
    const int e = bexp - 53;
    // 10^(E-1) <= a < 10^E; this estimate is E or E - 1.
    int E = static_cast<int>(std::floor((bexp - 1) * 0.30102999566398120)) + 1;
    // Corrects the estimate when it is off. For 12.5 it starts with E = 1, where q is
    // 1250000000000000000 and too large; E = 2 then gives 125000000000000000, which is in range.
    for (int tries = 0; tries < 4; ++tries) {
        const int s = kImageDigits - E;  // scale a by 10^s
        u128 q = 0;
        bool up = false;
        if (s >= 0) {
            if (s > kMaxPow5) return false;
            // 10^s is split into 5^s and 2^s. Only the power of five is multiplied in; the power
            // of two joins the shift count t, which keeps the product within 128 bits.
            const u128 num = static_cast<u128>(m) * kPow5[s];
            const int t = e + s;  // a * 10^s = num * 2^t
            if (t >= 0) {
                // Gives up when the shift would push bits out of the 128-bit value.
                if (t >= 64 || (num >> (127 - t)) != 0) return false;
                q = num << t;
            } else {
                const int sh = -t;
                if (sh >= 127) return false;
                q = num >> sh;
                const u128 rem = num - (q << sh);
                const u128 half = static_cast<u128>(1) << (sh - 1);
                // An exact tie rounds up only if q is odd, which leaves an even last digit.
                up = rem > half || (rem == half && (q & 1) != 0);
            }
        } else {
            // m is below 2^53, so a shift of at most 74 stays under 2^127. The limit of 38 keeps
            // the divisor within 128 bits and also leaves room for 2 * rem below.
            if (e < 0 || e > 74 || -s > 38) return false;
            const u128 num = static_cast<u128>(m) << e;
            const u128 div = Pow10Wide(-s);
            q = num / div;
            const u128 rem = num - q * div;
            up = 2 * rem > div || (2 * rem == div && (q & 1) != 0);
        }
        // The range test looks at q before rounding. A q outside the 18-digit range means E was
        // wrong, so the scaling is redone and the rounding decision discarded.
        if (q >= kImageHigh) {
            ++E;
            continue;
        }
        if (q < kImageLow) {
            --E;
            continue;
        }
        uint64_t n = static_cast<uint64_t>(q) + (up ? 1 : 0);
        // Rounding 999999999999999999 up yields 19 digits, so the image becomes 1 followed by
        // zeros with the exponent one higher.
        if (n == kImageHigh) {
            n = kImageLow;
            ++E;
        }
        out = n;
        exponent = E;
        return true;
    }
    return false;
}

// The same through the C library's exact conversion of the extended value.
void SlowImage(double a, uint64_t& out, int& exponent) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.17Le", static_cast<long double>(a));
    // "d.ddddddddddddddddde+x"
    uint64_t n = static_cast<uint64_t>(buf[0] - '0');
    // Skips the leading digit and the decimal point. After the 17 digits p stands on the 'e', so p
    // + 1 is the signed exponent.
    const char* p = buf + 2;
    for (int i = 0; i < kImageDigits - 1; ++i) n = n * 10 + static_cast<uint64_t>(*p++ - '0');
    out = n;
    // The C library prints d.ddd while an image means 0.dddd, hence the added one: an exponent of
    // -20 becomes -19.
    exponent = std::atoi(p + 1) + 1;
}

// Both zeros return the default image, so the sign of -0.0 is lost here. NAN and INF must have
// been filtered out by the caller.
Image MakeImage(double v) {
    Image im;
    if (v == 0) return im;
    im.zero = false;
    im.negative = std::signbit(v);
    const double a = std::fabs(v);
    if (a < 1e18 && a == std::trunc(a)) {
        // Integers below 10^18: the digits are the integer itself.
        const uint64_t n = static_cast<uint64_t>(a);
        int len = 1;
        while (len < kImageDigits && n >= kPow10[len]) ++len;
        // Shifts the integer left until it fills 18 digits: 1234 has len 4, so digits is 1234 *
        // 10^14 and the exponent is 4.
        im.digits = n * kPow10[kImageDigits - len];
        im.exponent = len;
        return im;
    }
    if (!FastImage(a, im.digits, im.exponent)) SlowImage(a, im.digits, im.exponent);
    return im;
}

// Keeps the first k digits, where k may be at most 18. Fixed formats pass exponent + decimals:
// 2.675 with two decimals has k = 3, which leaves 267 and a remainder below half, so 2.67. A
// negative k means the value lies below a tenth of the last kept place, and the result is plain
// zero.
Decimal RoundImage(const Image& im, int k) {
    Decimal d;
    if (im.zero || k < 0) return d;  // zero: no digits, E = 0, sign clear
    d.negative = im.negative;
    d.exponent = im.exponent;
    uint64_t n = im.digits;
    int len = kImageDigits;
    if (k < kImageDigits) {
        const uint64_t div = kPow10[kImageDigits - k];
        n = im.digits / div;
        // div / 2 is exactly a 5 in the next digit, so comparing the whole remainder equals
        // looking at that digit alone. For 0.125 and k = 2 the remainder is exactly half, and 12
        // becomes 13.
        if (im.digits % div >= div / 2) ++n;  // the next digit is 5 or more
        // A carry out of the top digit: 9.996 with two decimals goes from 999 to 1000, stored as a
        // single 1 with exponent 2, which prints as 10.00. With k = 0 the same branch turns 0.6
        // into 1.
        if (n == kPow10[k]) {
            n = 1;
            len = 1;
            ++d.exponent;
        } else {
            len = k;
        }
    }
    for (int i = len - 1; i >= 0; --i) {
        d.digits[i] = static_cast<char>('0' + n % 10);
        n /= 10;
    }
    d.count = len;
    while (d.count > 0 && d.digits[d.count - 1] == '0') --d.count;
    return d;
}

// ---------------------------------------------------------------------------
// Writers

void AppendUnsigned(std::string& out, uint64_t v, int minDigits = 0) {
    char buf[24];
    auto r = std::to_chars(buf, buf + sizeof buf, v);
    const int len = static_cast<int>(r.ptr - buf);
    if (minDigits > len) out.append(static_cast<size_t>(minDigits - len), '0');
    out.append(buf, r.ptr);
}

void AppendInt32(std::string& out, int32_t v) {
    if (v < 0) out += '-';
    // Negates in 64 bits, because -2147483648 has no positive counterpart in 32.
    AppendUnsigned(out, v < 0 ? 0ull - static_cast<uint64_t>(static_cast<int64_t>(v)) : static_cast<uint64_t>(v));
}

void AppendScientificExponent(std::string& out, const Decimal& d, bool plus, int minDigits) {
    // The written form has one digit before the separator, so the exponent is one less than the
    // image's. A value without digits gets exponent 0.
    const int x = d.count > 0 ? d.exponent - 1 : 0;
    out += 'E';
    if (x < 0) out += '-';
    else if (plus) out += '+';
    AppendUnsigned(out, static_cast<uint64_t>(x < 0 ? -x : x), minDigits);
}

// Writes plain notation while the exponent lies between -3 and the precision, and scientific
// notation outside that. So 0.0001 (exponent -3) stays "0.0001" and 0.00001 becomes "1E-5". Zero
// has exponent 0 and thus never reaches the scientific branch, which reads digits[0] unchecked.
void WriteGeneral(std::string& out, const Decimal& d, int precision, char sep) {
    if (d.negative) out += '-';
    const int E = d.exponent;
    if (E > precision || E < -3) {
        out += d.digits[0];
        if (d.count > 1) {
            out += sep;
            out.append(d.digits + 1, static_cast<size_t>(d.count - 1));
        }
        AppendScientificExponent(out, d, false, 0);
        return;
    }
    if (E <= 0) {
        out += '0';
        if (d.count > 0) {
            out += sep;
            out.append(static_cast<size_t>(-E), '0');
            out.append(d.digits, static_cast<size_t>(d.count));
        }
        return;
    }
    if (d.count >= E) {
        out.append(d.digits, static_cast<size_t>(E));
        if (d.count > E) {
            out += sep;
            out.append(d.digits + E, static_cast<size_t>(d.count - E));
        }
    } else {
        // The stripped trailing zeros are put back: 1200 is held as "12" with exponent 4, so two
        // zeros follow.
        out.append(d.digits, static_cast<size_t>(d.count));
        out.append(static_cast<size_t>(E - d.count), '0');
    }
}

// Pads the mantissa with zeros to the full precision, unlike WriteGeneral: 1.5 with precision 15
// and three exponent digits is "1.50000000000000E+000".
void WriteExponent(std::string& out, const Decimal& d, int precision, int expDigits, char sep) {
    if (d.negative) out += '-';
    out += d.count > 0 ? d.digits[0] : '0';
    out += sep;
    for (int i = 1; i < precision; ++i) out += i < d.count ? d.digits[i] : '0';
    AppendScientificExponent(out, d, true, expDigits >= 0 && expDigits <= 3 ? expDigits : 0);
}

// The unsigned fixed-point text: integer part (grouped when thousands is not
// 0) and exactly `decimals` fraction digits.
void WriteFixedDigits(std::string& out, const Decimal& d, int decimals, char sep, char thousands) {
    const int E = d.exponent;
    if (E <= 0) {
        out += '0';
    } else {
        for (int i = 0; i < E; ++i) {
            // E - i is the number of integer digits still to come, so a separator is written
            // wherever that is a multiple of three, except at the front: 1234567 becomes
            // 1,234,567.
            if (thousands != 0 && i > 0 && (E - i) % 3 == 0) out += thousands;
            out += i < d.count ? d.digits[i] : '0';
        }
    }
    if (decimals > 0) {
        out += sep;
        for (int i = 0; i < decimals; ++i) {
            // Negative for zeros between the separator and the first digit. For 0.05 with two
            // decimals E is -1, so the first position gives '0' and the second digits[0], the '5'.
            const int p = E + i;
            out += p >= 0 && p < d.count ? d.digits[p] : '0';
        }
    }
}

// Currency layouts; '$' stands for the symbol, 'N' for the amount.
constexpr const char* kPositiveCurrency[4] = {"$N", "N$", "$ N", "N $"};
constexpr const char* kNegativeCurrency[16] = {
    "($N)", "-$N", "$-N", "$N-", "(N$)", "-N$", "N-$", "N$-",
    "-N $", "-$ N", "N $-", "$ N-", "$ -N", "N- $", "($ N)", "(N $)",
};

// A negative amount gets its sign or parentheses from the layout string, and the digits are
// written unsigned. A layout number out of range falls back to the first layout.
void WriteCurrency(std::string& out, const Decimal& d, int decimals, const FormatSettings& fs) {
    const char* layout = d.negative ? kNegativeCurrency[fs.negCurrFormat < 16 ? fs.negCurrFormat : 0]
                                    : kPositiveCurrency[fs.currencyFormat < 4 ? fs.currencyFormat : 0];
    for (const char* p = layout; *p != 0; ++p) {
        if (*p == '$') out += fs.currencyString;
        else if (*p == 'N') WriteFixedDigits(out, d, decimals, fs.decimalSeparator, fs.thousandSeparator);
        else out += *p;
    }
}

// Returns true when it has written the value, in which case the caller must not build an image.
// Both infinities give INF without a sign.
bool AppendSpecial(std::string& out, double v) {
    if (std::isnan(v)) {
        out += "NAN";
        return true;
    }
    if (std::isinf(v)) {
        out += "INF";
        return true;
    }
    return false;
}

// precision is the count of significant digits, or for the fixed formats the largest integer
// length allowed; digits is the count of decimals, or for the exponent format the minimum exponent
// length.
void AppendFloat(std::string& out, double v, int format, int precision, int digits, const FormatSettings& fs) {
    if (AppendSpecial(out, v)) return;
    const Image im = MakeImage(v);
    const int P = std::clamp(precision, 2, kImageDigits);
    const char sep = fs.decimalSeparator;
    switch (format) {
        case kFmtExponent:
            WriteExponent(out, RoundImage(im, P), P, digits, sep);
            return;
        case kFmtFixed:
        case kFmtNumber:
        case kFmtCurrency: {
            // A negative count rounds left of the separator: 1250 with -2 keeps k = 2 digits and
            // prints 1300.
            const int D = std::clamp(digits, -1000, kImageDigits);
            const Decimal d = RoundImage(im, std::min(im.exponent + D, kImageDigits));
            // Tested after rounding, since a carry can raise the exponent. With precision 18, 1e18
            // has exponent 19 and comes out as "1E18".
            if (d.exponent > P) break;  // too large: general format
            if (format == kFmtCurrency) {
                WriteCurrency(out, d, D, fs);
            } else {
                if (d.negative) out += '-';
                WriteFixedDigits(out, d, D, sep, format == kFmtNumber ? fs.thousandSeparator : 0);
            }
            return;
        }
        default:
            break;
    }
    WriteGeneral(out, RoundImage(im, P), P, sep);
}

// Fixed notation without the general fallback, right-aligned in `width`.
void AppendFixedAligned(std::string& out, double v, int decimals, size_t width, char sep) {
    const size_t start = out.size();
    if (!AppendSpecial(out, v)) {
        const Image im = MakeImage(v);
        const Decimal d = RoundImage(im, std::min(im.exponent + decimals, kImageDigits));
        if (d.negative) out += '-';
        WriteFixedDigits(out, d, decimals, sep, 0);
    }
    // Measures only what was added here, so text already in `out` neither counts towards the width
    // nor moves.
    const size_t len = out.size() - start;
    if (len < width) out.insert(start, width - len, ' ');
}

// Both comparisons are false for NAN, so it counts as not fitting.
bool FitsInt32(double v) { return v >= -2147483648.0 && v <= 2147483647.0; }

// Whole value: nearest 32-bit integer, halves to even.
int32_t WholeValue(double x) {
    double t = std::trunc(x);
    const double f = x - t;
    const bool odd = std::fmod(t, 2.0) != 0;
    if (f > 0.5 || (f == 0.5 && odd)) t += 1;
    else if (f < -0.5 || (f == -0.5 && odd)) t -= 1;
    if (!FitsInt32(t)) ThrowArithmetic(kMsgInvalidOp);  // also NaN
    return static_cast<int32_t>(t);
}

int32_t TruncatedValue(double x) {
    const double t = std::trunc(x);
    if (!FitsInt32(t)) ThrowArithmetic(kMsgInvalidOp);
    return static_cast<int32_t>(t);
}

// ---------------------------------------------------------------------------
// Text to number

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Strict conversion into extended precision. False when the text is not a
// number or its value exceeds the extended range.
bool ParseExtended(std::string_view t, char sep, long double& result) {
    const size_t n = t.size();
    size_t i = 0;
    while (i < n && t[i] == ' ') ++i;
    bool negative = false;
    if (i < n && (t[i] == '+' || t[i] == '-')) negative = t[i++] == '-';

    // Up to 19 significant digits in m; `scale` is the power of ten of m's
    // last digit. Digits beyond that only matter when they are not zero.
    uint64_t m = 0;
    int significant = 0;
    long scale = 0;
    bool inexact = false;
    // Leading zeros use up none of the 19 digits but still move the scale when they are in the
    // fraction. "0.0025" ends with m = 25 and scale -4. Nineteen digits stay below 10^19 and so
    // fit in 64 bits.
    auto addDigit = [&](int digit, bool fraction) {
        if (significant == 0 && digit == 0) {
            if (fraction) --scale;
        } else if (significant < 19) {
            m = m * 10 + static_cast<uint64_t>(digit);
            ++significant;
            if (fraction) --scale;
        } else {
            if (digit != 0) inexact = true;
            if (!fraction) ++scale;
        }
    };
    const size_t mantissaStart = i;
    bool any = false;
    while (i < n && IsDigit(t[i])) {
        addDigit(t[i++] - '0', false);
        any = true;
    }
    if (i < n && t[i] == sep) {
        ++i;
        // The separator alone counts as a mantissa, so a lone separator parses as zero.
        any = true;
        while (i < n && IsDigit(t[i])) addDigit(t[i++] - '0', true);
    }
    const size_t mantissaEnd = i;
    if (!any) return false;

    int exponent = 0;
    bool exponentNegative = false;
    // Digits after the E are optional, so "1E" reads as 1. The loop goes on while the value is
    // below 500, so 4999 is the largest exponent it can produce; a digit after that makes the
    // length check below fail.
    if (i < n && (t[i] == 'E' || t[i] == 'e')) {
        ++i;
        if (i < n && (t[i] == '+' || t[i] == '-')) exponentNegative = t[i++] == '-';
        // A digit that would take the exponent past 500 is left unread.
        while (i < n && IsDigit(t[i]) && exponent < 500) exponent = exponent * 10 + (t[i++] - '0');
    }
    while (i < n && t[i] == ' ') ++i;
    if (i != n) return false;

    // Returns before any scaling, so zero with a huge exponent is still zero. The sign is kept as
    // -0.0.
    if (m == 0) {
        result = negative ? -0.0L : 0.0L;
        return true;
    }
    const long e10 = scale + (exponentNegative ? -exponent : exponent);
    if (!inexact && e10 >= -kMaxExactPow10 && e10 <= kMaxExactPow10) {
        // Exact operands, one rounding: the correctly rounded extended value.
        long double x = static_cast<long double>(m);
        x = e10 >= 0 ? x * kPow10Ext[e10] : x / kPow10Ext[-e10];
        result = negative ? -x : x;
        return true;
    }
    std::string text;
    text.reserve(mantissaEnd - mantissaStart + 16);
    if (negative) text += '-';
    for (size_t j = mantissaStart; j < mantissaEnd; ++j) text += t[j] == sep ? '.' : t[j];
    text += exponentNegative ? "e-" : "e";
    AppendUnsigned(text, static_cast<uint64_t>(exponent));
    // strtold follows the locale's decimal point, so the text is rebuilt with '.' and read under
    // the C locale.
    locale_t c = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    const long double x = strtold_l(text.c_str(), nullptr, c);
    if (c != nullptr) freelocale(c);
    // Only overflow is refused; a value too small for the extended range is accepted as zero or a
    // denormal.
    if (std::isinf(x)) return false;
    result = x;
    return true;
}

// "1E400" fits the extended range and so passes ParseExtended, but throws an overflow here.
double NarrowToDouble(long double x) {
    const double d = static_cast<double>(x);
    if (std::isinf(d)) ThrowArithmetic(kMsgOverflow);
    return d;
}

// ---------------------------------------------------------------------------
// FMT$

[[noreturn]] void ThrowFormatInvalid(std::string_view format) {
    std::string msg = "Format '";
    msg.append(format);
    msg += "' invalid or incompatible with argument";
    throw RuntimeError(ErrorKind::Format, msg);
}

[[noreturn]] void ThrowNoArgument(std::string_view format) {
    std::string msg = "No argument for format '";
    msg.append(format);
    msg += '\'';
    throw RuntimeError(ErrorKind::Format, msg);
}

char LowerAscii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; }

// The value of a RADIX$ digit character, or 99 for a non-digit.
int RadixDigitValue(unsigned char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'Z') return c - 'A' + 10;
    if (c >= 'a' && c <= 'z') return c - 'a' + 10;
    // The characters after 'Z' and those after 'z' both continue at 36, so '[' and '{' have the
    // same value.
    if (c >= 91 && c <= 96) return c - 91 + 36;
    if (c >= 123 && c <= 126) return c - 123 + 36;
    return 99;
}

// Wraps any base into 2 to 65 instead of refusing it: 66 becomes 2, 0 becomes 64 and 1 becomes 65.
// The 99 that marks a non-digit is therefore above every base.
int WrapBase(double base) { return ((TruncatedValue(base) - 2) & 63) + 2; }

// A thousands separator from the locale as one byte.
char SeparatorByte(const char* s, char fallback) {
    if (s == nullptr || s[0] == 0) return fallback;
    if (s[1] == 0) return s[0];
    // Multi-byte separators: the right single quotation mark becomes an
    // apostrophe; the others in use are spaces of some width.
    if (std::strcmp(s, "\xE2\x80\x99") == 0) return '\'';
    return ' ';
}

int LocaleByte(nl_item item, locale_t loc) {
    const char* p = nl_langinfo_l(item, loc);
    if (p == nullptr) return -1;
    const int v = static_cast<signed char>(p[0]);
    return v == CHAR_MAX ? -1 : v;  // CHAR_MAX: not given
}

} // namespace

// ---------------------------------------------------------------------------

FormatSettings FormatSettings::FromLocale() { return FromLocaleName(""); }

// Starts from the default settings and overwrites what the locale supplies; an unknown locale
// returns the defaults unchanged. The decimal separator is not taken from the locale.
FormatSettings FormatSettings::FromLocaleName(const char* name) {
    FormatSettings fs;
    locale_t loc = newlocale(LC_NUMERIC_MASK | LC_MONETARY_MASK, name, static_cast<locale_t>(nullptr));
    if (loc == nullptr) return fs;
    fs.thousandSeparator = SeparatorByte(nl_langinfo_l(THOUSEP, loc), fs.thousandSeparator);
    const char* symbol = nl_langinfo_l(__CURRENCY_SYMBOL, loc);
    if (symbol != nullptr && symbol[0] != 0) fs.currencyString = symbol;
    const int frac = LocaleByte(__FRAC_DIGITS, loc);
    // At most 18, the number of digits an image holds.
    if (frac >= 0 && frac <= 18) fs.currencyDecimals = static_cast<uint8_t>(frac);

    const int pPrecedes = LocaleByte(__P_CS_PRECEDES, loc);
    const int pSpace = LocaleByte(__P_SEP_BY_SPACE, loc);
    int nPrecedes = LocaleByte(__N_CS_PRECEDES, loc);
    int nSpace = LocaleByte(__N_SEP_BY_SPACE, loc);
    int nSign = LocaleByte(__N_SIGN_POSN, loc);
    if (pPrecedes >= 0) {
        const bool before = pPrecedes != 0;
        const bool space = pSpace > 0;
        fs.currencyFormat = static_cast<uint8_t>(before ? (space ? 2 : 0) : (space ? 3 : 1));
        // Where the locale gives no negative layout, the placement and spacing of the positive one
        // are used.
        if (nPrecedes < 0) nPrecedes = pPrecedes;
        if (nSpace < 0) nSpace = pSpace;
    }
    if (nPrecedes >= 0) {
        // Sign positions: 0 parentheses, 1 before all, 2 after all,
        // 3 just before the symbol, 4 just after the symbol.
        static constexpr uint8_t kLayouts[2][2][5] = {
            {{4, 5, 7, 6, 7}, {15, 8, 10, 13, 10}},   // symbol after the amount
            {{0, 1, 3, 1, 2}, {14, 9, 11, 9, 12}},    // symbol before it
        };
        if (nSign < 0 || nSign > 4) nSign = 1;
        // Yields an index into kNegativeCurrency. Symbol first, no space and sign position 1 gives
        // 1, "-$N"; symbol last with a space gives 8, "-N $".
        fs.negCurrFormat = kLayouts[nPrecedes != 0][nSpace > 0][nSign];
    }
    // The strings from nl_langinfo_l belong to the locale object, so it is freed after their last
    // use.
    freelocale(loc);
    return fs;
}

std::string FormatFloat(double value, int format, int precision, int digits, const FormatSettings& fs) {
    std::string out;
    AppendFloat(out, value, format, precision, digits, fs);
    return out;
}

std::string StrNumber(double value, const FormatSettings& fs) {
    // A whole number of up to nine digits is its own general form.
    if (std::fabs(value) < 1e9 && value == std::trunc(value)) {
        std::string out;
        AppendInt32(out, static_cast<int32_t>(value));
        return out;
    }
    // Nine significant digits: 1234567890 has exponent 10 and prints as "1.23456789E9".
    return FormatFloat(value, kFmtGeneral, 9, 0, fs);
}

std::string FormatGeneral15(double value, const FormatSettings& fs) {
    return FormatFloat(value, kFmtGeneral, 15, 0, fs);
}

std::string FormatPrintNumber(double value, const FormatSettings& fs) {
    std::string out;
    if (value - std::trunc(value) == 0) {  // false for INF and NAN
        // A whole number outside the 32-bit range gets one decimal in 16 columns: 3000000000 is
        // "3000000000.0" with four blanks before it.
        if (FitsInt32(value)) AppendInt32(out, static_cast<int32_t>(value));
        else AppendFixedAligned(out, value, 1, 16, fs.decimalSeparator);
    } else {
        // Nine decimals already take at least eleven characters, so the width of 9 pads only INF
        // and NAN.
        AppendFixedAligned(out, value, 9, 9, fs.decimalSeparator);
    }
    return out;
}

std::string FormatPlainNumber(double value, const FormatSettings& fs) {
    if (value - std::trunc(value) == 0 && FitsInt32(value)) {
        std::string out;
        AppendInt32(out, static_cast<int32_t>(value));
        return out;
    }
    return FormatGeneral15(value, fs);
}

// Malformed text returns false and leaves `out` alone, but a number beyond the double range
// throws.
bool StrictToNumber(std::string_view text, double& out, const FormatSettings& fs) {
    long double x;
    if (!ParseExtended(text, fs.decimalSeparator, x)) return false;
    out = NarrowToDouble(x);
    return true;
}

void ThrowConversionError(std::string_view text) {
    std::string msg = "'";
    msg.append(text);
    msg += "' is not a valid floating point value";
    throw RuntimeError(ErrorKind::Conversion, msg);
}

// Reads the longest prefix that looks like a number and ignores blanks inside it: "12abc" gives
// 12, "1 2" gives 12, "abc" and empty text give 0. A prefix that is not a number in itself, such
// as a lone "-", throws a conversion error.
double Val(std::string_view s, const FormatSettings& fs) {
    // Up to fifteen digits alone: a whole number that a double holds exactly.
    if (!s.empty() && s.size() <= 15) {
        uint64_t whole = 0;
        size_t i = 0;
        while (i < s.size() && IsDigit(s[i])) whole = whole * 10 + uint64_t(s[i++] - '0');
        if (i == s.size()) return double(whole);
    }
    const char sep = fs.decimalSeparator;
    // Without blanks the collected text is a prefix of s; otherwise it is
    // gathered into `gathered`.
    std::string gathered;
    bool skipped = false;
    size_t length = 0;  // characters collected
    size_t i = 0;
    // A sign may stand first or straight after the E. Once a digit, sign or separator has been
    // taken, another sign ends the number.
    bool signAllowed = true, sepSeen = false, expSeen = false;
    for (; i < s.size() && length < kValTextLimit; ++i) {
        const char c = s[i];
        if (c == ' ') {
            if (!skipped) {
                skipped = true;
                // The first blank copies the prefix collected so far; from then on accepted
                // characters are appended one by one.
                gathered.assign(s.substr(0, i));
            }
            continue;
        }
        if (c == sep) {
            if (sepSeen || expSeen) break;
            sepSeen = true;
            signAllowed = false;
        } else if (c == '+' || c == '-') {
            if (!signAllowed) break;
            signAllowed = false;
        } else if (c == 'E' || c == 'e') {
            if (expSeen || length == 0) break;
            expSeen = true;
            signAllowed = true;
        } else if (IsDigit(c)) {
            signAllowed = false;
        } else {
            break;
        }
        if (skipped) gathered += c;
        ++length;
    }
    if (length == 0) return 0;
    const std::string_view text = skipped ? std::string_view(gathered) : s.substr(0, i);
    long double x;
    if (!ParseExtended(text, sep, x)) ThrowConversionError(text);
    return NarrowToDouble(x);
}

std::string HexText(double value) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    // Negative values appear as 32-bit two's complement: -1 gives FFFFFFFF, and 255 gives
    // 000000FF.
    uint32_t v = static_cast<uint32_t>(WholeValue(value));
    std::string out(8, '0');
    for (int i = 7; i >= 0; --i, v >>= 4) out[static_cast<size_t>(i)] = kHex[v & 15];
    return out;
}

std::string BinText(double value) {
    const uint32_t v = static_cast<uint32_t>(WholeValue(value));
    std::string out;
    for (int bit = 31; bit >= 0; --bit) {
        if ((v >> bit) & 1) out += '1';
        else if (!out.empty()) out += '0';
    }
    return out;
}

// Skips everything before the first digit of the source base, then reads up to the next non-digit.
// Text without a digit and a value of zero both give an empty string.
std::string RadixText(std::string_view s, double from, double to) {
    const int fromBase = WrapBase(from);
    const int toBase = WrapBase(to);
    size_t i = 0;
    bool negative = false;
    for (; i < s.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(s[i]);
        if (RadixDigitValue(c) < fromBase) break;
        // Each minus sign in the skipped part flips the sign, so two of them cancel out.
        if (c == '-') negative = !negative;
    }
    if (i == s.size()) return {};
    long double acc = 0;
    for (; i < s.size(); ++i) {
        const int d = RadixDigitValue(static_cast<unsigned char>(s[i]));
        if (d >= fromBase) break;
        acc = acc * fromBase + d;
    }
    const long double rounded = std::nearbyint(acc);
    // Written as a negated comparison so that NAN fails too. The limit of 2^63 also ensures that
    // base 2 needs at most 63 of the 64 buffer characters.
    if (!(rounded < 9223372036854775808.0L)) ThrowArithmetic(kMsgInvalidOp);
    uint64_t v = static_cast<uint64_t>(rounded);
    if (v == 0) return {};
    // Negative results wrap to 32 bits: "-1" from base 10 to base 16 gives FFFFFFFF.
    if (negative) v = static_cast<uint32_t>(0u - static_cast<uint32_t>(v));
    char buf[64];
    char* p = buf + sizeof buf;
    do {
        const int d = static_cast<int>(v % static_cast<uint64_t>(toBase));
        *--p = static_cast<char>(d < 10 ? '0' + d : d < 36 ? 'A' + d - 10 : 91 + d - 36);
        v /= static_cast<uint64_t>(toBase);
    } while (v != 0);
    return std::string(p, buf + sizeof buf);
}

// Lists the argument kind of each directive in text order: "%-8.2f and %d" gives Float, Integer.
// Characters between the percent sign and a known type letter are passed over, and a directive
// that never gets its letter adds nothing.
std::vector<FmtType> TypeDirectives(std::string_view format) {
    std::vector<FmtType> types;
    bool open = false;
    for (const char ch : format) {
        if (!open) {
            if (ch == '%') {
                if (types.size() == kFmtSlots) break;
                open = true;
            }
            continue;
        }
        switch (LowerAscii(ch)) {
            case 'g': case 'f': case 'e': case 'n': case 'm':
                types.push_back(FmtType::Float);
                open = false;
                break;
            case 'd': case 'x':
                types.push_back(FmtType::Integer);
                open = false;
                break;
            case 's':
                types.push_back(FmtType::String);
                open = false;
                break;
            default:
                break;
        }
    }
    return types;
}

// Copies literal text and replaces each directive %[index:][-][width][.precision]letter with its
// argument. Arguments are taken in order; an index, counted from 0, moves that position, so after
// "%1:s" a plain "%s" takes args[2].
std::string FormatPrintf(std::string_view format, const std::vector<FmtArg>& args, const FormatSettings& fs,
                         size_t limit) {
    const size_t argc = std::min(args.size(), kFmtSlots);
    const size_t n = format.size();
    size_t next = 0;  // the next argument slot
    size_t i = 0;
    std::string out;
    out.reserve(n + 16);

    auto takeArg = [&]() -> const FmtArg& {
        if (next >= argc) ThrowNoArgument(format);
        return args[next++];
    };
    // A number in a directive: digits, or "*" taking the next argument.
    auto readNumber = [&](int& value) -> bool {
        if (i < n && format[i] == '*') {
            ++i;
            const FmtArg& a = takeArg();
            value = a.type == FmtType::Integer ? a.integer : 0;
            return true;
        }
        if (i >= n || !IsDigit(format[i])) return false;
        long v = 0;
        while (i < n && IsDigit(format[i])) v = std::min<long>(v * 10 + (format[i++] - '0'), INT_MAX);
        value = static_cast<int>(v);
        return true;
    };

    while (i < n) {
        const size_t pct = format.find('%', i);
        if (pct == std::string_view::npos) {
            out.append(format.substr(i));
            break;
        }
        out.append(format.substr(i, pct - i));
        i = pct + 1;
        if (i < n && format[i] == '%') {
            out += '%';
            ++i;
            continue;
        }
        int number = 0, width = 0, precision = -1;
        bool left = false;
        // The first number may be an index or a width; only a following colon tells which. After
        // an index, the minus sign and the width are still to be read.
        bool have = readNumber(number);
        if (have && i < n && format[i] == ':') {  // argument index
            ++i;
            // A "*" can supply a negative index, which is mapped to a position that takeArg always
            // refuses.
            next = number < 0 ? SIZE_MAX : static_cast<size_t>(number);
            have = false;
        }
        if (!have) {
            if (i < n && format[i] == '-') {
                left = true;
                ++i;
            }
            have = readNumber(number);
        }
        if (have) width = number;
        if (i < n && format[i] == '.') {
            ++i;
            // A dot without a number means precision 0, unlike no dot at all, which leaves -1 and
            // selects the default.
            if (!readNumber(precision)) precision = 0;
        }
        if (i >= n) ThrowFormatInvalid(format);
        const char letter = LowerAscii(format[i++]);
        // Checked before an argument is taken, so an unknown letter is reported as an invalid
        // format even when the arguments have run out.
        switch (letter) {
            case 'd': case 'u': case 'x': case 'e': case 'f': case 'g':
            case 'n': case 'm': case 'p': case 's':
                break;
            default:
                ThrowFormatInvalid(format);
        }
        const FmtArg& a = takeArg();
        const size_t start = out.size();
        switch (letter) {
            case 'd': case 'u': case 'x': {
                if (a.type != FmtType::Integer) ThrowFormatInvalid(format);
                // For integers the precision is the minimum digit count, not counting the sign:
                // "%.3d" with -5 gives "-005". Values above 15 are ignored.
                const int zeros = precision >= 0 && precision <= 15 ? precision : 0;
                const uint32_t bits = static_cast<uint32_t>(a.integer);
                if (letter == 'x') {
                    char buf[8];
                    auto r = std::to_chars(buf, buf + sizeof buf, bits, 16);
                    const int len = static_cast<int>(r.ptr - buf);
                    if (zeros > len) out.append(static_cast<size_t>(zeros - len), '0');
                    for (char* p = buf; p != r.ptr; ++p) out += *p >= 'a' ? static_cast<char>(*p - 32) : *p;
                } else if (letter == 'u' || a.integer >= 0) {
                    AppendUnsigned(out, bits, zeros);
                } else {
                    out += '-';
                    // Unsigned negation yields the right magnitude even for -2147483648.
                    AppendUnsigned(out, 0u - bits, zeros);
                }
                break;
            }
            case 'e': case 'g': case 'f': case 'n': case 'm': {
                if (a.type != FmtType::Float) ThrowFormatInvalid(format);
                // For e and g the precision counts significant digits (default 15), for f, n and m
                // decimals. A value outside 0 to 18, including a negative one from "*", selects
                // the default.
                const bool given = precision >= 0 && precision <= 18;
                if (letter == 'e') AppendFloat(out, a.real, kFmtExponent, given ? precision : 15, 3, fs);
                else if (letter == 'g') AppendFloat(out, a.real, kFmtGeneral, given ? precision : 15, 3, fs);
                else if (letter == 'f') AppendFloat(out, a.real, kFmtFixed, 18, given ? precision : 2, fs);
                else if (letter == 'n') AppendFloat(out, a.real, kFmtNumber, 18, given ? precision : 2, fs);
                else AppendFloat(out, a.real, kFmtCurrency, 18, given ? precision : fs.currencyDecimals, fs);
                break;
            }
            case 's':
                if (a.type != FmtType::String) ThrowFormatInvalid(format);
                // The precision cuts the string to that many bytes.
                if (precision >= 0 && static_cast<size_t>(precision) < a.text.size())
                    out.append(a.text, 0, static_cast<size_t>(precision));
                else
                    out += a.text;
                break;
            default:  // 'p': no argument kind here is a pointer
                ThrowFormatInvalid(format);
        }
        const size_t len = out.size() - start;
        if (width > 0 && static_cast<size_t>(width) > len) {
            // Checked before the blanks are added, so a huge width throws instead of first
            // allocating the space.
            if (start + static_cast<size_t>(width) > limit) ThrowLimit("String too long");
            if (left) out.append(static_cast<size_t>(width) - len, ' ');
            else out.insert(start, static_cast<size_t>(width) - len, ' ');
        }
        if (out.size() > limit) ThrowLimit("String too long");
    }
    // Catches literal text after the last directive, which leaves the loop without passing the
    // check inside it.
    if (out.size() > limit) ThrowLimit("String too long");
    return out;
}

} // namespace tarn
