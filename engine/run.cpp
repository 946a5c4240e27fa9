/*
 * Carries a loaded program from start-up to its exit code. RunProgram sets the native stack limit,
 * starts the console, walks the blocks, starts the trace and then executes statements. Whatever
 * ends the run early arrives as an exception, and ErrorReport words the fatal ones from
 * rt.statementStart, so that field must still name the failing statement when the exception is
 * caught.
 */
#include "engine/run.h"

#include "engine/console/crt.h"
#include "engine/errors.h"
#include "engine/image.h"
#include "engine/statements/executor.h"
#include "engine/shutdown.h"
#include "engine/source_lines.h"

#include <new>
#include <stdexcept>
#include <sys/resource.h>

namespace tarn {

namespace {

// Leaves room on the native stack for the platform layer and error handling.
constexpr size_t kStackMargin = size_t(1) << 20;

// Takes the soft stack limit less the margin, or 8 MiB when it is unlimited or cannot be read: 8
// MiB leaves 7. A limit of 2 MiB or less is halved instead, so the margin cannot use up a small
// stack.
size_t StackBudget() {
    struct rlimit rl;
    size_t limit = size_t(8) << 20;
    if (getrlimit(RLIMIT_STACK, &rl) == 0 && rl.rlim_cur != RLIM_INFINITY) limit = size_t(rl.rlim_cur);
    return limit > 2 * kStackMargin ? limit - kStackMargin : limit / 2;
}

std::string BaseName(const std::string& path) {
    size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

} // namespace

std::string ErrorReport(const Runtime& rt, const std::string& message, int32_t droppedByHandler) {
    const std::string text = message.empty() ? "(math error)" : message;
    const std::string offset = std::to_string(rt.statementStart);
    SourcePlace place;
    if (!PlaceOf(rt, rt.statementStart, &place)) {
        std::string program = rt.args.empty() ? "tarn" : BaseName(rt.args[0]);
        std::string report = program + ": run-time error at image offset " + offset + ": " + text;
        if (droppedByHandler >= 0) report += " (in an event handler; the event is dropped)";
        return report;
    }
    std::string report = place.file + ":" + std::to_string(place.line) + ":" + std::to_string(place.column) +
                         ": run-time error";
    if (!place.proc.empty()) report += " in " + place.proc;
    report += ": " + text + " (image offset " + offset;
    // Address 0 counts as a handler; only a negative value means that none was involved.
    if (droppedByHandler >= 0) {
        const std::string handler = ProcedureAt(rt, droppedByHandler);
        report += handler.empty() ? std::string("; in an event handler") : "; in the event handler " + handler;
        report += ", the event is dropped";
    }
    return report + ")";
}

int RunProgram(Runtime& rt, const RunOptions& options) {
    rt.args = options.args;
    if (rt.args.empty()) rt.args.push_back("tarn");
    char base;
    // The stack grows downwards, so the address of this local marks the top and the limit lies
    // below it. The clamp to 0 keeps the subtraction from wrapping.
    rt.stackBase = reinterpret_cast<uintptr_t>(&base);
    if (rt.stackBudget == 0) rt.stackBudget = StackBudget();
    rt.stackLimit = rt.stackBase > rt.stackBudget ? rt.stackBase - rt.stackBudget : 0;
    rt.UpdateStatementHooks();  // the step budget was set before the run

    int exitCode = 0;
    try {
        // The inner try turns allocation failures into a RuntimeError, which only the enclosing
        // try can catch and report.
        try {
            rt.Console().Start();
            WalkBlocks(rt);
            StartTrace(rt, options.traceLimit);
            // Nothing runs unless more than four bytes follow the blocks: with size 100, position
            // 96 executes nothing.
            if (int64_t(rt.size) - 4 > rt.pos) {
                rt.eventSuppression = false;
                rt.handlerBusy = false;
                rt.SetCallDepth(0);
                Execute(rt);
            }
        } catch (const std::bad_alloc&) {
            throw RuntimeError(ErrorKind::Limit, "Out of memory");
        } catch (const std::length_error&) {
            throw RuntimeError(ErrorKind::Limit, "Out of memory");
        }
    } catch (const ProgramEnd& end) {
        FinishOutput(rt);
        return end.exitCode;
    } catch (const RuntimeError& e) {
        std::string report = ErrorReport(rt, e.what()) + "\n";
        // The console is finished first, so the report reaches a restored terminal.
        FinishOutput(rt);
        rt.host.writeErr(report.data(), report.size());
        exitCode = 1;
    }
    ShutdownRuntime(rt);
    return exitCode;
}

} // namespace tarn
