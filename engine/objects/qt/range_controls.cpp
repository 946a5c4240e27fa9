// Scroll bars (class 54) and track bars (59): a position within a range.
// Positions are kept within the range; a minimum above the maximum is an
// error, as on the original platform.
#include "engine/errors.h"
#include "engine/objects/events.h"
#include "engine/objects/qt/controls.h"

#include <QPainter>
#include <QScrollBar>
#include <QSlider>
#include <QStyle>
#include <QStyleOptionSlider>

#include <set>

namespace tarn {

namespace {

// Scroll codes that OnScroll reports.
enum ScrollCode : int {
    kScLineUp = 0, kScLineDown = 1, kScPageUp = 2, kScPageDown = 3, kScPosition = 4, kScTrack = 5, kScTop = 6,
    kScBottom = 7, kScEndScroll = 8,
};

// Applies a range change: the new bounds must be in order, the position
// follows into the range.
void CheckRange(int32_t min, int32_t max, const char* what) {
    // Equal bounds are allowed. Callers check before they touch the widget, because Qt would not
    // complain but silently move the other bound along.
    if (min > max) ThrowError(ErrorKind::Platform, std::string(what) + " property out of range");
}

// The Qt bar holds the range, the position and the small step; only LargeChange and PageSize are
// kept beside it. A user's move travels from actionTriggered through Action and Scroll, where a
// handler may alter the target, and then reaches the value and the Change event.
class ScrollBar : public WidgetComponent {
public:
    explicit ScrollBar(QtPlatform& p) : WidgetComponent(p, kClsScrollBar, new QScrollBar(Qt::Horizontal), 121, 16) {
        bar_ = static_cast<QScrollBar*>(widget_.data());
        // The starting values are set before the signals are connected, so they raise no events.
        bar_->setRange(0, 100);
        bar_->setSingleStep(1);
        bar_->setPageStep(1);
        bar_->setFocusPolicy(Qt::StrongFocus);
        // Qt emits this for each change of the value, whether it comes from the user, from an
        // assigned Position or from a new bound that pushes the value along.
        QObject::connect(bar_, &QScrollBar::valueChanged, [this](int) {
            if (Active()) FireEvent(Rt(), *this, Event::Change);
        });
        QObject::connect(bar_, &QScrollBar::actionTriggered, [this](int action) { Action(action); });
        // The end of a drag is reported twice, first with the final position and then as the end
        // of scrolling. The answers are dropped, so a handler cannot move the bar through these
        // two calls.
        QObject::connect(bar_, &QScrollBar::sliderReleased, [this] {
            Scroll(kScPosition, bar_->sliderPosition());
            Scroll(kScEndScroll, bar_->value());
        });
    }

    void Apply(Runtime& rt, const PropertyInfo& p, const Operands& ops) override {
        const int32_t v = ops.I(0);
        switch (p.id) {
            case P::Kind: {
                Qt::Orientation o = v == 1 ? Qt::Vertical : Qt::Horizontal;
                // Width and height are swapped only on a real change of direction: 121 by 16
                // becomes 16 by 121, and assigning the same kind again must not swap them back.
                if (o != bar_->orientation()) {
                    QRect b = Bounds();
                    bar_->setOrientation(o);
                    SetBounds(b.x(), b.y(), b.height(), b.width());
                }
                break;
            }
            case P::LargeChange: largeChange_ = v; break;
            case P::SmallChange: bar_->setSingleStep(v); break;
            case P::Min:
                // Checked first, so a rejected bound leaves the bar as it was. An accepted one can
                // move the value: with position 5, a minimum of 10 makes it 10.
                CheckRange(v, bar_->maximum(), "Scrollbar");
                bar_->setMinimum(v);
                break;
            case P::Max:
                CheckRange(bar_->minimum(), v, "Scrollbar");
                bar_->setMaximum(v);
                break;
            // Values outside the range are pulled to the nearest bound without an error: in 0 to
            // 100, 250 becomes 100.
            case P::Position: bar_->setValue(std::clamp(v, bar_->minimum(), bar_->maximum())); break;
            // The thumb's size in proportion to the range.
            case P::PageSize:
                // The assigned number is kept for Read even when it is zero or negative, but then
                // the thumb keeps its earlier size.
                pageSize_ = v;
                if (v > 0) bar_->setPageStep(v);
                break;
            default: WidgetComponent::Apply(rt, p, ops); break;
        }
    }

