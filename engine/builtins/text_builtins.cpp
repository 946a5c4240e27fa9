// The string built-ins (cutting, searching, replacing, case, padding and
// character codes) and the number <-> text built-ins (VAL, STR$, HEX$, BIN$,
// RADIX$, FMTNUM$, FMT$). Strings are byte strings with positions from 1.
//
// Texts are worked on in place in the argument places of ArgReader, so the
// common calls (MID$, INSTR, PIECE$, LEN, STR$, VAL, FMT$) neither copy their
// arguments nor allocate once the evaluation frame's buffers have grown.
#include "engine/builtins/text_builtins.h"

#include "engine/builtins/builtin_args.h"
#include "engine/builtins/builtins.h"
#include "engine/codes/builtins.h"
#include "engine/codes/tokens.h"
#include "engine/errors.h"
#include "engine/expressions/format.h"
#include "engine/expressions/values.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>

namespace tarn {
namespace {

using Pos = int64_t;  // positions and counts: a 32-bit position plus a count never overflows

constexpr size_t kNone = std::string::npos;

void CheckLength(const Runtime& rt, uint64_t n) {
    if (n > uint64_t(rt.storeLimit)) ThrowLimit("String too long");
}

// Cuts s to its piece at position p with count c: p below 1 counts as 1; p
// beyond the length or a count below 1 gives the empty text; a count beyond
// the end stops at the end.
void Substring(std::string& s, Pos p, Pos c) {
    const Pos length = Pos(s.size());
    if (p < 1) p = 1;
    if (p > length || c <= 0) {
        s.clear();
        return;
    }
    s.resize(size_t(std::min(length, p - 1 + c)));
    s.erase(0, size_t(p - 1));
}

// Removes c bytes at p; nothing when p lies outside 1..length or c < 1.
void DeleteAt(std::string& s, Pos p, Pos c) {
    const Pos length = Pos(s.size());
    if (p < 1 || p > length || c <= 0) return;
    s.erase(size_t(p - 1), size_t(std::min(c, length - p + 1)));
}

// Inserts t before position p: p below 1 counts as 1, p beyond length + 1
// appends; an empty t changes nothing.
void InsertAt(const Runtime& rt, std::string& s, std::string_view t, Pos p) {
    if (t.empty()) return;
    CheckLength(rt, uint64_t(s.size()) + t.size());
    s.insert(size_t(std::clamp<Pos>(p, 1, Pos(s.size()) + 1) - 1), t);
}

// Position of the last occurrence, or 0; an empty pattern is never found.
Pos LastPosition(std::string_view s, std::string_view pattern) {
    if (pattern.empty() || pattern.size() > s.size()) return 0;
    size_t at = s.rfind(pattern);
    return at == kNone ? 0 : Pos(at) + 1;
}

// INSTR and LASTPOS: three expressions; the third one's kind picks the form.
void SearchFunction(ArgReader& a, bool last) {
    double first;
    Kind firstKind;
    std::string_view s1 = a.EitherView(2, first, firstKind);
    std::string_view s2 = a.View(1);
    double ignored;
    Kind thirdKind;
    const std::string_view s3 = a.EitherView(0, ignored, thirdKind);
    const bool threeArguments = thirdKind == Kind::String;

    Pos result;
    if (!threeArguments) {
        result = last ? LastPosition(s1, s2) : FirstPosition(s1, s2, 0);
    } else if (!last) {
        // Searching the whole text from the start gives the position in the
        // cut text plus start - 1. A start below 1 counts as 1.
        const Pos start = std::max<Pos>(Whole(first), 1);
        result = start > Pos(s2.size()) ? 0 : FirstPosition(s2, s3, size_t(start - 1));
    } else {
        Pos start = Whole(first);
        if (start == 0) start = 1;
        std::string_view within = s2;
        within = start <= 0 ? std::string_view() : within.substr(0, size_t(std::min<Pos>(start, Pos(s2.size()))));
        result = LastPosition(within, s3);
    }
    a.PushNumber(double(result));
}

// PIECE$(s, d, n). The field search always starts again at the beginning of
// the text, with every delimiter found so far overwritten by the byte 1. For
// a delimiter without a byte 1 no overwritten byte can be part of a later
// match, so the search continues after the last match instead (same result,
// linear time). With a byte 1 in the delimiter the literal rescan is kept; it
// stops once a match is found on an already overwritten byte, where the text
// no longer changes and every further field is empty.
void Piece(ArgReader& a) {
    std::string_view source = a.View(2);
    const std::string_view d = a.ReadView(1);
    const Pos n = a.WholeNumber();
    std::string& s = a.Place();
    if (n <= 0 || d.empty()) {
        if (n == 1) s.assign(source);  // an empty delimiter is never found: s is field 1
        else s.clear();
        a.PushText(s);
        return;
    }
    const bool rescan = d.find('\x01') != kNone;
    if (!rescan) {
        // Matches are never looked at again, so the overwriting can be left
        // out and the field taken straight from the source text.
        size_t start = 0, from = 0;
        for (Pos k = 1;; ++k) {
            const size_t p = source.find(d, from);
            if (p == kNone) {
                if (k == n && start < source.size()) s.assign(source.substr(start));
                else s.clear();
                break;
            }
            if (k == n) {
                if (p > start) s.assign(source.substr(start, p - start));
                else s.clear();
                break;
            }
            start = p + d.size();
            from = p + 1;
        }
        a.PushText(s);
        return;
    }
    s.assign(source);
    size_t start = 0;  // the field start, from 0
    size_t from = 0;
    for (Pos k = 1;; ++k) {
        const size_t p = std::string_view(s).find(d, rescan ? 0 : from);
        if (p == kNone) {
            if (k == n && start < s.size()) s.erase(0, start);
            else s.clear();
            break;
        }
        if (k == n) {
            if (p > start) {
                s.resize(p);
                s.erase(0, start);
            } else {
                s.clear();
            }
            break;
        }
        if (s[p] == '\x01') {
            s.clear();
            break;
        }
        s[p] = '\x01';
        start = p + d.size();
        from = p + 1;
    }
    a.PushText(s);
}

// SUBST$(s, f, r): every occurrence of f, from the left and without overlap,
// replaced by r; replaced text is not scanned again.
void Substitute(ArgReader& a) {
    std::string& s = a.Text();
    const std::string_view f = a.ReadView(1);
    const std::string_view r = a.ReadView(0);
    size_t p = f.empty() ? kNone : s.find(f);
    if (p == kNone) {
        a.PushText(s);
        return;
    }
    if (f.size() == r.size()) {
        do {
            std::memcpy(&s[p], r.data(), r.size());
            p = s.find(f, p + f.size());
        } while (p != kNone);
        a.PushText(s);
        return;
    }
    std::string& out = a.Place();
    out.clear();
    size_t from = 0;
    do {
        CheckLength(a.rt(), uint64_t(out.size()) + (p - from) + r.size());
        out.append(s, from, p - from);
        out.append(r);
        from = p + f.size();
        p = s.find(f, from);
    } while (p != kNone);
    CheckLength(a.rt(), uint64_t(out.size()) + (s.size() - from));
    out.append(s, from, kNone);
    a.PushText(out);
}

// One byte repeated: STRING$ and SPACE$.
void Repeat(ArgReader& a, std::string& out, Pos count, char byte) {
    if (count <= 0) {
        out.clear();
    } else {
        CheckLength(a.rt(), uint64_t(count));
        out.assign(size_t(count), byte);
    }
    a.PushText(out);
}

TextBuiltinState& State(Runtime& rt) {
    if (!rt.textBuiltins) rt.textBuiltins = std::make_unique<TextBuiltinState>();
    return *rt.textBuiltins;
}

// FMT$: the format, then argument expressions while the next byte is not the
// list end (each after a separator byte that is skipped), then the list end.
// Each argument is converted by the type of its directive; a kind that does
// not match contributes 0 or the empty text. Arguments beyond the typed
// directives are evaluated and ignored.
void Fmt(ArgReader& a) {
    Runtime& rt = a.rt();
    std::string& format = a.Text();

    // Take the kept directive types and argument slots for this call; an
    // FMT$ inside an argument then finds them taken and uses its own.
    TextBuiltinState& state = State(rt);
    std::string kept;
    std::vector<FmtType> types;
    std::vector<FmtArg> args;
    kept.swap(state.format);
    types.swap(state.types);
    args.swap(state.args);
    if (kept != format) {
        types = TypeDirectives(format);
        kept.assign(format);
    }

    size_t count = 0;
    while (!rt.AtEnd() && rt.code[rt.pos] != kTokEnd) {
        ++rt.pos;  // the separator
        if (count >= types.size()) {
            double ignored;
            a.Either(ignored, a.Scratch());
            continue;
        }
        if (count == args.size()) args.emplace_back();
        FmtArg& arg = args[count];
        const FmtType type = types[count];
        ++count;
        arg.type = type;
        double number;
        const bool isText = a.Either(number, arg.text) == Kind::String;
        switch (type) {
            case FmtType::Float:
                arg.real = isText ? 0 : number;
                break;
            case FmtType::Integer:
                arg.integer = isText ? 0 : Truncated(number);
                break;
            case FmtType::String:
                if (size_t zero = arg.text.find('\0'); zero != kNone) arg.text.resize(zero);
                break;
        }
        if (type != FmtType::String) arg.text.clear();
    }
    rt.U8();  // the list end
    args.resize(count);

    std::string result = FormatPrintf(format, args, rt.Format(), size_t(rt.storeLimit));
    state.format.swap(kept);
    state.types.swap(types);
    state.args.swap(args);
    a.PushText(result);
}

} // namespace

void RunTextBuiltin(Runtime& rt, uint8_t code, EvalStacks& st) {
    ArgReader a(rt, st);
    switch (code) {
        case kFnVal: {
            const std::string& s = a.Text();
            a.PushNumber(Val(s, rt.Format()));
            break;
        }
        case kFnStr: a.PushText(StrNumber(a.Number(), rt.Format())); break;
        case kFnHex: a.PushText(HexText(a.Number())); break;
        case kFnBin: a.PushText(BinText(a.Number())); break;
        case kFnRadix: {
            const std::string& s = a.Text();
            const double from = a.Number();
            const double to = a.Number();
            a.PushText(RadixText(s, from, to));
            break;
        }
        case kFnFmtNum: {
            const double value = a.Number();
            const int format = Truncated(a.Number()) & 0xFF;
            const int precision = Truncated(a.Number());
            const int digits = Truncated(a.Number());
            a.PushText(FormatFloat(value, format, precision, digits, rt.Format()));
            break;
        }
        case kFnFmt: Fmt(a); break;

        case kFnLeft: {
            std::string& s = a.Text();
            Substring(s, 1, a.WholeNumber());
            a.PushText(s);
            break;
        }
        case kFnRight: {
            const std::string_view s = a.View(1);
            const Pos n = a.WholeNumber();
            std::string& out = a.Place();
            if (n <= 0) out.clear();
            else if (n < Pos(s.size())) out.assign(s.substr(s.size() - size_t(n)));
            else out.assign(s);
            a.PushText(out);
            break;
        }
        case kFnMid: {
            std::string_view s = a.View(2);
            Pos p = a.WholeNumber();
            const Pos c = a.WholeNumber();
            std::string& out = a.Place();
            if (p < 1) p = 1;
            if (p > Pos(s.size()) || c <= 0) out.clear();
            else out.assign(s.substr(size_t(p - 1), size_t(std::min(Pos(s.size()) - p + 1, c))));
            a.PushText(out);
            break;
        }
        case kFnChr: {
            std::string& out = a.Place();
            out.assign(1, char(a.WholeNumber() & 255));
            a.PushText(out);
            break;
        }
        case kFnAsc: {
            std::string_view s = a.View(0);
            a.PushNumber(s.empty() ? 0 : double(uint8_t(s[0])));
            break;
        }
        case kFnLen: a.PushNumber(double(a.View(0).size())); break;
        case kFnUcase: {
            std::string& s = a.Text();
            for (char& c : s)
                if (c >= 'a' && c <= 'z') c = char(c - 32);
            a.PushText(s);
            break;
        }
        case kFnLcase: {
            std::string& s = a.Text();
            for (char& c : s)
                if (c >= 'A' && c <= 'Z') c = char(c + 32);
            a.PushText(s);
            break;
        }
        case kFnLtrim: {
            std::string& s = a.Text();
            s.erase(0, std::min(s.find_first_not_of(' '), s.size()));
            a.PushText(s);
            break;
        }
        case kFnRtrim: {
            std::string& s = a.Text();
            const size_t last = s.find_last_not_of(' ');
            s.resize(last == kNone ? 0 : last + 1);
            a.PushText(s);
            break;
        }
        case kFnInstr: SearchFunction(a, false); break;
        case kFnLastPos: SearchFunction(a, true); break;
        case kFnString: {
            std::string& out = a.Place();
            Pos n = a.WholeNumber();
            double number;
            char byte = 0;
            if (a.Either(number, out) == Kind::String) {
                if (out.empty()) n = 0;  // no byte to repeat: the empty text
                else byte = out[0];
            } else {
                byte = char(Whole(number) & 255);
            }
            Repeat(a, out, n, byte);
            break;
        }
        case kFnSpace: {
            std::string& out = a.Place();
            Repeat(a, out, a.WholeNumber(), ' ');
            break;
        }
        case kFnCut: {
            std::string& s = a.Text();
            const Pos p = a.WholeNumber();
            const Pos c = a.WholeNumber();
            DeleteAt(s, p, c);
            a.PushText(s);
            break;
        }
        case kFnInsertAt: {
            const std::string& t = a.Text();
            std::string& s = a.Text();
            InsertAt(rt, s, t, a.WholeNumber());
            a.PushText(s);
            break;
        }
        case kFnOverwrite: {
            // The delete rule removes length-of-t bytes at p, the insert rule
            // puts t there: before the text for p < 1, after it beyond the end.
            std::string& s = a.Text();
            const std::string& t = a.Text();
            const Pos p = a.WholeNumber();
            const Pos length = Pos(s.size());
            if (!t.empty()) {
                if (p < 1 || p > length) {
                    InsertAt(rt, s, t, p);
                } else {
                    const Pos removed = std::min<Pos>(Pos(t.size()), length - p + 1);
                    CheckLength(rt, uint64_t(length - removed) + t.size());
                    s.replace(size_t(p - 1), size_t(removed), t);
                }
            }
            a.PushText(s);
            break;
        }
        case kFnPiece: Piece(a); break;
        case kFnCountOf: {
            const std::string_view s = a.View(1);
            const std::string_view t = a.View(0);
            double count = 0;
            if (!t.empty())
                for (size_t p = s.find(t); p != kNone; p = s.find(t, p + t.size())) ++count;
            a.PushNumber(count);
            break;
        }
        case kFnSubst: Substitute(a); break;
        case kFnMirror: {
            std::string& s = a.Text();
            std::reverse(s.begin(), s.end());
            a.PushText(s);
            break;
        }
        default: break;
    }
}

} // namespace tarn
