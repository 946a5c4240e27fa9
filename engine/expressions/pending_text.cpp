// Text and numeric built-ins not provided yet.
#include "engine/expressions/builtins.h"
#include "engine/pending.h"

namespace tarn {

void RunTextBuiltin(Runtime&, uint8_t code, EvalStacks&) { BuiltinNotAvailable(code); }
void RunNumericBuiltin(Runtime&, uint8_t code, EvalStacks&) { BuiltinNotAvailable(code); }

} // namespace tarn
