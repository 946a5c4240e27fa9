// Socket objects (class 52): records of settings in a 51-entry table; the
// sockets themselves are descriptors the program holds as numbers. Only
// descriptors the program made through socket objects are accepted as
// sockets; any other number fails as a bad socket would.
#pragma once

#include "engine/objects/component.h"

namespace tarn {

class SocketRecord : public Component {
public:
    SocketRecord() : Component(kClsSocket) {}

    void Apply(Runtime& rt, const PropertyInfo& p, const Operands& ops) override;
    void Read(Runtime& rt, const PropertyInfo& p, const Operands& args, ReadResult& out) override;

    int32_t lastCount = 0;
    int32_t handle = 0;
    int32_t family = 2;
    int32_t socketType = 1;
    int32_t protocol = 0;
    int32_t notifyMessage = 0;
    int32_t notifyEvents = 16;
    int32_t notifyForm = 0;
};

// Socket event bits and the platform's error code for an errno value (the
// numbers programs see in notifications).
enum SocketEvent : int32_t {
    kSocketRead = 1, kSocketWrite = 2, kSocketOob = 4, kSocketAccept = 8, kSocketConnect = 16, kSocketClose = 32,
};
int32_t SocketErrorCode(int error);

} // namespace tarn
