// libFuzzer target: any byte string as a program image, loaded and run in a
// sandboxed runtime with bounded steps, stores and nesting. Nothing may crash,
// leak or read outside what it owns; faults must end as run-time errors.
//
// Each image runs twice, through the decoded executor and through the byte
// walk, and both runs must print the same, end with the same code and report
// the same error at the same offset (programs whose output changes from
// run to run aside).
#include "engine/console/crt.h"
#include "engine/run.h"
#include "engine/runtime.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

struct Outcome {
    std::string out, err;
    int code = 0;
    bool operator==(const Outcome&) const = default;
};

Outcome RunOnce(const uint8_t* data, size_t size, bool byteWalk) {
    Outcome o;
    tarn::Runtime rt;
    rt.host.writeOut = [&o](const char* s, size_t n) { o.out.append(s, n); };
    rt.host.writeErr = [&o](const char* s, size_t n) { o.err.append(s, n); };
    rt.sandbox = true;
    rt.byteWalk = byteWalk;
    rt.stepBudget = 4000;
    // Texts and stores stay small so that a budget of statements is also a
    // budget of time: thousands of statements over megabyte texts take minutes.
    rt.storeLimit = int64_t(1) << 12;
    rt.maxNesting = 100;
    rt.SetImage(std::vector<uint8_t>(data, data + size));
    rt.crt = std::make_unique<tarn::Crt>(rt, tarn::CrtSetup{});
    tarn::RunOptions options;
    options.args = {"fuzz", "one", "two"};
    o.code = tarn::RunProgram(rt, options);
    return o;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const Outcome walked = RunOnce(data, size, true);
    const Outcome decoded = RunOnce(data, size, false);
    // A program that prints the time, addresses or random numbers may differ
    // from run to run: it disagrees only when a second byte walk, run after
    // the decoded one, agrees with the first.
    if (!(decoded == walked) && RunOnce(data, size, true) == walked) {
        fprintf(stderr, "executors disagree\n--- decoded (%d):\n%s\n%s--- byte walk (%d):\n%s\n%s", decoded.code,
                decoded.out.c_str(), decoded.err.c_str(), walked.code, walked.out.c_str(), walked.err.c_str());
        abort();
    }
    return 0;
}
