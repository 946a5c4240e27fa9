#include "tools/disassembler/disasm.h"

#include "engine/codes/builtins.h"
#include "engine/codes/classes.h"
#include "engine/codes/layout.h"
#include "engine/codes/line_table.h"
#include "engine/codes/opcodes.h"
#include "engine/codes/operands.h"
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
    // the range first: a cast of a value out of range is undefined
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

// Renders statements and expressions from the fields the table-driven
// decoder yields; the decoder has checked every bound and every form, so the
// renderer only reads the fields in the order they were decoded.
class Renderer {
public:
    explicit Renderer(const CodeSpan& span) : span_(span) {}

    // One statement at pos; *next is set past it.
    std::string Statement(size_t pos, size_t* next) {
        Decoded d;
        if (!DecodeStatement(span_, pos, &d)) throw DecodeError{d.errorAt, d.error};
        *next = d.end;
        Fields f(d);
        if (!d.statement) {
            if (d.code == kOpKeyword) return "NOP(0 " + std::to_string(d.sub) + ")";
            return "NOP(" + std::to_string(d.code) + ")";
        }
        const bool keyword = d.code == kOpKeyword;
        const std::string name = d.statement->name;
        if (!Plain(d.statement->layout)) return name + " " + Special(keyword, keyword ? d.sub : d.code, f);
        return name + Operands(d.statement->layout, f);
    }

    // One expression whose field is e (or that starts at pos).
    std::string Expr(size_t pos) {
        std::string out;
        Decoded d;
        for (size_t p = pos; span_.code[p] != kTokEnd;) {
            if (!DecodeToken(span_, p, &d)) throw DecodeError{d.errorAt, d.error};
            if (!out.empty()) out += ' ';
            out += Token(d);
            p = d.end;
        }
        return "{" + out + "}";
    }

private:
    // The fields of one decoded item, read in order.
    class Fields {
    public:
        explicit Fields(const Decoded& d) : ops_(d.operands) {}
        const Operand& Next() {
            if (i_ >= ops_.size()) throw DecodeError{ops_.empty() ? 0 : ops_.back().end, "decoder and listing disagree"};
            return ops_[i_++];
        }
        int Value() { return Next().value; }
        // True (and the field consumed) when the byte just read ended the item.
        bool Stopped() {
            if (i_ < ops_.size() && ops_[i_].part == Part::Stop) {
                ++i_;
                return true;
            }
            return false;
        }
        bool More() const { return i_ < ops_.size(); }

    private:
        const std::vector<Operand>& ops_;
        size_t i_ = 0;
    };

    static bool Plain(const char* layout) {
        for (const std::string_view w : LayoutWords(layout)) {
            switch (FormOfWord(w)) {
                case Form::U8: case Form::U16: case Form::O32: case Form::A32: case Form::D32: case Form::Expr:
                case Form::Subscripts: case Form::Sep: case Form::List: case Form::DimList: case Form::VarType:
                case Form::LocalType: break;
                default: return false;
            }
        }
        return true;
    }

    std::string E(Fields& f) { return Expr(f.Next().at); }

    std::string Subscripts(Fields& f) {
        const int n = f.Value();
        const int k = n < 1 ? 1 : n;
        std::string out = "(";
        for (int i = 0; i < k; ++i) {
            if (i) out += ", ";
            out += E(f);
        }
        return out + ")";
    }

    std::string List(Fields& f) {
        std::string out = "[";
        bool first = true;
        while (f.Value() != kEnd) {
            if (!first) out += ", ";
            first = false;
            out += E(f);
        }
        return out + "]";
    }

    std::string DimList(Fields& f) {
        std::string out = "(";
        for (int dim = 0;; ++dim) {
            if (dim) out += ", ";
            out += E(f);
            if (f.Value() == kBoundForm) out += " TO " + E(f);
            if (f.Value() == kEnd) break;
        }
        return out + ")";
    }

    static std::string Off(const Operand& o) {
        const int64_t target = static_cast<int64_t>(o.end) + o.value;
        return "->" + Hex(static_cast<size_t>(target < 0 ? 0 : target)) + (target < 0 ? "(negative!)" : "");
    }

    std::string Text(const Operand& o) const {
        return std::string(reinterpret_cast<const char*>(span_.code + o.at), o.end - o.at);
    }

