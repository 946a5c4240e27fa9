#include "engine/shutdown.h"

#include "engine/console/crt.h"
#include "engine/expressions/native_calls.h"
#include "engine/run.h"

namespace tarn {

void FinishOutput(Runtime& rt) {
    if (rt.crt) rt.crt->Finish();
}

void ShutdownRuntime(Runtime& rt) {
    FinishOutput(rt);
    // Stores are released with the Runtime; subsystems that hold something
    // outside the process's memory (libraries, print jobs, sounds) release it here.
    UnloadLibraries(rt);
}

} // namespace tarn
