// Built-in families that this build does not provide yet.
#include "engine/codes/builtins.h"
#include "engine/errors.h"
#include "engine/expressions/builtins.h"

namespace tarn {

namespace {

[[noreturn]] void NotAvailable(uint8_t code) {
    const BuiltinInfo* info = FindBuiltin(code);
    ThrowLimit(std::string(info ? info->name : "built-in") + " is not available in this build");
}

} // namespace

void RunTextBuiltin(Runtime&, uint8_t code, EvalStacks&) { NotAvailable(code); }
void RunNumericBuiltin(Runtime&, uint8_t code, EvalStacks&) { NotAvailable(code); }
void RunSystemBuiltin(Runtime&, uint8_t code, EvalStacks&) { NotAvailable(code); }

} // namespace tarn
