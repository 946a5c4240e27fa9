#include "engine/objects/system/sockets.h"

#include "engine/objects/object_layer.h"
#include "engine/objects/system/system_shared.h"
#include "engine/runtime.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace tarn {

namespace {

// A line longer than this is returned in parts (each call ends there).
constexpr size_t kMaxLine = 1 << 24;

// Handles come from the program as plain numbers. This check keeps an arbitrary number from
// reaching some other descriptor of the process.
bool Owned(Runtime& rt, int32_t socket) { return SharedSystem(rt).sockets.count(socket) != 0; }

// Family 2 is the one supported; others give -1, which MakeSocket turns into a failure.
int Domain(int32_t family) { return family == 2 ? AF_INET : -1; }

// A socket of the program, or -1.
int MakeSocket(Runtime& rt, int32_t family, int32_t type, int32_t protocol) {
    int domain = Domain(family);
    if (domain < 0 || (type != SOCK_STREAM && type != SOCK_DGRAM)) return -1;
    // Close-on-exec keeps the socket from being inherited by programs that this process starts.
    int fd = ::socket(domain, type | SOCK_CLOEXEC, protocol);
    if (fd >= 0) SharedSystem(rt).sockets.insert(fd);
    return fd;
}

void CloseSocket(Runtime& rt, int32_t socket) {
    if (!Owned(rt, socket)) return;
    // The platform must let go before the close, because the system may hand the same number to
    // the next descriptor opened.
    if (Platform* gui = Objects(rt).LoadedGui()) gui->ForgetSocket(socket);
    SharedSystem(rt).sockets.erase(socket);
    ::close(socket);
}

void Rearm(Runtime& rt, int32_t socket) {
    if (Platform* gui = Objects(rt).LoadedGui()) gui->RearmSocket(socket);
}

// The address to listen on: all local addresses, or the one that
// TARN_LISTEN_ADDRESS names (dotted form), for machines and tests that must
// stay on the loopback address.
in_addr ListenAddress() {
    in_addr a{};
    a.s_addr = htonl(INADDR_ANY);
    const char* only = getenv("TARN_LISTEN_ADDRESS");
    if (only && *only) {
        in_addr b{};
        // Text that is not a dotted address is ignored and leaves all addresses in force. Parsing
        // goes into a separate variable so that a failure cannot disturb the default.
        if (inet_pton(AF_INET, only, &b) == 1) a = b;
    }
    return a;
}

int32_t Listen(Runtime& rt, int32_t family, int32_t type, int32_t protocol, int32_t port) {
    int fd = MakeSocket(rt, family, type, protocol);
    if (fd < 0) return -1;
    int on = 1;
    setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(uint16_t(port));
    a.sin_addr = ListenAddress();
    if (::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
        CloseSocket(rt, fd);
        return -1;
    }
    // Programs ask for a queue of 5 waiting connections. Linux does not
    // refuse the ones beyond it: when its queue of half-made connections is
    // that short it answers with SYN cookies, the peer's connect completes,
    // and when the final ACK meets a full accept queue the kernel drops it
    // and forgets the connection. The peer then sends into nothing and gets
    // reset later; data it believes delivered is lost. The system's own limit
    // keeps every connection that a peer sees made until it is accepted.
    if (type == SOCK_STREAM) ::listen(fd, SOMAXCONN);
    return fd;
}

// The host as a dotted address, else the first address its name resolves to.
bool ResolveHost(const std::string& host, in_addr& out) {
    // A numeric address is taken directly, without a name lookup.
    if (inet_aton(host.c_str(), &out) != 0) return true;
    addrinfo hints{};
    hints.ai_family = AF_INET;
    addrinfo* found = nullptr;
    if (host.empty() || getaddrinfo(host.c_str(), nullptr, &hints, &found) != 0 || !found) return false;
    out = reinterpret_cast<sockaddr_in*>(found->ai_addr)->sin_addr;
    freeaddrinfo(found);
    return true;
}

// Connects a new socket; with notify, the platform reports the outcome.
// Returns the handle or -1 (a name that does not resolve makes no socket).
int32_t Connect(Runtime& rt, SocketRecord& r, const std::string& host, int32_t port, int32_t family, bool notify) {
    in_addr address{};
    if (!ResolveHost(host, address)) {
        r.handle = -1;
        return -1;
    }
    int fd = MakeSocket(rt, family, r.socketType, r.protocol);
    r.handle = fd;
    if (fd < 0) return -1;
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(uint16_t(port));
    a.sin_addr = address;
    if (notify) {
        // Without blocking, connect returns at once and the outcome arrives later as an event. The
        // watch is set up before the connect so that an early outcome is not missed.
        fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
        Objects(rt).Gui().WatchSocket(fd, r.notifyForm, r.notifyMessage, r.notifyEvents);
    }
    int rc;
    do rc = ::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
    while (rc != 0 && errno == EINTR);
    // With notify, a connect still in progress counts as success. After a real failure the socket
    // stays open and owned, with its number in r.handle, so the program can still close it.
    if (rc != 0 && !(notify && errno == EINPROGRESS)) return -1;
    return fd;
}

// Polls for readability: the number of ready sockets, or -1.
int32_t Readable(Runtime& rt, int32_t a, int32_t b, bool two) {
    if (!Owned(rt, a) || (two && !Owned(rt, b))) return -1;
    pollfd set[2] = {{a, POLLIN, 0}, {b, POLLIN, 0}};
    // The same socket given twice is polled and counted once.
    nfds_t n = two && b != a ? 2 : 1;
    int rc;
    do rc = ::poll(set, n, 0);
    while (rc < 0 && errno == EINTR);
    if (rc < 0) return -1;
    int ready = 0;
    // A hangup or an error counts as ready too, since a receive would then return at once instead
    // of waiting.
    for (nfds_t i = 0; i < n; ++i) ready += (set[i].revents & (POLLIN | POLLHUP | POLLERR)) != 0;
    return ready;
}

// Sends everything; a socket set to report its events does not block, so a
// full send buffer is waited for, up to 30 seconds without progress.
ssize_t SendAll(int fd, const char* data, size_t n) {
    size_t done = 0;
    int idle = 0;
    while (done < n) {
        // MSG_NOSIGNAL turns a send to a closed connection into an error return instead of a
        // signal that would end the process.
        ssize_t k = ::send(fd, data + done, n - done, MSG_NOSIGNAL);
        if (k < 0 && errno == EINTR) continue;
        if (k < 0 && errno == EAGAIN) {
            pollfd p{fd, POLLOUT, 0};
            // Each poll waits up to one second, and 30 timeouts without a successful send in
            // between give up. Bytes already sent are reported as a partial count; -1 means that
            // none went out.
            if (::poll(&p, 1, 1000) == 0 && ++idle == 30) return done > 0 ? ssize_t(done) : -1;
            continue;
        }
        idle = 0;
        if (k < 0) return done > 0 ? ssize_t(done) : -1;
        done += size_t(k);
    }
    return ssize_t(n);
}

int32_t Send(Runtime& rt, int32_t socket, const std::string& text, int64_t n) {
    if (!Owned(rt, socket)) return -1;
    // The count is held to the text and the buffer size: 100 for a five-byte text sends 5, and a
    // negative count sends nothing.
    n = std::clamp<int64_t>(n, 0, int64_t(std::min(text.size(), kTransferBufferSize)));
    return int32_t(SendAll(socket, text.data(), size_t(n)));
}

// recv into the transfer buffer (at most n bytes, clamped to its size).
int32_t ReceiveInto(Runtime& rt, int32_t socket, int64_t n, int flags) {
    if (!Owned(rt, socket)) return -1;
    n = std::clamp<int64_t>(n, 0, int64_t(kTransferBufferSize));
    ssize_t got;
    do got = ::recv(socket, SharedSystem(rt).transfer.data(), size_t(n), flags);
    while (got < 0 && errno == EINTR);
    // A peek leaves the data waiting in the socket, so there is nothing to rearm for.
    if (!(flags & MSG_PEEK)) Rearm(rt, socket);
    return int32_t(got < 0 ? -1 : got);
}

// An error and a closed connection both return an empty text; lastCount tells them apart with -1
// and 0. A peek leaves lastCount alone.
std::string Receive(Runtime& rt, SocketRecord& r, int32_t socket, int64_t n, int flags) {
    int32_t got = ReceiveInto(rt, socket, n, flags);
    if (!(flags & MSG_PEEK)) r.lastCount = got;
    return got > 0 ? std::string(SharedSystem(rt).transfer.data(), size_t(got)) : std::string();
}

std::string ReceiveLine(Runtime& rt, SocketRecord& r, int32_t socket) {
    std::string line;
    bool any = false;
    while (line.size() < kMaxLine) {
        char c;
        ssize_t got = -1;
        if (Owned(rt, socket)) {
            // Reads one byte at a time so that whatever follows the line feed stays in the socket
            // for the next call.
            do got = ::recv(socket, &c, 1, 0);
            while (got < 0 && errno == EINTR);
        }
        if (got <= 0) break;
        any = true;
        line += c;
        if (c == '\n') break;
    }
    Rearm(rt, socket);
    // The line feed goes; a text the peer ended without one is kept whole.
    if (!line.empty() && line.back() == '\n') line.pop_back();
    // An empty line counts 0 and no data at all counts -1. A carriage return is kept and counted,
    // so "ab\r\n" gives 3.
    r.lastCount = any ? int32_t(line.size()) : -1;
    return line;
}

int32_t Accept(Runtime& rt, int32_t socket) {
    if (!Owned(rt, socket)) return -1;
    int fd;
    do fd = ::accept4(socket, nullptr, nullptr, SOCK_CLOEXEC);
    while (fd < 0 && errno == EINTR);
    // Done even when the accept failed, so that the listening socket goes on reporting events.
    Rearm(rt, socket);
    if (fd < 0) return -1;
    SharedSystem(rt).sockets.insert(fd);
    return fd;
}

std::string Dotted(in_addr a) {
    char text[INET_ADDRSTRLEN] = {};
    inet_ntop(AF_INET, &a, text, sizeof text);
    return text;
}

// Empty for a socket the program does not own, one without a peer, or a peer that is not IPv4.
std::string PeerAddress(Runtime& rt, int32_t socket) {
    sockaddr_in a{};
    socklen_t n = sizeof a;
    if (!Owned(rt, socket) || getpeername(socket, reinterpret_cast<sockaddr*>(&a), &n) != 0 || a.sin_family != AF_INET)
        return {};
    return Dotted(a.sin_addr);
}

std::string HostName() {
    char name[256] = {};
    // The last byte is held back and stays zero, because a name that is cut off may come without
    // an end byte.
    if (gethostname(name, sizeof name - 1) != 0) return {};
    return name;
}

// Prefers the canonical name from the resolver, falls back to the plain host name, and uses the
// loopback address when even that is unavailable.
std::string LocalHostName() {
    std::string name = HostName();
    if (name.empty()) return "127.0.0.1";
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_flags = AI_CANONNAME;
    addrinfo* found = nullptr;
    if (getaddrinfo(name.c_str(), nullptr, &hints, &found) != 0 || !found) return name;
    std::string official = found->ai_canonname ? found->ai_canonname : name;
    freeaddrinfo(found);
    return official;
}

std::string LocalAddress() {
    std::string name = HostName();
    in_addr a{};
    if (name.empty() || !ResolveHost(name, a)) return "127.0.0.1";
    return Dotted(a);
}

} // namespace

