// Panels (class 33): a container drawn with an outer and an inner bevel
// (0 none, 1 lowered, 2 raised, 3 space), an optional border and its caption.
#include "engine/objects/qt/controls.h"

#include <QPainter>

namespace tarn {

namespace {

// Property writes land in plain fields of the widget, and the component then has the margins
// recomputed, a repaint scheduled and the neighbouring layout realigned. Painting works from the
// outside in: outer bevel, border, inner bevel, then the caption in what remains. Frame adds up
// the same three widths that painting uses, so a change to one must be matched in the other, or
// contained controls would overlap the bevels.
class PanelWidget : public QWidget {
public:
    QString caption;
    uint8_t bevelInner = 0, bevelOuter = 2, borderStyle = 0, alignment = 2;
    int32_t bevelWidth = 1;

    // Room that bevels and border take on each side.
    int Frame() const {
        int w = std::max(bevelWidth, 0);
        // With both bevels on, a border and a bevel width of 3, this gives 3 + 1 + 3 = 7 pixels a
        // side; the defaults give 1.
        return (bevelOuter ? w : 0) + (borderStyle ? 1 : 0) + (bevelInner ? w : 0);
    }
    void UpdateMargins() {
        int f = Frame();
        setContentsMargins(f, f, f, f);
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        QRect r = rect();
        // The rectangle is captured by reference and shrinks by one pixel a side per ring, so each
        // later part starts where the previous one ended.
        auto bevel = [&](uint8_t cut) {
            if (cut == 0) return;
            QColor light = palette().color(QPalette::Light), dark = palette().color(QPalette::Dark);
            // Light falls from the top left, so swapping the two colours makes the panel look
            // sunken.
            if (cut == 1) std::swap(light, dark);
            for (int i = 0; i < bevelWidth; ++i) {
                // Style 3 draws no lines but still shrinks the rectangle, which leaves an empty
                // gap as wide as a bevel.
                if (cut != 3) {
                    p.setPen(light);
                    p.drawLine(r.topLeft(), r.topRight());
                    p.drawLine(r.topLeft(), r.bottomLeft());
                    p.setPen(dark);
                    p.drawLine(r.bottomLeft(), r.bottomRight());
                    p.drawLine(r.topRight(), r.bottomRight());
                }
                r.adjust(1, 1, -1, -1);
            }
        };
        bevel(bevelOuter);
        if (borderStyle) {
            p.setPen(palette().color(QPalette::WindowText));
            // An outline drawn with a one-pixel pen covers one pixel more than the rectangle's
            // width and height, hence the reduction at the right and bottom.
            p.drawRect(r.adjusted(0, 0, -1, -1));
            r.adjust(1, 1, -1, -1);
        }
        bevel(bevelInner);
        if (caption.isEmpty()) return;
        int h = alignment == 1 ? Qt::AlignRight : alignment == 2 ? Qt::AlignHCenter : Qt::AlignLeft;
        p.setPen(palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::WindowText));
        p.drawText(r.adjusted(2, 0, -2, 0), h | Qt::AlignVCenter | Qt::TextShowMnemonic, caption);
    }
};

class Panel : public WidgetComponent {
public:
    explicit Panel(QtPlatform& p) : WidgetComponent(p, kClsPanel, new PanelWidget, 185, 41) {
        panel_ = static_cast<PanelWidget*>(widget_.data());
        // The default outer bevel already takes a pixel, so the margins must be set before any
        // property arrives.
        panel_->UpdateMargins();
    }

    QWidget* Container() override { return panel_; }
    bool PlainMouse() const override { return true; }

    void Apply(Runtime& rt, const PropertyInfo& p, const Operands& ops) override {
        const int32_t v = ops.I(0);
        switch (p.id) {
            // Only the low byte counts, and anything above 3 becomes 0: 258 is taken as 2, while
            // -1 becomes 255 and so 0.
            case P::BevelInner: panel_->bevelInner = uint8_t(v) <= 3 ? uint8_t(v) : 0; break;
            case P::BevelOuter: panel_->bevelOuter = uint8_t(v) <= 3 ? uint8_t(v) : 0; break;
            case P::BevelWidth: panel_->bevelWidth = std::clamp(v, 1, 64); break;
            case P::BorderStyle: panel_->borderStyle = uint8_t(v) ? 1 : 0; break;
            case P::Alignment: panel_->alignment = uint8_t(v) <= 2 ? uint8_t(v) : 0; break;
            // Properties handled by the base class return here and skip the margin update and the
            // realignment below.
            default: WidgetComponent::Apply(rt, p, ops); return;
        }
        panel_->UpdateMargins();
        Realign(platform_, panel_);
    }

    void Read(Runtime& rt, const PropertyInfo& p, const Operands& args, ReadResult& out) override {
        switch (p.id) {
            case P::BevelInner: out.Number(panel_->bevelInner); break;
            case P::BevelOuter: out.Number(panel_->bevelOuter); break;
            case P::BevelWidth: out.Number(panel_->bevelWidth); break;
            case P::BorderStyle: out.Number(panel_->borderStyle); break;
            case P::Alignment: out.Number(panel_->alignment); break;
            default: WidgetComponent::Read(rt, p, args, out); break;
        }
    }

protected:
    void SetText(const std::string& text) override {
        panel_->caption = ToQt(text);
        panel_->update();
        ShowNow();
    }
    std::string Text() const override { return FromQt(panel_->caption); }

private:
    PanelWidget* panel_;
};

} // namespace

std::unique_ptr<Component> MakePanel(QtPlatform& p) { return std::make_unique<Panel>(p); }

} // namespace tarn
