// The table-driven operand decoder (see operands.h).
#include "engine/codes/operands.h"

#include "engine/codes/builtins.h"
#include "engine/codes/classes.h"
#include "engine/codes/format.h"
#include "engine/codes/opcodes.h"
#include "engine/codes/tokens.h"
#include "engine/codes/types.h"

#include <array>

namespace tarn {
namespace {

// Decodes the operands of one statement, token or DATA item by following short layout texts held
// in the code tables. Parse turns each layout into an array of Form values, and Walker steps
// through those forms, moving pos over the bytes and adding an Operand for each field it records.
// An expression becomes a single Operand: its tokens are walked only to find where it ends. Any
// problem is thrown as a Failure, which the entry points turn into a false result with a position
// and a message. FindStreams splits an image into its blocks, and CheckStreams decodes them from
// start to end.
struct Word {
    const char* text;
    Form form;
};

// Matching is exact and case-sensitive, so a word used in a table row must be listed here with the
// same spelling. A new word also needs a case in Walker::One, or decoding it fails there.
constexpr Word kWords[] = {
    {"u8", Form::U8},        {"u16", Form::U16},         {"o32", Form::O32},          {"a32", Form::A32},
    {"d32", Form::D32},      {"E", Form::Expr},          {"S", Form::Subscripts},
    {"P", Form::Sep},        {"VT", Form::VarType},      {"LT", Form::LocalType},           {"L", Form::List},           {"D", Form::DimList},
    {"n", Form::Count},      {"A", Form::Args},          {"NM", Form::Name},          {"DC", Form::DllCount},
    {"DA", Form::DllArgs},   {"DM", Form::Declaration},  {"TV", Form::TypedVar},      {"CI", Form::CaseItems},
    {"CO", Form::Color},     {"LO", Form::Locate},       {"OE", Form::OptExpr},       {"CL", Form::Class},
    {"CS", Form::ClassSubscripts}, {"OS", Form::ObjectStatement}, {"PR", Form::PropertyRead},
    {"PST", Form::ParamStore}, {"PRD", Form::ParamRead}, {"RDS", Form::RecordStatement},
    {"FM", Form::FieldMarker}, {"FS", Form::FieldStore}, {"FK", Form::FieldRef}, {"F1", Form::FieldOne},
    {"RS", Form::RecordSource}, {"LV", Form::Literal},   {"BF", Form::Builtin},       {"FR", Form::FnResult},
    {"DR", Form::DllResult}, {"RZ", Form::RecordSize},   {"AB", Form::ArrayBound},    {"VK", Form::VarKind},
    {"AV", Form::AddrOf},    {"DI", Form::DataItem},
};

// Words for the class property tables. The Obj forms are handled in Walker::ObjectWords only;
// Walker::One would reject them as unknown. E and u8 map to the same forms as in kWords.
constexpr Word kObjectWords[] = {
    {"E", Form::Expr},          {"T", Form::ObjTerminator}, {"b", Form::ObjByte},     {"u8", Form::U8},
    {"H", Form::ObjHandler},    {"O", Form::ObjOperand},    {"OI", Form::ObjItem},    {"OL", Form::ObjList},
    {"VL", Form::ObjValues},    {"BR", Form::ObjButton},    {"AR", Form::ObjArray},   {"RF", Form::ObjRecordField},
    {"BA", Form::ObjByteArray}, {"KR", Form::ObjByKind},    {"AL", Form::ObjArgs},    {"PV", Form::ObjPut},
    {"R", Form::ObjRect},       {"PIC", Form::ObjPicture},
};

template <size_t N>
Form Lookup(const Word (&words)[N], std::string_view w) {
    for (const Word& x : words)
        if (w == x.text) return x.form;
    // An unknown word does not fail while the tables are parsed. It becomes Invalid, which fails
    // only when a stream reaches that row.
    return Form::Invalid;
}

// The argument letters of builtins.h: N, S, X, and N=v for an omitted one.
bool IsArgumentLetter(std::string_view w) {
    // The second test keeps longer words out: "N" and "N=0" are argument letters, but "NM" has 'M'
    // in second place and is looked up in kWords instead.
    return !w.empty() && (w[0] == 'N' || w[0] == 'S' || w[0] == 'X') && (w.size() == 1 || w[1] == '=');
}

// Selects the vocabulary, because one word can differ by table: "S" is a subscript list in a
// statement layout but a plain expression in a builtin's arguments.
enum class Table { Statement, Builtin, Object };

// A layout parsed once into its forms.
struct Layout {
    // Sixteen forms at most; Parse marks a longer layout as undecodable.
    std::array<Form, 16> forms{};
    uint8_t count = 0;
};

// Splits on runs of spaces, so "u8  E " gives two forms and a null or empty text gives none. A
// layout without forms reads no bytes.
Layout Parse(const char* text, Table table) {
    Layout l;
    std::string_view s = text ? text : "";
    size_t i = 0;
    while (i < s.size()) {
        while (i < s.size() && s[i] == ' ') ++i;
        size_t j = i;
        while (j < s.size() && s[j] != ' ') ++j;
        if (j > i) {
            const std::string_view w = s.substr(i, j - i);
            if (l.count == l.forms.size()) {
                // With seventeen words, the sixteenth form is overwritten here, so the row fails
                // when decoding gets that far instead of leaving operands unread.
                l.forms[l.count - 1] = Form::Invalid;  // too long: decoding it fails
                break;
            }
            l.forms[l.count++] = table == Table::Object ? ObjectFormOfWord(w)
                                 : table == Table::Builtin ? ArgumentFormOfWord(w)
                                                           : FormOfWord(w);
        }
        i = j;
    }
    return l;
}

// Layouts of every row, parsed on first use.
struct Layouts {
    // Indexed directly by code byte. Codes without a table row keep an empty layout, so callers
    // look the row up first to tell "no operands" from "not assigned".
    std::array<Layout, 256> opcodes, subs, tokens, builtins;
    Layouts() {
        for (const StatementInfo& s : kOpcodes) opcodes[s.code] = Parse(s.layout, Table::Statement);
        for (const StatementInfo& s : kSubOpcodes) subs[s.code] = Parse(s.layout, Table::Statement);
        for (const TokenInfo& t : kTokens) tokens[t.code] = Parse(t.layout, Table::Statement);
        for (const BuiltinInfo& b : kBuiltins) builtins[b.code] = Parse(b.args, Table::Builtin);
    }
};

const Layouts& AllLayouts() {
    // A function-local static is built once, on the first call, even when several threads arrive
    // together. It is const afterwards, so the returned reference can be shared.
    static const Layouts layouts;
    return layouts;
}

// Thrown by Walker and caught in the entry points. Because message is a bare pointer, it must
// refer to text that outlives the unwinding, such as a literal; built text belongs in detail.
struct Failure {
    size_t at;
    const char* message;
    std::string detail;
};

// Reads one item from a span. It carries state from one form to the next (count_, class_,
// stopped_), so each decode starts with a fresh Walker. Passing a null out walks the bytes without
// recording anything.
class Walker {
public:
    Walker(const CodeSpan& s, std::vector<Operand>* out) : c_(s.code), end_(s.end), out_(out) {}

