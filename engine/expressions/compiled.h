// Expressions decoded once. The first evaluation of an expression stream is
// traced token by token; the trace becomes a compiled form in which the
// simple tokens (variables, literals, parameters, operators) carry their
// operands already decoded, and every other token is run by the ordinary
// token routine from its image offset. How a token's operands are laid out
// depends only on the image bytes, so the trace holds for every later
// evaluation at that offset; a token that leaves the read position anywhere
// else than the trace saw (a block run after a call) hands the rest of the
// evaluation back to the token loop.
#pragma once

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
    kXNegate,         // SUB on a lone number (numbers-only expressions)
    kXElement,        // a numeric array element: type, a: array, token: subscript count, subs: the subscripts
    // A literal and the operator after it, in numbers-only expressions: the
    // top number op value.
    kXAddLit,
    kXSubLit,
    kXMulLit,
    kXDivLit,
    kXCompareLit,     // token: the comparison
    kXModLit,         // next: the literal as a whole number
    kXOperatorLit,    // token: any other binary operator
    // A call of a user function with a numeric result whose arguments are
    // all numbers-only values: a: offset of the token byte, next: position
    // after it, call: the decoded call.
    kXCallFn,
    // A DOUBLE variable and the literal operation after it (numbers-only
    // expressions): a: the variable, type: kXAddLit .. kXDivLit, value: the literal.
    kXGlobalDoubleLit,
};

struct CompiledExpr;

// A decoded CALLFN: where the procedure starts and the argument streams.
struct CallPlan {
    int32_t address = 0;
    std::vector<const CompiledExpr*> args;  // numbers-only streams, in slot order
};

struct XOp {
    uint8_t code;
    uint8_t type;
    uint8_t token;
    int32_t a;
    int32_t next;
    double value;
    union {
        const CompiledExpr* const* subs;  // compiled numbers-only subscript streams (kXElement)
        const CallPlan* call;             // kXCallFn
    };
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
    // Numbers only, with every operator's operands known to be there and at
    // most 8 numbers stacked: runs without checks on a stack of its own.
    bool numeric = false;
    // Runs procedures of the program (kXCallFn) itself, not only in a
    // subscript: a numbers-only evaluation then counts as a nesting level, as
    // every other evaluation does (a subscript that calls counts as its own).
    bool calls = false;
};

class ExprCache {
public:
    const CompiledExpr* Find(int32_t offset) const {
        return uint32_t(offset) < index_.size() ? index_[size_t(offset)] : nullptr;
    }
    // Builds the compiled form of the expression at start from a trace of a
    // completed evaluation that ended at end.
    void Compile(const Runtime& rt, int32_t start, const ExprTrace& trace, int32_t end);
    void Clear();

    const std::string& Literal(int32_t i) const { return literals_[size_t(i)]; }

private:
    const CallPlan* PlanCall(const Runtime& rt, const ExprTrace::Token& t);

    std::vector<const CompiledExpr*> index_;  // by image offset
    std::deque<CompiledExpr> exprs_;
    std::deque<std::array<const CompiledExpr*, 5>> subscripts_;
    std::deque<CallPlan> calls_;
    std::vector<std::string> literals_;
};

} // namespace tarn
