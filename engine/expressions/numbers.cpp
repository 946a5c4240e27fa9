#include "engine/expressions/numbers.h"

#include "engine/codes/format.h"
#include "engine/codes/operands.h"
#include "engine/codes/tokens.h"
#include "engine/codes/types.h"
#include "engine/expressions/arithmetic.h"
#include "engine/expressions/evaluator.h"
#include "engine/expressions/values.h"
#include "engine/runtime.h"
#include "engine/state/records.h"
#include "engine/statements/decoded.h"
#include "engine/statements/executor.h"
#include "engine/statements/loops.h"
#include "engine/statements/statements.h"

#include <cstring>
#include <deque>
#include <string>

namespace tarn {

namespace {

// Physical stack of a decoded expression: its own eight numbers, plus those
// of the subscripts and arguments evaluated on top of it. Deeper streams are
// left to the evaluator; the stack stays small because every nested call
// of a program procedure holds one.
constexpr int kNumberStack = kDecodedStack - 2;

// The decoder reads each token with the code tables' decoder (DecodeToken)
// and turns the fields it yields into number operations; the expressions a
// token holds (subscripts, arguments) are decoded as streams of their own.
class ExprDecoder {
public:
    ExprDecoder(const uint8_t* code, int32_t size, int32_t at, NExpr& out)
        : span_{code, 0, size_t(size)}, p_(at), out_(out) {}

    // After the last stream decoded.
    int32_t Position() const { return p_; }

    // One expression stream, up to and including its end byte. `base`: the
    // numbers already on the physical stack below it. False: not a stream
    // of numbers only (or not whole), which the evaluator runs instead.
    bool Stream(int base) {
        struct Depth {
            int& d;
            explicit Depth(int& x) : d(++x) {}
            ~Depth() { --d; }
        } depth(depth_);
        // The fields of this stream's tokens, kept while the streams inside them are decoded.
        if (tokens_.size() < size_t(depth_)) tokens_.emplace_back();
        Decoded& d = tokens_[size_t(depth_ - 1)];
        const std::vector<Operand>& o = d.operands;
        int n = 0;  // numbers on this stream's own stack
        for (;;) {
            if (p_ < 0 || int64_t(p_) >= int64_t(span_.end)) return false;
            const uint8_t token = span_.code[p_];
            if (token == kTokEnd) {
                ++p_;
                if (n == 0) return false;  // no value: a text result
                if (n > 1) Emit({kNKeep, 0, 0, uint8_t(n - 1)});
                return true;
            }
            // Bytes that are no token, and tokens whose bytes do not decode.
            if (!DecodeToken(span_, size_t(p_), &d) || d.token == nullptr) return false;
            const int32_t next = int32_t(d.end);
            switch (token) {
                case kTokVar:
                case kTokLocal: {
                    const uint8_t type = Byte(o, 0);
                    if (!IsNumericType(type) || !Push(n, base)) return false;
                    Emit({uint8_t((token == kTokVar ? kNGlobal : kNLocal) + type - kByte), type, 0, 0, Signed(o[1])});
                    break;
                }
                case kTokParam: {
                    const uint8_t kind = Byte(o, 0);
                    const uint8_t slot = Byte(o, 1);
                    if (kind == kRecordKind) {
                        // A field of a record parameter: the parameter found, then the field read.
                        // Fields: the token byte, then the field's kind and number.
                        if (o.size() < 5 || o[2].part != Part::Byte || o[2].value != kTokField || !Push(n, base))
                            return false;
                        const uint8_t type = Byte(o, 3);
                        const uint16_t field = uint16_t(o[4].value);
                        if (IsNumericArrayField(type)) {
                            Emit({kNParamRecord, 0, 0, 0, slot});
                            if (!ArrayFieldElement(o, 5, n, base, type, 1, 0, field)) return false;
                            break;
                        }
                        if (!IsNumericType(type)) return false;
                        if (depth_ != 1) return false;
                        Emit({kNParamField, type, 0, 0, slot, field});
                        out_.records = true;
                        break;
                    }
                    if (!IsNumericType(kind)) return false;
                    if (!Push(n, base)) return false;
                    const bool asIs = kind == kSingle || kind == kDouble;
                    Emit({asIs && slot < kSlotsPerFrame ? kNFrameParam : kNParam, kind, 0, 0, slot});
                    break;
                }
                case kTokLit: {
                    NOp op{kNLiteral};
                    if (!Literal(o, op.value) || !Push(n, base)) return false;
                    Emit(op);
                    break;
                }
                case kTokElem: {
                    // Fields: type, array, then (a numeric type) the count and its expressions.
                    const uint8_t type = Byte(o, 0);
                    if (!IsNumericType(type)) return false;
                    const uint8_t count = Byte(o, 2);
                    if (count < 1 || count > kMaxDims) return false;
                    for (int j = 0; j < count; ++j)
                        if (!Nested(o[size_t(3 + j)], base + n + j)) return false;
                    if (!Push(n, base)) return false;
                    Emit({uint8_t(kNElement + type - kByte), type, 0, count, Signed(o[1])});
                    break;
                }
                case kTokCallFn: {
                    // A user function with a numeric result, its arguments values.
                    // Fields: result type, count, address, then a marker and its operand per argument.
                    const uint8_t resultType = Byte(o, 0);
                    if (resultType == kByte || !IsNumericType(resultType)) return false;
                    const uint8_t argc = Byte(o, 1);
                    const int32_t address = o[2].value;
                    size_t i = 3;
                    for (int k = 0; k < argc; ++k, i += 2) {
                        const uint8_t marker = Byte(o, i);
                        if (marker > kLastValueMarker || marker == kVariant) return false;
                        if (!Nested(o[i + 1], base + n)) return false;
                        Emit({kNArgument, 0, 0, 0, k});
                    }
                    // A block after the call runs as part of it: left to the evaluator.
                    if (int64_t(next) < int64_t(span_.end) && span_.code[next] == kCallContinuation) return false;
                    if (!Push(n, base)) return false;
                    if (argc > 0) {
                        // The last argument's store and the call: one operation.
                        NOp& last = out_.ops.back();
                        last = NOp{kNArgumentCall, 0, 0, uint8_t(last.a), address, next};
                    } else {
                        Emit({kNCall, 0, 0, 0, address, next});
                    }
                    out_.calls = true;
                    break;
                }
                case kTokElemField: {
                    // Fields: array, count, its expressions, then the field's kind and number.
                    const int32_t arrayNo = Signed(o[0]);
                    const uint8_t count = Byte(o, 1);
                    if (count < 1 || count > kMaxDims) return false;
                    std::vector<NOp>& ops = out_.ops;
                    const size_t check = ops.size();
                    Emit({kNRecordArray, 0, 0, 0, arrayNo});
                    if (!RecordSubscripts(o, 2, base + n, count)) return false;
                    const size_t f = 2 + size_t(count);
                    const uint8_t type = Byte(o, f);
                    const uint16_t field = uint16_t(o[f + 1].value);
                    if (!Push(n, base)) return false;
                    if (IsNumericArrayField(type)) {
                        // The element's record located, then the field's subscripts run.
                        Emit({kNRecordEntry, 0, 0, count, arrayNo});
                        if (!ArrayFieldElement(o, f + 2, n, base, type, 1, 0, field)) return false;
                        break;
                    }
                    if (!IsNumericType(type)) return false;
                    NOp op{kNElemField, type, 0, count, arrayNo, field};
                    const uint8_t load = ops.back().code;
                    if (count == 1 && ops.size() == check + 2 && load >= kNGlobal && load < kNElement) {
                        // The variable is read by the field load, after the array's check.
                        const NOp v = ops.back();
                        ops.resize(check);
                        op.code = kNElemFieldVar;
                        op.token = uint8_t(v.type + (load >= kNLocal ? 8 : 0));
                        op.a = int32_t(uint32_t(uint16_t(arrayNo)) | (uint32_t(v.a) << 16));
                    }
                    Emit(op);
                    break;
                }
                case kTokField: {
                    // Fields: record, the read marker, then the field's kind and number.
                    if (Byte(o, 1) != kFieldReadMarker || !Push(n, base)) return false;
                    const int32_t record = Signed(o[0]);
                    const uint8_t type = Byte(o, 2);
                    const uint16_t field = uint16_t(o[3].value);
                    if (IsNumericArrayField(type)) {
                        if (!ArrayFieldElement(o, 4, n, base, type, 0, record, field)) return false;
                        break;
                    }
                    if (!IsNumericType(type)) return false;
                    if (depth_ != 1) return false;
                    Emit({kNField, type, 0, 0, record, field});
                    out_.records = true;
                    break;
                }
                case kTokSub:
                    if (n == 1) {
                        Emit({kNNegate});
                        break;
                    }
                    if (!Binary(n, token)) return false;
                    break;
                case kTokAdd: case kTokMul: case kTokDiv: case kTokPow: case kTokMod: case kTokAnd:
                case kTokOr: case kTokXor: case kTokShl: case kTokShr: case kTokInvMod: case kTokIDiv:
                case kTokEq: case kTokNe: case kTokGt: case kTokLt: case kTokGe: case kTokLe:
                    if (!Binary(n, token)) return false;
                    break;
                case kTokNot:
                case kTokNeg:
                    if (n < 1) return false;
                    Emit({token == kTokNot ? kNNot : kNNegate});
                    break;
                default: return false;
            }
            p_ = next;
        }
    }

private:
    void Emit(const NOp& op) { out_.ops.push_back(op); }

