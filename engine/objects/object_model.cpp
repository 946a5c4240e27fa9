// Object declarations: scalar objects, object arrays and their re-declaration.
#include "engine/errors.h"
#include "engine/objects/object_hooks.h"
#include "engine/objects/object_layer.h"
#include "engine/objects/system/sockets.h"
#include "engine/objects/system/tray_icon.h"
#include "engine/runtime.h"

namespace tarn {

namespace {

// Largest object array a declaration may create (each element is a live
// object, most of them windows).
constexpr int64_t kMaxObjectArray = 1000000;

Component* AppendNew(ObjectLayer& layer, const ClassInfo& info) {
    ClassObjects& c = layer.Of(info.code);
    Component* object = layer.NewObject(info.code);
    if (info.tagged) object->SetTag(int32_t(c.list.size()));
    c.list.push_back(object);
    return object;
}

ArrayDescriptor& DescriptorSlot(ClassObjects& c, int32_t arrayNo) {
    if (arrayNo < 0) ThrowLimit("Object array number " + std::to_string(arrayNo) + " is negative");
    if (size_t(arrayNo) >= c.arrays.size()) c.arrays.resize(size_t(arrayNo) + 1);
    return c.arrays[size_t(arrayNo)];
}

void CheckElements(const ClassInfo& info, int64_t total) {
    if (total > kMaxObjectArray)
        ThrowLimit("An array of " + std::to_string(total) + " " + info.sourceName +
                   " objects is larger than the limit of " + std::to_string(kMaxObjectArray));
}

// List classes with object arrays (all but the registry).
const ClassInfo* ArrayClass(uint8_t cls) {
    const ClassInfo* info = FindClass(cls);
    if (!info || info->storage != Storage::List || cls == kClsRegistry) return nullptr;
    if (!info->Built()) ClassNotAvailable(*info);
    return info;
}

} // namespace

void AppendGlassFrame(Runtime& rt, Component*) {
    const ClassInfo* info = FindClass(kClsGlassFrame);
    AppendNew(Objects(rt), *info);
}

void CreateObjects(Runtime& rt, uint8_t cls, int32_t number) {
    const ClassInfo* info = FindClass(cls);
    if (!info) return;  // unassigned codes create nothing
    if (!info->Built()) ClassNotAvailable(*info);
    if (cls == kClsGlassFrame) return;  // created by their parent statement
    ObjectLayer& layer = Objects(rt);
    if (info->storage == Storage::Table && (cls == kClsSocket || cls == kClsTrayIcon)) {
        // Socket records and tray records exist from their declaration on.
        if (number < 0 || number >= kTableEntries) return;
        Component*& entry = layer.Of(cls).table[size_t(number)];
        if (cls == kClsSocket) {
            if (!entry) entry = layer.Adopt(std::make_unique<SocketRecord>());
        } else {
            if (!entry) entry = layer.Adopt(std::make_unique<TrayIconRecord>());
            static_cast<TrayIconRecord*>(entry)->Declare();
        }
        return;
    }
    if (info->storage != Storage::List || number < 0) return;  // menu bars and files come later
    ClassObjects& c = layer.Of(cls);
    while (c.list.size() <= size_t(number)) AppendNew(layer, *info);
}

void CreateObjectArray(Runtime& rt, uint8_t cls, int32_t arrayNo, const Bounds& bounds) {
    const ClassInfo* info = ArrayClass(cls);
    if (!info) return;
    ObjectLayer& layer = Objects(rt);
    ClassObjects& c = layer.Of(cls);
    ArrayDescriptor d;
    DescribeArray(d, bounds);
    CheckElements(*info, d.total);
    size_t reserve = cls == kClsMenuItem ? kMenuItemReserve : kScalarReserve;
    // Glass frames reserve nothing and create no elements: their parent
    // statements create them.
    const bool glass = cls == kClsGlassFrame;
    while (!glass && c.list.size() < reserve) AppendNew(layer, *info);
    d.base = int32_t(c.list.size());
    for (int64_t i = 0; !glass && i < d.total; ++i) AppendNew(layer, *info);
    DescriptorSlot(c, arrayNo) = d;
}

void ResizeObjectArray(Runtime& rt, uint8_t cls, int32_t arrayNo, const Bounds& bounds) {
    const ClassInfo* info = ArrayClass(cls);
    if (!info) return;
    ObjectLayer& layer = Objects(rt);
    ClassObjects& c = layer.Of(cls);
    ArrayDescriptor& old = DescriptorSlot(c, arrayNo);
    if (old.dims == 0) {
        CreateObjectArray(rt, cls, arrayNo, bounds);
        return;
    }
    ArrayDescriptor d;
    DescribeArray(d, bounds);
    CheckElements(*info, d.total);
    int64_t keep = old.total < d.total ? old.total : d.total;
    size_t start = c.list.size();
    // The kept elements are listed again: same objects, settings, Tag and handlers.
    for (int64_t i = 0; i < keep; ++i) c.list.push_back(c.list[size_t(old.base + i)]);
    for (int64_t i = keep; i < d.total; ++i) AppendNew(layer, *info);
    d.base = int32_t(start);
    c.arrays[size_t(arrayNo)] = d;
}

} // namespace tarn
