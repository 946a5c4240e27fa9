// Statement families that this build does not provide yet.
#include "engine/codes/opcodes.h"
#include "engine/errors.h"
#include "engine/expressions/calls.h"
#include "engine/statements/statements.h"

namespace tarn {

namespace {

// The name comes from the opcode table; a sub-opcode not found there is reported simply as
// "statement".
[[noreturn]] void NotAvailable(uint8_t sub) {
    const StatementInfo* info = FindSubOpcode(sub);
    ThrowLimit(std::string(info ? info->name : "statement") + " is not available in this build");
}

} // namespace

// These entry points read no operands: the exception leaves the statement before its bytes would
// matter.
void RunSystemStatement(Runtime&, uint8_t sub) { NotAvailable(sub); }
void RunFileStatement(Runtime&, uint8_t sub) { NotAvailable(sub); }
void RunDllStatement(Runtime&, uint8_t sub) { NotAvailable(sub); }
void CallDllFunctionToken(Runtime&, EvalStacks&) { ThrowLimit("Native library calls are not available in this build"); }

} // namespace tarn
