// File search for DIRFIRST$ and DIRNEXT$, and the file-time texts of the
// FOUND built-ins.
#pragma once

#include "engine/os/system_state.h"

#include <string>
#include <string_view>
#include <vector>

namespace tarn {

// Wildcard match of a name, as file searches match: * any run of
// characters, ? one character, letters compared without case; "x.*" also
// matches "x" and a pattern ending in "." matches names without a dot.
bool WildcardMatch(std::string_view pattern, std::string_view name);

// The entries of the pattern's directory whose names match its last part,
// sorted by name. Attribute bits: 16 directory, 1 read-only (no owner write
// permission), 2 hidden (a name starting with a dot, other than . and ..).
// Entries with the hidden, system, volume or directory bit are left out
// unless the mask has that bit; read-only entries are always found.
std::vector<FoundFile> FindFiles(std::string_view pattern, uint32_t mask);

// The last-write time as a packed date and time (date in the high 16 bits,
// time in the low 16, local time, two-second steps); 0 outside 1980-2107.
int32_t PackedDateTime(const struct timespec& t);
// "m-d-yyyy" without leading zeros, in universal time.
std::string FoundDateText(const struct timespec& t);
// "h:mm" in local time.
std::string FoundTimeText(const struct timespec& t);

} // namespace tarn
