/*
 * Turns a line table into bytes and back, and answers offset queries on it. Encoding appends
 * little-endian fields through Out, and decoding reads the same fields in the same order through
 * In, so a format change must touch both, and LineTableSize as well. The offset lookup is a binary
 * search that needs sorted entries; DecodeLineTable checks that order, while EncodeLineTable
 * leaves it to the caller.
 */
#include "engine/codes/line_table.h"

#include <algorithm>
#include <cstring>

namespace tarn {

namespace {

// Bytes per encoded entry, 4 + 4 + 2 + 2 + 2, not sizeof(LineEntry), which may include padding.
constexpr size_t kEntrySize = 14;

class Out {
public:
    void U16(uint16_t v) {
        bytes.push_back(uint8_t(v));
        bytes.push_back(uint8_t(v >> 8));
    }
    void U32(uint32_t v) {
        for (int i = 0; i < 4; ++i) bytes.push_back(uint8_t(v >> (8 * i)));
    }
    // The length prefix is 16 bits, so a string over 65535 bytes is cut to fit; LineTableSize
    // applies the same cap.
    void Str(const std::string& s) {
        const size_t n = std::min<size_t>(s.size(), 0xFFFF);
        U16(uint16_t(n));
        bytes.insert(bytes.end(), s.begin(), s.begin() + ptrdiff_t(n));
    }
    std::vector<uint8_t> bytes;
};

// A cursor over borrowed bytes. U16, U32 and Skip do no bounds check, so Has must succeed first.
class In {
public:
    In(const uint8_t* p, size_t n) : p_(p), n_(n) {}
    // Compares against the bytes left, since at_ + k could wrap; this relies on at_ never passing
    // n_.
    bool Has(size_t k) const { return n_ - at_ >= k; }
    uint16_t U16() {
        uint16_t v = uint16_t(p_[at_] | p_[at_ + 1] << 8);
        at_ += 2;
        return v;
    }
    uint32_t U32() {
        uint32_t v = 0;
        for (int i = 0; i < 4; ++i) v |= uint32_t(p_[at_ + size_t(i)]) << (8 * i);
        at_ += 4;
        return v;
    }
    // Copies each string out of the buffer. On failure, out keeps the strings read so far.
    bool Strings(std::vector<std::string>* out) {
        if (!Has(2)) return false;
        uint16_t count = U16();
        for (uint16_t i = 0; i < count; ++i) {
            if (!Has(2)) return false;
            uint16_t len = U16();
            if (!Has(len)) return false;
            out->emplace_back(reinterpret_cast<const char*>(p_ + at_), len);
            at_ += len;
        }
        return true;
    }
    void Skip(size_t k) { at_ += k; }

private:
    const uint8_t* p_;
    size_t n_;
    size_t at_ = 0;
};

} // namespace

const LineEntry* LineTable::Find(uint32_t offset) const {
    // upper_bound gives the first entry past the offset, so the one before it covers it. With
    // offsets 10, 20, 20: 15 finds the 10, 20 finds the second 20, and 5 finds nothing.
    auto it = std::upper_bound(entries.begin(), entries.end(), offset,
                               [](uint32_t o, const LineEntry& e) { return o < e.offset; });
    return it == entries.begin() ? nullptr : &*(it - 1);
}

const LineEntry* LineTable::At(uint32_t offset) const {
    const LineEntry* e = Find(offset);
    return e && e->offset == offset ? e : nullptr;
}

// The entry must be an element of this table's entries, not a copy, because its neighbour is
// reached by address.
bool LineTable::StartsLine(const LineEntry& e) const {
    if (&e == entries.data()) return true;
    const LineEntry& before = *(&e - 1);
    return before.line != e.line || before.file != e.file || before.proc != e.proc;
}

const std::string& LineTable::FileOf(const LineEntry& e) const { return files[e.file]; }

const std::string& LineTable::ProcOf(const LineEntry& e) const {
    // Static, so the returned reference stays valid after the call.
    static const std::string kNone;
    return e.proc == kMainProgram ? kNone : procs[e.proc];
}

bool IsLineTable(const uint8_t* bytes, size_t n) {
    return n >= sizeof kLineTableSignature && std::memcmp(bytes, kLineTableSignature, sizeof kLineTableSignature) == 0;
}

size_t LineTableSize(const std::vector<std::string>& files, const std::vector<std::string>& procs, size_t entries) {
    // An empty table takes 8 + 2 + 2 + 4 = 16 bytes.
    size_t n = sizeof kLineTableSignature + 2 + 2 + 4 + entries * kEntrySize;
    for (const std::string& s : files) n += 2 + std::min<size_t>(s.size(), 0xFFFF);
    for (const std::string& s : procs) n += 2 + std::min<size_t>(s.size(), 0xFFFF);
    return n;
}

std::vector<uint8_t> EncodeLineTable(const LineTable& table) {
    Out o;
    o.bytes.assign(kLineTableSignature, kLineTableSignature + sizeof kLineTableSignature);
    o.U16(uint16_t(table.files.size()));
    for (const std::string& s : table.files) o.Str(s);
    o.U16(uint16_t(table.procs.size()));
    for (const std::string& s : table.procs) o.Str(s);
    o.U32(uint32_t(table.entries.size()));
    for (const LineEntry& e : table.entries) {
        o.U32(e.offset);
        o.U32(e.line);
        o.U16(e.column);
        o.U16(e.file);
        o.U16(e.proc);
    }
    return o.bytes;
}

std::optional<LineTable> DecodeLineTable(const uint8_t* bytes, size_t n, std::string* why) {
    auto fail = [&](const char* reason) -> std::optional<LineTable> {
        if (why) *why = reason;
        return std::nullopt;
    };
    if (!IsLineTable(bytes, n)) return fail("no line table signature");
    In in(bytes, n);
    in.Skip(sizeof kLineTableSignature);
    LineTable t;
    if (!in.Strings(&t.files) || !in.Strings(&t.procs)) return fail("the name lists are cut short");
    if (!in.Has(4)) return fail("the entry count is cut short");
    const uint32_t count = in.U32();
    // Tested before reserve, so a count without enough bytes behind it fails before memory is set
    // aside; 3 entries need 42 bytes.
    if (!in.Has(size_t(count) * kEntrySize)) return fail("the entries are cut short");
    t.entries.reserve(count);
    for (uint32_t i = 0; i < count; ++i) {
        LineEntry e;
        e.offset = in.U32();
        e.line = in.U32();
        e.column = in.U16();
        e.file = in.U16();
        e.proc = in.U16();
        // FileOf and ProcOf index the name lists unchecked and depend on these two tests.
        if (e.file >= t.files.size()) return fail("an entry names a file outside the file list");
        if (e.proc != kMainProgram && e.proc >= t.procs.size())
            return fail("an entry names a procedure outside the procedure list");
        // Equal offsets pass; only a step backwards is refused.
        if (!t.entries.empty() && e.offset < t.entries.back().offset) return fail("the entries are out of order");
        t.entries.push_back(e);
    }
    return t;
}

} // namespace tarn
