// Scroll boxes (class 70): a container larger than its window, with a
// horizontal and a vertical scroll bar of six settings each (increment,
// margin, position, range, tracking, visible).
#include "engine/objects/events.h"
#include "engine/objects/qt/controls.h"

#include <QResizeEvent>
#include <QScrollArea>
#include <QScrollBar>

namespace tarn {

namespace {

// The settings of one bar that the QScrollBar does not hold. The increment is kept in the bar
// itself, and the position in horzPos_ and vertPos_.
struct BarSettings {
    int32_t margin = 0, range = 0;
    bool tracking = false, visible = true;
};

// The QScrollArea is the window, and inner_ is the larger surface that moves beneath it. Resize
// gives inner_ its size, and Qt derives the range of both bars from that. The position exists
// twice, in the bar and in horzPos_ or vertPos_, so that it survives while the box is hidden.
class ScrollBox : public WidgetComponent {
public:
    explicit ScrollBox(QtPlatform& p) : WidgetComponent(p, kClsScrollBox, new QScrollArea, 185, 41) {
        area_ = static_cast<QScrollArea*>(widget_.data());
        inner_ = new QWidget;
        // The scroll area takes ownership of inner_, so nothing here deletes it.
        area_->setWidget(inner_);
        // Otherwise the scroll area would set the size of inner_ itself and override what Resize
        // works out.
        area_->setWidgetResizable(false);
        WatchInput(inner_);
        WatchInput(area_->viewport());
        Resize();
        QObject::connect(area_->horizontalScrollBar(), &QScrollBar::valueChanged, [this](int v) {
            // A hidden area may move its bars while their ranges are not yet settled. Such changes
            // are ignored so that they do not overwrite the position that was asked for.
            if (area_->isVisible()) horzPos_ = v;
        });
        QObject::connect(area_->verticalScrollBar(), &QScrollBar::valueChanged, [this](int v) {
            if (area_->isVisible()) vertPos_ = v;
        });
    }

    // The handlers capture this and write to its members, so they are cut off before those members
    // go. The call removes every connection from the bars, Qt's own to the scroll area included,
    // so it suits only the end of the object's life.
    ~ScrollBox() override {
        QObject::disconnect(area_->horizontalScrollBar(), nullptr, nullptr, nullptr);
        QObject::disconnect(area_->verticalScrollBar(), nullptr, nullptr, nullptr);
    }

    // Resize measures the children of inner_, so controls must be placed there to count towards
    // the scrolled area and to move with it.
    QWidget* Container() override { return inner_; }
    bool PlainMouse() const override { return true; }

    bool Input(QObject* receiver, QEvent* event) override {
        // Controls placed or moved inside widen the scrolled area.
        if (receiver == area_->viewport() && event->type() == QEvent::Paint) Resize();
        // The call is queued so that it runs after the show event has been handled, when the bars
        // can take the stored positions. With area_ as its context, it is dropped if the area is
        // destroyed first.
        if (receiver == widget_ && event->type() == QEvent::Show)
            QMetaObject::invokeMethod(area_, [this] {
                Resize();
                area_->horizontalScrollBar()->setValue(horzPos_);
                area_->verticalScrollBar()->setValue(vertPos_);
            }, Qt::QueuedConnection);
        if (receiver == widget_ && event->type() == QEvent::Resize) {
            // The extent is brought up to date even when the box is not active; only the event
            // depends on that.
            Resize();
            if (Active()) FireEvent(Rt(), *this, Event::Resize);
        }
        return WidgetComponent::Input(receiver, event);
    }

