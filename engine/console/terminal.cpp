/*
 * Keeps a terminal recoverable while key-at-a-time input is on, and builds escape sequences in a
 * caller's string. RawMode registers the saved and raw settings in the shared guard state before
 * it changes the terminal and unregisters them after changing it back, so a signal handler finds
 * the old settings at hand. The first registration, input or output, installs the handlers and the
 * last removal takes them out. The append functions write to no terminal; their caller does.
 */
#include "engine/console/terminal.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <unistd.h>

namespace tarn {

// ---- raw mode ----

bool InForeground(int fd) {
    if (fd < 0 || !isatty(fd)) return false;
    pid_t group = tcgetpgrp(fd);
    return group == -1 || group == getpgrp();  // -1: not our controlling terminal
}

bool RawMode::Enter() {
    if (active_) return true;
    if (!InForeground(fd_)) return false;
    termios t;
    if (tcgetattr(fd_, &t) != 0) return false;
    saved_ = t;
    t.c_lflag &= ~tcflag_t(ICANON | ECHO | IEXTEN);
    // With ICRNL off the Enter key arrives as CR (13) instead of being turned into LF, and with
    // IXON off Ctrl+S and Ctrl+Q reach the program as keys.
    t.c_iflag &= ~tcflag_t(IXON | ICRNL | INLCR | IGNCR);
    // Zero for both makes a read return at once; a result of 0 bytes then means that no key is
    // waiting, not that the input has ended.
    t.c_cc[VMIN] = 0;
    t.c_cc[VTIME] = 0;
    GuardInput(fd_, saved_, t);
    if (tcsetattr(fd_, TCSANOW, &t) != 0) {
        UnguardInput(fd_);
        return false;
    }
    active_ = true;
    return true;
}

void RawMode::Leave() {
    if (!active_) return;
    tcsetattr(fd_, TCSANOW, &saved_);
    UnguardInput(fd_);
    active_ = false;
}

// ---- the process-wide guard ----

namespace {

constexpr int kSlots = 8;
constexpr int kFatalSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGPIPE, SIGABRT, SIGSEGV, SIGBUS, SIGFPE, SIGILL};
constexpr int kFatalCount = int(sizeof kFatalSignals / sizeof kFatalSignals[0]);

struct InputSlot {
    volatile sig_atomic_t used;
    int fd;
    termios saved;
    termios raw;
};

struct GuardState {
    InputSlot inputs[kSlots];
    volatile sig_atomic_t outputUsed[kSlots];
    int outputFds[kSlots];
    int users;
    bool installed;
    bool atexitDone;
    bool fatalHooked[kFatalCount];
    struct sigaction previousFatal[kFatalCount];
    bool stopHooked;
    struct sigaction previousStop;
    volatile sig_atomic_t resumeCount;
};

// Zero-initialised, so a signal can never see it half built.
GuardState guard;

// Runs inside signal handlers as well as at exit, so it keeps to tcsetattr and write, which POSIX
// allows there. Inputs go from the last slot to the first: if slot 1 was saved while slot 0
// already had the same terminal in raw mode, slot 0's original settings are applied last and win.
void RestoreTerminals() {
    for (int i = kSlots - 1; i >= 0; --i)
        if (guard.inputs[i].used) tcsetattr(guard.inputs[i].fd, TCSANOW, &guard.inputs[i].saved);
    for (int i = 0; i < kSlots; ++i) {
        if (!guard.outputUsed[i]) continue;
        ssize_t ignored = write(guard.outputFds[i], kTerminalReset.data(), kTerminalReset.size());
        (void)ignored;
    }
}

void OnFatalSignal(int sig) {
    int savedErrno = errno;
    RestoreTerminals();
    for (int i = 0; i < kFatalCount; ++i) {
        if (kFatalSignals[i] != sig) continue;
        sigaction(sig, &guard.previousFatal[i], nullptr);
        guard.fatalHooked[i] = false;
    }
    raise(sig);  // blocked while this handler runs; delivered with the old disposition on return
    errno = savedErrno;
}

void OnStop(int) {
    int savedErrno = errno;
    RestoreTerminals();
    struct sigaction standard {}, ours {};
    standard.sa_handler = SIG_DFL;
    sigemptyset(&standard.sa_mask);
    sigaction(SIGTSTP, &standard, &ours);
    sigset_t stop;
    sigemptyset(&stop);
    sigaddset(&stop, SIGTSTP);
    // SIGTSTP is blocked while its handler runs. Still blocked, the raise would stay pending, and
    // the raw settings below would be applied before the stop instead of after the continue.
    sigprocmask(SIG_UNBLOCK, &stop, nullptr);
    raise(SIGTSTP);  // the process stops here until it is continued
    sigaction(SIGTSTP, &ours, nullptr);
    for (int i = 0; i < kSlots; ++i)
        if (guard.inputs[i].used) tcsetattr(guard.inputs[i].fd, TCSANOW, &guard.inputs[i].raw);
    guard.resumeCount = guard.resumeCount + 1;
    errno = savedErrno;
}

void OnExit() { RestoreTerminals(); }

void Install() {
    // An atexit registration cannot be withdrawn, while Install runs again whenever users return
    // after the last one left, so this is done once. With no slot in use OnExit changes nothing.
    if (!guard.atexitDone) {
        atexit(OnExit);
        guard.atexitDone = true;
    }
    struct sigaction ours {};
    ours.sa_handler = OnFatalSignal;
    sigemptyset(&ours.sa_mask);
    for (int i = 0; i < kFatalCount; ++i) {
        struct sigaction previous {};
        if (sigaction(kFatalSignals[i], nullptr, &previous) != 0) continue;
        if (previous.sa_handler == SIG_IGN && !(previous.sa_flags & SA_SIGINFO)) continue;  // kept ignored
        guard.previousFatal[i] = previous;
        guard.fatalHooked[i] = sigaction(kFatalSignals[i], &ours, nullptr) == 0;
    }
    struct sigaction previous {};
    // Ctrl+Z is hooked only where the default action was in force, because OnStop stops the
    // process through SIG_DFL and would bypass a handler installed earlier.
    if (sigaction(SIGTSTP, nullptr, &previous) == 0 && previous.sa_handler == SIG_DFL &&
        !(previous.sa_flags & SA_SIGINFO)) {
        struct sigaction stop {};
        stop.sa_handler = OnStop;
        sigemptyset(&stop.sa_mask);
        guard.previousStop = previous;
        guard.stopHooked = sigaction(SIGTSTP, &stop, nullptr) == 0;
    }
    guard.installed = true;
}

void Uninstall() {
    for (int i = 0; i < kFatalCount; ++i) {
        if (guard.fatalHooked[i]) sigaction(kFatalSignals[i], &guard.previousFatal[i], nullptr);
        guard.fatalHooked[i] = false;
    }
    if (guard.stopHooked) sigaction(SIGTSTP, &guard.previousStop, nullptr);
    guard.stopHooked = false;
    guard.installed = false;
}

void AddUser() {
    if (guard.users++ == 0) Install();
}

void DropUser() {
    if (guard.users > 0 && --guard.users == 0) Uninstall();
}

} // namespace

