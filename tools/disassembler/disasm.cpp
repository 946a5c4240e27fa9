#include "tools/disassembler/disasm.h"

#include "engine/codes/builtins.h"
#include "engine/codes/classes.h"
#include "engine/codes/layout.h"
#include "engine/codes/line_table.h"
#include "engine/codes/opcodes.h"
#include "engine/codes/tokens.h"
#include "engine/codes/types.h"
#include "tools/imagewriter/imagewriter.h"

#include <cmath>
#include <cstdio>
#include <fstream>
#include <optional>
#include <cstring>
#include <sstream>
#include <string_view>

namespace tarn::iw {
namespace {

struct DecodeError {
    size_t at;
    std::string message;
};

std::string Hex(size_t v, int width = 6) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%0*zX", width, v);
    return buf;
}

std::string Num(double v) {
    char buf[64];
    // the range comes first: converting a number beyond long long is undefined
    if (v > -1e15 && v < 1e15 && v == static_cast<double>(static_cast<long long>(v)) && !(v == 0 && std::signbit(v))) {
        std::snprintf(buf, sizeof buf, "%lld", static_cast<long long>(v));
        return buf;
    }
    std::snprintf(buf, sizeof buf, "%.17g", v);
    // prefer the shortest text that reads back the same
    for (int prec = 1; prec <= 17; ++prec) {
        char b2[64];
        std::snprintf(b2, sizeof b2, "%.*g", prec, v);
        if (std::strtod(b2, nullptr) == v) return b2;
    }
    return buf;
}

std::string Quote(std::string_view s) {
    std::string out = "\"";
    for (unsigned char c : s) {
        if (c == '"') out += "\"\"";
        else if (c >= 32 && c < 127) out += static_cast<char>(c);
        else {
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\x%02X", c);
            out += buf;
        }
    }
    return out + "\"";
}

std::string TypeName(uint8_t t) {
    if (t < kTypeCount) return kTypes[t].name;
    if (t >= kArrayKindBase && t <= kArrayKindBase + 9) return TypeName(t - kArrayKindBase) + "()";
    if (t == kRecordKind) return "RECORD";
    if (t >= kFirstClassCode) {
        if (const ClassInfo* c = FindClass(t)) return c->sourceName;
        return "CLASS" + std::to_string(t);
    }
    return "KIND" + std::to_string(t);
}

// Reads one region of the image [pos, end).
class Reader {
public:
    Reader(const std::vector<uint8_t>& b, size_t pos, size_t end) : b_(b), pos_(pos), end_(end) {}
    size_t pos() const { return pos_; }
    void set(size_t p) { pos_ = p; }
    bool atEnd() const { return pos_ >= end_; }
    size_t end() const { return end_; }

    uint8_t U8() {
        need(1);
        return b_[pos_++];
    }
    uint8_t Peek() {
        need(1);
        return b_[pos_];
    }
    uint16_t U16() {
        need(2);
        uint16_t v = static_cast<uint16_t>(b_[pos_] | (b_[pos_ + 1] << 8));
        pos_ += 2;
        return v;
    }
    int16_t I16() { return static_cast<int16_t>(U16()); }
    uint32_t U32() {
        need(4);
        uint32_t v = 0;
        for (int i = 0; i < 4; ++i) v |= static_cast<uint32_t>(b_[pos_ + i]) << (8 * i);
        pos_ += 4;
        return v;
    }
    int32_t I32() { return static_cast<int32_t>(U32()); }
    float F32() {
        uint32_t u = U32();
        float f;
        std::memcpy(&f, &u, 4);
        return f;
    }
    double F64() {
        need(8);
        uint64_t u = 0;
        for (int i = 0; i < 8; ++i) u |= static_cast<uint64_t>(b_[pos_ + i]) << (8 * i);
        pos_ += 8;
        double d;
        std::memcpy(&d, &u, 8);
        return d;
    }
    std::string Str(size_t n) {
        need(n);
        std::string s(reinterpret_cast<const char*>(b_.data() + pos_), n);
        pos_ += n;
        return s;
    }
    [[noreturn]] void Fail(const std::string& msg) const { throw DecodeError{pos_, msg}; }

private:
    void need(size_t n) const {
        if (pos_ + n > end_) throw DecodeError{pos_, "unexpected end of the stream"};
    }
    const std::vector<uint8_t>& b_;
    size_t pos_;
    size_t end_;
};

class Decoder {
public:
    explicit Decoder(Reader& r) : r_(r) {}

    // Expression stream up to and including its end byte.
    std::string Expr(int depth = 0) {
        if (depth > 64) r_.Fail("expressions nested too deeply");
        std::string out;
        auto add = [&](const std::string& s) {
            if (!out.empty()) out += ' ';
            out += s;
        };
        for (;;) {
            if (r_.atEnd()) {
                add("<end of image>");
                break;
            }
            const uint8_t tok = r_.U8();
            if (tok == kTokEnd) break;
            add(Token(tok, depth));
        }
        return "{" + out + "}";
    }

    std::string Subscripts(int depth) {
        const uint8_t n = r_.U8();
        const int k = n < 1 ? 1 : n;
        std::string out = "(";
        for (int i = 0; i < k; ++i) {
            if (i) out += ", ";
            out += Expr(depth + 1);
        }
        return out + ")";
    }

