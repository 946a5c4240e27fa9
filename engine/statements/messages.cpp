#include "engine/statements/messages.h"

namespace tarn {

void ShowSimpleMessage(Runtime& rt, const std::string& text) {
    std::string line = text;
    for (char& c : line)
        if (c == '\r') c = '\n';
    line += '\n';
    rt.host.writeErr(line.data(), line.size());
}

} // namespace tarn
