// Headers (class 80): a row of captioned sections the user can click and
// size. While a section is dragged OnSectionTrack reports its width with the
// track state (0 begin, 1 move, 2 end); OnSectionResize follows the drag.
#include "engine/errors.h"
#include "engine/objects/events.h"
#include "engine/objects/qt/controls.h"
#include "engine/objects/qt/owner_draw.h"

#include <QFontMetrics>
#include <QHeaderView>
#include <QMouseEvent>
#include <QStandardItemModel>

namespace tarn {

namespace {

enum TrackState : int { kTrackBegin = 0, kTrackMove = 1, kTrackEnd = 2 };

// A header whose sections the component may draw.
class HeaderView : public QHeaderView {
public:
    HeaderView() : QHeaderView(Qt::Horizontal) {}
    // Called with the painter, the section's rectangle and its logical index. A return of true
    // means the section has been drawn; false, or no function at all, leaves the section to Qt's
    // own painting.
    std::function<bool(QPainter*, const QRect&, int)> drawSection;

protected:
    void paintSection(QPainter* painter, const QRect& rect, int section) const override {
        if (!drawSection || !drawSection(painter, rect, section)) QHeaderView::paintSection(painter, rect, section);
    }
};

// Two sources feed the drag events: Input sees the left button go down and up, and the
// sectionResized connection sees the widths change in between. They meet in pressed_, tracking_
// and tracked_, so a change to one side has to keep the other in step.
class Header : public WidgetComponent, public OwnerDrawSurface, public CanvasHost {
public:
    explicit Header(QtPlatform& p)
        : WidgetComponent(p, kClsHeader, new HeaderView, 185, 25), model_(0, 0), canvas_(p, *this, &font_) {
        header_ = static_cast<HeaderView*>(widget_.data());
        // With an OnDrawSection handler the program draws the sections.
        header_->drawSection = [this](QPainter* painter, const QRect& rect, int section) {
            // An address of zero or less means the program has set no handler. Returning false
            // then makes paintSection fall back to Qt's drawing, as it does while the component is
            // not active.
            int32_t address = HandlerOf(Event::DrawSection);
            if (address <= 0 || !Active()) return false;
            const bool pressed = section == pressedSection_;
            QColor back = header_->palette().color(pressed ? QPalette::Mid : QPalette::Button);
            // The handler gets the section as argument 0, the pressed flag as 1, the rectangle as
            // 2 and the sender as 3. The background is chosen before the call, so a pressed
            // section gets the Mid colour and the others the Button colour.
            DrawItem(Rt(), painter, rect, header_->viewport()->size(), back, [&] {
                HandlerCall(Rt()).Number(0, section).Number(1, pressed ? 1 : 0).Object(2, kClsRect, 50)
                    .Sender(3, *this).Run(address);
            });
            return true;
        };
        header_->setModel(&model_);
        header_->setSectionsClickable(true);
        header_->setHighlightSections(false);
        header_->setDefaultSectionSize(50);
        // A minimum of 0 lets the user drag a section until it is closed completely.
        header_->setMinimumSectionSize(0);
        // Without stretching, the last section keeps a width of its own instead of filling the
        // rest of the control, so the widths reported for it are the ones set by the drag.
        header_->setStretchLastSection(false);
        header_->setSectionResizeMode(QHeaderView::Interactive);
        // Qt delivers a header's mouse events to its viewport and not to the header widget, so
        // that is the object to watch and the one Input compares with.
        WatchInput(header_->viewport());
        QObject::connect(header_, &QHeaderView::sectionClicked, [this](int i) { SectionEvent(Event::SectionClick, i); });
        // Qt also emits this signal when code resizes a section, as AddSections does; the pressed_
        // test keeps such changes from being reported when no button is held. A drag from 50 over
        // 53 to 60 reports width 53 with state 0 and 60 with state 1, and the release then adds 60
        // with state 2.
        QObject::connect(header_, &QHeaderView::sectionResized, [this](int i, int, int width) {
            if (!pressed_ || !Active()) return;
            tracked_ = i;
            Track(i, width, tracking_ ? kTrackMove : kTrackBegin);
            tracking_ = true;
        });
    }

