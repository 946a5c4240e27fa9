// Run-time errors. Every fault is a RuntimeError carrying the message the
// program's user sees; the top level reports it with the image offset of the
// statement that raised it.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>

namespace tarn {

enum class ErrorKind : uint8_t {
    Arithmetic,   // floating-point and integer faults
    Conversion,   // text that is not a number
    Format,       // FMT$ directives
    List,         // list index errors
    InputOutput,  // file system and stream errors
    Limit,        // bounds the engine enforces on malformed or runaway programs
    Platform,     // errors reported by platform services (menus, processes, ...)
};

class RuntimeError : public std::runtime_error {
public:
    RuntimeError(ErrorKind kind, const std::string& message)
        : std::runtime_error(message), kind_(kind) {}
    ErrorKind kind() const { return kind_; }

private:
    ErrorKind kind_;
};

// Thrown by END (and by a program that must stop at once); unwinds every
// executor level without running the shutdown step.
struct ProgramEnd {
    int exitCode = 0;
};

// Fixed messages.
inline constexpr const char* kMsgDivByZero = "Division by zero";
inline constexpr const char* kMsgFloatDivByZero = "Floating point division by zero";
inline constexpr const char* kMsgInvalidOp = "Invalid floating point operation";
inline constexpr const char* kMsgOverflow = "Floating point overflow";
inline constexpr const char* kMsgIntOverflow = "Integer overflow";

[[noreturn]] void ThrowArithmetic(const char* message);
[[noreturn]] void ThrowListIndex(int64_t index);  // "List index out of bounds (%d)"
[[noreturn]] void ThrowLimit(const std::string& message);
[[noreturn]] void ThrowError(ErrorKind kind, const std::string& message);

} // namespace tarn
