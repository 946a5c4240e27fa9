// The terminal side of the console: raw key input on a tty, the escape
// sequences that show colours, cursor moves, clearing and titles, and a
// process-wide guard that puts terminals back when the process dies.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <termios.h>

namespace tarn {

// Switches a terminal to key-at-a-time input without echo and back. Output
// processing stays on, so a line feed still returns the carriage, and the
// interrupt keys still raise their signals.
class RawMode {
public:
    explicit RawMode(int fd) : fd_(fd) {}
    ~RawMode() { Leave(); }
    RawMode(const RawMode&) = delete;
    RawMode& operator=(const RawMode&) = delete;

    // False when fd is not a terminal, or belongs to another process group's
    // foreground (reading it would stop this process).
    bool Enter();
    void Leave();
    bool active() const { return active_; }

private:
    int fd_;
    bool active_ = false;
    termios saved_{};
};

// True when fd is a terminal this process may read and set: it is not the
// controlling terminal of a job in the background.
bool InForeground(int fd);

// The process-wide terminal guard. While something is registered, fatal
// signals and exit() restore the saved terminal settings and reset colours
// and the cursor on the output terminal before the process goes; a stop
// (Ctrl+Z) restores them and re-applies raw mode on continue. Signals are
// process-wide, so this is the one place with state outside a Runtime.
void GuardInput(int fd, const termios& saved, const termios& raw);
void UnguardInput(int fd);
void GuardOutput(int fd);    // fd shows colours or a changed cursor
void UnguardOutput(int fd);
// Counts the times the process was continued after a stop; the terminal then
// shows its default colours and cursor again.
uint32_t TerminalResumeCount();

// Escape sequences. Attributes are console attributes: bits 0-3 the
// foreground (1 blue, 2 green, 4 red, 8 bright), bits 4-7 the background,
// 0x4000 reverse video, 0x8000 underscore; attribute 7 is the terminal's
// own default colours.
void AppendAttribute(std::string& out, uint16_t attribute);
void AppendCursorMove(std::string& out, int row, int column);  // 1-based
void AppendClearScreen(std::string& out);                       // all cells; the cursor stays
void AppendCursorShape(std::string& out, bool visible, int size);
void AppendTitle(std::string& out, std::string_view title);     // control bytes dropped
// What Finish writes to leave the terminal as it found it.
inline constexpr std::string_view kTerminalReset = "\x1b[0m\x1b[?25h\x1b[0 q";

} // namespace tarn
