// The runtime stub's entry: find the image behind this executable and run it.
#include "engine/errors.h"
#include "engine/image.h"
#include "engine/run.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/resource.h>
#include <dirent.h>
#include <unistd.h>

namespace {

// Handlers and nested calls run as nested native calls; give the main thread
// room for deep recursion in programs (the nesting guard watches the limit).
void RaiseStackLimit() {
    struct rlimit rl;
    if (getrlimit(RLIMIT_STACK, &rl) != 0) return;
    const rlim_t wanted = rlim_t(64) << 20;
    if (rl.rlim_cur != RLIM_INFINITY && rl.rlim_cur < wanted) {
        rl.rlim_cur = (rl.rlim_max == RLIM_INFINITY || rl.rlim_max > wanted) ? wanted : rl.rlim_max;
        setrlimit(RLIMIT_STACK, &rl);
    }
}

// The bare runtime (no program attached) answers --help and --version.
// Once a program is attached, every argument belongs to the program.
int BareRuntime(int argc, char** argv) {
    if (argc < 2) return 0;  // nothing to run, nothing to say
    const std::string a = argv[1];
    if (argc == 2 && a == "--version") {
        std::printf("tarn %s\n", TARN_VERSION);
        return 0;
    }
    if (argc == 2 && (a == "--help" || a == "-h")) {
        std::printf(
            "usage: tarn [--help | --version]\n"
            "\n"
            "tarn is the runtime of Tarnwick's BASIC. On its own it runs nothing: a\n"
            "program is this file with a compiled image appended, which tarnc writes:\n"
            "\n"
            "  tarnc prog.bas -o prog\n"
            "  ./prog [arguments]\n"
            "\n"
            "Every argument given to such a program belongs to the program.\n"
            "See tarn(1) and tarnc(1).\n");
        return 0;
    }
    std::fprintf(stderr,
                 "tarn: no program is attached to this runtime; write one with "
                 "'tarnc prog.bas -o prog' (see tarn --help)\n");
    return 2;
}

// TARN_TRACE (set, and not "0") writes each executed source line to standard
// error, up to TARN_TRACE_LIMIT lines (default 10000). The program's own
// arguments stay the program's.
uint64_t TraceLimitFromEnvironment() {
    constexpr uint64_t kDefaultLimit = 10000;
    const char* on = getenv("TARN_TRACE");
    if (on == nullptr || *on == 0 || strcmp(on, "0") == 0) return 0;
    const char* limit = getenv("TARN_TRACE_LIMIT");
    if (limit == nullptr || *limit == 0) return kDefaultLimit;
    char* end = nullptr;
    errno = 0;
    const unsigned long long n = strtoull(limit, &end, 10);
    if (errno != 0 || *end != 0 || n == 0 || *limit == '-') {
        fprintf(stderr, "tarn: TARN_TRACE_LIMIT=%s is no positive whole number; tracing %llu lines\n", limit,
                static_cast<unsigned long long>(kDefaultLimit));
        return kDefaultLimit;
    }
    return n;
}

} // namespace

#if defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(leak_sanitizer)
// A leak inside a system library is not the runtime's: libdbus, which Qt
// loads on an X display, keeps a buffer to the end.
// (Quietly, so that a program's standard error reads the same in every build.)
extern "C" const char* __lsan_default_options() { return "print_suppressions=0"; }
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libdbus-1.so\n";
}

// The leak check at exit suspends every thread and reads its thread-local
// storage. A toolkit helper thread (the message bus's) is told to stop by a
// static destructor, which returns once the thread has said it is finished,
// while the thread is still freeing its storage; the checker then reads freed
// tables and crashes. This object is made before any toolkit state, so its
// destructor runs after the toolkit's and just before the check: it waits
// (two seconds at most) until the main thread is the only one left.
namespace {
struct AwaitHelperThreads {
    static int Threads() {
        DIR* dir = opendir("/proc/self/task");
        if (dir == nullptr) return 1;
        int n = 0;
        while (const dirent* entry = readdir(dir)) {
            if (entry->d_name[0] != '.') ++n;
        }
        closedir(dir);
        return n;
    }
    ~AwaitHelperThreads() {
        for (int i = 0; i < 200 && Threads() > 1; ++i) usleep(10000);
    }
} awaitHelperThreads;
} // namespace
#endif
#endif

int main(int argc, char** argv) {
    RaiseStackLimit();
    std::string self = tarn::OwnExecutablePath();
    tarn::Runtime rt;
    std::vector<uint8_t> image;
    try {
        image = tarn::ReadAttachedImage(self.empty() ? argv[0] : self);
    } catch (const tarn::RuntimeError& e) {
        fprintf(stderr, "tarn: %s\n", e.what());
        return 1;
    }
    if (image.empty()) return BareRuntime(argc, argv);
    rt.SetImage(std::move(image));
    tarn::RunOptions options;
    options.args.push_back(self.empty() ? argv[0] : self);
    for (int i = 1; i < argc; ++i) options.args.push_back(argv[i]);
    options.traceLimit = TraceLimitFromEnvironment();
    return tarn::RunProgram(rt, options);
}
