// libFuzzer target: any byte string as a program image, loaded and run in a
// sandboxed runtime with bounded steps, stores and nesting. Nothing may crash,
// leak or read outside what it owns; faults must end as run-time errors.
#include "engine/console/crt.h"
#include "engine/run.h"
#include "engine/runtime.h"

#include <cstddef>
#include <cstdint>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    tarn::Runtime rt;
    rt.host.writeOut = [](const char*, size_t) {};
    rt.host.writeErr = [](const char*, size_t) {};
    rt.sandbox = true;
    rt.stepBudget = 4000;
    // Texts and stores stay small so that a budget of statements is also a
    // budget of time: thousands of statements over megabyte texts take minutes.
    rt.storeLimit = int64_t(1) << 12;
    rt.maxNesting = 100;
    rt.SetImage(std::vector<uint8_t>(data, data + size));
    rt.crt = std::make_unique<tarn::Crt>(rt, tarn::CrtSetup{});
    tarn::RunOptions options;
    options.args = {"fuzz", "one", "two"};
    tarn::RunProgram(rt, options);
    return 0;
}
