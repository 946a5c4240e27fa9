// Rectangle objects (class 68): four 32-bit edges kept by the object layer.
#pragma once

#include "engine/objects/component.h"

namespace tarn {

class RectObject : public Component {
public:
    explicit RectObject(int32_t number) : Component(kClsRect), number_(number) {}
    void Apply(Runtime& rt, const PropertyInfo& p, const Operands& ops) override;
    void Read(Runtime& rt, const PropertyInfo& p, const Operands& args, ReadResult& out) override;

private:
    int32_t number_;
};

} // namespace tarn
