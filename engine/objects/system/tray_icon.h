// Notification-area icon records (class 71): 51 records laid out as the
// shell's 88-byte notification-icon structure, handed by reference to
// native routines. The engine itself only fills and reads them.
#pragma once

#include "engine/objects/component.h"

#include <array>

namespace tarn {

inline constexpr size_t kTrayRecordSize = 88;
inline constexpr int32_t kModuleInstance = 0x400000;  // the window-handle field of a new record

class TrayIconRecord : public Component {
public:
    TrayIconRecord();

    // Declaring the record (again) sets its size and window-handle fields.
    void Declare();
    // The record's bytes, as a native routine receives them.
    uint8_t* Bytes() { return bytes_.data(); }

    void Apply(Runtime& rt, const PropertyInfo& p, const Operands& ops) override;
    void Read(Runtime& rt, const PropertyInfo& p, const Operands& args, ReadResult& out) override;

private:
    int32_t Field(size_t offset) const;
    void SetField(size_t offset, int32_t value);

    std::array<uint8_t, kTrayRecordSize> bytes_{};
};

// Record n (0..50) as a native routine receives it; a record the program
// never declared is all zero. Another number stops the program.
TrayIconRecord& TrayRecordAt(Runtime& rt, int32_t number);

} // namespace tarn
