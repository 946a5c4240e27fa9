// Warnings for mistakes that compile but surprise at run time: a function
// whose result may never be set, a variable that is never used, a value
// narrowed on assignment, code after an unconditional jump, and a FOR
// counter changed inside its loop. Runs on a checked program.
#pragma once

#include "tools/tarnc/ast.h"

namespace tarnc {

void Warn(const Program& program, Diagnostics& diag);

} // namespace tarnc
