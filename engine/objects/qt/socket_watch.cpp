/*
 * Turns socket readiness, as seen by Qt's event loop, into messages posted to a form. Two
 * notifiers per socket drive it: the write notifier serves to learn how a connection attempt
 * ended, and the read notifier reports data, waiting connections and closing. After a read or
 * accept message the read notifier stays off until RearmSocket is called, so one event gives one
 * message. QtPlatform keeps the watches by socket number.
 */
#include "engine/objects/qt/socket_watch.h"

#include "engine/objects/object_layer.h"
#include "engine/objects/qt/qt_platform.h"
#include "engine/objects/qt/widget_component.h"
#include "engine/objects/system/sockets.h"

#include <sys/socket.h>

#include <cerrno>

namespace tarn {

SocketWatch::SocketWatch(QtPlatform& platform, int socket, int32_t form, int32_t message, int32_t events)
    : platform_(platform), socket_(socket), form_(form), message_(message), events_(events) {
    read_ = std::make_unique<QSocketNotifier>(socket, QSocketNotifier::Read);
    write_ = std::make_unique<QSocketNotifier>(socket, QSocketNotifier::Write);
    QObject::connect(read_.get(), &QSocketNotifier::activated, [this] { Readable(); });
    QObject::connect(write_.get(), &QSocketNotifier::activated, [this] { Writable(); });
}

void SocketWatch::Post(int32_t event, int error) {
    // Events the caller did not ask for are dropped here, so callers need not check the mask.
    if (!(events_ & event)) return;
    auto* form = dynamic_cast<WidgetComponent*>(Objects(platform_.Rt()).Lookup(kClsForm, form_));
    if (!form) return;
    // The event is in the low 16 bits and the error code in the high 16: event 1 with code 2 gives
    // 0x20001.
    int32_t lParam = int32_t((uint32_t(SocketErrorCode(error)) << 16) | uint32_t(event & 0xFFFF));
    platform_.PostMessage(form->Handle(), message_, socket_, lParam);
}

void SocketWatch::Readable() {
    // A failed connection is readable too: its outcome is reported first,
    // before a peek could take the pending error away.
    if (connecting_) Connected();
    if (closed_) return;
    // The notifier would fire again and again while data stays unread, so it rests until Rearm.
    read_->setEnabled(false);
    int listening = 0;
    socklen_t n = sizeof listening;
    // A listening socket cannot be read with recv, so it is recognised before the peek.
    if (getsockopt(socket_, SOL_SOCKET, SO_ACCEPTCONN, &listening, &n) == 0 && listening) {
        Post(kSocketAccept, 0);
        return;
    }
    char byte;
    // The peek leaves the byte for the real reader, and MSG_DONTWAIT keeps a blocking socket from
    // stalling the event loop.
    ssize_t got = recv(socket_, &byte, 1, MSG_PEEK | MSG_DONTWAIT);
    if (got > 0) {
        Post(kSocketRead, 0);
    } else if (got == 0 || (errno != EAGAIN && errno != EINTR)) {
        // The peer closed (or the connection broke): reported once.
        closed_ = true;
        Post(kSocketClose, got == 0 ? 0 : errno);
    } else {
        // Nothing was posted, so no one would rearm the watch; it goes straight back on.
        read_->setEnabled(true);
    }
}

void SocketWatch::Writable() {
    // A connected socket is writable nearly all the time, so leaving this on would keep the event
    // loop busy.
    write_->setEnabled(false);
    if (connecting_) Connected();
}

void SocketWatch::Connected() {
    // The first time the socket is ready, its connection attempt has ended.
    connecting_ = false;
    write_->setEnabled(false);
    int error = 0;
    socklen_t n = sizeof error;
    // Reading SO_ERROR also clears it, so the result is fetched once and passed on from the
    // variable.
    getsockopt(socket_, SOL_SOCKET, SO_ERROR, &error, &n);
    Post(kSocketConnect, error);
    if (error != 0) {
        closed_ = true;
        read_->setEnabled(false);
        return;
    }
    Post(kSocketWrite, 0);
}

void SocketWatch::Rearm() {
    // A closed socket stays readable, so turning the notifier on again would fire without end.
    if (!closed_) read_->setEnabled(true);
}

void QtPlatform::WatchSocket(int socket, int32_t form, int32_t message, int32_t events) {
    // Watching a socket again replaces its earlier watch.
    socketWatches_[socket] = std::make_unique<SocketWatch>(*this, socket, form, message, events);
}

void QtPlatform::RearmSocket(int socket) {
    auto it = socketWatches_.find(socket);
    if (it != socketWatches_.end()) it->second->Rearm();
}

void QtPlatform::ForgetSocket(int socket) { socketWatches_.erase(socket); }

} // namespace tarn
