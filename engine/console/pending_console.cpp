// Console statements and built-ins not provided yet.
#include "engine/expressions/builtins.h"
#include "engine/pending.h"
#include "engine/statements/statements.h"

namespace tarn {

void RunConsoleStatement(Runtime&, uint8_t sub) { StatementNotAvailable(sub); }
void RunConsoleBuiltin(Runtime&, uint8_t code, EvalStacks&) { BuiltinNotAvailable(code); }

} // namespace tarn
