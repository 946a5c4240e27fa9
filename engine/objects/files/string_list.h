// String lists (class 74): a list of texts with sorting, duplicates rules,
// splitting and joining.
#pragma once

#include "engine/objects/component.h"

#include <string>
#include <vector>

namespace tarn {

class StringList : public Component {
public:
    StringList() : Component(kClsStringList) {}

    enum Duplicates : uint8_t { kIgnore = 0, kAccept = 1, kError = 2 };

    const std::vector<std::string>& Items() const { return items_; }
    // Appends, or inserts in order when sorted (following the duplicates rule).
    void Add(const std::string& text);
    void SetText(const std::string& text);
    std::string Text() const;
    int32_t IndexOf(const std::string& text) const;
    // Appends the pieces of text cut at separator; answers how many.
    int32_t Split(std::string text, const std::string& separator);
    std::string Join(int32_t first, int32_t last, const std::string& separator) const;

    void Apply(Runtime& rt, const PropertyInfo& p, const Operands& ops) override;
    void Read(Runtime& rt, const PropertyInfo& p, const Operands& args, ReadResult& out) override;

private:
    const std::string& At(int64_t i) const;
    void CheckUnsorted() const;
    void Sort();

    std::vector<std::string> items_;
    bool sorted_ = false;
    uint8_t duplicates_ = kIgnore;
};

// Letter case is ignored when items are compared, searched and sorted.
int CompareItems(const std::string& a, const std::string& b);

} // namespace tarn