    std::string Literal(const Operand& o) const {
        const uint8_t* p = span_.code + o.at;
        switch (o.value) {
            case kByte: return Num(p[0]);
            case kShort: return Num(int16_t(ReadU16(p)));
            case kWord: return Num(ReadU16(p));
            case kInteger:
            case kLong: return Num(int32_t(ReadU32(p)));
            case kSingle: {
                uint32_t u = ReadU32(p);
                float v;
                std::memcpy(&v, &u, 4);
                return Num(v);
            }
            default: {
                uint64_t u = uint64_t(ReadU32(p)) | (uint64_t(ReadU32(p + 4)) << 32);
                double v;
                std::memcpy(&v, &u, 8);
                return Num(v);
            }
        }
    }

    // Call arguments of CALL / CALLADDRESS / CALLFN / CALLFNI.
    std::string CallArgs(int argc, Fields& f) {
        std::string out = "(";
        for (int i = 0; i < argc; ++i) {
            if (i) out += ", ";
            const uint8_t m = uint8_t(f.Value());
            if (m == kVariant || m >= kArrayKindBase) {
                const int idx = f.Value();
                out += "REF " + TypeName(m);
                if (idx == kPassedOnRef) {
                    out += " passed-on slot " + std::to_string(f.Value());
                } else {
                    out += "#" + std::to_string(idx);
                    if (m == kVariant || m >= kRecordKind) {
                        if (IsElementReference(uint8_t(f.Value()))) out += Subscripts(f);
                    }
                }
            } else {
                out += E(f);
            }
        }
        return out + ")";
    }

    std::string DllOperands(bool withResultType, Fields& f) {
        std::string lib = Text(f.Next());
        std::string fn = Text(f.Next());
        const int argc = DllArgumentCount(uint8_t(f.Value()));
        std::string out = Quote(lib) + "." + Quote(fn);
        if (withResultType) out += " returns " + TypeName(uint8_t(f.Value()));
        out += " (";
        for (int i = 0; i < argc; ++i) {
            if (i) out += ", ";
            const uint8_t t = uint8_t(f.Value());
            out += TypeName(t) + " ";
            if (t >= kFirstClassCode) {
                const int idx = f.Value();
                out += idx == kPassedOnRef ? "slot " + std::to_string(f.Value()) : "#" + std::to_string(idx);
            } else {
                out += E(f);
            }
        }
        return out + ")";
    }

    static std::string FieldType(uint8_t ft) {
        if (IsArrayField(ft)) return TypeName(ft - kArrayKindBase) + "()";
        return TypeName(ft);
    }

    // A field reference (kind, number, subscripts of array fields).
    std::string Field(Fields& f) {
        const uint8_t ft = uint8_t(f.Value());
        const int fn = f.Value();
        std::string out = ".field" + std::to_string(fn) + ":" + FieldType(ft);
        if (IsArrayField(ft)) out += Subscripts(f);
        return out;
    }

