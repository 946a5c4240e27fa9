// Calls inside expressions: user functions (CALLFN, CALLFNV, CALLFNI,
// CALLFNIV) and native library functions (DLLFN).
#pragma once

#include "engine/expressions/evaluator.h"

namespace tarn {

// Runs a user-function token; the token byte has been read.
void CallFunctionToken(Runtime& rt, uint8_t token, EvalStacks& st);

// Runs a DLLFN token; the token byte has been read.
void CallDllFunctionToken(Runtime& rt, EvalStacks& st);

} // namespace tarn
