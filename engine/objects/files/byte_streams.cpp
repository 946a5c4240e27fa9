/*
 * Builds the shared stream behaviour on two primitives, ReadAt and WriteAt, which take an explicit
 * offset and leave the position alone; the plain Read and Write wrap them and move it. Apply and
 * the property form of Read take a property id with its operands, route it to the number, text,
 * array or record helpers, and hand other ids to Component. MemoryStream supplies the bytes from a
 * vector and handles a few ids itself before passing the rest down. A short read shows only as a
 * smaller count, so each helper decides what stands for the missing bytes.
 */
#include "engine/objects/files/byte_streams.h"

#include "engine/errors.h"
#include "engine/expressions/values.h"
#include "engine/runtime.h"
#include "engine/state/records.h"

#include <algorithm>
#include <cstring>

namespace tarn {

namespace {

// Width 0 marks a code outside the table, such as 7; ReadNumber then answers 0 without moving the
// position.
int ValueWidth(int32_t code) {
    switch (code) {
        case kValueByte: return 1;
        case kValueShort:
        case kValueWord: return 2;
        case kValueInteger:
        case kValueLong:
        case kValueSingle: return 4;
        case kValueDouble: return 8;
        default: return 0;
    }
}

} // namespace

// The position advances by the bytes delivered, not by those asked for: at position 8, a request
// for 4 that yields 2 ends at 10.
size_t ByteStream::Read(void* buffer, size_t n) {
    size_t got = ReadAt(position_, buffer, n);
    position_ += int64_t(got);
    return got;
}

void ByteStream::Write(const void* data, size_t n) {
    // An empty write must not reach WriteAt: a 4-byte memory stream positioned at 10 would be
    // grown to 10 bytes by it.
    if (n == 0) return;
    WriteAt(position_, data, n);
    position_ += int64_t(n);
}

// Fetches blocks of up to 255 bytes through ReadAt and moves the position only past what belongs
// to the line, so bytes fetched after the line feed are read again by the next call.
std::string ByteStream::ReadLine() {
    std::string line;
    char buffer[255];
    for (;;) {
        size_t n = ReadAt(position_, buffer, sizeof buffer);
        if (n == 0) return line;
        if (const void* lf = std::memchr(buffer, '\n', n)) {
            size_t k = size_t(static_cast<const char*>(lf) - buffer);
            // k is the index of the line feed. For "ab\r\n" k is 3 and buffer[2] is the CR, so two
            // characters are kept. With k = 0 a CR belonging to this line end can only be the last
            // character already in line.
            if (k > 0) {
                line.append(buffer, buffer[k - 1] == '\r' ? k - 1 : k);
            } else if (!line.empty() && line.back() == '\r') {
                line.pop_back();  // the CR ended the previous read
            }
            // Skips the k bytes before the line feed and the line feed itself.
            position_ += int64_t(k) + 1;
            return line;
        }
        line.append(buffer, n);
        position_ += int64_t(n);
        if (n < sizeof buffer) return line;  // the end of the stream
    }
}

// Walks the stream with its own offset. It counts line feeds, not lines: "a\nb" gives 1, although
// ReadLine would return two lines from it.
int64_t ByteStream::LineCount() {
    constexpr size_t kBlock = 32000;
    std::vector<char> buffer(kBlock);
    int64_t count = 0, offset = 0;
    for (;;) {
        size_t n = ReadAt(offset, buffer.data(), kBlock);
        count += std::count(buffer.data(), buffer.data() + n, '\n');
        offset += int64_t(n);
        if (n < kBlock) return count;
    }
}

double ByteStream::ReadNumber(int32_t code) {
    int width = ValueWidth(code);
    if (width == 0) return 0;
    // Zeroed first, because the count from Read is not checked: bytes missing at the end of the
    // stream enter the value as 0. The bytes are taken in the machine's own order.
    uint8_t b[8] = {};
    Read(b, size_t(width));
    switch (code) {
        case kValueByte: return b[0];
        case kValueShort: { int16_t v; std::memcpy(&v, b, 2); return v; }
        case kValueWord: { uint16_t v; std::memcpy(&v, b, 2); return v; }
        case kValueSingle: { float v; std::memcpy(&v, b, 4); return v; }
        case kValueDouble: { double v; std::memcpy(&v, b, 8); return v; }
        default: { int32_t v; std::memcpy(&v, b, 4); return v; }
    }
}

// The integer kinds drop the fraction through Truncated and then keep the low bytes, so a
// truncated 300 written as a byte is stored as 44. Short and Word can share a case because their
// low 16 bits are the same.
void ByteStream::WriteNumber(double value, int32_t code) {
    uint8_t b[8];
    int width = ValueWidth(code);
    switch (code) {
        case kValueByte: b[0] = uint8_t(Truncated(value)); break;
        case kValueShort:
        case kValueWord: { uint16_t v = uint16_t(Truncated(value)); std::memcpy(b, &v, 2); break; }
        case kValueInteger:
        case kValueLong: { int32_t v = Truncated(value); std::memcpy(b, &v, 4); break; }
        case kValueSingle: { float v = float(value); std::memcpy(b, &v, 4); break; }
        case kValueDouble: std::memcpy(b, &value, 8); break;
        default: return;  // codes outside the table write nothing
    }
    Write(b, size_t(width));
}

std::string ByteStream::ReadString(Runtime& rt, int32_t n) {
    if (n <= 0) return {};
    // Checked before the text is allocated, so an oversized count raises the limit error without
    // claiming the memory.
    if (n > rt.storeLimit) ThrowLimit("ReadString of " + std::to_string(n) + " bytes is too long");
    std::string text(size_t(n), ' ');
    Read(text.data(), size_t(n));  // missing bytes stay blanks
    return text;
}

void ByteStream::WriteString(const std::string& text, int32_t n) {
    if (n <= 0) return;
    // Longer texts are cut to n, shorter ones are not padded: "abc" with n = 5 writes 3 bytes.
    Write(text.data(), std::min(size_t(n), text.size()));
}

void ByteStream::Seek(int64_t offset, int32_t origin) {
    int64_t from;
    switch (origin) {
        case 0: from = 0; break;
        case 1: from = position_; break;
        case 2: from = Size(); break;
        default: return;
    }
    // SetPosition ignores a negative target, so moving by -10 from position 4 leaves it at 4. With
    // origin 2 offsets count from the end: size 100 and offset -4 give 96. A target past the end
    // is accepted.
    SetPosition(from + offset);
}

void ByteStream::CopyFrom(ByteStream& source, int64_t n) {
    if (n < 0) return;
    // Zero rewinds the source and takes its full size. For an empty source n stays 0 and the loop
    // does not run.
    if (n == 0) {
        source.SetPosition(0);
        n = source.Size();
    }
    // Copies in pieces of at most 65536 bytes; 100000 bytes go as 65536 and then 34464.
    std::vector<char> buffer(size_t(std::min<int64_t>(n, 1 << 16)));
    while (n > 0) {
        size_t chunk = size_t(std::min<int64_t>(n, int64_t(buffer.size())));
        size_t got = source.Read(buffer.data(), chunk);
        // When the source runs out early, the bytes that did arrive are written before the error
        // is raised, so the target keeps the partial copy.
        if (got < chunk) {
            Write(buffer.data(), got);
            ThrowError(ErrorKind::InputOutput, "Stream read error");
        }
        Write(buffer.data(), got);
        n -= int64_t(got);
    }
}

void ByteStream::TransferArray(Runtime& rt, const Operands& ops, bool write) {
    const ArrayElementRef& a = ops.array;
    int32_t count = ops.I(0);
    if (!a.valid || count <= 0) return;
    if (a.type == kString) ThrowLimit("String arrays cannot be read or written as binary data");
    // The whole request is checked against the elements left before anything moves, so an
    // excessive count transfers nothing.
    if (count > a.available)
        ThrowLimit(std::to_string(count) + " elements from the given element run past the end of array " +
                   std::to_string(a.arrayNo) + " (" + std::to_string(a.available) + " left)");
    // Fixed strings sit in separate cells, not in the packed number store, so they move one at a
    // time. When reading, each cell takes cell.length bytes, with blanks where the stream ends
    // early.
    if (a.type == kFixedString) {
        for (int32_t i = 0; i < count; ++i) {
            FixedStringCell& cell = rt.arrays.fixed[a.entry + size_t(i)];
            if (write) {
                std::string text = ReadFixed(cell);
                Write(text.data(), text.size());
            } else {
                std::string text(size_t(cell.length > 0 ? cell.length : 0), ' ');
                Read(text.data(), text.size());
                StoreFixed(cell, text);
            }
        }
        return;
    }
    auto* bytes = static_cast<uint8_t*>(rt.arrays.numbers.Address(a.type, a.entry));
    // Numeric elements lie side by side and move as one block: 3 elements of width 8 are 24 bytes.
    size_t n = size_t(count) * TypeWidth(a.type);
    if (write) {
        Write(bytes, n);
    } else {
        size_t got = Read(bytes, n);
        std::memset(bytes + got, 0, n - got);  // missing bytes are 0
    }
}

// The record does not hold the elements themselves: its data holds a handle into the shared array
// store, and the field table's run gives the extent. For fixed strings both count cells, for
// numbers both count bytes.
void ByteStream::TransferRecordField(Runtime& rt, const Operands& ops, bool write) {
    const RecordFieldRef& f = ops.record;
    if (!f.valid) return;
    if (f.fieldKind < kFieldArrayFirst || f.fieldKind > kFieldArrayLast)
        ThrowLimit("Field kind " + std::to_string(f.fieldKind) + " is not an array field");
    // The range check above must come first: it limits the result to the types of array fields
    // before that type selects a store.
    uint8_t type = uint8_t(f.fieldKind - 13);
    if (type == kString) ThrowLimit("String arrays cannot be read or written as binary data");
    Record& r = RecordAt(rt, f.record);
    int32_t offset = FieldOffset(r, f.record, f.field);
    // The handle is copied out of the record's data below, so the field has to fit inside that
    // data first.
    if (size_t(offset) + kArrayFieldSize > r.data.size())
        ThrowLimit("Field " + std::to_string(f.field) + " of record " + std::to_string(f.record) +
                   " is not an array field");
    int32_t handle;
    std::memcpy(&handle, r.data.data() + offset, 4);
    int64_t run = r.fields->runs[size_t(f.field)];
    if (run <= 0) return;
    if (type == kFixedString) {
        if (handle < 0 || size_t(handle) + size_t(run) > rt.arrays.fixed.size())
            ThrowLimit("The array field lies outside its array");
        for (int64_t i = 0; i < run; ++i) {
            FixedStringCell& cell = rt.arrays.fixed[size_t(handle + i)];
            if (write) {
                std::string text = ReadFixed(cell);
                Write(text.data(), text.size());
            } else {
                std::string text(size_t(cell.length > 0 ? cell.length : 0), ' ');
                Read(text.data(), text.size());
                StoreFixed(cell, text);
            }
        }
        return;
    }
    size_t width = TypeWidth(type);
    // Converts bytes to elements: handle 16 and run 24 at width 8 give first 2 and count 3. A
    // negative handle gives a meaningless first, but the next check rejects it before Address is
    // called.
    size_t first = size_t(handle) / width;
    size_t count = size_t(run) / width;
    if (handle < 0 || first + count > rt.arrays.numbers.Count(type))
        ThrowLimit("The array field lies outside its array");
    auto* bytes = static_cast<uint8_t*>(rt.arrays.numbers.Address(type, first));
    if (write) {
        Write(bytes, count * width);
    } else {
        size_t got = Read(bytes, count * width);
        std::memset(bytes + got, 0, count * width - got);
    }
}

// A block is a 4-byte length followed by that many bytes, and only the latter are written.
// Position 100 with length 20 writes image bytes 104 to 123 and needs an image of at least 124
// bytes. The sums are made in 64 bits so that large positions or lengths cannot wrap past the
// checks.
void ByteStream::WriteResourceBlock(Runtime& rt, int32_t position) {
    if (position < 0 || int64_t(position) + 4 > rt.size)
        ThrowLimit("WriteResource: image position " + std::to_string(position) + " is outside the image");
    uint32_t length;
    std::memcpy(&length, rt.code + position, 4);
    if (int64_t(position) + 4 + int64_t(length) > rt.size)
        ThrowLimit("WriteResource: the block at image position " + std::to_string(position) +
                   " runs past the end of the image");
    Write(rt.code + position + 4, length);
}

void ByteStream::Apply(Runtime& rt, const PropertyInfo& p, const Operands& ops) {
    switch (p.id) {
        case P::WriteNumber: WriteNumber(ops.N(0), ops.I(1)); break;
        case P::WriteString: WriteString(ops.S(0), ops.I(1)); break;
        case P::Seek: Seek(ops.I(0), ops.I(1)); break;
        case P::Position: SetPosition(ops.I(0)); break;
        case P::CopyFrom:
            // An operand that is not a stream makes the copy a no-op instead of an error.
            if (ByteStream* source = StreamOperand(ops.obj)) CopyFrom(*source, ops.I(0));
            break;
        case P::WriteLine: {
            std::string line = ops.S(0);
            line += "\r\n";
            Write(line.data(), line.size());
            break;
        }
        case P::WriteArray: TransferArray(rt, ops, true); break;
        case P::ReadArray: TransferArray(rt, ops, false); break;
        case P::WriteRecordField: TransferRecordField(rt, ops, true); break;
        case P::ReadRecordField: TransferRecordField(rt, ops, false); break;
        case P::WriteResource: WriteResourceBlock(rt, ops.I(0)); break;
        case P::WriteByte: {
            uint8_t b = uint8_t(ops.I(0));
            Write(&b, 1);
            break;
        }
        case P::Size: break;  // evaluated and discarded
        default: Component::Apply(rt, p, ops); break;
    }
}

void ByteStream::Read(Runtime& rt, const PropertyInfo& p, const Operands& args, ReadResult& out) {
    switch (p.id) {
        case P::ReadNumber: {
            // Held in 64 bits so that even the smallest 32-bit value can be negated; its result
            // exceeds INT32_MAX and answers 0 without reading. A code of -3 reads a Word.
            int64_t code = args.I(0);
            if (code < 0) code = -code;  // the absolute value names the kind
            out.Number(code > INT32_MAX ? 0 : ReadNumber(int32_t(code)));
            break;
        }
        case P::ReadString: out.Text(ReadString(rt, args.I(0))); break;
        case P::Size: out.Number(double(Size())); break;
        case P::Position: out.Number(double(position_)); break;
        case P::ReadLine: out.Text(ReadLine()); break;
        case P::LineCount: out.Number(double(LineCount())); break;
        // True is -1 here. The comparison is >= because Seek and SetPosition allow a position
        // beyond the end.
        case P::EndOfFile: out.Number(position_ >= Size() ? -1 : 0); break;
        case P::ReadByte: {
            // Preset because the count is not checked: at the end of the stream the answer is 0.
            uint8_t b = 0;
            Read(&b, 1);
            out.Number(b);
            break;
        }
        default: Component::Read(rt, p, args, out); break;
    }
}

// ---- memory streams ----

size_t MemoryStream::ReadAt(int64_t offset, void* buffer, size_t n) {
    // Returning here also keeps the subtraction below from wrapping. With 10 bytes stored, 4 bytes
    // asked at offset 8 yield 2.
    if (offset < 0 || offset >= int64_t(bytes_.size())) return 0;
    size_t take = std::min(n, bytes_.size() - size_t(offset));
    std::memcpy(buffer, bytes_.data() + offset, take);
    return take;
}

void MemoryStream::WriteAt(int64_t offset, const void* data, size_t n) {
    size_t end = size_t(offset) + n;
    // A write past the end fills the gap with zeros: 2 bytes at offset 10 of a 4-byte stream make
    // it 12 long, with bytes 4 to 9 zero.
    if (end > bytes_.size()) bytes_.resize(end);
    std::memcpy(bytes_.data() + offset, data, n);
}

void MemoryStream::SetSize(Runtime& rt, int64_t size) {
    if (size < 0) size = 0;
    if (size > rt.storeLimit) ThrowLimit("A memory stream of " + std::to_string(size) + " bytes is too large");
    bytes_.resize(size_t(size));
    // Shrinking pulls the position back to the new end: size 50 moves position 80 to 50. Growing
    // leaves it alone and adds zero bytes.
    if (Position() > size) SetPosition(size);
}

void MemoryStream::Apply(Runtime& rt, const PropertyInfo& p, const Operands& ops) {
    switch (p.id) {
        case P::Size: SetSize(rt, ops.I(0)); break;
        case P::Clear:
            bytes_.clear();
            SetPosition(0);
            break;
        case P::WriteMemory:
        case P::ReadMemory:
            ThrowLimit(std::string("MemoryStream.") + p.Name() + ": transfers from raw addresses are not supported");
        default: ByteStream::Apply(rt, p, ops); break;
    }
}

void MemoryStream::Read(Runtime& rt, const PropertyInfo& p, const Operands& args, ReadResult& out) {
    // The address holds only until the vector reallocates, which a later growing write or SetSize
    // may cause.
    if (p.id == P::Memory) out.Number(double(reinterpret_cast<uintptr_t>(bytes_.data())));
    else ByteStream::Read(rt, p, args, out);
}

// The class code is tested first because static_cast checks nothing itself. Callers treat null as
// nothing to do.
ByteStream* StreamOperand(const ObjectRef& ref) {
    if (!ref.object || (ref.cls != kClsFile && ref.cls != kClsMemoryStream)) return nullptr;
    return static_cast<ByteStream*>(ref.object);
}

} // namespace tarn