    // An absolute index into the code, not an offset from the span's start. Entry points set it
    // before decoding and read it afterwards, also after a failure.
    size_t pos = 0;

    uint8_t U8() {
        Need(1);
        return c_[pos++];
    }
    uint16_t U16() {
        Need(2);
        uint16_t v = ReadU16(c_ + pos);
        pos += 2;
        return v;
    }
    uint32_t U32() {
        Need(4);
        uint32_t v = ReadU32(c_ + pos);
        pos += 4;
        return v;
    }
    // Reports the current pos, so a caller that has already consumed the offending byte moves pos
    // back first.
    [[noreturn]] void Fail(const char* message, std::string detail = {}) const {
        throw Failure{pos, message, std::move(detail)};
    }

    // ---- recorded fields ----

    void Emit(Form f, Part p, size_t at, int32_t value) {
        // The field's end is taken from pos, so the bytes must be consumed before this call.
        // Inside an expression depth_ is above zero and nothing is recorded.
        if (out_ && depth_ == 0) out_->push_back(Operand{f, p, uint32_t(at), uint32_t(pos), value});
    }
    uint8_t Byte(Form f) {
        size_t at = pos;
        uint8_t v = U8();
        Emit(f, Part::Byte, at, v);
        return v;
    }
    uint8_t Sep(Form f) {
        size_t at = pos;
        uint8_t v = U8();
        Emit(f, Part::Sep, at, v);
        return v;
    }
    uint8_t Count(Form f) {
        size_t at = pos;
        uint8_t v = U8();
        Emit(f, Part::Count, at, v);
        return v;
    }
    uint16_t Index(Form f) {
        size_t at = pos;
        uint16_t v = U16();
        Emit(f, Part::Index, at, v);
        return v;
    }
    void Address(Form f) {
        size_t at = pos;
        int32_t v = int32_t(U32());
        Emit(f, Part::Address, at, v);
    }
    // The byte just read ends the statement or token here.
    void Stop(Form f, uint8_t byte) {
        Emit(f, Part::Stop, pos - 1, byte);
        stopped_ = true;
    }

    // One expression, as a single field.
    void Expr(Form f) {
        size_t at = pos;
        Nested([&] {
            for (;;) {
                uint8_t t = U8();
                if (t == kTokEnd) break;
                Token(t);
            }
        });
        Emit(f, Part::Expr, at, 0);
    }

