/*
 * Builds the shared state inside the runtime's object layer on first request and closes its
 * remaining descriptors on destruction.
 */
#include "engine/objects/system/system_shared.h"

#include "engine/objects/object_layer.h"

#include <unistd.h>

namespace tarn {

SystemShared::~SystemShared() {
    for (int fd : sockets) ::close(fd);
}

SystemShared& SharedSystem(Runtime& rt) {
    ObjectLayer& layer = Objects(rt);
    if (!layer.system) layer.system = std::make_unique<SystemShared>();
    return *layer.system;
}

} // namespace tarn
