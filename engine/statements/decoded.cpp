#include "engine/statements/decoded.h"

#include "engine/codes/opcodes.h"
#include "engine/codes/operands.h"
#include "engine/codes/tokens.h"
#include "engine/codes/types.h"
#include "engine/runtime.h"
#include "engine/statements/call_args.h"
#include "engine/statements/statements.h"


namespace tarn {

namespace {

// A value of a short expression: a literal or a numeric load.
bool QuickOperand(const NOp& op, QuickValue& v) {
    if (op.code == kNLiteral) {
        v.kind = kQLiteral;
        v.value = op.value;
        return true;
    }
    if (op.code >= kNGlobal && op.code < kNElement) {
        v.kind = uint8_t((op.code < kNLocal ? kQGlobal : kQLocal) + op.type - kByte);
        v.type = op.type;
        v.index = op.a;
        return true;
    }
    if (op.code == kNParam) {
        v.kind = op.type == kSingle || op.type == kDouble ? kQParamAsIs : kQParam;
        v.type = op.type;
        v.index = op.a;
        return true;
    }
    return false;
}

QuickValue GlobalDouble(int32_t index) {
    QuickValue v;
    v.kind = uint8_t(kQGlobal + int(kDouble) - int(kByte));
    v.type = kDouble;
    v.index = index;
    return v;
}

// The short forms of a decoded expression: one value, or one operator on
// two (the second a literal, a global DOUBLE or a value loaded before it).
Quick ShortForm(const NExpr& e) {
    Quick q;
    const std::vector<NOp>& ops = e.ops;
    if (ops.size() == 2 && QuickOperand(ops[0], q.left)) {
        q.form = kQOne;
        return q;
    }
    if (ops.size() == 2 && ops[0].code >= kNVarAddLit && ops[0].code <= kNVarDivLit) {
        q.left = GlobalDouble(ops[0].a);
        q.right.kind = kQLiteral;
        q.right.value = ops[0].value;
        q.op = uint8_t(kNAdd + (ops[0].code - kNVarAddLit));
        q.form = kQTwo;
        return q;
    }
    if (ops.size() == 3 && QuickOperand(ops[0], q.left)) {
        const NOp& op = ops[1];
        if (op.code >= kNAddLit && op.code < kNAddVar) {
            q.op = uint8_t(op.code - kNOperatorForms);
            q.right.kind = kQLiteral;
            q.right.value = op.value;
        } else if (op.code >= kNAddVar && op.code < kNVarAddLit) {
            q.op = uint8_t(op.code - 2 * kNOperatorForms);
            q.right = GlobalDouble(op.a);
        } else if (op.code == kNModWhole) {
            q.op = kNModWhole;
            q.right.kind = kQLiteral;
            q.right.index = op.b;
        } else {
            return q;
        }
        q.token = op.token;
        q.form = kQTwo;
        return q;
    }
    if (ops.size() == 4 && QuickOperand(ops[0], q.left) && QuickOperand(ops[1], q.right) && ops[2].code >= kNAdd &&
        ops[2].code < kNAddLit) {
        q.op = ops[2].code;
        q.token = ops[2].token;
        q.form = kQTwo;
        return q;
    }
    return Quick{};
}

} // namespace

void DecodedCode::Clear() {
    index_.clear();
    for (Instr*& recent : recent_) recent = nullptr;
    instrs_.clear();
    exprs_.clear();
    argLists_.clear();
    caseLists_.clear();
    callArgs_.clear();
    objectCodes.clear();
    objectCodesAt_[0].clear();
    objectCodesAt_[1].clear();
    objectCodesAt_[2].clear();
    for (RecentObject& r : recentObjects_) r = RecentObject{};
}

// The statements of a loop body that the number loop can run: stores of a
// stream of numbers in a numeric global or local, that neither calls nor
// reads records (no nesting level, no other statement run inside).
namespace {
constexpr int kMaxLoopBody = 16;
bool LoopStore(const Instr& in) {
    return in.code >= kIAssignGlobal && in.code < kIAssignElement && in.value != nullptr && !in.value->level;
}

// True when every global the stream reads or stores exists now. Global
// stores only grow (and the decoded code goes with the image), so their
// checks cannot fail later.
bool GlobalsSettled(const Runtime& rt, const NExpr& e) {
    const NumericStores& globals = rt.globals.numbers;
    for (const NOp& op : e.ops) {
        uint8_t type;
        if (op.code >= kNGlobal && op.code < kNLocal) type = uint8_t(kByte + op.code - kNGlobal);
        else if (op.code >= kNStoreGlobal && op.code < kNStoreLocal) type = uint8_t(kByte + op.code - kNStoreGlobal);
        else if ((op.code >= kNAddVar && op.code <= kNBinaryVar) || (op.code >= kNVarAddLit && op.code <= kNVarDivLit) ||
                 op.code == kNVarLitThen)
            type = kDouble;
        else continue;
        if (op.a < 0 || size_t(op.a) >= globals.Count(type)) return false;
    }
    return true;
}

} // namespace

void DecodedCode::FuseLoop(const Runtime& rt, Instr& next) {
    next.code = kINext;
    std::vector<Instr*> body;
    Instr* s = next.jump;
    while (s != &next) {
        if (s == nullptr || !LoopStore(*s) || int(body.size()) == kMaxLoopBody) return;
        body.push_back(s);
        if (s->follow == nullptr) s->follow = At(rt, s->next);
        s = s->follow;
    }
    NExpr loop;
    for (const Instr* b : body) {
        loop.ops.push_back({kNBegin, 0, 0, 0, b->at});
        const std::vector<NOp>& ops = b->value->ops;
        loop.ops.insert(loop.ops.end(), ops.begin(), ops.end() - 1);  // without its end
    }
    loop.settled = GlobalsSettled(rt, loop);
    NExpr refined;
    for (const Instr* b : body) {
        refined.ops.push_back({kNBegin, 0, 0, 0, b->at});
        std::vector<NOp> ops(b->value->ops.begin(), b->value->ops.end() - 1);
        RefineLoopExpression(ops, loop.settled);
        refined.ops.insert(refined.ops.end(), ops.begin(), ops.end());
        const bool global = b->code < kIAssignLocal;
        const int type = (b->code - kIAssignGlobal) % 7;
        refined.ops.push_back({uint8_t((global ? kNStoreGlobal : kNStoreLocal) + type), 0, 0, 0, b->a});
    }
    refined.ops.push_back({kNNext, 0, 0, 0, next.at, int32_t(refined.ops.size())});
    refined.settled = loop.settled && GlobalsSettled(rt, refined);
    loop = std::move(refined);
    exprs_.push_back(std::move(loop));
    next.value = &exprs_.back();
    next.code = kINextLoop;
}

// Statements are read through the code tables' decoder; the kinds below
// become typed instructions when their expressions are numbers only, and
// every other statement, or one whose bytes do not decode, a generic one.
Instr* DecodedCode::Decode(const Runtime& rt, int32_t at) {
    Instr in;
    in.at = at;
    const uint8_t* code = rt.code;
    const int32_t size = rt.size;
    if (at < 0 || at >= size) {
        in.code = kIStop;
    } else if (at + 1 >= size) {
        in.code = kIStopAfterByte;
    } else if (!Typed(rt, in)) {
        in = Instr{};
        in.at = at;
        if (!CallArgsDecoded(rt, in)) {
            in = Instr{};
            in.at = at;
            in.code = kIGeneric;
            in.next = -1;
        }
    }
    (void)code;
    instrs_.push_back(in);
    Instr* p = &instrs_.back();
    index_.emplace(at, p);
    return p;
}

bool DecodedCode::Typed(const Runtime& rt, Instr& in) {
    const uint8_t* code = rt.code;
    const int32_t size = rt.size;
    // Record statements: field stores (of a record variable, an element or
    // through a record parameter) and copies, decoded from their bytes.
    const uint8_t op = code[in.at];
    if (op == kOpAssignField || op == kOpAssignElementField || op == kOpCopyRecord || op == kOpCopyRecordElement ||
        (op == kOpAssignParam && code[in.at + 1] == kRecordKind)) {
        auto keep = [&](NExpr&& e) {
            exprs_.push_back(std::move(e));
            return &exprs_.back();
        };
        if (!DecodeRecordStatement(code, size, in.at, in, keep)) return false;
        in.code = kIRecord;
        return true;
    }
    // Object statements: decoded by the object layer when first run.
    if (op == kOpObject || op == kOpObjectElement) {
        in.code = kIObject;
        in.next = -1;
        return true;
    }
    // PRINT: its item is found when first run (console_output.cpp).
    if (op == kOpKeyword && code[in.at + 1] == kSubPrint) {
        in.code = kIPrint;
        in.a = in.at + 2;
        in.next = -1;
        return true;
    }
    // Console and system statements: run by their family's routine.
    if (op == kOpKeyword && (IsConsoleStatement(code[in.at + 1]) || IsSystemStatement(code[in.at + 1]))) {
        in.code = IsConsoleStatement(code[in.at + 1]) ? kIConsole : kISystem;
        in.n = code[in.at + 1];
        in.next = -1;
        return true;
    }
    Decoded& d = scratch_;
    if (!DecodeStatement(CodeSpan{code, 0, size_t(size)}, size_t(in.at), &d) || d.statement == nullptr) return false;
    const std::vector<Operand>& o = d.operands;
    for (const Operand& x : o)
        if (x.part == Part::Stop) return false;
    // A numeric expression operand, kept when it decodes whole.
    auto expression = [&](const Operand& x, const NExpr*& out) {
        if (x.part != Part::Expr) return false;
        NExpr e;
        int32_t end;
        if (!DecodeNumbers(code, size, int32_t(x.at), e, end) || end != int32_t(x.end)) return false;
        exprs_.push_back(std::move(e));
        out = &exprs_.back();
        return true;
    };
    // The target of a jump operand; a target before the image start is
    // left to the routine, which reports it when the jump is taken.
    auto distance = [&](const Operand& x) {
        if (x.part != Part::Jump) return false;
        const int64_t target = int64_t(x.end) + x.value;
        if (target < 0) return false;
        in.target = target > size ? size : int32_t(target);
        return true;
    };
    auto index16 = [](const Operand& x) { return int32_t(int16_t(uint16_t(x.value))); };
    auto keepShort = [&] {
        if (in.value != nullptr) in.quick = ShortForm(*in.value);
    };
    // An expression that is one text literal: LIT, its type, length and
    // text, and the end byte.
    auto literalText = [&](const Operand& x) {
        const int32_t at = int32_t(x.at);
        if (x.end - x.at < 5 || code[at] != kTokLit || code[at + 1] != kString) return false;
        const int32_t n = int32_t(code[at + 2]) | int32_t(code[at + 3]) << 8;
        return at + 4 + n + 1 == int32_t(x.end) && code[x.end - 1] == kTokEnd;
    };
    // FOR whose bounds are not all numbers only: each evaluated from its offset.
    auto ForByValue = [&](const std::vector<Operand>& x, Instr& f) {
        for (int k = 3; k <= 5; ++k)
            if (x[size_t(k)].part != Part::Expr) return false;
        if (!distance(x[6])) return false;
        std::vector<CaseItem> bounds(3);
        for (int k = 0; k < 3; ++k) {
            bounds[size_t(k)].at = int32_t(x[size_t(k) + 3].at);
            bounds[size_t(k)].end = int32_t(x[size_t(k) + 3].end);
        }
        caseLists_.push_back(std::move(bounds));
        f.cases = caseLists_.back().data();
        f.code = kIForValue;
        f.n = uint8_t(x[0].value);
        f.type = uint8_t(x[1].value);
        f.a = index16(x[2]);
        return true;
    };
    in.next = int32_t(d.end);
    if (d.code != kOpKeyword) {
        switch (d.code) {
            case kOpAssign:
            case kOpAssignLocal:
                if (o.size() != 3 || !IsNumericType(uint8_t(o[0].value)) || !expression(o[2], in.value)) return false;
                in.code = uint8_t((d.code == kOpAssign ? kIAssignGlobal : kIAssignLocal) + o[0].value - kByte);
                in.a = index16(o[1]);
                keepShort();
                return true;
            case kOpAssignParam:
                if (o.size() != 3 || !IsNumericType(uint8_t(o[0].value)) || !expression(o[2], in.value)) return false;
                in.code = kIAssignParam;
                in.type = uint8_t(o[0].value);
                in.a = o[1].value;
                keepShort();
                return true;
            case kOpAssignElement: {
                // type, array, count, the subscripts, the value
                if (o.size() < 4 || !IsNumericType(uint8_t(o[0].value))) return false;
                const int count = o[2].value;
                if (count < 1 || count > kMaxDims || o.size() != size_t(count) + 4) return false;
                NExpr subs;
                int32_t end;
                if (!DecodeSubscripts(code, size, int32_t(o[3].at), count, subs, end) || end != int32_t(o[3 + count].at))
                    return false;
                if (!expression(o[3 + size_t(count)], in.value)) return false;
                if (count == 1) in.index = ShortForm(subs);
                exprs_.push_back(std::move(subs));
                in.subscripts = &exprs_.back();
                keepShort();
                in.code = uint8_t(kIAssignElement + o[0].value - kByte);
                in.a = index16(o[1]);
                in.n = uint8_t(count);
                return true;
            }
            case kOpSetResult:
                if (o.size() != 1 || !expression(o[0], in.value)) return false;
                in.code = kISetResult;
                keepShort();
                return true;
            case kOpEndProc:
                in.code = kIEndProc;
                return true;
            default: return false;
        }
    }
    switch (d.sub) {
        case kSubJump:
        case kSubNext:
        case kSubExitFor:
        case kSubGosub:
            if (o.size() != 1 || !distance(o[0])) return false;
            in.code = d.sub == kSubJump ? kIJump : d.sub == kSubNext ? kINextFirst : d.sub == kSubExitFor ? kIExitFor : kIGosub;
            return true;
        case kSubReturn:
            in.code = kIReturn;
            return true;
        case kSubEndSelect:
            in.code = kIEndSelect;
            return true;
        case kSubJumpIfFalse:
            if (o.size() != 2 || !expression(o[0], in.value) || !distance(o[1])) return false;
            in.code = kIJumpIfFalse;
            keepShort();
            if (in.quick.form == kQTwo && in.quick.op == kNCompare && in.quick.right.kind == kQLiteral) {
                switch (in.quick.token) {
                    case kTokEq: in.code = kIJumpUnlessEq; break;
                    case kTokNe: in.code = kIJumpUnlessNe; break;
                    case kTokGt: in.code = kIJumpUnlessGt; break;
                    case kTokLt: in.code = kIJumpUnlessLt; break;
                    case kTokGe: in.code = kIJumpUnlessGe; break;
                    case kTokLe: in.code = kIJumpUnlessLe; break;
                    default: break;
                }
            }
            return true;
        case kSubFor:
            // scope, counter type, counter, start, limit, step, the distance past NEXT
            if (o.size() != 7 || !IsNumericType(uint8_t(o[1].value))) return false;
            if (!expression(o[3], in.value) || !expression(o[4], in.limit) || !expression(o[5], in.step))
                return ForByValue(o, in);
            if (!distance(o[6])) return false;
            in.code = kIFor;
            in.n = uint8_t(o[0].value);
            in.type = uint8_t(o[1].value);
            in.a = index16(o[2]);
            return true;
        case kSubSelect:
            if (o.size() != 2 || o[0].value >= kSelectLevels || o[1].part != Part::Expr) return false;
            in.n = uint8_t(o[0].value);
            if (expression(o[1], in.value)) {
                in.code = kISelect;
                keepShort();
            } else {
                in.code = kISelectValue;
                in.a = int32_t(o[1].at);
            }
            return true;
        case kSubCase: {
            // count, then (kind, E) or (kind, E, byte, E) items, then the distance
            if (o.size() < 2 || !distance(o.back())) return false;
            std::vector<CaseItem> items;
            bool numbers = true;
            for (size_t i = 1; i + 1 < o.size();) {
                CaseItem item;
                item.kind = uint8_t(o[i].value);
                if (i + 1 >= o.size() - 1 || o[i + 1].part != Part::Expr) return false;
                item.at = int32_t(o[i + 1].at);
                item.end = int32_t(o[i + 1].end);
                if (literalText(o[i + 1])) item.literal |= kCaseLiteral;
                if (numbers && !expression(o[i + 1], item.value)) numbers = false;
                i += 2;
                if (item.kind != kCaseEquals && item.kind != kCaseIs) {
                    if (i + 1 >= o.size() - 1 || o[i + 1].part != Part::Expr) return false;
                    item.upperAt = int32_t(o[i + 1].at);
                    item.upperEnd = int32_t(o[i + 1].end);
                    if (literalText(o[i + 1])) item.literal |= kCaseUpperLiteral;
                    if (numbers && !expression(o[i + 1], item.upper)) numbers = false;
                    i += 2;
                }
                items.push_back(item);
            }
            if (items.size() > 255) return false;
            caseLists_.push_back(std::move(items));
            in.cases = caseLists_.back().data();
            in.count = uint8_t(caseLists_.back().size());
            in.n = uint8_t(o[0].value);
            in.code = numbers ? kICase : kICaseValue;
            return true;
        }
        case kSubCall: {
            // count, address, one (marker, E) per value argument
            if (o.size() < 2 || o.size() != size_t(o[0].value) * 2 + 2) return false;
            std::vector<const NExpr*> args;
            for (size_t i = 2; i < o.size(); i += 2) {
                const uint8_t marker = uint8_t(o[i].value);
                const NExpr* e = nullptr;
                if (marker > kLastValueMarker || marker == kVariant || !expression(o[i + 1], e)) return false;
                args.push_back(e);
            }
            // A block after the call runs as part of it: left to the routine.
            if (d.end < size_t(size) && code[d.end] == kCallContinuation) return false;
            argLists_.push_back(std::move(args));
            in.args = argLists_.back().data();
            in.count = uint8_t(o[0].value);
            in.a = o[1].value;
            in.code = kICall;
            return true;
        }
        default: return false;
    }
}

} // namespace tarn