    void Subscripts(Form f) {
        uint8_t n = Count(f);
        // A count of zero still has one subscript behind it: 0 and 1 both read one expression, 3
        // reads three.
        for (int i = 0, k = n < 1 ? 1 : n; i < k; ++i) Expr(f);
    }

    void List(Form f) {
        for (;;) {
            // The marker comes before each expression, so an empty list is just the kEnd byte.
            if (Sep(f) == kEnd) return;
            Expr(f);
        }
    }

    // Each dimension is an expression, a marker, a second expression if that marker was
    // kBoundForm, and then a further marker that ends the list or leads to the next dimension.
    void DimList(Form f) {
        for (int dim = 0;; ++dim) {
            // Eight dimensions pass; the check stops a ninth before any of it is read.
            if (dim >= 8) Fail("dimension list does not end");
            Expr(f);
            if (Sep(f) == kBoundForm) Expr(f);
            if (Sep(f) == kEnd) return;
        }
    }

    void Name(Form f) {
        uint16_t n = U16();
        Need(n);
        // Taken after the length word, so the operand covers the characters alone. A length of
        // zero gives an empty range.
        size_t at = pos;
        pos += n;
        Emit(f, Part::Text, at, n);
    }

    // ---- one layout ----

    void Run(const Layout& l) {
        // stopped_ is tested before each form, which is how a form that met an unexpected byte
        // drops the words after it.
        for (uint8_t i = 0; i < l.count && !stopped_; ++i) One(l.forms[i]);
    }

