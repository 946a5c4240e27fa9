// The console screen unit: text output to standard output.
#pragma once

#include <string_view>

namespace tarn {

class Runtime;

class Crt {
public:
    explicit Crt(Runtime& rt) : rt_(rt) {}

    // Writes text at the cursor and flushes it.
    void Write(std::string_view text);
    // Ends the current line.
    void NewLine();
    // Flushes output and restores the terminal (every exit path).
    void Finish();

private:
    Runtime& rt_;
};

} // namespace tarn
