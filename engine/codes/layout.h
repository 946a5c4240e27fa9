// The words of an operand layout in the code tables ("u8 u16 E", "S N=1"):
// the table entries are blank-separated words, read alike by the runtime's
// tools and the compiler.
#pragma once

#include <string_view>
#include <vector>

namespace tarn {

// The blank-separated words of a layout, in order; a null layout has none.
inline std::vector<std::string_view> LayoutWords(std::string_view layout) {
    std::vector<std::string_view> words;
    size_t i = 0;
    while (i < layout.size()) {
        while (i < layout.size() && layout[i] == ' ') ++i;
        size_t j = i;
        while (j < layout.size() && layout[j] != ' ') ++j;
        if (j > i) words.push_back(layout.substr(i, j - i));
        i = j;
    }
    return words;
}
inline std::vector<std::string_view> LayoutWords(const char* layout) {
    return layout ? LayoutWords(std::string_view(layout)) : std::vector<std::string_view>{};
}

} // namespace tarn
