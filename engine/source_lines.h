// Source places at run time: the line table read from the image, the place
// named in error reports, and the trace of executed source lines.
#pragma once

#include "engine/runtime.h"

#include <cstdint>
#include <string>

namespace tarn {

struct LineEntry;

// Takes the line table out of the resource list when the last resource
// block is one (the program's own resources keep their numbers). A damaged
// table is left alone as an ordinary resource.
void TakeLineTable(Runtime& rt);

// "file:line:col" and the procedure ("" for the main program) of the
// statement at this offset; false when the image has no line table or the
// offset lies outside it.
struct SourcePlace {
    std::string file;
    uint32_t line = 0;
    uint32_t column = 0;
    std::string proc;
};
bool PlaceOf(const Runtime& rt, int32_t offset, SourcePlace* place);

// The procedure whose body begins at this handler address, or "".
std::string ProcedureAt(const Runtime& rt, int32_t address);

struct TraceState {
    uint64_t left = 0;        // lines still to write
    uint64_t limit = 0;
    const LineEntry* last = nullptr;  // the entry written last
};

// Starts the trace of a run (after the blocks are walked).
void StartTrace(Runtime& rt, uint64_t limit);

// Called before each statement while a trace runs.
void TraceStatement(Runtime& rt, int32_t offset);

} // namespace tarn