    std::string Token(const Decoded& d) {
        Fields f(d);
        const uint8_t tok = d.code;
        if (!d.token) return "NOP" + std::to_string(tok);
        switch (tok) {
            case kTokVar:
            case kTokLocal: {
                const uint8_t t = uint8_t(f.Value());
                return std::string(d.token->name) + " " + TypeName(t) + "#" + std::to_string(f.Value());
            }
            case kTokLit: {
                const uint8_t t = uint8_t(f.Value());
                if (!f.More()) return "LIT?" + std::to_string(t);
                const Operand& v = f.Next();
                return v.part == Part::Text ? Quote(Text(v)) : Literal(v);
            }
            case kTokElem: {
                const uint8_t t = uint8_t(f.Value());
                const int a = f.Value();
                if (f.Stopped()) return "ELEM " + TypeName(t) + "#" + std::to_string(a);
                return "ELEM " + TypeName(t) + "#" + std::to_string(a) + Subscripts(f);
            }
            case kTokBuiltin: return Builtin(f);
            case kTokParam: {
                const uint8_t k = uint8_t(f.Value());
                const int slot = f.Value();
                std::string out = "PARAM " + TypeName(k) + "@" + std::to_string(slot);
                if (k <= kDouble || k == kVariant) return out;
                if ((k >= kArrayKindBase && k <= kArrayKindBase + kDouble) || k == kArrayKindBase + kVariant)
                    return out + Subscripts(f);
                if (k == kRecordKind) {
                    const uint8_t op = uint8_t(f.Value());
                    if (f.Stopped()) return out + ".op" + std::to_string(op);
                    if (op == kTokField) return out + Field(f);
                    if (op == kTokRecSize) return out + ".SIZE";
                    return out + ".ADDR slot " + std::to_string(f.Value());
                }
                return PropertyRead("PARAM", k, ClassName(k) + "@" + std::to_string(slot), f);
            }
            case kTokProp:
            case kTokObjRef: {
                const uint8_t cls = uint8_t(f.Value());
                const int n = f.Value();
                std::string ref;
                if (tok == kTokProp) {
                    ref = ClassName(cls) + "#" + std::to_string(n);
                } else {
                    const ClassInfo* info = FindClass(cls);
                    ref = ClassName(cls) + "()#" + std::to_string(n) + (info && info->hasArrays ? Subscripts(f) : "");
                }
                return PropertyRead(tok == kTokProp ? "PROP" : "OBJREF", cls, ref, f);
            }
            case kTokCallFn:
            case kTokCallFnI:
            case kTokCallFnV:
            case kTokCallFnIV: {
                const std::string name = d.token->name;
                const uint8_t rt = uint8_t(f.Value());
                if (f.Stopped()) return name + " bad-result-type " + std::to_string(rt);
                const int argc = f.Value();
                const bool indirect = tok == kTokCallFnI || tok == kTokCallFnIV;
                std::string target = indirect ? E(f) : "@" + std::to_string(f.Value());
                const bool varArgs = tok == kTokCallFnV || tok == kTokCallFnIV;
                return name + " " + TypeName(rt) + " " + target + (varArgs ? List(f) : CallArgs(argc, f));
            }
            case kTokDllFn: {
                const uint8_t rt = uint8_t(f.Value());
                if (f.Stopped()) return "DLLFN bad-result-type " + std::to_string(rt);
                return "DLLFN " + TypeName(rt) + " " + DllOperands(true, f);
            }
            case kTokField: {
                const int rec = f.Value();
                const int one = f.Value();
                if (f.Stopped()) return "FIELD #" + std::to_string(rec) + " bad-marker " + std::to_string(one);
                return "FIELD REC#" + std::to_string(rec) + Field(f);
            }
            case kTokElemField: {
                const int a = f.Value();
                std::string subs = Subscripts(f);
                return "ELEMFIELD REC()#" + std::to_string(a) + subs + Field(f);
            }
            case kTokRecSize: {
                const uint8_t k = uint8_t(f.Value());
                const int idx = f.Value();
                if (k == kTokField) return "RECSIZE REC#" + std::to_string(idx);
                return "RECSIZE REC()#" + std::to_string(idx) + Subscripts(f);
            }
            case kTokRecAddr: return "RECADDR REC#" + std::to_string(f.Value());
            case kTokElemAddr: {
                const int a = f.Value();
                return "ELEMADDR REC()#" + std::to_string(a) + Subscripts(f);
            }
            default: break;
        }
        return d.token->name;  // operators: no operands
    }

