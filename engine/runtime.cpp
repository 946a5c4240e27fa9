/*
 * Sets up the context of one program and holds the rarely taken paths of its inline methods:
 * growth of the per-depth stores, the limit errors, and subsystems made on first use. The header
 * tests one number on each call and comes here only when that test fails.
 */
#include "engine/runtime.h"

#include "engine/builtins/text_builtins.h"
#include "engine/codes/line_table.h"
#include "engine/console/crt.h"
#include "engine/errors.h"
#include "engine/expressions/format.h"
#include "engine/native/native_calls.h"
#include "engine/objects/object_layer.h"
#include "engine/os/printer.h"
#include "engine/os/system_state.h"
#include "engine/source_lines.h"
#include "engine/state/records.h"

#include <algorithm>
#include <cstdio>

namespace tarn {

Runtime::Runtime() {
    // Ending by exception unwinds the native stack up to RunProgram, which returns the code.
    host.endProcess = [](int code) { throw ProgramEnd{code}; };
    host.writeOut = [](const char* data, size_t n) {
        fwrite(data, 1, n, stdout);
        fflush(stdout);
    };
    host.writeErr = [](const char* data, size_t n) {
        fwrite(data, 1, n, stderr);
        fflush(stderr);
    };
}

// Defined here because the unique_ptr members need complete types, which the header only declares.
Runtime::~Runtime() = default;

void Runtime::SetImage(std::vector<uint8_t> bytes) {
    image = std::move(bytes);
    // Both caches are keyed by offsets into the image, so entries from an earlier image would be
    // wrong for the new one.
    expressions.Clear();
    decoded.Clear();
    // code points into the buffer of image and must be set again whenever that buffer changes.
    code = image.data();
    size = int32_t(image.size());
    pos = 0;
}

void Runtime::JumpOutside(int64_t position) {
    ThrowLimit("Jump to offset " + std::to_string(position) + ", outside the image");
}

void Runtime::AddLocalStores() {
    while (int64_t(locals.size()) < int64_t(callDepth)) locals.push_back(std::make_unique<ScalarStore>());
    localsMade = int32_t(locals.size());
}

void Runtime::MakeDepthReady() {
    // One depth more than the current one, because a caller fills its callee's slots before the
    // call.
    frames.EnsureDepth(callDepth + 1);
    EnsureLocalStores();
    // With 11 slots a frame, the first 50 slots fit 4 depths. At depth 4 they grow to 62, which
    // fit 5, so readyDepth becomes 4.
    readyDepth = std::min(frames.FitDepth() - 1, localsMade);
}

void Runtime::NestingTooDeep() {
    ThrowLimit("Nesting too deep (more than " + std::to_string(maxNesting) + " levels)");
}

void Runtime::StackExhausted() { ThrowLimit("Nesting too deep: the native stack is nearly exhausted"); }

FormatSettings& Runtime::Format() {
    if (!format) format = std::make_unique<FormatSettings>(FormatSettings::FromLocale());
    return *format;
}

Crt& Runtime::Console() {
    if (!crt) crt = std::make_unique<Crt>(*this);
    return *crt;
}

SystemState& Runtime::System() {
    if (!system) system = std::make_unique<SystemState>();
    return *system;
}

} // namespace tarn