    // Reads one form from the stream. Some forms depend on an earlier word of the same layout: A
    // needs n, DA needs DC, and CS, OS and PR need the class set by CL or by a parameter form.
    void One(Form f) {
        switch (f) {
            case Form::U8: Byte(f); break;
            case Form::U16: Index(f); break;
            case Form::O32: {
                size_t at = pos;
                int32_t d = int32_t(U32());
                Emit(f, Part::Jump, at, d);
                break;
            }
            case Form::A32:
            case Form::D32: Address(f); break;
            case Form::Expr: Expr(f); break;
            case Form::Subscripts: Subscripts(f); break;
            case Form::Sep: Sep(f); break;
            case Form::List: List(f); break;
            case Form::DimList: DimList(f); break;
            case Form::VarType:
            case Form::LocalType: {
                const uint8_t t = Byte(f);
                Index(f);
                // The index is consumed before the type is judged, so a type above the limit still
                // takes its two bytes and only the later words are dropped.
                if (t > (f == Form::VarType ? kVariant : kFixedString)) Stop(f, t);
                break;
            }
            case Form::Count: count_ = Count(f); break;
            case Form::Args: Arguments(f, count_); break;
            case Form::Name: Name(f); break;
            case Form::DllCount: count_ = DllArgumentCount(Count(f)); break;
            case Form::DllArgs:
                // count_ is read again on each pass. An argument expression may contain a call
                // that sets it, so the loop relies on Nested restoring the value.
                for (int i = 0; i < count_; ++i) {
                    uint8_t t = Byte(f);
                    if (t >= kFirstClassCode) {
                        if (Index(f) == kPassedOnRef) Byte(f);
                    } else {
                        Expr(f);
                    }
                }
                break;
            case Form::Declaration: {
                // A scalar goes straight to its typed variable, and an array has its dimension
                // list first. Any other form byte has nothing read after it.
                uint8_t form = Byte(f);
                if (form == kDimScalar) One(Form::TypedVar);
                else if (form == kDimArray) {
                    DimList(Form::DimList);
                    One(Form::TypedVar);
                }
                break;
            }
            case Form::TypedVar: {
                uint8_t t = Byte(f);
                Index(f);
                if (t == kFixedString) Expr(f);
                break;
            }
            case Form::CaseItems: {
                uint8_t count = Count(f);
                // The count is of expressions, not items, and an item of another kind than equals
                // or IS holds two. With a count of 3, an equals item brings read to 1, a two-value
                // item brings it to 3, and the loop ends.
                for (int read = 0; read < count;) {
                    uint8_t kind = Byte(f);
                    Expr(f);
                    ++read;
                    if (kind != kCaseEquals && kind != kCaseIs) {
                        Byte(f);
                        Expr(f);
                        ++read;
                    }
                }
                break;
            }
            case Form::Color:
                // A leading kEnd is followed by exactly one expression. Otherwise one expression
                // comes first, and the next marker tells whether a second follows.
                if (Sep(f) == kEnd) {
                    Expr(f);
                } else {
                    Expr(f);
                    if (Sep(f) != kEnd) Expr(f);
                }
                break;
            case Form::Locate:
                // Whether the first marker is kEnd decides if a row is present. With a row, the
                // next marker can end the statement, announce a size, or introduce a column that
                // may have a size after it.
                if (Sep(f) != kEnd) {
                    Expr(f);  // row
                    uint8_t m = Sep(f);
                    if (m == kEnd) break;
                    Expr(f);  // size (marker 2) or column
                    if (m == kLocateSize) break;
                    if (Sep(f) != kEnd) Expr(f);
                } else {
                    uint8_t m = Sep(f);
                    Expr(f);  // size (0x0B) or column
                    if (m == kEnd) break;
                    if (Sep(f) != kEnd) Expr(f);
                }
                break;
            case Form::OptExpr:
                if (Sep(f) != kEnd) Expr(f);
                break;
            case Form::Class: class_ = Byte(f); break;
            case Form::ClassSubscripts: {
                const ClassInfo* info = FindClass(class_);
                // Only classes with arrays store subscripts here. An unassigned class code counts
                // as having none, so this step does not fail on it.
                if (info && info->hasArrays) Subscripts(f);
                break;
            }
            case Form::ObjectStatement: ObjectStatement(f); break;
            case Form::PropertyRead: PropertyRead(f); break;
            case Form::ParamStore: {
                uint8_t k = Byte(f);
                Byte(f);  // slot
                // The kind byte decides what follows the slot: a value, subscripts and a value, or
                // a record field. A kind that fits none of these tests is taken as a class code,
                // so the class branch must stay last.
                if (k <= kDouble || k == kVariant) {
                    Expr(f);
                } else if (k >= kArrayKindBase && k <= kArrayKindBase + kVariant) {
                    Subscripts(f);
                    Expr(f);
                } else if (k == kRecordKind) {
                    const uint8_t a = Byte(f);
                    // A record store needs two marker bytes in a row. Each is checked as it is
                    // read, and the first mismatch ends the statement there, leaving the following
                    // bytes to be decoded as the next one.
                    if (a != kOpAssignField) {
                        Stop(f, a);
                        break;
                    }
                    const uint8_t b = Byte(f);
                    if (b != kFieldStore) {
                        Stop(f, b);
                        break;
                    }
                    One(Form::FieldStore);
                } else {
                    // The kind byte doubles as the class code, and ObjectStatement takes its class
                    // from class_.
                    class_ = k;
                    ObjectStatement(Form::ObjectStatement);
                }
                break;
            }
            case Form::ParamRead: {
                uint8_t k = Byte(f);
                Byte(f);  // slot
                if (k <= kDouble || k == kVariant) break;
                if ((k >= kArrayKindBase && k <= kArrayKindBase + kDouble) || k == kArrayKindBase + kVariant) {
                    Subscripts(f);
                } else if (k == kRecordKind) {
                    uint8_t op = Byte(f);
                    // Three operators are known after a record parameter: a field reference, an
                    // address with one more byte, and a size with nothing more. Any other byte
                    // ends the token.
                    if (op == kTokField) One(Form::FieldRef);
                    else if (op == kTokRecAddr) Byte(f);
                    else if (op != kTokRecSize) Stop(f, op);
                } else {
                    class_ = k;
                    PropertyRead(Form::PropertyRead);
                }
                break;
            }
            case Form::RecordStatement: {
                uint8_t first = Byte(f);
                // A declaration has a keep byte, a form, dimensions unless it is scalar, an index
                // and then its field list. A field store has an index and the store itself.
                if (first == kRecordDeclaration) {
                    Byte(f);  // keep
                    uint8_t form = Byte(f);
                    if (form == kDimScalar) {
                        Index(f);
                    } else {
                        DimList(Form::DimList);
                        Index(f);
                    }
                    FieldList(f);
                } else if (first == kFieldStore) {
                    Index(f);
                    One(Form::FieldStore);
                } else {
                    Stop(f, first);
                }
                break;
            }
            case Form::FieldMarker: {
                uint8_t b = Byte(f);
                if (b != kFieldStore) Stop(f, b);
                break;
            }
            case Form::FieldStore:
                One(Form::FieldRef);
                Expr(f);
                break;
            case Form::FieldRef: {
                uint8_t kind = Byte(f);
                Index(f);
                // Subscripts are present only for array kinds, so the kind must be read first even
                // though the index stands between them.
                if (IsArrayField(kind)) Subscripts(f);
                break;
            }
            case Form::FieldOne: {
                uint8_t b = Byte(f);
                if (b != kFieldReadMarker) Stop(f, b);
                break;
            }
            case Form::RecordSource: {
                uint8_t form = Byte(f);
                // Three shapes: a single byte for a parameter, an index for a plain record, and an
                // index with subscripts for any other form.
                if (form == kOpAssignParam) Byte(f);
                else if (form == kOpAssignField) Index(f);
                else {
                    Index(f);
                    Subscripts(f);
                }
                break;
            }
            case Form::Literal: {
                uint8_t t = Byte(f);
                // Set after the type byte so that a Number operand covers just the value's bytes.
                // Its value member holds the type; the number itself has to be read from the
                // range.
                size_t at = pos;
                switch (t) {
                    case kString: {
                        uint16_t n = U16();
                        Need(n);
                        // Moved past the length word, so the Text range holds only the characters.
                        at = pos;
                        pos += n;
                        Emit(f, Part::Text, at, t);
                        return;
                    }
                    case kByte: pos += Need(1); break;
                    case kShort:
                    case kWord: pos += Need(2); break;
                    case kInteger:
                    case kLong:
                    case kSingle: pos += Need(4); break;
                    case kDouble: pos += Need(8); break;
                    default: return;  // no value follows
                }
                Emit(f, Part::Number, at, t);
                break;
            }
            case Form::Builtin: {
                uint8_t code = Byte(f);
                // A code without a row has no known arguments, so decoding ends at it instead of
                // guessing at the bytes that follow.
                if (!FindBuiltin(code)) {
                    Stop(f, code);  // does nothing
                    break;
                }
                // The arguments run on this same Walker, so for a builtin decoded directly by
                // DecodeToken each argument becomes its own operand after the code byte.
                Run(AllLayouts().builtins[code]);
                break;
            }
            case Form::FnResult: {
                uint8_t t = Byte(f);
                if (t == kByte || t > kVariant) Stop(f, t);
                break;
            }
            case Form::DllResult: {
                uint8_t t = Byte(f);
                if (t == kByte || t > kDouble) Stop(f, t);
                break;
            }
            case Form::RecordSize: {
                uint8_t form = Byte(f);
                Index(f);
                // Subscripts follow the index for every form except kTokField.
                if (form != kTokField) Subscripts(f);
                break;
            }
            case Form::ArrayBound: {
                uint8_t b = Byte(f);
                if (b == kTokParam) {
                    Byte(f);  // slot
                    Byte(f);  // type
                } else {
                    Byte(f);  // type
                    Index(f);
                }
                break;
            }
            case Form::VarKind: {
                uint8_t b = Byte(f);
                if (b == kRefVariable) {
                    Index(f);
                } else if (b == kRefArrayElement) {
                    Index(f);
                    Subscripts(f);
                } else if (b == kTokParam) {
                    uint8_t k = Byte(f);
                    Byte(f);
                    if (k != kVariant) Subscripts(f);
                } else {
                    // Puts the error position back on the byte that was not recognised.
                    --pos;
                    Fail("invalid variant operand");
                }
                break;
            }
            case Form::AddrOf: {
                uint8_t m = Byte(f);
                Index(f);
                Byte(f);  // type
                if (m != kTokVar && m != kTokLocal) Subscripts(f);
                break;
            }
            case Form::DataItem: {
                const size_t at = pos;
                if (Byte(f) != kDataText) {
                    Expr(f);
                    break;
                }
                // Checked here, before Name, so that the error names the DATA block and points at
                // the item's first byte. With six bytes left, two hold the length, so a length of
                // 4 fits and 5 fails. The subtraction cannot wrap because Byte has kept pos within
                // end_.
                if (end_ - pos < 2 || ReadU16(c_ + pos) > end_ - pos - 2) {
                    pos = at;
                    Fail("DATA text runs past the DATA block");
                }
                Name(f);
                break;
            }
            default: Fail("unknown operand form in the code tables");
        }
    }

