#include "engine/os/processes.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <system_error>
#include <thread>

extern char** environ;

namespace tarn {

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

char Lower(char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; }

std::string LowerText(std::string_view s) {
    std::string out(s);
    for (char& c : out) c = Lower(c);
    return out;
}

bool EndsWithNoCase(std::string_view s, std::string_view suffix) {
    if (s.size() < suffix.size()) return false;
    for (size_t i = 0; i < suffix.size(); ++i)
        if (Lower(s[s.size() - suffix.size() + i]) != suffix[i]) return false;
    return true;
}

std::string Slashes(std::string_view s) {
    std::string out(s);
    for (char& c : out)
        if (c == '\\') c = '/';
    return out;
}

std::string_view BaseName(std::string_view path) {
    size_t slash = path.find_last_of('/');
    return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

std::string_view TrimBlanks(std::string_view s) {
    while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
    while (!s.empty() && IsBlank(s.back())) s.remove_suffix(1);
    return s;
}

// The program token of a command line and the position after it.
std::string_view ProgramToken(std::string_view line, size_t& after) {
    size_t i = 0;
    if (!line.empty() && line[0] == '"') {
        size_t close = line.find('"', 1);
        if (close == std::string_view::npos) {
            after = line.size();
            return line.substr(1);
        }
        after = close + 1;
        return line.substr(1, close - 1);
    }
    while (i < line.size() && !IsBlank(line[i])) ++i;
    after = i;
    return line.substr(0, i);
}

bool IsExecutableFile(const std::string& path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && access(path.c_str(), X_OK) == 0;
}

// "nul" as a whole word at s[i] (the null device of the command interpreter).
bool IsNulWord(std::string_view s, size_t i) {
    if (i + 3 > s.size() || LowerText(s.substr(i, 3)) != "nul") return false;
    if (i + 3 == s.size()) return true;
    char next = s[i + 3];
    return IsBlank(next) || next == '|' || next == '&' || next == '<' || next == '>' || next == ')';
}

// A command of the interpreter that starts with a quote: the interpreter
// keeps the quotes only when there are exactly two, nothing special stands
// between them, there is a blank between them and the quoted text names a
// program; otherwise it drops the first quote and the last one.
std::string StripInterpreterQuotes(std::string_view command) {
    if (command.empty() || command[0] != '"') return std::string(command);
    size_t last = command.rfind('"');
    size_t count = 0;
    for (char c : command) count += c == '"';
    if (count == 2) {
        std::string_view inner = command.substr(1, last - 1);
        bool special = inner.find_first_of("&<>()@^|") != std::string_view::npos;
        bool blank = inner.find_first_of(" \t") != std::string_view::npos;
        if (!special && blank && FindProgram(Slashes(inner))) return std::string(command);
    }
    std::string out(command.substr(1));
    if (last > 0) out.erase(last - 1, 1);
    return out;
}

// "cmd /c REST" (or "command /c REST"): the text after the switch, or
// nothing when the line has no /c switch.
std::optional<std::string> InterpreterCommand(std::string_view rest) {
    for (;;) {
        rest = TrimBlanks(rest);
        if (rest.size() < 2 || rest[0] != '/') return std::nullopt;
        if (Lower(rest[1]) == 'c') return StripInterpreterQuotes(TrimBlanks(rest.substr(2)));
        size_t end = 0;
        while (end < rest.size() && !IsBlank(rest[end])) ++end;
        rest.remove_prefix(end);
    }
}

bool IsTerminalEditor(std::string_view editorCommand) {
    std::string_view first = TrimBlanks(editorCommand);
    size_t end = 0;
    while (end < first.size() && !IsBlank(first[end])) ++end;
    std::string name = LowerText(BaseName(first.substr(0, end)));
    static constexpr const char* kTerminalEditors[] = {
        "vi", "vim", "vim.basic", "vim.tiny", "nvim", "view", "ex", "nano", "pico", "ed",
        "joe", "jed", "jove", "mcedit", "micro", "ne", "kak", "hx", "mg", "zile", "editor",
        "sensible-editor",
    };
    for (const char* e : kTerminalEditors)
        if (name == e) return true;
    return false;
}

std::optional<LaunchPlan> PlanXdgOpen(const std::string& file) {
    if (file.empty()) return std::nullopt;
    auto xdg = FindProgram("xdg-open");
    if (!xdg) return std::nullopt;
    return LaunchPlan{*xdg, {"xdg-open", file}};
}

} // namespace

std::vector<std::string> SplitCommandLine(std::string_view line) {
    std::vector<std::string> args;
    size_t p = 0;
    std::string_view program = ProgramToken(line, p);
    if (program.empty() && p == 0) return args;
    args.emplace_back(program);
    bool inQuotes = false;
    for (;;) {
        while (p < line.size() && IsBlank(line[p])) ++p;
        if (p >= line.size()) break;
        std::string arg;
        for (;;) {
            bool copy = true;
            size_t slashes = 0;
            while (p < line.size() && line[p] == '\\') {
                ++p;
                ++slashes;
            }
            if (p < line.size() && line[p] == '"') {
                if (slashes % 2 == 0) {
                    if (inQuotes && p + 1 < line.size() && line[p + 1] == '"') {
                        ++p;  // "" inside quotes: one literal quote
                    } else {
                        copy = false;
                        inQuotes = !inQuotes;
                    }
                }
                slashes /= 2;
            }
            arg.append(slashes, '\\');
            if (p >= line.size() || (!inQuotes && IsBlank(line[p]))) break;
            if (copy) arg += line[p];
            ++p;
        }
        args.push_back(std::move(arg));
    }
    return args;
}

std::optional<std::string> FindProgram(std::string_view name) {
    if (name.empty()) return std::nullopt;
    std::string n(name);
    if (n.find('/') != std::string::npos) {
        if (IsExecutableFile(n)) return n;
        return std::nullopt;
    }
    const char* pathEnv = getenv("PATH");
    std::string_view path = pathEnv ? pathEnv : "/bin:/usr/bin";
    for (;;) {
        size_t colon = path.find(':');
        std::string_view dir = path.substr(0, colon);
        std::string candidate = (dir.empty() ? std::string(".") : std::string(dir)) + "/" + n;
        if (IsExecutableFile(candidate)) return candidate;
        if (colon == std::string_view::npos) break;
        path.remove_prefix(colon + 1);
    }
    return std::nullopt;
}

const char* EnvironmentValue(const std::string& name) {
    if (name.empty() || name.find('=') != std::string::npos) return nullptr;
    if (const char* value = getenv(name.c_str())) return value;
    for (char** e = environ; e && *e; ++e) {
        std::string_view entry(*e);
        if (entry.size() > name.size() && entry[name.size()] == '=' &&
            LowerText(entry.substr(0, name.size())) == LowerText(name))
            return *e + name.size() + 1;
    }
    return nullptr;
}

std::string ExpandPercentVariables(std::string_view text) {
    std::string out;
    size_t i = 0;
    while (i < text.size()) {
        if (text[i] == '%') {
            size_t close = text.find('%', i + 1);
            if (close != std::string_view::npos && close > i + 1) {
                std::string name(text.substr(i + 1, close - i - 1));
                if (name.find_first_of(" \t\"") == std::string::npos) {
                    if (const char* value = EnvironmentValue(name)) {
                        out += value;
                        i = close + 1;
                        continue;
                    }
                }
            }
        }
        out += text[i++];
    }
    return out;
}

// The interpreter's ECHO writes the rest of its command as it stands, quotes
// included, up to the first | & < or > outside quotes (^ escapes the next
// character). At position i of s, if a command there is such an ECHO: the sh
// command that writes the same line, with i moved to the operator after it.
// Blanks before the operator are not written.
std::optional<std::string> EchoCommand(std::string_view s, size_t& i) {
    const size_t n = s.size();
    size_t j = i;
    while (j < n && IsBlank(s[j])) ++j;
    if (n - j < 5 || LowerText(s.substr(j, 4)) != "echo" || !IsBlank(s[j + 4])) return std::nullopt;
    j += 5;
    std::string text;
    bool inQuotes = false;
    while (j < n) {
        char c = s[j];
        if (c == '"') inQuotes = !inQuotes;
        if (!inQuotes && (c == '|' || c == '&' || c == '<' || c == '>')) break;
        if (!inQuotes && c == '^' && j + 1 < n) {
            text += s[j + 1];
            j += 2;
            continue;
        }
        text += c;
        ++j;
    }
    while (!text.empty() && IsBlank(text.back())) text.pop_back();
    std::string out;
    for (size_t k = i; k < n && IsBlank(s[k]); ++k) out += s[k];
    out += "printf '%s\\n' '";
    for (char c : text) {
        if (c == '\'') out += "'\\''";
        else out += c;
    }
    out += "'";
    if (j < n) out += ' ';
    i = j;
    return out;
}

std::string TranslateShellCommand(std::string_view s) {
    std::string out;
    out.reserve(s.size() + 16);
    bool inQuotes = false;
    bool redirectTarget = false;  // just after < or >, before the target word
    bool commandStart = true;     // at the start of a command: an ECHO may follow
    size_t i = 0;
    const size_t n = s.size();
    while (i < n) {
        if (commandStart && !inQuotes) {
            commandStart = false;
            if (std::optional<std::string> echo = EchoCommand(s, i)) {
                out += *echo;
                continue;
            }
        }
        char c = s[i];
        if (redirectTarget) {
            if (IsBlank(c)) {
                out += c;
                ++i;
                continue;
            }
            redirectTarget = false;
            if (!inQuotes && IsNulWord(s, i)) {
                out += "/dev/null";
                i += 3;
                continue;
            }
        }
        switch (c) {
            case '"':
                inQuotes = !inQuotes;
                out += c;
                ++i;
                break;
            case '\\': {
                size_t j = i;
                while (j < n && s[j] == '\\') ++j;
                if (j < n && s[j] == '"') {
                    // Escapes the quote as both sides read it: keep it.
                    out.append(s.substr(i, j - i));
                    if ((j - i) % 2 == 1) {
                        out += '"';
                        ++j;
                    }
                } else {
                    out.append(j - i, '/');
                }
                i = j;
                break;
            }
            case '$':
            case '`':
                out += '\\';
                out += c;
                ++i;
                break;
            case '\'':
            case '~':
            case '#':
            case ';':
            case '[':
            case '{':
            case '}':
            case '(':
            case ')':
                if (!inQuotes) out += '\\';
                out += c;
                ++i;
                break;
            case '^':
                if (!inQuotes) {
                    if (i + 1 < n) {
                        out += '\\';
                        out += s[i + 1];
                    }
                    i += 2;
                } else {
                    out += c;
                    ++i;
                }
                break;
            case '&':
                if (inQuotes) {
                    out += c;
                    ++i;
                } else if (i + 1 < n && s[i + 1] == '&') {
                    out += "&&";
                    i += 2;
                    commandStart = true;
                } else if (!out.empty() && (out.back() == '>' || out.back() == '<')) {
                    out += '&';  // 2>&1 and the like
                    ++i;
                } else {
                    out += ';';
                    ++i;
                    commandStart = true;
                }
                break;
            case '|':
                out += c;
                ++i;
                if (!inQuotes) {
                    if (i < n && s[i] == '|') {
                        out += '|';
                        ++i;
                    }
                    commandStart = true;
                }
                break;
            case '<':
            case '>':
                out += c;
                ++i;
                if (!inQuotes) {
                    if (c == '>' && i < n && s[i] == '>') {
                        out += '>';
                        ++i;
                    }
                    redirectTarget = true;
                }
                break;
            default:
                out += c;
                ++i;
                break;
        }
    }
    return out;
}

std::optional<LaunchPlan> PlanEditor(const std::string& fileName) {
    std::string file = fileName;
    if (!file.empty() && file[0] == '-') file = "./" + file;  // never read as an option
    const char* editor = getenv("VISUAL");
    if (!editor || !*editor) editor = getenv("EDITOR");
    if (!editor || !*editor) return PlanXdgOpen(file);

    // The editor setting is the user's own command text: sh runs it, and the
    // file goes in as a positional parameter, never as command text.
    std::vector<std::string> shell = {"/bin/sh", "-c", std::string(editor) + " \"$@\"", "sh"};
    if (!file.empty()) shell.push_back(file);

    if (IsTerminalEditor(editor)) {
        std::optional<std::string> terminal;
        const char* preferred = getenv("TERMINAL");
        if (preferred && *preferred) terminal = FindProgram(preferred);
        if (!terminal) terminal = FindProgram("x-terminal-emulator");
        if (!terminal) return PlanXdgOpen(file);
        LaunchPlan plan{*terminal, {*terminal, "-e"}};
        plan.argv.insert(plan.argv.end(), shell.begin(), shell.end());
        return plan;
    }
    return LaunchPlan{"/bin/sh", shell};
}

std::optional<LaunchPlan> PlanCommand(std::string_view commandLine) {
    std::string_view line = commandLine.substr(0, commandLine.find('\0'));
    while (!line.empty() && IsBlank(line.front())) line.remove_prefix(1);
    size_t after = 0;
    std::string program = Slashes(ProgramToken(line, after));
    if (program.empty()) return std::nullopt;
    std::string base = LowerText(BaseName(program));

    if ((base == "cmd" || base == "cmd.exe" || base == "command" || base == "command.com") &&
        !FindProgram(program)) {
        auto command = InterpreterCommand(line.substr(after));
        if (!command) return std::nullopt;
        std::string script = TranslateShellCommand(ExpandPercentVariables(*command));
        return LaunchPlan{"/bin/sh", {"sh", "-c", script}};
    }

    if ((base == "notepad" || base == "notepad.exe") && !FindProgram(program)) {
        std::string_view rest = TrimBlanks(line.substr(after));
        if (!rest.empty() && rest[0] == '"') {
            size_t close = rest.find('"', 1);
            rest = rest.substr(1, close == std::string_view::npos ? std::string_view::npos : close - 1);
        }
        return PlanEditor(Slashes(rest));
    }

    std::vector<std::string> argv = SplitCommandLine(line);
    if (argv.empty()) return std::nullopt;
    argv[0] = program;
    std::optional<std::string> path = FindProgram(program);
    if (!path) {
        for (std::string_view suffix : {".exe", ".com", ".bat", ".cmd"}) {
            if (EndsWithNoCase(program, suffix)) {
                path = FindProgram(program.substr(0, program.size() - suffix.size()));
                break;
            }
        }
    }
    if (!path) return std::nullopt;
    return LaunchPlan{*path, std::move(argv)};
}

pid_t StartProcess(const LaunchPlan& plan, ChildConsole console, int input) {
    if (plan.argv.empty()) return -1;
    posix_spawn_file_actions_t actions;
    posix_spawnattr_t attr;
    if (posix_spawn_file_actions_init(&actions) != 0) return -1;
    if (posix_spawnattr_init(&attr) != 0) {
        posix_spawn_file_actions_destroy(&actions);
        return -1;
    }
    short flags = POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF;
    sigset_t mask;
    sigemptyset(&mask);
    posix_spawnattr_setsigmask(&attr, &mask);
    sigset_t defaults;
    sigfillset(&defaults);
    sigdelset(&defaults, SIGKILL);
    sigdelset(&defaults, SIGSTOP);
    posix_spawnattr_setsigdefault(&attr, &defaults);
    if (console != ChildConsole::Shared) {
        flags |= POSIX_SPAWN_SETSID;
        if (input >= 0) posix_spawn_file_actions_adddup2(&actions, input, 0);
        else posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    }
    if (console == ChildConsole::Hidden) {
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    }
    // Only the standard handles go to the child, whatever the engine has open.
    posix_spawn_file_actions_addclosefrom_np(&actions, 3);
    posix_spawnattr_setflags(&attr, flags);

    std::vector<char*> argv;
    argv.reserve(plan.argv.size() + 1);
    for (const std::string& a : plan.argv) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);

