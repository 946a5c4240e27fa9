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
    if (offset >= 0 && int64_t(offset) + int64_t(sizeof(T)) <= rt.size) std::memcpy(&value, rt.code + offset, sizeof(T));
    return value;
}

// Decodes one traced token into an operation; false when it is left to the
// token routine.
bool Decode(const Runtime& rt, const ExprTrace::Token& t, XOp& op, std::vector<std::string>& literals,
            bool& nothing) {
    nothing = false;
    uint8_t token = rt.code[t.start];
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
                uint16_t n = At<uint16_t>(rt, t.start + 2);
                if (length != 4 + n) return false;
                op.code = kXLiteralString;
                op.a = int32_t(literals.size());
                literals.emplace_back(reinterpret_cast<const char*>(rt.code + t.start + 4), n);
                return true;
            }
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
            case kXElement:  // a subscript that calls could read or change the text
                if (std::any_of(op.subs, op.subs + op.token, [](const CompiledExpr* sub) { return !sub->plain; }))
                    return;
                break;
            case kXGlobalString:
            case kXLocalString:
                if (op.code == sameCode && op.a == first.a) return;
                break;
            case kXToken: {
                uint8_t token = rt.code[op.a];
                if (token == kTokBuiltin) {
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
    c.append = global ? CompiledExpr::Append::Global : CompiledExpr::Append::Local;
    c.appendIndex = first.a;
}

// Checks an expression of numeric pushes and operators on numbers by its
// stack depth; a SUB that finds a single number becomes a negation.
void MarkNumeric(CompiledExpr& c) {
    int depth = 0;
    for (XOp& op : c.ops) {
        switch (op.code) {
            case kXGlobalDouble: case kXGlobalNumber: case kXLocalDouble: case kXLocalNumber:
            case kXLiteral: case kXParamNumber: case kXElement: case kXCallFn:
                if (++depth > 8) return;
                break;
            case kXSub:
                if (depth == 1) break;  // negation, decided below
                [[fallthrough]];
            case kXAdd: case kXMul: case kXDiv: case kXMod: case kXCompare:
                if (depth < 2) return;
                --depth;
                break;
            case kXOperator:
                if (op.token == kTokCharAt) return;
                if (op.token == kTokNot || op.token == kTokNeg) {
                    if (depth < 1) return;
                } else {
                    if (depth < 2) return;
                    --depth;
                }
                break;
            default:
                return;
        }
        if (c.ops.front().code == kXSub || depth == 0) return;
    }
    if (depth < 1) return;
    // Only now rewrite: a lone-number SUB negates.
    depth = 0;
    for (XOp& op : c.ops) {
        bool push = op.code == kXGlobalDouble || op.code == kXGlobalNumber || op.code == kXLocalDouble ||
                    op.code == kXLocalNumber || op.code == kXLiteral || op.code == kXParamNumber ||
                    op.code == kXElement || op.code == kXCallFn;
        if (push) ++depth;
        else if (op.code == kXSub && depth == 1) op.code = kXNegate;
        else if (!(op.code == kXOperator && (op.token == kTokNot || op.token == kTokNeg))) --depth;
    }
    // Fold each literal into the binary operator that follows it.
    std::vector<XOp> folded;
    folded.reserve(c.ops.size());
    for (size_t i = 0; i < c.ops.size(); ++i) {
        const XOp& op = c.ops[i];
        if (op.code == kXLiteral && i + 1 < c.ops.size()) {
            const XOp& next = c.ops[i + 1];
            bool binary = next.code == kXAdd || next.code == kXSub || next.code == kXMul || next.code == kXDiv ||
                          next.code == kXMod || next.code == kXCompare ||
                          (next.code == kXOperator && next.token != kTokNot && next.token != kTokNeg);
            if (binary) {
                XOp f = op;
                f.token = next.token;
                f.code = next.code == kXAdd       ? kXAddLit
                         : next.code == kXSub     ? kXSubLit
                         : next.code == kXMul     ? kXMulLit
                         : next.code == kXDiv     ? kXDivLit
                         : next.code == kXCompare ? kXCompareLit
                                                  : kXOperatorLit;
                // MOD by a literal that is a whole number in range: the
                // literal's whole value once, here.
                if (next.code == kXMod && op.value > -2147483648.5 && op.value < 2147483647.5) {
                    f.code = kXModLit;
                    f.next = Whole(op.value);
                }
                folded.push_back(f);
                ++i;
                continue;
            }
        }
        folded.push_back(op);
    }
    // A DOUBLE variable with the literal operation after it becomes one
    // push; an expression of two ops is left to the short paths as it is.
    if (folded.size() > 2) {
        std::vector<XOp> fused;
        fused.reserve(folded.size());
        for (size_t i = 0; i < folded.size(); ++i) {
            const XOp& op = folded[i];
            if (op.code == kXGlobalDouble && i + 1 < folded.size()) {
                const XOp& next = folded[i + 1];
                if (next.code == kXAddLit || next.code == kXSubLit || next.code == kXMulLit ||
                    next.code == kXDivLit) {
                    XOp f = op;
                    f.code = kXGlobalDoubleLit;
                    f.type = next.code;
                    f.value = next.value;
                    fused.push_back(f);
                    ++i;
                    continue;
                }
            }
            fused.push_back(op);
        }
        folded.swap(fused);
    }
    c.ops.swap(folded);
    c.numeric = true;
}

} // namespace