    // The byte of field i (the fields a token's row always yields up to it).
    static uint8_t Byte(const std::vector<Operand>& o, size_t i) { return uint8_t(o[i].value); }
    // A 16-bit index read signed, as the routines read variable, array and record numbers.
    static int32_t Signed(const Operand& x) { return int16_t(uint16_t(x.value)); }

    // The stream of an expression field of a token.
    bool Nested(const Operand& x, int base) {
        p_ = int32_t(x.at);
        return Stream(base);
    }

    static bool IsNumericArrayField(uint8_t kind) { return IsArrayField(kind) && kind != kLastArrayField; }

    // The subscripts of an element of an array field (fields from i: the
    // count and its expressions) and the element's read; the record (entry)
    // is the n-th number of the stream's stack.
    bool ArrayFieldElement(const std::vector<Operand>& o, size_t i, int n, int base, uint8_t kind, uint8_t onStack,
                           int32_t record, uint16_t field) {
        const uint8_t count = Byte(o, i);
        if (count < 1 || count > kMaxDims || !RecordSubscripts(o, i + 1, base + n, count)) return false;
        Emit({kNArrayField, uint8_t(kind - kArrayKindBase), onStack, count, record, field});
        return true;
    }

    // The subscripts of a record element or of an array field (the
    // expression fields from i). A record read makes the stream count as one
    // nesting level, as the evaluator counts the streams it runs. Where the
    // evaluator would count more (a record read inside the subscripts or
    // arguments of another operand, or subscripts that call functions) the
    // stream is left to it.
    bool RecordSubscripts(const std::vector<Operand>& o, size_t i, int at, int count) {
        if (depth_ != 1) return false;
        const bool calls = out_.calls;
        out_.calls = false;
        for (int j = 0; j < count; ++j)
            if (!Nested(o[i + size_t(j)], at + j)) return false;
        if (out_.calls) return false;
        out_.calls = calls;
        out_.records = true;
        return true;
    }

    // One more number on the stream's stack, within both stack limits.
    static bool Push(int& n, int base) {
        if (n >= kEvalStackSize || base + n + 1 > kNumberStack) return false;
        ++n;
        return true;
    }