    std::string Builtin(Fields& f) {
        const uint8_t code = uint8_t(f.Value());
        if (f.Stopped()) return "BUILTIN?" + std::to_string(code);
        const BuiltinInfo* info = FindBuiltin(code);
        std::string name = info->name;
        switch (code) {
            case kFnRnd:
                if (f.Value() == kEnd) return name + "()";
                return name + "(" + E(f) + ")";
            case kFnFmt: {
                std::string out = name + "(" + E(f);
                while (f.Value() != kEnd) out += ", " + E(f);
                return out + ")";
            }
            case kFnLbound:
            case kFnUbound: {
                std::string arr;
                if (f.Value() == kTokParam) {
                    const int slot = f.Value();
                    arr = "PARAM " + TypeName(uint8_t(f.Value())) + "()@" + std::to_string(slot);
                } else {
                    const uint8_t t = uint8_t(f.Value());
                    arr = TypeName(t) + "()#" + std::to_string(f.Value());
                }
                return name + "(" + arr + ", " + E(f) + ")";
            }
            case kFnFixedLen: return name + "(FIXEDSTRING#" + std::to_string(f.Value()) + ")";
            case kFnVarKind: {
                const int b = f.Value();
                if (b == kRefVariable) return name + "(VARIANT#" + std::to_string(f.Value()) + ")";
                if (b == kRefArrayElement) {
                    const int a = f.Value();
                    return name + "(VARIANT()#" + std::to_string(a) + Subscripts(f) + ")";
                }
                const uint8_t k = uint8_t(f.Value());
                const int s = f.Value();
                if (k == kVariant) return name + "(PARAM VARIANT@" + std::to_string(s) + ")";
                return name + "(PARAM " + TypeName(k) + "@" + std::to_string(s) + Subscripts(f) + ")";
            }
            case kFnAddrOf: {
                const int m = f.Value();
                const int idx = f.Value();
                const uint8_t t = uint8_t(f.Value());
                if (m == kTokVar) return name + "(VAR " + TypeName(t) + "#" + std::to_string(idx) + ")";
                if (m == kTokLocal) return name + "(LOCAL " + TypeName(t) + "#" + std::to_string(idx) + ")";
                return name + "(ELEM " + TypeName(t) + "#" + std::to_string(idx) + Subscripts(f) + ")";
            }
            case kFnResultValue: return name + (f.Value() ? "(number)" : "(string)");
            case kFnCallbackAddr: {
                const std::string a = "@" + std::to_string(f.Value());
                return name + "(" + a + ", " + std::to_string(f.Value()) + ")";
            }
            default: break;
        }
        // One expression per argument of the row.
        if (!f.More()) return name;
        std::string out = name + "(";
        for (int n = 0; f.More(); ++n) {
            if (n) out += ", ";
            out += E(f);
        }
        return out + ")";
    }

    // ------------------------------------------------------------ objects

    static std::string ClassName(uint8_t cls) {
        if (const ClassInfo* info = FindClass(cls)) return info->sourceName;
        return "CLASS" + std::to_string(cls);
    }

    static std::string PropertyLabel(const ClassInfo& cls, const PropertyInfo& p, uint8_t code) {
        const bool font = cls.code != kClsFont && code >= kFontCodeBase && code < kFontCodeBase + kFontCodeCount;
        return std::string(".") + (font ? "Font." : "") + p.Name() + "(" + std::to_string(code) + ")";
    }

    // Locator after a kind byte: a slot, a number, or an array number and subscripts.
    std::string Locator(uint8_t kind, uint8_t cls, Fields& f) {
        if (kind == kRefParameter) return "PARAM " + ClassName(cls) + "@" + std::to_string(f.Value());
        const int n = f.Value();
        if (kind != kRefElement) return ClassName(cls) + "#" + std::to_string(n);
        const ClassInfo* info = FindClass(cls);
        return ClassName(cls) + "()#" + std::to_string(n) + (info && info->hasArrays ? Subscripts(f) : "");
    }

