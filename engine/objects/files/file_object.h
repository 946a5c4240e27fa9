// File objects (class 46): a disk file with byte, typed-value, text and
// line access, in a 51-entry table. An entry addresses no object until it is
// opened, and none again once it is closed.
#pragma once

#include "engine/objects/files/byte_streams.h"

#include <memory>

namespace tarn {

// Open modes (share bits are accepted and ignored).
inline constexpr int32_t kOpenRead = 0, kOpenWrite = 1, kOpenReadWrite = 2, kOpenCreate = 0xFFFF;

class FileObject : public ByteStream {
public:
    FileObject() : ByteStream(kClsFile) {}
    ~FileObject() override;

    bool IsOpen() const { return fd_ >= 0; }
    bool Addressable() const override { return IsOpen(); }
    // Opens (or creates) the file; raises the file error when it cannot.
    void Open(const std::string& name, int32_t mode);
    void Close();
    int Handle() const { return fd_; }

    int64_t Size() override;
    void Apply(Runtime& rt, const PropertyInfo& p, const Operands& ops) override;
    void Read(Runtime& rt, const PropertyInfo& p, const Operands& args, ReadResult& out) override;

protected:
    size_t ReadAt(int64_t offset, void* buffer, size_t n) override;
    void WriteAt(int64_t offset, const void* data, size_t n) override;

private:
    int fd_ = -1;
    // Read cache: a window of the file, dropped by every write.
    std::unique_ptr<char[]> cache_;
    int64_t cacheStart_ = 0;
    size_t cacheLength_ = 0;
};

} // namespace tarn