    // A literal's number: the bytes of its Number field, by the literal type.
    bool Literal(const std::vector<Operand>& o, double& v) const {
        if (o.size() < 2 || o[1].part != Part::Number) return false;  // a text, or a type with no value
        const uint8_t* p = span_.code + o[1].at;
        auto read = [p](auto x) {
            std::memcpy(&x, p, sizeof x);
            return double(x);
        };
        switch (o[1].value) {
            case kByte: v = *p; return true;
            case kShort: v = read(int16_t{}); return true;
            case kWord: v = read(uint16_t{}); return true;
            case kInteger:
            case kLong: v = read(int32_t{}); return true;
            case kSingle: v = read(float{}); return true;
            default: v = read(double{}); return true;
        }
    }
    // A binary operator; a literal or a global DOUBLE just pushed becomes
    // its right operand.
    bool Binary(int& n, uint8_t token) {
        if (n < 2) return false;
        --n;
        NOp op{};
        op.token = token;
        switch (token) {
            case kTokAdd: op.code = kNAdd; break;
            case kTokSub: op.code = kNSub; break;
            case kTokMul: op.code = kNMul; break;
            case kTokDiv: op.code = kNDiv; break;
            case kTokMod: op.code = kNMod; break;
            case kTokEq: case kTokNe: case kTokGt: case kTokLt: case kTokGe: case kTokLe: op.code = kNCompare; break;
            default: op.code = kNBinary; break;
        }
        std::vector<NOp>& ops = out_.ops;
        NOp& last = ops.back();
        constexpr uint8_t kGlobalDouble = int(kNGlobal) + kDouble - kByte;
        if (last.code == kNLiteral && op.code <= kNDiv && ops.size() >= 2 && ops[ops.size() - 2].code == kGlobalDouble) {
            NOp& var = ops[ops.size() - 2];
            var.code = uint8_t(kNVarAddLit + (op.code - kNAdd));
            var.value = last.value;
            ops.pop_back();
            return true;
        }
        if (last.code == kNLiteral && op.code <= kNDiv && ops.size() >= 2 && ops[ops.size() - 2].code == kNFrameParam) {
            NOp& param = ops[ops.size() - 2];
            param.code = uint8_t(kNFrameParamAddLit + (op.code - kNAdd));
            param.value = last.value;
            param.token = token;
            ops.pop_back();
            return true;
        }
        if (last.code == kNLiteral && op.code == kNMod && last.value > -2147483648.5 && last.value < 2147483647.5 &&
            Whole(last.value) != 0) {
            // The divisor's whole value cannot fail and is the same every time.
            last.code = kNModWhole;
            last.b = Whole(last.value);
            last.token = token;
            return true;
        }
        if (last.code == kNLiteral && token == kTokIDiv && last.value + 0.5 > -2147483649.0 &&
            last.value + 0.5 < 2147483648.0) {
            // The divisor is truncated the same way every time; 0 and -1 keep
            // the operator's own checks.
            const int32_t y = int32_t(last.value + 0.5);
            if (y != 0 && y != -1) {
                last.code = kNIDivWhole;
                last.b = y;
                last.token = token;
                return true;
            }
        }
        if (last.code == kNLiteral || last.code == kGlobalDouble) {
            last.code = uint8_t(op.code + (last.code == kNLiteral ? kNOperatorForms : 2 * kNOperatorForms));
            last.token = token;
            return true;
        }
        Emit(op);
        return true;
    }

