// Byte streams: the access that file objects and memory streams share (line
// reading and counting, typed values, fixed-length texts, copies, array and
// record-field transfers), over a positioned store of bytes.
#pragma once

#include "engine/objects/component.h"

#include <string>
#include <vector>

namespace tarn {

// Typed value codes of the stream operations.
enum StreamValue : int32_t {
    kValueByte = 1, kValueShort = 2, kValueWord = 3, kValueInteger = 4, kValueLong = 5,
    kValueSingle = 6, kValueDouble = 8,
};

class ByteStream : public Component {
public:
    using Component::Component;

    virtual int64_t Size() = 0;
    int64_t Position() const { return position_; }
    void SetPosition(int64_t p) {
        if (p >= 0) position_ = p;
    }

    // Reads up to n bytes at the position and advances; answers the count.
    size_t Read(void* buffer, size_t n);
    // Writes n bytes at the position and advances.
    void Write(const void* data, size_t n);

    // The next line without its line end (LF, or CR LF); empty at the end.
    std::string ReadLine();
    // Line feeds in the whole stream; the position is kept.
    int64_t LineCount();
    double ReadNumber(int32_t code);
    void WriteNumber(double value, int32_t code);
    // n bytes as a text; bytes missing at the end stay blanks.
    std::string ReadString(Runtime& rt, int32_t n);
    void WriteString(const std::string& text, int32_t n);
    void Seek(int64_t offset, int32_t origin);
    // n bytes from the source's position; n = 0 copies the whole source.
    void CopyFrom(ByteStream& source, int64_t n);

    void Apply(Runtime& rt, const PropertyInfo& p, const Operands& ops) override;
    void Read(Runtime& rt, const PropertyInfo& p, const Operands& args, ReadResult& out) override;

protected:
    // Positionless access; ReadAt answers how many bytes it read.
    virtual size_t ReadAt(int64_t offset, void* buffer, size_t n) = 0;
    virtual void WriteAt(int64_t offset, const void* data, size_t n) = 0;

private:
    void TransferArray(Runtime& rt, const Operands& ops, bool write);
    void TransferRecordField(Runtime& rt, const Operands& ops, bool write);
    void WriteResourceBlock(Runtime& rt, int32_t position);

    int64_t position_ = 0;
};

// A growable in-memory buffer with stream access (class 47).
class MemoryStream : public ByteStream {
public:
    MemoryStream() : ByteStream(kClsMemoryStream) {}
    int64_t Size() override { return int64_t(bytes_.size()); }
    const std::vector<uint8_t>& Bytes() const { return bytes_; }
    void SetSize(Runtime& rt, int64_t size);

    void Apply(Runtime& rt, const PropertyInfo& p, const Operands& ops) override;
    void Read(Runtime& rt, const PropertyInfo& p, const Operands& args, ReadResult& out) override;

protected:
    size_t ReadAt(int64_t offset, void* buffer, size_t n) override;
    void WriteAt(int64_t offset, const void* data, size_t n) override;

private:
    std::vector<uint8_t> bytes_;
};

// The stream an operand names: an open file object or a memory stream.
ByteStream* StreamOperand(const ObjectRef& ref);

} // namespace tarn
