// Expressions decoded once. A stream of numbers only is decoded from its
// bytes (see numbers.h). Any other expression stream is traced token by
// token when it first runs; the trace becomes a compiled form in which the
// simple tokens (variables, literals, parameters, operators) carry their
// operands already decoded, and every other token is run by the ordinary
// token routine from its image offset. How a token's operands are laid out
// depends only on the image bytes, so the trace holds for every later
// evaluation at that offset; a token that leaves the read position anywhere
// else than the trace saw (a block run after a call) hands the rest of the
// evaluation back to the token loop.
#pragma once

#include "engine/expressions/numbers.h"

#include <cstdint>
#include <array>
#include <deque>
#include <string>
#include <vector>

namespace tarn {

class Runtime;

struct ExprTrace {
    struct Token {
        int32_t start;  // offset of the token byte
        int32_t next;   // read position after the token ran
    };
    std::vector<Token> tokens;
};

enum XCode : uint8_t {
    kXGlobalDouble,
    kXGlobalNumber,   // other numeric types
    kXGlobalString,
    kXLocalDouble,
    kXLocalNumber,
    kXLocalString,
    kXLiteral,
    kXLiteralString,  // a: entry of the literal pool
    kXParamNumber,    // type: parameter kind 1..7, a: slot
    kXParamString,
    kXAdd,            // the common operators, decoded for numbers
    kXSub,
    kXMul,
    kXDiv,
    kXMod,
    kXCompare,        // token: EQ .. LE
    kXOperator,       // token: any other operator
    kXToken,          // a: offset of the token byte, next: position after it
};

struct XOp {
    uint8_t code;
    uint8_t type;
    uint8_t token;
    int32_t a;
    int32_t next;
    double value;
};

struct CompiledExpr {
    std::vector<XOp> ops;
    int32_t end = 0;  // read position after the expression
    // The expression reads a text variable first and afterwards only pushes
    // values that cannot read or change that variable, joined with +: an
    // assignment to the same variable may then append in place.
    enum class Append : uint8_t { No, Global, Local } append = Append::No;
    int32_t appendIndex = -1;
    // Only pushes and operators, subscripts included: the expression runs no
    // code of the program and changes no variable.
    bool plain = false;
    // A stream of numbers only, decoded from its bytes (ops is then empty).
    const NExpr* numbers = nullptr;
};

class ExprCache {
public:
    const CompiledExpr* Find(int32_t offset) const {
        return uint32_t(offset) < index_.size() ? index_[size_t(offset)] : nullptr;
    }
    // Builds the compiled form of the expression at start from a trace of a
    // completed evaluation that ended at end.
    void Compile(const Runtime& rt, int32_t start, const ExprTrace& trace, int32_t end);
    // Decodes the expression at start when it is a stream of numbers only;
    // null otherwise (it is then traced when it first runs).
    const CompiledExpr* DecodeNumeric(const Runtime& rt, int32_t start);
    void Clear();

    const std::string& Literal(int32_t i) const { return literals_[size_t(i)]; }

private:
    void Keep(const Runtime& rt, int32_t start, CompiledExpr&& c);

    std::vector<const CompiledExpr*> index_;  // by image offset
    std::deque<CompiledExpr> exprs_;
    std::deque<NExpr> numbers_;
    std::vector<std::string> literals_;
};

} // namespace tarn