    const CodeSpan span_;
    int32_t p_;
    NExpr& out_;
    std::deque<Decoded> tokens_;  // by stream depth
    int depth_ = 0;  // streams entered: 1 for the stream itself
};

static_assert(kNAddVar - kNAddLit == kNOperatorForms && kNBinaryVar - kNBinary == 2 * kNOperatorForms,
              "each operator has its three forms");

} // namespace

bool DecodeNumbers(const uint8_t* code, int32_t size, int32_t at, NExpr& out, int32_t& end) {
    ExprDecoder d(code, size, at, out);
    if (!d.Stream(0)) return false;
    // Record reads beside calls: the evaluator counts their levels its own way.
    if (out.records && out.calls) return false;
    out.level = out.calls || out.records;
    out.ops.push_back({kNEnd});
    end = d.Position();
    return true;
}

bool DecodeSubscripts(const uint8_t* code, int32_t size, int32_t at, int count, NExpr& out, int32_t& end) {
    ExprDecoder d(code, size, at, out);
    for (int j = 0; j < count; ++j)
        if (!d.Stream(j)) return false;
    if (out.records && out.calls) return false;
    out.level = out.calls || out.records;
    out.ops.push_back({kNEnd});
    end = d.Position();
    return true;
}

namespace {

int64_t OwnSlot(Runtime& rt, int slot) {
    if (rt.callDepth < 1) ThrowLimit("Parameter read outside a procedure");
    int64_t i = rt.OwnSlotIndex(slot);
    if (i >= rt.frames.SlotCount()) ThrowListIndex(i);
    return i;
}

// OwnSlot for a slot of the procedure's own frame: outside a procedure its
// index is negative, so one comparison finds both faults, told apart as
// OwnSlot tells them.
[[noreturn, gnu::noinline, gnu::cold]] void FrameSlotFault(Runtime& rt, int slot) {
    OwnSlot(rt, slot);
    __builtin_unreachable();
}
#if TARN_COMPUTED_GOTO
[[gnu::always_inline]]
#endif
inline double FrameParamNumber(Runtime& rt, int slot) {
    const int64_t i = rt.OwnSlotIndex(slot);
    if (__builtin_expect(uint64_t(i) >= uint64_t(rt.frames.SlotCount()), 0)) FrameSlotFault(rt, slot);
    return rt.frames.numbers[size_t(i)];
}

template <uint8_t T>
inline double Load(NumericStores& s, int32_t index) {
    const auto& cells = s.Of<T>();
    if (__builtin_expect(uint32_t(index) >= cells.size(), 0)) UndeclaredVariable(T, index);
    return double(cells[size_t(index)]);
}

inline double GlobalDouble(Runtime& rt, int32_t index) { return Load<kDouble>(rt.globals.numbers, index); }

// A global of a loop stream whose globals were all there when it was made
// (NExpr::settled): the global stores never shrink, so the check would not fail.
template <uint8_t T, bool Settled>
inline double GlobalLoad(Runtime& rt, int32_t index) {
    if constexpr (Settled) return double(rt.globals.numbers.Of<T>().data()[index]);
    else return Load<T>(rt.globals.numbers, index);
}

// A numeric store of a loop's body, as the assignment stores: the value
// left where an evaluation leaves it, then the variable checked.
template <uint8_t T>
inline void Store(NumericStores& s, int32_t index, double v) {
    auto& cells = s.Of<T>();
    if (__builtin_expect(uint32_t(index) >= cells.size(), 0)) UndeclaredVariable(T, index);
    cells[size_t(index)] = Narrowed<T>(v);
}
template <uint8_t T, bool Settled = false>
inline void StoreGlobal(Runtime& rt, int32_t index, double v) {
    rt.evalNumber = v;
    if constexpr (Settled) rt.globals.numbers.Of<T>().data()[index] = Narrowed<T>(v);
    else Store<T>(rt.globals.numbers, index, v);
}
template <uint8_t T>
inline void StoreLocal(Runtime& rt, int32_t index, double v) {
    rt.evalNumber = v;
    if (__builtin_expect(rt.callDepth < 1, 0)) ThrowLimit("Local variable assigned outside a procedure");
    Store<T>(rt.Locals().numbers, index, v);
}

inline NumericStores& LocalNumbers(Runtime& rt) {
    if (__builtin_expect(rt.callDepth < 1, 0)) ThrowLimit("Local variable read outside a procedure");
    return rt.Locals().numbers;
}

template <uint8_t T>
inline double Element(Runtime& rt, const NOp& op, double* subscripts) {
    return double(rt.arrays.numbers.Of<T>()[ElementEntry(rt, T, op.a, subscripts, op.n)]);
}

// A numeric variable of any type, as its typed load reads it.
inline double LoadAny(NumericStores& s, uint8_t type, int32_t index) {
    switch (type) {
        case kByte: return Load<kByte>(s, index);
        case kShort: return Load<kShort>(s, index);
        case kInteger: return Load<kInteger>(s, index);
        case kWord: return Load<kWord>(s, index);
        case kLong: return Load<kLong>(s, index);
        case kSingle: return Load<kSingle>(s, index);
        default: return Load<kDouble>(s, index);
    }
}

// A field of an element whose one subscript is a variable: the array
// checked, then the variable read, then the element and its field.
inline double ElementFieldOfVariable(Runtime& rt, const NOp& op) {
    const int arrayNo = int16_t(uint32_t(op.a) & 0xffff);
    const ArrayDescriptor& d = RecordArray(rt, arrayNo);
    const uint8_t type = op.token & 7;
    NumericStores& store = op.token & 8 ? LocalNumbers(rt) : rt.globals.numbers;
    int64_t entry;
    if (type == kLong) {
        entry = RecordElementEntry(rt, d, arrayNo, int32_t(Load<kLong>(store, op.a >> 16)), true);
    } else {
        const double s = LoadAny(store, type, op.a >> 16);
        entry = RecordElementEntry(rt, d, arrayNo, &s, 1, true);
    }
    return ReadFieldNumber(rt.records->records[size_t(entry)], entry, op.b, op.type);
}

// The record a record parameter refers to, and a numeric field of it.
[[gnu::noinline]] int64_t ParameterRecord(Runtime& rt, int slot) {
    if (rt.callDepth < 1) ThrowLimit("Parameter read outside a procedure");
    const int64_t i = CallFrames::SlotIndex(rt.callDepth, slot);
    if (i >= int64_t(rt.frames.numbers.size())) ThrowListIndex(i);
    return rt.frames.refs[size_t(i)].index;
}
inline double ParameterFieldNumber(Runtime& rt, const NOp& op) {
    const int64_t record = ParameterRecord(rt, op.a);
    return ReadFieldNumber(RecordOf(rt, record), record, op.b, op.type);
}


// An element of a numeric array field, read as the field tokens read it.
double ArrayFieldNumber(Runtime& rt, int64_t record, const NOp& op, const double* subscripts) {
    FieldSubscripts s;
    s.count = op.n;
    for (int j = 0; j < op.n; ++j) s.value[j] = subscripts[j];
    return rt.arrays.numbers.Get(op.type, LocateFieldElement(rt, record, op.b, op.type, s));
}

// The record operations, apart from the loop, whose code stays as it is
// for the other operations: the stack and its top number before and after.
struct NState {
    double* sp;
    double t;
};
[[gnu::noinline]] NState RecordOperation(Runtime& rt, const NOp& op, double* sp, double t) {
    switch (op.code) {
        case kNRecordArray: RecordArray(rt, op.a); break;
        case kNElemField:
            *sp = t;
            sp -= op.n - 1;
            t = ElementFieldNumber(rt, op.a, sp, op.n, op.type, op.b);
            break;
        case kNElemFieldVar: {
            const double v = ElementFieldOfVariable(rt, op);
            *sp++ = t;
            t = v;
            break;
        }
        case kNRecordEntry:
            *sp = t;
            sp -= op.n - 1;
            t = double(RecordElementEntry(rt, RecordArray(rt, op.a), op.a, sp, op.n, true));
            break;
        case kNArrayField:
            *sp = t;
            sp -= op.n - 1;
            if (op.token) {
                --sp;
                t = ArrayFieldNumber(rt, int64_t(*sp), op, sp + 1);
            } else {
                t = ArrayFieldNumber(rt, op.a, op, sp);
            }
            break;
        case kNParamField: {
            const double v = ParameterFieldNumber(rt, op);
            *sp++ = t;
            t = v;
            break;
        }
        case kNParamRecord: {
            const double v = double(ParameterRecord(rt, op.a));
            *sp++ = t;
            t = v;
            break;
        }
        default: {
            const double v = ReadFieldNumber(RecordOf(rt, op.a), op.a, op.b, op.type);
            *sp++ = t;
            t = v;
            break;
        }
    }
    return {sp, t};
}

// The first instruction of the function at `address`, when it lies in the image.
[[gnu::noinline, gnu::cold]] Instr* FirstEntry(Runtime& rt, int64_t address) {
    if (address < 0 || address + 4 > rt.size)
        ThrowLimit("Call to address " + std::to_string(address) + ", outside the image");
    return rt.decoded.At(rt, int32_t(address + 4));
}

// A call of a program function with a number result; the arguments are in
// the next depth's slots. Apart from the loop in an unoptimised build.
#if TARN_COMPUTED_GOTO
inline double CallFunction(Runtime& rt, const NOp& op) {
#else
[[gnu::noinline]] double CallFunction(Runtime& rt, const NOp& op) {
#endif
    // The procedure's first instruction, found on the first call, after
    // the address is checked; the check cannot fail after that, since the
    // image does not change while its decoded code is kept. The operation
    // is not part of a constant object: its stream is decoded code, kept
    // (and cleared) beside the instructions it points to.
    Instr*& entry = const_cast<NOp&>(op).entry;
    if (__builtin_expect(entry == nullptr, 0)) entry = FirstEntry(rt, op.a);
    // As the call token does for a numeric result: the text of the function
    // result is not saved, since only a text result would restore it.
    rt.returnStack.push_back(op.b);
    rt.PushCallFrame();
    const double saved = rt.functionResult.number;
    const int32_t statement = rt.statementStart;
    rt.pos = op.a + 4;
    // The evaluation this call is part of has checked the native stack.
    rt.CountLevel();
    RunLevel(rt, entry);
    rt.pos = op.b;
    rt.statementStart = statement;
    const double result = rt.functionResult.number;
    rt.functionResult.number = saved;
    return result;
}

#if !TARN_COMPUTED_GOTO
// The typed loads and the operators in their three forms, for the switch of
// an unoptimised build: apart, so that the loop's frame (which every nested
// call holds) stays small.
template <uint8_t T>
double* LoadTyped(Runtime& rt, const NOp& op, double* sp, double& t) {
    const int base = (op.code - kNGlobal) / 7;
    if (base == 2) {
        *sp = t;
        sp -= op.n - 1;
        t = Element<T>(rt, op, sp);
        return sp;
    }
    const double v = Load<T>(base == 0 ? rt.globals.numbers : LocalNumbers(rt), op.a);
    *sp++ = t;
    t = v;
    return sp;
}

[[gnu::noinline]] double* TypedOrOperator(Runtime& rt, const NOp& op, double* sp, double& t) {
    if (op.code < kNParam) {
        switch ((op.code - kNGlobal) % 7) {
            case 0: return LoadTyped<kByte>(rt, op, sp, t);
            case 1: return LoadTyped<kShort>(rt, op, sp, t);
            case 2: return LoadTyped<kInteger>(rt, op, sp, t);
            case 3: return LoadTyped<kWord>(rt, op, sp, t);
            case 4: return LoadTyped<kLong>(rt, op, sp, t);
            case 5: return LoadTyped<kSingle>(rt, op, sp, t);
            default: return LoadTyped<kDouble>(rt, op, sp, t);
        }
    }
    if (op.code == kNModWhole) {
        const int32_t x = Whole(t);
        t = op.b == -1 ? 0 : x % op.b;
        return sp;
    }
    if (op.code == kNIDivWhole) {
        t = Truncated(t + 0.5) / op.b;
        return sp;
    }
    if (op.code >= kNVarAddLit) {
        *sp++ = t;
        const double a = GlobalDouble(rt, op.a);
        switch (op.code) {
            case kNVarAddLit: t = Checked(a + op.value, a, op.value); break;
            case kNVarSubLit: t = Checked(a - op.value, a, op.value); break;
            case kNVarMulLit: t = Checked(a * op.value, a, op.value); break;
            default: t = Divided(a, op.value); break;
        }
        return sp;
    }
    const int form = (op.code - kNAdd) / kNOperatorForms;
    double b;
    if (form == 0) {
        b = t;
        t = *--sp;
    } else {
        b = form == 1 ? op.value : GlobalDouble(rt, op.a);
    }
    switch ((op.code - kNAdd) % kNOperatorForms) {
        case 0: t = Checked(t + b, t, b); break;
        case 1: t = Checked(t - b, t, b); break;
        case 2: t = Checked(t * b, t, b); break;
        case 3: t = Divided(t, b); break;
        case 4: {
            const int32_t x = Whole(t);
            t = WholeModulo(x, Whole(b));
            break;
        }
        case 5: t = CompareNumbers(op.token, t, b); break;
        default: t = NumberBinary(op.token, t, b); break;
    }
    return sp;
}
#endif

// The operators of kNVarLitThen: the inner one on the variable and the
// literal, then the outer one, as kNVar...Lit and the operator forms run them.
#if TARN_COMPUTED_GOTO
[[gnu::always_inline]]
#endif
inline double VarWithLiteral(uint8_t n, double a, double v) {
    switch (n) {
        case 0: return Checked(a + v, a, v);
        case 1: return Checked(a - v, a, v);
        case 2: return Checked(a * v, a, v);
        default: return Divided(a, v);
    }
}
#if TARN_COMPUTED_GOTO
[[gnu::always_inline]]
#endif
inline double FormOperator(uint8_t form, uint8_t token, double t, double b) {
    switch (form) {
        case 0: return Checked(t + b, t, b);
        case 1: return Checked(t - b, t, b);
        case 2: return Checked(t * b, t, b);
        case 3: return Divided(t, b);
        case 4: {
            const int32_t x = Whole(t);
            return WholeModulo(x, Whole(b));
        }
        case 5: return CompareNumbers(token, t, b);
        default: return NumberBinary(token, t, b);
    }
}

#if !TARN_COMPUTED_GOTO
[[gnu::noinline]] void StoreOperation(Runtime& rt, const NOp& op, double t) {
    const bool local = op.code >= kNStoreLocal;
    switch ((op.code - kNStoreGlobal) % 7) {
        case 0: return local ? StoreLocal<kByte>(rt, op.a, t) : StoreGlobal<kByte>(rt, op.a, t);
        case 1: return local ? StoreLocal<kShort>(rt, op.a, t) : StoreGlobal<kShort>(rt, op.a, t);
        case 2: return local ? StoreLocal<kInteger>(rt, op.a, t) : StoreGlobal<kInteger>(rt, op.a, t);
        case 3: return local ? StoreLocal<kWord>(rt, op.a, t) : StoreGlobal<kWord>(rt, op.a, t);
        case 4: return local ? StoreLocal<kLong>(rt, op.a, t) : StoreGlobal<kLong>(rt, op.a, t);
        case 5: return local ? StoreLocal<kSingle>(rt, op.a, t) : StoreGlobal<kSingle>(rt, op.a, t);
        default: return local ? StoreLocal<kDouble>(rt, op.a, t) : StoreGlobal<kDouble>(rt, op.a, t);
    }
}
#endif

// Runs the ops from `op`. The top number is kept in t, the ones below it
// from stack[1] on (stack[0] takes the nothing below a stream's first
// number). Returns the top number at the end; `end` is left one past the
// number below it.
// Mode 0: an expression stream. Mode 1: a loop's stream (RunLoop), which
// has the statement operations and neither calls nor record reads; mode 2:
// one whose globals are settled, run quietly (no trace, no step budget,
// the text value cleared once); modes 3 and 4: the same on a loop that runs
// on a global DOUBLE or LONG counter that exists. Each has the loop of its own, so that the others' operations do
// not weigh on its code.
template <int Mode>
#if TARN_COMPUTED_GOTO
[[gnu::flatten]]
#endif
double RunOps(Runtime& rt, const NOp* op, double* stack, double** end = nullptr) {
    [[maybe_unused]] constexpr bool Loop = Mode != 0;
    [[maybe_unused]] constexpr bool Settled = Mode >= 2;
    [[maybe_unused]] constexpr bool Quiet = Mode >= 2;
    [[maybe_unused]] const NOp* const first = op;
    double t = 0;
    double* sp = stack;
#if TARN_COMPUTED_GOTO
#define TARN_TYPED(name) &&name##1, &&name##2, &&name##3, &&name##4, &&name##5, &&name##6, &&name##7
#define TARN_FORMS(name) &&name##Add, &&name##Sub, &&name##Mul, &&name##Div, &&name##Mod, &&name##Compare, &&name##Binary
#define TARN_IN(loop, label) (Loop == loop ? &&label : &&end_)
#define TARN_TYPED_IN(loop, name)                                                                        \
    TARN_IN(loop, name##1), TARN_IN(loop, name##2), TARN_IN(loop, name##3), TARN_IN(loop, name##4), \
        TARN_IN(loop, name##5), TARN_IN(loop, name##6), TARN_IN(loop, name##7)
    static void* const kLabels[kNCodeCount] = {
        &&end_, TARN_TYPED(global), TARN_TYPED(local), TARN_TYPED(element), &&param, &&literal, &&keep,
        &&not_, &&negate, TARN_IN(false, argument), TARN_IN(false, call), TARN_FORMS(stack), TARN_FORMS(lit),
        TARN_FORMS(var), &&varAddLit, &&varSubLit, &&varMulLit, &&varDivLit, &&modWhole, &&idivWhole,
        TARN_IN(false, recordArray), TARN_IN(false, elemField), TARN_IN(false, elemFieldVar), TARN_IN(false, field),
        TARN_IN(false, recordEntry), TARN_IN(false, arrayField), TARN_IN(false, paramField),
        TARN_IN(false, paramRecord), TARN_IN(false, argumentCall), TARN_IN(true, begin), TARN_TYPED_IN(true, storeGlobal),
        TARN_TYPED_IN(true, storeLocal), TARN_IN(true, next_), TARN_IN(true, varLitThen), &&frameParam,
        &&frameParamAddLit, &&frameParamSubLit, &&frameParamMulLit, &&frameParamDivLit,
    };
#undef TARN_TYPED
#undef TARN_FORMS
#undef TARN_IN
#undef TARN_TYPED_IN
#define OP(label, code) label
#define NEXT() goto* kLabels[(++op)->code]
#define AGAIN() goto* kLabels[op->code]
    goto* kLabels[op->code];
#else
#define OP(label, code) case code
#define NEXT() ++op; continue
#define AGAIN() continue
    for (;;) switch (op->code) {
#endif
#define TYPED(label, base, body)                                                  \
    OP(label##1, base + 0) : { constexpr uint8_t T = kByte; body; NEXT(); }    \
    OP(label##2, base + 1) : { constexpr uint8_t T = kShort; body; NEXT(); }   \
    OP(label##3, base + 2) : { constexpr uint8_t T = kInteger; body; NEXT(); } \
    OP(label##4, base + 3) : { constexpr uint8_t T = kWord; body; NEXT(); }    \
    OP(label##5, base + 4) : { constexpr uint8_t T = kLong; body; NEXT(); }    \
    OP(label##6, base + 5) : { constexpr uint8_t T = kSingle; body; NEXT(); }  \
    OP(label##7, base + 6) : { constexpr uint8_t T = kDouble; body; NEXT(); }
// An operator in its three forms: b is the right operand, t the left one and the result.
#define FORMS(name, code, body)                                                          \
    OP(stack##name, code) : { const double b = t; t = *--sp; body; NEXT(); }              \
    OP(lit##name, code + kNOperatorForms) : { const double b = op->value; body; NEXT(); } \
    OP(var##name, code + 2 * kNOperatorForms) : { const double b = GlobalLoad<kDouble, Settled>(rt, op->a); body; NEXT(); }

    OP(end_, kNEnd) : {
        if (end) *end = sp;
        return t;
    }
#if TARN_COMPUTED_GOTO
    TYPED(global, kNGlobal, *sp++ = t; t = (GlobalLoad<T, Settled>)(rt, op->a))
    TYPED(local, kNLocal, const double v = Load<T>(LocalNumbers(rt), op->a); *sp++ = t; t = v)
    TYPED(element, kNElement, *sp = t; sp -= op->n - 1; t = Element<T>(rt, *op, sp))
#endif
    OP(param, kNParam) : {
        const double v = ReadParameterNumber(op->type, rt.frames.numbers[size_t(OwnSlot(rt, op->a))]);
        *sp++ = t;
        t = v;
        NEXT();
    }
    OP(frameParam, kNFrameParam) : {
        const double v = FrameParamNumber(rt, op->a);
        *sp++ = t;
        t = v;
        NEXT();
    }
#define FRAME_PARAM_LIT(label, code, body)            \
    OP(label, code) : {                               \
        const double a = FrameParamNumber(rt, op->a); \
        const double b = op->value;                   \
        *sp++ = t;                                    \
        body;                                         \
        NEXT();                                       \
    }
    FRAME_PARAM_LIT(frameParamAddLit, kNFrameParamAddLit, t = Checked(a + b, a, b))
    FRAME_PARAM_LIT(frameParamSubLit, kNFrameParamSubLit, t = Checked(a - b, a, b))
    FRAME_PARAM_LIT(frameParamMulLit, kNFrameParamMulLit, t = Checked(a * b, a, b))
    FRAME_PARAM_LIT(frameParamDivLit, kNFrameParamDivLit, t = Divided(a, b))
#undef FRAME_PARAM_LIT
    OP(literal, kNLiteral) : *sp++ = t; t = op->value; NEXT();
    OP(keep, kNKeep) : sp -= op->n; t = *sp; NEXT();
    OP(not_, kNNot) : t = ~Whole(t); NEXT();
    OP(negate, kNNegate) : t = -t; NEXT();
    OP(argument, kNArgument) : {
        // Each argument is stored as soon as it is known, as the call's
        // routine stores it.
        rt.evalString.clear();
        rt.evalNumber = t;
        rt.frames.numbers[NextArgumentSlot(rt, op->a)] = t;
        t = *--sp;
        NEXT();
    }
    OP(argumentCall, kNArgumentCall) :
        // As kNArgument and kNCall: the number below the argument, taken
        // off and put back, stays where it is.
        rt.evalString.clear();
        rt.evalNumber = t;
        rt.frames.numbers[NextArgumentSlot(rt, op->n)] = t;
        goto callNow;
    OP(call, kNCall) :
        *sp++ = t;
    callNow:
        t = CallFunction(rt, *op);
        NEXT();
#if TARN_COMPUTED_GOTO
    FORMS(Add, kNAdd, t = Checked(t + b, t, b))
    FORMS(Sub, kNSub, t = Checked(t - b, t, b))
    FORMS(Mul, kNMul, t = Checked(t * b, t, b))
    FORMS(Div, kNDiv, t = Divided(t, b))
    FORMS(Mod, kNMod, const int32_t x = Whole(t); t = WholeModulo(x, Whole(b)))
    FORMS(Compare, kNCompare, t = CompareNumbers(op->token, t, b))
    FORMS(Binary, kNBinary, t = NumberBinary(op->token, t, b))
    OP(varAddLit, kNVarAddLit) : { *sp++ = t; const double a = GlobalLoad<kDouble, Settled>(rt, op->a); t = Checked(a + op->value, a, op->value); NEXT(); }
    OP(varSubLit, kNVarSubLit) : { *sp++ = t; const double a = GlobalLoad<kDouble, Settled>(rt, op->a); t = Checked(a - op->value, a, op->value); NEXT(); }
    OP(varMulLit, kNVarMulLit) : { *sp++ = t; const double a = GlobalLoad<kDouble, Settled>(rt, op->a); t = Checked(a * op->value, a, op->value); NEXT(); }
    OP(varDivLit, kNVarDivLit) : { *sp++ = t; t = Divided(GlobalLoad<kDouble, Settled>(rt, op->a), op->value); NEXT(); }
    OP(modWhole, kNModWhole) : { const int32_t x = Whole(t); t = op->b == -1 ? 0 : x % op->b; NEXT(); }
    OP(idivWhole, kNIDivWhole) : t = Truncated(t + 0.5) / op->b; NEXT();
    TYPED(storeGlobal, kNStoreGlobal, (StoreGlobal<T, Settled>)(rt, op->a, t); sp = stack)
    TYPED(storeLocal, kNStoreLocal, StoreLocal<T>(rt, op->a, t); sp = stack)
#else
        case kNStoreGlobal + 0: case kNStoreGlobal + 1: case kNStoreGlobal + 2: case kNStoreGlobal + 3:
        case kNStoreGlobal + 4: case kNStoreGlobal + 5: case kNStoreGlobal + 6:
        case kNStoreLocal + 0: case kNStoreLocal + 1: case kNStoreLocal + 2: case kNStoreLocal + 3:
        case kNStoreLocal + 4: case kNStoreLocal + 5: case kNStoreLocal + 6:
            StoreOperation(rt, *op, t);
            sp = stack;
            NEXT();
        default: sp = TypedOrOperator(rt, *op, sp, t); NEXT();
#endif
    OP(varLitThen, kNVarLitThen) : {
        const double a = GlobalLoad<kDouble, Settled>(rt, op->a);
        const double b = VarWithLiteral(op->n, a, op->value);
        t = FormOperator(op->type, op->token, t, b);
        NEXT();
    }
    OP(begin, kNBegin) : {
        if constexpr (Quiet) {
            rt.statementStart = op->a;
        } else {
            BeginStatement(rt, op->a);
            rt.evalString.clear();
        }
        NEXT();
    }
    OP(next_, kNNext) : {
        if constexpr (Quiet) rt.statementStart = op->a;
        else BeginStatement(rt, op->a);
        bool on;
        if constexpr (Mode == 3) on = StepGlobalLoop<kDouble>(rt);
        else if constexpr (Mode == 4) on = StepGlobalLoop<kLong>(rt);
        else on = StepLoop(rt);
        if (!on) return t;
        op = first;
        AGAIN();
    }
    OP(recordArray, kNRecordArray) :
    OP(elemField, kNElemField) :
    OP(elemFieldVar, kNElemFieldVar) :
    OP(recordEntry, kNRecordEntry) :
    OP(arrayField, kNArrayField) :
    OP(paramField, kNParamField) :
    OP(paramRecord, kNParamRecord) :
    OP(field, kNField) : {
        const NState s = RecordOperation(rt, *op, sp, t);
        sp = s.sp;
        t = s.t;
        NEXT();
    }
#if !TARN_COMPUTED_GOTO
    }
#endif
#undef OP
#undef NEXT
#undef AGAIN
#undef TYPED
#undef FORMS
}

// An evaluation that runs procedures counts as a nesting level.
struct CallingLevel {
    Runtime* rt = nullptr;
    CallingLevel(Runtime& r, bool calls) {
        if (calls) {
            r.EnterLevel();
            rt = &r;
        }
    }
    ~CallingLevel() {
        if (rt) --rt->nesting;
    }
};

} // namespace

double RunNumbers(Runtime& rt, const NExpr& e) {
    CallingLevel level(rt, e.level);
    double stack[kNumberStack + 1];
    return RunOps<0>(rt, e.ops.data(), stack);
}

namespace {

// How many numbers an operation of a loop's expression leaves on the stack
// beyond those it takes.
int StackEffect(const NOp& op) {
    if (op.code >= kNGlobal && op.code < kNElement) return 1;
    if (op.code >= kNElement && op.code < kNParam) return 1 - op.n;
    switch (op.code) {
        case kNParam: case kNFrameParam: case kNFrameParamAddLit: case kNFrameParamSubLit:
        case kNFrameParamMulLit: case kNFrameParamDivLit: case kNLiteral: case kNVarAddLit: case kNVarSubLit: case kNVarMulLit: case kNVarDivLit:
            return 1;
        case kNKeep: return -op.n;
        default: break;
    }
    if (op.code >= kNAdd && op.code < kNAddLit) return -1;
    return 0;
}

} // namespace

void RefineLoopExpression(std::vector<NOp>& ops, bool settled) {
    constexpr uint8_t kGlobalDouble = int(kNGlobal) + kDouble - kByte;
    // A global DOUBLE added to or multiplied by what follows it is read
    // after it instead, as the right operand: the operators give the same
    // result either way, and a load that cannot fail can move.
    if (settled) {
        for (size_t i = 0; i < ops.size(); ++i) {
            if (ops[i].code != kGlobalDouble) continue;
            // The operand after it: the operations that leave one number on
            // top of it without touching it.
            int depth = 0;
            size_t j = i + 1;
            bool found = false;
            for (; j < ops.size(); ++j) {
                const NOp& o = ops[j];
                if (depth == 1 && o.code >= kNAdd && o.code < kNAddLit) {
                    found = o.code == kNAdd || o.code == kNMul;
                    break;
                }
                const int effect = StackEffect(o);
                if (depth == 0 && effect != 1) break;
                depth += effect;
                if (depth < 1) break;
            }
            if (!found) continue;
            NOp var = ops[i];
            var.code = uint8_t(ops[j].code + 2 * kNOperatorForms);
            var.token = ops[j].token;
            ops.erase(ops.begin() + long(j));
            ops.erase(ops.begin() + long(i));
            ops.insert(ops.begin() + long(j - 1), var);
        }
    }
    // A global DOUBLE with a literal, taken at once by an operator on the
    // stack: one operation, the number below not pushed.
    for (size_t i = 0; i + 1 < ops.size(); ++i) {
        const NOp& v = ops[i];
        const NOp& o = ops[i + 1];
        if (v.code < kNVarAddLit || v.code > kNVarDivLit || o.code < kNAdd || o.code >= kNAddLit) continue;
        NOp f{kNVarLitThen};
        f.n = uint8_t(v.code - kNVarAddLit);
        f.type = uint8_t(o.code - kNAdd);
        f.token = o.token;
        f.a = v.a;
        f.value = v.value;
        ops[i] = f;
        ops.erase(ops.begin() + long(i + 1));
    }
}

void RunLoop(Runtime& rt, const NExpr& loop) {
    double stack[kNumberStack + 1];
    if (!loop.settled || rt.trace != nullptr || rt.stepBudget != 0) {
        RunOps<1>(rt, loop.ops.data(), stack);
        return;
    }
    // Only the statements of the body set the text value, each to nothing:
    // once is as good as every time.
    if (loop.ops[0].code == kNBegin) rt.evalString.clear();
    // The loop's record stays on top of the loop stack while the stream
    // runs: nothing in it runs another loop.
    const ForRecord& r = rt.forStack.back();
    const NumericStores& globals = rt.globals.numbers;
    if (r.scope == kForGlobal && r.type == kDouble && uint32_t(r.index) < globals.doubles.size())
        RunOps<3>(rt, loop.ops.data(), stack);
    else if (r.scope == kForGlobal && r.type == kLong && uint32_t(r.index) < globals.longs.size())
        RunOps<4>(rt, loop.ops.data(), stack);
    else
        RunOps<2>(rt, loop.ops.data(), stack);
}

const double* RunSubscripts(Runtime& rt, const NExpr& e, int count, double* stack) {
    CallingLevel level(rt, e.level);
    double* end;
    const double last = RunOps<0>(rt, e.ops.data(), stack, &end);
    *end = last;
    return end - (count - 1);
}

} // namespace tarn
