// Built-in functions (token BUILTIN). Each reads its own operands from the
// read position, pushes exactly one value and sets the value kind.
#pragma once

#include "engine/expressions/evaluator.h"

namespace tarn {

void RunBuiltin(Runtime& rt, uint8_t code, EvalStacks& st);

// Families, each in a unit of its own: engine/builtins/<family>_builtins.cpp,
// except the native family (engine/native/native_builtins.cpp) and the screen
// family (engine/objects/screen.cpp).
void RunTextBuiltin(Runtime& rt, uint8_t code, EvalStacks& st);     // strings and number formatting
void RunNumericBuiltin(Runtime& rt, uint8_t code, EvalStacks& st);  // arithmetic and random numbers
void RunConsoleBuiltin(Runtime& rt, uint8_t code, EvalStacks& st);  // console screen, keys, standard input
void RunSystemBuiltin(Runtime& rt, uint8_t code, EvalStacks& st);   // time, environment, files, processes, ports
void RunNativeBuiltin(Runtime& rt, uint8_t code, EvalStacks& st);   // libraries, callbacks, raw memory
void RunScreenBuiltin(Runtime& rt, uint8_t code, EvalStacks& st);   // screen, mouse, message boxes
void ReadDataItem(Runtime& rt, EvalStacks& st);                     // READDATA (data_builtins.cpp)

// Argument helpers: evaluate one operand expression.
double NumberArg(Runtime& rt);
int32_t WholeArg(Runtime& rt);
std::string TextArg(Runtime& rt);

} // namespace tarn
