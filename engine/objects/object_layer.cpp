#include "engine/objects/object_layer.h"

#include "engine/errors.h"
#include "engine/objects/files/byte_streams.h"
#include "engine/objects/files/string_list.h"
#include "engine/objects/font_object.h"
#include "engine/objects/system/registry.h"
#include "engine/objects/system/system_shared.h"
#include "engine/runtime.h"

namespace tarn {

Platform::~Platform() = default;
void Platform::WatchSocket(int, int32_t, int32_t, int32_t) {}
void Platform::RearmSocket(int) {}
void Platform::ForgetSocket(int) {}
int32_t Platform::NotifyIcon(int32_t, const uint8_t*, size_t) { return 0; }

ObjectLayer::ObjectLayer(Runtime& rt) : rt_(rt) {}

ObjectLayer::~ObjectLayer() {
    // Objects first (they may hold window-layer resources), then the layer.
    for (auto& c : classes_) {
        c.list.clear();
        c.table.fill(nullptr);
        c.single = nullptr;
    }
    while (!owned_.empty()) owned_.pop_back();
    if (system && platform_)
        for (int fd : system->sockets) platform_->ForgetSocket(fd);
    system.reset();  // the program's sockets close with it
    platform_.reset();
}

ObjectLayer& Objects(Runtime& rt) {
    if (!rt.objects) rt.objects = std::make_unique<ObjectLayer>(rt);
    return *rt.objects;
}

void ClassNotAvailable(const ClassInfo& cls) {
    ThrowLimit(std::string(cls.sourceName) + " objects are not available in this build");
}

Component* ObjectLayer::Lookup(uint8_t cls, int32_t number) {
    const ClassInfo* info = FindClass(cls);
    if (!info) return nullptr;
    // Of indexes its array without a range check, so the class must have been found first.
    ClassObjects& c = Of(cls);
    Component* object = nullptr;
    switch (info->storage) {
        case Storage::List:
            if (number >= 0 && size_t(number) < c.list.size()) object = c.list[size_t(number)];
            break;
        case Storage::Table:
            if (number >= 0 && number < kTableEntries) object = c.table[size_t(number)];
            break;
        case Storage::Single: object = c.single; break;
        case Storage::None: break;
    }
    return object && object->Addressable() ? object : nullptr;
}

Component* ObjectLayer::Adopt(std::unique_ptr<Component> object) {
    // Growing the vector moves the owning pointers, not the objects, so addresses handed out
    // earlier stay valid.
    owned_.push_back(std::move(object));
    return owned_.back().get();
}

Component* ObjectLayer::NewObject(uint8_t cls) {
    const ClassInfo* info = FindClass(cls);
    if (!info) return nullptr;
    if (!info->Built()) ClassNotAvailable(*info);
    std::unique_ptr<Component> object;
    switch (cls) {
        case kClsFont: object = std::make_unique<FontObject>(); break;
        case kClsMemoryStream: object = std::make_unique<MemoryStream>(); break;
        case kClsStringList: object = std::make_unique<StringList>(); break;
        case kClsRegistry: object = std::make_unique<RegistryObject>(); break;
        default:
            if (!info->gui) ThrowLimit(std::string(info->sourceName) + " objects are not created by declaration");
            object = Gui().Create(rt_, cls);
            if (!object) ClassNotAvailable(*info);
            break;
    }
    return Adopt(std::move(object));
}

void ObjectLayer::InstallPlatform(std::unique_ptr<Platform> platform) { platform_ = std::move(platform); }

void ObjectLayer::SetPending(std::exception_ptr e) {
    // The first exception is kept and later ones are dropped, but the platform's loops are told to
    // quit each time.
    if (!pending_) pending_ = e;
    if (platform_) platform_->QuitLoops();
}

void ObjectLayer::RethrowNow() {
    std::exception_ptr e = pending_;
    // Cleared before the throw; otherwise the next RethrowPending would raise the same exception
    // again.
    pending_ = nullptr;
    std::rethrow_exception(e);
}

int32_t ObjectLayer::FontHandle(const FontData& font) {
    // Equal fonts share one handle. Entries are only ever appended, so a handle keeps its meaning:
    // the third distinct font gets 0x4002.
    for (size_t i = 0; i < fontHandles_.size(); ++i)
        if (fontHandles_[i] == font) return int32_t(0x4000 + i);
    fontHandles_.push_back(font);
    return int32_t(0x4000 + fontHandles_.size() - 1);
}

const FontData* ObjectLayer::FontByHandle(int32_t handle) const {
    // Widened to 64 bits so that a very negative handle cannot overflow in the subtraction. The
    // returned pointer lasts only until FontHandle appends another font.
    int64_t i = int64_t(handle) - 0x4000;
    return i >= 0 && size_t(i) < fontHandles_.size() ? &fontHandles_[size_t(i)] : nullptr;
}

RectValue ObjectLayer::RectAt(int32_t number) const {
    RectValue r;
    if (number < 0 || number >= kTableEntries) return r;
    const auto& e = rects[size_t(number)];
    r.left = e[0];
    r.top = e[1];
    r.right = e[2];
    r.bottom = e[3];
    r.valid = true;
    return r;
}

void ObjectLayer::SetRect(int32_t number, int32_t left, int32_t top, int32_t right, int32_t bottom) {
    // Numbers outside the table are ignored without an error.
    if (number >= 0 && number < kTableEntries) rects[size_t(number)] = {left, top, right, bottom};
}

} // namespace tarn