    void Read(Runtime& rt, const PropertyInfo& p, const Operands& args, ReadResult& out) override {
        switch (p.id) {
            case P::Kind: out.Number(bar_->orientation() == Qt::Vertical ? 1 : 0); break;
            case P::LargeChange: out.Number(largeChange_); break;
            case P::SmallChange: out.Number(bar_->singleStep()); break;
            case P::Min: out.Number(bar_->minimum()); break;
            case P::Max: out.Number(bar_->maximum()); break;
            case P::Position: out.Number(bar_->value()); break;
            case P::PageSize: out.Number(pageSize_); break;
            default: WidgetComponent::Read(rt, p, args, out); break;
        }
    }

    QScrollBar* Bar() const { return bar_; }

private:
    // The user moved the bar: LargeChange for page steps (Qt's page step is
    // the thumb size), then OnScroll may change where the bar goes.
    void Action(int action) {
        // Qt has already moved the slider position for this action but not yet the value. That gap
        // lets the code below replace the target before it takes effect.
        int at = bar_->sliderPosition();
        int code;
        switch (action) {
            case QAbstractSlider::SliderSingleStepAdd: code = kScLineDown; break;
            case QAbstractSlider::SliderSingleStepSub: code = kScLineUp; break;
            // Page steps start again from the value, since Qt's proposed position used the thumb
            // size. From 40 with LargeChange 10 the target is 50, however large the thumb is.
            case QAbstractSlider::SliderPageStepAdd: code = kScPageDown; at = bar_->value() + largeChange_; break;
            case QAbstractSlider::SliderPageStepSub: code = kScPageUp; at = bar_->value() - largeChange_; break;
            case QAbstractSlider::SliderToMinimum: code = kScTop; break;
            case QAbstractSlider::SliderToMaximum: code = kScBottom; break;
            case QAbstractSlider::SliderMove: code = kScTrack; break;
            default: return;
        }
        // A page step can overshoot: 95 plus 10 gives 105, which becomes 100 in a range of 0 to
        // 100. The handler therefore sees a position within the range.
        at = std::clamp(at, bar_->minimum(), bar_->maximum());
        // Qt takes the slider position as the new value once this signal has been handled, and
        // valueChanged follows if the value differs.
        bar_->setSliderPosition(Scroll(code, at));
    }

    // OnScroll with the scroll code and the position, which the handler may
    // change; answers the position to use.
    int Scroll(int code, int position) {
        // Without a handler, or while the control is not active, the proposed position is used
        // unchanged. The same holds when the call does not complete.
        int32_t address = HandlerOf(Event::Scroll);
        if (address <= 0 || !Active()) return position;
        HandlerCall call(Rt());
        call.Number(0, code).Number(1, position).Sender(2, *this);
        if (!call.Run(address)) return position;
        double back = call.Result(1);
        // Converting a double beyond the int32 range is undefined in C++, so it is limited before
        // the cast. An answer of 3e9 becomes INT32_MAX and then the bar's maximum; 7.9 is cut to
        // 7.
        int32_t result = back >= INT32_MAX ? INT32_MAX : back <= INT32_MIN ? INT32_MIN : int32_t(back);
        return std::clamp(result, bar_->minimum(), bar_->maximum());
    }

