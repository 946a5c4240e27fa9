#include "engine/objects/system/tray_icon.h"

#include "engine/errors.h"
#include "engine/objects/object_layer.h"
#include "engine/runtime.h"

#include <algorithm>
#include <cstring>

namespace tarn {

namespace {

constexpr size_t kTipOffset = 24, kTipSize = 64;

// The tip offset doubles as the "no numeric field" answer, which callers must test before using
// the result.
size_t FieldOffset(P id) {
    switch (id) {
        case P::StructureSize: return 0;
        case P::WindowHandle: return 4;
        case P::Identifier: return 8;
        case P::Flags: return 12;
        case P::CallbackMessage: return 16;
        case P::IconHandle: return 20;
        default: return kTipOffset;
    }
}

} // namespace

TrayIconRecord::TrayIconRecord() : Component(kClsTrayIcon) {}

void TrayIconRecord::Declare() {
    SetField(0, int32_t(kTrayRecordSize));
    SetField(4, kModuleInstance);
}

int32_t TrayIconRecord::Field(size_t offset) const {
    uint32_t v = 0;
    // Bytes are assembled lowest first: 88 is stored as 58 00 00 00 in hex.
    for (size_t i = 0; i < 4; ++i) v |= uint32_t(bytes_[offset + i]) << (8 * i);
    return int32_t(v);
}

void TrayIconRecord::SetField(size_t offset, int32_t value) {
    for (size_t i = 0; i < 4; ++i) bytes_[offset + i] = uint8_t((uint32_t(value) >> (8 * i)) & 0xFF);
}

void TrayIconRecord::Apply(Runtime& rt, const PropertyInfo& p, const Operands& ops) {
    if (p.id == P::Tip) {
        // At most 63 bytes fit before the end byte.
        size_t n = std::min(ops.S(0).size(), kTipSize - 1);
        // Clearing the whole field first removes the tail of a longer old tip and supplies the end
        // byte.
        std::memset(bytes_.data() + kTipOffset, 0, kTipSize);
        std::memcpy(bytes_.data() + kTipOffset, ops.S(0).data(), n);
        return;
    }
    size_t offset = FieldOffset(p.id);
    // Offset 0, the structure size, can be read but is not stored here.
    if (offset != kTipOffset && offset != 0) SetField(offset, ops.I(0));
    else Component::Apply(rt, p, ops);
}

void TrayIconRecord::Read(Runtime& rt, const PropertyInfo& p, const Operands& args, ReadResult& out) {
    if (p.id == P::Tip) {
        const char* tip = reinterpret_cast<const char*>(bytes_.data() + kTipOffset);
        out.Text(std::string(tip, strnlen(tip, kTipSize)));
        return;
    }
    size_t offset = FieldOffset(p.id);
    if (offset != kTipOffset) out.Number(Field(offset));
    else Component::Read(rt, p, args, out);
}

TrayIconRecord& TrayRecordAt(Runtime& rt, int32_t number) {
    if (number < 0 || number >= kTableEntries)
        ThrowLimit("TrayIcon record " + std::to_string(number) + " does not exist (records are numbered 0 to " +
                   std::to_string(kTableEntries - 1) + ")");
    ObjectLayer& layer = Objects(rt);
    Component*& entry = layer.Of(kClsTrayIcon).table[size_t(number)];
    if (!entry) entry = layer.Adopt(std::make_unique<TrayIconRecord>());
    return *static_cast<TrayIconRecord*>(entry);
}

} // namespace tarn
