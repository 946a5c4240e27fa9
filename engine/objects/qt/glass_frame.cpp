// Glass frames (class 76): a panel painted in its colour over what lies
// behind it, see-through by Transparency percent; a Moveable frame follows
// the mouse while the left button holds it. Created by their Parent
// statement (the object layer appends them).
#include "engine/objects/qt/controls.h"

#include <QMouseEvent>
#include <QPainter>

namespace tarn {

namespace {

// Draws a tinted, bevelled pane and lets the user drag it. GlassFrame's Apply stores the paint
// settings in GlassWidget and queues a repaint, while the drag state lives in GlassFrame itself.
// Input watches the widget's mouse events, moves it between press and release, and still hands
// each event to the base class.
class GlassWidget : public QWidget {
public:
    int32_t color = int32_t(0x8000000F), transparency = 50, transpColor = 0;

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        QColor c = ColorFrom(color);
        // The stored percentage is unclamped, so it is limited here: 0 gives alpha 255, 50 gives
        // 255 - 127 = 128, and 100 gives 0. The edge lines below have their own alpha and stay
        // visible even then.
        c.setAlpha(255 - std::clamp(transparency, 0, 100) * 255 / 100);
        p.fillRect(rect(), c);
        p.setPen(QColor(255, 255, 255, 160));
        p.drawLine(0, 0, width() - 1, 0);
        p.drawLine(0, 0, 0, height() - 1);
        p.setPen(QColor(0, 0, 0, 120));
        p.drawLine(0, height() - 1, width() - 1, height() - 1);
        p.drawLine(width() - 1, 0, width() - 1, height() - 1);
    }
};

class GlassFrame : public WidgetComponent {
public:
    explicit GlassFrame(QtPlatform& p) : WidgetComponent(p, kClsGlassFrame, new GlassWidget, 100, 100) {
        glass_ = static_cast<GlassWidget*>(widget_.data());
        // Nothing but the frame's own painting: what lies behind shows through.
        glass_->setAttribute(Qt::WA_TranslucentBackground);
        glass_->setAutoFillBackground(false);
    }

    bool PlainMouse() const override { return true; }

    bool Input(QObject* receiver, QEvent* event) override {
        auto* e = dynamic_cast<QMouseEvent*>(event);
        if (moveable_ && receiver == glass_ && e) {
            if (event->type() == QEvent::MouseButtonPress && e->button() == Qt::LeftButton) {
                // Screen coordinates are used because the widget moves under the mouse, which
                // would shift positions measured inside it.
                dragFrom_ = e->globalPosition().toPoint();
                dragging_ = true;
            } else if (event->type() == QEvent::MouseMove && dragging_) {
                // A move event reports no button of its own, so dragging_ carries the press. Each
                // step adds only the distance since the last one: from (100, 100) to (110, 105)
                // shifts the frame by (10, 5), and dragFrom_ then advances so that distance isn't
                // added twice.
                QPoint now = e->globalPosition().toPoint();
                glass_->move(glass_->pos() + now - dragFrom_);
                dragFrom_ = now;
            } else if (event->type() == QEvent::MouseButtonRelease && e->button() == Qt::LeftButton) {
                dragging_ = false;
            }
        }
        return WidgetComponent::Input(receiver, event);
    }

    void Apply(Runtime& rt, const PropertyInfo& p, const Operands& ops) override {
        const int32_t v = ops.I(0);
        switch (p.id) {
            // Stored twice: painting uses the widget's copy, while Read leaves Color to the base
            // class.
            case P::Color: glass_->color = v; color_ = v; break;
            case P::CanvasHandle: canvasHandle_ = v; break;
            case P::Moveable: moveable_ = v != 0; break;
            case P::Transparency: glass_->transparency = v; break;
            case P::TranspColor: glass_->transpColor = v; break;
            default: WidgetComponent::Apply(rt, p, ops); return;
        }
        glass_->update();
    }

    void Read(Runtime& rt, const PropertyInfo& p, const Operands& args, ReadResult& out) override {
        switch (p.id) {
            // Zero means no handle was assigned, and the component's own handle is reported
            // instead.
            case P::CanvasHandle: out.Number(canvasHandle_ ? canvasHandle_ : handle_); break;
            case P::Moveable: out.Number(moveable_ ? 1 : 0); break;
            case P::Transparency: out.Number(glass_->transparency); break;
            case P::TranspColor: out.Number(glass_->transpColor); break;
            default: WidgetComponent::Read(rt, p, args, out); break;
        }
    }

private:
    GlassWidget* glass_;
    int32_t canvasHandle_ = 0;
    bool moveable_ = false, dragging_ = false;
    // Last mouse position of the drag, meaningful only while dragging_ is set.
    QPoint dragFrom_;
};

} // namespace

std::unique_ptr<Component> MakeGlassFrame(QtPlatform& p) { return std::make_unique<GlassFrame>(p); }

} // namespace tarn
