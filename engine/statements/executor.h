// The statement executor: runs statements from the read position until its
// level ends (end of the image, ENDPROC, EXITPROC or ENDBLOCK).
#pragma once

#include "engine/runtime.h"
#include "engine/source_lines.h"

namespace tarn {

struct Instr;

// Runs from the read position.
void Execute(Runtime& rt);
// Runs from `start`, the first instruction of a procedure that a call has
// just entered: PushCallFrame has made the new depth's local variables, and
// the caller has counted the level (EnterLevel or CountLevel), which the
// executor gives back when the level ends.
void RunLevel(Runtime& rt, Instr* start);

[[noreturn, gnu::noinline, gnu::cold]] void StepBudgetExhausted();
// A statement's start while a trace or a step budget is active.
[[gnu::noinline, gnu::cold]] void BeginHookedStatement(Runtime& rt, int32_t at);

// Every statement starts the same way: traced, reported and counted.
#if defined(__GNUC__) && defined(__OPTIMIZE__)
[[gnu::always_inline]]
#endif
inline void BeginStatement(Runtime& rt, const int32_t& at) {
    if (__builtin_expect(rt.statementHooks, 0)) {
        BeginHookedStatement(rt, at);
    } else {
        rt.statementStart = at;
    }
}

// Handler entry: the caller has written the handler's parameters into the
// slots of depth CallDepth + 1. Pushes the read position, raises the call
// depth, runs the procedure at address and restores the read position.
void RunHandler(Runtime& rt, int32_t address);

} // namespace tarn