    void Apply(Runtime& rt, const PropertyInfo& p, const Operands& ops) override {
        const int32_t v = ops.I(0);
        switch (p.id) {
            case P::HorzIncrement: area_->horizontalScrollBar()->setSingleStep(v); break;
            case P::VertIncrement: area_->verticalScrollBar()->setSingleStep(v); break;
            // A margin is only stored here. It counts from the next Resize, which a repaint of the
            // viewport also triggers.
            case P::HorzMargin: horz_.margin = v; break;
            case P::VertMargin: vert_.margin = v; break;
            // The flag selects the axis: false is horizontal, true is vertical.
            case P::HorzPosition: SetPosition(false, v); break;
            case P::VertPosition: SetPosition(true, v); break;
            // A negative range counts as 0, which leaves the extent to the controls and the
            // window.
            case P::HorzRange: horz_.range = std::max(v, 0); Resize(); break;
            case P::VertRange: vert_.range = std::max(v, 0); Resize(); break;
            case P::HorzTracking: horz_.tracking = v != 0; break;
            case P::VertTracking: vert_.tracking = v != 0; break;
            case P::HorzVisible:
                horz_.visible = v != 0;
                // A visible bar still appears only when there is something to scroll. Hiding it
                // removes just the bar; SetPosition can still scroll.
                area_->setHorizontalScrollBarPolicy(horz_.visible ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
                break;
            case P::VertVisible:
                vert_.visible = v != 0;
                area_->setVerticalScrollBarPolicy(vert_.visible ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
                break;
            case P::BorderStyle:
                borderStyle_ = uint8_t(v);
                area_->setFrameShape(v ? QFrame::StyledPanel : QFrame::NoFrame);
                break;
            case P::Caption: caption_ = ops.S(0); break;
            default: WidgetComponent::Apply(rt, p, ops); break;
        }
    }

    void Read(Runtime& rt, const PropertyInfo& p, const Operands& args, ReadResult& out) override {
        switch (p.id) {
            case P::HorzIncrement: out.Number(area_->horizontalScrollBar()->singleStep()); break;
            case P::VertIncrement: out.Number(area_->verticalScrollBar()->singleStep()); break;
            case P::HorzMargin: out.Number(horz_.margin); break;
            case P::VertMargin: out.Number(vert_.margin); break;
            case P::HorzPosition: out.Number(Position(false)); break;
            case P::VertPosition: out.Number(Position(true)); break;
            case P::HorzRange: out.Number(horz_.range); break;
            case P::VertRange: out.Number(vert_.range); break;
            case P::HorzTracking: out.Number(horz_.tracking ? 1 : 0); break;
            case P::VertTracking: out.Number(vert_.tracking ? 1 : 0); break;
            case P::HorzVisible: out.Number(horz_.visible ? 1 : 0); break;
            case P::VertVisible: out.Number(vert_.visible ? 1 : 0); break;
            case P::BorderStyle: out.Number(borderStyle_); break;
            case P::Caption: out.Text(caption_); break;
            default: WidgetComponent::Read(rt, p, args, out); break;
        }
    }

protected:
    // The viewport stays in place while inner_ shifts with scrolling.
    QWidget* MouseSpace() const override { return area_->viewport(); }

private:
    // Positions run from 0 to the scrolled extent less the window. A hidden
    // scroll box has not laid out its bars yet, so it keeps the position.
    int MaxPosition(bool vertical) const {
        QSize view = area_->viewport()->size();
        // With inner_ 500 wide and a viewport of 300 the last position is 200. If everything fits,
        // it is 0.
        return std::max(vertical ? inner_->height() - view.height() : inner_->width() - view.width(), 0);
    }
    void SetPosition(bool vertical, int32_t v) {
        // The limit depends on the size of inner_, so that has to be current before the value is
        // clamped. With a range of 1000 and a viewport of 300, asking for 900 gives 700.
        Resize();
        int at = std::clamp(v, 0, MaxPosition(vertical));
        (vertical ? vertPos_ : horzPos_) = at;
        (vertical ? area_->verticalScrollBar() : area_->horizontalScrollBar())->setValue(at);
    }
    int Position(bool vertical) const {
        // While the box is visible the bar is the authority. While it is hidden the stored value
        // is used, lowered if the extent has shrunk since it was set.
        if (area_->isVisible()) return (vertical ? area_->verticalScrollBar() : area_->horizontalScrollBar())->value();
        return std::min(vertical ? vertPos_ : horzPos_, MaxPosition(vertical));
    }

    // The scrolled area covers the ranges, the controls inside and the
    // window, whichever reaches furthest.
    void Resize() {
        QSize view = area_->viewport()->size();
        // Hidden children are not counted by childrenRect.
        QRect children = inner_->childrenRect();
        // QRect::right() is the last pixel inside, hence the + 1: a control at 10 with width 50
        // has right() 59, and with a margin of 5 it needs 65. Without children right() is -1,
        // leaving just the margin.
        int w = std::max({horz_.range, view.width(), children.right() + 1 + horz_.margin});
        int h = std::max({vert_.range, view.height(), children.bottom() + 1 + vert_.margin});
        inner_->resize(w, h);
    }

    QScrollArea* area_;
    QWidget* inner_;
    BarSettings horz_, vert_;
    // Last known positions, restored when the box is shown.
    int horzPos_ = 0, vertPos_ = 0;
    std::string caption_;
    uint8_t borderStyle_ = 1;
};

} // namespace

std::unique_ptr<Component> MakeScrollBox(QtPlatform& p) { return std::make_unique<ScrollBox>(p); }

} // namespace tarn
