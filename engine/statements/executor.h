// The statement executor: runs statements from the read position until its
// level ends (end of the image, ENDPROC, EXITPROC or ENDBLOCK).
#pragma once

#include "engine/runtime.h"

namespace tarn {

struct Instr;

// Runs from the read position, or from `start` when the caller knows the
// first instruction (a call that has found its procedure's entry before).
void Execute(Runtime& rt, Instr* start = nullptr);

// Handler entry: the caller has written the handler's parameters into the
// slots of depth CallDepth + 1. Pushes the read position, raises the call
// depth, runs the procedure at address and restores the read position.
void RunHandler(Runtime& rt, int32_t address);

} // namespace tarn
