// Loading the window layer: libtarn_qt.so from the directory of the running
// executable, else from the plugin folder of an installation relative to it,
// else from the build tree that built the engine, else from the plugin folder
// of the configured or a usual installation.
#include "engine/errors.h"
#include "engine/image.h"
#include "engine/objects/object_layer.h"
#include "engine/runtime.h"

#include <dlfcn.h>
#include <unistd.h>

namespace tarn {

namespace {

std::string DirectoryOf(const std::string& path) {
    size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? std::string(".") : path.substr(0, slash == 0 ? 1 : slash);
}

} // namespace

Platform& ObjectLayer::Gui() {
    if (platform_) return *platform_;
    std::string exe = OwnExecutablePath();
    std::string dir = DirectoryOf(exe);
    // The build defines the three folders (engine/CMakeLists.txt); the fixed
    // ones are the usual installation prefixes.
    const std::string candidates[] = {
        dir + "/" + kPlatformLibrary,
        dir + "/" TARN_WINDOW_LAYER_RELATIVE_DIR "/" + kPlatformLibrary,
        std::string(TARN_WINDOW_LAYER_BUILD_DIR "/") + kPlatformLibrary,
        std::string(TARN_WINDOW_LAYER_INSTALL_DIR "/") + kPlatformLibrary,
        std::string("/usr/lib/tarnwick/") + kPlatformLibrary,
        std::string("/usr/local/lib/tarnwick/") + kPlatformLibrary,
    };
    void* library = nullptr;
    std::string failure;
    for (const std::string& path : candidates) {
        if (access(path.c_str(), F_OK) != 0) continue;
        library = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (library) break;
        const char* why = dlerror();
        failure = why ? why : "it could not be loaded";
    }
    if (!library) {
        if (!failure.empty()) ThrowError(ErrorKind::Platform, "the window layer could not be loaded: " + failure);
        ThrowError(ErrorKind::Platform,
                   std::string("the window layer ") + kPlatformLibrary + " was not found next to " + exe);
    }
    auto create = reinterpret_cast<CreatePlatformFn>(dlsym(library, kPlatformEntry));
    if (!create)
        ThrowError(ErrorKind::Platform, std::string("the window layer ") + kPlatformLibrary + " has no entry point");
    // The library stays loaded until the process ends.
    platform_.reset(create(rt_));
    if (!platform_) ThrowError(ErrorKind::Platform, "the window layer could not start");
    return *platform_;
}

} // namespace tarn
