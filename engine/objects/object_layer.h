// The object layer's state: object lists, descriptors and the platform.
#pragma once

namespace tarn {

class ObjectLayer {
public:
    virtual ~ObjectLayer() = default;
};

} // namespace tarn
