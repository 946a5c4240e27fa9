// Flat buttons (class 51) and oval buttons (64): buttons that can stay down.
// With GroupIndex 0 a button only clicks; with a GroupIndex above 0 it
// stays down when clicked and raises the other buttons of its class, parent
// and group; AllowAllUp lets a click raise the button that is down.
#include "engine/errors.h"
#include "engine/not_available.h"
#include "engine/objects/events.h"
#include "engine/objects/qt/controls.h"

#include <QAbstractButton>
#include <QFile>
#include <QIcon>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QStyleOptionButton>

namespace tarn {

namespace {

// Draws and runs push buttons that can stay pressed, alone or as a group in which one press raises
// the others. The widget paints itself and decides which points count as hits; the component owns
// the behaviour and writes its settings straight into the widget's public fields, then asks for a
// repaint. Mouse clicks and the click window message both end in Click, which settles the down
// state before the program's event fires. A drag runs a nested wait inside DragMove, and Input
// feeds that wait by moving the button and ending it on release.
class SpeedButtonWidget : public QAbstractButton {
public:
    // latched is the lasting down state that SetDown keeps for grouped buttons. It is separate
    // from Qt's isDown(), which holds only while the button is being pressed.
    bool oval = false, flat = false, latched = false, transparent = false;
    uint8_t layout = 0;  // glyph 0 left, 1 right, 2 top, 3 bottom
    int32_t spacing = 4;
    // Kept as the program's own colour numbers, so that Read gives back exactly what was set;
    // ColorFrom turns them into a QColor at paint time.
    int32_t color = int32_t(0x8000000F), highlight = int32_t(0x80000014), shadow = int32_t(0x80000010);

    // Painting asks this, so a pressed button and a latched one look alike. The Down property
    // reads latched alone and stays 0 during a mere press.
    bool Sunken() const { return latched || isDown(); }

protected:
    // An oval button reacts only inside its ellipse: a press in a corner of the bounding rectangle
    // is no hit and so leads to no click.
    bool hitButton(const QPoint& at) const override {
        if (!oval) return QAbstractButton::hitButton(at);
        QPainterPath shape;
        shape.addEllipse(QRectF(rect()));
        return shape.contains(at);
    }
    // Repaints on entry, and again on leaving, because a flat button shows its bevel only while
    // the mouse is over it or it is down.
    void enterEvent(QEnterEvent* e) override {
        QAbstractButton::enterEvent(e);
        update();
    }
    void leaveEvent(QEvent* e) override {
        QAbstractButton::leaveEvent(e);
        update();
    }

    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        QRect r = rect();
        if (oval) {
            p.setRenderHint(QPainter::Antialiasing);
            // Drawn one pixel inside the widget, because the two pixel pen below is centred on the
            // outline and would otherwise be cut off at the edges.
            QRectF e = QRectF(r).adjusted(1, 1, -1, -1);
            if (!transparent) {
                p.setPen(Qt::NoPen);
                p.setBrush(ColorFrom(color));
                p.drawEllipse(e);
            }
            // Light from the top left: swapped while the button is down.
            QColor light = ColorFrom(Sunken() ? shadow : highlight), dark = ColorFrom(Sunken() ? highlight : shadow);
            p.setBrush(Qt::NoBrush);
            p.setPen(QPen(light, 2));
            // Qt counts arc angles in sixteenths of a degree, counterclockwise from three o'clock.
            // This arc runs from 45 to 225 degrees, the upper left half; the next one covers the
            // lower right half from 225 on.
            p.drawArc(e, 45 * 16, 180 * 16);
            p.setPen(QPen(dark, 2));
            p.drawArc(e, 225 * 16, 180 * 16);
        } else if (Sunken() || !flat || underMouse()) {
            QStyleOptionButton o;
            o.initFrom(this);
            o.state |= Sunken() ? QStyle::State_Sunken : QStyle::State_Raised;
            if (Sunken()) o.state |= QStyle::State_On;
            style()->drawControl(QStyle::CE_PushButtonBevel, &o, &p, this);
        }
        // Glyph and caption, moved one pixel while down.
        QRect inner = r.adjusted(3, 3, -3, -3).translated(Sunken() ? QPoint(1, 1) : QPoint());
        p.setPen(palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::ButtonText));
        QPixmap glyph = icon().isNull() ? QPixmap() : icon().pixmap(iconSize(), isEnabled() ? QIcon::Normal : QIcon::Disabled);
        QSize textSize = fontMetrics().size(Qt::TextShowMnemonic, text());
        // Without a glyph the caption is simply centred, and the layout and spacing below play no
        // part.
        if (glyph.isNull()) {
            p.drawText(inner, Qt::AlignCenter | Qt::TextShowMnemonic, text());
            return;
        }
        const bool vertical = layout >= 2;
        // The spacing only separates glyph from caption, so a button without a caption keeps its
        // glyph centred.
        const int gap = text().isEmpty() ? 0 : spacing;
        QSize gs = glyph.deviceIndependentSize().toSize();
        int w = vertical ? std::max(gs.width(), textSize.width()) : gs.width() + gap + textSize.width();
        int h = vertical ? gs.height() + gap + textSize.height() : std::max(gs.height(), textSize.height());
        // The box encloses glyph, gap and caption and is centred as one. With a 16x16 glyph, a
        // 40x14 caption, spacing 4 and layout 0 it is 60 wide and 16 high; centred on x 50 it
        // starts at 20, the glyph takes 20 to 35 and the caption 40 to 79.
        QRect box(inner.center().x() - w / 2, inner.center().y() - h / 2, w, h);
        QRect g, t;
        switch (layout) {
            // QRect::right() and bottom() name the last pixel inside the rectangle, hence the + 1
            // wherever a part is placed against the far edge.
            case 1: g = QRect(box.right() + 1 - gs.width(), box.y(), gs.width(), h); t = QRect(box.x(), box.y(), textSize.width(), h); break;
            case 2: g = QRect(box.x(), box.y(), w, gs.height()); t = QRect(box.x(), box.bottom() + 1 - textSize.height(), w, textSize.height()); break;
            case 3: g = QRect(box.x(), box.bottom() + 1 - gs.height(), w, gs.height()); t = QRect(box.x(), box.y(), w, textSize.height()); break;
            default: g = QRect(box.x(), box.y(), gs.width(), h); t = QRect(box.right() + 1 - textSize.width(), box.y(), textSize.width(), h); break;
        }
        // The glyph's slot can be larger than the glyph, for example when the caption is taller or
        // wider, so the pixmap is centred in it at its own size instead of being stretched.
        p.drawPixmap(QRect(QPoint(g.center().x() - gs.width() / 2, g.center().y() - gs.height() / 2), gs), glyph);
        p.drawText(t, Qt::AlignCenter | Qt::TextShowMnemonic, text());
    }
};

