/*
 * Turns expression streams into decoded forms and keeps them by image offset. Compile works from
 * the trace of a finished evaluation: Decode makes an operation of each token it knows, other
 * tokens stay as references to their bytes, and MarkAppend then looks for texts that can grow in
 * place. DecodeNumeric takes streams of numbers straight from the bytes. Both end in Keep, which
 * stores the form and enters a pointer to it in a table with one entry per image byte.
 */
#include "engine/expressions/compiled.h"

#include "engine/codes/tokens.h"
#include "engine/codes/types.h"
#include "engine/expressions/values.h"
#include "engine/runtime.h"

#include <algorithm>
#include <cstring>

namespace tarn {

namespace {

// A value at an image offset; zero where the image ends before it (the
// traced length then tells that the token was cut short).
template <typename T>
T At(const Runtime& rt, int32_t offset) {
    T value{};
    // The sum is made in 64 bits so that an offset near the int32_t limit cannot wrap; memcpy is
    // used because operands need not be aligned.
    if (offset >= 0 && int64_t(offset) + int64_t(sizeof(T)) <= rt.size) std::memcpy(&value, rt.code + offset, sizeof(T));
    return value;
}

// Decodes one traced token into an operation; false when it is left to the
// token routine.
bool Decode(const Runtime& rt, const ExprTrace::Token& t, XOp& op, std::vector<std::string>& literals,
            bool& nothing) {
    // Set when the token is understood but pushes no value; the caller then drops it, whereas a
    // false return keeps it for the token routine.
    nothing = false;
    uint8_t token = rt.code[t.start];
    // The length comes from the trace. Comparing it with the layout of the operands shows whether
    // the token ran exactly over its own bytes.
    int32_t length = t.next - t.start;
    op = XOp{};
    if (token >= kTokAnd && token <= kTokCharAt) {
        if (length != 1) return false;
        op.token = token;
        switch (token) {
            case kTokAdd: op.code = kXAdd; break;
            case kTokSub: op.code = kXSub; break;
            case kTokMul: op.code = kXMul; break;
            case kTokDiv: op.code = kXDiv; break;
            case kTokMod: op.code = kXMod; break;
            case kTokEq: case kTokNe: case kTokGt: case kTokLt: case kTokGe: case kTokLe: op.code = kXCompare; break;
            default: op.code = kXOperator; break;
        }
        return true;
    }
    switch (token) {
        case kTokVar:
        case kTokLocal: {
            if (length != 4) return false;  // also a token cut short by the end of the image
            uint8_t type = rt.code[t.start + 1];
            bool global = token == kTokVar;
            op.a = At<int16_t>(rt, t.start + 2);
            // Types that match none of the cases below, a global variant for one, return false:
            // what a variant pushes depends on the value kind in force at that moment.
            op.type = type;
            if (type == kDouble) op.code = global ? kXGlobalDouble : kXLocalDouble;
            else if (IsNumericType(type)) op.code = global ? kXGlobalNumber : kXLocalNumber;
            else if (type == kString) op.code = global ? kXGlobalString : kXLocalString;
            else if (type > kVariant || (!global && type == kVariant)) nothing = true;  // pushes nothing
            else return false;
            return true;
        }
        case kTokLit: {
            if (length < 2) return false;
            uint8_t type = rt.code[t.start + 1];
            if (type == kString) {
                // Token, type, a 16-bit length and the text: three characters make 4 + 3 = 7
                // bytes. A text cut short by the end of the image fails the check and stays with
                // the token routine.
                uint16_t n = At<uint16_t>(rt, t.start + 2);
                if (length != 4 + n) return false;
                op.code = kXLiteralString;
                // An index into the pool rather than a pointer, since the pool is a vector and
                // moves its strings when it grows.
                op.a = int32_t(literals.size());
                literals.emplace_back(reinterpret_cast<const char*>(rt.code + t.start + 4), n);
                return true;
            }
            // Operand bytes by type code, after the token and type bytes: a double must measure 2
            // + 8 = 10. The check against kDouble below comes before the table is indexed.
            static const int kWidth[8] = {0, 1, 2, 4, 2, 4, 4, 8};
            if (type > kDouble) {
                nothing = length == 2;
                return nothing;
            }
            if (length != 2 + kWidth[type]) return false;
            int32_t at = t.start + 2;
            op.code = kXLiteral;
            switch (type) {
                case kByte: op.value = rt.code[at]; break;
                case kShort: op.value = At<int16_t>(rt, at); break;
                case kInteger:
                case kLong: op.value = At<int32_t>(rt, at); break;
                case kWord: op.value = At<uint16_t>(rt, at); break;
                case kSingle: op.value = At<float>(rt, at); break;
                default: op.value = At<double>(rt, at); break;
            }
            return true;
        }
        case kTokParam: {
            if (length != 3) return false;
            uint8_t kind = rt.code[t.start + 1];
            op.a = rt.code[t.start + 2];
            op.type = kind;
            // Variants, arrays, records and objects passed as parameters need more than the slot
            // number and are left to the token routine.
            if (kind == kString) op.code = kXParamString;
            else if (kind >= kByte && kind <= kDouble) op.code = kXParamNumber;
            else return false;
            return true;
        }
        default:
            if (token < kTokenLimit && FindToken(token) == nullptr && token != kTokEnd && length == 1) {
                nothing = true;  // a no-operation code
                return true;
            }
            if (token >= kTokenLimit && length == 1) {
                nothing = true;
                return true;
            }
            return false;
    }
}

// Built-ins that compute a value from their arguments only.
bool PureBuiltin(uint8_t code) {
    // MarkAppend relies on this list: a built-in that runs program code, or reads or changes a
    // variable by itself, must not be added.
    switch (code) {
        case 1: case 2: case 3: case 4: case 5: case 15: case 16: case 17: case 18: case 33: case 34:
        case 42: case 63: case 64: case 65: case 73: case 95: case 100: case 101: case 102: case 104:
            return true;
        default:
            return false;
    }
}

// Whether the bytes of a token's operands hold nothing that could read the
// variable or run code: no calls, property reads, parameters, records or
// further built-ins, and no read of the variable itself. Looking at every
// byte (not only token positions) errs on the safe side.
bool OperandsAreSafe(const Runtime& rt, int32_t from, int32_t to, uint8_t varToken, int32_t index) {
    // A data byte that happens to equal one of these tokens also gives false; that costs the
    // appending in place, not the result.
    for (int32_t i = from; i < to; ++i) {
        switch (rt.code[i]) {
            case kTokBuiltin: case kTokProp: case kTokParam: case kTokCallFn: case kTokCallFnV:
            case kTokDllFn: case kTokCallFnI: case kTokCallFnIV: case kTokObjRef: case kTokField:
            case kTokElemField: case kTokRecSize: case kTokRecAddr: case kTokElemAddr:
                return false;
            default:
                break;
        }
        if (rt.code[i] == varToken && i + 3 < to && rt.code[i + 1] == kString &&
            At<int16_t>(rt, i + 2) == index)
            return false;
    }
    return true;
}

// Marks an expression such as s + a + b, whose operations are s, a, +, b, +. The first must load a
// text variable, and nothing after it may read that variable again or apply an operator other than
// +, because the others would consume or alter the text at the bottom of the stack.
void MarkAppend(const Runtime& rt, CompiledExpr& c) {
    if (c.ops.empty()) return;
    const XOp& first = c.ops[0];
    if (first.code != kXGlobalString && first.code != kXLocalString) return;
    bool global = first.code == kXGlobalString;
    uint8_t sameCode = global ? kXGlobalString : kXLocalString;
    uint8_t varToken = global ? kTokVar : kTokLocal;
    for (size_t i = 1; i < c.ops.size(); ++i) {
        const XOp& op = c.ops[i];
        switch (op.code) {
            case kXGlobalDouble: case kXGlobalNumber: case kXLocalDouble: case kXLocalNumber:
            case kXLiteral: case kXLiteralString: case kXParamNumber: case kXParamString: case kXAdd:
                break;
            case kXGlobalString:
            case kXLocalString:
                if (op.code == sameCode && op.a == first.a) return;
                break;
            case kXToken: {
                uint8_t token = rt.code[op.a];
                if (token == kTokBuiltin) {
                    // The built-in's code follows the token byte, so its operands start two bytes
                    // in.
                    if (op.a + 1 >= op.next || !PureBuiltin(rt.code[op.a + 1])) return;
                    if (!OperandsAreSafe(rt, op.a + 2, op.next, varToken, first.a)) return;
                } else if (token == kTokElem) {
                    if (!OperandsAreSafe(rt, op.a + 1, op.next, varToken, first.a)) return;
                } else {
                    return;
                }
                break;
            }
            default:
                return;
        }
    }
    // Reached only when the whole list has passed; the early returns leave append at No.
    c.append = global ? CompiledExpr::Append::Global : CompiledExpr::Append::Local;
    c.appendIndex = first.a;
}

} // namespace

void ExprCache::Compile(const Runtime& rt, int32_t start, const ExprTrace& trace, int32_t end) {
    if (start < 0 || start >= rt.size) return;
    if (uint32_t(start) < index_.size() && index_[size_t(start)] != nullptr) return;
    CompiledExpr c;
    c.end = end;
    c.ops.reserve(trace.tokens.size());
    for (const ExprTrace::Token& t : trace.tokens) {
        XOp op;
        bool nothing;
        if (Decode(rt, t, op, literals_, nothing)) {
            if (!nothing) c.ops.push_back(op);
        } else {
            // Decode may have filled part of the operation before it gave up.
            op = XOp{};
            op.code = kXToken;
            op.a = t.start;
            op.next = t.next;
            c.ops.push_back(op);
        }
    }
    MarkAppend(rt, c);
    c.plain = std::none_of(c.ops.begin(), c.ops.end(), [](const XOp& op) { return op.code == kXToken; });
    Keep(rt, start, std::move(c));
}

// Returns null when the offset lies outside the image or the stream is not made of numbers only.
// Otherwise the result is read back from the table, so a form entered there earlier wins over the
// new one.
const CompiledExpr* ExprCache::DecodeNumeric(const Runtime& rt, int32_t start) {
    if (start < 0 || start >= rt.size) return nullptr;
    NExpr e;
    CompiledExpr c;
    if (!DecodeNumbers(rt.code, rt.size, start, e, c.end)) return nullptr;
    c.plain = !e.calls;
    numbers_.push_back(std::move(e));
    // The pointer stays good as more forms are added, because a deque does not move its elements
    // when it grows at the end.
    c.numbers = &numbers_.back();
    Keep(rt, start, std::move(c));
    return index_[size_t(start)];
}

void ExprCache::Keep(const Runtime& rt, int32_t start, CompiledExpr&& c) {
    // A table of another size is rebuilt with every entry null, so nothing found before is found
    // again.
    if (index_.size() != size_t(rt.size)) index_.assign(size_t(rt.size), nullptr);
    if (index_[size_t(start)] != nullptr) return;  // a nested evaluation of the same stream got here first
    exprs_.push_back(std::move(c));
    index_[size_t(start)] = &exprs_.back();
}

// The four belong together: the table points into exprs_, whose entries point into numbers_ and
// index literals_. Clearing one alone would leave the others referring to things that are gone.
void ExprCache::Clear() {
    index_.clear();
    exprs_.clear();
    numbers_.clear();
    literals_.clear();
}

} // namespace tarn
