// Buttons (class 32), check boxes (40) and radio buttons (41).
#include "engine/errors.h"
#include "engine/not_available.h"
#include "engine/objects/events.h"
#include "engine/objects/qt/canvas.h"
#include "engine/objects/qt/controls.h"
#include "engine/runtime.h"

#include <QCheckBox>
#include <QFile>
#include <QIcon>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>

namespace tarn {

namespace {

// A push button whose clicks all pass through Click, whether they come from Qt's clicked signal, a
// kBmClick message or Press. Modal result, kind and the default and cancel flags are kept here,
// while the caption lives in the Qt widget alone.
class Button : public WidgetComponent, public DefaultButtonAccess {
public:
    explicit Button(QtPlatform& p)
        : WidgetComponent(p, kClsButton, new QPushButton, 75, 25), glyph_(std::make_shared<Picture>()) {
        button_ = static_cast<QPushButton*>(widget_.data());
        // The glyph may change through the shared bitmap after a read of it.
        glyph_->changed = [this] { ShowGlyph(); };
        // Qt gives push buttons in a dialog auto-default behaviour, which would let a focused
        // button take over the Enter key; turning it off leaves that to the Default property.
        button_->setAutoDefault(false);
        QObject::connect(button_, &QPushButton::clicked, [this] { Click(); });
    }

    // The click: the button's modal result goes to its form first.
    void Click() {
        // A modal result of 0 leaves the form's own result untouched, so such a button only fires
        // its event.
        if (modalResult_ != 0)
            if (FormAccess* form = FormOf(platform_, button_)) form->SetModalResult(modalResult_);
        FireEvent(Rt(), *this, Event::Click);
    }

    // The glyph can outlive the button because the shared bitmap may also hold it. Its callback
    // captures this button, so it has to be cleared here or a later change would call into a
    // destroyed object.
    ~Button() override { glyph_->changed = nullptr; }

    bool IsDefaultFor(bool cancel) const override { return cancel ? cancel_ : default_; }
    void Press() override { Click(); }

    int32_t WindowMessage(int32_t message, int32_t wParam, int32_t lParam) override {
        if (message == kBmClick) {
            Click();
            return 0;
        }
        return WidgetComponent::WindowMessage(message, wParam, lParam);
    }

    bool Input(QObject* receiver, QEvent* event) override {
        // During a drag, moves and the release are consumed here; every other event still goes to
        // the base class. The cast pointer is used only in the two branches whose event types are
        // mouse events.
        if (dragging_) {
            auto* e = static_cast<QMouseEvent*>(event);
            if (event->type() == QEvent::MouseMove) {
                QPoint now = e->globalPosition().toPoint();
                // Works with global positions because local ones shift as the button itself moves.
                // With the last position at (100, 100) and the mouse now at (103, 98), a button at
                // (10, 20) goes to (13, 18).
                button_->move(button_->pos() + now - dragFrom_);
                dragFrom_ = now;
                return true;
            }
            if (event->type() == QEvent::MouseButtonRelease) {
                // Cleared before the wake-up, since the wait in DragMove ends on this flag.
                dragging_ = false;
                button_->releaseMouse();
                if (dragWait_) dragWait_->Wake();
                QPoint at = e->position().toPoint();
                FireEndDrag(Rt(), *this, at.x(), at.y());
                return true;
            }
        }
        return WidgetComponent::Input(receiver, event);
    }