    // Repeated (separator, EXPR) ended by 0x0B.
    std::string List(int depth) {
        std::string out = "[";
        bool first = true;
        for (;;) {
            const uint8_t sep = r_.U8();
            if (sep == kEnd) break;
            if (!first) out += ", ";
            first = false;
            out += Expr(depth + 1);
        }
        return out + "]";
    }

    std::string DimList(int depth) {
        std::string out = "(";
        for (int dim = 0;; ++dim) {
            if (dim >= 8) r_.Fail("dimension list does not end");
            if (dim) out += ", ";
            out += Expr(depth + 1);
            if (r_.U8() == kBoundForm) out += " TO " + Expr(depth + 1);
            if (r_.U8() == kEnd) break;
        }
        return out + ")";
    }

    std::string Addr() { return "@" + std::to_string(r_.I32()); }

    std::string Off() {
        const int32_t d = r_.I32();
        const int64_t target = static_cast<int64_t>(r_.pos()) + d;
        return "->" + Hex(static_cast<size_t>(target < 0 ? 0 : target)) + (target < 0 ? "(negative!)" : "");
    }

    // Call arguments of CALL / CALLADDRESS / CALLFN / CALLFNI.
    std::string CallArgs(int argc, int depth) {
        std::string out = "(";
        for (int i = 0; i < argc; ++i) {
            if (i) out += ", ";
            const uint8_t m = r_.U8();
            if (m == kVariant || m >= kArrayKindBase) {
                const uint16_t idx = r_.U16();
                out += "REF " + TypeName(m);
                if (idx == kPassedOnRef) {
                    out += " passed-on slot " + std::to_string(r_.U8());
                } else {
                    out += "#" + std::to_string(idx);
                    if (m == kVariant || m >= kRecordKind) {
                        const uint8_t q = r_.U8();
                        if (q == 3 || q == 29 || q == 38) out += Subscripts(depth);
                    }
                }
            } else {
                out += Expr(depth + 1);
            }
        }
        return out + ")";
    }

    std::string DllOperands(bool withResultType, int depth) {
        const uint16_t ln = r_.U16();
        std::string lib = r_.Str(ln);
        const uint16_t rn = r_.U16();
        std::string fn = r_.Str(rn);
        uint8_t a = r_.U8();
        const int argc = a >= 201 ? 255 - a : a;
        std::string out = Quote(lib) + "." + Quote(fn);
        if (withResultType) out += " returns " + TypeName(r_.U8());
        out += " (";
        for (int i = 0; i < argc; ++i) {
            if (i) out += ", ";
            const uint8_t t = r_.U8();
            out += TypeName(t) + " ";
            if (t >= kFirstClassCode) {
                const uint16_t idx = r_.U16();
                out += idx == kPassedOnRef ? "slot " + std::to_string(r_.U8()) : "#" + std::to_string(idx);
            } else {
                out += Expr(depth + 1);
            }
        }
        return out + ")";
    }

