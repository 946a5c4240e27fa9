// Paint boxes (class 50): a drawing surface that keeps nothing; the program
// draws it in its OnPaint handler, which runs every time it is painted.
#include "engine/objects/events.h"
#include "engine/objects/qt/canvas.h"
#include "engine/objects/qt/controls.h"
#include "engine/runtime.h"

#include <QPainter>

namespace tarn {

namespace {

// Drawing passes from the program to the screen through a buffer. The widget's paint event calls
// Paint on its component, which first lays down the colour, if one was set, and then gives the
// buffer a callback that fires the program's paint event. The canvas gets its device from the same
// buffer, and CanvasChanged tells the buffer that something was drawn. Property reads and writes
// are offered to the canvas first, and the base class gets what is left.
class PaintBoxComponent;

class PaintBoxWidget : public QWidget {
public:
    explicit PaintBoxWidget(PaintBoxComponent& owner) : owner_(owner) {}
    void paintEvent(QPaintEvent*) override;

private:
    PaintBoxComponent& owner_;
};

class PaintBoxComponent : public WidgetComponent, public CanvasSurface, public CanvasHost {
public:
    // The widget receives *this while the component is still being built; this works because its
    // constructor only stores the reference.
    explicit PaintBoxComponent(QtPlatform& p)
        : WidgetComponent(p, kClsPaintBox, new PaintBoxWidget(*this), 105, 105), buffer_(widget_),
          canvas_(p, *this, &font_) {
        canvas_.SetBrushClear(true);
    }

    QPaintDevice* CanvasDevice() override { return buffer_.Device(); }
    void CanvasChanged() override { buffer_.Drawn(); }
    QColor CanvasBackdrop() const override {
        return colorSet_ ? ColorFrom(color_) : widget_->palette().color(QPalette::Window);
    }
    Canvas& HostCanvas() override { return canvas_; }

    void Paint(QWidget* on) {
        // The temporary painter ends with this statement, so it is no longer open on the widget
        // when the buffer begins to paint there.
        if (colorSet_) QPainter(on).fillRect(on->rect(), ColorFrom(color_));
        buffer_.Paint(on, [this] {
            if (Active()) FireEvent(Rt(), *this, Event::Paint);
        });
    }

    void Apply(Runtime& rt, const PropertyInfo& p, const Operands& ops) override {
        if (canvas_.Apply(rt, p, ops)) return;
        switch (p.id) {
            case P::Color:
                // The box paints its colour under what the program draws.
                color_ = ops.I(0);
                colorSet_ = true;
                widget_->update();
                break;
            case P::CanvasHandle: break;  // the handle is the engine's
            default: WidgetComponent::Apply(rt, p, ops); break;
        }
    }

    void Read(Runtime& rt, const PropertyInfo& p, const Operands& args, ReadResult& out) override {
        if (canvas_.Read(rt, p, args, out)) return;
        WidgetComponent::Read(rt, p, args, out);
    }

protected:
    bool PlainMouse() const override { return true; }

private:
    PaintBuffer buffer_;
    Canvas canvas_;
};

// Defined after the component because the call to Paint needs the complete class.
void PaintBoxWidget::paintEvent(QPaintEvent*) { owner_.Paint(this); }

} // namespace

std::unique_ptr<Component> MakePaintBox(QtPlatform& p) { return std::make_unique<PaintBoxComponent>(p); }

} // namespace tarn