    // Property code and operands of an object statement, from the class table.
    std::string ObjectStatement(uint8_t cls, const std::string& ref, Fields& f) {
        const ClassInfo& info = *FindClass(cls);
        const uint8_t code = uint8_t(f.Value());
        const PropertyInfo* p = FindProperty(info, code);
        std::string out = ref + PropertyLabel(info, *p, code);
        for (const std::string_view w : LayoutWords(p->layout)) {
            const Form form = ObjectFormOfWord(w);
            if (form == Form::ObjTerminator || form == Form::ObjByte) {
                f.Next();
                continue;
            }
            out += ' ';
            switch (form) {
                case Form::Expr: out += E(f); break;
                case Form::U8: out += std::to_string(f.Value()); break;
                case Form::ObjHandler: out += "@" + std::to_string(f.Value()); break;
                case Form::ObjOperand: {
                    const uint8_t kind = uint8_t(f.Value());
                    const uint8_t c = uint8_t(f.Value());
                    out += Locator(kind, c, f);
                    break;
                }
                case Form::ObjItem:
                case Form::ObjList: {
                    std::string items;
                    for (int n = 0;; ++n) {
                        const uint8_t c = uint8_t(f.Value());
                        if (c == kEnd && form == Form::ObjList) break;
                        const uint8_t kind = uint8_t(f.Value());
                        if (n) items += ", ";
                        items += Locator(kind, c, f);
                        if (form == Form::ObjItem) break;
                    }
                    out += form == Form::ObjList ? "[" + items + "]" : items;
                    break;
                }
                case Form::ObjRect: {
                    const uint8_t c = uint8_t(f.Value());
                    const uint8_t kind = uint8_t(f.Value());
                    out += Locator(kind, c, f);
                    break;
                }
                case Form::ObjPicture:
                    if (f.Value() == kPictureResource) out += "RESOURCE " + std::to_string(f.Value());
                    else out += E(f);
                    break;
                case Form::ObjValues:
                case Form::ObjArgs: out += List(f); break;
                case Form::ObjButton: {
                    const uint8_t kind = uint8_t(f.Value());
                    out += Locator(kind, kClsButton, f);
                    break;
                }
                case Form::ObjArray: {
                    const int k = f.Value();
                    const uint8_t t = uint8_t(f.Value());
                    if (k == kRefArrayElement) out += TypeName(t) + "()#" + std::to_string(f.Value());
                    else out += "PARAM " + TypeName(t) + "()@" + std::to_string(f.Value());
                    out += Subscripts(f);
                    break;
                }
                case Form::ObjByteArray: {
                    const int a = f.Value();
                    out += a == kPassedOnRef ? "PARAM BYTE()@" + std::to_string(f.Value()) : "BYTE()#" + std::to_string(a);
                    break;
                }
                case Form::ObjByKind: {
                    const int kind = f.Value();
                    out += kind == kRefParameter ? "PARAM@" + std::to_string(f.Value()) : "#" + std::to_string(f.Value());
                    break;
                }
                case Form::ObjPut: out += f.Value() == 1 ? "PUT " + E(f) : "CALL"; break;
                case Form::ObjRecordField: {
                    const int b = f.Value();
                    const int rec = f.Value();
                    if (f.Stopped()) return out + " (ends: record form " + std::to_string(b) + ")";
                    if (b == kTokField) out += "REC#" + std::to_string(rec);
                    else out += "REC()#" + std::to_string(rec) + Subscripts(f);
                    const uint8_t fk = uint8_t(f.Value());
                    out += ".field" + std::to_string(f.Value()) + ":" + FieldType(fk);
                    break;
                }
                default: break;
            }
        }
        return out;
    }

    // Property code and arguments of a read, from the class table.
    std::string PropertyRead(const std::string& token, uint8_t cls, const std::string& ref, Fields& f) {
        const ClassInfo& info = *FindClass(cls);
        const uint8_t code = uint8_t(f.Value());
        const PropertyInfo* p = FindProperty(info, code);
        std::string out = token + " " + ref + PropertyLabel(info, *p, code);
        std::string args;
        for (const std::string_view w : LayoutWords(p->readArgs)) {
            const Form form = ObjectFormOfWord(w);
            if (form == Form::ObjByte) {
                f.Next();
                continue;
            }
            if (!args.empty()) args += ", ";
            args += form == Form::U8 ? std::to_string(f.Value()) : form == Form::ObjArgs ? List(f) : E(f);
        }
        return args.empty() ? out : out + "(" + args + ")";
    }

    // ------------------------------------------------------------ statements

    std::string Operands(const char* layout, Fields& f) {
        std::string_view l = layout;
        std::string out;
        std::vector<std::string_view> words = LayoutWords(l);
        size_t i = 0;
        const Form first = words.empty() ? Form::Invalid : FormOfWord(words[0]);
        if (first == Form::VarType || first == Form::LocalType || l.rfind("u8 u16", 0) == 0) {
            // a type and an index: show them as one variable name
            const uint8_t t = uint8_t(f.Value());
            const int idx = f.Value();
            out = " " + TypeName(t) + (l.find('S') != std::string_view::npos ? "()" : "") + "#" + std::to_string(idx);
            if (f.Stopped()) return out;  // a type the statement does not handle ends it
            i = first == Form::U8 ? 2 : 1;
        }
        for (; i < words.size(); ++i) {
            out += ' ';
            switch (FormOfWord(words[i])) {
                case Form::U8:
                case Form::U16: out += std::to_string(f.Value()); break;
                case Form::O32: out += Off(f.Next()); break;
                case Form::A32: out += "@" + std::to_string(f.Value()); break;
                case Form::D32: out += "DATA+" + std::to_string(f.Value()); break;
                case Form::Expr: out += E(f); break;
                case Form::Subscripts: out += Subscripts(f); break;
                case Form::Sep: out += f.Value() == kEnd ? ";" : "<newline>"; break;
                case Form::List: out += List(f); break;
                case Form::DimList: out += DimList(f); break;
                default: break;
            }
        }
        return out;
    }

