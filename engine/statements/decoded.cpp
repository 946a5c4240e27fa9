#include "engine/statements/decoded.h"

#include "engine/codes/format.h"
#include "engine/codes/layout.h"
#include "engine/codes/opcodes.h"
#include "engine/codes/operands.h"
#include "engine/codes/tokens.h"
#include "engine/codes/types.h"
#include "engine/runtime.h"
#include "engine/statements/call_args.h"
#include "engine/state/frames.h"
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
    if (op.code == kNParam || op.code == kNFrameParam) {
        v.kind = op.type == kSingle || op.type == kDouble ? kQParamAsIs : kQParam;
        v.type = op.type;
        v.index = op.a;
        return true;
    }
    return false;
}

// A parameter read as it is, from a slot of the procedure's own frame.
bool OwnFrameParam(const QuickValue& v) {
    return v.kind == kQParamAsIs && v.index >= 0 && v.index < kSlotsPerFrame;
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
    if (ops.size() == 2 && ops[0].code >= kNFrameParamAddLit && ops[0].code <= kNFrameParamDivLit) {
        // A parameter with a literal under + - * /.
        q.left.kind = kQParamAsIs;
        q.left.type = ops[0].type;
        q.left.index = ops[0].a;
        q.right.kind = kQLiteral;
        q.right.value = ops[0].value;
        q.op = uint8_t(kNAdd + (ops[0].code - kNFrameParamAddLit));
        q.token = ops[0].token;
        q.form = kQTwo;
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


// An expression that is one text literal: LIT, its type, length and text,
// and the end byte.
bool LiteralText(const uint8_t* code, int32_t at, int32_t end) {
    if (end - at < 5 || code[at] != kTokLit || code[at + 1] != kString) return false;
    const int32_t n = int32_t(code[at + 2]) | int32_t(code[at + 3]) << 8;
    return at + 4 + n + 1 == end && code[end - 1] == kTokEnd;
}

// The fields of a control statement read as its routine reads them. A
// fixed-size field cut short by the image's end reads as the bytes there
// and zeros, the position then at the end; an expression at the end
// evaluates to nothing and ends there. An expression that does not decode
// ends where its evaluation stops, which only running it tells: it gets the
// end -1 and nothing after it is read (open is false).
struct AsRead {
    const uint8_t* code;
    int32_t size;
    int32_t pos;
    bool open = true;

    uint32_t Fixed(int n) {
        uint32_t v = 0;
        for (int k = 0; k < n && int64_t(pos) + k < size; ++k) v |= uint32_t(code[pos + k]) << (8 * k);
        pos = int64_t(pos) + n <= size ? pos + n : size;
        return v;
    }
    void Expr(int32_t& at, int32_t& end) {
        at = pos;
        if (pos >= size) {
            end = size;
            return;
        }
        size_t next = 0;
        if (!SkipExpression(CodeSpan{code, 0, size_t(size)}, size_t(pos), &next, nullptr, nullptr)) {
            end = -1;
            open = false;
            return;
        }
        pos = end = int32_t(next);
    }
    // A jump distance: where the statement goes on, and where it jumps to
    // (an offset before the image is kept: the jump fails when taken).
    void Distance(Instr& in) {
        const int32_t d = int32_t(Fixed(4));
        const int64_t target = int64_t(pos) + d;
        in.next = pos;
        in.target = target > size ? size : int32_t(target);
    }
    // CASE items up to `count` expressions, `read` of them read already, the
    // first the upper bound of a range when `upper`: as long as the image
    // has bytes and the ends are known.
    void CaseItems(int count, int read, bool upper, std::vector<CaseItem>& items) {
        if (upper) {
            CaseItem item;
            item.literal = kCaseRest;
            Fixed(1);  // not used
            Expr(item.upperAt, item.upperEnd);
            ++read;
            items.push_back(item);
        }
        while (open && read < count && pos < size) {
            CaseItem item;
            item.kind = uint8_t(Fixed(1));
            Expr(item.at, item.end);
            ++read;
            if (item.end >= 0 && LiteralText(code, item.at, item.end)) item.literal |= kCaseLiteral;
            if (open && item.kind != kCaseEquals && item.kind != kCaseIs) {
                Fixed(1);  // not used
                Expr(item.upperAt, item.upperEnd);
                ++read;
                if (item.upperEnd >= 0 && LiteralText(code, item.upperAt, item.upperEnd))
                    item.literal |= kCaseUpperLiteral;
            }
            items.push_back(item);
        }
    }
};

// One field of a control statement's row, read as its routine reads it.
struct Field {
    Form form;
    int32_t value = 0;
    int32_t at = 0, end = 0;
};

// The words of a sub-opcode's row from word `first` on: fixed fields,
// expressions, CASE items (into `items`) and distances (into `in`), until
// the row ends or an expression's end is not known.
void ReadWords(AsRead& r, uint8_t sub, size_t first, std::vector<Field>& fields, std::vector<CaseItem>* items,
               Instr& in) {
    const StatementInfo* row = FindSubOpcode(sub);
    const std::vector<std::string_view> words = LayoutWords(row ? row->layout : nullptr);
    for (size_t k = first; k < words.size() && r.open; ++k) {
        Field f;
        f.form = FormOfWord(words[k]);
        f.at = r.pos;
        switch (f.form) {
            case Form::U8: f.value = int32_t(r.Fixed(1)); break;
            case Form::U16: f.value = int32_t(r.Fixed(2)); break;
            case Form::O32: r.Distance(in); break;
            case Form::Expr: r.Expr(f.at, f.end); break;
            case Form::CaseItems:
                f.value = int32_t(r.Fixed(1));
                if (items) r.CaseItems(f.value, 0, false, *items);
                break;
            default: r.open = false; continue;  // no control statement's row has other words
        }
        if (f.form != Form::Expr) f.end = r.pos;
        fields.push_back(f);
    }
}

// The sub-opcodes of the control statements.
bool IsControlStatement(uint8_t sub) {
    switch (sub) {
        case kSubJumpIfFalse:
        case kSubJump:
        case kSubFor:
        case kSubNext:
        case kSubExitFor:
        case kSubGosub:
        case kSubReturn:
        case kSubSelect:
        case kSubCase:
        case kSubEndSelect: return true;
        default: return false;
    }
}

} // namespace

Instr* DecodedCode::KeepTail(uint64_t key, Instr&& tail) {
    instrs_.push_back(std::move(tail));
    Instr* p = &instrs_.back();
    tails_.emplace(key, p);
    return p;
}

// Keys of the rests of statements: the offset, what is read there and how far.
namespace {
enum : uint64_t { kTailFor = 1, kTailCase = 2, kTailJump = 3 };
uint64_t TailKey(int32_t at, uint64_t kind, int count, int read, bool upper) {
    return uint64_t(uint32_t(at)) << 24 | kind << 20 | uint64_t(count) << 12 | uint64_t(read) << 4 | (upper ? 1 : 0);
}
} // namespace

Instr* DecodedCode::ForTail(const Runtime& rt, int32_t at, int bound) {
    const uint64_t key = TailKey(at, kTailFor, 0, bound, false);
    if (auto it = tails_.find(key); it != tails_.end()) return it->second;
    Instr tail;
    tail.at = at;
    tail.code = kIForValue;
    AsRead r{rt.code, rt.size, at};
    std::vector<Field> fields;
    // The row: scope, counter type, counter, start, limit, step, the distance.
    ReadWords(r, kSubFor, size_t(3 + bound), fields, nullptr, tail);
    std::vector<CaseItem> bounds;
    for (const Field& f : fields) {
        if (f.form != Form::Expr) continue;
        CaseItem b;
        b.at = f.at;
        b.end = f.end;
        bounds.push_back(b);
    }
    caseLists_.push_back(std::move(bounds));
    tail.cases = caseLists_.back().data();
    tail.count = uint8_t(bound);
    return KeepTail(key, std::move(tail));
}

Instr* DecodedCode::CaseTail(const Runtime& rt, int32_t at, int count, int read, bool upper) {
    const uint64_t key = TailKey(at, kTailCase, count, read, upper);
    if (auto it = tails_.find(key); it != tails_.end()) return it->second;
    Instr tail;
    tail.at = at;
    tail.code = kICaseValue;
    AsRead r{rt.code, rt.size, at};
    std::vector<CaseItem> items;
    r.CaseItems(count, read, upper, items);
    if (r.open) r.Distance(tail);
    caseLists_.push_back(std::move(items));
    tail.cases = caseLists_.back().data();
    tail.count = uint8_t(caseLists_.back().size());
    tail.n = uint8_t(count);
    return KeepTail(key, std::move(tail));
}

Instr* DecodedCode::JumpTail(const Runtime& rt, int32_t at) {
    const uint64_t key = TailKey(at, kTailJump, 0, 0, false);
    if (auto it = tails_.find(key); it != tails_.end()) return it->second;
    Instr tail;
    tail.at = at;
    tail.code = kIJumpIfFalseValue;
    AsRead r{rt.code, rt.size, at};
    std::vector<Field> fields;
    ReadWords(r, kSubJumpIfFalse, 1, fields, nullptr, tail);  // the distance after the value
    return KeepTail(key, std::move(tail));
}

bool DecodedCode::ControlAsRead(const Runtime& rt, Instr& in, uint8_t sub) {
    const int32_t at = in.at;
    in = Instr{};
    in.at = at;
    AsRead r{rt.code, rt.size, at + 2};
    std::vector<Field> f;
    std::vector<CaseItem> items;
    ReadWords(r, sub, 0, f, &items, in);
    auto bound = [&](size_t k) {
        CaseItem b;
        b.at = f[k].at;
        b.end = f[k].end;
        return b;
    };
    switch (sub) {
        case kSubJump: in.code = kIJump; return true;
        case kSubNext: in.code = kINextFirst; return true;
        case kSubExitFor: in.code = kIExitFor; return true;
        case kSubGosub: in.code = kIGosub; return true;
        case kSubReturn: in.code = kIReturn; return true;
        case kSubEndSelect: in.code = kIEndSelect; return true;
        case kSubJumpIfFalse:
            // the value, the distance
            in.code = kIJumpIfFalseValue;
            in.a = f[0].at;
            in.b = f[0].end;
            return true;
        case kSubFor: {
            // scope, counter type, counter, start, limit, step, the distance
            std::vector<CaseItem> bounds;
            for (size_t k = 3; k < f.size() && k < 6; ++k) bounds.push_back(bound(k));
            caseLists_.push_back(std::move(bounds));
            in.cases = caseLists_.back().data();
            in.code = kIForValue;
            in.n = uint8_t(f[0].value);
            in.type = uint8_t(f[1].value);
            in.a = int32_t(int16_t(uint16_t(f[2].value)));
            return true;
        }
        case kSubSelect:
            // the level (checked when run), the value
            in.code = kISelectValue;
            in.n = uint8_t(f[0].value);
            in.a = f[1].at;
            return true;
        case kSubCase:
            // the count, the items, the distance
            caseLists_.push_back(std::move(items));
            in.cases = caseLists_.back().data();
            in.count = uint8_t(caseLists_.back().size());
            in.n = uint8_t(f[0].value);
            in.code = kICaseValue;
            return true;
        default: return false;
    }
}

void DecodedCode::Clear() {
    index_.clear();
    for (Instr*& recent : recent_) recent = nullptr;
    instrs_.clear();
    exprs_.clear();
    argLists_.clear();
    caseLists_.clear();
    keywordCodes_.clear();
    callArgs_.clear();
    tails_.clear();
    objectCodes.clear();
    recordCodes.clear();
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
    if (at < 0) {
        in.code = kIJumpOutside;  // only a jump's target lies there
    } else if (at >= size) {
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
    // Control statements are always decoded: typed below when their bytes
    // decode whole and their expressions are numbers only, else as their
    // routines read them.
    const bool control = op == kOpKeyword && IsControlStatement(code[in.at + 1]);
    auto asRead = [&] { return ControlAsRead(rt, in, code[in.at + 1]); };
    Decoded& d = scratch_;
    if (!DecodeStatement(CodeSpan{code, 0, size_t(size)}, size_t(in.at), &d) || d.statement == nullptr)
        return control && asRead();
    // The keyword statements of the long tail: run by their family's
    // routine, which takes its expressions' codes from the instruction.
    if (op == kOpKeyword) {
        if (const KeywordRoutine routine = KeywordRoutineOf(d.sub)) {
            KeywordCode k;
            k.routine = routine;
            for (const Operand& x : d.operands)
                if (x.part == Part::Expr) k.exprs.push_back(KeywordOperand{int32_t(x.at), nullptr});
            keywordCodes_.push_back(std::move(k));
            in.keyword = &keywordCodes_.back();
            in.code = kIKeyword;
            in.n = d.sub;
            in.next = -1;
            return true;
        }
    }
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
    // kept, and the jump fails when it is taken (kIJumpOutside).
    auto distance = [&](const Operand& x) {
        if (x.part != Part::Jump) return false;
        const int64_t target = int64_t(x.end) + x.value;
        in.target = target > size ? size : int32_t(target);
        return true;
    };
    auto index16 = [](const Operand& x) { return int32_t(int16_t(uint16_t(x.value))); };
    auto keepShort = [&] {
        if (in.value != nullptr) in.quick = ShortForm(*in.value);
    };
    // A store of a value of any kind: its target read here, its value found
    // at its offset when first run (value_stores.cpp).
    auto valueStore = [&](uint8_t form, uint8_t type, int32_t a, const Operand& value) {
        if (value.part != Part::Expr) return false;
        in.code = kIValueStore;
        in.form = form;
        in.type = type;
        in.a = a;
        in.b = int32_t(value.at);
        return true;
    };
    // An element store's subscripts (operands from `first`: the count, the
    // subscripts, the value), kept as numbers when they decode whole; the
    // value operand's index, or 0 when the operands are not laid out so.
    auto elementStore = [&](size_t first) -> size_t {
        if (o.size() <= first) return 0;
        const int count = o[first].value;
        const size_t k = size_t(count < 1 ? 1 : count);
        if (o.size() != first + 1 + k + 1) return 0;
        const size_t value = first + 1 + k;
        if (count >= 1 && count <= kMaxDims) {
            NExpr subs;
            int32_t end;
            if (DecodeSubscripts(code, size, int32_t(o[first + 1].at), count, subs, end) &&
                end == int32_t(o[value].at)) {
                exprs_.push_back(std::move(subs));
                in.subscripts = &exprs_.back();
                in.n = uint8_t(count);
            }
        }
        return value;
    };
    in.next = int32_t(d.end);
    if (d.code != kOpKeyword) {
        switch (d.code) {
            case kOpAssign:
            case kOpAssignLocal:
                if (o.size() != 3) return false;
                if (!IsNumericType(uint8_t(o[0].value)) || !expression(o[2], in.value))
                    return valueStore(d.code == kOpAssign ? kStoreGlobal : kStoreLocal, uint8_t(o[0].value),
                                      index16(o[1]), o[2]);
                in.code = uint8_t((d.code == kOpAssign ? kIAssignGlobal : kIAssignLocal) + o[0].value - kByte);
                in.a = index16(o[1]);
                keepShort();
                return true;
            case kOpAssignParam: {
                if (o.size() < 2) return false;
                const uint8_t kind = uint8_t(o[0].value);
                if (kind >= kArrayKindBase && kind <= kArrayKindBase + kVariant) {
                    const size_t value = elementStore(2);
                    if (value == 0) return false;
                    return valueStore(kStoreParamElement, uint8_t(kind - kArrayKindBase), o[1].value, o[value]);
                }
                if (o.size() != 3 || !(kind == kString || kind == kVariant || IsNumericType(kind))) return false;
                if (!IsNumericType(kind) || !expression(o[2], in.value))
                    return valueStore(kStoreParam, kind, o[1].value, o[2]);
                in.code = kIAssignParam;
                in.type = uint8_t(o[0].value);
                in.a = o[1].value;
                keepShort();
                return true;
            }
            case kOpAssignElement: {
                // type, array, count, the subscripts, the value
                if (o.size() < 4 || o[0].value > kVariant) return false;
                auto typed = [&] {
                    if (!IsNumericType(uint8_t(o[0].value))) return false;
                    const int count = o[2].value;
                    if (count < 1 || count > kMaxDims || o.size() != size_t(count) + 4) return false;
                    NExpr subs;
                    int32_t end;
                    if (!DecodeSubscripts(code, size, int32_t(o[3].at), count, subs, end) ||
                        end != int32_t(o[3 + count].at))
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
                };
                if (typed()) return true;
                const size_t value = elementStore(2);
                if (value == 0) return false;
                return valueStore(kStoreElement, uint8_t(o[0].value), index16(o[1]), o[value]);
            }
            case kOpSetResult:
                if (o.size() != 1) return false;
                if (!expression(o[0], in.value)) return valueStore(kStoreResult, 0, 0, o[0]);
                in.code = kISetResult;
                keepShort();
                if (in.quick.form == kQOne && OwnFrameParam(in.quick.left)) in.code = kISetResultParam;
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
            if (o.size() != 1 || !distance(o[0])) return asRead();
            in.code = d.sub == kSubJump ? kIJump : d.sub == kSubNext ? kINextFirst : d.sub == kSubExitFor ? kIExitFor : kIGosub;
            return true;
        case kSubReturn:
            in.code = kIReturn;
            return true;
        case kSubExitProc:
            in.code = kIExitProc;
            return true;
        case kSubEnd:
            in.code = kIEnd;
            in.next = -1;
            return true;
        case kSubEndSelect:
            in.code = kIEndSelect;
            return true;
        case kSubJumpIfFalse:
            if (o.size() != 2 || !expression(o[0], in.value) || !distance(o[1])) return asRead();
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
                if (in.code != kIJumpIfFalse && OwnFrameParam(in.quick.left))
                    in.code = uint8_t(in.code - kIJumpUnlessEq + kIJumpUnlessEqParam);
            }
            return true;
        case kSubFor:
            // scope, counter type, counter, start, limit, step, the distance past NEXT
            if (o.size() != 7 || !IsNumericType(uint8_t(o[1].value))) return asRead();
            if (!expression(o[3], in.value) || !expression(o[4], in.limit) || !expression(o[5], in.step))
                return asRead();
            if (!distance(o[6])) return asRead();
            in.code = kIFor;
            in.n = uint8_t(o[0].value);
            in.type = uint8_t(o[1].value);
            in.a = index16(o[2]);
            return true;
        case kSubSelect:
            if (o.size() != 2 || o[0].value >= kSelectLevels || o[1].part != Part::Expr || !expression(o[1], in.value))
                return asRead();
            in.n = uint8_t(o[0].value);
            in.code = kISelect;
            keepShort();
            return true;
        case kSubCase: {
            // count, then (kind, E) or (kind, E, byte, E) items, then the distance
            if (o.size() < 2 || !distance(o.back())) return asRead();
            std::vector<CaseItem> items;
            for (size_t i = 1; i + 1 < o.size();) {
                CaseItem item;
                item.kind = uint8_t(o[i].value);
                if (i + 1 >= o.size() - 1 || !expression(o[i + 1], item.value)) return asRead();
                i += 2;
                if (item.kind != kCaseEquals && item.kind != kCaseIs) {
                    if (i + 1 >= o.size() - 1 || !expression(o[i + 1], item.upper)) return asRead();
                    i += 2;
                }
                items.push_back(item);
            }
            if (items.size() > 255) return asRead();
            caseLists_.push_back(std::move(items));
            in.cases = caseLists_.back().data();
            in.count = uint8_t(caseLists_.back().size());
            in.n = uint8_t(o[0].value);
            in.code = kICase;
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
