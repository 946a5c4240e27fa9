// Printer output of LPRINT and ENDPRINT.
//
// A print job goes to the system's print spooler: the first LPRINT starts
// `lp -s` and each item is written to its standard input at once; ENDPRINT
// closes that input, which ends the job. When the environment variable
// TARN_PRINT_TO names a file, print jobs are appended to that file instead
// (for printing to a file, and for tests). Lines end with a line feed.
#pragma once

#include "engine/runtime.h"

#include <sys/types.h>

#include <string_view>

namespace tarn {

struct PrinterState {
    bool open = false;   // a print job is running
    int fd = -1;         // where the job's text goes: the spooler's input or the file
    pid_t spooler = -1;  // the lp process of the job, when printing to the spooler

    PrinterState() = default;
    PrinterState(const PrinterState&) = delete;
    PrinterState& operator=(const PrinterState&) = delete;
    ~PrinterState();  // ends a running job without reporting errors
};

class OperandCursor;
void LprintStatement(OperandCursor& ops);
void EndPrintStatement(Runtime& rt);

// Ends the running print job, if any. With report, a failure (the spooler
// refused the job) raises an I/O error; the job is closed either way.
void ClosePrinterOutput(Runtime& rt, bool report);

// Writes all of text to fd, reporting a closed pipe as EPIPE rather than by
// a signal. Returns 0 or the errno value of the failure.
int WriteAll(int fd, std::string_view text);

} // namespace tarn
