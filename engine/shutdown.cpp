#include "engine/shutdown.h"

#include "engine/console/crt.h"
#include "engine/native/native_calls.h"
#include "engine/os/printer.h"
#include "engine/os/sound.h"
#include "engine/os/system_state.h"
#include "engine/run.h"

namespace tarn {

void FinishOutput(Runtime& rt) {
    if (rt.crt) rt.crt->Finish();
}

void ShutdownRuntime(Runtime& rt) {
    FinishOutput(rt);
    // Stores are released with the Runtime; subsystems that hold something
    // outside the process's memory (libraries, print jobs, sounds) release it here.
    ClosePrinterOutput(rt, false);
    if (rt.system && rt.system->sound) rt.system->sound->Stop();
    UnloadLibraries(rt);
}

} // namespace tarn
