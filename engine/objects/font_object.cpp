/*
 * Writes and reads one font attribute at a time on a FontData that the caller passes in, picking
 * the attribute by the row's id. The two directions meet in the handle: changing an attribute sets
 * it to 0, and the next handle read registers the font with the object layer and stores the new
 * number. Reads of the family list go to the window layer, so they load it if it is not loaded
 * yet.
 */
#include "engine/objects/font_object.h"

#include "engine/errors.h"
#include "engine/objects/object_layer.h"

namespace tarn {

namespace {

// Numbers outside 0..3 give an empty mask, so adding or removing such a style changes no bit;
// number 2 gives 1 << 2 = 4.
uint8_t StyleBit(int32_t number) {
    return number >= 0 && number <= 3 ? uint8_t(1u << number) : 0;
}

void SetStyle(FontData& font, uint8_t bit, bool on) {
    if (on) font.style |= bit;
    else font.style &= uint8_t(~bit);
}

} // namespace

void ApplyFontCode(Runtime& rt, FontData& font, const PropertyInfo& row, const Operands& ops) {
    switch (row.id) {
        case P::Color: font.color = ops.I(0); break;
        case P::Name: font.name = ops.S(0); break;
        case P::Size: font.size = ops.I(0); break;
        case P::AddStyle: font.style |= StyleBit(ops.I(0)); break;
        case P::RemoveStyle: font.style &= uint8_t(~StyleBit(ops.I(0))); break;
        case P::Handle:
            // A registered handle replaces the whole font; an unknown one leaves the attributes
            // alone and only its number is kept. Returning here skips the reset below, which would
            // wipe that number.
            if (const FontData* known = Objects(rt).FontByHandle(ops.I(0))) font = *known;
            font.handle = ops.I(0);
            return;
        case P::Charset: font.charset = ops.I(0) & 0xFF; break;
        case P::Pitch: font.pitch = ops.I(0); break;
        case P::Bold: SetStyle(font, kStyleBold, ops.I(0) != 0); break;
        case P::Italic: SetStyle(font, kStyleItalic, ops.I(0) != 0); break;
        case P::Underline: SetStyle(font, kStyleUnderline, ops.I(0) != 0); break;
        case P::StrikeOut: SetStyle(font, kStyleStrikeOut, ops.I(0) != 0); break;
        default: return;  // FontCount, FontNames: evaluated and discarded
    }
    font.handle = 0;  // a changed font gets a new handle when asked
}

void ReadFontCode(Runtime& rt, FontData& font, const PropertyInfo& row, const Operands& args, ReadResult& out) {
    switch (row.id) {
        case P::Color: out.Number(font.color); break;
        case P::Name: out.Text(font.name); break;
        case P::Size: out.Number(font.size); break;
        case P::FontCount: out.Number(double(Objects(rt).Gui().FontFamilies().size())); break;
        case P::FontNames: {
            std::vector<std::string> names = Objects(rt).Gui().FontFamilies();
            int32_t i = args.I(0);
            // The index is zero-based: with 3 families 0..2 pass and 3 raises. The sign is tested
            // first because the cast would turn -1 into a huge size.
            if (i < 0 || size_t(i) >= names.size()) ThrowListIndex(i);
            out.Text(names[size_t(i)]);
            break;
        }
        case P::Handle:
            if (font.handle == 0) font.handle = Objects(rt).FontHandle(font);
            out.Number(font.handle);
            break;
        case P::Charset: out.Number(font.charset); break;
        case P::Pitch: out.Number(font.pitch); break;
        case P::Bold: out.Number((font.style & kStyleBold) ? 1 : 0); break;
        case P::Italic: out.Number((font.style & kStyleItalic) ? 1 : 0); break;
        case P::Underline: out.Number((font.style & kStyleUnderline) ? 1 : 0); break;
        case P::StrikeOut: out.Number((font.style & kStyleStrikeOut) ? 1 : 0); break;
        default: out.Number(0); break;  // statement-only codes
    }
}

} // namespace tarn