    void Apply(Runtime& rt, const PropertyInfo& p, const Operands& ops) override {
        switch (p.id) {
            case P::DragMove: DragMove(); break;
            case P::ModalResult: modalResult_ = ops.I(0); break;
            case P::Kind: SetKind(uint8_t(ops.I(0))); break;
            case P::Spacing: spacing_ = ops.I(0); break;
            case P::Layout: layout_ = uint8_t(ops.I(0)); break;
            case P::NumGlyphs:
                numGlyphs_ = ops.I(0);
                ShowGlyph();
                break;
            case P::Glyph:
                // A text is a file; a number copies the graphic source's graphic.
                glyph_->image = GraphicOf(rt, ops.v[0]);
                // Only the image inside the Picture is replaced, never the Picture itself, so a
                // shared bitmap that refers to it sees the new content. Changed then redraws the
                // icon through ShowGlyph.
                glyph_->Changed();
                break;
            case P::GlyphResource:
                glyph_->image = ResourcePicture(rt, ops.byte);
                glyph_->Changed();
                break;
            case P::Cancel: cancel_ = ops.I(0) != 0; break;
            case P::Default:
                default_ = ops.I(0) != 0;
                button_->setDefault(default_);
                break;
            case P::CopyCaption:
                // The cast yields null for no object or one that is not a Button, and the caption
                // then stays. Kind and modal result are not copied.
                if (auto* other = dynamic_cast<Button*>(ops.obj.object)) SetText(other->Text());
                break;
            default: WidgetComponent::Apply(rt, p, ops); break;
        }
    }

    void Read(Runtime& rt, const PropertyInfo& p, const Operands& args, ReadResult& out) override {
        switch (p.id) {
            case P::ModalResult: out.Number(modalResult_); break;
            case P::Kind: out.Number(kind_); break;
            case P::Spacing: out.Number(spacing_); break;
            case P::Layout: out.Number(layout_); break;
            case P::NumGlyphs: out.Number(numGlyphs_); break;
            case P::Glyph:
                // The shared bitmap now refers to this glyph itself.
                Registers(platform_).ReferTo(glyph_, kClsButton);
                // The read matters for its effect on the register; the number pushed is just 0.
                out.Number(0);
                break;
            case P::Cancel: out.Number(cancel_ ? 1 : 0); break;
            case P::Default: out.Number(default_ ? 1 : 0); break;
            default: WidgetComponent::Read(rt, p, args, out); break;
        }
    }

protected:
    QPalette::ColorRole ColorRole() const override { return QPalette::Button; }
    void SetText(const std::string& text) override {
        button_->setText(ToQt(text));
        ShowNow();
    }
    std::string Text() const override { return FromQt(button_->text()); }

private:
    // The first of the glyph's NumGlyphs side-by-side pictures, with the
    // colour of its bottom-left pixel see-through.
    void ShowGlyph() {
        const QImage& image = glyph_->image;
        if (image.isNull()) {
            button_->setIcon(QIcon());
            return;
        }
        // A count below 1 or above the width falls back to 1, which avoids dividing by zero and
        // zero-width pictures. A 64-pixel image with 2 glyphs shows its left 32 pixels; with 100
        // it shows all 64.
        int count = numGlyphs_ >= 1 && numGlyphs_ <= image.width() ? numGlyphs_ : 1;
        QImage first = image.copy(0, 0, image.width() / count, image.height());
        QImage shown = WithTransparentColour(first, ColourValue(QColor(first.pixel(0, first.height() - 1))));
        button_->setIcon(QIcon(QPixmap::fromImage(shown)));
        // Without this Qt would shrink a larger picture to the style's default icon size.
        button_->setIconSize(shown.size());
    }

    // The predefined kinds give a caption and a modal result.
    void SetKind(uint8_t kind) {
        struct KindInfo {
            const char* caption;
            int32_t result;
        };
        // Indexed by kind, so the order of the entries is fixed: kind 4 gives "&Yes" and
        // kAnswerYes.
        static const KindInfo kKinds[] = {
            {nullptr, 0},          {"OK", kAnswerOk},       {"Cancel", kAnswerCancel}, {"&Help", 0},
            {"&Yes", kAnswerYes},  {"&No", kAnswerNo},      {"&Close", 0},             {"Abort", kAnswerAbort},
            {"&Retry", kAnswerRetry}, {"&Ignore", kAnswerIgnore}, {"&All", kAnswerAll},
        };
        kind_ = kind;
        // Kind 0 and kinds past the table's last index, 10, are remembered for reading but leave
        // caption and modal result as they were.
        if (kind == 0 || kind > 10) return;
        SetText(kKinds[kind].caption);
        modalResult_ = kKinds[kind].result;
        if (kind == 1) default_ = true;
        if (kind == 2) cancel_ = true;
    }

