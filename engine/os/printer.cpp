#include "engine/os/printer.h"

#include "engine/codes/opcodes.h"
#include "engine/errors.h"
#include "engine/expressions/evaluator.h"
#include "engine/expressions/format.h"
#include "engine/os/filesystem.h"
#include "engine/os/processes.h"
#include "engine/statements/keyword_operands.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <ctime>

namespace tarn {

namespace {

PrinterState& Printer(Runtime& rt) {
    if (!rt.printer) rt.printer = std::make_unique<PrinterState>();
    return *rt.printer;
}

// Starts a print job: the file of TARN_PRINT_TO, else the spooler.
void OpenJob(PrinterState& p) {
    const char* file = getenv("TARN_PRINT_TO");
    if (file && *file) {
        int fd = open(file, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0666);
        if (fd < 0) ThrowIoError(errno, file);
        p.fd = fd;
        p.open = true;
        return;
    }
    auto lp = FindProgram("lp");
    if (!lp) ThrowError(ErrorKind::InputOutput, "Cannot print: the print spooler command lp was not found");
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0) ThrowIoError(errno);
    pid_t pid = StartProcess(LaunchPlan{*lp, {"lp", "-s"}}, ChildConsole::NoInput, fds[0]);
    close(fds[0]);
    if (pid <= 0) {
        close(fds[1]);
        ThrowError(ErrorKind::InputOutput, "Cannot print: the print spooler command lp could not be started");
    }
    p.fd = fds[1];
    p.spooler = pid;
    p.open = true;
}

// Closes the job's output; returns the failure message, if any.
std::string CloseJob(PrinterState& p) {
    std::string failure;
    if (p.fd >= 0 && close(p.fd) != 0 && errno != EINTR) failure = IoErrorMessage(errno);
    p.fd = -1;
    if (p.spooler > 0) {
        int status = WaitForProcess(p.spooler);
        if (failure.empty() && status != -1 && !(WIFEXITED(status) && WEXITSTATUS(status) == 0)) {
            failure = "Printing failed: the print spooler refused the job (lp exit status " +
                      std::to_string(WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status)) + ")";
        }
        p.spooler = -1;
    }
    p.open = false;
    return failure;
}

} // namespace

PrinterState::~PrinterState() {
    if (open) CloseJob(*this);
}

int WriteAll(int fd, std::string_view text) {
    // A spooler that has gone away must give EPIPE here, not end the engine
    // with SIGPIPE: the signal is blocked for this thread while writing, and
    // one that the write raised is taken back before the mask is restored.
    sigset_t pipeSet, old, pending;
    sigemptyset(&pipeSet);
    sigaddset(&pipeSet, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &pipeSet, &old);
    sigpending(&pending);
    bool wasPending = sigismember(&pending, SIGPIPE);
    int err = 0;
    while (!text.empty()) {
        ssize_t n = write(fd, text.data(), text.size());
        if (n < 0) {
            if (errno == EINTR) continue;
            err = errno;
            break;
        }
        text.remove_prefix(size_t(n));
    }
    if (err == EPIPE && !wasPending) {
        struct timespec zero {};
        sigtimedwait(&pipeSet, nullptr, &zero);
    }
    pthread_sigmask(SIG_SETMASK, &old, nullptr);
    return err;
}

void LprintStatement(OperandCursor& ops) {
    Runtime& rt = ops.rt;
    PrinterState& p = Printer(rt);
    if (!p.open) OpenJob(p);
    std::string text;
    if (ops.Value() == Kind::String) text = rt.evalString;
    else text = FormatPrintNumber(rt.evalNumber, rt.Format());
    if (ops.U8() != kEnd) text += '\n';
    if (int err = WriteAll(p.fd, text)) ThrowIoError(err);
}

void EndPrintStatement(Runtime& rt) { ClosePrinterOutput(rt, true); }

void ClosePrinterOutput(Runtime& rt, bool report) {
    if (!rt.printer || !rt.printer->open) return;
    std::string failure = CloseJob(*rt.printer);
    if (report && !failure.empty()) ThrowError(ErrorKind::InputOutput, failure);
}

} // namespace tarn