    QScrollBar* bar_;
    int32_t largeChange_ = 1, pageSize_ = 1;
};

// A slider that paints its own selection band and tick marks. The public fields are plain data
// without setters, so whoever changes one must also ask for a repaint, as TrackBar::Apply does.
class TrackWidget : public QSlider {
public:
    uint8_t tickStyle = 1;  // 0 none, 1 automatic, 2 manual
    uint8_t tickMarks = 0;  // 0 bottom or right, 1 top or left, 2 both
    int32_t frequency = 1, selStart = 0, selEnd = 0;
    // Ticks set one by one. Duplicates collapse in the set, and ticks outside the range are kept
    // but not drawn, so they appear if the range later grows to include them.
    std::set<int32_t> ticks;

    TrackWidget() : QSlider(Qt::Horizontal) {}

protected:
    void paintEvent(QPaintEvent* e) override {
        // Qt paints the slider first, so the band and the marks lie on top of it.
        QSlider::paintEvent(e);
        QPainter p(this);
        QStyleOptionSlider o;
        initStyleOption(&o);
        QRect groove = style()->subControlRect(QStyle::CC_Slider, &o, QStyle::SC_SliderGroove, this);
        QRect handle = style()->subControlRect(QStyle::CC_Slider, &o, QStyle::SC_SliderHandle, this);
        const bool horizontal = orientation() == Qt::Horizontal;
        // The handle's centre travels the groove length less one handle length, starting half a
        // handle in. With a groove 142 wide at x 4 and a handle 12 wide, the span is 130 and the
        // offset 10, so value 5 in 0 to 10 lands at 10 + 65 = 75.
        const int span = (horizontal ? groove.width() : groove.height()) - (horizontal ? handle.width() : handle.height());
        const int offset = (horizontal ? groove.x() + handle.width() / 2 : groove.y() + handle.height() / 2);
        auto at = [&](int value) {
            return offset + QStyle::sliderPositionFromValue(minimum(), maximum(), value, span, o.upsideDown);
        };
        // The selection range as a band along the groove.
        if (selEnd > selStart) {
            p.setPen(Qt::NoPen);
            p.setBrush(palette().color(QPalette::Highlight));
            // The ends are limited to the range for drawing only: a selection from 5 to 20 in a
            // range of 0 to 10 is painted from 5 to 10.
            int a = at(std::clamp(selStart, minimum(), maximum())), b = at(std::clamp(selEnd, minimum(), maximum()));
            if (horizontal) p.drawRect(QRect(a, groove.center().y() - 1, b - a, 3));
            else p.drawRect(QRect(groove.center().x() - 1, a, 3, b - a));
        }
        // Leaves only after the band is drawn, so a selection shows even without ticks.
        if (tickStyle == 0) return;
        // Both ends get a mark in every style that draws ticks. As a set, it draws a value once
        // even when it is an end, an automatic tick and a manual one together.
        std::set<int32_t> marks{minimum(), maximum()};
        // A frequency of zero or less would never reach the maximum, hence the test, and the
        // 64-bit counter cannot overflow near INT32_MAX. Range 0 to 10 with frequency 3 adds 0, 3,
        // 6 and 9, next to the end mark at 10.
        if (tickStyle == 1 && frequency > 0)
            for (int64_t v = minimum(); v <= maximum(); v += frequency) marks.insert(int32_t(v));
        for (int32_t t : ticks)
            if (t >= minimum() && t <= maximum()) marks.insert(t);
        p.setPen(palette().color(QPalette::WindowText));
        for (int32_t v : marks) {
            int x = at(v);
            if (horizontal) {
                // The two tests are independent, so 0 draws on this side, 1 on the opposite side
                // and 2 on both.
                if (tickMarks != 1) p.drawLine(x, height() - 5, x, height() - 2);
                if (tickMarks != 0) p.drawLine(x, 1, x, 4);
            } else {
                if (tickMarks != 1) p.drawLine(width() - 5, x, width() - 2, x);
                if (tickMarks != 0) p.drawLine(1, x, 4, x);
            }
        }
    }
};

// Unlike the scroll bar, this control raises Change only for moves made outside Apply: applying_
// is above zero while a property is being set, and the valueChanged handler then stays silent.
class TrackBar : public WidgetComponent {
public:
    explicit TrackBar(QtPlatform& p) : WidgetComponent(p, kClsTrackBar, new TrackWidget, 150, 45) {
        track_ = static_cast<TrackWidget*>(widget_.data());
        track_->setRange(0, 10);
        track_->setSingleStep(1);
        track_->setPageStep(2);
        track_->setFocusPolicy(Qt::StrongFocus);
        QObject::connect(track_, &QSlider::valueChanged, [this](int) {
            if (applying_ == 0 && Active()) FireEvent(Rt(), *this, Event::Change);
        });
    }

