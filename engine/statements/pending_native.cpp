// Native library calls not provided yet.
#include "engine/expressions/builtins.h"
#include "engine/expressions/calls.h"
#include "engine/pending.h"
#include "engine/statements/statements.h"

namespace tarn {

// No operands are read here. The sub-opcode or built-in code is passed on to identify what failed,
// while the call token has a fixed text.
void RunDllStatement(Runtime&, uint8_t sub) { StatementNotAvailable(sub); }
void CallDllFunctionToken(Runtime&, EvalStacks&) { NotAvailable("Native library calls"); }
void RunNativeBuiltin(Runtime&, uint8_t code, EvalStacks&) { BuiltinNotAvailable(code); }

} // namespace tarn
