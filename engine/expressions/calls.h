// Calls inside expressions: user functions (CALLFN, CALLFNV, CALLFNI,
// CALLFNIV) and native library functions (DLLFN).
#pragma once

#include "engine/expressions/compiled.h"
#include "engine/expressions/evaluator.h"

namespace tarn {

// Runs a user-function token; the token byte has been read.
void CallFunctionToken(Runtime& rt, uint8_t token, EvalStacks& st);

// Runs a decoded call (kXCallFn) and returns the function's number; the read
// position ends after the call's operands.
double CallNumericFunction(Runtime& rt, const XOp& op);

// Runs a DLLFN token; the token byte has been read.
void CallDllFunctionToken(Runtime& rt, EvalStacks& st);

} // namespace tarn