    void Apply(Runtime& rt, const PropertyInfo& p, const Operands& ops) override {
        // The guard lowers the count on every way out, including the early return and an error
        // thrown by CheckRange; otherwise Change would stay silent for good. A count instead of a
        // flag keeps nested calls silent until the outermost one ends.
        ++applying_;
        struct Done {
            int& n;
            ~Done() { --n; }
        } done{applying_};
        const int32_t v = ops.I(0);
        switch (p.id) {
            case P::Frequency: track_->frequency = v; break;
            case P::LineSize: track_->setSingleStep(v); break;
            case P::PageSize: track_->setPageStep(v); break;
            case P::Max:
                CheckRange(track_->minimum(), v, "TrackBar");
                track_->setMaximum(v);
                break;
            case P::Min:
                CheckRange(v, track_->maximum(), "TrackBar");
                track_->setMinimum(v);
                break;
            case P::Position: track_->setValue(std::clamp(v, track_->minimum(), track_->maximum())); break;
            case P::SelEnd: track_->selEnd = v; break;
            case P::SelStart: track_->selStart = v; break;
            case P::Orientation: {
                Qt::Orientation o = v == 1 ? Qt::Vertical : Qt::Horizontal;
                // As with the scroll bar, only a real turn swaps the sides, so 150 by 45 becomes
                // 45 by 150.
                if (o != track_->orientation()) {
                    QRect b = Bounds();
                    track_->setOrientation(o);
                    SetBounds(b.x(), b.y(), b.height(), b.width());
                }
                break;
            }
            case P::TickMarks: track_->tickMarks = uint8_t(v); break;
            case P::TickStyle: track_->tickStyle = uint8_t(v); break;
            case P::SetTick: track_->ticks.insert(v); break;
            // Properties left to the base class do not touch the slider's own fields, so the
            // repaint below is skipped.
            default: WidgetComponent::Apply(rt, p, ops); return;
        }
        // Ticks and selection are plain fields that Qt does not watch, so the repaint has to be
        // requested here.
        track_->update();
    }

    // The selection ends come back as they were assigned, even outside the range, because only
    // painting limits them.
    void Read(Runtime& rt, const PropertyInfo& p, const Operands& args, ReadResult& out) override {
        switch (p.id) {
            case P::Frequency: out.Number(track_->frequency); break;
            case P::LineSize: out.Number(track_->singleStep()); break;
            case P::PageSize: out.Number(track_->pageStep()); break;
            case P::Max: out.Number(track_->maximum()); break;
            case P::Min: out.Number(track_->minimum()); break;
            case P::Position: out.Number(track_->value()); break;
            case P::SelEnd: out.Number(track_->selEnd); break;
            case P::SelStart: out.Number(track_->selStart); break;
            case P::Orientation: out.Number(track_->orientation() == Qt::Vertical ? 1 : 0); break;
            case P::TickMarks: out.Number(track_->tickMarks); break;
            case P::TickStyle: out.Number(track_->tickStyle); break;
            default: WidgetComponent::Read(rt, p, args, out); break;
        }
    }

private:
    TrackWidget* track_;
    int applying_ = 0;
};

} // namespace

// The control classes are local to this source, so these two functions are the way to create them,
// and callers see only the Component interface.
std::unique_ptr<Component> MakeScrollBar(QtPlatform& p) { return std::make_unique<ScrollBar>(p); }
std::unique_ptr<Component> MakeTrackBar(QtPlatform& p) { return std::make_unique<TrackBar>(p); }

} // namespace tarn
