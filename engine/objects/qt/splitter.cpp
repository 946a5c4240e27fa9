// Splitters (class 79): a bar between aligned controls. Dragging it resizes
// the control it is aligned against (the one just before it on its side),
// keeping that control and the rest of the container at least MinSize
// wide; OnMoved follows the drag.
#include "engine/objects/events.h"
#include "engine/objects/qt/controls.h"

#include <QMouseEvent>
#include <QPainter>

namespace tarn {

namespace {

class SplitterWidget : public QWidget {
public:
    bool beveled = false;

protected:
    void paintEvent(QPaintEvent*) override {
        if (!beveled) return;
        QPainter p(this);
        p.setPen(palette().color(QPalette::Light));
        p.drawRect(rect().adjusted(0, 0, -1, -1));
        p.setPen(palette().color(QPalette::Dark));
        p.drawLine(rect().bottomLeft(), rect().bottomRight());
        p.drawLine(rect().topRight(), rect().bottomRight());
    }
};

class Splitter : public WidgetComponent {
public:
    explicit Splitter(QtPlatform& p) : WidgetComponent(p, kClsSplitter, new SplitterWidget, 3, 100) {
        bar_ = static_cast<SplitterWidget*>(widget_.data());
        align_ = 3;  // against the left edge, like the control it sizes
        UpdateCursor();
    }

    bool PlainMouse() const override { return true; }

    bool Input(QObject* receiver, QEvent* event) override {
        // Only mouse events are looked at as such.
        auto* e = dynamic_cast<QMouseEvent*>(event);
        if (receiver == bar_ && enabled_ && e) {
            switch (event->type()) {
                case QEvent::MouseButtonPress:
                    if (e->button() == Qt::LeftButton) {
                        target_ = Target();
                        from_ = e->globalPosition().toPoint();
                        Start();
                    }
                    break;
                case QEvent::MouseMove:
                    if (target_) Drag(e->globalPosition().toPoint());
                    break;
                case QEvent::MouseButtonRelease:
                    if (e->button() == Qt::LeftButton && target_) {
                        bool moved = Extent(target_) != start_;
                        target_ = nullptr;
                        if (moved) FireEvent(Rt(), *this, Event::Moved);
                    }
                    break;
                default: break;
            }
        }
        return WidgetComponent::Input(receiver, event);
    }

    void Apply(Runtime& rt, const PropertyInfo& p, const Operands& ops) override {
        switch (p.id) {
            case P::Beveled: bar_->beveled = ops.I(0) != 0; bar_->update(); break;
            case P::MinSize: minSize_ = std::max(ops.I(0), 0); break;
            case P::Align:
                WidgetComponent::Apply(rt, p, ops);
                UpdateCursor();
                break;
            default: WidgetComponent::Apply(rt, p, ops); break;
        }
    }

    void Read(Runtime& rt, const PropertyInfo& p, const Operands& args, ReadResult& out) override {
        switch (p.id) {
            case P::Beveled: out.Number(bar_->beveled ? 1 : 0); break;
            case P::MinSize: out.Number(minSize_); break;
            default: WidgetComponent::Read(rt, p, args, out); break;
        }
    }

    // Moves the splitter by `delta` pixels as a drag would; answers whether
    // the control beside it changed size.
    bool MoveBy(int delta) {
        target_ = Target();
        if (!target_) return false;
        Start();
        from_ = QPoint(0, 0);
        Drag(Vertical() ? QPoint(0, delta) : QPoint(delta, 0));
        bool moved = Extent(target_) != start_;
        target_ = nullptr;
        if (moved) FireEvent(Rt(), *this, Event::Moved);
        return moved;
    }

private:
    bool Vertical() const { return align_ == 1 || align_ == 2; }
    int Extent(QWidget* w) const { return Vertical() ? w->height() : w->width(); }
    void UpdateCursor() { bar_->setCursor(Vertical() ? Qt::SplitVCursor : Qt::SplitHCursor); }

    // The control aligned on the splitter's side whose edge touches it.
    QWidget* Target() const {
        QWidget* parent = bar_->parentWidget();
        if (!parent || align_ < 1 || align_ > 4) return nullptr;
        QRect me = bar_->geometry();
        for (QObject* child : parent->children()) {
            auto* w = qobject_cast<QWidget*>(child);
            WidgetComponent* c = w ? platform_.OwnerOf(w) : nullptr;
            if (!c || c == this || c->Widget() != w || !w->isVisibleTo(parent)) continue;
            QRect r = w->geometry();
            bool touches = align_ == 3 ? r.right() + 1 == me.left() : align_ == 4 ? r.left() == me.right() + 1
                           : align_ == 1 ? r.bottom() + 1 == me.top() : r.top() == me.bottom() + 1;
            if (touches) return w;
        }
        return nullptr;
    }

    // The size at the start of a drag and the most it may grow: the control
    // that fills the rest of the container (or the free room) keeps MinSize.
    void Start() {
        if (!target_) return;
        start_ = Extent(target_);
        QWidget* parent = bar_->parentWidget();
        QRect area = parent->contentsRect();
        int slack = (Vertical() ? area.height() : area.width()) - start_ - Extent(bar_);
        for (QObject* child : parent->children()) {
            auto* w = qobject_cast<QWidget*>(child);
            WidgetComponent* c = w ? platform_.OwnerOf(w) : nullptr;
            if (c && c->Widget() == w && c->AlignKind() == 5 && w->isVisibleTo(parent)) slack = Extent(w);
        }
        most_ = std::max(start_ + slack - minSize_, minSize_);
    }

    void Drag(QPoint now) {
        QPoint d = now - from_;
        int delta = Vertical() ? d.y() : d.x();
        if (align_ == 4 || align_ == 2) delta = -delta;  // the control lies after the splitter
        QWidget* parent = bar_->parentWidget();
        int wanted = std::clamp(start_ + delta, minSize_, most_);
        QRect r = target_->geometry();
        if (Vertical()) r.setHeight(wanted);
        else r.setWidth(wanted);
        target_->setGeometry(r);
        Realign(platform_, parent);
    }

    SplitterWidget* bar_;
    int32_t minSize_ = 30;
    QPointer<QWidget> target_;
    QPoint from_;
    int start_ = 0, most_ = 0;
};

} // namespace

std::unique_ptr<Component> MakeSplitter(QtPlatform& p) { return std::make_unique<Splitter>(p); }

} // namespace tarn
