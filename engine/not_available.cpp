#include "engine/not_available.h"

#include "engine/codes/builtins.h"
#include "engine/codes/opcodes.h"
#include "engine/errors.h"

namespace tarn {

void NotAvailable(const std::string& what) { ThrowLimit(what + " is not available in this build"); }

void StatementNotAvailable(uint8_t sub) {
    const StatementInfo* info = FindSubOpcode(sub);
    NotAvailable(info ? info->name : "statement " + std::to_string(sub));
}

void BuiltinNotAvailable(uint8_t code) {
    const BuiltinInfo* info = FindBuiltin(code);
    NotAvailable(info ? info->name : "built-in " + std::to_string(code));
}

} // namespace tarn
