// A sandboxed run (the fuzzer's) refuses everything that reaches outside the
// process or touches raw memory: processes, files, the console input, the
// window layer, native libraries, ports and sound.
#pragma once

#include <cstdint>

namespace tarn {

class Runtime;

bool SandboxRefusesStatement(uint8_t sub);
bool SandboxRefusesBuiltin(uint8_t code);
// Raises "<what> is not permitted in a sandboxed run".
[[noreturn]] void SandboxRefusal(const char* what);

} // namespace tarn
