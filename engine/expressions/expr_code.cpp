#include "engine/expressions/expr_code.h"

#include "engine/expressions/record_reads.h"
#include "engine/expressions/text_calls.h"

#include "engine/codes/builtins.h"
#include "engine/codes/operands.h"
#include "engine/codes/tokens.h"
#include "engine/codes/types.h"
#include "engine/runtime.h"

#include <algorithm>
#include <cstring>

namespace tarn {

namespace {

template <typename T>
T At(const Runtime& rt, int32_t offset) {
    T value{};
    if (offset >= 0 && int64_t(offset) + int64_t(sizeof(T)) <= rt.size) std::memcpy(&value, rt.code + offset, sizeof(T));
    return value;
}

// Built-ins that compute a value from their arguments only.
bool PureBuiltin(uint8_t code) {
    switch (code) {
        case kFnStr: case kFnLeft: case kFnRight: case kFnMid: case kFnChr: case kFnUcase: case kFnLcase:
        case kFnLtrim: case kFnRtrim: case kFnString: case kFnSpace: case kFnHex: case kFnCut:
        case 64: case 65: case 73: case 95: case 100: case 101: case 102: case 104:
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
    if (from < 0 || to > rt.size || to < from) return false;
    for (int32_t i = from; i < to; ++i) {
        switch (rt.code[i]) {
            case kTokBuiltin: case kTokProp: case kTokParam: case kTokCallFn: case kTokCallFnV:
            case kTokDllFn: case kTokCallFnI: case kTokCallFnIV: case kTokObjRef: case kTokField:
            case kTokElemField: case kTokRecSize: case kTokRecAddr: case kTokElemAddr:
                return false;
            default:
                break;
        }
        if (rt.code[i] == varToken && i + 3 < to && rt.code[i + 1] == kString && At<int16_t>(rt, i + 2) == index)
            return false;
    }
    return true;
}

bool TextResult(uint8_t code) { return code == kFnMid || code == kFnStr || code == kFnChr; }

bool ArgumentsPlain(const ArgCodes& a) {
    for (int i = 0; i < a.count; ++i)
        if (!a.code[i]->plain) return false;
    return true;
}

void MarkAppend(const Runtime& rt, ExprCode& c) {
    if (c.ops.empty()) return;
    const EOp& first = c.ops[0];
    if (first.code != kEGlobalText && first.code != kELocalText) return;
    bool global = first.code == kEGlobalText;
    uint8_t varToken = global ? kTokVar : kTokLocal;
    for (size_t i = 1; i < c.ops.size(); ++i) {
        const EOp& op = c.ops[i];
        switch (op.code) {
            case kEGlobalDouble: case kEGlobalNumber: case kELocalNumber: case kELiteral: case kELiteralText:
            case kEParamNumber: case kEParamText: case kEAdd:
                break;
            case kEGlobalText:
            case kELocalText:
                if (op.code == first.code && op.a == first.a) return;
                break;
            case kEBuiltin:
                if (op.next < 0 || !PureBuiltin(op.token)) return;
                if (!OperandsAreSafe(rt, op.a + 2, op.next, varToken, first.a)) return;
                break;
            case kEToken:
                if (op.next < 0 || rt.code[op.a] != kTokElem) return;
                if (!OperandsAreSafe(rt, op.a + 1, op.next, varToken, first.a)) return;
                break;
            default:
                return;
        }
    }
    c.append = global ? ExprCode::Append::Global : ExprCode::Append::Local;
    c.appendIndex = first.a;
    bool each = c.ops.size() >= 3 && (c.ops.size() - 1) % 2 == 0;
    for (size_t i = 1; each && i + 1 < c.ops.size(); i += 2) {
        const EOp& value = c.ops[i];
        if (c.ops[i + 1].code != kEAdd) each = false;
        else if (value.code == kEBuiltin) each = value.direct && TextResult(value.token) && ArgumentsPlain(*value.args);
        else each = value.code == kEGlobalText || value.code == kELocalText || value.code == kEParamText ||
                    value.code == kELiteralText;
    }
    c.appendEach = each;
}

bool IsLoad(uint8_t code) { return code <= kELiteralText; }

bool IsText(uint8_t code) {
    return code == kEGlobalText || code == kELocalText || code == kEParamText || code == kELiteralText;
}

TextLoad LoadOf(const EOp& op) { return TextLoad{op.code, op.a, op.n2}; }

// A comparison after one or two text loads becomes one operation on them.
void FoldTextComparisons(std::vector<EOp>& ops) {
    std::vector<EOp> out;
    out.reserve(ops.size());
    for (const EOp& op : ops) {
        if (op.code == kECompare && !out.empty() && IsText(out.back().code)) {
            EOp fused;
            fused.code = kECompareText;
            fused.token = op.token;
            fused.right = LoadOf(out.back());
            out.pop_back();
            if (!out.empty() && IsText(out.back().code)) {
                fused.code = kECompareTexts;
                fused.left = LoadOf(out.back());
                out.pop_back();
            }
            out.push_back(fused);
        } else {
            out.push_back(op);
        }
    }
    ops.swap(out);
}

} // namespace

void ExprStore::DecodeMixed(const Runtime& rt, ExprCode& c) {
    c.mixedDecoded = true;
    c.ops.clear();
    const CodeSpan span{rt.code, 0, size_t(rt.size)};
    Decoded d;
    int32_t pos = c.start;
    for (;;) {
        if (pos >= rt.size) {
            c.end = pos;
            break;
        }
        const uint8_t token = rt.code[pos];
        if (token == kTokEnd) {
            c.end = pos + 1;
            break;
        }
        if (token >= kTokenLimit || FindToken(token) == nullptr) {
            ++pos;  // a no-operation code
            continue;
        }
        EOp op;
        op.code = kEToken;
        op.a = pos;
        if (!DecodeToken(span, size_t(pos), &d)) {
            // Left to the token's routine, which reports what it finds; the
            // rest is decoded where that routine stops reading. A record
            // operand is read as its bytes give it (record_reads.h).
            op.next = -1;
            const bool recordParameter = token == kTokParam && pos + 1 < rt.size && rt.code[pos + 1] == kRecordKind;
            if ((token >= kTokField && token <= kTokElemAddr) || recordParameter) RecordOperand(rt, nullptr, op);
            c.ops.push_back(op);
            c.end = -1;
            break;
        }
        const int32_t next = int32_t(d.end);
        op.next = next;
        if (token >= kTokAnd && token <= kTokCharAt) {
            op.token = token;
            switch (token) {
                case kTokAdd: op.code = kEAdd; break;
                case kTokSub: op.code = kESub; break;
                case kTokMul: op.code = kEMul; break;
                case kTokDiv: op.code = kEDiv; break;
                case kTokMod: op.code = kEMod; break;
                case kTokEq: case kTokNe: case kTokGt: case kTokLt: case kTokGe: case kTokLe: op.code = kECompare; break;
                default: op.code = kEOperator; break;
            }
        } else {
            switch (token) {
                case kTokVar:
                case kTokLocal: {
                    if (next != pos + 4) break;  // a type that ends the token early: left to the routine
                    const uint8_t type = rt.code[pos + 1];
                    const bool global = token == kTokVar;
                    op.type = type;
                    op.a = At<int16_t>(rt, pos + 2);
                    if (type == kString) op.code = global ? kEGlobalText : kELocalText;
                    else if (type == kDouble && global) op.code = kEGlobalDouble;
                    else if (IsNumericType(type)) op.code = global ? kEGlobalNumber : kELocalNumber;
                    else op.a = pos;  // variants and fixed texts: the routine
                    break;
                }
                case kTokLit: {
                    const uint8_t type = rt.code[pos + 1];
                    if (type == kString) {
                        op.code = kELiteralText;
                        op.a = pos + 4;
                        op.n2 = At<uint16_t>(rt, pos + 2);
                    } else if (type >= kByte && type <= kDouble) {
                        op.code = kELiteral;
                        const int32_t at = pos + 2;
                        switch (type) {
                            case kByte: op.value = rt.code[at]; break;
                            case kShort: op.value = At<int16_t>(rt, at); break;
                            case kInteger:
                            case kLong: op.value = At<int32_t>(rt, at); break;
                            case kWord: op.value = At<uint16_t>(rt, at); break;
                            case kSingle: op.value = At<float>(rt, at); break;
                            default: op.value = At<double>(rt, at); break;
                        }
                    } else {
                        pos = next;  // pushes nothing
                        continue;
                    }
                    break;
                }
                case kTokField:
                case kTokElemField:
                case kTokRecSize:
                case kTokRecAddr:
                case kTokElemAddr:
                    RecordOperand(rt, &d, op);
                    break;
                case kTokParam: {
                    const uint8_t kind = rt.code[pos + 1];
                    if (kind == kRecordKind) {
                        RecordOperand(rt, &d, op);
                        break;
                    }
                    if (next != pos + 3) break;
                    if (kind == kString) {
                        op.code = kEParamText;
                        op.a = rt.code[pos + 2];
                    } else if (kind >= kByte && kind <= kDouble) {
                        op.code = kEParamNumber;
                        op.type = kind;
                        op.a = rt.code[pos + 2];
                    }
                    break;
                }
                case kTokCallFn:
                case kTokCallFnV:
                case kTokCallFnI:
                case kTokCallFnIV:
                    CallOperand(d, op);
                    break;
                case kTokBuiltin:
                    op.code = kEBuiltin;
                    op.token = rt.code[pos + 1];
                    op.args = DecodeArguments(rt, d);
                    op.direct = op.args != nullptr && IsDirectTextCall(op.token);
                    break;
                default:
                    break;
            }
        }
        c.ops.push_back(op);
        pos = next;
    }
    FoldTextComparisons(c.ops);
    MarkAppend(rt, c);
    c.plain = c.end >= 0 && std::all_of(c.ops.begin(), c.ops.end(), [](const EOp& op) {
                  return IsLoad(op.code) || (op.code >= kEAdd && op.code <= kEOperator) ||
                         op.code == kECompareText || op.code == kECompareTexts;
              });
    c.loneText = c.end >= 0 && c.ops.size() == 1 && IsText(c.ops[0].code);
}

// A record operand with its operands decoded; `d` is the token table's
// decoding of it, or null when its bytes do not decode.
void ExprStore::RecordOperand(const Runtime& rt, const Decoded* d, EOp& op) {
    RecordRead& r = records_.emplace_back();
    DecodeRecordRead(rt, *this, op.a, d, r);
    op.code = kERecord;
    op.record = &r;
}

// A function call with its operands decoded: the result type, the count
// byte, the address or its expression, the arguments; a generic token when
// they do not decode that way.
void ExprStore::CallOperand(const Decoded& d, EOp& op) {
    if (d.operands.empty() || d.operands[0].part != Part::Byte) return;
    const bool computed = d.code == kTokCallFnI || d.code == kTokCallFnIV;
    const bool varArgs = d.code == kTokCallFnV || d.code == kTokCallFnIV;
    CallArgs c;
    if (!DecodeCallOperands(d, 1, computed, varArgs, c)) return;
    op.code = kECall;
    op.token = d.code;
    op.type = uint8_t(d.operands[0].value);
    calls_.push_back(std::make_unique<CallArgs>(std::move(c)));
    op.call = calls_.back().get();
}

const ArgCodes* ExprStore::DecodeArguments(const Runtime& rt, const Decoded& call) {
    // The first operand is the function code; the rest must all be expressions.
    const size_t n = call.operands.size();
    if (n < 2 || n - 1 > size_t(ArgCodes::kMax)) return nullptr;
    ArgCodes a;
    for (size_t i = 1; i < n; ++i) {
        const Operand& o = call.operands[i];
        if (o.part != Part::Expr) return nullptr;
        // The decoder has checked the nesting of these streams, so decoding
        // them here recurses no deeper than that limit.
        const ExprCode* code = Find(rt, int32_t(o.at));
        if (code == nullptr || code->end != int32_t(o.end)) return nullptr;
        a.code[a.count++] = code;
    }
    uint8_t plain = 0;
    for (int i = a.count - 1; i >= 0; --i) {
        a.plainAfter[i] = plain;
        plain = a.code[i]->plain ? uint8_t(plain + 1) : 0;
    }
    return &args_.emplace_back(a);
}

const ExprCode* ExprStore::FindSlow(const Runtime& rt, int32_t offset) {
    if (offset < 0 || offset >= rt.size) return nullptr;
    ExprCode*& slot = byOffset_[offset];
    if (slot == nullptr) {
        ExprCode& c = codes_.emplace_back();
        c.start = offset;
        NExpr e;
        int32_t end = 0;
        if (DecodeNumbers(rt.code, rt.size, offset, e, end)) {
            c.numbers = &numbers_.emplace_back(std::move(e));
            c.end = end;
            c.plain = !c.numbers->calls;
            const std::vector<NOp>& ops = c.numbers->ops;
            if (ops.size() == 2 && ops[0].code == kNLiteral && ops[1].code == kNEnd) {
                c.isConstant = true;
                c.constant = ops[0].value;
            }
            if (ops.size() == 2 && ops[1].code == kNEnd && ops[0].code >= kNGlobal && ops[0].code < kNElement) {
                c.singleLoad = ops[0].code < kNLocal ? 1 : 2;
                c.loadType = uint8_t(kByte + (ops[0].code - kNGlobal) % 7);
                c.loadIndex = ops[0].a;
            }
        } else {
            DecodeMixed(rt, c);
        }
        slot = &c;
    }
    Recent& r = recent_[uint32_t(offset) & (kRecent - 1)];
    r.offset = offset;
    r.code = slot;
    return slot;
}

const ExprCode* ExprStore::FindMixed(const Runtime& rt, int32_t offset) {
    const ExprCode* found = Find(rt, offset);
    if (found == nullptr || found->mixedDecoded) return found;
    ExprCode* c = byOffset_[offset];
    // A stream of numbers keeps its end and what it is known to do for the
    // number loop; the value operations are only entered in the middle of
    // an evaluation, which goes on from the position each token leaves.
    const int32_t end = c->end;
    const bool plain = c->plain;
    DecodeMixed(rt, *c);
    if (c->numbers) {
        c->end = end;
        c->plain = plain;
        c->append = ExprCode::Append::No;
        c->loneText = false;
    }
    return c;
}

void ExprStore::Clear() {
    for (Recent& r : recent_) r = Recent{};
    byOffset_.clear();
    codes_.clear();
    numbers_.clear();
    args_.clear();
    records_.clear();
    calls_.clear();
}

} // namespace tarn
