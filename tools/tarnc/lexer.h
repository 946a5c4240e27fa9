// Lexer: source text to tokens. Case-insensitive words are kept as written
// and compared in upper case by the parser; "'" and REM start comments, a
// "_" at the end of a line joins it with the next one.
#pragma once

#include "tools/tarnc/diag.h"

#include <string>
#include <vector>

namespace tarnc {

enum class Tok {
    Ident,    // name, keyword or built-in (may end with '$')
    Number,
    String,
    Symbol,   // operators and punctuation: + - * / \ ^ = <> < > <= >= ( ) , ; : . [ ] #
    Newline,
    Eof,
};

struct Token {
    Tok kind = Tok::Eof;
    std::string text;   // as written (symbols: the symbol; strings: the contents)
    std::string upper;  // upper-case text for words
    double number = 0;
    bool integral = false;  // a number written without fraction or exponent
    Pos pos;
};

std::vector<Token> Lex(const std::string& source, Diagnostics& diag);

} // namespace tarnc