void GuardInput(int fd, const termios& saved, const termios& raw) {
    for (InputSlot& slot : guard.inputs) {
        if (slot.used) continue;
        slot.fd = fd;
        slot.saved = saved;
        slot.raw = raw;
        // Set last, so that a handler running before this point skips the slot.
        slot.used = 1;
        AddUser();
        return;
    }
}

void UnguardInput(int fd) {
    for (int i = kSlots - 1; i >= 0; --i) {
        InputSlot& slot = guard.inputs[i];
        if (!slot.used || slot.fd != fd) continue;
        slot.used = 0;
        DropUser();
        return;
    }
}

void GuardOutput(int fd) {
    if (fd < 0) return;
    for (int i = 0; i < kSlots; ++i) {
        if (guard.outputUsed[i]) continue;
        guard.outputFds[i] = fd;
        guard.outputUsed[i] = 1;
        AddUser();
        return;
    }
}

void UnguardOutput(int fd) {
    if (fd < 0) return;
    for (int i = 0; i < kSlots; ++i) {
        if (!guard.outputUsed[i] || guard.outputFds[i] != fd) continue;
        guard.outputUsed[i] = 0;
        DropUser();
        return;
    }
}

uint32_t TerminalResumeCount() { return uint32_t(guard.resumeCount); }

// ---- escape sequences ----

namespace {

// Console colour bits (blue 1, green 2, red 4) to the terminal's colour numbers.
constexpr int kAnsiColour[8] = {0, 4, 2, 6, 1, 5, 3, 7};

// Digits are produced lowest first and then appended backwards: 105 is stored as 5, 0, 1. Negative
// numbers become 0.
void AppendNumber(std::string& out, int n) {
    char digits[12];
    int k = 0;
    unsigned v = n < 0 ? 0u : unsigned(n);
    do {
        digits[k++] = char('0' + v % 10);
        v /= 10;
    } while (v != 0);
    while (k > 0) out += digits[--k];
}

} // namespace

// The leading 0 clears what an earlier attribute left on, such as reverse video. 0x1E has
// foreground 14, bright plus 6, giving 90 + 3, and background 1, giving 40 + 4: ESC[0;93;44m.
// 0x4007 is not the default case, because the mask keeps bit 0x4000, and yields ESC[0;37;40;7m.
void AppendAttribute(std::string& out, uint16_t attribute) {
    if ((attribute & 0xC0FF) == 7) {
        out += "\x1b[0m";
        return;
    }
    int fg = attribute & 0x0F, bg = (attribute >> 4) & 0x0F;
    out += "\x1b[0;";
    AppendNumber(out, (fg & 8 ? 90 : 30) + kAnsiColour[fg & 7]);
    out += ';';
    AppendNumber(out, (bg & 8 ? 100 : 40) + kAnsiColour[bg & 7]);
    if (attribute & 0x4000) out += ";7";
    if (attribute & 0x8000) out += ";4";
    out += 'm';
}

void AppendCursorMove(std::string& out, int row, int column) {
    out += "\x1b[";
    AppendNumber(out, row);
    out += ';';
    AppendNumber(out, column);
    out += 'H';
}

void AppendClearScreen(std::string& out) { out += "\x1b[2J"; }

void AppendCursorShape(std::string& out, bool visible, int size) {
    if (!visible) {
        out += "\x1b[?25l";
        return;
    }
    out += "\x1b[?25h";
    out += size >= 50 ? "\x1b[2 q" : "\x1b[4 q";  // block or underline
}

void AppendTitle(std::string& out, std::string_view title) {
    out += "\x1b]0;";
    for (char c : title) {
        unsigned char u = static_cast<unsigned char>(c);
        // Drops ESC and BEL, which would end the sequence early; bytes from 128 up pass, so a
        // UTF-8 title stays whole.
        if (u >= 32 && u != 127) out += c;
    }
    out += '\x07';
}

} // namespace tarn
