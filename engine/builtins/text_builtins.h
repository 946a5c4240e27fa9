// State the text built-ins keep between calls (Runtime::textBuiltins).
#pragma once

#include "engine/expressions/format.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tarn {

// Position (from 1) of the first occurrence of pattern at or after index
// from, or 0; an empty pattern is never found. (INSTR, in both of its paths.)
inline int64_t FirstPosition(std::string_view s, std::string_view pattern, size_t from) {
    if (pattern.empty() || from >= s.size()) return 0;
    const size_t at = s.find(pattern, from);
    return at == std::string_view::npos ? 0 : int64_t(at) + 1;
}

// FMT$ runs once per output line with the same format text: the directive
// types of the last format are kept, and so are the argument slots, so a
// call with a known format allocates nothing for them.
struct TextBuiltinState {
    std::string format;           // the last format text
    std::vector<FmtType> types;   // its directive types
    std::vector<FmtArg> args;     // argument slots, reused
};

} // namespace tarn
