// Starting other programs from a command line (RUN, RUNWAIT, SPAWN).
//
// A command line is one text, as programs of this language write it. It is
// split into the program and its arguments by the rules a child's C runtime
// applies on the system the language comes from (SplitCommandLine), then
// started with posix_spawn. Two programs that such command lines name and
// that do not exist here get a small compatibility layer (PlanCommand):
//
//  - "cmd /c REST" and "command /c REST" run REST through /bin/sh -c, after
//    TranslateShellCommand has turned it into a sh command of the same
//    meaning (see there for the rules);
//  - "notepad FILE" opens FILE in the user's editor, in a window of its own.
//
// The layer applies only when no program of that name is found on PATH.
#pragma once

#include <sys/types.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tarn {

// Splits a command line: the program name is the first token (up to the next
// quote when it starts with one, else up to a blank or tab, no escapes); the
// arguments follow the C runtime's rules: blanks and tabs separate arguments
// outside quotes, a quote toggles quoting, two quotes inside quotes give one
// literal quote, 2n backslashes before a quote give n backslashes and a
// toggle, 2n+1 give n backslashes and a literal quote, other backslashes are
// literal.
std::vector<std::string> SplitCommandLine(std::string_view line);

// Looks a program up as a process start does: a name with a slash is taken
// as a path, other names are searched on PATH. Only regular, executable
// files count. Returns the path to start, or nothing.
std::optional<std::string> FindProgram(std::string_view name);

// The value of an environment variable, or nullptr when it is not set.
// Programs of this language name variables without regard to letter case
// ("Path", "temp"): a name that is not set as written is looked up ignoring
// case, and the first variable that matches is taken.
const char* EnvironmentValue(const std::string& name);

// Replaces %NAME% by the value of the environment variable NAME where it is
// set; other percent signs stay as they are (as the command interpreter does
// for a command it is given).
std::string ExpandPercentVariables(std::string_view text);

// Turns a command for the command interpreter into a /bin/sh command:
//  - a backslash is a path separator and becomes a slash, except in a run of
//    backslashes that ends at a double quote: such a run escapes the quote in
//    the same way in both worlds and is kept as it is;
//  - double quotes are kept, so quoted names with blanks stay one word;
//  - characters that the command interpreter takes literally but sh would
//    act on are escaped: $ and ` everywhere, and outside double quotes
//    ' ~ # ; [ { } ( ) (so no text of the command can expand or run
//    anything; the interpreter's rarely used ( ) blocks are not kept);
//  - ^X outside double quotes (the interpreter's escape) becomes \X;
//  - a single & (run one command after the other) becomes ;, while &&, ||,
//    |, <, > and 2>&1 mean the same in both and are kept;
//  - the device name nul as the target of a redirection becomes /dev/null.
// * and ? stay wildcards.
std::string TranslateShellCommand(std::string_view command);

// What to start for a command line: a program path and its argument vector
// (argv[0] included).
struct LaunchPlan {
    std::string path;
    std::vector<std::string> argv;
};

// Plans a command line, through the compatibility layer where it applies.
// Nothing when the line is empty or names no program that can be found.
std::optional<LaunchPlan> PlanCommand(std::string_view commandLine);

// The editor command for a file (the notepad layer): $VISUAL, else $EDITOR,
// run through sh with the file as its argument; an editor that runs in a
// terminal (vi, nano and the like) is started in a terminal emulator
// ($TERMINAL, else x-terminal-emulator) when one is found, else the file is
// handed to xdg-open. Without an editor setting the file goes to xdg-open.
std::optional<LaunchPlan> PlanEditor(const std::string& file);

enum class ChildConsole {
    Shared,    // the child uses this process's standard handles (RUNWAIT)
    NoInput,   // standard input from /dev/null, output shared (RUN, SPAWN)
    Hidden,    // all three standard handles on /dev/null (SPAWN with show 0)
};

// Starts the plan. The child inherits no descriptor of the engine beyond the
// three standard ones, gets default signal dispositions and an empty signal
// mask, and, unless it shares the console, a session of its own. Returns the
// process id, or -1 when the process could not be started. A descriptor
// given as input becomes the child's standard input instead of /dev/null.
pid_t StartProcess(const LaunchPlan& plan, ChildConsole console, int input = -1);

// Waits for the child to end (no time-out) and returns its wait status, or
// -1 when it cannot be waited for.
int WaitForProcess(pid_t pid);

// Reaps the child when it ends, without blocking the caller.
void ReapWhenDone(pid_t pid);

// The three ways a program starts a command line. Failures are silent;
// SpawnCommand gives 0 for them. RunCommandAndWait gives the command's exit
// status, 128 plus the signal that ended it, or -1 when it did not start.
int RunCommandAndWait(std::string_view commandLine);  // RUNWAIT
void RunCommand(std::string_view commandLine);         // RUN
pid_t SpawnCommand(std::string_view commandLine, int show);  // SPAWN

} // namespace tarn
