// Gauges (class 63): progress shown as a bar, a pie, a needle or text, with
// the percentage done.
#include "engine/objects/qt/controls.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

namespace tarn {

namespace {

// Shows how far a value has come through its range, and exposes the settings behind the picture as
// runtime properties. Gauge's Apply stores a property in the public fields of GaugeWidget and
// requests a repaint; paintEvent later draws from those fields, and Read reports them. Shape and
// text both take their figure from Percent, so they agree.
class GaugeWidget : public QWidget {
public:
    uint8_t kind = 1;  // 0 text, 1 horizontal bar, 2 vertical bar, 3 pie, 4 needle
    int32_t minValue = 0, maxValue = 100, progress = 0;
    int32_t foreColor = 0, backColor = 0xFFFFFF;
    bool showText = true;
    uint8_t borderStyle = 1;

    // Works in double because the difference of two int32_t limits can overflow. Fractions are
    // cut, so 2 in 0..3 gives 66, and 100 appears only once the end is reached. A reversed range
    // works too: 25 in 100..0 is -75 * 100 / -100 = 75. The clamp covers limits changed after
    // progress was stored.
    int32_t Percent() const {
        if (maxValue == minValue) return 0;
        double done = (double(progress) - minValue) * 100.0 / (double(maxValue) - minValue);
        return int32_t(std::clamp(std::trunc(done), 0.0, 100.0));
    }

    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing, kind >= 3);
        QRect r = rect();
        if (borderStyle != 0) {
            p.setPen(Qt::black);
            // drawRect outlines one pixel beyond the given width and height, hence the -1.
            p.drawRect(r.adjusted(0, 0, -1, -1));
            r.adjust(1, 1, -1, -1);
        }
        QColor back = ColorFrom(backColor), fore = ColorFrom(foreColor);
        double part = Percent() / 100.0;
        switch (kind) {
            case 1:
                p.fillRect(r, back);
                p.fillRect(QRect(r.x(), r.y(), int(r.width() * part), r.height()), fore);
                break;
            case 2: {
                p.fillRect(r, back);
                int h = int(r.height() * part);
                // bottom() is the last row inside the rectangle, so the +1 makes the fill end on
                // it: with y 1, height 98 and 50 percent, h is 49 and rows 50 to 98 are filled.
                p.fillRect(QRect(r.x(), r.bottom() + 1 - h, r.width(), h), fore);
                break;
            }
            case 3:
                p.fillRect(r, palette().color(QPalette::Window));
                p.setBrush(back);
                p.setPen(Qt::black);
                p.drawEllipse(r.adjusted(0, 0, -1, -1));
                p.setBrush(fore);
                // Angles are in sixteenths of a degree, anticlockwise from three o'clock. The
                // negative span therefore fills clockwise from the top: 25 percent is -1440, a
                // quarter turn.
                p.drawPie(r.adjusted(0, 0, -1, -1), 90 * 16, -int(360 * 16 * part));
                break;
            case 4: {
                p.fillRect(r, palette().color(QPalette::Window));
                // Doubling the height pushes the lower half of the ellipse below the widget's
                // content, leaving a half dial.
                QRectF dial(r.x(), r.y(), r.width(), r.height() * 2.0);
                p.setBrush(back);
                p.setPen(Qt::black);
                p.drawPie(dial.adjusted(0, 0, -1, -1), 0, 180 * 16);
                // 0 percent gives pi, pointing left; 50 points up and 100 right. The sine is
                // negated below because y grows downwards.
                double angle = M_PI * (1.0 - part);
                QPointF centre(dial.center().x(), r.bottom());
                p.setPen(QPen(fore, 2));
                p.drawLine(centre, centre + QPointF(std::cos(angle) * r.width() / 2.0, -std::sin(angle) * r.height()));
                break;
            }
            default: p.fillRect(r, back); break;
        }
        if (showText && kind != 4) {
            // The percentage in the back colour over the done part and in the
            // fore colour over the rest, so it reads on both.
            QString text = QString::number(Percent()) + "%";
            // Must match the filled area painted above, or the text changes colour off the edge.
            // It stays empty for plain text and the pie, which then get a single pass.
            QRect done;
            if (kind == 1) done = QRect(r.x(), r.y(), int(r.width() * part), r.height());
            else if (kind == 2) done = QRect(r.x(), r.bottom() + 1 - int(r.height() * part), r.width(), int(r.height() * part));
            p.save();
            p.setClipRegion(QRegion(r).subtracted(QRegion(done)));
            p.setPen(kind >= 3 ? QColor(Qt::black) : fore);
            p.drawText(r, Qt::AlignCenter, text);
            p.restore();
            if (!done.isEmpty()) {
                p.save();
                p.setClipRect(done);
                p.setPen(back);
                p.drawText(r, Qt::AlignCenter, text);
                p.restore();
            }
        }
    }
};

class Gauge : public WidgetComponent {
public:
    explicit Gauge(QtPlatform& p) : WidgetComponent(p, kClsGauge, new GaugeWidget, 100, 100) {
        gauge_ = static_cast<GaugeWidget*>(widget_.data());
    }

    bool PlainMouse() const override { return true; }

    // Progress is clamped against the limits held at that moment, so with 0..100 a value of 150 is
    // stored as 100, and raising MaxValue to 200 afterwards shows 50 percent. Ordering the limits
    // first keeps std::clamp valid for a reversed range.
    void Apply(Runtime& rt, const PropertyInfo& p, const Operands& ops) override {
        int32_t v = ops.I(0);
        switch (p.id) {
            case P::Kind: gauge_->kind = uint8_t(v); break;
            case P::MinValue: gauge_->minValue = v; break;
            case P::MaxValue: gauge_->maxValue = v; break;
            // The progress stays within the range.
            case P::Progress: gauge_->progress = std::clamp(v, std::min(gauge_->minValue, gauge_->maxValue),
                                                              std::max(gauge_->minValue, gauge_->maxValue)); break;
            case P::BackColor: gauge_->backColor = v; break;
            case P::ForeColor: gauge_->foreColor = v; break;
            case P::ShowText: gauge_->showText = v != 0; break;
            case P::BorderStyle: gauge_->borderStyle = uint8_t(v); break;
            default: WidgetComponent::Apply(rt, p, ops); return;
        }
        gauge_->update();
        ShowNow();
    }

    void Read(Runtime& rt, const PropertyInfo& p, const Operands& args, ReadResult& out) override {
        switch (p.id) {
            case P::Kind: out.Number(gauge_->kind); break;
            case P::MinValue: out.Number(gauge_->minValue); break;
            case P::MaxValue: out.Number(gauge_->maxValue); break;
            case P::Progress: out.Number(gauge_->progress); break;
            case P::BackColor: out.Number(gauge_->backColor); break;
            case P::ForeColor: out.Number(gauge_->foreColor); break;
            case P::ShowText: out.Number(gauge_->showText ? 1 : 0); break;
            case P::BorderStyle: out.Number(gauge_->borderStyle); break;
            default: WidgetComponent::Read(rt, p, args, out); break;
        }
    }

    int32_t Percent() const { return gauge_->Percent(); }

private:
    GaugeWidget* gauge_;
};

} // namespace

std::unique_ptr<Component> MakeGauge(QtPlatform& p) { return std::make_unique<Gauge>(p); }

} // namespace tarn