    std::string Token(uint8_t tok, int depth) {
        switch (tok) {
        case kTokVar: {
            const uint8_t t = r_.U8();
            return "VAR " + TypeName(t) + "#" + std::to_string(r_.U16());
        }
        case kTokLocal: {
            const uint8_t t = r_.U8();
            return "LOCAL " + TypeName(t) + "#" + std::to_string(r_.U16());
        }
        case kTokLit: {
            const uint8_t t = r_.U8();
            switch (t) {
            case kString: return Quote(r_.Str(r_.U16()));
            case kByte: return Num(r_.U8());
            case kShort: return Num(r_.I16());
            case kInteger:
            case kLong: return Num(r_.I32());
            case kWord: return Num(r_.U16());
            case kSingle: return Num(r_.F32());
            case kDouble: return Num(r_.F64());
            default: return "LIT?" + std::to_string(t);
            }
        }
        case kTokElem: {
            const uint8_t t = r_.U8();
            const uint16_t a = r_.U16();
            return "ELEM " + TypeName(t) + "#" + std::to_string(a) + Subscripts(depth);
        }
        case kTokBuiltin: return Builtin(depth);
        case kTokParam: {
            const uint8_t k = r_.U8();
            const uint8_t slot = r_.U8();
            std::string out = "PARAM " + TypeName(k) + "@" + std::to_string(slot);
            if (k <= kDouble || k == kVariant) return out;
            if ((k >= kArrayKindBase && k <= kArrayKindBase + 7) || k == kArrayKindBase + 9)
                return out + Subscripts(depth);
            if (k == kRecordKind) {
                const uint8_t op = r_.U8();
                if (op == kTokField) {
                    const uint8_t ft = r_.U8();
                    const uint16_t fn = r_.U16();
                    out += ".field" + std::to_string(fn) + ":" + FieldType(ft);
                    if (ft >= 14 && ft <= 21) out += Subscripts(depth);
                    return out;
                }
                if (op == kTokRecSize) return out + ".SIZE";
                if (op == kTokRecAddr) return out + ".ADDR slot " + std::to_string(r_.U8());
                return out + ".op" + std::to_string(op);
            }
            return PropertyRead("PARAM", k, ClassName(k) + "@" + std::to_string(slot), depth);
        }
        case kTokProp:
        case kTokObjRef: {
            const uint8_t cls = r_.U8();
            const std::string ref = ObjectReference(tok, cls, depth);
            return PropertyRead(tok == kTokProp ? "PROP" : "OBJREF", cls, ref, depth);
        }
        case kTokCallFn:
        case kTokCallFnI: {
            const uint8_t rt = r_.U8();
            if (rt == 1 || rt >= 10) return std::string(tok == kTokCallFn ? "CALLFN" : "CALLFNI") + " bad-result-type " + std::to_string(rt);
            const uint8_t argc = r_.U8();
            std::string target = tok == kTokCallFn ? Addr() : Expr(depth + 1);
            return std::string(tok == kTokCallFn ? "CALLFN " : "CALLFNI ") + TypeName(rt) + " " + target + CallArgs(argc, depth);
        }
        case kTokCallFnV:
        case kTokCallFnIV: {
            const uint8_t rt = r_.U8();
            if (rt == 1 || rt >= 10) return std::string(tok == kTokCallFnV ? "CALLFNV" : "CALLFNIV") + " bad-result-type " + std::to_string(rt);
            r_.U8();
            std::string target = tok == kTokCallFnV ? Addr() : Expr(depth + 1);
            return std::string(tok == kTokCallFnV ? "CALLFNV " : "CALLFNIV ") + TypeName(rt) + " " + target + List(depth);
        }
        case kTokDllFn: {
            const uint8_t rt = r_.U8();
            if (rt == 1 || rt > 7) return "DLLFN bad-result-type " + std::to_string(rt);
            return "DLLFN " + TypeName(rt) + " " + DllOperands(true, depth);
        }
        case kTokField: {
            const uint16_t rec = r_.U16();
            const uint8_t one = r_.U8();
            if (one != 1) return "FIELD #" + std::to_string(rec) + " bad-marker " + std::to_string(one);
            const uint8_t ft = r_.U8();
            const uint16_t fn = r_.U16();
            std::string out = "FIELD REC#" + std::to_string(rec) + ".field" + std::to_string(fn) + ":" + FieldType(ft);
            if (ft >= 14 && ft <= 21) out += Subscripts(depth);
            return out;
        }
        case kTokElemField: {
            const uint16_t a = r_.U16();
            std::string subs = Subscripts(depth);
            const uint8_t ft = r_.U8();
            const uint16_t fn = r_.U16();
            std::string out = "ELEMFIELD REC()#" + std::to_string(a) + subs + ".field" + std::to_string(fn) + ":" + FieldType(ft);
            if (ft >= 14 && ft <= 21) out += Subscripts(depth);
            return out;
        }
        case kTokRecSize: {
            const uint8_t k = r_.U8();
            const uint16_t idx = r_.U16();
            if (k == kTokField) return "RECSIZE REC#" + std::to_string(idx);
            return "RECSIZE REC()#" + std::to_string(idx) + Subscripts(depth);
        }
        case kTokRecAddr: return "RECADDR REC#" + std::to_string(r_.U16());
        case kTokElemAddr: {
            const uint16_t a = r_.U16();
            return "ELEMADDR REC()#" + std::to_string(a) + Subscripts(depth);
        }
        default: break;
        }
        if (const TokenInfo* info = FindToken(tok)) return info->name;
        return "NOP" + std::to_string(tok);
    }

    static std::string FieldType(uint8_t ft) {
        if (ft >= 14 && ft <= 21) return TypeName(ft - kArrayKindBase) + "()";
        return TypeName(ft);
    }

    std::string Builtin(int depth) {
        const uint8_t code = r_.U8();
        const BuiltinInfo* info = FindBuiltin(code);
        if (!info) return "BUILTIN?" + std::to_string(code);
        std::string name = info->name;
        switch (code) {
        case kFnRnd: {
            const uint8_t b = r_.U8();
            if (b == kEnd) return name + "()";
            return name + "(" + Expr(depth + 1) + ")";
        }
        case kFnFmt: {
            std::string out = name + "(" + Expr(depth + 1);
            for (;;) {
                const uint8_t sep = r_.U8();
                if (sep == kEnd) break;
                out += ", " + Expr(depth + 1);
            }
            return out + ")";
        }
        case kFnLbound:
        case kFnUbound: {
            const uint8_t b = r_.U8();
            std::string arr;
            if (b == kTokParam) {
                const uint8_t slot = r_.U8();
                const uint8_t t = r_.U8();
                arr = "PARAM " + TypeName(t) + "()@" + std::to_string(slot);
            } else {
                const uint8_t t = r_.U8();
                arr = TypeName(t) + "()#" + std::to_string(r_.U16());
            }
            return name + "(" + arr + ", " + Expr(depth + 1) + ")";
        }
        case kFnInstr:
        case kFnLastPos: {  // always three operands (the two-argument form adds one)
            std::string out = name + "(" + Expr(depth + 1);
            out += ", " + Expr(depth + 1);
            return out + ", " + Expr(depth + 1) + ")";
        }
        case kFnFixedLen: return name + "(FIXEDSTRING#" + std::to_string(r_.U16()) + ")";
        case kFnVarKind: {
            const uint8_t b = r_.U8();
            if (b == 1) return name + "(VARIANT#" + std::to_string(r_.U16()) + ")";
            if (b == 3) {
                const uint16_t a = r_.U16();
                return name + "(VARIANT()#" + std::to_string(a) + Subscripts(depth) + ")";
            }
            if (b == kTokParam) {
                const uint8_t k = r_.U8();
                const uint8_t s = r_.U8();
                if (k == kVariant) return name + "(PARAM VARIANT@" + std::to_string(s) + ")";
                return name + "(PARAM " + TypeName(k) + "@" + std::to_string(s) + Subscripts(depth) + ")";
            }
            return name + "(?" + std::to_string(b) + ")";
        }
        case kFnAddrOf: {
            const uint8_t m = r_.U8();
            const uint16_t idx = r_.U16();
            const uint8_t t = r_.U8();
            if (m == kTokVar) return name + "(VAR " + TypeName(t) + "#" + std::to_string(idx) + ")";
            if (m == kTokLocal) return name + "(LOCAL " + TypeName(t) + "#" + std::to_string(idx) + ")";
            return name + "(ELEM " + TypeName(t) + "#" + std::to_string(idx) + Subscripts(depth) + ")";
        }
        case kFnResultValue: return name + (r_.U8() ? "(number)" : "(string)");
        case kFnCallbackAddr: {
            const std::string a = Addr();
            return name + "(" + a + ", " + std::to_string(r_.U8()) + ")";
        }
        default: break;
        }
        // Table-driven: one expression per argument letter.
        std::string out = name;
        std::string_view args = info->args;
        if (args.empty()) return out;
        if (args == "*") r_.Fail(std::string("no decoder for the operands of ") + info->name);
        out += "(";
        int n = 0;
        size_t i = 0;
        while (i < args.size()) {
            while (i < args.size() && args[i] == ' ') ++i;
            if (i >= args.size()) break;
            while (i < args.size() && args[i] != ' ') ++i;
            if (n++) out += ", ";
            out += Expr(depth + 1);
        }
        return out + ")";
    }