class SpeedButton : public WidgetComponent {
public:
    SpeedButton(QtPlatform& p, uint8_t cls) : WidgetComponent(p, cls, new SpeedButtonWidget, 25, 25) {
        button_ = static_cast<SpeedButtonWidget*>(widget_.data());
        button_->oval = cls == kClsOvalButton;
        // Clicking the button leaves the keyboard focus with the control that has it.
        button_->setFocusPolicy(Qt::NoFocus);
        button_->setIconSize(QSize(16, 16));
        QObject::connect(button_, &QAbstractButton::clicked, [this] { Click(); });
    }

    bool Input(QObject* receiver, QEvent* event) override {
        // During a drag, moves and the release are consumed here and do not reach the base class.
        // The type test comes first because it is what makes the cast to QMouseEvent valid.
        if (dragging_ && (event->type() == QEvent::MouseMove || event->type() == QEvent::MouseButtonRelease)) {
            auto* e = static_cast<QMouseEvent*>(event);
            if (event->type() == QEvent::MouseMove) {
                QPoint now = e->globalPosition().toPoint();
                // Each move adds only the step since the last one: from (100,100) to (103,98)
                // shifts the button by 3 and -2. Global positions are used because local ones
                // would change as the button itself moves.
                button_->move(button_->pos() + now - dragFrom_);
                dragFrom_ = now;
            } else {
                dragging_ = false;
                button_->releaseMouse();
                // Clearing dragging_ above comes before the wake, since the wait's condition tests
                // it.
                if (dragWait_) dragWait_->Wake();
            }
            return true;
        }
        return WidgetComponent::Input(receiver, event);
    }

    void Apply(Runtime& rt, const PropertyInfo& p, const Operands& ops) override {
        const int32_t v = ops.I(0);
        switch (p.id) {
            case P::AllowAllUp:
                // The whole group shares the setting.
                for (SpeedButton* b : Group()) b->allowAllUp_ = v != 0;
                allowAllUp_ = v != 0;
                break;
            case P::Down: SetDown(v != 0); break;
            case P::Flat: button_->flat = v != 0; break;
            case P::DragMove: DragMove(); break;
            case P::Spacing: button_->spacing = v; break;
            case P::Layout: button_->layout = uint8_t(v); break;
            case P::NumGlyphs: numGlyphs_ = v; break;
            case P::Glyph:
                if (!ops.v[0].isText) NotAvailable("Glyphs from the graphic source register");
                // Checked beforehand because QIcon does not report a missing file.
                if (!QFile::exists(ToQt(ops.S(0))))
                    ThrowError(ErrorKind::InputOutput, "Cannot open file \"" + ops.S(0) + "\". No such file or directory");
                button_->setIcon(QIcon(ToQt(ops.S(0))));
                break;
            case P::GlyphResource: button_->setIcon(QIcon(ResourcePixmap(rt, ops.byte))); break;
            case P::GroupIndex:
                groupIndex_ = v;
                // An ungrouped button cannot stay down. The flag is cleared directly, since
                // SetDown returns at once when the index is 0.
                if (groupIndex_ == 0) button_->latched = false;
                break;
            case P::Color:
                // Only oval buttons paint their own fill colour; for the others the base class
                // handles the colour, and Read makes the same distinction.
                if (!button_->oval) {
                    WidgetComponent::Apply(rt, p, ops);
                    return;
                }
                button_->color = v;
                break;
            case P::ColorHighlight: button_->highlight = v; break;
            case P::ColorShadow: button_->shadow = v; break;
            case P::Transparent: button_->transparent = v != 0; break;
            case P::TransparentColor: transparentColor_ = v; break;
            default: WidgetComponent::Apply(rt, p, ops); return;
        }
        button_->update();
    }

