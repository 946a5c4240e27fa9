/*
 * Links image offsets to source places. TakeLineTable must run first, since error reports and the
 * trace read rt.lines and do without places when it is null. StartTrace then creates the trace
 * state, and TraceStatement writes lines until the limit is used up and removes that state.
 */
#include "engine/source_lines.h"

#include "engine/codes/line_table.h"

namespace tarn {

void TakeLineTable(Runtime& rt) {
    rt.lines.reset();
    if (rt.resources.empty()) return;
    const int32_t at = rt.resources.back();  // offset of the length field
    // Widened to 64 bits, so a large offset or length cannot overflow past the check.
    if (int64_t(at) + 4 > rt.size) return;
    uint32_t length = 0;
    for (int i = 0; i < 4; ++i) length |= uint32_t(rt.code[at + i]) << (8 * i);
    const int64_t start = int64_t(at) + 4;
    if (start + int64_t(length) > rt.size) return;
    const uint8_t* bytes = rt.code + start;
    if (!IsLineTable(bytes, length)) return;
    std::optional<LineTable> table = DecodeLineTable(bytes, length);
    if (!table) return;
    rt.lines = std::make_unique<LineTable>(std::move(*table));
    // Removed only after decoding has succeeded. Being the last entry, it leaves the numbers of
    // the others unchanged.
    rt.resources.pop_back();
}

bool PlaceOf(const Runtime& rt, int32_t offset, SourcePlace* place) {
    if (!rt.lines || offset < 0) return false;
    const LineEntry* e = rt.lines->Find(uint32_t(offset));
    if (!e) return false;
    place->file = rt.lines->FileOf(*e);
    place->line = e->line;
    place->column = e->column;
    place->proc = rt.lines->ProcOf(*e);
    return true;
}

std::string ProcedureAt(const Runtime& rt, int32_t address) {
    if (!rt.lines || address < 0 || int64_t(address) + 4 > rt.size) return {};
    // The lookup is made four bytes past the address, for example at 204 for a handler at 200, and
    // needs an entry there.
    const LineEntry* e = rt.lines->At(uint32_t(address) + 4);
    return e ? rt.lines->ProcOf(*e) : std::string();
}

void StartTrace(Runtime& rt, uint64_t limit) {
    rt.trace.reset();
    // Recomputed after the reset, because the early returns below leave the run without a trace.
    rt.UpdateStatementHooks();
    if (limit == 0) return;
    if (!rt.lines) {
        static const char kNote[] = "trace: this program carries no line table (compiled with --strip); nothing to trace\n";
        rt.host.writeErr(kNote, sizeof kNote - 1);
        return;
    }
    rt.trace = std::make_unique<TraceState>();
    rt.trace->left = rt.trace->limit = limit;
    rt.UpdateStatementHooks();
}

void TraceStatement(Runtime& rt, int32_t offset) {
    TraceState& t = *rt.trace;
    const LineEntry* e = rt.lines->At(uint32_t(offset));
    if (!e) return;
    // A line is written when it is entered: at its first statement, or at a
    // later one reached from another line (a return from a call, a jump).
    if (!rt.lines->StartsLine(*e) && t.last) {
        const LineEntry* last = t.last;
        if (last->line == e->line && last->file == e->file && last->proc == e->proc) return;
    }
    // Points into rt.lines, so the table must stay in place while the trace exists.
    t.last = e;
    std::string text = "trace: " + rt.lines->FileOf(*e) + ":" + std::to_string(e->line);
    const std::string& proc = rt.lines->ProcOf(*e);
    if (!proc.empty()) text += " in " + proc;
    text += "\n";
    if (--t.left == 0) text += "trace: stopped after " + std::to_string(t.limit) + " lines (TARN_TRACE_LIMIT)\n";
    rt.host.writeErr(text.data(), text.size());
    // Done last because t refers to the object released here. statementHooks stays set, so
    // rt.trace has to be tested before the next call.
    if (t.left == 0) rt.trace.reset();
}

} // namespace tarn
