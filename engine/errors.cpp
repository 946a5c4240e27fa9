/*
 * Wraps a kind and a message in a RuntimeError and throws it; the list variant builds its text
 * from the index, so -1 ends in "(-1)".
 */
#include "engine/errors.h"

namespace tarn {

void ThrowArithmetic(const char* message) { throw RuntimeError(ErrorKind::Arithmetic, message); }

void ThrowListIndex(int64_t index) {
    throw RuntimeError(ErrorKind::List, "List index out of bounds (" + std::to_string(index) + ")");
}

void ThrowLimit(const std::string& message) { throw RuntimeError(ErrorKind::Limit, message); }

void ThrowError(ErrorKind kind, const std::string& message) { throw RuntimeError(kind, message); }

} // namespace tarn
