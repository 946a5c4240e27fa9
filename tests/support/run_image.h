// Runs a program image in-process and captures what it writes, so engine
// tests can check exact behaviour of hand-built (also malformed) images.
#pragma once

#include "engine/console/crt.h"
#include "engine/errors.h"
#include "engine/run.h"
#include "engine/runtime.h"

#include <functional>
#include <string>
#include <vector>

namespace tarn::test {

struct RunResult {
    int exitCode = 0;
    std::string out;
    std::string err;
};

// Runs image in a fresh Runtime. `prepare` may adjust the runtime (limits,
// settings) before the run starts.
inline RunResult RunImage(const std::vector<uint8_t>& image, std::vector<std::string> args = {},
                          const std::function<void(Runtime&)>& prepare = nullptr) {
    RunResult r;
    Runtime rt;
    rt.host.writeOut = [&r](const char* d, size_t n) { r.out.append(d, n); };
    rt.host.writeErr = [&r](const char* d, size_t n) { r.err.append(d, n); };
    rt.SetImage(image);
    rt.crt = std::make_unique<Crt>(rt, CrtSetup{});  // plain output, no terminal, no keys
    if (prepare) prepare(rt);
    RunOptions options;
    options.args = args.empty() ? std::vector<std::string>{"/test/prog"} : std::move(args);
    r.exitCode = RunProgram(rt, options);
    return r;
}

} // namespace tarn::test
