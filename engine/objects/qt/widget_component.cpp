/*
 * Joins one QWidget to one engine component: property statements change the widget, and the
 * widget's events become engine events. Qt events pass through a filter into Input, but only after
 * Activate, and Input fires the handlers and decides whether the widget still sees the event.
 * Apply and Read serve the shared properties, with overridable hooks for text, bounds and colour
 * role. Size, visibility, alignment and parent changes lead to Realign, which lays out a
 * container's children by looking up their components in the platform's register. The component
 * deletes its widget, yet copes with Qt having deleted it first.
 */
#include "engine/objects/qt/widget_component.h"

#include "engine/objects/events.h"
#include "engine/objects/object_layer.h"
#include "engine/objects/qt/controls.h"
#include "engine/runtime.h"

#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMouseEvent>

#include <algorithm>

namespace tarn {

namespace {

// Hands a widget's events to its component.
class InputFilter : public QObject {
public:
    explicit InputFilter(WidgetComponent& owner, QObject* parent) : QObject(parent), owner_(owner) {}
    // Answering true keeps the event from the widget. Before Activate the answer is false, so Qt
    // handles the event as if there were no filter.
    bool eventFilter(QObject* receiver, QEvent* event) override {
        return owner_.Active() && owner_.Input(receiver, event);
    }

private:
    WidgetComponent& owner_;
};

// Other buttons give -1, which makes Input skip the event's handlers.
int MouseButtonNumber(Qt::MouseButton b) {
    switch (b) {
        case Qt::LeftButton: return 0;
        case Qt::RightButton: return 1;
        case Qt::MiddleButton: return 2;
        default: return -1;
    }
}

// The tool tip shows the part before the first bar: "Save|Saves the file" gives "Save". FireHint
// gets the whole text.
std::string ShortHint(const std::string& hint) {
    size_t bar = hint.find('|');
    return bar == std::string::npos ? hint : hint.substr(0, bar);
}

} // namespace

WidgetComponent::WidgetComponent(QtPlatform& platform, uint8_t cls, QWidget* widget, int width, int height)
    : Component(cls), platform_(platform), widget_(widget), handle_(platform.NewHandle(this)),
      color_(int32_t(0x8000000F)) {
    // The component deletes the widget itself, so closing must not do so.
    widget->setAttribute(Qt::WA_DeleteOnClose, false);
    widget->resize(width, height);
    // Without a parent a shown widget would be a window of its own. SetParent shows it once it has
    // a container.
    widget->hide();
    platform.Register(widget, this);
    filter_ = new InputFilter(*this, widget);
    widget->installEventFilter(filter_);
}

WidgetComponent::~WidgetComponent() {
    // The QPointer is null if Qt has already deleted the widget, for example along with its parent
    // widget.
    if (widget_) {
        // Nothing the widget does while it goes may reach this object.
        QObject::disconnect(widget_, nullptr, nullptr, nullptr);
        delete filter_.data();  // also stops watching the inner widgets
        platform_.Unregister(widget_);
        // Takes its Qt children along, which may be widgets of other components. Their QPointers
        // turn null, so their destructors skip this block.
        delete widget_.data();
    }
}

// Registering the inner widget makes OwnerOf answer this component for it too. That is why Realign
// and ApplyTabOrder compare with Widget() before they count a child.
void WidgetComponent::WatchInput(QWidget* inner) {
    inner->installEventFilter(filter_);
    platform_.Register(inner, this);
}

void WidgetComponent::ShowNow() {
    if (widget_ && widget_->isVisible()) widget_->repaint();
}

void WidgetComponent::SetText(const std::string&) {}
std::string WidgetComponent::Text() const { return {}; }

void WidgetComponent::SetBounds(int left, int top, int width, int height) {
    // Negative sizes become 0; the position may be negative.
    widget_->setGeometry(left, top, std::max(width, 0), std::max(height, 0));
}

QRect WidgetComponent::Bounds() const { return widget_->geometry(); }

void WidgetComponent::Bound(Runtime&, Event e) {
    // Qt reports moves without a pressed button only while tracking is on, so it is switched on
    // when a handler needs it.
    if (e == Event::MouseMove) widget_->setMouseTracking(true);
}

void WidgetComponent::FontChanged() {
    widget_->setFont(FontFrom(font_));
    QPalette pal = widget_->palette();
    QColor text = ColorFrom(font_.color);
    // Widgets draw their text with different roles, so the font colour goes into all three.
    pal.setColor(QPalette::WindowText, text);
    pal.setColor(QPalette::Text, text);
    pal.setColor(QPalette::ButtonText, text);
    widget_->setPalette(pal);
}

void WidgetComponent::SetParent(Component* parent) {
    auto* owner = dynamic_cast<WidgetComponent*>(parent);
    QWidget* container = owner ? owner->Container() : nullptr;
    if (!container || owner == this) return;  // not a container: the parent stays
    QWidget* old = widget_->parentWidget();
    // Qt's setParent moves the widget to 0,0 and hides it, so the geometry is saved first and both
    // are restored afterwards.
    QRect bounds = widget_->geometry();
    widget_->setParent(container);
    widget_->setGeometry(bounds);
    widget_->setVisible(visible_);
    // The former container closes the gap before the new one makes room.
    if (old && old != container) Realign(platform_, old);
    Realign(platform_, container);
    // A negative order puts the control last among its new siblings.
    ApplyTabOrder(-1);
}

void WidgetComponent::RealignParent() {
    if (QWidget* parent = widget_->parentWidget(); parent && !widget_->isWindow()) Realign(platform_, parent);
}

// Each aligned control takes a strip from the rectangle left by those before it. In a 200 by 100
// area, a top control 20 high and a left one 50 wide leave 150 by 80 at 50,20 for the client
// control.
void WidgetComponent::Realign(QtPlatform& platform, QWidget* container) {
    if (!container) return;
    QRect r = container->contentsRect();
    std::vector<WidgetComponent*> aligned;
    for (QObject* child : container->children()) {
        auto* w = qobject_cast<QWidget*>(child);
        WidgetComponent* c = w ? platform.OwnerOf(w) : nullptr;
        // Tests the Visible property, not Qt's state, so the layout also works while the window is
        // still hidden.
        if (c && c->Widget() == w && c->align_ >= 1 && c->align_ <= 5 && c->visible_) aligned.push_back(c);
    }
    // Top, bottom, left and right edges first, then the client area.
    for (uint8_t kind = 1; kind <= 5; ++kind) {
        // Controls of the same kind stack in child order, the first one nearest the edge.
        for (WidgetComponent* c : aligned) {
            if (c->align_ != kind) continue;
            QWidget* w = c->Widget();
            switch (kind) {
                case 1:
                    w->setGeometry(r.left(), r.top(), r.width(), w->height());
                    r.setTop(r.top() + w->height());
                    break;
                case 2:
                    // QRect's bottom is the last row inside, hence the 1: in a height of 100 a
                    // control 20 high starts at 99 + 1 - 20 = 80, and the rest ends at 79. The
                    // right edge works alike.
                    w->setGeometry(r.left(), r.bottom() + 1 - w->height(), r.width(), w->height());
                    r.setBottom(r.bottom() - w->height());
                    break;
                case 3:
                    w->setGeometry(r.left(), r.top(), w->width(), r.height());
                    r.setLeft(r.left() + w->width());
                    break;
                case 4:
                    w->setGeometry(r.right() + 1 - w->width(), r.top(), w->width(), r.height());
                    r.setRight(r.right() - w->width());
                    break;
                // The rectangle does not shrink here, so several client controls cover the same
                // area.
                default: w->setGeometry(r); break;
            }
        }
    }
}

void WidgetComponent::ApplyTabOrder(int32_t order) {
    QWidget* parent = widget_->parentWidget();
    if (!parent || widget_->isWindow()) {
        // With no siblings to sort among, the number is just stored, and a negative one changes
        // nothing.
        if (order >= 0) tabOrder_ = order;
        return;
    }
    std::vector<WidgetComponent*> siblings;
    for (QObject* child : parent->children()) {
        auto* w = qobject_cast<QWidget*>(child);
        WidgetComponent* c = w ? platform_.OwnerOf(w) : nullptr;
        if (c && c != this && c->Widget() == w) siblings.push_back(c);
    }
    // Siblings with equal numbers keep their child order.
    std::stable_sort(siblings.begin(), siblings.end(),
                     [](WidgetComponent* a, WidgetComponent* b) { return a->tabOrder_ < b->tabOrder_; });
    // Counted among the others, without this control. With A, B, C at 0, 1, 2, setting C to 0
    // gives C, A, B. A negative or too large order means the end.
    size_t at = order < 0 || size_t(order) > siblings.size() ? siblings.size() : size_t(order);
    siblings.insert(siblings.begin() + std::ptrdiff_t(at), this);
    // Renumbering from 0 leaves no gaps or duplicates for the next call.
    for (size_t i = 0; i < siblings.size(); ++i) siblings[i]->tabOrder_ = int32_t(i);
    // Qt links two widgets at a time, so the pairs must go from first to last to form one chain.
    for (size_t i = 1; i < siblings.size(); ++i)
        QWidget::setTabOrder(siblings[i - 1]->Widget(), siblings[i]->Widget());
}

int32_t WidgetComponent::WindowMessage(int32_t message, int32_t, int32_t) {
    // Counts the bytes of the string, not its characters.
    if (message == kWmGetTextLength) return int32_t(Text().size());
    return 0;
}

// Mouse cases break to the common answer at the end; the others return their own. Handlers run
// before the widget handles the event.
bool WidgetComponent::Input(QObject* receiver, QEvent* event) {
    Runtime& rt = Rt();
    auto* from = qobject_cast<QWidget*>(receiver);
    QWidget* space = MouseSpace();
    // Qt gives positions relative to the receiver. A press at 5,3 on an inner widget placed at
    // 0,169 is reported as 5,172.
    auto local = [&](QPointF p) {
        QPoint at = p.toPoint();
        return from && from != space && space->isAncestorOf(from) ? from->mapTo(space, at) : at;
    };
    switch (event->type()) {
        case QEvent::MouseButtonPress:
        // Qt sends a double click in place of the second press, so MouseDown has to fire for it as
        // well, ahead of DblClick.
        case QEvent::MouseButtonDblClick: {
            auto* e = static_cast<QMouseEvent*>(event);
            int button = MouseButtonNumber(e->button());
            if (button < 0) break;
            QPoint at = local(e->position());
            if (button == 0) pressed_ = true;
            FireMouseDown(rt, *this, button, at.x(), at.y(), ShiftCode(e->modifiers()));
            if (event->type() == QEvent::MouseButtonDblClick && button == 0) FireEvent(rt, *this, Event::DblClick);
            break;
        }
        case QEvent::MouseButtonRelease: {
            auto* e = static_cast<QMouseEvent*>(event);
            int button = MouseButtonNumber(e->button());
            if (button < 0) break;
            QPoint at = local(e->position());
            // Click comes before MouseUp and needs both the press and the release inside. Controls
            // without PlainMouse get no Click from here.
            if (button == 0 && pressed_ && space->rect().contains(at) && PlainMouse())
                FireEvent(rt, *this, Event::Click);
            // Cleared after a release outside too, so an abandoned press cannot complete a later
            // click.
            if (button == 0) pressed_ = false;
            FireMouseUp(rt, *this, button, at.x(), at.y(), ShiftCode(e->modifiers()));
            break;
        }
        case QEvent::MouseMove: {
            auto* e = static_cast<QMouseEvent*>(event);
            QPoint at = local(e->position());
            FireMouseMove(rt, *this, at.x(), at.y(), ShiftCode(e->modifiers()));
            break;
        }
        case QEvent::KeyPress: {
            auto* e = static_cast<QKeyEvent*>(event);
            FireKey(rt, *this, Event::KeyDown, VirtualKey(*e), ShiftCode(e->modifiers()));
            QString text = e->text();
            // KeyPress takes the first character, and only if its code is below 256. The answer is
            // false, so the widget still handles the key.
            if (!text.isEmpty() && text.at(0).unicode() < 256) FireKeyPress(rt, *this, text.at(0).unicode());
            return false;
        }
        case QEvent::KeyRelease: {
            auto* e = static_cast<QKeyEvent*>(event);
            // A held key repeats KeyDown, but KeyUp fires only at the real release.
            if (!e->isAutoRepeat()) FireKey(rt, *this, Event::KeyUp, VirtualKey(*e), ShiftCode(e->modifiers()));
            return false;
        }
        case QEvent::Enter:
            // Does not depend on ShowHint, which governs the tool tip alone.
            if (!hint_.empty()) FireHint(rt, hint_);
            return false;
        case QEvent::Leave:
            if (!hint_.empty()) FireHint(rt, "");
            return false;
        case QEvent::ContextMenu:
            // The cast gives null when no popup menu is set, and the event then goes on to the
            // widget.
            if (auto* popup = dynamic_cast<PopupAccess*>(popup_)) {
                popup->PopupAt(static_cast<QContextMenuEvent*>(event)->globalPos());
                return true;
            }
            return false;
        case QEvent::Resize:
            if (from && from == Container()) Realign(platform_, from);
            return false;
        default: return false;
    }
    // Plain controls keep their mouse events from reaching their parent.
    return PlainMouse() && (from == widget_ || from == space);
}

void WidgetComponent::Apply(Runtime& rt, const PropertyInfo& p, const Operands& ops) {
    // Each geometry property changes one value and passes the other three on from here.
    QRect b = Bounds();
    switch (p.id) {
        case P::Caption:
        case P::Text: SetText(ops.S(0)); break;
        case P::Left: SetBounds(ops.I(0), b.y(), b.width(), b.height()); break;
        case P::Top: SetBounds(b.x(), ops.I(0), b.width(), b.height()); break;
        case P::Width:
        case P::ClientWidth:
            SetBounds(b.x(), b.y(), ops.I(0), b.height());
            // An aligned control's size decides how much room its siblings get.
            RealignParent();
            break;
        case P::Height:
        case P::ClientHeight:
            SetBounds(b.x(), b.y(), b.width(), ops.I(0));
            RealignParent();
            break;
        case P::Parent: SetParent(ops.obj.object); break;
        case P::Enabled:
            // Kept apart from Qt's state, which is also false under a disabled parent, so Read
            // returns what was set.
            enabled_ = ops.I(0) != 0;
            widget_->setEnabled(enabled_);
            break;
        case P::Visible:
            visible_ = ops.I(0) != 0;
            // A control without a parent just remembers the value, since showing it would open a
            // window; SetParent applies it later.
            if (widget_->parentWidget() && !widget_->isWindow()) widget_->setVisible(visible_);
            RealignParent();
            break;
        case P::ShowHint:
            showHint_ = ops.I(0) != 0;
            // ShowHint and Hint both rebuild the tool tip, so they may be set in either order.
            widget_->setToolTip(showHint_ ? ToQt(ShortHint(hint_)) : QString());
            break;
        case P::Hint:
            hint_ = ops.S(0);
            widget_->setToolTip(showHint_ ? ToQt(ShortHint(hint_)) : QString());
            break;
        case P::Color: {
            color_ = ops.I(0);
            colorSet_ = true;
            QPalette pal = widget_->palette();
            pal.setColor(ColorRole(), ColorFrom(color_));
            widget_->setPalette(pal);
            // Qt does not fill a child's background with the Window role unless this is on.
            if (ColorRole() == QPalette::Window) widget_->setAutoFillBackground(true);
            widget_->update();
            break;
        }
        case P::Cursor:
            cursor_ = ops.I(0);
            if (cursor_ == 0) widget_->unsetCursor();
            else widget_->setCursor(CursorShapeFor(cursor_));
            break;
        case P::Align:
            // Realign ignores kinds outside 1 to 5, so such a control keeps its place.
            align_ = uint8_t(ops.I(0));
            RealignParent();
            break;
        case P::TabOrder: ApplyTabOrder(ops.I(0)); break;
        case P::PopupMenu:
            // Any other object leaves the former menu in place.
            if (ops.obj.object && ops.obj.cls == kClsPopupMenu) popup_ = ops.obj.object;
            break;
        case P::Repaint:
        case P::Refresh: widget_->repaint(); break;
        default: Component::Apply(rt, p, ops); break;
    }
}

void WidgetComponent::Read(Runtime& rt, const PropertyInfo& p, const Operands& args, ReadResult& out) {
    QRect b = Bounds();
    switch (p.id) {
        case P::Caption:
        case P::Text: out.Text(Text()); break;
        case P::Left: out.Number(b.x()); break;
        case P::Top: out.Number(b.y()); break;
        case P::Width: out.Number(b.width()); break;
        case P::Height: out.Number(b.height()); break;
        // Measured without the margins: a tab control 289 wide answers 285.
        case P::ClientWidth: out.Number(widget_->contentsRect().width()); break;
        case P::ClientHeight: out.Number(widget_->contentsRect().height()); break;
        case P::Enabled: out.Number(enabled_ ? 1 : 0); break;
        case P::Visible: out.Number(visible_ ? 1 : 0); break;
        case P::ShowHint: out.Number(showHint_ ? 1 : 0); break;
        case P::Hint: out.Text(hint_); break;
        case P::Color: out.Number(color_); break;
        case P::Cursor: out.Number(cursor_); break;
        case P::Align: out.Number(align_); break;
        case P::TabOrder: out.Number(tabOrder_); break;
        case P::Handle:
        case P::CanvasHandle: out.Number(handle_); break;
        default: Component::Read(rt, p, args, out); break;
    }
}

} // namespace tarn
