// Font dialogs (class 75): the user picks a font; codes 0 to 6 and the font
// rows address the dialog's font. Options: 3 fixed pitch only, 13 limit
// sizes to MinFontSize..MaxFontSize, 15 an Apply button that runs OnApply.
#include "engine/objects/events.h"
#include "engine/objects/font_object.h"
#include "engine/objects/qt/controls.h"

#include <QDialogButtonBox>
#include <QFontDialog>
#include <QPushButton>

namespace tarn {

namespace {

// Bit numbers in options_, not bit masks: Has shifts by them.
enum FontOption : uint8_t { kFixedPitchOnly = 3, kLimitSize = 13, kApplyButton = 15 };

class FontDialog : public Component {
public:
    explicit FontDialog(QtPlatform& p) : Component(kClsFontDialog), platform_(p) {}

    // Hands out the dialog's own font, so a change made through the pointer affects what the next
    // Execute shows.
    FontData* Font() override { return &font_; }

    void Apply(Runtime& rt, const PropertyInfo& p, const Operands& ops) override {
        switch (p.id) {
            case P::Color:
            case P::Name:
            case P::Size:
            case P::AddStyle:
            case P::RemoveStyle:
            case P::FontCount:
            case P::FontNames: ApplyFontCode(rt, font_, p, ops); break;
            case P::GetFont:
                // Copies the font into another font object; an operand that is no font object is
                // ignored.
                if (ops.obj.object && ops.obj.cls == kClsFont && ops.obj.object->Font()) {
                    *ops.obj.object->Font() = font_;
                    // The copied handle belongs to the dialog's font, and the two objects must not
                    // share it.
                    ops.obj.object->Font()->handle = 0;
                }
                break;
            case P::MaxFontSize: maxSize_ = ops.I(0); break;
            case P::MinFontSize: minSize_ = ops.I(0); break;
            case P::AddOptions:
                if (ops.I(0) < 32) options_ |= 1u << ops.I(0);
                break;
            case P::RemoveOptions:
                if (ops.I(0) < 32) options_ &= ~(1u << ops.I(0));
                break;
            case P::Execute: Execute(); break;
            default: Component::Apply(rt, p, ops); break;
        }
    }

    void Read(Runtime& rt, const PropertyInfo& p, const Operands& args, ReadResult& out) override {
        switch (p.id) {
            case P::Color:
            case P::Name:
            case P::Size:
            case P::FontCount:
            case P::FontNames: ReadFontCode(rt, font_, p, args, out); break;
            case P::MaxFontSize: out.Number(maxSize_); break;
            case P::MinFontSize: out.Number(minSize_); break;
            // Reading this value opens the dialog and waits for the user: 1 when a font was
            // accepted, 0 otherwise. The statement form does the same and discards the answer.
            case P::Execute: out.Number(Execute() ? 1 : 0); break;
            default: Component::Read(rt, p, args, out); break;
        }
    }

private:
    bool Has(uint8_t option) const { return (options_ >> option) & 1u; }

    // Runs the dialog and returns true only if it was accepted. Cancelling leaves font_ as it is,
    // except that a font already taken by the Apply button stays.
    bool Execute() {
        if (platform_.Unattended()) platform_.NoUserFor("A font dialog");
        QFontDialog dialog;
        // A native dialog would have no Qt button box to find, and the Apply button below could
        // not be added.
        dialog.setOption(QFontDialog::DontUseNativeDialog);
        if (Has(kFixedPitchOnly)) dialog.setOption(QFontDialog::MonospacedFonts);
        dialog.setCurrentFont(FontFrom(font_));
        dialog.setWindowModality(Qt::ApplicationModal);
        if (Has(kApplyButton))
            if (auto* buttons = dialog.findChild<QDialogButtonBox*>()) {
                QPushButton* apply = buttons->addButton(QDialogButtonBox::Apply);
                QObject::connect(apply, &QPushButton::clicked, [&] {
                    // The font is taken before the event, so the handler reads the new choice.
                    // currentFont is used because selectedFont is only filled in once the dialog
                    // is accepted.
                    Take(dialog.currentFont());
                    FireEvent(platform_.Rt(), *this, Event::Apply);
                });
            }
        bool finished = false;
        ModalWait wait(platform_);
        // Connected before the dialog shows, so its end cannot be missed. The flag is set before
        // the wake-up because the wait tests it.
        QObject::connect(&dialog, &QDialog::finished, [&](int) {
            finished = true;
            wait.Wake();
        });
        dialog.show();
        wait.Run([&] { return finished; });
        dialog.hide();
        // A dialog that has not finished still has the result Rejected, so a wait that ends early
        // counts as cancelled.
        if (dialog.result() != QDialog::Accepted) return false;
        Take(dialog.selectedFont());
        return true;
    }

    // The chosen font into the dialog's font (the colour stays).
    void Take(const QFont& f) {
        font_.name = FromQt(f.family());
        // pointSize is -1 for a font sized in pixels; the old size then stays.
        int size = f.pointSize() > 0 ? f.pointSize() : font_.size;
        if (Has(kLimitSize)) {
            // A limit of 0 means none. The maximum is applied last and wins over a larger minimum:
            // with limits 8 and 72 a size of 6 becomes 8, with 20 and 12 every size becomes 12.
            if (minSize_ > 0) size = std::max(size, minSize_);
            if (maxSize_ > 0) size = std::min(size, maxSize_);
        }
        font_.size = size;
        // The style is rebuilt from these four flags, so earlier style bits do not carry over.
        font_.style = uint8_t((f.bold() ? kStyleBold : 0) | (f.italic() ? kStyleItalic : 0) |
                              (f.underline() ? kStyleUnderline : 0) | (f.strikeOut() ? kStyleStrikeOut : 0));
        font_.pitch = f.fixedPitch() ? 2 : font_.pitch;
        // The old handle was for the font before this change.
        font_.handle = 0;
    }

    QtPlatform& platform_;
    FontData font_;
    int32_t maxSize_ = 0, minSize_ = 0;
    // One bit per option number, which leaves room for options 0 to 31.
    uint32_t options_ = 1u << 2;  // effects
};

} // namespace

std::unique_ptr<Component> MakeFontDialog(QtPlatform& p) { return std::make_unique<FontDialog>(p); }

} // namespace tarn