    // Call arguments of CALL, CALLADDRESS, CALLFN and CALLFNI.
    void Arguments(Form f, int count) {
        for (int i = 0; i < count; ++i) {
            uint8_t m = Byte(f);
            // Variants and kinds from kArrayKindBase up are passed by reference and start with an
            // index; other kinds are plain expressions. After kPassedOnRef one byte follows.
            // Otherwise variants and kinds from kRecordKind up add a reference byte, with
            // subscripts if it names an element, while the array kinds below that end at the
            // index.
            if (m == kVariant || m >= kArrayKindBase) {
                if (Index(f) == kPassedOnRef) {
                    Byte(f);
                } else if (m == kVariant || m >= kRecordKind) {
                    uint8_t q = Byte(f);
                    if (IsElementReference(q)) Subscripts(f);
                }
            } else {
                Expr(f);
            }
        }
    }

    void FieldList(Form f) {
        for (int n = 0;; ++n) {
            uint8_t k = Byte(f);
            if (k == kEnd) return;
            // Tested after kEnd, so the end byte is still accepted at the limit. The cap stops a
            // damaged list from being walked much further.
            if (n > 1000) Fail("field list does not end");
            if (k == kFieldArray) {
                DimList(Form::DimList);
                uint8_t ek = Byte(f);
                Index(f);
                // An array of fixed strings carries one more expression, as a single fixed string
                // does in the branch below. Kinds from kByte to kDouble have nothing after the
                // kind byte.
                if (ek == kArrayKindBase + kFixedString) Expr(f);
            } else if (k == kFixedString) {
                Expr(f);
            } else if (k < kByte || k > kDouble) {
                --pos;
                Fail("unknown record field kind ", std::to_string(k));
            }
        }
    }

