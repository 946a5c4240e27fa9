// Number <-> text conversion: FormatFloat and its callers, VAL and the strict
// conversion, the printf-like FMT$ routine and the digit-string functions.
//
// Everything here is a pure function of its arguments and FormatSettings, so
// the exact output rules can be tested without running a program.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tarn {

struct FormatSettings {
    char decimalSeparator = '.';
    char thousandSeparator = ',';
    std::string currencyString = "$";
    uint8_t currencyFormat = 0;     // positive amounts: 0 "$1", 1 "1$", 2 "$ 1", 3 "1 $"
    uint8_t negCurrFormat = 0;      // negative amounts: the 16 classic layouts 0..15
    uint8_t currencyDecimals = 2;

    // Thousands separator and currency layout from the user's locale
    // (LC_NUMERIC, LC_MONETARY); the decimal separator stays ".".
    static FormatSettings FromLocale();
    // The same from a named locale ("" is the user's); the defaults above
    // when the locale is not available or leaves a setting open. Does not
    // change the process locale.
    static FormatSettings FromLocaleName(const char* name);
};

enum FloatFormat : int { kFmtGeneral = 0, kFmtExponent = 1, kFmtFixed = 2, kFmtNumber = 3, kFmtCurrency = 4 };

// The one number-to-text routine. Any format code other than 1..4 is general.
std::string FormatFloat(double value, int format, int precision, int digits, const FormatSettings& fs);

// STR$: general format, 9 significant digits.
std::string StrNumber(double value, const FormatSettings& fs);
// The general 15-digit format (variants in string context, DATA items).
std::string FormatGeneral15(double value, const FormatSettings& fs);
// A number as PRINT writes it: integral values that fit 32 bits as integers,
// other integral values fixed with 1 decimal in at least 16 characters,
// everything else fixed with 9 decimals in at least 9 characters.
std::string FormatPrintNumber(double value, const FormatSettings& fs);
// A number as STDOUT and PRINTPAGE write it: an integer when integral and it
// fits 32 bits, else the general 15-digit format.
std::string FormatPlainNumber(double value, const FormatSettings& fs);

// Strict conversion: false when the text is not a number (or exceeds the
// extended range); a value beyond the double range raises "Floating point
// overflow" (ErrorKind::Arithmetic).
bool StrictToNumber(std::string_view text, double& out, const FormatSettings& fs);
// "'%s' is not a valid floating point value"
[[noreturn]] void ThrowConversionError(std::string_view text);
// VAL: the lenient scan; raises the conversion error for texts such as "-"
// (the message quotes the collected text), and the overflow error.
double Val(std::string_view text, const FormatSettings& fs);

// HEX$ and BIN$ make the value whole and RADIX$ truncates its bases; values
// outside the 32-bit range raise "Invalid floating point operation", as does
// a RADIX$ value that does not fit 63 bits.
std::string HexText(double value);                                  // HEX$
std::string BinText(double value);                                  // BIN$
std::string RadixText(std::string_view s, double from, double to);  // RADIX$

// FMT$ --------------------------------------------------------------------
enum class FmtType : uint8_t { Float, Integer, String };

// The argument type of every directive, in order (step "typing" of FMT$);
// at most 50 entries. A directive still open at the end of the format has
// no type and is not listed.
std::vector<FmtType> TypeDirectives(std::string_view format);

struct FmtArg {
    FmtType type = FmtType::Integer;
    double real = 0;
    int32_t integer = 0;
    std::string text;
};

// The printf-like routine over at most 50 argument slots (further arguments
// are ignored); raises "Format '%s' invalid or incompatible with argument"
// and "No argument for format '%s'" (ErrorKind::Format, %s the whole format).
// An argument index "n:" counts from 0. No argument kind matches "p".
// A text longer than `limit` raises "String too long" before it is made.
std::string FormatPrintf(std::string_view format, const std::vector<FmtArg>& args, const FormatSettings& fs,
                         size_t limit = size_t(INT32_MAX));

} // namespace tarn