    // ------------------------------------------------------------ objects

    static std::string ClassName(uint8_t cls) {
        if (const ClassInfo* info = FindClass(cls)) return info->sourceName;
        return "CLASS" + std::to_string(cls);
    }

    // The class of an object statement or read; its table must exist.
    const ClassInfo& ClassFor(uint8_t cls) {
        const ClassInfo* info = FindClass(cls);
        if (!info) r_.Fail("class code " + std::to_string(cls) + " is not assigned");
        if (!info->Built()) r_.Fail(std::string("class ") + info->sourceName + " has no property table in this build");
        return *info;
    }

    static std::string PropertyLabel(const ClassInfo& cls, const PropertyInfo& p, uint8_t code) {
        const bool font = cls.code != kClsFont && code >= kFontCodeBase && code < kFontCodeBase + kFontCodeCount;
        return std::string(".") + (font ? "Font." : "") + p.Name() + "(" + std::to_string(code) + ")";
    }

    // Locator after a kind byte: a slot, a number, or an array number and subscripts.
    std::string Locator(uint8_t kind, uint8_t cls, int depth) {
        if (kind == kRefParameter) return "PARAM " + ClassName(cls) + "@" + std::to_string(r_.U8());
        const uint16_t n = r_.U16();
        if (kind != kRefElement) return ClassName(cls) + "#" + std::to_string(n);
        const ClassInfo* info = FindClass(cls);
        return ClassName(cls) + "()#" + std::to_string(n) + (info && info->hasArrays ? Subscripts(depth) : "");
    }

    // The object reference of opcode / token 8, 29 or 12 (after that byte).
    std::string ObjectReference(uint8_t form, uint8_t cls, int depth) {
        if (form == kOpAssignParam) return "PARAM " + ClassName(cls) + "@" + std::to_string(r_.U8());
        const uint16_t n = r_.U16();
        if (form == kOpObject) return ClassName(cls) + "#" + std::to_string(n);
        const ClassInfo* info = FindClass(cls);
        return ClassName(cls) + "()#" + std::to_string(n) + (info && info->hasArrays ? Subscripts(depth) : "");
    }

    // Property code and operands of an object statement, from the class table.
    std::string ObjectStatement(uint8_t cls, const std::string& ref) {
        const ClassInfo& info = ClassFor(cls);
        const uint8_t code = r_.U8();
        const PropertyInfo* p = FindProperty(info, code);
        if (!p || !p->IsStatement())
            r_.Fail(std::string("class ") + info.sourceName + " has no statement code " + std::to_string(code));
        std::string out = ref + PropertyLabel(info, *p, code);
        std::string_view layout = p->layout;
        for (const std::string_view f : LayoutWords(layout)) {
            if (f == "T" || f == "b") {
                r_.U8();
                continue;
            }
            out += ' ';
            if (f == "E") out += Expr();
            else if (f == "u8") out += std::to_string(r_.U8());
            else if (f == "H") out += Addr();
            else if (f == "O") {
                const uint8_t kind = r_.U8();
                const uint8_t c = r_.U8();
                out += Locator(kind, c, 0);
            } else if (f == "OI" || f == "OL") {
                std::string items;
                for (int n = 0;; ++n) {
                    const uint8_t c = r_.U8();
                    if (c == kEnd && f == "OL") break;
                    const uint8_t kind = r_.U8();
                    if (n) items += ", ";
                    items += Locator(kind, c, 0);
                    if (f == "OI") break;
                }
                out += f == "OL" ? "[" + items + "]" : items;
            } else if (f == "R") {
                const uint8_t c = r_.U8();
                const uint8_t kind = r_.U8();
                out += Locator(kind, c, 0);
            } else if (f == "PIC") {
                if (r_.U8() == 18) out += "RESOURCE " + std::to_string(r_.U8());
                else out += Expr();
            } else if (f == "VL") out += List(0);
            else if (f == "BR") {
                const uint8_t kind = r_.U8();
                out += Locator(kind, kClsButton, 0);
            } else if (f == "AR") {
                const uint8_t k = r_.U8();
                const uint8_t t = r_.U8();
                if (k == 3) out += TypeName(t) + "()#" + std::to_string(r_.U16());
                else out += "PARAM " + TypeName(t) + "()@" + std::to_string(r_.U8());
                out += Subscripts(0);
            } else if (f == "BA") {
                const uint16_t a = r_.U16();
                out += a == 0xFFFF ? "PARAM BYTE()@" + std::to_string(r_.U8()) : "BYTE()#" + std::to_string(a);
            } else if (f == "KR") {
                const uint8_t kind = r_.U8();
                out += kind == kRefParameter ? "PARAM@" + std::to_string(r_.U8()) : "#" + std::to_string(r_.U16());
            } else if (f == "AL") {
                out += List(0);
            } else if (f == "PV") {
                const uint8_t put = r_.U8();
                out += put == 1 ? "PUT " + Expr() : "CALL";
            } else if (f == "RF") {
                const uint8_t b = r_.U8();
                const uint16_t rec = r_.U16();
                if (b == kTokField) out += "REC#" + std::to_string(rec);
                else if (b == kTokElemField) out += "REC()#" + std::to_string(rec) + Subscripts(0);
                else return out + " (ends: record form " + std::to_string(b) + ")";
                const uint8_t fk = r_.U8();
                out += ".field" + std::to_string(r_.U16()) + ":" + FieldType(fk);
            } else {
                r_.Fail("unknown operand form in the class table");
            }
        }
        return out;
    }

