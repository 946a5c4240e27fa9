// Standard input as the console reads it: one buffer shared by key reads,
// line reads and raw reads, so no byte is read twice or lost between them.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace tarn {

class InputBuffer {
public:
    // fd < 0: no input at all (every read finds the end).
    explicit InputBuffer(int fd);

    int fd() const { return fd_; }

    // Bytes read but not used yet.
    std::string_view Pending() const { return std::string_view(buffer_).substr(head_); }
    void Consume(size_t n);

    // Reads what has arrived, waiting at most timeoutMs (0: not at all) for
    // it; true when bytes were added.
    bool Poll(int timeoutMs);

    // The next line without its line end (LF or CR LF). False at the end of
    // input when nothing was left to read. A read error raises an I/O error.
    bool ReadLine(std::string& line);

    // Up to n bytes: the buffered ones when there are any, else what one read
    // of the input returns. Empty at the end of input or when the read fails.
    std::string ReadSome(size_t n);

private:
    // One read into the buffer, waiting for input; false at the end of input.
    bool ReadMore();
    void Compact();

    int fd_;
    bool terminal_;      // a terminal's end of input (Ctrl+D) is not final
    bool ended_ = false;
    std::string buffer_;
    size_t head_ = 0;
};

} // namespace tarn
