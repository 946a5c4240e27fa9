// Numeric expressions decoded once: a stream of numbers only (numeric
// variables, locals, parameters, literals, elements of numeric arrays, calls
// of numeric functions with value arguments, and the operators on them) is
// decoded from its bytes into operations on a stack of numbers. A stream
// with anything else in it, or one cut short, or one whose operators would
// not find their operands, does not decode: the evaluator runs it instead
// and reports what it finds when it gets there.
#pragma once

#include <cstdint>
#include <vector>

// The dispatch loops jump through tables of labels where the compiler has
// them and optimises; an unoptimised build (the sanitizer build) uses a
// switch, whose frame stays small enough for deep recursion.
#if defined(__GNUC__) && defined(__OPTIMIZE__)
#define TARN_COMPUTED_GOTO 1
#else
#define TARN_COMPUTED_GOTO 0
#endif

namespace tarn {

class Runtime;
struct Instr;

// Operations of a decoded numeric expression (postfix, on a stack of
// numbers). The typed loads come in runs of seven, one per numeric type from
// BYTE to DOUBLE. A binary operator takes its right operand from the stack,
// from the operation itself (a literal) or from a global DOUBLE variable.
enum NCode : uint8_t {
    kNEnd,         // the stream's value is the one number left
    kNGlobal,      // + type - 1; a: variable
    kNLocal = kNGlobal + 7,    // + type - 1; a: local variable of the running procedure
    kNElement = kNLocal + 7,   // + type - 1; a: array, n: subscript count (the numbers below it)
    kNParam = kNElement + 7,   // type: parameter kind, a: slot
    kNLiteral,     // value
    kNKeep,        // n: numbers above a stream's first one, dropped
    kNNot,
    kNNegate,
    kNArgument,    // a: slot of the next call depth; the top number is stored there
    kNCall,        // a: procedure address, b: offset after the call token
    // The binary operators: on the stack, with a literal, with a global DOUBLE.
    kNAdd, kNSub, kNMul, kNDiv, kNMod, kNCompare, kNBinary,
    kNAddLit, kNSubLit, kNMulLit, kNDivLit, kNModLit, kNCompareLit, kNBinaryLit,
    kNAddVar, kNSubVar, kNMulVar, kNDivVar, kNModVar, kNCompareVar, kNBinaryVar,
    // A global DOUBLE (a) with a literal (value) added, subtracted, ..., pushed.
    kNVarAddLit, kNVarSubLit, kNVarMulLit, kNVarDivLit,
    // MOD by a literal whose whole value (b) is known and not 0.
    kNModWhole,
    // IDIV by a literal whose truncated value (b) is known and neither 0 nor -1.
    kNIDivWhole,
    // Record fields (type: the field's numeric type, b: the field). The array
    // of an element field is checked before its subscripts run.
    kNRecordArray,   // a: record array, checked to be declared
    kNElemField,     // a: record array, n: subscript count (the numbers below it)
    kNElemFieldVar,  // one subscript, a numeric variable: a = array | index << 16, token = its type (+ 8: local)
    kNField,         // a: record variable
    kNRecordEntry,   // a: record array, n: subscript count: the element's record entry
    kNArrayField,    // element of an array field; type: its type, n: subscript count;
                     // token 1: the record entry lies below the subscripts, 0: a is the record
    kNParamField,    // a: slot of a record parameter
    kNParamRecord,   // a: slot of a record parameter: the record it refers to
    // kNArgument of a call's last argument (n: its slot) and the kNCall
    // after it (a, b), as one operation.
    kNArgumentCall,
    // A counted loop whose body is numeric stores, run as one stream (see
    // RunLoop): each statement begins (a: its offset), its value is
    // computed and stored; NEXT (a: its offset) steps the loop and goes
    // back to the stream's start (b operations back) while it goes on.
    kNBegin,
    kNStoreGlobal,                     // + type - 1; a: variable
    kNStoreLocal = kNStoreGlobal + 7,  // + type - 1; a: local variable of the running procedure
    kNNext = kNStoreLocal + 7,
    // A global DOUBLE (a) and a literal (value) under operator n (0 to 3:
    // + - * /), the result the right operand of the operator form `type`
    // (0 to 6: kNAdd ... kNBinary, token its token) on the top number.
    kNVarLitThen,
    // kNParam of a SINGLE or DOUBLE parameter (read as it is) whose slot a
    // is one of the procedure's own frame (below kSlotsPerFrame).
    kNFrameParam,
    // kNFrameParam (a) with a literal (value) under + - * / (token its token).
    kNFrameParamAddLit,
    kNFrameParamSubLit,
    kNFrameParamMulLit,
    kNFrameParamDivLit,
    kNCodeCount,
};
inline constexpr int kNOperatorForms = kNAddLit - kNAdd;

struct NOp {
    uint8_t code;
    uint8_t type = 0;  // parameter kind (kNParam)
    uint8_t token = 0; // operator token of kNCompare and kNBinary forms
    uint8_t n = 0;
    int32_t a = 0;
    int32_t b = 0;
    double value = 0;
    Instr* entry = nullptr;  // kNCall, kNArgumentCall: the procedure's first instruction, once known
};

// A decoded numeric expression stream.
struct NExpr {
    std::vector<NOp> ops;  // ends with kNEnd
    bool calls = false;    // runs procedures of the program
    bool records = false;  // reads record fields
    bool level = false;    // calls or reads records: counts as a nesting level while
                           // it runs (the evaluator counted the streams that read records)
    bool settled = false;  // a loop's stream whose globals all existed when it was made
};

// Decodes the expression stream at `at`, up to and including its end
// byte, into out; `end` is the offset after it. False: not a stream of
// numbers only.
bool DecodeNumbers(const uint8_t* code, int32_t size, int32_t at, NExpr& out, int32_t& end);
// The same for `count` streams one after the other, each giving one number
// (the subscripts of an element).
bool DecodeSubscripts(const uint8_t* code, int32_t size, int32_t at, int count, NExpr& out, int32_t& end);

// Rewrites the operations of one expression of a loop's stream (without
// its end) into shorter ones that give the same results and faults in the
// same order. Settled: its global loads cannot fail.
void RefineLoopExpression(std::vector<NOp>& ops, bool settled);

// Runs the body of a counted loop and its NEXT, built of the streams above,
// from the body's first statement until the NEXT ends the loop. Called when
// the NEXT has just gone on: the loop's record is on top of the loop stack.
void RunLoop(Runtime& rt, const NExpr& loop);

// Runs a decoded numeric expression and returns its value.
double RunNumbers(Runtime& rt, const NExpr& e);
// Places a decoded stream may use on its stack, the number below its first
// one and a copy of its top one included.
inline constexpr int kDecodedStack = 24;
// Runs the subscripts of an element store; returns where their values are
// in `stack` (kDecodedStack places).
const double* RunSubscripts(Runtime& rt, const NExpr& e, int count, double* stack);

} // namespace tarn
