// Process, system and file-system statements and built-ins not provided yet.
#include "engine/expressions/builtins.h"
#include "engine/pending.h"
#include "engine/statements/statements.h"

namespace tarn {

void RunSystemStatement(Runtime&, uint8_t sub) { StatementNotAvailable(sub); }
void RunFileStatement(Runtime&, uint8_t sub) { StatementNotAvailable(sub); }
void RunSystemBuiltin(Runtime&, uint8_t code, EvalStacks&) { BuiltinNotAvailable(code); }

} // namespace tarn
