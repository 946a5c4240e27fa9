// Routines that programs call by name in the system shell's library and
// that this runtime answers itself: there is no such library here, so the
// native call path looks the library and its routines up in this table
// before it tries the dynamic libraries.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace tarn {

class Runtime;

// One argument as the program passed it: its type code, the number (for
// object types, the object's number) and the text.
struct ProvidedArgument {
    uint8_t type = 0;
    double number = 0;
    std::string text;
};

// A routine of the table: answers the 32-bit result of the call.
using ProvidedRoutine = int32_t (*)(Runtime& rt, const std::vector<ProvidedArgument>& args);

// True for a library name that this table stands for (letter case ignored,
// with or without its file extension).
bool IsProvidedLibrary(const std::string& name);
// The routine of that exported name (letter case counts, as in the
// library's export table), or null.
ProvidedRoutine FindProvidedRoutine(const std::string& routine);

// The notification-area call: message 0 adds the icon that the record
// describes, 1 changes it, 2 removes it. Answers 1 on success and 0 when
// the desktop has no notification area or the request fails.
inline constexpr int32_t kNotifyAdd = 0, kNotifyModify = 1, kNotifyDelete = 2;
// Record flags: the callback message, the icon and the tip are valid.
inline constexpr int32_t kNotifyHasMessage = 1, kNotifyHasIcon = 2, kNotifyHasTip = 4;

} // namespace tarn
