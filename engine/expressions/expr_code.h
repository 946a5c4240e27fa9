// Expressions decoded once, from their bytes, when they are first reached.
//
// A stream of numbers only is decoded into the number operations of
// numbers.h. Every other stream is decoded token by token, through the
// token table's operand layouts, into value operations on the evaluation's
// two stacks: typed loads of variables, locals and parameters, literals
// (texts are read from the image where they stand), the operators, built-in
// calls, and one generic operation for the remaining tokens (elements,
// records, properties, function and native calls), which runs the token's
// own routine from its image offset.
//
// A generic token that leaves the read position elsewhere than its decoded
// end (a block run after a call), and a token whose bytes do not decode,
// hand the rest of the evaluation to the code decoded at the position the
// routine left: the token's routine runs exactly as a walk of the bytes
// would run it, with its own messages, and the evaluation goes on from
// wherever it stopped reading.
//
// Codes are kept by the offset of their first byte, for the offsets reached
// only: memory follows the code that runs, not the image size.
#pragma once

#include "engine/expressions/numbers.h"
#include "engine/expressions/record_reads.h"
#include "engine/statements/call_args.h"

#include <cstdint>
#include <deque>
#include <memory>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace tarn {

class Runtime;
struct Decoded;
struct ExprCode;

// The argument streams of a built-in call whose operands are all
// expressions, decoded with the call: the built-in's argument reader takes
// them from here instead of looking them up by offset.
struct ArgCodes {
    static constexpr int kMax = 6;
    uint8_t count = 0;
    const ExprCode* code[kMax] = {};
    uint8_t plainAfter[kMax] = {};  // how many of the streams after each are plain
};
enum ECode : uint8_t {
    kEGlobalDouble,
    kEGlobalNumber,   // type: BYTE .. SINGLE
    kEGlobalText,
    kELocalNumber,    // type: BYTE .. DOUBLE
    kELocalText,
    kEParamNumber,    // type: parameter kind 1..7, a: slot
    kEParamText,      // a: slot
    kELiteral,        // value
    kELiteralText,    // a: offset of the text in the image, n2: its length
    kEAdd,            // the common operators: numbers decoded, texts by the operator routine
    kESub,
    kEMul,
    kEDiv,
    kEMod,
    kECompare,        // token: EQ .. LE
    kEOperator,       // token: any other operator
    kEBuiltin,        // token: the function code; a: offset of the token, next: after it
    kEToken,          // a: offset of the token byte, next: after its operands (-1: not decoded)
    kERecord,         // record: a record operand read (record_reads.h); a: the token, next: after it
    // Comparisons of texts whose last operand is a text load (and, for the
    // second, whose first operand is one as well), compared where they
    // stand: the loads' checks and the stack checks of their pushes run in
    // the same order, but nothing is copied. token: EQ .. LE; the loaded
    // operands in `right` (and `left`).
    kECompareText,    // the text on the stack with `right`
    kECompareTexts,   // `left` with `right`
    // A function call (CALLFN, CALLFNV, CALLFNI, CALLFNIV) with its address
    // and arguments decoded (call_args.h): token, type: the result type;
    // a: the token, next: after it.
    kECall,
};

// A text load folded into another operation: its load code (kEGlobalText,
// kELocalText, kEParamText or kELiteralText) and operands, as the load has them.
struct TextLoad {
    uint8_t code = 0;
    int32_t a = 0;
    uint32_t n2 = 0;
};

struct EOp {
    uint8_t code = kEToken;
    uint8_t type = 0;
    uint8_t token = 0;
    int32_t a = 0;
    int32_t next = 0;
    uint32_t n2 = 0;
    double value = 0;
    union {
        const ArgCodes* args = nullptr;  // kEBuiltin: its argument streams, when all are expressions
        const RecordRead* record;        // kERecord: its decoded operands
        CallArgs* call;                  // kECall: its address and arguments
    };
    bool direct = false;             // kEBuiltin: run by RunDirectTextCall (text_calls.h)
    TextLoad left, right;            // kECompareText, kECompareTexts
};

struct ExprCode {
    int32_t start = 0;
    int32_t end = -1;            // read position after the stream; -1: not known before it runs
    const NExpr* numbers = nullptr;  // a stream of numbers only (ops then unused)
    std::vector<EOp> ops;        // the value operations (also kept for a numbers stream
                                 // reached in the middle of an evaluation)
    bool mixedDecoded = false;
    // The stream reads a text variable first and afterwards only pushes
    // values that cannot read or change that variable, joined with +: an
    // assignment to the same variable may then append in place.
    enum class Append : uint8_t { No, Global, Local } append = Append::No;
    int32_t appendIndex = -1;
    // Appending, and every value after the first is one text load or one
    // direct text call (MID$, STR$, CHR$) with plain arguments, each joined
    // with +: the values are appended to the variable one by one.
    bool appendEach = false;
    // Only loads, literals and operators: the stream runs no code of the
    // program and changes no variable.
    bool plain = false;
    // The stream is one text load (variable, local, parameter, literal):
    // a built-in that only looks at it may read it without a copy.
    bool loneText = false;
    // A stream of numbers that is one literal: its value is `constant`.
    bool isConstant = false;
    double constant = 0;
    // A stream of numbers that is one numeric variable (1) or local (2) of
    // type loadType, index loadIndex.
    uint8_t singleLoad = 0;
    uint8_t loadType = 0;
    int32_t loadIndex = 0;
};

class ExprStore {
public:
    // The code of the stream at offset, decoded when first asked for; null
    // for an offset outside the image.
    const ExprCode* Find(const Runtime& rt, int32_t offset) {
        Recent& r = recent_[uint32_t(offset) & (kRecent - 1)];
        if (r.offset == offset && r.code) return r.code;
        return FindSlow(rt, offset);
    }
    // The same with its value operations decoded (for a stream entered in
    // the middle of an evaluation, whose stacks already hold values).
    const ExprCode* FindMixed(const Runtime& rt, int32_t offset);
    void Clear();
    size_t Count() const { return byOffset_.size(); }

private:
    const ExprCode* FindSlow(const Runtime& rt, int32_t offset);
    void DecodeMixed(const Runtime& rt, ExprCode& code);
    const ArgCodes* DecodeArguments(const Runtime& rt, const Decoded& call);
    void RecordOperand(const Runtime& rt, const Decoded* d, EOp& op);
    void CallOperand(const Decoded& d, EOp& op);
    static constexpr uint32_t kRecent = 256;
    struct Recent {
        int32_t offset = -1;
        const ExprCode* code = nullptr;
    };
    Recent recent_[kRecent];
    std::unordered_map<int32_t, ExprCode*> byOffset_;
    std::deque<ExprCode> codes_;
    std::deque<NExpr> numbers_;
    std::deque<ArgCodes> args_;
    std::deque<RecordRead> records_;
    std::vector<std::unique_ptr<CallArgs>> calls_;  // each apart: nothing allocated before a call is decoded
};

} // namespace tarn
