// System built-ins: time and date, environment and current directory, file
// tests and file search, starting processes, resources and I/O ports.
#include "engine/builtins/builtins.h"
#include "engine/codes/builtins.h"
#include "engine/errors.h"
#include "engine/expressions/values.h"
#include "engine/os/file_search.h"
#include "engine/os/processes.h"
#include "engine/os/system_state.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <ctime>

namespace tarn {

namespace {

// Milliseconds since the system started, as a signed 32-bit count that
// wraps like the platform's tick count.
int32_t TickCount() {
    struct timespec t;
    // The boot-time clock also counts time spent suspended; the monotonic clock is the fallback
    // when it is unavailable.
    if (clock_gettime(CLOCK_BOOTTIME, &t) != 0) clock_gettime(CLOCK_MONOTONIC, &t);
    uint64_t ms = uint64_t(t.tv_sec) * 1000u + uint64_t(t.tv_nsec) / 1000000u;
    // Only the low 32 bits are kept: 2147483647 ms is followed by -2147483648, after nearly 25
    // days of uptime, and TIMER turns negative with it.
    return int32_t(uint32_t(ms));
}

std::string LocalClockText(bool date) {
    time_t now = time(nullptr);
    struct tm local;
    localtime_r(&now, &local);
    char text[48];
    // Months count from 0 and years from 1900 in struct tm, so month 0 prints as 01 and year 100
    // as 2000.
    if (date) snprintf(text, sizeof text, "%02d-%02d-%d", local.tm_mon + 1, local.tm_mday, local.tm_year + 1900);
    else snprintf(text, sizeof text, "%02d:%02d:%02d", local.tm_hour, local.tm_min, local.tm_sec);
    return text;
}

std::string CurrentDirectory() {
    std::string buffer(256, '\0');
    for (;;) {
        if (getcwd(buffer.data(), buffer.size())) return std::string(buffer.c_str());
        // Only a buffer that is too small is retried, at double the size (256, 512, 1024); any
        // other failure gives the empty text.
        if (errno != ERANGE) return std::string();
        buffer.resize(buffer.size() * 2);
    }
}

// 1 when the name is an existing file (kind = file) or directory.
double Exists(const std::string& name, bool directory) {
    struct stat st;
    if (stat(name.c_str(), &st) != 0) return 0;
    // Whatever is not a directory counts as a file here, devices and sockets included. Since stat
    // follows symbolic links, a link is judged by its target and a dangling one does not exist.
    return bool(S_ISDIR(st.st_mode)) == directory ? 1 : 0;
}

// Hands out the next collected match and records it as the found entry. At the end the search
// stops and its list is freed, but the found entry stays, so the FOUND built-ins keep describing
// the last match.
std::string NextMatch(FileSearch& s) {
    if (!s.running) return std::string();
    if (s.next >= s.matches.size()) {
        s.running = false;
        s.matches.clear();
        return std::string();
    }
    // The entry is moved out of the list, so each match can be delivered only once.
    s.found = std::move(s.matches[s.next++]);
    return s.found.name;
}

[[noreturn]] void PrivilegedInstruction() { ThrowError(ErrorKind::Platform, "Privileged instruction"); }

} // namespace

void RunSystemBuiltin(Runtime& rt, uint8_t code, EvalStacks& st) {
    switch (code) {
        case kFnTimer: st.PushNumber(TickCount() * 0.001); break;
        case kFnDate: st.PushString(LocalClockText(true)); break;
        case kFnTime: st.PushString(LocalClockText(false)); break;
        case kFnEnviron: {
            std::string name = TextArg(rt);
            // Going through c_str cuts the name at its first zero byte. A variable that is not set
            // gives the empty text.
            const char* value = EnvironmentValue(std::string(name.c_str()));
            st.PushString(value ? std::string(value) : std::string());
            break;
        }
        case kFnCurDir: st.PushString(CurrentDirectory()); break;
        case kFnRunStatus: st.PushNumber(rt.System().runStatus); break;
        case kFnFileExists: st.PushNumber(Exists(TextArg(rt), false)); break;
        case kFnDirExists: st.PushNumber(Exists(TextArg(rt), true)); break;
        case kFnSpawn: {
            // Operands go into locals one statement at a time, because C++ leaves the evaluation
            // order of call arguments open and the stream must be read command first.
            std::string command = TextArg(rt);
            int32_t show = WholeArg(rt);
            st.PushNumber(SpawnCommand(command, show));
            break;
        }
        case kFnDirFirst: {
            std::string pattern = TextArg(rt);
            int32_t mask = WholeArg(rt);
            FileSearch& s = rt.System().search;
            // All matches are collected now, and DIRNEXT only walks this list. The runtime holds a
            // single search, so starting another, even inside a loop over the first, replaces it.
            // The fields must be reset before NextMatch, which returns nothing unless running is
            // set.
            s.matches = FindFiles(pattern, uint32_t(mask));
            s.next = 0;
            s.running = true;
            st.PushString(NextMatch(s));
            break;
        }
        case kFnDirNext: st.PushString(NextMatch(rt.System().search)); break;
        case kFnFoundName: st.PushString(rt.System().search.found.name); break;
        case kFnFoundShort: st.PushString(std::string()); break;  // no short names here
        // Only the low 32 bits of the size are reported: a file of 4294967297 bytes gives 1.
        case kFnFoundSize: st.PushNumber(double(uint32_t(rt.System().search.found.size))); break;
        case kFnFoundAttr: st.PushNumber(rt.System().search.found.attributes); break;
        case kFnFoundStamp: st.PushNumber(PackedDateTime(rt.System().search.found.modified)); break;
        case kFnFoundDate: st.PushString(FoundDateText(rt.System().search.found.modified)); break;
        case kFnFoundTime: st.PushString(FoundTimeText(rt.System().search.found.modified)); break;
        case kFnResourcePos: {
            int32_t n = WholeArg(rt);
            // Resource numbers start at 0; one outside the table gives 0.
            st.PushNumber(n >= 0 && size_t(n) < rt.resources.size() ? rt.resources[size_t(n)] : 0);
            break;
        }
        case kFnResourceCount: st.PushNumber(double(rt.resources.size())); break;
        case kFnPortIn:
        case kFnPortInW:
            // The port expression is still evaluated, so its own errors and side effects come
            // before the platform error. That call never returns, so control does not reach the
            // default case.
            WholeArg(rt);
            PrivilegedInstruction();
        default: break;
    }
}

} // namespace tarn
