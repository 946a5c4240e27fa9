// libFuzzer target: any byte string as BASIC source text. The compiler must
// either refuse it with messages or write an image; every image it writes is
// then run in a sandboxed runtime with bounded steps, stores and nesting.
// Nothing may crash, leak or read outside what it owns, and the disassembler
// must decode every image the compiler writes.
#include "engine/console/crt.h"
#include "engine/run.h"
#include "engine/runtime.h"
#include "tools/disassembler/disasm.h"
#include "tools/tarnc/compiler.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string source(reinterpret_cast<const char*>(data), size);
    tarnc::CompileOptions compile;
    compile.lineTable = true;  // the table must decode, and reports and the trace read it
    tarnc::CompileResult compiled = tarnc::Compile(source, "fuzz.bas", compile);
    if (!compiled.ok()) {
        if (compiled.errors.empty()) {
            std::fprintf(stderr, "refused without a message\n");
            std::abort();
        }
        return 0;
    }
    if (compiled.image.empty()) {
        std::fprintf(stderr, "compiled to an empty image\n");
        std::abort();
    }
    tarn::iw::DisasmResult listing = tarn::iw::Disassemble(compiled.image);
    if (listing.problems != 0) {
        std::fprintf(stderr, "the compiler wrote an image the disassembler cannot decode:\n%s\n",
                     listing.listing.c_str());
        std::abort();
    }

    tarn::Runtime rt;
    rt.host.writeOut = [](const char*, size_t) {};
    rt.host.writeErr = [](const char*, size_t) {};
    rt.sandbox = true;
    rt.stepBudget = 4000;
    rt.storeLimit = int64_t(1) << 12;
    rt.maxNesting = 100;
    rt.SetImage(compiled.image);
    rt.crt = std::make_unique<tarn::Crt>(rt, tarn::CrtSetup{});
    tarn::RunOptions options;
    options.args = {"fuzz", "one", "two"};
    options.traceLimit = 64;
    tarn::RunProgram(rt, options);
    return 0;
}
