// Running a program: start-up after the image is loaded, the main statement
// stream, the error report and shutdown.
#pragma once

#include "engine/runtime.h"

#include <cstdint>
#include <string>
#include <vector>

namespace tarn {

struct RunOptions {
    std::vector<std::string> args;  // argument list: entry 0 the program path
    uint64_t traceLimit = 0;        // write up to this many executed source lines (0: no trace)
};

// Runs the image held by rt and returns the process exit code: 0 for a normal
// end or END, non-zero after a fatal error (reported on standard error with
// the source place, when the image has a line table, and the image offset of
// the statement that raised it).
int RunProgram(Runtime& rt, const RunOptions& options);

// Releases what the program holds (the shutdown step); idempotent.
void ShutdownRuntime(Runtime& rt);

// The text of a fatal error report, without the line end. A handler address
// marks an error that an event handler dropped.
std::string ErrorReport(const Runtime& rt, const std::string& message, int32_t droppedByHandler = -1);

} // namespace tarn
