/*
 * Evaluates expressions to a number or a text, using two small stacks, one for each kind. The
 * value pushed last sets the kind in force, which chooses what an operator means and which stack
 * gives the result. EvaluateCode sends streams of numbers to their own evaluator and the rest
 * through EvaluateOnStacks to RunCode, which runs decoded operations and passes less common tokens
 * to RunToken. When a routine leaves the read position elsewhere than decoded, RunCode looks up
 * the code there and goes on with the same stacks. ArgView and AssignText are shortcuts that avoid
 * copying texts, and must give the same result as the long way.
 */
#include "engine/expressions/evaluator.h"

#include "engine/codes/tokens.h"
#include "engine/expressions/arithmetic.h"
#include "engine/errors.h"
#include "engine/builtins/builtins.h"
#include "engine/expressions/calls.h"
#include "engine/expressions/expr_code.h"
#include "engine/expressions/record_reads.h"
#include "engine/expressions/format.h"
#include "engine/expressions/numbers.h"
#include "engine/expressions/text_calls.h"
#include "engine/expressions/values.h"
#include "engine/objects/object_hooks.h"
#include "engine/sandbox.h"
#include "engine/state/records.h"

#include <cmath>
#include <cstring>
#include <vector>

namespace tarn {

void EvalStacks::StackFull() { ThrowLimit("Expression too complex: more than 8 values on one stack"); }

namespace {

// Raised when an operator finds fewer values than it needs on its stack; what names the operator
// in the message.
[[noreturn]] void Malformed(const char* what) {
    ThrowLimit(std::string("Malformed expression: ") + what + " without its operands");
}

// Keeps the nesting count and the work-area level right however the
// evaluation ends.
struct EvalLevel {
    Runtime& rt;
    explicit EvalLevel(Runtime& r) : rt(r) {
        rt.EnterLevel();
        // A frame is made the first time a depth is reached and reused afterwards. Frames are
        // allocated one by one, so growing the list does not move those that outer evaluations are
        // still using.
        if (size_t(rt.evalLevel) == rt.evalFrames.size())
            rt.evalFrames.push_back(std::make_unique<Runtime::EvalFrame>());
        ++rt.evalLevel;
    }
    ~EvalLevel() {
        --rt.evalLevel;
        --rt.nesting;
    }
    // Goes by the current level, so it must be asked before a nested evaluation starts; callers
    // take the reference at once and keep it.
    Runtime::EvalFrame& Frame() { return *rt.evalFrames[size_t(rt.evalLevel - 1)]; }
};

// Squares the base once per bit of the exponent and multiplies in the set bits. 3 to the 5th
// (binary 101) takes 3, squares to 9 and 81, and gives 3 * 81 = 243. A negative exponent gives the
// reciprocal: 2 to the -3rd is 1 / 8.
double IntPower(double base, int64_t e) {
    uint64_t n = uint64_t(e < 0 ? -e : e);
    double result = 1, x = base;
    while (n) {
        if (n & 1) result *= x;
        n >>= 1;
        if (n) x *= x;
    }
    if (e < 0) {
        // Zero to a negative power ends here, and so does a power too small for a double.
        if (result == 0) ThrowArithmetic(kMsgFloatDivByZero);
        result = 1 / result;
    }
    return result;
}

double Power(double left, double right) {
    // Tested before all else, so 0 to the 0 is 1.
    if (right == 0) return 1;
    // Whole exponents are multiplied out, which also serves negative bases: -2 to the 3rd is -8.
    // The range keeps the loop within 31 rounds.
    if (right == std::trunc(right) && std::fabs(right) < 2147483647.0)
        return Checked(IntPower(left, int64_t(right)), left, right);
    // A negative base has no real logarithm, so it must be refused before the formula below.
    if (left < 0) throw RuntimeError(ErrorKind::Arithmetic, "");
    if (left == 0) {
        if (right > 0) return 0;
        ThrowArithmetic(kMsgFloatDivByZero);
    }
    return Checked(std::exp(right * std::log(left)), left, right);
}

// The largest n in 0 .. m-1 for which the product a * n, kept to its low 32
// bits as a signed number, leaves the remainder 1 when divided by m; -1 when
// there is none. For small m the candidates are tried downward; for large m
// the few products that qualify (1, 1 + m, 1 + 2m, ... below 2^31) are
// solved for n modulo 2^32 instead, which gives the same answer.
int32_t InverseModulo(int32_t a, int32_t m) {
    if (m <= 0) return m - 1;
    if (m <= (1 << 16)) {
        // With a = 3 and m = 7, n = 6 gives 18, remainder 4, and n = 5 gives 15, remainder 1, so
        // the answer is 5. A product that wraps to a negative number leaves no positive remainder
        // and cannot match.
        for (int64_t n = int64_t(m) - 1; n >= 0; --n) {
            int32_t product = int32_t(uint32_t(a) * uint32_t(n));
            if (product % m == 1) return int32_t(n);
        }
        return -1;
    }
    uint32_t ua = uint32_t(a);
    if (ua == 0) return -1;
    // a is split into an odd number times 2^k, because only an odd number has an inverse modulo
    // 2^32.
    int k = __builtin_ctz(ua);
    uint32_t odd = ua >> k;
    uint32_t inverse = odd;  // Newton's iteration: inverse of an odd number modulo 2^32
    // An odd number is its own inverse in the lowest 3 bits, and each round doubles the correct
    // bits, so five rounds cover all 32.
    for (int i = 0; i < 5; ++i) inverse *= 2u - odd * inverse;
    // The k factors of two push the top k bits of n out of the product, so n is determined only
    // modulo 2^(32 - k).
    uint64_t modulus = uint64_t(1) << (32 - k);
    int64_t best = -1;
    // m is above 65536 here, so there are at most 32768 targets to try.
    for (int64_t target = 1; target < (int64_t(1) << 31); target += m) {
        // A product with a is divisible by 2^k, so other targets have no solution.
        if (target & ((int64_t(1) << k) - 1)) continue;
        uint64_t n0 = (uint64_t(uint32_t(target) >> k) * inverse) & (modulus - 1);
        if (n0 > uint64_t(m) - 1) continue;
        // Steps from the smallest solution to the largest one not above m - 1. With m - 1 =
        // 100000, modulus 65536 and n0 = 5, one step fits and n is 65541.
        uint64_t n = n0 + ((uint64_t(m) - 1 - n0) / modulus) * modulus;
        if (int64_t(n) > best) best = int64_t(n);
    }
    return int32_t(best);
}

// Orders by unsigned bytes, then by length, so "ab" comes before "abc". The result must be exactly
// -1, 0 or 1, because Holds tests for these values.
int Compare(std::string_view a, std::string_view b) {
    size_t n = a.size() < b.size() ? a.size() : b.size();
    int c = n ? std::memcmp(a.data(), b.data(), n) : 0;
    if (c != 0) return c < 0 ? -1 : 1;
    return a.size() < b.size() ? -1 : (a.size() > b.size() ? 1 : 0);
}

// Whether a comparison of texts holds, from their order c.
bool Holds(uint8_t token, int c) {
    // RunOperator also brings numbers here, with c = 2 for an unordered pair: of all the
    // comparisons only "not equal" then holds.
    switch (token) {
        case kTokEq: return c == 0;
        case kTokNe: return c != 0;
        case kTokGt: return c == 1;
        case kTokLt: return c == -1;
        case kTokGe: return c == 1 || c == 0;
        default: return c == -1 || c == 0;
    }
}

// Removes every occurrence of pattern, again and again, until none is left.
// Deleting one word this way always reaches the same text, so one pass that
// keeps a matcher state per kept byte and drops a match as soon as it is
// complete gives the result in linear time.
void RemoveAll(std::string& s, const std::string& pattern) {
    size_t m = pattern.size();
    // An empty pattern removes nothing, and a text without the pattern is left as it is before
    // anything is allocated.
    if (m == 0 || s.find(pattern) == std::string::npos) return;
    // fail[i] is the length of the longest proper prefix of the pattern that also ends at i; for
    // "aab" the entries are 0, 1, 0.
    std::vector<size_t> fail(m, 0);
    for (size_t i = 1, k = 0; i < m; ++i) {
        while (k > 0 && pattern[i] != pattern[k]) k = fail[k - 1];
        if (pattern[i] == pattern[k]) ++k;
        fail[i] = k;
    }
    std::string out;
    out.reserve(s.size());
    std::vector<size_t> state;  // matched length after each kept byte
    state.reserve(s.size());
    for (char c : s) {
        size_t k = state.empty() ? 0 : state.back();
        if (k == m) k = fail[m - 1];
        while (k > 0 && c != pattern[k]) k = fail[k - 1];
        if (c == pattern[k]) ++k;
        out.push_back(c);
        state.push_back(k);
        if (k == m) {
            // Cutting both lists takes the matcher back to where it stood before the match began,
            // so text on either side can join into a new match. Removing "ab" from "aabbc" drops
            // the inner pair, then the outer one, and leaves "c".
            out.resize(out.size() - m);
            state.resize(state.size() - m);
        }
    }
    s.swap(out);
}

} // namespace

// Pushes a variant in the kind that the expression is already using, converting the cell when its
// own kind differs.
void PushVariant(Runtime& rt, const VariantCell& cell, EvalStacks& st) {
    switch (cell.kind) {
        case kVarText:
            // The stacks start out in text kind, so a text cell that opens an expression is pushed
            // as text; once a number is in force it is converted with Val.
            if (st.isString) st.PushString(cell.text);
            else st.PushNumber(Val(cell.text, rt.Format()));
            break;
        case kVarInt:
            if (st.StringContext()) st.PushString(std::to_string(cell.whole));
            else st.PushNumber(cell.whole);
            break;
        default:
            if (st.StringContext()) st.PushString(FormatGeneral15(cell.real, rt.Format()));
            else st.PushNumber(cell.real);
            break;
    }
}

namespace {

void PushScalar(ScalarStore& store, uint8_t type, int index, EvalStacks& st) {
    switch (type) {
        case kString: st.PushString(StringVar(store, index)); break;
        case kFixedString: st.PushString(ReadFixed(FixedVar(store, index))); break;
        default: st.PushNumber(store.numbers.Get(type, NumericVar(store, type, index))); break;
    }
}

void PushElement(Runtime& rt, uint8_t type, int arrayNo, EvalStacks& st) {
    // One entry number serves all types; the type then chooses the store that it indexes.
    size_t entry = LocateElement(rt, type, arrayNo);
    switch (type) {
        case kString: st.PushString(rt.arrays.strings[entry]); break;
        case kFixedString: st.PushString(ReadFixed(rt.arrays.fixed[entry])); break;
        case kVariant: PushVariant(rt, rt.variants[entry], st); break;
        default: st.PushNumber(rt.arrays.numbers.Get(type, entry)); break;
    }
}

int64_t SlotOf(Runtime& rt, int slot) {
    if (rt.callDepth < 1) ThrowLimit("Parameter read outside a procedure");
    int64_t i = CallFrames::SlotIndex(rt.callDepth, slot);
    // The bound is taken from numbers, but callers use the result for strings and refs too, so the
    // three lists must be kept at the same length.
    if (i >= int64_t(rt.frames.numbers.size())) ThrowListIndex(i);
    return i;
}

// A record operand whose token is at `at`, decoded where it stands and run.
[[gnu::noinline, gnu::cold]] void RecordToken(Runtime& rt, int32_t at, EvalStacks& st) {
    RecordRead r;
    DecodeRecordRead(rt, rt.expressions, at, nullptr, r);
    RunRecordRead(rt, r, st);
}

void PushParameter(Runtime& rt, EvalStacks& st) {
    // The position of the token byte itself, kept because a record operand is decoded from its
    // token and not from the bytes read below.
    const int32_t at = rt.pos - 1;
    uint8_t kind = rt.U8();
    uint8_t slot = rt.U8();
    if (kind == kString) {
        st.PushString(rt.frames.strings[size_t(SlotOf(rt, slot))]);
    } else if (kind >= kByte && kind <= kDouble) {
        st.PushNumber(ReadParameterNumber(kind, rt.frames.numbers[size_t(SlotOf(rt, slot))]));
    } else if (kind == kVariant) {
        // For variants, arrays and objects the slot holds a reference, and its index names the
        // variable, array or object that was passed.
        PushVariant(rt, VariantVar(rt, rt.frames.refs[size_t(SlotOf(rt, slot))].index), st);
    } else if (kind >= kArrayKindBase && kind <= kArrayKindBase + 7) {
        // Array kinds are the base plus the element type, so kArrayKindBase + 3 reads an element
        // of type 3.
        PushElement(rt, uint8_t(kind - kArrayKindBase), rt.frames.refs[size_t(SlotOf(rt, slot))].index, st);
    } else if (kind == kArrayKindBase + kVariant) {
        PushElement(rt, kVariant, rt.frames.refs[size_t(SlotOf(rt, slot))].index, st);
    } else if (kind == kRecordKind) {
        RecordToken(rt, at, st);
    } else {
        // Every remaining kind is treated as an object class with a property byte after the slot;
        // the sandbox refuses it before the slot is looked at.
        if (rt.sandbox) SandboxRefusal("Objects");
        int32_t number = rt.frames.refs[size_t(SlotOf(rt, slot))].index;
        uint8_t property = rt.U8();
        ReadObjectProperty(rt, kind, number, property, st);
    }
}

void PushLiteral(Runtime& rt, EvalStacks& st) {
    switch (rt.U8()) {
        case kString: {
            uint16_t n = rt.U16();
            int32_t available = rt.size - rt.pos;
            // A length that runs past the image is cut to what is left: 10 bytes announced with 4
            // remaining push a text of 4. The read position moves by the bytes really taken.
            int32_t take = n < available ? int32_t(n) : (available > 0 ? available : 0);
            st.PushString(std::string_view(reinterpret_cast<const char*>(rt.code + rt.pos), size_t(take)));
            rt.pos += take;
            break;
        }
        case kByte: st.PushNumber(rt.U8()); break;
        case kShort: st.PushNumber(rt.I16()); break;
        case kInteger: st.PushNumber(rt.I32()); break;
        case kWord: st.PushNumber(rt.U16()); break;
        case kLong: st.PushNumber(rt.I32()); break;
        case kSingle: st.PushNumber(rt.F32()); break;
        case kDouble: st.PushNumber(rt.F64()); break;
        // An unknown type uses up its own byte only and pushes nothing.
        default: break;
    }
}

} // namespace

// A binary operator on two numbers.
double NumberBinary(uint8_t token, double a, double b) {
    switch (token) {
        case kTokAdd: return Checked(a + b, a, b);
        case kTokSub: return Checked(a - b, a, b);
        case kTokMul: return Checked(a * b, a, b);
        case kTokDiv: return Divided(a, b);
        case kTokPow: return Power(a, b);
        case kTokMod: {
            // The left operand is converted in a statement of its own, because C++ does not fix
            // the order of arguments and a fault in the left one has to come first.
            int32_t x = Whole(a);
            return WholeModulo(x, Whole(b));
        }
        case kTokAnd: return Whole(a) & Whole(b);
        case kTokOr: return Whole(a) | Whole(b);
        case kTokXor: return Whole(a) ^ Whole(b);
        // The shift count is taken modulo 32, so 33 shifts by 1. Working on unsigned values keeps
        // the left shift defined and makes the right shift fill with zeros: -1 shifted right by 28
        // is 15.
        case kTokShl: return int32_t(uint32_t(Whole(a)) << (Whole(b) & 31));
        case kTokShr: return int32_t(uint32_t(Whole(a)) >> (Whole(b) & 31));
        case kTokInvMod: return InverseModulo(Whole(a), Whole(b));
        case kTokIDiv: {
            // Both operands are rounded before the division: 7.5 over 2 becomes 8 / 2 = 4.
            int32_t x = Truncated(a + 0.5), y = Truncated(b + 0.5);
            if (y == 0) ThrowArithmetic(kMsgDivByZero);
            // The quotient would be 2^31, one more than the type can hold, and the division would
            // be undefined.
            if (x == INT32_MIN && y == -1) ThrowArithmetic(kMsgIntOverflow);
            return x / y;
        }
        default: return CompareNumbers(token, a, b);  // the comparisons
    }
}

namespace {

// The operators: they act on the stack that the value kind selects.
inline __attribute__((always_inline)) void RunOperator(Runtime& rt, uint8_t token, EvalStacks& st) {
    double* ns = st.numbers;
    std::string* ss = st.strings;
    switch (token) {
        case kTokAdd:
            if (st.isString) {
                if (st.stringCount < 2) Malformed("+");
                // Checked before joining; a text of exactly storeLimit bytes is still accepted.
                if (int64_t(ss[st.stringCount - 2].size() + ss[st.stringCount - 1].size()) > rt.storeLimit)
                    ThrowLimit("String too long");
                // The left text grows where it stands. AssignTextCode depends on this when it
                // places the variable's own text at the bottom of the stack.
                ss[st.stringCount - 2] += ss[st.stringCount - 1];
                --st.stringCount;
            } else {
                if (st.numberCount < 2) Malformed("+");
                double a = ns[st.numberCount - 2], b = ns[st.numberCount - 1];
                // The count drops first, so the result replaces the left operand: with 3 numbers
                // it becomes 2 and the result goes to index 1.
                ns[--st.numberCount - 1] = Checked(a + b, a, b);
            }
            break;
        case kTokSub:
            if (st.isString) {
                if (st.stringCount < 2) Malformed("-");
                // Minus on texts takes every occurrence of the right one out of the left one.
                RemoveAll(ss[st.stringCount - 2], ss[st.stringCount - 1]);
                --st.stringCount;
            } else if (st.numberCount == 1) {
                // With a single number on the stack this token is a sign; a negation above other
                // values needs kTokNeg.
                ns[0] = -ns[0];
            } else {
                if (st.numberCount < 2) Malformed("-");
                double a = ns[st.numberCount - 2], b = ns[st.numberCount - 1];
                ns[--st.numberCount - 1] = Checked(a - b, a, b);
            }
            break;
        case kTokMul:
        case kTokDiv:
        case kTokPow:
        case kTokMod:
        case kTokAnd:
        case kTokOr:
        case kTokXor:
        case kTokShl:
        case kTokShr:
        case kTokInvMod:
        case kTokIDiv: {
            // Both texts stay on the stack, and the bottom one becomes the result if nothing else
            // follows.
            if (st.isString) break;  // no meaning for texts
            if (st.numberCount < 2) Malformed("binary operator");
            double a = ns[st.numberCount - 2], b = ns[st.numberCount - 1];
            ns[--st.numberCount - 1] = NumberBinary(token, a, b);
            break;
        }
        case kTokEq:
        case kTokNe:
        case kTokGt:
        case kTokLt:
        case kTokGe:
        case kTokLe: {
            int c;
            if (st.isString) {
                if (st.stringCount < 2) Malformed("comparison");
                c = Compare(ss[st.stringCount - 2], ss[st.stringCount - 1]);
                st.stringCount -= 2;
            } else {
                if (st.numberCount < 2) Malformed("comparison");
                double a = ns[st.numberCount - 2], b = ns[st.numberCount - 1];
                st.numberCount -= 2;
                // NaN compares unequal and unordered
                c = a < b ? -1 : (a > b ? 1 : (a == b ? 0 : 2));
            }
            // The push also changes the kind in force to number, so what follows a comparison of
            // texts works on its truth value.
            st.PushNumber(Holds(token, c) ? -1 : 0);
            break;
        }
        case kTokNot:
            if (st.isString) break;
            if (st.numberCount < 1) Malformed("NOT");
            // Works on all bits, which also turns the truth values into each other: -1 becomes 0
            // and 0 becomes -1, while 5 becomes -6.
            ns[st.numberCount - 1] = ~Whole(ns[st.numberCount - 1]);
            break;
        case kTokNeg:
            if (st.isString) break;
            if (st.numberCount < 1) Malformed("negation");
            ns[st.numberCount - 1] = -ns[st.numberCount - 1];
            break;
        case kTokCharAt: {
            if (st.numberCount < 1 || st.stringCount < 1) Malformed("character index");
            // Takes one value from each stack whatever kind is in force. The index counts from 1,
            // and one outside the text gives an empty text.
            int32_t k = Truncated(ns[--st.numberCount]);
            std::string& s = ss[st.stringCount - 1];
            if (k >= 1 && size_t(k) <= s.size()) {
                // Copied out first, because assign overwrites the text it comes from.
                char c = s[size_t(k - 1)];
                s.assign(1, c);
            } else {
                s.clear();
            }
            // The index was a number, so the kind has to be set back to text by hand.
            st.isString = true;
            break;
        }
        default: break;
    }
}

// The text a folded load reads, with the checks of the load itself.
std::string_view TextOf(Runtime& rt, const TextLoad& t) {
    // Gives a view of the stored text without a copy, valid only until that text is changed or
    // moved. Literals are read straight from the image, with n2 as their length.
    switch (t.code) {
        case kEGlobalText: return StringVar(rt.globals, t.a);
        case kELocalText:
            if (rt.callDepth < 1) ThrowLimit("Local variable read outside a procedure");
            return StringVar(rt.Locals(), t.a);
        case kEParamText: return rt.frames.strings[size_t(SlotOf(rt, t.a))];
        default: return std::string_view(reinterpret_cast<const char*>(rt.code + t.a), t.n2);
    }
}

// Runs one token whose byte has been read; the read position is after it.
// op: the token's decoded operation (a function call with its operands
// decoded runs from them).
void RunToken(Runtime& rt, uint8_t token, EvalStacks& st, const EOp& op) {
    switch (token) {
        case kTokVar: {
            uint8_t type = rt.U8();
            int16_t index = rt.I16();
            // A type above kVariant has had its operands read but pushes nothing.
            if (type == kDouble) {  // the common case first
                st.PushNumber(rt.globals.numbers.doubles[DoubleVar(rt.globals, index)]);
            } else if (type == kVariant) {
                PushVariant(rt, VariantVar(rt, index), st);
            } else if (type < kVariant) {
                PushScalar(rt.globals, type, index, st);
            }
            break;
        }
        case kTokLocal: {
            uint8_t type = rt.U8();
            int16_t index = rt.I16();
            if (type <= kFixedString) {
                if (rt.callDepth < 1) ThrowLimit("Local variable read outside a procedure");
                PushScalar(rt.Locals(), type, index, st);
            }
            break;
        }
        case kTokLit: PushLiteral(rt, st); break;
        case kTokElem: {
            uint8_t type = rt.U8();
            int16_t arrayNo = rt.I16();
            if (type <= kVariant) PushElement(rt, type, arrayNo, st);
            break;
        }
        case kTokBuiltin: RunBuiltin(rt, rt.U8(), st); break;
        case kTokParam: PushParameter(rt, st); break;
        case kTokProp: {
            // Refused before the operands are read, so the object is never touched.
            if (rt.sandbox) SandboxRefusal("Objects");
            uint8_t cls = rt.U8();
            int16_t obj = rt.I16();
            uint8_t property = rt.U8();
            ReadObjectProperty(rt, cls, obj, property, st);
            break;
        }
        case kTokObjRef:
            if (rt.sandbox) SandboxRefusal("Objects");
            ReadObjectElementProperty(rt, st);
            break;
        case kTokCallFn:
        case kTokCallFnV:
        case kTokCallFnI:
        case kTokCallFnIV:
            // Only a decoded call carries its operands in op; otherwise they are read from the
            // bytes at the read position.
            if (op.code == kECall) CallFunctionDecoded(rt, op, st);
            else CallFunctionToken(rt, token, st);
            break;
        case kTokDllFn:
            if (rt.sandbox) SandboxRefusal("Native library calls");
            CallDllFunctionToken(rt, st);
            break;
        case kTokField:
        case kTokElemField:
        case kTokRecSize:
        case kTokRecAddr:
        case kTokElemAddr: RecordToken(rt, rt.pos - 1, st); break;

        case kTokAnd: case kTokOr: case kTokXor: case kTokNot: case kTokAdd: case kTokSub: case kTokMul:
        case kTokDiv: case kTokPow: case kTokMod: case kTokEq: case kTokNe: case kTokGt: case kTokLt:
        case kTokGe: case kTokLe: case kTokShl: case kTokShr: case kTokInvMod: case kTokNeg: case kTokIDiv:
        case kTokCharAt: RunOperator(rt, token, st); break;
        default: break;  // no-operation codes
    }
}

// Runs decoded value operations from `first` on the stacks. A token whose
// routine leaves the read position elsewhere than its decoded end, or whose
// bytes did not decode, hands the evaluation on to the code at the position
// the routine left. The number stack count and the value kind live in locals
// here and are handed to the shared routines only around the operations
// that need them.
void RunCode(Runtime& rt, const ExprCode* c, EvalStacks& st, size_t first) {
    double* ns = st.numbers;
    int nc = st.numberCount;
    bool isString = st.isString;
    // Must run before a shared routine sees st, with load after it; leaving out either loses
    // pushes or changes of kind. The string count has no local copy and is current in st
    // throughout.
    auto sync = [&] {
        st.numberCount = nc;
        st.isString = isString;
    };
    auto load = [&] {
        nc = st.numberCount;
        isString = st.isString;
    };
    auto push = [&](double v) {
        if (__builtin_expect(nc >= kEvalStackSize, 0)) EvalStacks::StackFull();
        ns[nc++] = v;
        isString = false;
    };
again:
    for (size_t i = first, count = c->ops.size(); i < count; ++i) {
        const EOp& op = c->ops[i];
        switch (op.code) {
            case kEGlobalDouble: push(rt.globals.numbers.doubles[DoubleVar(rt.globals, op.a)]); break;
            case kELiteral: push(op.value); break;
            case kEGlobalNumber: push(rt.globals.numbers.Get(op.type, NumericVar(rt.globals, op.type, op.a))); break;
            case kELocalNumber: {
                if (rt.callDepth < 1) ThrowLimit("Local variable read outside a procedure");
                ScalarStore& locals = rt.Locals();
                push(locals.numbers.Get(op.type, NumericVar(locals, op.type, op.a)));
                break;
            }
            case kEParamNumber:
                push(ReadParameterNumber(op.type, rt.frames.numbers[size_t(SlotOf(rt, op.a))]));
                break;
            case kEAdd:
            case kESub:
            case kEMul:
            case kEDiv:
                // A kind of text or fewer than two numbers goes to RunOperator, which joins or
                // removes texts, treats minus on a lone number as a sign and raises the faults.
                if (!isString && nc >= 2) {
                    double a = ns[nc - 2], b = ns[nc - 1];
                    if (op.code == kEAdd) ns[nc - 2] = Checked(a + b, a, b);
                    else if (op.code == kESub) ns[nc - 2] = Checked(a - b, a, b);
                    else if (op.code == kEMul) ns[nc - 2] = Checked(a * b, a, b);
                    else ns[nc - 2] = Divided(a, b);
                    --nc;
                    break;
                }
                sync();
                RunOperator(rt, op.token, st);
                load();
                break;
            case kEMod:
                if (!isString && nc >= 2) {
                    // The left operand is converted first here too, so that both forms report the
                    // same fault.
                    int32_t x = Whole(ns[nc - 2]);
                    ns[nc - 2] = WholeModulo(x, Whole(ns[nc - 1]));
                    --nc;
                    break;
                }
                sync();
                RunOperator(rt, op.token, st);
                load();
                break;
            case kECompare:
                if (!isString && nc >= 2) {
                    ns[nc - 2] = CompareNumbers(op.token, ns[nc - 2], ns[nc - 1]);
                    --nc;
                    break;
                }
                sync();
                RunOperator(rt, op.token, st);
                load();
                break;
            case kEOperator:
                sync();
                RunOperator(rt, op.token, st);
                load();
                break;
            case kEGlobalText:
                sync();
                st.PushString(StringVar(rt.globals, op.a));
                // The push changed the kind but not the number count, so setting the flag replaces
                // a full load.
                isString = true;
                break;
            case kELocalText:
                if (rt.callDepth < 1) ThrowLimit("Local variable read outside a procedure");
                sync();
                st.PushString(StringVar(rt.Locals(), op.a));
                isString = true;
                break;
            case kELiteralText:
                sync();
                st.PushString(std::string_view(reinterpret_cast<const char*>(rt.code + op.a), op.n2));
                isString = true;
                break;
            case kEParamText:
                sync();
                st.PushString(rt.frames.strings[size_t(SlotOf(rt, op.a))]);
                isString = true;
                break;
            case kECompareText: {
                // As a push of the text and the comparison: the load's checks,
                // the push's room, then two texts to compare.
                const std::string_view right = TextOf(rt, op.right);
                if (__builtin_expect(st.stringCount >= kEvalStackSize, 0)) EvalStacks::StackFull();
                if (__builtin_expect(st.stringCount < 1, 0)) Malformed("comparison");
                // The left text is taken off the stack; the right one was never put there.
                const bool t = Holds(op.token, Compare(st.strings[--st.stringCount], right));
                push(t ? -1 : 0);
                break;
            }
            case kECompareTexts: {
                const std::string_view left = TextOf(rt, op.left);
                if (__builtin_expect(st.stringCount >= kEvalStackSize, 0)) EvalStacks::StackFull();
                const std::string_view right = TextOf(rt, op.right);
                // Neither text is pushed, but the room is tested as if both were: with one free
                // place the left text fits and the right one faults.
                if (__builtin_expect(st.stringCount + 1 >= kEvalStackSize, 0)) EvalStacks::StackFull();
                push(Holds(op.token, Compare(left, right)) ? -1 : 0);
                break;
            }
            case kEBuiltin:
                sync();
                // Built-ins start reading after the token byte and the code byte.
                rt.pos = op.a + 2;
                // The direct routine may decline by returning false; the general routine then runs
                // with the decoded arguments. These are taken out of st again, since later
                // operations use the same st.
                if (!op.direct || !RunDirectTextCall(rt, op.token, *op.args, st)) {
                    st.args = op.args;
                    RunBuiltin(rt, op.token, st);
                    st.args = nullptr;
                }
                load();
                if (__builtin_expect(rt.pos != op.next, 0)) goto elsewhere;
                break;
            default:  // kEToken, kERecord, kECall
                sync();
                if (op.code == kERecord) {
                    RunRecordRead(rt, *op.record, st);
                } else {
                    // Token routines expect the read position just after the token byte.
                    rt.pos = op.a + 1;
                    RunToken(rt, rt.code[op.a], st, op);
                }
                load();
                if (rt.pos != op.next) goto elsewhere;
                break;
        }
    }
    sync();
    // Loads and operators run from decoded operands without moving the read position, so it is set
    // once at the end.
    rt.pos = c->end;
    return;
elsewhere:
    // The values stacked so far stay in place; the new code runs from its first operation on top
    // of them.
    c = rt.expressions.FindMixed(rt, rt.pos);
    if (c == nullptr) return;  // the image ends there
    first = 0;
    goto again;
}

// A built-in call with its decoded argument streams, by the built-in's own routine.
[[gnu::noinline]] void RunBuiltinOf(Runtime& rt, const EOp& op, EvalStacks& st) {
    st.args = op.args;
    RunBuiltin(rt, op.token, st);
    st.args = nullptr;
}

// Every evaluation but a numbers-only one; apart so that the common case
// stays a short function.
[[gnu::noinline]] Kind EvaluateOnStacks(Runtime& rt, const ExprCode* c, double& number, std::string& text) {
    number = 0;
    EvalLevel level(rt);
    Runtime::EvalFrame& frame = level.Frame();
    // Both stacks are empty and the kind is text, so an expression that pushes nothing gives an
    // empty text.
    EvalStacks st{frame.numbers, frame.strings, 0, 0, true, number, text};
    if (c != nullptr) {
        if (c->ops.size() == 1 && (c->ops[0].direct || c->ops[0].code == kEBuiltin)) {
            // One built-in call (an argument of another, or a value stored):
            // run as the loop runs it, without the loop.
            const EOp& op = c->ops[0];
            rt.pos = op.a + 2;
            if (!op.direct || !RunDirectTextCall(rt, op.token, *op.args, st)) RunBuiltinOf(rt, op, st);
            // The same test as in the loop. If no code is found at the new position, the position
            // stays where the routine left it.
            if (rt.pos == op.next) rt.pos = c->end;
            else if (const ExprCode* rest = rt.expressions.FindMixed(rt, rt.pos)) RunCode(rt, rest, st, 0);
        } else {
            RunCode(rt, c, st, 0);
        }
    }
    if (st.isString) {
        // The bottom value is the result and others are ignored. Swapping hands the text over
        // without a copy and leaves the old buffer in the frame.
        if (st.stringCount > 0) text.swap(st.strings[0]);
        return Kind::String;
    }
    number = st.numberCount > 0 ? st.numbers[0] : 0;
    return Kind::Number;
}

} // namespace

Kind Evaluate(Runtime& rt, double& number, std::string& text) {
    return EvaluateCode(rt, rt.expressions.Find(rt, rt.pos), number, text);
}

Kind EvaluateCode(Runtime& rt, const ExprCode* c, double& number, std::string& text) {
    // Cleared for both routes, so a result of numbers does not leave an earlier text behind at the
    // start.
    text.clear();
    if (c != nullptr && c->numbers != nullptr) {
        number = EvaluateCodeNumber(rt, c, text);
        return Kind::Number;
    }
    return EvaluateOnStacks(rt, c, number, text);
}

std::string_view TextArgView(Runtime& rt, std::string& place, int later) {
    double ignored;
    Kind kind;
    return ArgView(rt, place, later, ignored, kind);
}

// Reads one argument of a built-in, without a copy when it is a lone text. The next `later`
// arguments are evaluated while the view is in use, so each of them must be plain; otherwise one
// could change the variable under the view.
std::string_view ArgView(Runtime& rt, std::string& place, int later, double& number, Kind& kind) {
    const ExprCode* c = rt.expressions.Find(rt, rt.pos);
    bool laterPlain = true;
    if (c != nullptr && c->loneText) {
        int32_t next = c->end;
        // Each argument starts where the one before it ends, so the decoded ends lead from one to
        // the next.
        for (int k = 0; laterPlain && k < later; ++k) {
            const ExprCode* after = rt.expressions.Find(rt, next);
            if (!after || !after->plain) laterPlain = false;
            else next = after->end;
        }
    }
    return ArgViewOf(rt, c, laterPlain, place, number, kind);
}

std::string_view ArgViewOf(Runtime& rt, const ExprCode* c, bool laterPlain, std::string& place, double& number,
                           Kind& kind) {
    if (c != nullptr && c->loneText && laterPlain) {
        const EOp& op = c->ops[0];
        const std::string* text = nullptr;
        switch (op.code) {
            case kEGlobalText:
                // A variable that is not there raises no fault here: text stays null, and the
                // ordinary evaluation below deals with it.
                if (op.a >= 0 && size_t(op.a) < rt.globals.strings.size()) text = &rt.globals.strings[size_t(op.a)];
                break;
            case kELocalText:
                if (rt.callDepth >= 1 && op.a >= 0 && size_t(op.a) < rt.Locals().strings.size())
                    text = &rt.Locals().strings[size_t(op.a)];
                break;
            case kEParamText: {
                // The slot is worked out before the depth is tested but used only after; a
                // negative one becomes a huge unsigned value and fails the bound.
                int64_t i = CallFrames::SlotIndex(rt.callDepth, op.a);
                if (rt.callDepth >= 1 && size_t(i) < rt.frames.strings.size()) text = &rt.frames.strings[size_t(i)];
                break;
            }
            default:  // kELiteralText
                rt.pos = c->end;
                number = 0;
                kind = Kind::String;
                return std::string_view(reinterpret_cast<const char*>(rt.code + op.a), op.n2);
        }
        if (text) {
            rt.pos = c->end;
            // The caller must see the same position, number and kind as after a full evaluation.
            number = 0;
            kind = Kind::String;
            return *text;
        }
    }
    // The view now refers to place, so the caller must leave place unchanged while using it.
    kind = EvaluateCode(rt, c, number, place);
    return place;
}

namespace {

// `s = s + a + b ...` where each value is one text load or one direct text
// call: each value is appended as soon as it is made, with the length check
// of +. Nothing the values run can read or change s, so this is the same as
// joining them on the stack; on an error s is cut back to its old length.
void AppendEach(Runtime& rt, const ExprCode& c, std::string& target) {
    rt.evalString.clear();
    rt.evalNumber = 0;
    EvalLevel level(rt);
    Runtime::EvalFrame& frame = level.Frame();
    EvalStacks st{frame.numbers, frame.strings, 0, 0, true, rt.evalNumber, rt.evalString};
    const size_t length = target.size();
    auto append = [&](std::string_view v) {
        if (int64_t(target.size() + v.size()) > rt.storeLimit) ThrowLimit("String too long");
        target.append(v.data(), v.size());
    };
    try {
        // Operation 0 is the variable itself, then values and + alternate. For s + a + b the list
        // is s, a, +, b, +, so the values stand at 1 and 3.
        for (size_t i = 1; i < c.ops.size(); i += 2) {
            const EOp& op = c.ops[i];
            switch (op.code) {
                case kEGlobalText: append(StringVar(rt.globals, op.a)); break;
                case kELocalText:
                    if (rt.callDepth < 1) ThrowLimit("Local variable read outside a procedure");
                    append(StringVar(rt.Locals(), op.a));
                    break;
                case kEParamText: append(rt.frames.strings[size_t(SlotOf(rt, op.a))]); break;
                case kELiteralText:
                    append(std::string_view(reinterpret_cast<const char*>(rt.code + op.a), op.n2));
                    break;
                default:  // a direct text call; its arguments are plain, so it ends where it was decoded to
                    rt.pos = op.a + 2;
                    // The stack is emptied before each call, so its text lands at the bottom,
                    // where append takes it.
                    st.stringCount = 0;
                    if (!RunDirectTextCall(rt, op.token, *op.args, st)) {
                        st.args = op.args;
                        RunBuiltin(rt, op.token, st);
                        st.args = nullptr;
                    }
                    append(st.strings[0]);
                    break;
            }
        }
    } catch (...) {
        target.resize(length);
        throw;
    }
    rt.pos = c.end;
}

} // namespace

void AssignText(Runtime& rt, bool global, int32_t index) {
    AssignTextCode(rt, global, index, rt.expressions.Find(rt, rt.pos));
}

void AssignTextCode(Runtime& rt, bool global, int32_t index, const ExprCode* c) {
    auto variable = [&]() -> std::string& {
        return StringVar(global ? rt.globals : rt.Locals(), index);
    };
    ExprCode::Append want = global ? ExprCode::Append::Global : ExprCode::Append::Local;
    // The mark must name this very variable in the same store; an expression that starts with
    // another text takes the long way.
    if (!c || c->append != want || c->appendIndex != index) {
        EvaluateCode(rt, c, rt.evalNumber, rt.evalString);
        // Found again: the evaluation may have grown the store. The result
        // is not read again, so it is handed over rather than copied.
        variable().swap(rt.evalString);
        return;
    }
    // Nothing in an appending expression can declare variables, so the
    // variable stays where it is while the expression runs.
    std::string& target = variable();
    if (c->appendEach) {
        AppendEach(rt, *c, target);
        return;
    }
    // The variable's text becomes the bottom string of the evaluation; what
    // follows can only append to it, so on an error the text is cut back to
    // its old length and returned.
    rt.evalString.clear();
    rt.evalNumber = 0;
    EvalLevel level(rt);
    Runtime::EvalFrame& frame = level.Frame();
    // Starts with one string and the kind set to text, as if operation 0 had run; RunCode
    // therefore begins at operation 1.
    EvalStacks st{frame.numbers, frame.strings, 0, 1, true, rt.evalNumber, rt.evalString};
    std::string& bottom = frame.strings[0];
    // A swap moves the text without copying it. Until it is swapped back the variable holds a
    // leftover of the frame, which is harmless only because the expression does not read the
    // variable.
    bottom.swap(target);
    size_t length = bottom.size();
    try {
        RunCode(rt, c, st, 1);
    } catch (...) {
        bottom.resize(length);
        bottom.swap(target);
        throw;
    }
    // If a number is in force at the end, the variable becomes empty.
    if (st.isString && st.stringCount > 0) target.swap(bottom);
    else target.clear();
}

} // namespace tarn
