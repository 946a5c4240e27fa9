#include "engine/console/crt.h"

#include "engine/runtime.h"

namespace tarn {

void Crt::Write(std::string_view text) { rt_.WriteOut(text.data(), text.size()); }

void Crt::NewLine() { rt_.WriteOut("\n", 1); }

void Crt::Finish() {}

} // namespace tarn
