// Compiler diagnostics: "file:line:col: error: message", collected so that
// one run reports as many errors as it can find, and warnings alike.
#pragma once

#include <string>
#include <vector>

namespace tarnc {

struct Pos {
    int line = 0;
    int col = 0;
};

struct Diagnostic {
    Pos pos;
    std::string message;
};

class Diagnostics {
public:
    explicit Diagnostics(std::string file = "<input>") : file_(std::move(file)) {}
    void Error(Pos p, std::string message) { errors_.push_back({p, std::move(message)}); }
    void Warning(Pos p, std::string message) { warnings_.push_back({p, std::move(message)}); }
    const std::vector<Diagnostic>& warnings() const { return warnings_; }
    bool HasErrors() const { return !errors_.empty(); }
    const std::vector<Diagnostic>& errors() const { return errors_; }
    const std::string& file() const { return file_; }
    // All errors, one per line, in source order.
    std::string Format() const;
    // All warnings, one per line, in source order, with the given severity
    // word ("warning", or "error" under -Werror).
    std::string FormatWarnings(const char* severity = "warning") const;

private:
    std::string file_;
    std::vector<Diagnostic> errors_;
    std::vector<Diagnostic> warnings_;
};

} // namespace tarnc