    bool Input(QObject* receiver, QEvent* event) override {
        auto* e = dynamic_cast<QMouseEvent*>(event);
        if (receiver == header_->viewport() && e) {
            if (event->type() == QEvent::MouseButtonPress && e->button() == Qt::LeftButton) {
                pressed_ = true;
                // A press to the right of the last section gives -1 here, which matches no
                // section, so none is painted as pressed.
                pressedSection_ = header_->logicalIndexAt(e->position().toPoint());
                header_->viewport()->update();
            }
            if (event->type() == QEvent::MouseButtonRelease && e->button() == Qt::LeftButton) {
                pressed_ = false;
                pressedSection_ = -1;
                header_->viewport()->update();
                // Only a press that changed a width gets here; a plain click leaves tracking_
                // false and goes on to the base class below. Both flags are cleared before any
                // handler runs, and the section is copied to a local because tracked_ may change
                // meanwhile.
                if (tracking_) {
                    tracking_ = false;
                    int i = tracked_;
                    // The release ends the drag after Qt has taken it.
                    bool consumed = WidgetComponent::Input(receiver, event);
                    // The width is read only now, after the base class has had the event, so the
                    // end report carries the final size. SectionResize follows it, also when the
                    // program has no SectionTrack handler.
                    Track(i, header_->sectionSize(i), kTrackEnd);
                    SectionEvent(Event::SectionResize, i);
                    return consumed;
                }
            }
        }
        if (receiver == widget_ && event->type() == QEvent::Resize && Active()) FireEvent(Rt(), *this, Event::Resize);
        return WidgetComponent::Input(receiver, event);
    }

    Canvas& HostCanvas() override { return canvas_; }

    void Apply(Runtime& rt, const PropertyInfo& p, const Operands& ops) override {
        // The canvas gets the first look at every property; true means it has dealt with it.
        if (canvas_.Apply(rt, p, ops)) return;
        const int32_t v = ops.I(0);
        switch (p.id) {
            case P::HotTrack: hotTrack_ = v != 0; break;
            case P::Section:
                CheckIndex(v);
                model_.setHeaderData(v, Qt::Horizontal, ToQt(ops.S(1)));
                break;
            case P::AddSections: {
                int at = model_.columnCount();
                model_.insertColumn(at);
                model_.setHeaderData(at, Qt::Horizontal, ToQt(ops.S(0)));
                // The section exists only after insertColumn, so its width is set last.
                header_->resizeSection(at, 50);
                break;
            }
            case P::Clear: model_.setColumnCount(0); break;
            default: WidgetComponent::Apply(rt, p, ops); break;
        }
    }

    void Read(Runtime& rt, const PropertyInfo& p, const Operands& args, ReadResult& out) override {
        if (canvas_.Read(rt, p, args, out)) return;
        switch (p.id) {
            case P::HotTrack: out.Number(hotTrack_ ? 1 : 0); break;
            case P::SectionCount: out.Number(model_.columnCount()); break;
            case P::Section:
                CheckIndex(args.I(0));
                out.Text(FromQt(model_.headerData(args.I(0), Qt::Horizontal).toString()));
                break;
            default: WidgetComponent::Read(rt, p, args, out); break;
        }
    }

    QHeaderView* View() const { return header_; }

protected:
    QWidget* MouseSpace() const override { return header_->viewport(); }

private:
    void CheckIndex(int32_t i) const {
        // With three sections 0 to 2 pass, and with none every index raises the error, before the
        // model is touched.
        if (i < 0 || i >= model_.columnCount()) ThrowListIndex(i);
    }
    void SectionEvent(Event e, int section) {
        int32_t address = HandlerOf(e);
        if (address <= 0 || !Active()) return;
        HandlerCall(Rt()).Number(0, section).Sender(1, *this).Run(address);
    }
    void Track(int section, int width, int state) {
        int32_t address = HandlerOf(Event::SectionTrack);
        if (address <= 0 || !Active()) return;
        HandlerCall(Rt()).Number(0, section).Number(1, width).Number(2, state).Sender(3, *this).Run(address);
    }

    HeaderView* header_;
    // The view does not take ownership of the model it is given, so the model lives here as a
    // member.
    QStandardItemModel model_;
    Canvas canvas_;
    bool hotTrack_ = false, pressed_ = false, tracking_ = false;
    // -1 stands for no section in both.
    int tracked_ = -1, pressedSection_ = -1;
};

} // namespace

std::unique_ptr<Component> MakeHeader(QtPlatform& p) { return std::make_unique<Header>(p); }

} // namespace tarn
