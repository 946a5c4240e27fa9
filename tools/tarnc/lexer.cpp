/*
 * Splits source text into tokens in one forward pass and formats the collected diagnostics as
 * sorted text. A single cursor holds the offset, line and column, and all scanning helpers move it
 * through one step function so that positions stay right. Faults go to the shared Diagnostics
 * while scanning carries on, so the token list always ends with a Newline and an Eof. Line ends
 * are tokens themselves, except where a continuation swallows them.
 */
#include "tools/tarnc/lexer.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <cmath>
#include <cstdlib>
#include <sstream>

namespace tarnc {

namespace {

// Takes the list by value, so sorting leaves the stored diagnostics in the order they were
// recorded.
std::string FormatSorted(const std::string& file, std::vector<Diagnostic> sorted, const char* severity) {
    std::ostringstream out;
    // Lines and columns compare as numbers, so 9:4 comes before 10:2. The stable sort keeps
    // diagnostics at the same position in the order they were reported.
    std::stable_sort(sorted.begin(), sorted.end(), [](const Diagnostic& a, const Diagnostic& b) {
        return a.pos.line != b.pos.line ? a.pos.line < b.pos.line : a.pos.col < b.pos.col;
    });
    for (const Diagnostic& d : sorted)
        out << file << ":" << d.pos.line << ":" << d.pos.col << ": " << severity << ": " << d.message << "\n";
    return out.str();
}

} // namespace

std::string Diagnostics::Format() const { return FormatSorted(file_, errors_, "error"); }

std::string Diagnostics::FormatWarnings(const char* severity) const {
    return FormatSorted(file_, warnings_, severity);
}

namespace {

// The cast matters: the character functions are undefined for negative values, which a plain char
// can hold for bytes above 127.
bool IsIdentStart(char c) { return std::isalpha(static_cast<unsigned char>(c)) || c == '_'; }
bool IsIdentChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }

std::string Upper(std::string s) {
    for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

class Lexer {
public:
    Lexer(const std::string& src, Diagnostics& diag) : s_(src), diag_(diag) {}

    // Each pass must consume at least one character or the loop would never end. May be called
    // once per Lexer, since the tokens are moved out at the end.
    std::vector<Token> Run() {
        while (i_ < s_.size()) {
            char c = s_[i_];
            if (c == ' ' || c == '\t' || c == '\r' || c == '\f') {
                Advance();
                continue;
            }
            if (c == '\n') {
                Emit(Tok::Newline, "\n", Here());
                Advance();
                continue;
            }
            if (c == '\'') {
                // Stops before the line end, so the next pass still emits the Newline that ends
                // the statement.
                SkipToLineEnd();
                continue;
            }
            // Tested before names, because "_" can also start one. On success the helper has
            // already moved past the line end, so no Newline is emitted and the statement runs on.
            if (c == '_' && ContinuationFollows()) {
                continue;
            }
            const Pos p = Here();
            if (c == '"') {
                String(p);
                continue;
            }
            // Comes before the symbols so that ".5" is one number, while a "." without a digit
            // after it stays a symbol.
            if (std::isdigit(static_cast<unsigned char>(c)) ||
                (c == '.' && i_ + 1 < s_.size() && std::isdigit(static_cast<unsigned char>(s_[i_ + 1])))) {
                Number(p);
                continue;
            }
            // strchr also matches the terminating zero of its list, so a zero byte after "&" has
            // to be ruled out separately.
            if (c == '&' && i_ + 1 < s_.size() && std::strchr("HhOoBb", s_[i_ + 1]) && s_[i_ + 1] != '\0') {
                RadixNumber(p);
                continue;
            }
            if (IsIdentStart(c)) {
                size_t start = i_;
                while (i_ < s_.size() && IsIdentChar(s_[i_])) Advance();
                // One trailing "$" belongs to the name, so "a$" is a single token.
                if (i_ < s_.size() && s_[i_] == '$') Advance();
                std::string word = s_.substr(start, i_ - start);
                std::string up = Upper(word);
                // The whole word is compared, in any letter case: "rem" starts a comment, but
                // "remark" and "rem$" are names.
                if (up == "REM") {
                    SkipToLineEnd();
                    continue;
                }
                Token t;
                t.kind = Tok::Ident;
                t.text = word;
                t.upper = up;
                t.pos = p;
                out_.push_back(std::move(t));
                continue;
            }
            // Symbols, two-character ones first.
            if (i_ + 1 < s_.size()) {
                std::string two = s_.substr(i_, 2);
                if (two == "<>" || two == "<=" || two == ">=") {
                    Advance();
                    Advance();
                    Emit(Tok::Symbol, two, p);
                    continue;
                }
            }
            if (std::strchr("+-*/\\^=<>(),;:.[]#", c)) {
                Advance();
                Emit(Tok::Symbol, std::string(1, c), p);
                continue;
            }
            // The character is reported and dropped without a token. An "&" that starts no radix
            // number ends up here, as it is not in the symbol list.
            diag_.Error(p, std::string("unexpected character '") + c + "'");
            Advance();
        }
        // Added even when the source already ends in a line end, so the last statement is always
        // terminated. Empty source gives just Newline and Eof.
        Emit(Tok::Newline, "\n", Here());
        Emit(Tok::Eof, "", Here());
        return std::move(out_);
    }

private:
    Pos Here() const { return {line_, col_}; }

    // Needs i_ to be inside the source. Columns count bytes from 1, and a tab counts as one
    // column.
    void Advance() {
        if (s_[i_] == '\n') {
            ++line_;
            col_ = 1;
        } else {
            ++col_;
        }
        ++i_;
    }

    void SkipToLineEnd() {
        while (i_ < s_.size() && s_[i_] != '\n') Advance();
    }

    // "_" followed by blanks and an optional comment up to the line end joins
    // the next line; the "_" must not be part of a name.
    bool ContinuationFollows() {
        // Looks ahead with j and leaves the cursor alone until the match is certain, so a false
        // result lets the caller lex the "_" as a name. The end of the source counts as a line
        // end.
        size_t j = i_ + 1;
        if (j < s_.size() && IsIdentChar(s_[j])) return false;
        while (j < s_.size() && (s_[j] == ' ' || s_[j] == '\t' || s_[j] == '\r')) ++j;
        if (j < s_.size() && s_[j] == '\'') {
            while (j < s_.size() && s_[j] != '\n') ++j;
        }
        if (j < s_.size() && s_[j] != '\n') return false;
        while (i_ < j) Advance();
        if (i_ < s_.size()) Advance();  // the line end
        return true;
    }

    // A doubled quote stands for one quote character, so "a""b" yields a"b. An unclosed string is
    // reported at its opening quote, yet still yields a token with the text so far, and the line
    // end is left for Run.
    void String(Pos p) {
        Advance();
        std::string text;
        for (;;) {
            if (i_ >= s_.size() || s_[i_] == '\n') {
                diag_.Error(p, "string literal has no closing quote");
                break;
            }
            if (s_[i_] == '"') {
                if (i_ + 1 < s_.size() && s_[i_ + 1] == '"') {
                    text += '"';
                    Advance();
                    Advance();
                    continue;
                }
                Advance();
                break;
            }
            text += s_[i_];
            Advance();
        }
        Token t;
        t.kind = Tok::String;
        t.text = std::move(text);
        t.pos = p;
        out_.push_back(std::move(t));
    }

    void Number(Pos p) {
        size_t start = i_;
        bool integral = true;
        while (i_ < s_.size() && std::isdigit(static_cast<unsigned char>(s_[i_]))) Advance();
        if (i_ < s_.size() && s_[i_] == '.') {
            integral = false;
            Advance();
            while (i_ < s_.size() && std::isdigit(static_cast<unsigned char>(s_[i_]))) Advance();
        }
        // An exponent is taken only if a digit follows the optional sign. "2e+3" is one number,
        // 2000, and not integral, whereas "2e+" gives the number 2, then the name "e" and the
        // symbol "+".
        if (i_ < s_.size() && (s_[i_] == 'e' || s_[i_] == 'E')) {
            size_t j = i_ + 1;
            if (j < s_.size() && (s_[j] == '+' || s_[j] == '-')) ++j;
            if (j < s_.size() && std::isdigit(static_cast<unsigned char>(s_[j]))) {
                integral = false;
                while (i_ < j) Advance();
                while (i_ < s_.size() && std::isdigit(static_cast<unsigned char>(s_[i_]))) Advance();
            }
        }
        std::string text = s_.substr(start, i_ - start);
        Token t;
        t.kind = Tok::Number;
        t.text = text;
        t.number = std::strtod(text.c_str(), nullptr);
        t.integral = integral;
        t.pos = p;
        // strtod returns infinity on overflow, as for 1e999. The token is still added after the
        // error.
        if (std::isinf(t.number)) diag_.Error(p, "number '" + text + "' is too large");
        out_.push_back(std::move(t));
    }

    void RadixNumber(Pos p) {
        Advance();  // &
        const char r = static_cast<char>(std::toupper(static_cast<unsigned char>(s_[i_])));
        Advance();
        // Run lets only H, O and B through, so whatever is left here is binary.
        const int base = r == 'H' ? 16 : r == 'O' ? 8 : 2;
        size_t start = i_;
        while (i_ < s_.size() && std::isalnum(static_cast<unsigned char>(s_[i_]))) Advance();
        std::string digits = s_.substr(start, i_ - start);
        char* end = nullptr;
        unsigned long long v = digits.empty() ? 0 : std::strtoull(digits.c_str(), &end, base);
        // The empty test must come first, because end is still null then. strtoull stops at the
        // first digit outside the base, so anything left at end means a bad digit. Values above 32
        // bits, such as &H100000000, are refused as well, and a refused number becomes 0.
        if (digits.empty() || *end != '\0' || v > 0xFFFFFFFFull) {
            diag_.Error(p, "bad number '&" + std::string(1, r) + digits + "'");
            v = 0;
        }
        Token t;
        t.kind = Tok::Number;
        t.text = "&" + std::string(1, r) + digits;
        // 32-bit patterns: &HFFFFFFFF is -1, as the engine's integers are signed
        t.number = static_cast<double>(static_cast<int32_t>(static_cast<uint32_t>(v)));
        t.integral = true;
        t.pos = p;
        out_.push_back(std::move(t));
    }

    void Emit(Tok k, std::string text, Pos p) {
        Token t;
        t.kind = k;
        t.text = std::move(text);
        t.pos = p;
        out_.push_back(std::move(t));
    }

    const std::string& s_;
    Diagnostics& diag_;
    std::vector<Token> out_;
    size_t i_ = 0;
    int line_ = 1;
    int col_ = 1;
};

} // namespace

// The Lexer keeps references to both arguments, which outlive it here.
std::vector<Token> Lex(const std::string& source, Diagnostics& diag) {
    return Lexer(source, diag).Run();
}

} // namespace tarnc