    // Property code and arguments of a read, from the class table.
    std::string PropertyRead(const std::string& token, uint8_t cls, const std::string& ref, int depth) {
        const ClassInfo& info = ClassFor(cls);
        const uint8_t code = r_.U8();
        const PropertyInfo* p = FindProperty(info, code);
        if (!p || !p->IsRead())
            r_.Fail(std::string("class ") + info.sourceName + " has no read code " + std::to_string(code));
        std::string out = token + " " + ref + PropertyLabel(info, *p, code);
        std::string args;
        std::string_view layout = p->readArgs;
        for (const std::string_view f : LayoutWords(layout)) {
            if (f == "b") {
                r_.U8();
                continue;
            }
            if (!args.empty()) args += ", ";
            args += f == "u8" ? std::to_string(r_.U8()) : f == "AL" ? List(depth + 1) : Expr(depth + 1);
        }
        return args.empty() ? out : out + "(" + args + ")";
    }

    // One statement at the reader's position.
    std::string Statement() {
        const uint8_t op = r_.U8();
        if (op == kOpKeyword) {
            const uint8_t sub = r_.U8();
            const StatementInfo* info = FindSubOpcode(sub);
            if (!info) return "NOP(0 " + std::to_string(sub) + ")";
            if (sub == kSubRestore) return "RESTORE DATA+" + std::to_string(r_.I32());  // not a jump
            return std::string(info->name) + Operands(info, true, sub);
        }
        const StatementInfo* info = op < kOpcodeLimit ? FindOpcode(op) : nullptr;
        if (!info) return "NOP(" + std::to_string(op) + ")";
        return std::string(info->name) + Operands(info, false, op);
    }

    std::string Operands(const StatementInfo* info, bool keyword, uint8_t code) {
        std::string_view layout = info->layout;
        if (layout == "*") return " " + Special(keyword, code);
        std::string out;
        size_t i = 0;
        if (layout.rfind("u8 u16", 0) == 0) {
            // a type and an index: show them as one variable name
            const uint8_t t = r_.U8();
            const uint16_t idx = r_.U16();
            out = " " + TypeName(t) + (layout.find('S') != std::string_view::npos ? "()" : "") + "#" + std::to_string(idx);
            i = 6;
        }
        for (const std::string_view f : LayoutWords(layout.substr(i))) {
            out += ' ';
            if (f == "u8") out += std::to_string(r_.U8());
            else if (f == "u16") out += std::to_string(r_.U16());
            else if (f == "o32") out += Off();
            else if (f == "a32") out += Addr();
            else if (f == "E") out += Expr();
            else if (f == "S") out += Subscripts(0);
            else if (f == "P") out += r_.U8() == kEnd ? ";" : "<newline>";
            else if (f == "L") out += List(0);
            else if (f == "D") out += DimList(0);
            else r_.Fail("unknown layout field");
        }
        return out;
    }

    std::string RecordSource() {
        const uint8_t form = r_.U8();
        if (form == kOpAssignParam) return "from PARAM RECORD@" + std::to_string(r_.U8());
        if (form == kOpAssignField) return "from REC#" + std::to_string(r_.U16());
        const uint16_t a = r_.U16();
        return "from REC()#" + std::to_string(a) + Subscripts(0);
    }

    std::string FieldList() {
        std::string out = "{";
        for (int n = 0;; ++n) {
            const uint8_t k = r_.U8();
            if (k == kEnd) break;
            if (n > 1000) r_.Fail("field list does not end");
            if (n) out += ", ";
            if (k == 0) {
                std::string dims = DimList(0);
                const uint8_t ek = r_.U8();
                const uint16_t arr = r_.U16();
                out += TypeName(ek) + dims + " in array #" + std::to_string(arr);
                if (ek == kArrayKindBase + kFixedString) out += " length " + Expr();
            } else if (k == kFixedString) {
                out += "FIXEDSTRING*" + Expr();
            } else if (k >= 1 && k <= 7) {
                out += TypeName(k);
            } else {
                r_.Fail("unknown record field kind " + std::to_string(k));
            }
        }
        return out + "}";
    }