    std::string RecordSource(Fields& f) {
        const int form = f.Value();
        if (form == kRecordSourceParameter) return "from PARAM RECORD@" + std::to_string(f.Value());
        if (form == kRecordSourceRecord) return "from REC#" + std::to_string(f.Value());
        const int a = f.Value();
        return "from REC()#" + std::to_string(a) + Subscripts(f);
    }

    std::string FieldList(Fields& f) {
        std::string out = "{";
        for (int n = 0;; ++n) {
            const uint8_t k = uint8_t(f.Value());
            if (k == kEnd) break;
            if (n) out += ", ";
            if (k == kFieldArray) {
                std::string dims = DimList(f);
                const uint8_t ek = uint8_t(f.Value());
                const int arr = f.Value();
                out += TypeName(ek) + dims + " in array #" + std::to_string(arr);
                if (ek == kArrayKindBase + kFixedString) out += " length " + E(f);
            } else if (k == kFixedString) {
                out += "FIXEDSTRING*" + E(f);
            } else {
                out += TypeName(k);
            }
        }
        return out + "}";
    }

    std::string FieldStore(Fields& f) {
        std::string field = Field(f);  // before the value: the fields are read in order
        return field + " = " + E(f);
    }

    // A type, an index and, for FIXEDSTRING, the length.
    std::string TypedVariable(Fields& f, bool array, const std::string& dims) {
        const uint8_t t = uint8_t(f.Value());
        std::string out = TypeName(t) + (array ? "()#" : "#") + std::to_string(f.Value()) + dims;
        if (t == kFixedString) out += " length " + E(f);
        return out;
    }

