// Labels (class 31): text drawn in the label's font, sized to the text when
// AutoSize is on, optionally rotated and raised or recessed.
#include "engine/objects/qt/controls.h"

#include <QFontMetrics>
#include <QPainter>
#include <QTransform>

#include <cmath>

namespace tarn {

namespace {

// Setting these fields neither repaints nor resizes anything; Label does both after changing them.
class LabelWidget : public QWidget {
public:
    QString text;
    uint8_t alignment = 0;  // 0 left, 1 right, 2 centre
    uint8_t layout = 0;     // 0 top, 1 centre, 2 bottom
    bool wordWrap = false;
    int32_t angle = 0;      // degrees, counter-clockwise
    uint8_t textStyle = 0;  // 0 none, 1 raised, 2 recessed
    int32_t upper = int32_t(0x80000014), lower = int32_t(0x80000010);

    // Alignment and layout values outside the listed ones fall back to left and top. The mnemonic
    // flag makes an ampersand underline the next character instead of being drawn itself.
    int Flags() const {
        int h = alignment == 1 ? Qt::AlignRight : alignment == 2 ? Qt::AlignHCenter : Qt::AlignLeft;
        int v = layout == 1 ? Qt::AlignVCenter : layout == 2 ? Qt::AlignBottom : Qt::AlignTop;
        return h | v | Qt::TextShowMnemonic | (wordWrap ? Qt::TextWordWrap : 0);
    }

    // The extent of the text in the label's font (rotated when it is).
    QSize TextSize(int wrapWidth) const {
        // wrapWidth matters only with word wrap; otherwise the box is 1 << 20 pixels wide, so
        // lines break only where the text does. The alignment bits are masked out so that the text
        // is measured from the box's top left corner.
        QFontMetrics m(font());
        QRect r = m.boundingRect(QRect(0, 0, wordWrap ? std::max(wrapWidth, 1) : 1 << 20, 1 << 20),
                                 Flags() & ~(Qt::AlignRight | Qt::AlignHCenter | Qt::AlignVCenter | Qt::AlignBottom),
                                 text.isEmpty() ? QStringLiteral(" ") : text);
        // Empty text is measured as a single space, which gives the height of one line, and its
        // width is then set to 0.
        QSize s(text.isEmpty() ? 0 : r.width(), r.height());
        if (angle % 360 == 0) return s;
        // Qt turns clockwise for positive angles because y grows downwards, hence the minus sign.
        // A text of 40 x 10 at 90 degrees needs 10 x 40. Fractions are rounded up so that the
        // corners are not cut off.
        QRectF rotated = QTransform().rotate(-angle).mapRect(QRectF(0, 0, s.width(), s.height()));
        return QSize(int(std::ceil(rotated.width())), int(std::ceil(rotated.height())));
    }

    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setFont(font());
        QRectF area = rect();
        if (angle % 360 != 0) {
            // Rotated text turns about the middle of the label.
            QFontMetrics m(font());
            QSize plain = m.boundingRect(QRect(0, 0, 1 << 20, 1 << 20), Qt::TextShowMnemonic, text).size();
            // The origin moves to the middle before the rotation, so the text turns about that
            // point. The area is then centred on the origin: a text of 40 x 10 gets a rectangle
            // starting at (-20, -5).
            p.translate(width() / 2.0, height() / 2.0);
            p.rotate(-angle);
            area = QRectF(-plain.width() / 2.0, -plain.height() / 2.0, plain.width(), plain.height());
        }
        auto draw = [&](QPointF offset, const QColor& color) {
            p.setPen(color);
            p.drawText(area.translated(offset), Flags(), text);
        };
        // The two shifted copies go first, and the text itself is drawn over them, leaving one
        // pixel of each visible at the edges. Raised puts the upper colour at the top left and the
        // lower one at the bottom right; recessed swaps them.
        if (textStyle == 1 || textStyle == 2) {
            draw(QPointF(-1, -1), ColorFrom(textStyle == 1 ? upper : lower));
            draw(QPointF(1, 1), ColorFrom(textStyle == 1 ? lower : upper));
        }
        draw(QPointF(0, 0), palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::WindowText));
    }
};

