/*
 * Buffers bytes from one descriptor so that key, line and block reads can take turns on the same
 * input. Poll adds what arrives within a time limit and ReadMore waits for more; both append to
 * buffer_, whose untaken part starts at head_. A read of 0 sets ended_ and stops further reads,
 * except on a terminal, which may deliver bytes later.
 */
#include "engine/console/standard_input.h"

#include "engine/errors.h"

#include <cerrno>
#include <cstring>
#include <poll.h>
#include <unistd.h>

namespace tarn {

namespace {

constexpr size_t kChunk = 4096;

// Waits until fd can be read (or has ended); false on a wait error.
bool WaitReadable(int fd, int timeoutMs) {
    pollfd p{fd, POLLIN, 0};
    for (;;) {
        int n = poll(&p, 1, timeoutMs);
        // A hang-up or error also counts as readable, so that the read that follows reports it.
        if (n > 0) return (p.revents & (POLLIN | POLLHUP | POLLERR)) != 0;
        if (n == 0) return false;
        if (errno != EINTR) return false;
    }
}

// One read, retried when interrupted or when fd is non-blocking and empty.
ssize_t ReadOnce(int fd, char* to, size_t n) {
    for (;;) {
        ssize_t got = read(fd, to, n);
        if (got >= 0) return got;
        if (errno == EINTR) continue;
        if (errno == EAGAIN || errno == EWOULDBLOCK) {
            if (WaitReadable(fd, -1)) continue;
        }
        return -1;
    }
}

} // namespace

InputBuffer::InputBuffer(int fd) : fd_(fd), terminal_(fd >= 0 && isatty(fd)) {
    if (fd_ < 0) ended_ = true;
}

void InputBuffer::Consume(size_t n) {
    head_ += n < buffer_.size() - head_ ? n : buffer_.size() - head_;
    Compact();
}

void InputBuffer::Compact() {
    if (head_ == buffer_.size()) {
        buffer_.clear();
        head_ = 0;
    } else if (head_ > kChunk && head_ * 2 > buffer_.size()) {
        // Erasing waits until the taken part exceeds both kChunk and half the buffer, so small
        // reads do not move the remaining bytes each time.
        buffer_.erase(0, head_);
        head_ = 0;
    }
}

bool InputBuffer::Poll(int timeoutMs) {
    if (ended_ || !WaitReadable(fd_, timeoutMs)) return false;
    char chunk[kChunk];
    ssize_t got = read(fd_, chunk, sizeof chunk);
    if (got <= 0) {
        // A raw terminal answers 0 when nothing is there; anything else has ended.
        if (got == 0 && !terminal_) ended_ = true;
        return false;
    }
    buffer_.append(chunk, size_t(got));
    return true;
}

bool InputBuffer::ReadMore() {
    if (ended_) return false;
    char chunk[kChunk];
    ssize_t got = ReadOnce(fd_, chunk, sizeof chunk);
    if (got < 0) ThrowError(ErrorKind::InputOutput, std::string("I/O error reading standard input: ") + strerror(errno));
    if (got == 0) {
        if (!terminal_) ended_ = true;
        return false;
    }
    buffer_.append(chunk, size_t(got));
    return true;
}

bool InputBuffer::ReadLine(std::string& line) {
    size_t searched = 0;
    for (;;) {
        std::string_view pending = Pending();
        size_t end = pending.find('\n', searched);
        if (end != std::string_view::npos) {
            // For "ab" with CR LF, end is 3 and length 2, and four bytes are consumed. The line is
            // copied first because Consume may erase them.
            size_t length = end > 0 && pending[end - 1] == '\r' ? end - 1 : end;
            line.assign(pending.data(), length);
            Consume(end + 1);
            return true;
        }
        searched = pending.size();
        if (!ReadMore()) {
            line.assign(pending.data(), pending.size());
            Consume(pending.size());
            // A last line without a line end still counts as a line; false means nothing was left.
            return !line.empty();
        }
    }
}

std::string InputBuffer::ReadSome(size_t n) {
    if (n == 0) return {};
    std::string_view pending = Pending();
    if (!pending.empty()) {
        // Buffered bytes are returned alone, even if fewer than n, so the call does not wait while
        // some are present.
        std::string taken(pending.substr(0, n));
        Consume(taken.size());
        return taken;
    }
    if (ended_) return {};
    std::string bytes(n, '\0');
    ssize_t got = ReadOnce(fd_, bytes.data(), n);
    if (got <= 0) {
        if (got == 0 && !terminal_) ended_ = true;
        return {};
    }
    bytes.resize(size_t(got));
    return bytes;
}

} // namespace tarn