// Translates errno values into Winsock numbers. Errors not listed become 10000 plus their low ten
// bits, so EPIPE, 32 on Linux, gives 10032.
int32_t SocketErrorCode(int error) {
    switch (error) {
        case 0: return 0;
        case EWOULDBLOCK: return 10035;
        case EINPROGRESS: return 10036;
        case ENOTSOCK: return 10038;
        case EADDRINUSE: return 10048;
        case EADDRNOTAVAIL: return 10049;
        case ENETDOWN: return 10050;
        case ENETUNREACH: return 10051;
        case ECONNABORTED: return 10053;
        case ECONNRESET: return 10054;
        case ENOTCONN: return 10057;
        case ETIMEDOUT: return 10060;
        case ECONNREFUSED: return 10061;
        case EHOSTUNREACH: return 10065;
        default: return 10000 + (error & 0x3FF);
    }
}

// Statement forms. Listen and Connect use family 2 here whatever the Family property holds, and
// the sends leave their result in lastCount.
void SocketRecord::Apply(Runtime& rt, const PropertyInfo& p, const Operands& ops) {
    switch (p.id) {
        case P::Listen: Listen(rt, 2, socketType, protocol, ops.I(0)); break;
        case P::CloseSocket: CloseSocket(rt, ops.I(0)); break;
        case P::SocketType: socketType = ops.I(0); break;
        case P::Protocol: protocol = ops.I(0); break;
        case P::Accept: Accept(rt, ops.I(0)); break;
        case P::Receive: Receive(rt, *this, ops.I(0), ops.I(1), 0); break;
        case P::SendBytes: lastCount = Send(rt, ops.I(0), ops.S(1), ops.I(2)); break;
        case P::Connect: Connect(rt, *this, ops.S(0), ops.I(1), 2, false); break;
        case P::ReceiveLine: ReceiveLine(rt, *this, ops.I(0)); break;
        case P::SendLine: lastCount = Send(rt, ops.I(0), ops.S(1) + '\n', int64_t(ops.S(1).size()) + 1); break;
        case P::Peek: Receive(rt, *this, ops.I(0), ops.I(1), MSG_PEEK); break;
        case P::Family: family = ops.I(0); break;
        case P::NotifyMessage: notifyMessage = ops.I(0); break;
        case P::NotifyEvents: notifyEvents = ops.I(0); break;
        case P::NotifyForm:
            // Objects other than forms are ignored and leave the earlier target in place.
            if (ops.obj.cls == kClsForm) notifyForm = ops.obj.number;
            break;
        case P::SendByte: {
            // Keeps the low eight bits, so 321 sends the byte 65.
            char b = char(ops.I(1) & 0xFF);
            lastCount = Send(rt, ops.I(0), std::string(1, b), 1);
            break;
        }
        default: Component::Apply(rt, p, ops); break;
    }
}