    fflush(nullptr);  // the child must not repeat or overtake buffered output
    pid_t pid = -1;
    int rc = posix_spawn(&pid, plan.path.c_str(), &actions, &attr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attr);
    return rc == 0 ? pid : -1;
}

int WaitForProcess(pid_t pid) {
    int status = 0;
    for (;;) {
        pid_t r = waitpid(pid, &status, 0);
        if (r == pid) return status;
        if (r < 0 && errno == EINTR) continue;
        return -1;
    }
}

void ReapWhenDone(pid_t pid) {
    try {
        std::thread([pid] { WaitForProcess(pid); }).detach();
    } catch (const std::system_error&) {
        // No thread to spare: the child stays a zombie until the engine ends.
    }
}

int RunCommandAndWait(std::string_view commandLine) {
    auto plan = PlanCommand(commandLine);
    if (!plan) return -1;
    pid_t pid = StartProcess(*plan, ChildConsole::Shared);
    if (pid <= 0) return -1;
    int status = WaitForProcess(pid);
    if (status < 0) return -1;
    if (WIFEXITED(status)) return WEXITSTATUS(status);
    if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
    return -1;
}

void RunCommand(std::string_view commandLine) {
    auto plan = PlanCommand(commandLine);
    if (!plan) return;
    pid_t pid = StartProcess(*plan, ChildConsole::NoInput);
    if (pid > 0) ReapWhenDone(pid);
}

pid_t SpawnCommand(std::string_view commandLine, int show) {
    auto plan = PlanCommand(commandLine);
    if (!plan) return 0;
    pid_t pid = StartProcess(*plan, show == 0 ? ChildConsole::Hidden : ChildConsole::NoInput);
    if (pid <= 0) return 0;
    ReapWhenDone(pid);
    return pid;
}

} // namespace tarn