    void Read(Runtime& rt, const PropertyInfo& p, const Operands& args, ReadResult& out) override {
        switch (p.id) {
            case P::AllowAllUp: out.Number(allowAllUp_ ? 1 : 0); break;
            case P::Down: out.Number(button_->latched ? 1 : 0); break;
            case P::Flat: out.Number(button_->flat ? 1 : 0); break;
            case P::Spacing: out.Number(button_->spacing); break;
            case P::Layout: out.Number(button_->layout); break;
            case P::NumGlyphs: out.Number(numGlyphs_); break;
            case P::Glyph: NotAvailable("The graphic source register");
            case P::GroupIndex: out.Number(groupIndex_); break;
            case P::Color: out.Number(button_->oval ? button_->color : color_); break;
            case P::ColorHighlight: out.Number(button_->highlight); break;
            case P::ColorShadow: out.Number(button_->shadow); break;
            case P::Transparent: out.Number(button_->transparent ? 1 : 0); break;
            case P::TransparentColor: out.Number(transparentColor_); break;
            default: WidgetComponent::Read(rt, p, args, out); break;
        }
    }

    int32_t WindowMessage(int32_t message, int32_t wParam, int32_t lParam) override {
        if (message == kBmClick) {
            // Takes the same path as a mouse click, so the group changes and the event fires as
            // usual.
            Click();
            return 0;
        }
        return WidgetComponent::WindowMessage(message, wParam, lParam);
    }

protected:
    QPalette::ColorRole ColorRole() const override { return QPalette::Button; }
    void SetText(const std::string& text) override {
        button_->setText(ToQt(text));
        ShowNow();
    }
    std::string Text() const override { return FromQt(button_->text()); }

private:
    // The other buttons of the same class, parent and group.
    std::vector<SpeedButton*> Group() {
        std::vector<SpeedButton*> out;
        QWidget* parent = button_->parentWidget();
        // An ungrouped button or one without a parent has no group, so callers can loop over the
        // result without a check of their own.
        if (groupIndex_ == 0 || !parent) return out;
        for (QObject* child : parent->children()) {
            auto* w = qobject_cast<QWidget*>(child);
            auto* b = w ? dynamic_cast<SpeedButton*>(platform_.OwnerOf(w)) : nullptr;
            // Flat and oval buttons are both SpeedButton objects, so the class number must be
            // compared too, to keep them in separate groups.
            if (b && b != this && b->Class() == Class() && b->groupIndex_ == groupIndex_) out.push_back(b);
        }
        return out;
    }

    void SetDown(bool down) {
        if (groupIndex_ == 0) return;  // only grouped buttons stay down
        if (down == button_->latched) return;
        if (!down && !allowAllUp_) return;  // one button of the group stays down
        button_->latched = down;
        if (down)
            for (SpeedButton* b : Group()) {
                // The flag is written directly because SetDown(false) on the other button would
                // refuse while AllowAllUp is off.
                b->button_->latched = false;
                b->button_->update();
            }
        button_->update();
    }

    void Click() {
        if (groupIndex_ != 0) {
            // With AllowAllUp off, clicking the button that is already down changes nothing, but
            // the click event below still fires. It fires last, so a handler reading Down sees the
            // new state.
            if (!button_->latched) SetDown(true);
            else if (allowAllUp_) SetDown(false);
        }
        FireEvent(Rt(), *this, Event::Click);
    }

    // The button follows the mouse until the mouse button is released.
    void DragMove() {
        if (platform_.Unattended() || !button_->isVisible()) return;
        dragging_ = true;
        dragFrom_ = QCursor::pos();
        // Input consumes the release that ends the drag, so the pressed state is dropped here;
        // otherwise the button could stay drawn as pressed.
        button_->setDown(false);
        button_->grabMouse();
        ModalWait wait(platform_);
        dragWait_ = &wait;
        wait.Run([this] { return !dragging_; });
        dragWait_ = nullptr;
        // Still set when the wait ended without a mouse release; the mouse grab must then be given
        // back here.
        if (dragging_) {
            dragging_ = false;
            button_->releaseMouse();
        }
    }

    SpeedButtonWidget* button_;
    int32_t groupIndex_ = 0, numGlyphs_ = 1, transparentColor_ = 0;
    bool allowAllUp_ = false;
    bool dragging_ = false;
    QPoint dragFrom_;
    // Points at the local wait in DragMove and is null whenever no drag is waiting.
    ModalWait* dragWait_ = nullptr;
};

} // namespace

std::unique_ptr<Component> MakeSpeedButton(QtPlatform& p, uint8_t cls) { return std::make_unique<SpeedButton>(p, cls); }

} // namespace tarn