    // The button follows the mouse until the button is released.
    void DragMove() {
        // With nobody to release the mouse the wait below would have no end, and Qt can grab the
        // mouse only for a visible widget.
        if (platform_.Unattended() || !button_->isVisible()) return;
        FireEvent(Rt(), *this, Event::StartDrag);
        dragging_ = true;
        // Taken after the StartDrag handler, so mouse movement while it ran does not make the
        // button jump.
        dragFrom_ = QCursor::pos();
        // The grab keeps moves and the release coming to this button even when the pointer leaves
        // it.
        button_->grabMouse();
        ModalWait wait(platform_);
        dragWait_ = &wait;
        wait.Run([this] { return !dragging_; });
        dragWait_ = nullptr;
        // Still set when the wait ended without a release, for instance because the loops were
        // told to quit. The grab is given back and no end-drag event fires.
        if (dragging_) {
            dragging_ = false;
            button_->releaseMouse();
        }
    }

    QPushButton* button_;
    std::shared_ptr<Picture> glyph_;
    int32_t modalResult_ = 0;
    uint8_t kind_ = 0, layout_ = 0;
    int32_t spacing_ = 4, numGlyphs_ = 1;
    bool cancel_ = false, default_ = false;
    bool dragging_ = false;
    QPoint dragFrom_;
    // Points to a local of DragMove, so it is non-null only while that call waits.
    ModalWait* dragWait_ = nullptr;
};

class CheckRadio : public WidgetComponent {
public:
    CheckRadio(QtPlatform& p, uint8_t cls)
        : WidgetComponent(p, cls, cls == kClsRadioButton ? static_cast<QAbstractButton*>(new QRadioButton)
                                                         : static_cast<QAbstractButton*>(new QCheckBox),
                          113, 17) {
        button_ = static_cast<QAbstractButton*>(widget_.data());
        // Checking (also by the program) is a click; a radio button clicks
        // only when it becomes checked. Checking one unchecks the other
        // radio buttons of the same parent.
        QObject::connect(button_, &QAbstractButton::toggled, [this](bool on) {
            // When a radio button replaces another, both emit toggled, but only the newly checked
            // one fires Click. Setting a state the button already has emits nothing, so no event
            // follows.
            if (on || Class() == kClsCheckBox) FireEvent(Rt(), *this, Event::Click);
        });
    }

    void Apply(Runtime& rt, const PropertyInfo& p, const Operands& ops) override {
        if (p.id != P::Checked) {
            WidgetComponent::Apply(rt, p, ops);
        } else if (ops.I(0) != 0) {
            button_->setChecked(true);
        } else {
            // Qt keeps the checked button of an exclusive set checked.
            bool exclusive = button_->autoExclusive();
            button_->setAutoExclusive(false);
            button_->setChecked(false);
            // Puts back the saved value instead of true, because check boxes are not exclusive by
            // default.
            button_->setAutoExclusive(exclusive);
        }
    }

    void Read(Runtime& rt, const PropertyInfo& p, const Operands& args, ReadResult& out) override {
        if (p.id == P::Checked) out.Number(button_->isChecked() ? 1 : 0);
        else WidgetComponent::Read(rt, p, args, out);
    }

protected:
    void SetText(const std::string& text) override {
        button_->setText(ToQt(text));
        ShowNow();
    }
    std::string Text() const override { return FromQt(button_->text()); }

private:
    QAbstractButton* button_;
};

} // namespace

// Both classes are local to this source, so other code creates them through these two functions
// and sees them only as Component.
std::unique_ptr<Component> MakeButton(QtPlatform& p) { return std::make_unique<Button>(p); }
std::unique_ptr<Component> MakeCheckRadio(QtPlatform& p, uint8_t cls) { return std::make_unique<CheckRadio>(p, cls); }

} // namespace tarn
