// State of the process and system statements and built-ins.
#pragma once

namespace tarn {

struct SystemState {};

} // namespace tarn
