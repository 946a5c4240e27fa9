// The end of a run: output flushed, the terminal restored, resources released.
#pragma once

#include "engine/runtime.h"

namespace tarn {

// Flushes console output and puts the terminal back as it was; safe on every
// exit path (normal end, END, fatal error).
void FinishOutput(Runtime& rt);

} // namespace tarn
