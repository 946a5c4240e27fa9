// State the text built-ins keep between calls (Runtime::textBuiltins).
#pragma once

#include "engine/expressions/format.h"

#include <string>
#include <vector>

namespace tarn {

// FMT$ runs once per output line with the same format text: the directive
// types of the last format are kept, and so are the argument slots, so a
// call with a known format allocates nothing for them.
struct TextBuiltinState {
    std::string format;           // the last format text
    std::vector<FmtType> types;   // its directive types
    std::vector<FmtArg> args;     // argument slots, reused
};

} // namespace tarn
