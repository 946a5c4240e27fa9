// Calls inside expressions: user functions (CALLFN, CALLFNV, CALLFNI,
// CALLFNIV) and native library functions (DLLFN).
#pragma once

#include "engine/expressions/evaluator.h"

namespace tarn {

// Runs a user-function token; the token byte has been read.
void CallFunctionToken(Runtime& rt, uint8_t token, EvalStacks& st);

// Runs a DLLFN token; the token byte has been read.
void CallDllFunctionToken(Runtime& rt, EvalStacks& st);

// The same for a call decoded once (kECall): its address and arguments
// from the decoded operands, in the routine's order, with no byte read
// unless an evaluation stops elsewhere than its end.
struct EOp;
void CallFunctionDecoded(Runtime& rt, const EOp& op, EvalStacks& st);

} // namespace tarn
