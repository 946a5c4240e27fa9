/*
 * Supplies the stream primitives from a POSIX file descriptor, using pread and pwrite at explicit
 * offsets so that the descriptor's own file position plays no part. Small reads are served from a
 * cached window of the file, which a write empties; large ones go straight to the file. A
 * descriptor of -1 means closed, and Open closes the previous file first, so a failed Open leaves
 * the object closed.
 */
#include "engine/objects/files/file_object.h"

#include "engine/errors.h"
#include "engine/objects/object_layer.h"
#include "engine/runtime.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tarn {

namespace {

constexpr size_t kCacheSize = 1 << 16;

} // namespace

FileObject::~FileObject() { Close(); }

void FileObject::Open(const std::string& name, int32_t mode) {
    Close();
    // Bit 0x40 is ignored and only the low 16 bits count, so 0xFFFF, 0xFFBF and -1 all mean
    // create.
    bool create = ((mode | 0x40) & 0xFFFF) == kOpenCreate;
    int flags;
    if (create) {
        flags = O_RDWR | O_CREAT | O_TRUNC;
    } else {
        // The low two bits choose the access: mode 18 gives 2, read and write. The value 3 is
        // refused.
        switch (mode & 3) {
            case kOpenRead: flags = O_RDONLY; break;
            case kOpenWrite: flags = O_WRONLY; break;
            case kOpenReadWrite: flags = O_RDWR; break;
            default:
                ThrowError(ErrorKind::InputOutput, "Cannot open file \"" + name + "\". Invalid open mode " +
                                                       std::to_string(mode));
        }
    }
    int fd = name.empty() ? -1 : ::open(name.c_str(), flags | O_CLOEXEC, 0666);
    if (fd < 0) {
        // errno is saved before the message is built, since building it may change errno. An empty
        // name never reaches open and is reported as not found.
        int error = name.empty() ? ENOENT : errno;
        ThrowError(ErrorKind::InputOutput, std::string(create ? "Cannot create file \"" : "Cannot open file \"") +
                                               name + "\". " + std::strerror(error));
    }
    struct stat st;
    // A directory can be opened for reading, so it is refused here. The descriptor is closed
    // directly because fd_ does not own it yet.
    if (fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
        ::close(fd);
        ThrowError(ErrorKind::InputOutput, "Cannot open file \"" + name + "\". " + std::strerror(EISDIR));
    }
    fd_ = fd;
    SetPosition(0);
    cacheLength_ = 0;
}

void FileObject::Close() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    cache_.reset();
    cacheLength_ = 0;
}

int64_t FileObject::Size() {
    struct stat st;
    if (fd_ < 0 || fstat(fd_, &st) != 0) return 0;
    return int64_t(st.st_size);
}

size_t FileObject::ReadAt(int64_t offset, void* buffer, size_t n) {
    if (fd_ < 0 || offset < 0 || n == 0) return 0;
    auto* out = static_cast<char*>(buffer);
    if (n >= kCacheSize) {
        ssize_t got = pread(fd_, out, n, offset);
        return got > 0 ? size_t(got) : 0;
    }
    // The whole request must lie in the window, otherwise the window is reloaded from offset. With
    // bytes 0 to 65535 cached, 255 bytes at 65400 would end at 65655 and cause a reload. An
    // emptied window fails this test for every n > 0.
    if (offset < cacheStart_ || offset + int64_t(n) > cacheStart_ + int64_t(cacheLength_)) {
        if (!cache_) cache_.reset(new char[kCacheSize]);
        ssize_t got = pread(fd_, cache_.get(), kCacheSize, offset);
        cacheStart_ = offset;
        cacheLength_ = got > 0 ? size_t(got) : 0;
    }
    size_t from = size_t(offset - cacheStart_);
    size_t take = from < cacheLength_ ? std::min(n, cacheLength_ - from) : 0;
    std::memcpy(out, cache_.get() + from, take);
    return take;
}

void FileObject::WriteAt(int64_t offset, const void* data, size_t n) {
    // Emptied before writing, so a write that fails halfway cannot leave old bytes in the cache.
    cacheLength_ = 0;
    auto* bytes = static_cast<const char*>(data);
    while (n > 0) {
        ssize_t put = pwrite(fd_, bytes, n, offset);
        // An interrupted call is retried; a partial one continues below with the remaining bytes.
        if (put <= 0) {
            if (put < 0 && errno == EINTR) continue;
            ThrowError(ErrorKind::InputOutput, std::string("Stream write error: ") + std::strerror(errno));
        }
        bytes += put;
        offset += put;
        n -= size_t(put);
    }
}

void FileObject::Apply(Runtime& rt, const PropertyInfo& p, const Operands& ops) {
    switch (p.id) {
        case P::Open: Open(ops.S(0), ops.I(1)); break;
        case P::Close: Close(); break;
        default: ByteStream::Apply(rt, p, ops); break;
    }
}

void FileObject::Read(Runtime& rt, const PropertyInfo& p, const Operands& args, ReadResult& out) {
    switch (p.id) {
        case P::Open:
            // The read form never raises: failure yields 0 and an empty entry.
            try {
                Open(args.S(0), args.I(1));
                out.Number(-1);
            } catch (const RuntimeError&) {
                out.Number(0);
            }
            break;
        case P::Handle: out.Number(fd_); break;
        default: ByteStream::Read(rt, p, args, out); break;
    }
}

} // namespace tarn
