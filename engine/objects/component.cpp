#include "engine/objects/component.h"

namespace tarn {

Component::~Component() = default;

void Component::Apply(Runtime& rt, const PropertyInfo& p, const Operands& ops) {
    Event e = EventOf(p.id);
    if (e != Event::None) {
        SetHandler(e, ops.handler);
        Bound(rt, e);
        return;
    }
    if (p.id == P::UserValue) userValue_ = ops.I(0);
}

void Component::Read(Runtime&, const PropertyInfo& p, const Operands&, ReadResult& out) {
    if (p.id == P::UserValue) out.Number(userValue_);
    else if (p.read == 'T') out.Text({});
    else out.Number(0);
}

bool Component::StoredByte(uint8_t code, uint8_t* byte) const {
    for (const auto& [c, b] : bytes_)
        if (c == code) {
            *byte = b;
            return true;
        }
    return false;
}

void Component::StoreByte(uint8_t code, uint8_t byte) {
    for (auto& [c, b] : bytes_)
        if (c == code) {
            b = byte;
            return;
        }
    bytes_.emplace_back(code, byte);
}

} // namespace tarn