    std::string Special(bool keyword, uint8_t code, Fields& f) {
        if (keyword) {
            switch (code) {
                case kSubDim: {
                    std::string out = "keep=" + std::to_string(f.Value());
                    const int form = f.Value();
                    if (form == kDimScalar) {
                        out += " " + TypedVariable(f, false, "");
                    } else if (form == kDimArray) {
                        std::string dims = DimList(f);
                        out += " " + TypedVariable(f, true, dims);
                    } else {
                        out += " form " + std::to_string(form);
                    }
                    return out;
                }
                case kSubCall:
                case kSubCallAddress: {
                    const int argc = f.Value();
                    const std::string a = code == kSubCall ? "@" + std::to_string(f.Value()) : E(f);
                    return a + CallArgs(argc, f);
                }
                case kSubCase: {
                    const int count = f.Value();
                    std::string out = "[";
                    for (int read = 0; read < count;) {
                        if (read) out += ", ";
                        const int kind = f.Value();
                        std::string e = E(f);
                        ++read;
                        if (kind == kCaseEquals) out += "= " + e;
                        else if (kind == kCaseIs) out += "IS " + e;
                        else {
                            f.Next();
                            out += e + " TO " + E(f);
                            ++read;
                        }
                    }
                    return out + "] else " + Off(f.Next());
                }
                case kSubColor: {
                    if (f.Value() == kEnd) return "background " + E(f);
                    std::string out = "foreground " + E(f);
                    if (f.Value() != kEnd) out += " background " + E(f);
                    return out;
                }
                case kSubLocate: {
                    if (f.Value() != kEnd) {
                        std::string out = "row " + E(f);
                        const int m2 = f.Value();
                        if (m2 == kEnd) return out;
                        if (m2 == kLocateSize) return out + " size " + E(f);
                        out += " column " + E(f);
                        if (f.Value() != kEnd) out += " size " + E(f);
                        return out;
                    }
                    if (f.Value() == kEnd) return "size " + E(f);
                    std::string out = "column " + E(f);
                    if (f.Value() != kEnd) out += " size " + E(f);
                    return out;
                }
                case kSubRandomize:
                    if (f.Value() == kEnd) return "(clock)";
                    return E(f);
                case kSubRedim: {
                    f.Next();
                    std::string dims = DimList(f);
                    const int keep = f.Value();
                    return (keep == kEnd ? "" : "PRESERVE ") + TypedVariable(f, true, dims);
                }
                case kSubCallDll: return DllOperands(false, f);
                case kSubCallDllFunction: return DllOperands(true, f);
                default: break;
            }
            throw DecodeError{0, "no listing for this statement"};
        }
        switch (code) {
            case kOpAssignParam: {
                const uint8_t k = uint8_t(f.Value());
                const int slot = f.Value();
                std::string out = TypeName(k) + "@" + std::to_string(slot);
                if (k <= kDouble || k == kVariant) return out + " = " + E(f);
                if (k >= kArrayKindBase && k <= kArrayKindBase + kVariant) {
                    out += Subscripts(f);
                    return out + " = " + E(f);
                }
                if (k == kRecordKind) {
                    for (int marker = 0; marker < 2; ++marker) {
                        const int b = f.Value();
                        if (f.Stopped()) return out + " (ends: byte " + std::to_string(b) + ")";
                    }
                    return out + FieldStore(f);
                }
                return ObjectStatement(k, "PARAM " + out, f);
            }
            case kOpObject:
            case kOpObjectElement: {
                const uint8_t cls = uint8_t(f.Value());
                const int n = f.Value();
                std::string ref;
                if (code == kOpObject) {
                    ref = ClassName(cls) + "#" + std::to_string(n);
                } else {
                    const ClassInfo* info = FindClass(cls);
                    ref = ClassName(cls) + "()#" + std::to_string(n) + (info && info->hasArrays ? Subscripts(f) : "");
                }
                return ObjectStatement(cls, ref, f);
            }
            case kOpAssignField: {
                const int first = f.Value();
                if (f.Stopped()) return "(ends: first byte " + std::to_string(first) + ")";
                if (first == kRecordDeclaration) {
                    std::string out = "DECLARE keep=" + std::to_string(f.Value());
                    if (f.Value() == kDimScalar) {
                        out += " REC#" + std::to_string(f.Value());
                    } else {
                        std::string dims = DimList(f);
                        out += " REC()#" + std::to_string(f.Value()) + dims;
                    }
                    return out + " " + FieldList(f);
                }
                const int rec = f.Value();
                return "REC#" + std::to_string(rec) + FieldStore(f);
            }
            case kOpAssignElementField: {
                const int first = f.Value();
                if (f.Stopped()) return "(ends: first byte " + std::to_string(first) + ")";
                const int a = f.Value();
                std::string subs = Subscripts(f);
                return "REC()#" + std::to_string(a) + subs + FieldStore(f);
            }
            case kOpCopyRecord: {
                const int rec = f.Value();
                return "REC#" + std::to_string(rec) + " " + RecordSource(f);
            }
            case kOpCopyRecordElement: {
                const int a = f.Value();
                std::string subs = Subscripts(f);
                return "REC()#" + std::to_string(a) + subs + " " + RecordSource(f);
            }
            default: break;
        }
        throw DecodeError{0, "no listing for this statement"};
    }

    CodeSpan span_;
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
    Renderer d(CodeSpan{img.data(), start, end});
    for (size_t at = start; at < end;) {
        try {
            size_t next = at;
            std::string s = d.Statement(at, &next);
            out << "  " << Hex(at) << "  " << s << SourceNote(lines, texts, at) << "\n";
            at = next;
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
    const CodeSpan span{bytes.data(), *pos, bytes.size()};
    size_t next;
    uint32_t errorAt;
    std::string error;
    if (!SkipExpression(span, *pos, &next, &errorAt, &error)) {
        *pos = bytes.size();
        return "!! decoding failed at " + Hex(errorAt) + ": " + error;
    }
    std::string s = Renderer(span).Expr(*pos);
    *pos = next;
    return s;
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
        const CodeSpan span{img.data(), dataStart, dataEnd};
        Renderer d(span);
        Decoded item;
        for (size_t at = dataStart; at < dataEnd; at = item.end) {
            try {
                if (!DecodeDataItem(span, at, &item)) throw DecodeError{item.errorAt, item.error};
                // the marker byte, then the text or the expression
                const Operand& value = item.operands.back();
                const std::string text =
                    value.part == Part::Text
                        ? Quote(std::string_view(reinterpret_cast<const char*>(img.data()) + value.at, value.end - value.at))
                        : d.Expr(value.at);
                out << "  +" << (at - dataStart) << "  " << text << "\n";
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
