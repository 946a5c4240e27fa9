// State the system objects share across the run: the transfer buffer
// through which clipboard texts, registry binary data and socket receives
// pass, and the sockets the program has made (closed when the run ends).
#pragma once

#include <array>
#include <cstddef>
#include <set>

namespace tarn {

class Runtime;

inline constexpr size_t kTransferBufferSize = 32768;

struct SystemShared {
    std::array<char, kTransferBufferSize> transfer{};
    std::set<int> sockets;  // socket descriptors owned by the program

    SystemShared() = default;
    SystemShared(const SystemShared&) = delete;
    SystemShared& operator=(const SystemShared&) = delete;
    ~SystemShared();  // closes every socket still open
};

SystemShared& SharedSystem(Runtime& rt);

} // namespace tarn
