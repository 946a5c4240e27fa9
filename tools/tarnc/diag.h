// Compiler diagnostics: "file:line:col: error: message", collected so that
// one run reports as many errors as it can find.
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
    bool HasErrors() const { return !errors_.empty(); }
    const std::vector<Diagnostic>& errors() const { return errors_; }
    const std::string& file() const { return file_; }
    // All errors, one per line, in source order.
    std::string Format() const;

private:
    std::string file_;
    std::vector<Diagnostic> errors_;
};

} // namespace tarnc