// Function forms: sockets are made with the family set on the record, and SendLine returns its
// count without touching lastCount.
void SocketRecord::Read(Runtime& rt, const PropertyInfo& p, const Operands& args, ReadResult& out) {
    switch (p.id) {
        case P::Listen: {
            int32_t fd = Listen(rt, family, socketType, protocol, args.I(0));
            // A failed Listen keeps the previous handle, although the caller still gets -1.
            if (fd >= 0) handle = fd;
            out.Number(fd);
            break;
        }
        case P::SocketType: out.Number(socketType); break;
        case P::Protocol: out.Number(protocol); break;
        case P::ReadyCount: out.Number(Readable(rt, args.I(0), args.I(1), true)); break;
        case P::IsReadable: out.Number(Readable(rt, args.I(0), 0, false)); break;
        case P::Accept: out.Number(Accept(rt, args.I(0))); break;
        case P::LastCount: out.Number(lastCount); break;
        case P::Receive: out.Text(Receive(rt, *this, args.I(0), args.I(1), 0)); break;
        case P::Connect:
            // Event reporting starts only with a message number above 1024; otherwise the connect
            // blocks until it succeeds or fails.
            out.Number(Connect(rt, *this, args.S(0), args.I(1), family, notifyMessage > 1024));
            break;
        case P::ReceiveLine: out.Text(ReceiveLine(rt, *this, args.I(0))); break;
        case P::SendLine: out.Number(Send(rt, args.I(0), args.S(1) + '\n', int64_t(args.S(1).size()) + 1)); break;
        case P::LocalHostName: out.Text(LocalHostName()); break;
        case P::PeerAddress: out.Text(PeerAddress(rt, args.I(0))); break;
        case P::LocalAddress: out.Text(LocalAddress()); break;
        case P::Peek: out.Text(Receive(rt, *this, args.I(0), args.I(1), MSG_PEEK)); break;
        case P::Family: out.Number(family); break;
        case P::Handle: out.Number(handle); break;
        case P::NotifyMessage: out.Number(notifyMessage); break;
        case P::NotifyEvents: out.Number(notifyEvents); break;
        case P::ReceiveByte: {
            std::string b = Receive(rt, *this, args.I(0), 1, 0);
            // Both a zero byte and no byte read as 0; LastCount is 1 in the first case and 0 or -1
            // in the second. The cast makes a byte of 200 read as 200, not -56.
            out.Number(b.empty() ? 0 : uint8_t(b[0]));
            break;
        }
        default: Component::Read(rt, p, args, out); break;
    }
}

} // namespace tarn