    // ---- the object layer's rows ----

    const ClassInfo& ClassFor(uint8_t cls) {
        const ClassInfo* info = FindClass(cls);
        if (!info) Fail("class code ", std::to_string(cls) + " is not assigned");
        if (!info->Built()) Fail("class ", std::string(info->sourceName) + " has no property table in this build");
        return *info;
    }

    // Kind byte read: the locator of an object operand.
    void Locator(Form f, uint8_t kind, uint8_t cls) {
        if (kind == kRefParameter) {
            Byte(f);
            return;
        }
        Index(f);
        if (kind != kRefElement) return;
        const ClassInfo* info = FindClass(cls);
        if (info && info->hasArrays) Subscripts(f);
    }

    void ObjectStatement(Form f) {
        const ClassInfo& info = ClassFor(class_);
        size_t at = pos;
        uint8_t code = Byte(f);
        const PropertyInfo* p = FindProperty(info, code);
        // The code must exist and be usable as a statement; a code that can only be read fails as
        // well. pos goes back to the code byte so that the error points there.
        if (!p || !p->IsStatement()) {
            pos = at;
            Fail("class ", std::string(info.sourceName) + " has no statement code " + std::to_string(code));
        }
        ObjectWords(p->layout);
    }

    void PropertyRead(Form f) {
        const ClassInfo& info = ClassFor(class_);
        size_t at = pos;
        uint8_t code = Byte(f);
        const PropertyInfo* p = FindProperty(info, code);
        // The mirror of ObjectStatement: the same lookup, but the entry must be readable and its
        // readArgs are walked instead of its layout.
        if (!p || !p->IsRead()) {
            pos = at;
            Fail("class ", std::string(info.sourceName) + " has no read code " + std::to_string(code));
        }
        ObjectWords(p->readArgs);
    }

    void ObjectWords(const char* layout) {
        // Property layouts are parsed on each call, unlike the rows kept in Layouts. A null text
        // gives no forms and reads nothing.
        const Layout l = Parse(layout, Table::Object);
        for (uint8_t i = 0; i < l.count && !stopped_; ++i) {
            const Form f = l.forms[i];
            switch (f) {
                case Form::Expr: Expr(f); break;
                case Form::ObjTerminator:
                case Form::ObjByte:
                case Form::U8: Byte(f); break;
                case Form::ObjHandler: Address(f); break;
                case Form::ObjOperand: {
                    // Here the kind comes before the class. In the item, list and rectangle forms
                    // the class byte comes first, so the two orders must not be swapped.
                    uint8_t kind = Byte(f);
                    uint8_t cls = Byte(f);
                    Locator(f, kind, cls);
                    break;
                }
                case Form::ObjItem:
                case Form::ObjList:
                    // Shared by both forms: an item leaves after one pass, while a list goes on
                    // until a class byte equals kEnd.
                    for (;;) {
                        uint8_t cls = Byte(f);
                        if (cls == kEnd && f == Form::ObjList) break;
                        Locator(f, Byte(f), cls);
                        if (f == Form::ObjItem) break;
                    }
                    break;
                case Form::ObjRect: {
                    uint8_t cls = Byte(f);
                    Locator(f, Byte(f), cls);
                    break;
                }
                case Form::ObjPicture:
                    if (Byte(f) == kPictureResource) Byte(f);
                    else Expr(f);
                    break;
                case Form::ObjValues:
                case Form::ObjArgs: List(f); break;
                // The class is fixed by the form, so the stream has no class byte here, only the
                // kind and its locator.
                case Form::ObjButton: Locator(f, Byte(f), kClsButton); break;
                case Form::ObjArray: {
                    uint8_t k = Byte(f);
                    Byte(f);  // type
                    if (k == kRefArrayElement) Index(f);
                    else Byte(f);
                    Subscripts(f);
                    break;
                }
                case Form::ObjByteArray:
                    if (Index(f) == kPassedOnRef) Byte(f);
                    break;
                case Form::ObjByKind:
                    if (Byte(f) == kRefParameter) Byte(f);
                    else Index(f);
                    break;
                case Form::ObjPut:
                    // The expression is present only when the flag byte is 1.
                    if (Byte(f) == 1) Expr(f);
                    break;
                case Form::ObjRecordField: {
                    uint8_t b = Byte(f);
                    Index(f);
                    // A plain record field needs nothing extra, so this branch is empty on purpose
                    // of falling through to the field kind and index below; an element reads its
                    // subscripts first.
                    if (b == kTokField) {
                    } else if (b == kTokElemField) {
                        Subscripts(f);
                    } else {
                        Stop(f, b);
                        break;
                    }
                    Byte(f);  // field kind
                    Index(f);
                    break;
                }
                default: Fail("unknown operand form in the class table");
            }
        }
    }