void ExprCache::Compile(const Runtime& rt, int32_t start, const ExprTrace& trace, int32_t end) {
    if (start < 0 || start >= rt.size) return;
    if (index_.size() != size_t(rt.size)) index_.assign(size_t(rt.size), nullptr);
    if (index_[size_t(start)] != nullptr) return;  // a nested evaluation of the same stream got here first
    CompiledExpr c;
    c.end = end;
    c.ops.reserve(trace.tokens.size());
    for (const ExprTrace::Token& t : trace.tokens) {
        XOp op;
        bool nothing;
        // An element of a numeric array whose subscripts are all numbers-only
        // streams (compiled already, since they ran inside this evaluation).
        if (rt.code[t.start] == kTokElem && t.next - t.start > 5 && IsNumericType(rt.code[t.start + 1])) {
            int count = std::max<int>(rt.code[t.start + 4], 1);
            std::array<const CompiledExpr*, 5> subs{};
            int32_t at = t.start + 5;
            int found = 0;
            while (count <= 5 && found < count) {
                const CompiledExpr* sub = Find(at);
                if (!sub || !sub->numeric || sub->end <= at || sub->end > t.next) break;
                subs[size_t(found++)] = sub;
                at = sub->end;
            }
            if (count <= 5 && found == count && at == t.next) {
                subscripts_.push_back(subs);
                op = XOp{};
                op.code = kXElement;
                op.type = rt.code[t.start + 1];
                op.token = uint8_t(count);
                op.a = At<int16_t>(rt, t.start + 2);
                op.subs = subscripts_.back().data();
                c.ops.push_back(op);
                continue;
            }
        }
        if (rt.code[t.start] == kTokCallFn) {
            if (const CallPlan* plan = PlanCall(rt, t)) {
                op = XOp{};
                op.code = kXCallFn;
                op.type = rt.code[t.start + 1];
                op.a = t.start;
                op.next = t.next;
                op.call = plan;
                c.ops.push_back(op);
                continue;
            }
        }
        if (Decode(rt, t, op, literals_, nothing)) {
            if (!nothing) c.ops.push_back(op);
        } else {
            op = XOp{};
            op.code = kXToken;
            op.a = t.start;
            op.next = t.next;
            c.ops.push_back(op);
        }
    }
    MarkAppend(rt, c);
    // An element's subscripts are expressions of their own and may call.
    c.plain = std::none_of(c.ops.begin(), c.ops.end(), [](const XOp& op) {
        if (op.code == kXElement)
            return std::any_of(op.subs, op.subs + op.token, [](const CompiledExpr* sub) { return !sub->plain; });
        return op.code == kXToken || op.code == kXCallFn;
    });
    c.calls = std::any_of(c.ops.begin(), c.ops.end(), [](const XOp& op) { return op.code == kXCallFn; });
    MarkNumeric(c);
    exprs_.push_back(std::move(c));
    index_[size_t(start)] = &exprs_.back();
}

// A direct CALLFN with a numeric result whose arguments are all passed by
// value and compiled as numbers-only streams, and after which no block
// follows; null for every other call.
const CallPlan* ExprCache::PlanCall(const Runtime& rt, const ExprTrace::Token& t) {
    constexpr int32_t kHead = 7;  // token, result type, argument count, address
    if (t.next - t.start < kHead) return nullptr;
    uint8_t resultType = rt.code[t.start + 1];
    if (resultType == kByte || !IsNumericType(resultType)) return nullptr;
    int argc = rt.code[t.start + 2];
    CallPlan plan;
    plan.address = At<int32_t>(rt, t.start + 3);
    if (plan.address < 0 || int64_t(plan.address) + 4 > rt.size) return nullptr;
    int32_t at = t.start + kHead;
    for (int k = 0; k < argc; ++k) {
        if (at >= t.next) return nullptr;
        uint8_t marker = rt.code[at++];
        if (marker > kLastValueMarker || marker == kVariant) return nullptr;  // a reference
        const CompiledExpr* arg = Find(at);
        if (!arg || !arg->numeric || arg->end <= at || arg->end > t.next) return nullptr;
        plan.args.push_back(arg);
        at = arg->end;
    }
    if (at != t.next || (at < rt.size && rt.code[at] == kCallContinuation)) return nullptr;
    calls_.push_back(std::move(plan));
    return &calls_.back();
}

void ExprCache::Clear() {
    calls_.clear();
    index_.clear();
    exprs_.clear();
    subscripts_.clear();
    literals_.clear();
}

} // namespace tarn
