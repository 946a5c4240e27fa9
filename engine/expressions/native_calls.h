// Native library calls: the loaded-library list and the call machinery.
#pragma once

namespace tarn {

struct DllState {};

} // namespace tarn