    std::string FieldStore(uint8_t kind, uint16_t field) {
        std::string out = ".field" + std::to_string(field) + ":" + FieldType(kind);
        if (kind >= 14 && kind <= 21) out += Subscripts(0);
        return out + " = " + Expr();
    }

    std::string Special(bool keyword, uint8_t code) {
        if (keyword) {
            switch (code) {
            case kSubDim: {
                const uint8_t keep = r_.U8();
                const uint8_t form = r_.U8();
                std::string out = "keep=" + std::to_string(keep);
                if (form == 1) {
                    const uint8_t t = r_.U8();
                    out += " " + TypeName(t) + "#" + std::to_string(r_.U16());
                    if (t == kFixedString) out += " length " + Expr();
                } else if (form == 3) {
                    std::string dims = DimList(0);
                    const uint8_t t = r_.U8();
                    out += " " + TypeName(t) + "()#" + std::to_string(r_.U16()) + dims;
                    if (t == kFixedString) out += " length " + Expr();
                } else {
                    out += " form " + std::to_string(form);
                }
                return out;
            }
            case kSubCall: {
                const uint8_t argc = r_.U8();
                const std::string a = Addr();
                return a + CallArgs(argc, 0);
            }
            case kSubCallAddress: {
                const uint8_t argc = r_.U8();
                const std::string a = Expr();
                return a + CallArgs(argc, 0);
            }
            case kSubCase: {
                const uint8_t count = r_.U8();
                std::string out = "[";
                int read = 0;
                while (read < count) {
                    if (read) out += ", ";
                    const uint8_t kind = r_.U8();
                    std::string e = Expr();
                    ++read;
                    if (kind == kCaseEquals) out += "= " + e;
                    else if (kind == kCaseIs) out += "IS " + e;
                    else {
                        r_.U8();
                        out += e + " TO " + Expr();
                        ++read;
                    }
                }
                return out + "] else " + Off();
            }
            case kSubColor: {
                const uint8_t m = r_.U8();
                if (m == kEnd) return "background " + Expr();
                std::string out = "foreground " + Expr();
                if (r_.U8() != kEnd) out += " background " + Expr();
                return out;
            }
            case kSubLocate: {
                std::string out;
                const uint8_t m1 = r_.U8();
                if (m1 != kEnd) {
                    out = "row " + Expr();
                    const uint8_t m2 = r_.U8();
                    if (m2 == kEnd) return out;
                    if (m2 == 2) return out + " size " + Expr();
                    out += " column " + Expr();
                    if (r_.U8() != kEnd) out += " size " + Expr();
                    return out;
                }
                const uint8_t m2 = r_.U8();
                if (m2 == kEnd) return "size " + Expr();
                out = "column " + Expr();
                if (r_.U8() != kEnd) out += " size " + Expr();
                return out;
            }
            case kSubRandomize: {
                if (r_.U8() == kEnd) return "(clock)";
                return Expr();
            }
            case kSubRedim: {
                r_.U8();
                std::string dims = DimList(0);
                const uint8_t keep = r_.U8();
                const uint8_t t = r_.U8();
                std::string out = (keep == kEnd ? "" : "PRESERVE ") + TypeName(t) + "()#" + std::to_string(r_.U16()) + dims;
                if (t == kFixedString) out += " length " + Expr();
                return out;
            }
            case kSubCallDll: return DllOperands(false, 0);
            case kSubCallDllFunction: return DllOperands(true, 0);
            default: break;
            }
            r_.Fail("no decoder for this statement");
        }
        switch (code) {
        case kOpAssignParam: {
            const uint8_t k = r_.U8();
            const uint8_t slot = r_.U8();
            std::string out = TypeName(k) + "@" + std::to_string(slot);
            if (k <= kDouble || k == kVariant) return out + " = " + Expr();
            if ((k >= kArrayKindBase && k <= kArrayKindBase + 7) || k == kArrayKindBase + 9) {
                out += Subscripts(0);
                return out + " = " + Expr();
            }
            if (k == kRecordKind) {
                const uint8_t a = r_.U8();
                const uint8_t b = r_.U8();
                if (a != kOpAssignField || b != 63) r_.Fail("record parameter store without 37 63");
                const uint8_t fk = r_.U8();
                const uint16_t fn = r_.U16();
                return out + FieldStore(fk, fn);
            }
            return ObjectStatement(k, "PARAM " + out);
        }
        case kOpObject:
        case kOpObjectElement: {
            const uint8_t cls = r_.U8();
            const std::string ref = ObjectReference(code, cls, 0);
            return ObjectStatement(cls, ref);
        }
        case kOpAssignField: {
            const uint8_t first = r_.U8();
            if (first == 0) {
                const uint8_t keep = r_.U8();
                const uint8_t form = r_.U8();
                std::string out = "DECLARE keep=" + std::to_string(keep);
                if (form == 1) {
                    out += " REC#" + std::to_string(r_.U16());
                } else {
                    std::string dims = DimList(0);
                    out += " REC()#" + std::to_string(r_.U16()) + dims;
                }
                return out + " " + FieldList();
            }
            if (first != 63) return "(ends: first byte " + std::to_string(first) + ")";
            const uint16_t rec = r_.U16();
            const uint8_t fk = r_.U8();
            const uint16_t fn = r_.U16();
            return "REC#" + std::to_string(rec) + FieldStore(fk, fn);
        }
        case kOpAssignElementField: {
            const uint8_t first = r_.U8();
            if (first != 63) return "(ends: first byte " + std::to_string(first) + ")";
            const uint16_t a = r_.U16();
            std::string subs = Subscripts(0);
            const uint8_t fk = r_.U8();
            const uint16_t fn = r_.U16();
            return "REC()#" + std::to_string(a) + subs + FieldStore(fk, fn);
        }
        case kOpCopyRecord: {
            const uint16_t rec = r_.U16();
            return "REC#" + std::to_string(rec) + " " + RecordSource();
        }
        case kOpCopyRecordElement: {
            const uint16_t a = r_.U16();
            std::string subs = Subscripts(0);
            return "REC()#" + std::to_string(a) + subs + " " + RecordSource();
        }
        default: break;
        }
        r_.Fail("no decoder for this statement");
    }

private:
    Reader& r_;
};

// Lists the statements of [start, end); returns the number of failures.
// The source files named by a line table, read when they are at hand.
class SourceTexts {
public:
    explicit SourceTexts(const LineTable& table) : lines_(table.files.size()), tried_(table.files.size()) {
        for (size_t i = 0; i < table.files.size(); ++i) names_.push_back(table.files[i]);
    }
    // The text of a line, without its line end, or "" when it is not at hand.
    std::string Line(size_t file, uint32_t line) {
        if (file >= lines_.size()) return {};
        if (!tried_[file]) {
            tried_[file] = true;
            Load(file);
        }
        return line >= 1 && line <= lines_[file].size() ? lines_[file][line - 1] : std::string();
    }

private:
    void Load(size_t file) {
        constexpr std::streamoff kLargest = std::streamoff(16) << 20;  // no source is this large
        std::ifstream in(names_[file], std::ios::binary | std::ios::ate);
        if (!in || in.tellg() > kLargest) return;
        in.seekg(0);
        std::string text;
        while (std::getline(in, text)) {
            if (!text.empty() && text.back() == '\r') text.pop_back();
            lines_[file].push_back(text);
        }
    }
    std::vector<std::string> names_;
    std::vector<std::vector<std::string>> lines_;
    std::vector<bool> tried_;
};

// The source place of a statement, and its source line when the file is at
// hand, when the image has a line table.
std::string SourceNote(const LineTable* lines, SourceTexts* texts, size_t at) {
    const LineEntry* e = lines ? lines->At(static_cast<uint32_t>(at)) : nullptr;
    if (!e) return {};
    std::string note = "    ; " + lines->FileOf(*e) + ":" + std::to_string(e->line) + ":" + std::to_string(e->column);
    if (!lines->ProcOf(*e).empty()) note += " in " + lines->ProcOf(*e);
    std::string text = texts->Line(e->file, e->line);
    const size_t first = text.find_first_not_of(" \t");
    if (first != std::string::npos) note += "  | " + text.substr(first);
    return note;
}

int ListStatements(const std::vector<uint8_t>& img, size_t start, size_t end, std::ostringstream& out,
                   const LineTable* lines, SourceTexts* texts) {
    Reader r(img, start, end);
    Decoder d(r);
    while (!r.atEnd()) {
        const size_t at = r.pos();
        try {
            std::string s = d.Statement();
            out << "  " << Hex(at) << "  " << s << SourceNote(lines, texts, at) << "\n";
        } catch (const DecodeError& e) {
            out << "  " << Hex(at) << "  !! decoding failed at " << Hex(e.at) << ": " << e.message
                << "; rest of this stream not listed\n";
            return 1;
        }
    }
    return 0;
}

} // namespace

