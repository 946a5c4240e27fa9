// Number <-> text conversion: FormatFloat and its callers, VAL and the strict
// conversion, FMT$ and the digit-string functions.
#include "engine/expressions/format.h"

#include "engine/errors.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <random>
#include <string>
#include <vector>

namespace tarn {
namespace {

const FormatSettings kDefault{};

// The two separators trade places, so code that writes a fixed '.' or ',' shows up at once.
FormatSettings CommaDecimal() {
    FormatSettings fs;
    fs.decimalSeparator = ',';
    fs.thousandSeparator = '.';
    return fs;
}

// Runs f, which must throw a RuntimeError of `kind`, and returns its message.
template <class F>
std::string ErrorOf(F f, ErrorKind kind) {
    // Only RuntimeError is caught; another exception type escapes to the test framework and fails
    // the test there.
    try {
        f();
    } catch (const RuntimeError& e) {
        // The kinds are compared as integers so that a mismatch prints numbers. A wrong kind is
        // recorded, but the message is still returned for the caller's own check.
        EXPECT_EQ(static_cast<int>(e.kind()), static_cast<int>(kind)) << e.what();
        return e.what();
    }
    // Reached only if f returned normally. The empty result then fails the caller's comparison as
    // well.
    ADD_FAILURE() << "no error raised";
    return {};
}

constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNan = std::numeric_limits<double>::quiet_NaN();

// ---------------------------------------------------------------------------
// General format

struct NumText {
    double value;
    const char* text;
};

TEST(GeneralFormat, StrUsesNineDigits) {
    // E counts the digits before the decimal point: 100000000 has E = 9 and stays plain, 1e9 has E
    // = 10 and takes the exponent form. Small values change form between 0.0001 and 0.00001.
    // Trailing zeros are dropped, and negative zero loses its sign.
    const NumText cases[] = {
        {0, "0"},
        {-0.0, "0"},
        {-0.5, "-0.5"},
        {0.0001, "0.0001"},
        {0.00001, "1E-5"},
        {100000000, "100000000"},
        {999999999.6, "1E9"},  // the carry makes E = 10 > 9
        {1234567890, "1.23456789E9"},
        {1e9, "1E9"},
        {123456789, "123456789"},
        {2.0 / 3, "0.666666667"},
        {123456788.5, "123456789"},  // the next digit 5 rounds up, not to even
        {0.1 + 0.2, "0.3"},
        {-1234.5, "-1234.5"},
        {0.000123456789012, "0.000123456789"},
        {DBL_MAX, "1.79769313E308"},
        {5e-324, "4.94065646E-324"},
        {1e-300, "1E-300"},
    };
    for (const auto& c : cases) EXPECT_EQ(StrNumber(c.value, kDefault), c.text) << c.text;
}

// Whole numbers below 1E9 take a shortcut; it must give the general form.
TEST(GeneralFormat, StrOfWholeNumbersMatchesTheGeneralForm) {
    // The list stands on both sides of the limit: 999999999 may take the shortcut, 1e9 may not.
    // Negative zero is here because a plain integer conversion and the general form must agree on
    // "0".
    std::vector<double> values = {0, -0.0, 1, -1, 999999999, -999999999, 1e9, -1e9, 999999998, 2147483647};
    // The steps run 1, 10, 73, 514 and so on, which covers every length up to nine digits. The v +
    // 0.5 values must not be taken for whole numbers.
    for (double v = 1; v < 1e9; v = v * 7 + 3) values.insert(values.end(), {v, -v, v + 0.5});
    for (double v : values)
        EXPECT_EQ(StrNumber(v, kDefault), FormatFloat(v, kFmtGeneral, 9, 0, kDefault)) << v;
}

TEST(GeneralFormat, FifteenDigits) {
    // The limits are those of nine digits moved to fifteen: 123456789012345 still fits, 1e15 has
    // sixteen digits before the point and takes the exponent form. 999999999999999.875 gets there
    // by its rounding carry.
    const NumText cases[] = {
        {0.1, "0.1"},
        {100, "100"},
        {1.0 / 3, "0.333333333333333"},
        {2.0 / 3, "0.666666666666667"},
        {0.0001, "0.0001"},
        {0.00001, "1E-5"},
        {1e15, "1E15"},
        {1e16, "1E16"},
        {123456789012345, "123456789012345"},
        {1234567890123456, "1.23456789012346E15"},
        {999999999999999.875, "1E15"},
        {1e23, "1E23"},  // image 9.99999999999999916E22 rounds up at 15 digits
        {-2.5, "-2.5"},
        {0.3, "0.3"},
    };
    for (const auto& c : cases) EXPECT_EQ(FormatGeneral15(c.value, kDefault), c.text) << c.text;
}

TEST(GeneralFormat, InfinityAndNanInEveryFormat) {
    // Infinity and NaN are handled before the format is looked at, so precision and digits have no
    // effect, and negative infinity shows no sign.
    for (int format = 0; format <= 5; ++format) {
        EXPECT_EQ(FormatFloat(kInf, format, 15, 2, kDefault), "INF");
        EXPECT_EQ(FormatFloat(-kInf, format, 15, 2, kDefault), "INF");
        EXPECT_EQ(FormatFloat(kNan, format, 15, 2, kDefault), "NAN");
    }
}

TEST(GeneralFormat, UnknownFormatCodeIsGeneral) {
    EXPECT_EQ(FormatFloat(0.5, 7, 15, 2, kDefault), "0.5");
    EXPECT_EQ(FormatFloat(0.5, -1, 15, 2, kDefault), "0.5");
}

// ---------------------------------------------------------------------------
// Exponent format

struct FloatCase {
    double value;
    // The number of significant digits. The exponent format holds it between 2 and 18; the fixed
    // formats also use it as the limit on digits before the point.
    int precision;
    // In the exponent format this is the least number of exponent digits; in the fixed, number and
    // currency formats it is the number of decimals.
    int digits;
    const char* text;
};

TEST(ExponentFormat, Layout) {
    // Precision counts the digit before the point too: 12345 at 3 gives 1.23E+004. The exponent is
    // padded but not cut, so 1e100 with two exponent digits still shows E+100.
    const FloatCase cases[] = {
        {1000, 15, 3, "1.00000000000000E+003"},
        {12345, 3, 3, "1.23E+004"},
        {-0.000123456, 2, 3, "-1.2E-004"},
        {0, 15, 3, "0.00000000000000E+000"},
        {5.5, 0, 3, "5.5E+000"},   // precision raised to 2
        {9.96, 2, 3, "1.0E+001"},  // carry into the exponent
        {0.125, 2, 3, "1.3E-001"},
        {2.675, 3, 3, "2.67E+000"},
        {1.5, 3, 0, "1.50E+0"},
        {1.5, 3, 2, "1.50E+00"},
        {1.5, 3, 4, "1.50E+0"},  // no padding from 4 digits on
        {1e100, 3, 2, "1.00E+100"},
        {1e-100, 2, 3, "1.0E-100"},
        {123456789, 20, 3, "1.23456789000000000E+008"},  // precision cut to 18
    };
    for (const auto& c : cases)
        EXPECT_EQ(FormatFloat(c.value, kFmtExponent, c.precision, c.digits, kDefault), c.text) << c.text;
}

// The 18-digit image must be the exactly rounded decimal value of the double;
// the C library's long double conversion serves as the reference.
TEST(ExponentFormat, EighteenDigitImageIsExact) {
    // The fixed seed produces the same values on each run, so a failure can be repeated.
    std::mt19937_64 rng(12345);
    std::vector<double> values;
    for (int i = 0; i < 3000; ++i) {
        // Shifting 64 random bits by 11 leaves 53, the width of a double's significand, so the
        // conversion is exact. Adding 1 rules out zero.
        const double m = static_cast<double>(rng() >> 11) + 1;  // up to 53 bits
        values.push_back(std::ldexp(m, static_cast<int>(rng() % 240) - 160));
        values.push_back(static_cast<double>(rng() % 2000000) / 1000.0);
        // The exponent runs from -1100 to 969. With m at most 2^53 the largest value is 2^1022,
        // below the overflow limit, and the lower end reaches into the subnormal numbers.
        values.push_back(std::ldexp(m, static_cast<int>(rng() % 2070) - 1100));  // finite
    }
    values.push_back(0.1);
    values.push_back(DBL_MAX);
    values.push_back(DBL_MIN);
    values.push_back(5e-324);
    values.push_back(9007199254740993.0);
    values.push_back(9.999999999999999e17);
    values.push_back(1e18);
    for (double v : values) {
        char ref[64];
        // One digit before the point and 17 after it make the 18 digits of the image. Widening a
        // double to long double is exact, so the C library rounds the same value.
        std::snprintf(ref, sizeof ref, "%.17Le", static_cast<long double>(v));
        // 19 characters are the first digit, the point and 17 decimals; this relies on the values
        // being positive, since a sign would shift everything by one.
        std::string want(ref, 19);  // d.ddddddddddddddddd
        // Index 19 holds the 'e', so the exponent with its sign starts at 20. It is rebuilt below
        // because printf pads it to at least two digits ("e-05") while FormatFloat with 0 digits
        // does not ("E-5").
        const int exp = std::atoi(ref + 20);
        want += exp < 0 ? "E-" : "E+";
        want += std::to_string(std::abs(exp));
        ASSERT_EQ(FormatFloat(v, kFmtExponent, 18, 0, kDefault), want) << ref;
    }
}

// ---------------------------------------------------------------------------
// Fixed, number and currency formats

TEST(FixedFormat, RoundsTheImageAtTheNextDigit) {
    // Rounding happens twice: the value is first rounded to 18 digits, then that image is rounded
    // half up at the wanted decimal. So 1.005, with the image 1.00499999999999989, gives 1.00,
    // while 0.125 is exact and gives 0.13. Negative digits round before the point: 1234 at -2 is
    // 1200.
    const FloatCase cases[] = {
        {1, 18, 2, "1.00"},
        {2.675, 18, 2, "2.67"},  // image 2.67499999999999982
        {0.125, 18, 2, "0.13"},
        {0.625, 18, 2, "0.63"},
        {1000.005, 18, 2, "1000.01"},  // just below the half, but its image is 1000.00500000000000
        {1.005, 18, 2, "1.00"},
        {9.995, 18, 2, "9.99"},
        {9.9951, 18, 2, "10.00"},
        {0.999, 18, 2, "1.00"},
        {2.5, 18, 0, "3"},
        {0.5, 18, 0, "1"},
        {99.5, 18, 0, "100"},
        {0.05, 18, 1, "0.1"},
        {-1.5, 18, 2, "-1.50"},
        {1234567.891, 18, 2, "1234567.89"},
        {0.1, 18, 18, "0.100000000000000006"},
        {12.34, 18, 25, "12.339999999999999900"},  // 18 decimals at most, image digits run out
        {1234, 18, -2, "1200"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FormatFloat(c.value, kFmtFixed, c.precision, c.digits, kDefault), c.text) << c.text;
}

TEST(FixedFormat, TinyValuesAndTheSign) {
    // k is E plus the decimals, the number of image digits that are kept. 0.004 has E = -2, so
    // with two decimals k = 0; 0.0004 has E = -3 and k = -1. At k = 0 the first digit still
    // rounds, so 0.006 becomes 0.01.
    const FloatCase cases[] = {
        {-0.004, 18, 2, "-0.00"},  // k = 0: digits dropped, sign kept
        {-0.0004, 18, 2, "0.00"},  // k < 0: zero
        {0.0049, 18, 2, "0.00"},
        {-0.006, 18, 2, "-0.01"},
        {0.006, 18, 2, "0.01"},
        {1e-10, 18, 3, "0.000"},
        {-0.0, 18, 2, "0.00"},
        {0, 18, 0, "0"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FormatFloat(c.value, kFmtFixed, c.precision, c.digits, kDefault), c.text) << c.text;
}

TEST(FixedFormat, LargeValuesFallBackToGeneral) {
    // What counts is the digits before the point after rounding: at precision 4, 1234.5 stays
    // fixed, but 9999.6 rounds to 10000 and falls back. 12344.96 shows that the fallback starts
    // again from the image: rounding the already rounded 12345.0 would give 1.235E4.
    const FloatCase cases[] = {
        {123456789012345678.0, 18, 2, "123456789012345680.00"},  // E = 18: still fixed
        {1e18, 18, 2, "1E18"},
        {1e23, 18, 2, "9.99999999999999916E22"},
        {9223372036854775808.0, 18, 2, "9.22337203685477581E18"},
        {1234.5, 4, 1, "1234.5"},
        {12345.678, 4, 2, "1.235E4"},
        {9999.6, 4, 0, "1E4"},  // the rounding carry decides
        {12344.96, 4, 1, "1.234E4"},  // general rounds the 18-digit image afresh
    };
    for (const auto& c : cases)
        EXPECT_EQ(FormatFloat(c.value, kFmtFixed, c.precision, c.digits, kDefault), c.text) << c.text;
}

TEST(NumberFormat, GroupsThousands) {
    // Separators are placed after rounding, so 999.5 becomes 1,000, and none is put in front of a
    // full group, as in 123,456.0. A value that falls back to the general form gets no groups.
    const FloatCase cases[] = {
        {1234567.891, 18, 2, "1,234,567.89"},
        {123, 18, 2, "123.00"},
        {-1234, 18, 2, "-1,234.00"},
        {999.5, 18, 0, "1,000"},
        {123456, 18, 1, "123,456.0"},
        {0.5, 18, 2, "0.50"},
        {1e20, 18, 0, "1E20"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FormatFloat(c.value, kFmtNumber, c.precision, c.digits, kDefault), c.text) << c.text;
    EXPECT_EQ(FormatFloat(1234567.891, kFmtNumber, 18, 2, CommaDecimal()), "1.234.567,89");
}

TEST(CurrencyFormat, DefaultLayout) {
    EXPECT_EQ(FormatFloat(1234.5, kFmtCurrency, 18, 2, kDefault), "$1,234.50");
    EXPECT_EQ(FormatFloat(-1234.5, kFmtCurrency, 18, 2, kDefault), "($1,234.50)");
    // The sign rule of the fixed format decides the layout: -0.004 keeps its sign and is put in
    // parentheses, -0.0004 has become zero and is not.
    EXPECT_EQ(FormatFloat(-0.004, kFmtCurrency, 18, 2, kDefault), "($0.00)");
    EXPECT_EQ(FormatFloat(-0.0004, kFmtCurrency, 18, 2, kDefault), "$0.00");
}

TEST(CurrencyFormat, AllLayouts) {
    const char* positive[4] = {"EUR12.50", "12.50EUR", "EUR 12.50", "12.50 EUR"};
    // The index is the layout code itself, so the order of both tables is part of the test.
    const char* negative[16] = {
        "(EUR12.50)", "-EUR12.50",  "EUR-12.50",  "EUR12.50-",   "(12.50EUR)", "-12.50EUR",
        "12.50-EUR",  "12.50EUR-",  "-12.50 EUR", "-EUR 12.50",  "12.50 EUR-", "EUR 12.50-",
        "EUR -12.50", "12.50- EUR", "(EUR 12.50)", "(12.50 EUR)",
    };
    FormatSettings fs;
    fs.currencyString = "EUR";
    for (uint8_t i = 0; i < 4; ++i) {
        fs.currencyFormat = i;
        EXPECT_EQ(FormatFloat(12.5, kFmtCurrency, 18, 2, fs), positive[i]) << int(i);
    }
    // currencyFormat still holds 3 from the loop above; the negative layouts must not depend on
    // it.
    for (uint8_t i = 0; i < 16; ++i) {
        fs.negCurrFormat = i;
        EXPECT_EQ(FormatFloat(-12.5, kFmtCurrency, 18, 2, fs), negative[i]) << int(i);
    }
}

TEST(FormatSettingsTest, CLocaleGivesDefaults) {
    // The last name is a locale that should not exist: an unknown name gives the defaults and no
    // error.
    for (const char* name : {"C", "POSIX", "xx_NOWHERE.UTF-8"}) {
        const FormatSettings fs = FormatSettings::FromLocaleName(name);
        EXPECT_EQ(fs.decimalSeparator, '.') << name;
        EXPECT_EQ(fs.thousandSeparator, ',') << name;
        EXPECT_EQ(fs.currencyString, "$") << name;
        EXPECT_EQ(fs.currencyFormat, 0) << name;
        EXPECT_EQ(fs.negCurrFormat, 0) << name;
        EXPECT_EQ(fs.currencyDecimals, 2) << name;
    }
    EXPECT_EQ(FormatSettings::FromLocale().decimalSeparator, '.');
}

// ---------------------------------------------------------------------------
// PRINT, STDOUT and PRINTPAGE numbers

TEST(PrintNumber, IntegersFixedAndWidths) {
    // Three layouts are mixed here. Whole numbers in the 32-bit range print plainly; larger ones
    // get one decimal and are set right in 16 columns, or run longer if they need to; fractions
    // get nine decimals and no padding. Of the tiny values, -1e-10 keeps its sign (k = 0) and
    // -1e-11 does not (k = -1).
    const NumText cases[] = {
        {7, "7"},
        {0.5, "0.500000000"},
        {-2.25, "-2.250000000"},
        {-0.0, "0"},
        {2147483647, "2147483647"},
        {-2147483648.0, "-2147483648"},
        {2147483648.0, "    2147483648.0"},
        {-3e9, "   -3000000000.0"},
        {1e20, "100000000000000000000.0"},
        {1.0 / 3, "0.333333333"},
        {2.0 / 3, "0.666666667"},
        {1e-10, "0.000000000"},
        {6e-10, "0.000000001"},
        {-1e-10, "-0.000000000"},
        {-1e-11, "0.000000000"},
        {4503599627370495.5, "4503599627370495.500000000"},
        {kInf, "      INF"},
        {kNan, "      NAN"},
    };
    for (const auto& c : cases) EXPECT_EQ(FormatPrintNumber(c.value, kDefault), c.text) << c.text;
}

TEST(PrintNumber, HugeIntegralValueHasNoGeneralFallback) {
    // 1e300 has the image 1.00000000000000005E300; digits beyond 18 are zeros.
    const std::string want = "100000000000000005" + std::string(283, '0') + ".0";
    EXPECT_EQ(FormatPrintNumber(1e300, kDefault), want);
}

TEST(PlainNumber, IntegersElseFifteenDigits) {
    // Whole numbers beyond the 32-bit range get no padding and no decimal here, unlike PRINT's.
    // From sixteen digits on, the general form switches to an exponent.
    const NumText cases[] = {
        {7, "7"},
        {-0.0, "0"},
        {0.5, "0.5"},
        {3e9, "3000000000"},
        {2147483648.0, "2147483648"},
        {-2147483648.0, "-2147483648"},
        {1e15, "1E15"},
        {1e16, "1E16"},
        {1.0 / 3, "0.333333333333333"},
    };
    for (const auto& c : cases) EXPECT_EQ(FormatPlainNumber(c.value, kDefault), c.text) << c.text;
}

// ---------------------------------------------------------------------------
// Decimal separator

TEST(DecimalSeparator, UsedForWritingAndReading) {
    const FormatSettings fs = CommaDecimal();
    EXPECT_EQ(StrNumber(1.5, fs), "1,5");
    EXPECT_EQ(StrNumber(1.5e-5, fs), "1,5E-5");
    EXPECT_EQ(FormatFloat(1.5, kFmtExponent, 3, 2, fs), "1,50E+00");
    EXPECT_EQ(FormatPrintf("%f", {{FmtType::Float, 1.5, 0, {}}}, fs), "1,50");
    EXPECT_EQ(FormatPrintNumber(0.5, fs), "0,500000000");
    EXPECT_EQ(Val("1,5", fs), 1.5);
    // With a comma as separator the point is an ordinary foreign character: VAL stops there and
    // keeps the 1, while the strict conversion rejects the whole text.
    EXPECT_EQ(Val("1.5", fs), 1);
    double out = 0;
    EXPECT_TRUE(StrictToNumber("1,5", out, fs));
    EXPECT_EQ(out, 1.5);
    EXPECT_FALSE(StrictToNumber("1.5", out, fs));
}

// ---------------------------------------------------------------------------
// VAL and the strict conversion

struct TextNum {
    const char* text;
    double value;
};

TEST(ValTest, LenientScan) {
    // The scan collects characters as long as they fit a number, passing over blanks, and converts
    // what it has: "1 000" is 1000, "5-3" stops at the second sign. Nothing collected gives 0, an
    // exponent without digits counts as 0, and a value too small for a double becomes 0.
    const TextNum cases[] = {
        {"12abc", 12},    {"  -3.5e2x", -350}, {"1 000", 1000}, {"1.2.3", 1.2}, {"abc", 0},
        {"", 0},          {"1e", 1},           {" 12 ", 12},    {"- 5", -5},    {"5-3", 5},
        {"1e5e3", 1e5},   {"e5", 0},           {".5", 0.5},     {"1.e2", 100},  {"1e2.5", 100},
        {"1e+-5", 1},     {".", 0},            {"+.5e-1", 0.05}, {"0x1A", 0},   {"1E3", 1000},
        {"12,5", 12},     {"1e-500", 0},       {"0.1", 0.1},    {"0.0625", 0.0625}, {"000.001e3", 1},
    };
    for (const auto& c : cases) EXPECT_EQ(Val(c.text, kDefault), c.value) << c.text;
    // EXPECT_EQ treats -0.0 and 0.0 as equal, so the sign needs its own check.
    EXPECT_TRUE(std::signbit(Val("-0", kDefault)));
}

// Texts of digits alone, up to fifteen, take a shortcut; it must give what
// strict conversion gives.
TEST(ValTest, DigitsAloneMatchStrictConversion) {
    // The texts stand on both sides of the limit. Fifteen digits stay below 2^53 and are exact in
    // a double; 9007199254740993 is 2^53 + 1, which has no double of its own and must be rounded
    // as the strict conversion rounds it.
    const char* texts[] = {"0", "7", "007", "123456789", "999999999999999", "100000000000000",
                           "9007199254740993", "1234567890123456", "12345678901234567890"};
    for (const char* t : texts) {
        double strict = 0;
        ASSERT_TRUE(StrictToNumber(t, strict, kDefault)) << t;
        EXPECT_EQ(Val(t, kDefault), strict) << t;
        EXPECT_FALSE(std::signbit(Val(t, kDefault))) << t;
    }
}

// Once a sign has been collected there is something to convert, and a text that gives no number is
// an error instead of 0. The message quotes the collected characters, not the input: "--5" is
// quoted as '-', and "1 e 4999" without its blanks.
TEST(ValTest, CollectedTextThatIsNoNumberRaises) {
    const struct {
        const char* text;
        const char* message;
    } cases[] = {
        {"-", "'-' is not a valid floating point value"},
        {"+e5", "'+e5' is not a valid floating point value"},
        {"--5", "'-' is not a valid floating point value"},
        {" - x", "'-' is not a valid floating point value"},
        {"1e5000", "'1e5000' is not a valid floating point value"},  // a fourth exponent digit after 500
        {"1 e 4999", "'1e4999' is not a valid floating point value"},  // beyond the extended range
    };
    for (const auto& c : cases)
        EXPECT_EQ(ErrorOf([&] { Val(c.text, kDefault); }, ErrorKind::Conversion), c.message) << c.text;
}

TEST(ValTest, BeyondTheDoubleRangeOverflows) {
    // These fit the extended format, which reaches about 1.19e4932, but not a double. That makes
    // the error an arithmetic one, whereas 1e4999 above fails in the conversion itself.
    for (const char* text : {"1e500", "1.8e308", "1e4932"})
        EXPECT_EQ(ErrorOf([&] { Val(text, kDefault); }, ErrorKind::Arithmetic), "Floating point overflow") << text;
    EXPECT_EQ(Val("1.7976931348623157e308", kDefault), DBL_MAX);
}

TEST(StrictConversion, AcceptsAndRejects) {
    // Strict still allows blanks around the number, a lone point and an exponent without digits.
    // Zeros in front of the exponent do not count towards its size.
    const TextNum good[] = {
        {" 12 ", 12}, {"+1", 1},     {"-.5", -0.5},  {".", 0},     {"1.", 1},
        {"1e", 1},    {"1e+", 1},    {"1E-2", 0.01}, {"0001", 1},  {"1e0000000000002", 100},
        {"1e-4999", 0}, {"123456789012345678901234567890", 1.2345678901234568e29},
        {"3.14159265358979323846264338327950288", 3.141592653589793},
    };
    for (const auto& c : good) {
        double out = -1;
        EXPECT_TRUE(StrictToNumber(c.text, out, kDefault)) << c.text;
        EXPECT_EQ(out, c.value) << c.text;
    }
    for (const char* text : {"", " ", "+", "-", "e5", "+e5", "1e5000", "1e4999", "1 2", "1.2.3", "12abc", "1,5",
                             "--1", "1e1.5", "0x10", "1e-+5"}) {
        // A rejected text must leave the output as it was; the 7 would show any write. The
        // accepted texts start from -1 for the opposite reason, so that a result of 0 proves a
        // write.
        double out = 7;
        EXPECT_FALSE(StrictToNumber(text, out, kDefault)) << text;
        EXPECT_EQ(out, 7) << text;
    }
    double out = 0;
    // A number too large for a double raises an error even here; false is kept for texts that do
    // not convert at all, 1e4999 among them.
    EXPECT_EQ(ErrorOf([&] { StrictToNumber("1e0500", out, kDefault); }, ErrorKind::Arithmetic),
              "Floating point overflow");
}

TEST(StrictConversion, ValueIsFormedInExtendedPrecision) {
    // Both lie just above the midpoint between two doubles, closer than half
    // an extended unit: rounding to extended first lands on the midpoint,
    // which then goes to the even double (a direct rounding would go up).
    double out = 0;
    // Near 2^53 extended values are 2^-10, about 0.00098, apart. The extra 0.0004 is less than
    // half of that, so the extended value is exactly 9007199254740993, midway between two doubles,
    // and the tie goes to the even 9007199254740992.
    ASSERT_TRUE(StrictToNumber("9007199254740993.0004", out, kDefault));
    EXPECT_EQ(out, 9007199254740992.0);
    ASSERT_TRUE(StrictToNumber(
        "1.0000000000000001110231494954629083427022351315827108919620513916015625", out, kDefault));
    EXPECT_EQ(out, 1.0);
}

TEST(ConversionError, QuotesTheText) {
    EXPECT_EQ(ErrorOf([] { ThrowConversionError("x1"); }, ErrorKind::Conversion),
              "'x1' is not a valid floating point value");
}

// ---------------------------------------------------------------------------
// HEX$, BIN$, RADIX$

TEST(HexBin, WholeValuePatterns) {
    // Values are rounded to whole numbers with halves going to even, so 2.5 gives 2 and 3.5 gives
    // 4. Negative ones appear as 32-bit two's complement, and the text has eight digits.
    const NumText hex[] = {
        {255, "000000FF"}, {-1, "FFFFFFFF"},        {0, "00000000"},        {2.5, "00000002"},
        {3.5, "00000004"}, {-2.5, "FFFFFFFE"},      {0.5, "00000000"},      {1.5, "00000002"},
        {2147483647, "7FFFFFFF"}, {-2147483648.0, "80000000"},
    };
    for (const auto& c : hex) EXPECT_EQ(HexText(c.value), c.text) << c.value;
    // Unlike the hexadecimal text this one has no leading zeros, so zero, and 0.5 which rounds to
    // it, give an empty text.
    const NumText bin[] = {
        {5, "101"}, {0, ""}, {0.5, ""}, {1.5, "10"}, {2.5, "10"},
    };
    for (const auto& c : bin) EXPECT_EQ(BinText(c.value), c.text) << c.value;
    EXPECT_EQ(BinText(-1), std::string(32, '1'));
    EXPECT_EQ(BinText(-2147483648.0), "1" + std::string(31, '0'));
    // The range is checked after rounding: 2147483647.5 is below 2^31 but rounds to it, and so it
    // fails.
    for (double v : {2147483648.0, 2147483647.5, -2147483649.0, kNan, kInf}) {
        EXPECT_EQ(ErrorOf([&] { HexText(v); }, ErrorKind::Arithmetic), "Invalid floating point operation") << v;
        EXPECT_EQ(ErrorOf([&] { BinText(v); }, ErrorKind::Arithmetic), "Invalid floating point operation") << v;
    }
}

TEST(Radix, Conversions) {
    const struct {
        const char* text;
        // Bases are truncated, then wrapped by 64 into the range 2 to 65: 66 becomes 2, 1 becomes
        // 65, and 0 becomes 64, where "255" is 2*4096 + 5*64 + 5 = 8517.
        double from, to;
        const char* result;
    } cases[] = {
        {"FF", 16, 10, "255"},
        {"255", 10, 2, "11111111"},
        {"-1", 10, 16, "FFFFFFFF"},
        {"0", 10, 2, ""},
        {"-0", 10, 10, ""},
        {"ff", 16, 10, "255"},
        {"11", 66, 10, "3"},  // 66 wraps to 2
        {"Z", 1, 10, "35"},   // 1 wraps to 65
        {"255", 0, 10, "8517"},  // 0 wraps to 64
        {"255", 10.9, 2.7, "11111111"},
        {"[", 65, 10, "36"},
        {"`", 65, 10, "41"},
        {"{", 65, 10, "36"},
        {"~", 65, 10, "39"},
        {"[5", 36, 10, "5"},  // "[" is no digit below base 42
        {"36", 10, 65, "["},
        {"64", 10, 65, "w"},
        {"100", 10, 65, "1Z"},
        {"ZZ", 36, 10, "1295"},
        {"--5", 10, 10, "5"},
        {"x-5", 10, 10, "4294967291"},
        {"A5", 10, 10, "5"},
        {"12-3", 10, 10, "12"},
        {"abc", 10, 10, ""},
        {"", 10, 10, ""},
        {"FFFFFFFFFF", 16, 16, "FFFFFFFFFF"},
        {"-100000001", 16, 16, "FFFFFFFF"},
        {"7FFFFFFFFFFFFFFF", 16, 10, "9223372036854775807"},  // exact in extended precision
    };
    // Letters are raised to upper case by the code distance of 32, so "{" reads as "[", digit 36.
    // Characters that are no digits are skipped before the number and end it afterwards: "A5"
    // gives 5, "12-3" gives 12. A negative value keeps its low 32 bits, so -5 becomes 4294967291.
    for (const auto& c : cases) EXPECT_EQ(RadixText(c.text, c.from, c.to), c.result) << c.text;
    // The largest value allowed is 2^63 - 1, which the last case of the table converts; sixteen F
    // digits make 2^64 - 1. The next check is about the base, where 3e9 does not fit a 32-bit
    // integer.
    EXPECT_EQ(ErrorOf([] { RadixText("FFFFFFFFFFFFFFFF", 16, 10); }, ErrorKind::Arithmetic),
              "Invalid floating point operation");
    EXPECT_EQ(ErrorOf([] { RadixText("1", 3e9, 10); }, ErrorKind::Arithmetic), "Invalid floating point operation");
}

// ---------------------------------------------------------------------------
// FMT$

FmtArg I(int32_t v) { return {FmtType::Integer, 0, v, {}}; }
// The fields are the type, the floating value, the integer and the text; the ones a type does not
// use stay zero or empty.
FmtArg F(double v) { return {FmtType::Float, v, 0, {}}; }
FmtArg S(const char* v) { return {FmtType::String, 0, 0, v}; }

TEST(FmtTyping, ReadsTheFormatItsOwnWay) {
    using T = FmtType;
    // This scan only finds out which types the arguments should have, and it differs from
    // FormatPrintf: there "%%" is a literal percent sign and "%u" takes an integer. Making the two
    // agree would change the number of types found for such formats.
    const struct {
        const char* format;
        std::vector<FmtType> types;
    } cases[] = {
        {"%d lines read in %d seconds", {T::Integer, T::Integer}},
        {"%5.2f %s %x %e", {T::Float, T::String, T::Integer, T::Float}},
        {"%G%N%M%S%X%D%E", {T::Float, T::Float, T::Float, T::String, T::Integer, T::Integer, T::Float}},
        {"100%% done %d", {T::Integer, T::Integer}},  // "%%" opens a directive; "d" of "done" closes it
        {"%u %d", {T::Integer}},                      // "u" is passed over
        {"%p", {}},
        {"%-10:5.3s", {T::String}},
        {"no directives", {}},
    };
    for (const auto& c : cases) EXPECT_EQ(TypeDirectives(c.format), c.types) << c.format;
    std::string many;
    // One directive more than the fifty argument slots; the surplus one gets no type.
    for (int i = 0; i < 51; ++i) many += "%s";
    EXPECT_EQ(TypeDirectives(many).size(), 50u);
}

struct PrintfCase {
    const char* format;
    std::vector<FmtArg> args;
    const char* result;
};

TEST(FmtPrintf, Directives) {
    // An index such as "%1:" also moves the running position, so the following "%d" takes argument
    // 2. A "*" uses up an argument even when that is no integer. Texts are cut before they are
    // padded: "%3.1s" of "abc" gives "  a". Zeros from a precision go between the sign and the
    // digits.
    const PrintfCase cases[] = {
        {"%d lines read in %d seconds", {I(12), I(3)}, "12 lines read in 3 seconds"},
        {"cohort=%f; ", {F(1)}, "cohort=1.00; "},
        {"%f", {F(2.675)}, "2.67"},
        {"%f", {F(0.125)}, "0.13"},
        {"%.3d", {I(-5)}, "-005"},
        {"%5s|", {S("ab")}, "   ab|"},
        {"%-5s|", {S("ab")}, "ab   |"},
        {"%x", {I(255)}, "FF"},
        {"%e", {F(1000)}, "1.00000000000000E+003"},
        {"%g", {F(0.5)}, "0.5"},
        {"100%%", {}, "100%"},
        {"%5d|%-5d|", {I(42), I(42)}, "   42|42   |"},
        {"%.5x", {I(255)}, "000FF"},
        {"%x %X", {I(-1), I(-1)}, "FFFFFFFF FFFFFFFF"},
        {"%u", {I(-1)}, "4294967295"},
        {"%d", {I(INT32_MIN)}, "-2147483648"},
        {"%.16d", {I(5)}, "5"},  // no zero padding beyond 15
        {"%*d|", {I(5), I(42)}, "   42|"},
        {"%-*d|", {I(4), I(7)}, "7   |"},
        {"%.*f", {I(1), F(2.25)}, "2.3"},
        {"%*d", {F(5), I(42)}, "42"},  // "*" from a non-integer is 0
        {"%1:d %0:d", {I(1), I(2)}, "2 1"},
        {"%1:d %d", {I(1), I(2), I(3)}, "2 3"},
        {"%.2s|%3.1s|", {S("abcdef"), S("abc")}, "ab|  a|"},
        {"%D", {I(7)}, "7"},
        {"%.1E", {F(12.5)}, "1.3E+001"},
        {"%G", {F(1e20)}, "1E20"},
        {"%.3g", {F(1234.5)}, "1.23E3"},
        {"%.0f", {F(2.5)}, "3"},
        {"%.20f", {F(1.5)}, "1.50"},
        {"%10.3f|", {F(3.14159)}, "     3.142|"},
        {"%n", {F(1234567.891)}, "1,234,567.89"},
        {"%m", {F(-1234.5)}, "($1,234.50)"},
        {"%.0m", {F(2.5)}, "$3"},
        {"%d", {I(1), I(2)}, "1"},  // surplus arguments are ignored
        {"%s and %s", {S("a"), S("b")}, "a and b"},
        {"abc", {}, "abc"},
        {"", {}, ""},
    };
    for (const auto& c : cases) EXPECT_EQ(FormatPrintf(c.format, c.args, kDefault), c.result) << c.format;

    FormatSettings fs;
    // Without a precision, "%m" takes its decimals from the settings; "%.0m" in the table above
    // overrides them.
    fs.currencyDecimals = 3;
    EXPECT_EQ(FormatPrintf("%m", {F(1)}, fs), "$1.000");
}

TEST(FmtPrintf, Errors) {
    // Arguments are not converted, so an integer for "%f" is an error just as a fraction for "%d"
    // is. The message quotes the whole format, not the failing directive. In "%*d" the width uses
    // up the single argument, and none is left for the value.
    const struct {
        const char* format;
        std::vector<FmtArg> args;
        const char* message;
    } cases[] = {
        {"%d", {F(1)}, "Format '%d' invalid or incompatible with argument"},
        {"%f", {I(1)}, "Format '%f' invalid or incompatible with argument"},
        {"%s", {I(1)}, "Format '%s' invalid or incompatible with argument"},
        {"%x", {S("a")}, "Format '%x' invalid or incompatible with argument"},
        {"%p", {I(1)}, "Format '%p' invalid or incompatible with argument"},
        {"a%q", {I(1)}, "Format 'a%q' invalid or incompatible with argument"},
        {"%5", {I(1)}, "Format '%5' invalid or incompatible with argument"},
        {"%", {}, "Format '%' invalid or incompatible with argument"},
        {"%d %d", {I(1)}, "No argument for format '%d %d'"},
        {"%d", {}, "No argument for format '%d'"},
        {"%*d", {I(5)}, "No argument for format '%*d'"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ErrorOf([&] { FormatPrintf(c.format, c.args, kDefault); }, ErrorKind::Format), c.message)
            << c.format;
}

// The text is refused before it is made, whether one width or many
// directives together would pass the limit.
TEST(FmtPrintf, TextsBeyondTheLimitAreRefused) {
    // The last argument is the limit, and a text of exactly that length passes; the "x" in the
    // next check makes it 11 characters.
    EXPECT_EQ(FormatPrintf("%10d", {I(7)}, kDefault, 10), "         7");
    EXPECT_EQ(ErrorOf([&] { FormatPrintf("x%10d", {I(7)}, kDefault, 10); }, ErrorKind::Limit), "String too long");
    EXPECT_EQ(ErrorOf([&] { FormatPrintf("%2147483647d", {I(7)}, kDefault, 4096); }, ErrorKind::Limit),
              "String too long");
    // Each piece fits by itself, but the running total reaches 12, so the check has to cover the
    // text so far plus the next piece.
    EXPECT_EQ(ErrorOf([&] { FormatPrintf("%s%s%s", {S("abcd"), S("efgh"), S("ijkl")}, kDefault, 10); },
                      ErrorKind::Limit),
              "String too long");
}

TEST(FmtPrintf, FiftyArgumentSlots) {
    std::vector<FmtArg> args;
    // 51 arguments have the indexes 0 to 50. Index 49 is the last one that can be used; 50 is
    // reported as missing although the caller supplied it.
    for (int i = 0; i < 51; ++i) args.push_back(I(i));
    EXPECT_EQ(FormatPrintf("%49:d", args, kDefault), "49");
    EXPECT_EQ(ErrorOf([&] { FormatPrintf("%50:d", args, kDefault); }, ErrorKind::Format),
              "No argument for format '%50:d'");
}

} // namespace
} // namespace tarn
