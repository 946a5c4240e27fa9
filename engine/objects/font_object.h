// Font objects (class 34) and the font codes shared by every object with a
// font: a font object's own codes 0..13, and 200 + code on a control.
#pragma once

#include "engine/objects/component.h"

namespace tarn {

class FontObject : public Component {
public:
    FontObject() : Component(kClsFont) {}
    FontData* Font() override { return &font_; }

private:
    FontData font_;
};

// Applies a font row (codes 0..13) to font data.
void ApplyFontCode(Runtime& rt, FontData& font, const PropertyInfo& row, const Operands& ops);
// Answers a font row read.
void ReadFontCode(Runtime& rt, FontData& font, const PropertyInfo& row, const Operands& args, ReadResult& out);

} // namespace tarn
