// File-system statements and the run time's I/O error messages.
#pragma once

#include <string>

namespace tarn {

// The run time's message for a failed file operation, from its errno value:
// "File not found", "Path not found" (a directory on the way is missing or
// is no directory), "Access denied", "Too many open files", "Disk full", and
// "I/O error %d" with the errno value for everything else. path, when
// given, tells a missing file from a missing directory on its way.
std::string IoErrorMessage(int err, const char* path = nullptr);

// Raises the I/O error (ErrorKind::InputOutput) for err.
[[noreturn]] void ThrowIoError(int err, const char* path = nullptr);

} // namespace tarn
