// Entry points of families that this build does not provide yet raise this.
#pragma once

#include <string>

namespace tarn {

[[noreturn]] void NotAvailable(const std::string& what);  // "<what> is not available in this build"
[[noreturn]] void StatementNotAvailable(uint8_t sub);
[[noreturn]] void BuiltinNotAvailable(uint8_t code);

} // namespace tarn
