// Helpers of the process, system and file-system tests: programs built with
// the image writer and run in-process with the runtime kept for inspection,
// scoped environment variables, temporary directories and the current
// directory.
#pragma once

#include "engine/codes/builtins.h"
#include "engine/codes/opcodes.h"
#include "engine/codes/tokens.h"
#include "engine/codes/types.h"
#include "engine/run.h"
#include "engine/runtime.h"
#include "tools/imagewriter/imagewriter.h"

#include <gtest/gtest.h>

#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace tarn::test {

// A program under construction: the main stream, and helpers for the
// statement and expression shapes these tests need.
struct Program {
    iw::ImageWriter writer;
    iw::CodeStream& m() { return writer.Main(); }

    Program& Str(std::string_view s) {
        m().LitString(s);
        m().End();
        return *this;
    }
    Program& Num(double v) {
        m().LitTyped(kDouble, v);
        m().End();
        return *this;
    }
    // A keyword statement with expression operands given by the callers above.
    Program& Sub(uint8_t sub) {
        m().Sub(sub);
        return *this;
    }
    // PRINT of a built-in call whose arguments are string or number literals.
    template <typename... Args>
    Program& PrintCall(uint8_t code, Args... args) {
        m().Sub(kSubPrint);
        m().Builtin(code);
        (Arg(args), ...);
        m().End();
        m().U8(0);  // a separator other than 0x0B: end the line
        return *this;
    }
    Program& PrintText(std::string_view s) {
        m().Sub(kSubPrint);
        m().LitString(s);
        m().End();
        m().U8(0);
        return *this;
    }
    std::vector<uint8_t> Image() {
        std::string error;
        std::vector<uint8_t> image = writer.Finish(&error);
        EXPECT_TRUE(error.empty()) << error;
        return image;
    }

private:
    void Arg(const char* s) { Str(s); }
    void Arg(const std::string& s) { Str(s); }
    void Arg(double v) { Num(v); }
    void Arg(int v) { Num(v); }
};

struct Outcome {
    int exitCode = 0;
    std::string out;
    std::string err;
};

// Runs the image in a fresh Runtime; `inspect` sees the runtime after the run.
inline Outcome Exec(const std::vector<uint8_t>& image,
                   const std::function<void(Runtime&)>& inspect = nullptr,
                   const std::function<void(Runtime&)>& prepare = nullptr) {
    Outcome r;
    Runtime rt;
    rt.host.writeOut = [&r](const char* d, size_t n) { r.out.append(d, n); };
    rt.host.writeErr = [&r](const char* d, size_t n) { r.err.append(d, n); };
    rt.SetImage(image);
    if (prepare) prepare(rt);
    RunOptions options;
    options.args = {"/test/prog"};
    r.exitCode = RunProgram(rt, options);
    if (inspect) inspect(rt);
    return r;
}

inline Outcome Exec(Program p, const std::function<void(Runtime&)>& inspect = nullptr,
                   const std::function<void(Runtime&)>& prepare = nullptr) {
    return Exec(p.Image(), inspect, prepare);
}

// Sets (or, with nullopt, removes) an environment variable for a scope.
class ScopedEnv {
public:
    ScopedEnv(const char* name, std::optional<std::string> value) : name_(name) {
        if (const char* old = getenv(name)) old_ = old;
        if (value) setenv(name, value->c_str(), 1);
        else unsetenv(name);
    }
    ~ScopedEnv() {
        if (old_) setenv(name_.c_str(), old_->c_str(), 1);
        else unsetenv(name_.c_str());
    }
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    std::string name_;
    std::optional<std::string> old_;
};

// A temporary directory, removed with everything in it.
class TempDir {
public:
    TempDir() {
        std::string t = (std::filesystem::temp_directory_path() / "tarn-sys-XXXXXX").string();
        path_ = mkdtemp(t.data()) ? t : std::string();
        EXPECT_FALSE(path_.empty());
    }
    ~TempDir() {
        std::error_code ec;
        std::filesystem::permissions(path_, std::filesystem::perms::owner_all,
                                     std::filesystem::perm_options::add, ec);
        std::filesystem::remove_all(path_, ec);
    }
    const std::string& path() const { return path_; }
    std::string operator/(const std::string& name) const { return path_ + "/" + name; }

private:
    std::string path_;
};

// Changes the current directory for a scope.
class ScopedCwd {
public:
    explicit ScopedCwd(const std::string& dir) : old_(std::filesystem::current_path()) {
        std::filesystem::current_path(dir);
    }
    ~ScopedCwd() {
        std::error_code ec;
        std::filesystem::current_path(old_, ec);
    }

private:
    std::filesystem::path old_;
};

inline std::string ReadText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

inline void WriteText(const std::string& path, const std::string& text, bool executable = false) {
    {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out << text;
    }
    if (executable) chmod(path.c_str(), 0755);
}

inline bool Exists(const std::string& path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0;
}

// Waits up to `limit` for the file to exist.
inline bool WaitForFile(const std::string& path, std::chrono::milliseconds limit = std::chrono::seconds(10)) {
    auto end = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < end) {
        if (Exists(path)) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return Exists(path);
}

} // namespace tarn::test
