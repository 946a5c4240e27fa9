#include "engine/statements/decoded.h"

#include "engine/codes/opcodes.h"
#include "engine/codes/types.h"
#include "engine/runtime.h"
#include "engine/statements/statements.h"

#include <cstring>
#include <string>

namespace tarn {

namespace {

// Bounded reads of statement operands: false when the bytes are not there.
struct Reader {
    const uint8_t* code;
    int32_t size;
    int32_t p;
    template <typename T>
    bool Read(T& out) {
        if (p < 0 || int64_t(p) + int64_t(sizeof(T)) > size) return false;
        std::memcpy(&out, code + p, sizeof(T));
        p += int32_t(sizeof(T));
        return true;
    }
};

} // namespace

void DecodedCode::Clear() {
    index_.clear();
    for (Instr*& recent : recent_) recent = nullptr;
    instrs_.clear();
    exprs_.clear();
}

Instr* DecodedCode::Decode(const Runtime& rt, int32_t at) {
    Instr in;
    in.at = at;
    const uint8_t* code = rt.code;
    const int32_t size = rt.size;
    if (at < 0 || at >= size) {
        in.code = kIStop;
    } else if (at + 1 >= size) {
        in.code = kIStopAfterByte;
    } else {
        // A numeric expression at r.p, kept when it decodes whole.
        auto expression = [&](Reader& r, const NExpr*& out) {
            NExpr e;
            if (!DecodeNumbers(code, size, r.p, e, r.p)) return false;
            exprs_.push_back(std::move(e));
            out = &exprs_.back();
            return true;
        };
        // A jump distance read at r.p, relative to the position after it.
        auto distance = [&](Reader& r) {
            int32_t d;
            if (!r.Read(d)) return false;
            const int64_t target = int64_t(r.p) + d;
            if (target < 0) return false;  // the routine reports it when the jump is taken
            in.target = target > size ? size : int32_t(target);
            return true;
        };
        Reader r{code, size, at + 1};
        uint8_t op = code[at];
        bool typed = false;
        switch (op) {
            case kOpAssign:
            case kOpAssignLocal: {
                uint8_t type;
                int16_t index;
                if (!r.Read(type) || !r.Read(index) || !IsNumericType(type)) break;
                if (!expression(r, in.value)) break;
                in.code = uint8_t((op == kOpAssign ? kIAssignGlobal : kIAssignLocal) + type - kByte);
                in.a = index;
                typed = true;
                break;
            }
            case kOpAssignParam: {
                uint8_t kind, slot;
                if (!r.Read(kind) || !r.Read(slot)) break;
                if (kind == kRecordKind) {
                    // A field store through a record parameter.
                    auto keep = [&](NExpr&& e) {
                        exprs_.push_back(std::move(e));
                        return &exprs_.back();
                    };
                    typed = DecodeRecordStatement(code, size, at, in, keep);
                    in.code = kIRecord;
                    r.p = in.next;
                    break;
                }
                if (!IsNumericType(kind)) break;
                if (!expression(r, in.value)) break;
                in.code = kIAssignParam;
                in.type = kind;
                in.a = slot;
                typed = true;
                break;
            }
            case kOpAssignElement: {
                uint8_t type, count;
                int16_t arrayNo;
                if (!r.Read(type) || !r.Read(arrayNo) || !r.Read(count) || !IsNumericType(type)) break;
                if (count < 1 || count > kMaxDims) break;
                NExpr subs;
                if (!DecodeSubscripts(code, size, r.p, count, subs, r.p)) break;
                if (!expression(r, in.value)) break;
                exprs_.push_back(std::move(subs));
                in.subscripts = &exprs_.back();
                in.code = uint8_t(kIAssignElement + type - kByte);
                in.a = arrayNo;
                in.n = count;
                typed = true;
                break;
            }
            case kOpSetResult:
                if (!expression(r, in.value)) break;
                in.code = kISetResult;
                typed = true;
                break;
            case kOpEndProc:
                in.code = kIEndProc;
                typed = true;
                break;
            case kOpKeyword: {
                uint8_t sub;
                if (!r.Read(sub)) break;
                if (sub == kSubJump) {
                    if (!distance(r)) break;
                    in.code = kIJump;
                    typed = true;
                } else if (sub == kSubNext) {
                    if (!distance(r)) break;
                    in.code = kINext;
                    typed = true;
                } else if (sub == kSubJumpIfFalse) {
                    if (!expression(r, in.value) || !distance(r)) break;
                    in.code = kIJumpIfFalse;
                    typed = true;
                }
                break;
            }
            case kOpAssignField:
            case kOpAssignElementField:
            case kOpCopyRecord:
            case kOpCopyRecordElement: {
                auto keep = [&](NExpr&& e) {
                    exprs_.push_back(std::move(e));
                    return &exprs_.back();
                };
                typed = DecodeRecordStatement(code, size, at, in, keep);
                in.code = kIRecord;
                r.p = in.next;
                break;
            }
            default: break;
        }
        if (typed) {
            in.next = r.p;
        } else {
            in = Instr{};
            in.at = at;
            in.code = kIGeneric;
            in.next = -1;
        }
    }
    instrs_.push_back(in);
    Instr* p = &instrs_.back();
    index_.emplace(at, p);
    return p;
}

} // namespace tarn
