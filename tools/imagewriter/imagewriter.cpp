/*
 * Turns code streams into one program image and packs or unpacks the file that carries it. Writers
 * append bytes to a CodeStream, which records the position of each field whose value is not known
 * yet. Finish() then resolves each stream's labels, copies the stream into the output and, once
 * the procedure blocks have their places, patches the procedure addresses in that output. Label
 * distances are relative and survive the copy, while addresses are positions in the image and have
 * to wait for the full layout. Multi-byte values are little-endian throughout.
 */
#include "tools/imagewriter/imagewriter.h"

#include "engine/codes/opcodes.h"
#include "engine/codes/tokens.h"
#include "engine/codes/types.h"

#include <cmath>
#include <cstring>
#include <fstream>
#include <sys/stat.h>

namespace tarn::iw {

void CodeStream::U16(uint16_t v) {
    U8(static_cast<uint8_t>(v));
    U8(static_cast<uint8_t>(v >> 8));
}

void CodeStream::U32(uint32_t v) {
    for (int i = 0; i < 4; ++i) U8(static_cast<uint8_t>(v >> (8 * i)));
}

// The bit pattern is copied, not converted, so negative zero and infinities come out exactly as
// they went in.
void CodeStream::F32(float v) {
    uint32_t bits;
    std::memcpy(&bits, &v, 4);
    U32(bits);
}

// Low half first, which together with U32 gives eight little-endian bytes: 1.0 becomes 00 00 00 00
// 00 00 F0 3F.
void CodeStream::F64(double v) {
    uint64_t bits;
    std::memcpy(&bits, &v, 8);
    U32(static_cast<uint32_t>(bits));
    U32(static_cast<uint32_t>(bits >> 32));
}

void CodeStream::Bytes(const void* data, size_t n) {
    const auto* p = static_cast<const uint8_t*>(data);
    bytes_.insert(bytes_.end(), p, p + n);
}

void CodeStream::Sub(uint8_t subOpcode) {
    U8(kOpKeyword);
    U8(subOpcode);
}

void CodeStream::LiteralText(std::string_view s) {
    U8(kString);
    U16(static_cast<uint16_t>(s.size()));
    Bytes(s);
}

// The value is converted to the type without a range check, so the caller must pass one that fits.
// LiteralNumber picks a fitting type itself.
void CodeStream::LiteralTyped(uint8_t type, double v) {
    U8(type);
    switch (type) {
    case kByte: U8(static_cast<uint8_t>(v)); break;
    case kShort: I16(static_cast<int16_t>(v)); break;
    case kInteger:
    case kLong: I32(static_cast<int32_t>(v)); break;
    case kWord: U16(static_cast<uint16_t>(v)); break;
    case kSingle: F32(static_cast<float>(v)); break;
    case kDouble: F64(v); break;
    default: break;  // other types carry no value
    }
}

// The smallest type that holds the value exactly.
void CodeStream::LiteralNumber(double v) {
    // Negative zero counts as non-integral because an integer type would drop its sign; it ends up
    // as a single.
    const bool integral = std::isfinite(v) && v == std::trunc(v) && !(v == 0 && std::signbit(v));
    if (integral && v >= 0 && v <= 255) return LiteralTyped(kByte, v);
    if (integral && v >= -32768 && v <= 32767) return LiteralTyped(kShort, v);
    if (integral && v >= -2147483648.0 && v <= 2147483647.0) return LiteralTyped(kInteger, v);
    // Reached by fractions, large values, infinities and NaN. 0.5 survives the trip through float
    // and becomes a single, while 0.1 does not and needs a double. NaN never equals itself, hence
    // the separate test.
    if (static_cast<double>(static_cast<float>(v)) == v || std::isnan(v)) return LiteralTyped(kSingle, v);
    LiteralTyped(kDouble, v);
}

void CodeStream::LitString(std::string_view s) {
    U8(kTokLit);
    LiteralText(s);
}

void CodeStream::LitTyped(uint8_t type, double v) {
    U8(kTokLit);
    LiteralTyped(type, v);
}

void CodeStream::LitNumber(double v) {
    U8(kTokLit);
    LiteralNumber(v);
}

void CodeStream::Var(uint8_t type, uint16_t index) {
    U8(kTokVar);
    U8(type);
    U16(index);
}

void CodeStream::Local(uint8_t type, uint16_t index) {
    U8(kTokLocal);
    U8(type);
    U16(index);
}

void CodeStream::Builtin(uint8_t code) {
    U8(kTokBuiltin);
    U8(code);
}

// A label is an index into labels_, with -1 stored until Bind() gives it an offset. It has meaning
// only in the stream that created it.
Label CodeStream::NewLabel() {
    labels_.push_back(-1);
    return Label{static_cast<int>(labels_.size()) - 1};
}

// Binding again moves the target, and earlier jumps follow it too, because fixups hold the label's
// id and read the offset only in ResolveLabels(). An id unknown to this stream is ignored.
void CodeStream::Bind(Label l) {
    if (l.id >= 0 && l.id < static_cast<int>(labels_.size())) labels_[l.id] = static_cast<int32_t>(bytes_.size());
}

bool CodeStream::IsBound(Label l) const {
    return l.id >= 0 && l.id < static_cast<int>(labels_.size()) && labels_[l.id] >= 0;
}

int32_t CodeStream::LabelOffset(Label l) const {
    return IsBound(l) ? labels_[l.id] : -1;
}

// The position is recorded before the placeholder is written, so the fixup points at the field's
// first byte.
void CodeStream::Off32(Label l) {
    labelFixups_.push_back({bytes_.size(), l.id});
    I32(0);
}

void CodeStream::Addr32(ProcId p) {
    addrFixups_.push_back({bytes_.size(), p.id});
    I32(0);
}

// Overwrites in place without changing the stream's size, so recorded offsets stay valid. All four
// bytes at the position must already exist.
static void Patch32(std::vector<uint8_t>& bytes, size_t at, int32_t v) {
    const auto u = static_cast<uint32_t>(v);
    for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<uint8_t>(u >> (8 * i));
}

// The fixups are kept after patching, so a repeated call recomputes each distance from the current
// labels. It stops at the first unbound label, with earlier fields already filled in.
bool CodeStream::ResolveLabels(std::string* error) {
    for (const LabelFixup& f : labelFixups_) {
        if (f.label < 0 || f.label >= static_cast<int>(labels_.size()) || labels_[f.label] < 0) {
            if (error) *error = "jump to a label that was never placed (fixup at " + std::to_string(f.at) + ")";
            return false;
        }
        // Distances count from the byte after the field: a field at 10 with its label at 30 gets
        // 30 - 14 = 16, and with its label at 0 gets -14.
        const auto after = static_cast<int64_t>(f.at) + 4;
        Patch32(bytes_, f.at, static_cast<int32_t>(labels_[f.label] - after));
    }
    return true;
}

void CodeStream::Append(const CodeStream& other) {
    // Only complete streams are appended: their label fixups must already be
    // resolved, so only the procedure fixups move along.
    const size_t base = bytes_.size();
    // The old size has to be taken before this insert, since it is the shift for the copied
    // fixups: with 100 bytes present, a fixup at 7 moves to 107.
    bytes_.insert(bytes_.end(), other.bytes_.begin(), other.bytes_.end());
    for (const AddrFixup& f : other.addrFixups_) addrFixups_.push_back({f.at + base, f.proc});
}

// The three vectors grow together, so one id indexes a procedure's stream, defined flag and
// address alike.
ProcId ImageWriter::DeclareProc() {
    procs_.emplace_back();
    defined_.push_back(false);
    addresses_.push_back(-1);
    return ProcId{static_cast<int>(procs_.size()) - 1};
}

// The first call fixes the block's place in the header; later calls return the same stream, so
// writing continues where it stopped. The id must come from DeclareProc(). The reference points
// into procs_, so fetch it again after declaring more procedures.
CodeStream& ImageWriter::BeginProc(ProcId p) {
    if (!defined_[p.id]) {
        defined_[p.id] = true;
        header_.push_back({HeaderItem::kProc, p.id, {}});
    }
    return procs_[p.id];
}

CodeStream& ImageWriter::Proc(ProcId p) { return procs_[p.id]; }

bool ImageWriter::IsDefined(ProcId p) const {
    return p.id >= 0 && p.id < static_cast<int>(defined_.size()) && defined_[p.id];
}

void ImageWriter::RawHeader(std::vector<uint8_t> bytes) {
    header_.push_back({HeaderItem::kRaw, -1, std::move(bytes)});
}

void ImageWriter::AddResource(std::vector<uint8_t> bytes) {
    header_.push_back({HeaderItem::kResource, -1, std::move(bytes)});
}

int32_t ImageWriter::AddressOf(ProcId p) const {
    return p.id >= 0 && p.id < static_cast<int>(addresses_.size()) ? addresses_[p.id] : -1;
}

// Address fixups are patched only in the output, never in the streams, so more code can be added
// and Finish() called again.
std::vector<uint8_t> ImageWriter::Finish(std::string* error) {
    CodeStream out;
    std::vector<std::pair<size_t, const CodeStream*>> placed;  // stream start in out, stream

    resourceStarts_.clear();
    // Labels are resolved before the copy because the output receives the bytes as they are at
    // that moment. The recorded start later turns stream positions into image positions.
    auto place = [&](CodeStream& s) -> bool {
        if (!s.ResolveLabels(error)) return false;
        placed.push_back({out.size(), &s});
        out.Bytes(s.bytes());
        return true;
    };

    for (HeaderItem& item : header_) {
        switch (item.kind) {
        case HeaderItem::kProc: {
            CodeStream& body = procs_[item.proc];
            out.U8(kTagProcedure);
            // A procedure's address is that of its length field, just after the tag. The length
            // counts its own four bytes: with the tag at 0 and a 10-byte body, the address is 1,
            // the length 14, and the next block starts at 15.
            addresses_[item.proc] = static_cast<int32_t>(out.size());
            out.I32(static_cast<int32_t>(body.size() + 4));
            if (!place(body)) return {};
            break;
        }
        case HeaderItem::kResource:
            out.U8(kTagResource);
            // Unlike the procedure and DATA lengths, this one leaves out its own four bytes.
            out.U32(static_cast<uint32_t>(item.bytes.size()));
            resourceStarts_.push_back(static_cast<int32_t>(out.size()));
            out.Bytes(item.bytes);
            break;
        case HeaderItem::kRaw:
            out.Bytes(item.bytes);
            break;
        }
    }
    out.U8(dataTag_);
    out.I32(static_cast<int32_t>(data_.size() + 4));
    if (!place(data_)) return {};
    mainStart_ = static_cast<int32_t>(out.size());
    if (!place(main_)) return {};

    std::vector<uint8_t>& bytes = out.mutableBytes();
    // Runs after the whole layout because a procedure may call one whose block comes later.
    for (const auto& [start, stream] : placed) {
        for (const CodeStream::AddrFixup& f : stream->addrFixups()) {
            if (f.proc < 0 || f.proc >= static_cast<int>(procs_.size()) || !defined_[f.proc]) {
                if (error) *error = "call of a procedure that has no body";
                return {};
            }
            Patch32(bytes, start + f.at, addresses_[f.proc]);
        }
    }
    return bytes;
}

// The length goes last so that ExtractImage() can find the image from the end of the file without
// knowing the stub's size.
std::vector<uint8_t> MakeProgram(const std::vector<uint8_t>& stub, const std::vector<uint8_t>& image) {
    std::vector<uint8_t> out;
    out.reserve(stub.size() + image.size() + 4);
    out.insert(out.end(), stub.begin(), stub.end());
    out.insert(out.end(), image.begin(), image.end());
    const auto n = static_cast<uint32_t>(image.size());
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(n >> (8 * i)));
    return out;
}