std::string DisassembleExpression(const std::vector<uint8_t>& bytes, size_t* pos) {
    Reader r(bytes, *pos, bytes.size());
    Decoder d(r);
    try {
        std::string s = d.Expr();
        *pos = r.pos();
        return s;
    } catch (const DecodeError& e) {
        *pos = bytes.size();
        return "!! decoding failed at " + Hex(e.at) + ": " + e.message;
    }
}

DisasmResult Disassemble(const std::vector<uint8_t>& img) {
    DisasmResult result;
    std::ostringstream out;
    out << "image: " << img.size() << " bytes\n";
    struct Block {
        size_t bodyStart, bodyEnd;
        int32_t address;
    };
    std::vector<Block> procs;
    size_t pos = 0;
    size_t mainStart = img.size();
    size_t dataStart = 0, dataEnd = 0;
    bool haveData = false;
    auto read32 = [&](size_t at, int32_t* v) {
        if (at + 4 > img.size()) return false;
        uint32_t u = 0;
        for (int i = 0; i < 4; ++i) u |= static_cast<uint32_t>(img[at + i]) << (8 * i);
        *v = static_cast<int32_t>(u);
        return true;
    };

    out << "blocks:\n";
    // Procedure blocks.
    while (pos < img.size() && img[pos] == kTagProcedure) {
        int32_t len;
        if (!read32(pos + 1, &len)) {
            out << "  " << Hex(pos) << "  !! procedure block: length field cut off by the end of the image\n";
            ++result.problems;
            pos = img.size();
            break;
        }
        const size_t addr = pos + 1;
        out << "  " << Hex(pos) << "  procedure  address " << addr << "  length " << len << "\n";
        if (len < 4 || addr + static_cast<size_t>(len) > img.size()) {
            out << "  " << Hex(pos) << "  !! length " << len << " points outside the image; walk stopped\n";
            ++result.problems;
            pos = img.size();
            break;
        }
        procs.push_back({addr + 4, addr + static_cast<size_t>(len), static_cast<int32_t>(addr)});
        pos = addr + static_cast<size_t>(len);
    }
    // Resource blocks; the last may be the line table.
    std::optional<LineTable> lines;
    int resource = 0;
    while (pos < img.size() && img[pos] == kTagResource) {
        int32_t len;
        if (!read32(pos + 1, &len)) {
            out << "  " << Hex(pos) << "  !! resource block: length field cut off\n";
            ++result.problems;
            pos = img.size();
            break;
        }
        out << "  " << Hex(pos) << "  resource #" << resource++ << "  at " << pos + 1 << "  length " << static_cast<uint32_t>(len) << "\n";
        const uint64_t next = pos + 5 + static_cast<uint64_t>(static_cast<uint32_t>(len));
        if (next > img.size()) {
            out << "  " << Hex(pos) << "  !! resource runs past the end of the image; walk stopped\n";
            ++result.problems;
            pos = img.size();
            break;
        }
        const size_t contents = pos + 5;
        pos = static_cast<size_t>(next);
        if (pos < img.size() && img[pos] != kTagResource && IsLineTable(img.data() + contents, static_cast<uint32_t>(len))) {
            std::string why;
            lines = DecodeLineTable(img.data() + contents, static_cast<uint32_t>(len), &why);
            if (lines) {
                out << "             line table: " << lines->entries.size() << " statements from " << lines->files.size()
                    << " source file" << (lines->files.size() == 1 ? "" : "s") << "\n";
            } else {
                out << "             !! line table damaged: " << why << "\n";
                ++result.problems;
            }
        }
    }
    // DATA block.
    if (pos < img.size()) {
        int32_t len;
        if (!read32(pos + 1, &len)) {
            out << "  " << Hex(pos) << "  !! DATA block header cut off\n";
            ++result.problems;
        } else if (len < 4 || pos + 1 + static_cast<size_t>(len) > img.size()) {
            out << "  " << Hex(pos) << "  !! DATA block (tag " << int(img[pos]) << ") length " << len
                << " points outside the image\n";
            ++result.problems;
        } else {
            haveData = true;
            dataStart = pos + 5;
            dataEnd = pos + 1 + static_cast<size_t>(len);
            mainStart = dataEnd;
            out << "  " << Hex(pos) << "  DATA (tag 0x" << Hex(img[pos], 2) << ")  length " << len
                << "  items at " << dataStart << ".." << dataEnd << "\n";
        }
    } else {
        out << "  !! no DATA block header\n";
        ++result.problems;
    }

    if (haveData && dataEnd > dataStart) {
        out << "DATA items (offsets from the DATA start):\n";
        Reader r(img, dataStart, dataEnd);
        Decoder d(r);
        while (!r.atEnd()) {
            const size_t at = r.pos();
            try {
                const uint8_t form = r.U8();
                std::string item;
                if (form == 2) item = Quote(r.Str(r.U16()));
                else item = d.Expr();
                out << "  +" << (at - dataStart) << "  " << item << "\n";
            } catch (const DecodeError& e) {
                out << "  +" << (at - dataStart) << "  !! decoding failed at " << Hex(e.at) << ": " << e.message << "\n";
                ++result.problems;
                break;
            }
        }
    }

    std::optional<SourceTexts> texts;
    if (lines) texts.emplace(*lines);
    for (const Block& b : procs) {
        out << "procedure @" << b.address << " (body " << Hex(b.bodyStart) << ".." << Hex(b.bodyEnd) << "):\n";
        result.problems += ListStatements(img, b.bodyStart, b.bodyEnd, out, lines ? &*lines : nullptr, texts ? &*texts : nullptr);
    }
    if (mainStart < img.size()) {
        out << "main stream (" << Hex(mainStart) << ".." << Hex(img.size()) << "):\n";
        result.problems += ListStatements(img, mainStart, img.size(), out, lines ? &*lines : nullptr, texts ? &*texts : nullptr);
    } else {
        out << "main stream: empty\n";
    }
    result.listing = out.str();
    return result;
}

bool DisassembleFile(const std::string& path, DisasmResult* result, std::string* error) {
    std::vector<uint8_t> bytes;
    if (!ReadFile(path, &bytes, error)) return false;
    const bool executable = bytes.size() >= 4 && std::memcmp(bytes.data(), "\x7f" "ELF", 4) == 0;
    if (executable) {
        std::vector<uint8_t> image;
        if (!ExtractImage(bytes, &image)) {
            result->listing = "no program image attached (trailer is 0 or larger than the file)\n";
            result->problems = 1;
            return true;
        }
        *result = Disassemble(image);
        result->listing = "program file: " + std::to_string(bytes.size()) + " bytes, image at file offset " +
                          std::to_string(bytes.size() - 4 - image.size()) + "\n" + result->listing;
        return true;
    }
    *result = Disassemble(bytes);
    return true;
}

} // namespace tarn::iw