    // ---- expression tokens ----

    void Token(uint8_t t) {
        // Bytes at or above the limit stand alone with no operands, so the expression continues at
        // the next byte.
        if (t >= kTokenLimit) return;
        const TokenInfo* info = FindToken(t);
        if (!info) return;  // a no-operation byte
        Run(AllLayouts().tokens[t]);
        stopped_ = false;  // a token ended early: the expression goes on
    }

    template <typename F>
    void Nested(F body) {
        // Expressions recurse through Token and Run on the native stack, so the limit makes deep
        // nesting an ordinary decode error.
        if (++nesting_ > kMaxDecodeDepth) Fail("expressions nested too deeply");
        const int savedCount = count_;
        const uint8_t savedClass = class_;
        ++depth_;
        body();
        --depth_;
        count_ = savedCount;
        class_ = savedClass;
        --nesting_;
    }

private:
    size_t Need(size_t n) const {
        // Written without pos + n, which could wrap for a large pos. With end_ 10 and pos 8, two
        // bytes pass (8 > 8 is false) and three throw (8 > 7). Returning n allows "pos +=
        // Need(4)".
        if (n > end_ || pos > end_ - n) throw Failure{pos, "unexpected end of the stream", {}};
        return n;
    }

    const uint8_t* c_;
    size_t end_;
    std::vector<Operand>* out_;
    int depth_ = 0;     // fields are recorded at depth 0 only
    int nesting_ = 0;   // expression nesting, for the limit
    int count_ = 0;     // the count read by n or DC
    uint8_t class_ = 0; // the class read by CL
    bool stopped_ = false;
};

// Resets every result field, so one Decoded can be reused in a loop. pos is passed by value, which
// lets a caller hand in the previous out->end.
void Begin(Decoded* out, size_t pos) {
    out->at = uint32_t(pos);
    out->end = uint32_t(pos);
    out->code = out->sub = 0;
    out->statement = nullptr;
    out->token = nullptr;
    out->builtin = nullptr;
    out->operands.clear();
    out->ok = true;
    out->errorAt = 0;
    out->error.clear();
}

// Leaves out->end and the operands alone: callers set end themselves, and fields recorded before
// the failure stay available.
bool Failed(Decoded* out, const Failure& f) {
    out->ok = false;
    out->errorAt = uint32_t(f.at);
    out->error = f.message + f.detail;
    return false;
}

} // namespace

Form FormOfWord(std::string_view word) { return Lookup(kWords, word); }
Form ObjectFormOfWord(std::string_view word) { return Lookup(kObjectWords, word); }
// The letters are tested first so that "S" becomes an expression here and not the Subscripts entry
// of kWords.
Form ArgumentFormOfWord(std::string_view word) { return IsArgumentLetter(word) ? Form::Expr : Lookup(kWords, word); }

// Returns false only when the bytes cannot be read as the layout asks. An opcode without a row
// succeeds with a null statement and an end just past it, after one byte, or two for a keyword.
bool DecodeStatement(const CodeSpan& span, size_t pos, Decoded* out) {
    Begin(out, pos);
    Walker w(span, &out->operands);
    w.pos = pos;
    try {
        const uint8_t op = w.U8();
        out->code = op;
        const Layout* layout = nullptr;
        if (op == kOpKeyword) {
            const uint8_t sub = w.U8();
            out->sub = sub;
            out->statement = FindSubOpcode(sub);
            if (out->statement) layout = &AllLayouts().subs[sub];
        } else if (op < kOpcodeLimit) {
            out->statement = FindOpcode(op);
            if (out->statement) layout = &AllLayouts().opcodes[op];
        }
        if (layout) w.Run(*layout);
    } catch (const Failure& f) {
        out->end = uint32_t(w.pos);
        return Failed(out, f);
    }
    out->end = uint32_t(w.pos);
    return true;
}

// Decodes a single token at depth 0, so its own operands are recorded, unlike those of tokens
// walked inside an expression.
bool DecodeToken(const CodeSpan& span, size_t pos, Decoded* out) {
    Begin(out, pos);
    Walker w(span, &out->operands);
    w.pos = pos;
    try {
        const uint8_t t = w.U8();
        out->code = t;
        out->token = t < kTokenLimit ? FindToken(t) : nullptr;
        if (out->token) {
            w.Run(AllLayouts().tokens[t]);
            if (t == kTokBuiltin && !out->operands.empty()) {
                // The code byte is the first field a builtin token records, so the front operand
                // identifies the builtin.
                out->sub = uint8_t(out->operands.front().value);
                out->builtin = FindBuiltin(out->sub);
            }
        }
    } catch (const Failure& f) {
        out->end = uint32_t(w.pos);
        return Failed(out, f);
    }
    out->end = uint32_t(w.pos);
    return true;
}

bool DecodeDataItem(const CodeSpan& span, size_t pos, Decoded* out) {
    Begin(out, pos);
    Walker w(span, &out->operands);
    w.pos = pos;
    static const Layout layout = Parse(kDataItemLayout, Table::Statement);
    try {
        w.Run(layout);
    } catch (const Failure& f) {
        out->end = uint32_t(w.pos);
        return Failed(out, f);
    }
    out->end = uint32_t(w.pos);
    return true;
}

// Finds the end of the expression that starts at pos without recording operands. On failure *next
// is left unchanged; errorAt and error may be null.
bool SkipExpression(const CodeSpan& span, size_t pos, size_t* next, uint32_t* errorAt, std::string* error) {
    Walker w(span, nullptr);
    w.pos = pos;
    try {
        w.Expr(Form::Expr);
    } catch (const Failure& f) {
        if (errorAt) *errorAt = uint32_t(f.at);
        if (error) *error = f.message + f.detail;
        return false;
    }
    *next = w.pos;
    return true;
}

bool FindStreams(const uint8_t* image, size_t size, ImageStreams* out, uint32_t* errorAt, std::string* error) {
    auto fail = [&](size_t at, const char* why) {
        *errorAt = uint32_t(at);
        *error = why;
        return false;
    };
    size_t pos = 0;
    out->procedures.clear();
    while (pos < size && image[pos] == kTagProcedure) {
        if (size - pos < 5) return fail(pos, "procedure block: length field cut off");
        const int32_t len = int32_t(ReadU32(image + pos + 1));
        // The length counts from its own field. For a block at 0 with length 10, addr is 1, the
        // code is bytes 5 to 10, and the next block starts at 11.
        const size_t addr = pos + 1;
        // A length under 4 would not even cover its own field. The test also rejects negative
        // values before they are cast to size_t.
        if (len < 4 || size_t(len) > size - addr) return fail(pos, "procedure block: length points outside the image");
        out->procedures.push_back({addr + 4, addr + size_t(len)});
        pos = addr + size_t(len);
    }
    while (pos < size && image[pos] == kTagResource) {
        if (size - pos < 5) return fail(pos, "resource block: length field cut off");
        const uint32_t len = ReadU32(image + pos + 1);
        if (len > size - pos - 5) return fail(pos, "resource block: runs past the end of the image");
        // A resource length leaves out the five header bytes: a block at 0 with length 10 ends at
        // 15, where a procedure would end at 11.
        pos += 5 + size_t(len);
    }
    if (size - pos < 5) return fail(pos, "no DATA block header");
    const int32_t len = int32_t(ReadU32(image + pos + 1));
    if (len < 4 || size_t(len) > size - pos - 1) return fail(pos, "DATA block: length points outside the image");
    // The DATA length counts from its own field, as for procedures, so a length of 4 means an
    // empty block. What remains up to size is the main stream, which may be empty too.
    out->data = {pos + 5, pos + 1 + size_t(len)};
    out->main = {out->data.end, size};
    return true;
}

// Decodes procedures, then DATA, then main, and stops at the first error. errorAt and error must
// not be null, since FindStreams writes to them directly.
bool CheckStreams(const uint8_t* image, size_t size, uint32_t* errorAt, std::string* error) {
    ImageStreams streams;
    if (!FindStreams(image, size, &streams, errorAt, error)) return false;
    Decoded d;
    auto statements = [&](ImageStreams::Range r) {
        // A successful decode consumes at least the opcode byte, so the loop moves forward each
        // time. The span ends at r.end, so an operand that would cross into the next block is an
        // error.
        for (size_t pos = r.begin; pos < r.end; pos = d.end) {
            if (!DecodeStatement(CodeSpan{image, r.begin, r.end}, pos, &d)) {
                *errorAt = d.errorAt;
                *error = d.error;
                return false;
            }
        }
        return true;
    };
    for (const ImageStreams::Range& p : streams.procedures)
        if (!statements(p)) return false;
    const CodeSpan data{image, streams.data.begin, streams.data.end};
    for (size_t pos = data.begin; pos < data.end; pos = d.end) {
        if (!DecodeDataItem(data, pos, &d)) {
            *errorAt = d.errorAt;
            *error = d.error;
            return false;
        }
    }
    return statements(streams.main);
}

} // namespace tarn