bool ReadFile(const std::string& path, std::vector<uint8_t>* out, std::string* error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        if (error) *error = "cannot open '" + path + "'";
        return false;
    }
    // Read in one block: a stub is tens of megabytes and a byte-wise copy
    // through stream iterators costs seconds in an instrumented build.
    in.seekg(0, std::ios::end);
    const std::streamoff size = in.tellg();
    in.seekg(0, std::ios::beg);
    // A failed seek leaves the stream in an error state, which must be cleared before anything can
    // be read.
    if (size < 0 || !in) {
        // Not seekable (a pipe): read it as a stream.
        in.clear();
        out->assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        if (in.bad()) {
            if (error) *error = "cannot read '" + path + "'";
            return false;
        }
        return true;
    }
    out->resize(static_cast<size_t>(size));
    in.read(reinterpret_cast<char*>(out->data()), static_cast<std::streamsize>(size));
    // A short read sets the fail and end-of-file bits but not bad(), so the byte count is compared
    // as well. An empty file passes with an empty vector.
    if (in.bad() || in.gcount() != static_cast<std::streamsize>(size)) {
        if (error) *error = "cannot read '" + path + "'";
        return false;
    }
    return true;
}

bool WriteFile(const std::string& path, const std::vector<uint8_t>& bytes, bool executable,
               std::string* error) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (!out) {
        if (error) *error = "cannot write '" + path + "'";
        return false;
    }
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    // Closing flushes the buffered bytes, so a write error that appears only then is still caught
    // by the check below.
    out.close();
    if (!out) {
        if (error) *error = "cannot write '" + path + "'";
        return false;
    }
    if (executable) chmod(path.c_str(), 0755);
    return true;
}

bool ExtractImage(const std::vector<uint8_t>& program, std::vector<uint8_t>* image) {
    if (program.size() < 4) return false;
    const size_t end = program.size() - 4;
    uint32_t n = 0;
    // The cast comes before the shift because a plain byte would be promoted to signed int, and a
    // top byte of 128 or more would reach the sign bit.
    for (int i = 0; i < 4; ++i) n |= static_cast<uint32_t>(program[end + i]) << (8 * i);
    // This check keeps end - n from wrapping below. In a 100-byte file with a trailer of 20, end
    // is 96 and the image is bytes 76 to 95. A length equal to end is accepted and means an empty
    // stub.
    if (n == 0 || n > end) return false;
    image->assign(program.begin() + static_cast<std::ptrdiff_t>(end - n), program.begin() + static_cast<std::ptrdiff_t>(end));
    return true;
}

} // namespace tarn::iw