class Label : public WidgetComponent {
public:
    explicit Label(QtPlatform& p) : WidgetComponent(p, kClsLabel, new LabelWidget, 65, 17) {
        label_ = static_cast<LabelWidget*>(widget_.data());
    }

    bool PlainMouse() const override { return true; }

    void Apply(Runtime& rt, const PropertyInfo& p, const Operands& ops) override {
        switch (p.id) {
            case P::WordWrap: label_->wordWrap = ops.I(0) != 0; break;
            case P::Alignment: label_->alignment = uint8_t(ops.I(0)); break;
            case P::Layout: label_->layout = uint8_t(ops.I(0)); break;
            case P::Transparent:
                transparent_ = ops.I(0) != 0;
                // The background is filled only when the label is opaque and a colour has been
                // set, so switching Transparent off does not by itself start a fill.
                label_->setAutoFillBackground(!transparent_ && colorSet_);
                break;
            case P::AutoSize: autoSize_ = ops.I(0) != 0; break;
            case P::Escapement: label_->angle = ops.I(0); break;
            case P::TextStyle: label_->textStyle = uint8_t(ops.I(0)); break;
            case P::UpperColor: label_->upper = ops.I(0); break;
            case P::LowerColor: label_->lower = ops.I(0); break;
            default:
                WidgetComponent::Apply(rt, p, ops);
                // The base class takes the colour first, then an opaque label starts filling its
                // background. The return skips the resizing below, which is meant for the
                // properties handled in this switch.
                if (p.id == P::Color) label_->setAutoFillBackground(!transparent_);
                return;
        }
        // All the cases above that break out end here, so switching AutoSize on resizes the label
        // at once.
        AdjustSize();
        label_->update();
    }

    void Read(Runtime& rt, const PropertyInfo& p, const Operands& args, ReadResult& out) override {
        switch (p.id) {
            case P::WordWrap: out.Number(label_->wordWrap ? 1 : 0); break;
            case P::Alignment: out.Number(label_->alignment); break;
            case P::Layout: out.Number(label_->layout); break;
            case P::Transparent: out.Number(transparent_ ? 1 : 0); break;
            case P::AutoSize: out.Number(autoSize_ ? 1 : 0); break;
            case P::Escapement: out.Number(label_->angle); break;
            case P::TextStyle: out.Number(label_->textStyle); break;
            case P::UpperColor: out.Number(label_->upper); break;
            case P::LowerColor: out.Number(label_->lower); break;
            default: WidgetComponent::Read(rt, p, args, out); break;
        }
    }

    void FontChanged() override {
        // The base class deals with the font change first, because AdjustSize measures with the
        // widget's font.
        WidgetComponent::FontChanged();
        AdjustSize();
    }

protected:
    void SetText(const std::string& text) override {
        // The text is stored before AdjustSize runs, since that measures the stored text.
        label_->text = ToQt(text);
        AdjustSize();
        label_->update();
        ShowNow();
    }
    std::string Text() const override { return FromQt(label_->text); }

private:
    // With AutoSize the label takes the extent of its text; a right-aligned
    // label keeps its right edge.
    void AdjustSize() {
        if (!autoSize_) return;
        QRect g = label_->geometry();
        QSize s = label_->TextSize(g.width());
        // A wrapped label keeps its width and changes only its height; otherwise both follow the
        // text.
        int width = label_->wordWrap ? g.width() : s.width();
        // QRect::right() is x + width - 1, hence the + 1. A right-aligned label at x 100 and 65
        // wide has its edge at 165; with text 40 wide it moves to x 125 and still ends at 165.
        int left = label_->alignment == 1 && !label_->wordWrap ? g.right() + 1 - width : g.x();
        label_->setGeometry(left, g.y(), width, s.height());
        // The label's new extent can affect how its parent lays out its controls, so this comes
        // after setGeometry.
        RealignParent();
    }

    LabelWidget* label_;
    bool autoSize_ = true;
    bool transparent_ = false;
};

} // namespace

std::unique_ptr<Component> MakeLabel(QtPlatform& p) { return std::make_unique<Label>(p); }

} // namespace tarn
