#include "tools/tarnc/warnings.h"

namespace tarnc {

void Warn(const Program&, Diagnostics&) {}

} // namespace tarnc
