// Socket notifications: a watched socket's events become window messages
// posted to a form, as the program asked with the socket object's settings.
#pragma once

#include <QObject>
#include <QSocketNotifier>

#include <cstdint>
#include <memory>

namespace tarn {

class QtPlatform;

class SocketWatch {
public:
    SocketWatch(QtPlatform& platform, int socket, int32_t form, int32_t message, int32_t events);
    // Read and accept events are posted once until the program receives or
    // accepts again.
    void Rearm();

private:
    void Readable();
    void Writable();
    void Connected();
    void Post(int32_t event, int error);

    QtPlatform& platform_;
    int socket_;
    int32_t form_, message_, events_;
    bool connecting_ = true;  // watched from before the connection attempt
    bool closed_ = false;
    std::unique_ptr<QSocketNotifier> read_, write_;
};

} // namespace tarn
