// Group boxes (class 69): a captioned frame that holds controls; its radio
// buttons exclude each other.
#include "engine/objects/qt/controls.h"

#include <QChildEvent>
#include <QEvent>
#include <QGroupBox>
#include <QPointer>
#include <QPainter>
#include <QStyle>

#include <algorithm>

namespace tarn {

namespace {

// The frame runs along the edges of the box's own rectangle, its top edge
// through the middle of the caption, which sits near the left end of it:
// nothing is drawn above or below the rectangle a program gives the box,
// and the controls placed inside it keep their places.
//
// A control placed later over the lower part of the box, across its whole
// width, hides that part (a program may give rectangles that overlap by a
// few pixels); the frame then closes just above that control, so that the
// box still shows a whole frame. The box's position and size stay as given.
class FramedBox : public QGroupBox {
public:
    FramedBox() { WatchParent(); }

protected:
    bool event(QEvent* e) override {
        if (e->type() == QEvent::ParentChange) WatchParent();
        return QGroupBox::event(e);
    }

    // A sibling that comes, goes, moves or changes size may change how much
    // of the box shows.
    bool eventFilter(QObject* watched, QEvent* e) override {
        switch (e->type()) {
            case QEvent::ChildAdded:
            case QEvent::ChildRemoved:
                // A child that leaves may be on its way out: it is not
                // touched; the watch it keeps does no harm elsewhere.
                if (watched == parentWidget()) {
                    if (auto* child = static_cast<QChildEvent*>(e)->child();
                        e->type() == QEvent::ChildAdded && child && child != this)
                        child->installEventFilter(this);
                    update();
                }
                break;
            case QEvent::Move:
            case QEvent::Resize:
            case QEvent::Show:
            case QEvent::Hide:
            case QEvent::ZOrderChange:
                if (watched != parentWidget()) update();
                break;
            default:
                break;
        }
        return false;
    }

    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        const QFontMetrics metrics(font());
        const QString caption = title();
        const int top = caption.isEmpty() ? 0 : metrics.height() / 2;
        // An etched line: dark, with a light one beside it.
        const QRect frame = QRect(0, 0, width(), ShownHeight(top + metrics.height())).adjusted(0, top, -2, -2);
        painter.setPen(palette().color(QPalette::Mid));
        painter.drawRect(frame);
        painter.setPen(palette().color(QPalette::Light));
        painter.drawRect(frame.translated(1, 1));
        if (caption.isEmpty()) return;
        const int room = std::max(width() - 12, 0);
        const QRect band(6, 0, std::min(metrics.horizontalAdvance(caption) + 4, room), metrics.height());
        painter.fillRect(band, palette().brush(backgroundRole()));
        style()->drawItemText(&painter, band, Qt::AlignCenter | Qt::TextShowMnemonic, palette(), isEnabled(), caption,
                              QPalette::WindowText);
    }

private:
    void WatchParent() {
        if (watched_ == parentWidget()) return;
        if (watched_) {
            watched_->removeEventFilter(this);
            for (QObject* child : watched_->children())
                if (child != this) child->removeEventFilter(this);
        }
        watched_ = parentWidget();
        if (!watched_) return;
        watched_->installEventFilter(this);
        for (QObject* child : watched_->children())
            if (child != this) child->installEventFilter(this);
    }

    // The height of the part of the box that shows: the whole height, or
    // less where a sibling above the box in the stacking order covers its
    // lower edge along the whole width. The frame keeps at least `least`
    // pixels (the caption row), however much is covered.
    int ShownHeight(int least) const {
        int shown = height();
        QWidget* parent = parentWidget();
        if (!parent) return shown;
        const QRect mine = geometry();
        const QObjectList& siblings = parent->children();
        for (qsizetype i = siblings.indexOf(const_cast<FramedBox*>(this)) + 1; i > 0 && i < siblings.size(); ++i) {
            auto* w = qobject_cast<QWidget*>(siblings[i]);
            if (!w || w->isWindow() || w->isHidden()) continue;
            const QRect over = w->geometry() & mine;
            if (over.isEmpty() || over.bottom() != mine.bottom() || over.left() != mine.left() ||
                over.right() != mine.right())
                continue;
            shown = std::min(shown, over.top() - mine.top());
        }
        return std::max(shown, std::min(least + 4, height()));
    }

    QPointer<QWidget> watched_;
};

class GroupBox : public WidgetComponent {
public:
    explicit GroupBox(QtPlatform& p) : WidgetComponent(p, kClsGroupBox, new FramedBox, 185, 105) {
        box_ = static_cast<QGroupBox*>(widget_.data());
    }

    QWidget* Container() override { return box_; }
    bool PlainMouse() const override { return true; }

protected:
    void SetText(const std::string& text) override {
        box_->setTitle(ToQt(text));
        ShowNow();
    }
    std::string Text() const override { return FromQt(box_->title()); }

private:
    QGroupBox* box_;
};

} // namespace

std::unique_ptr<Component> MakeGroupBox(QtPlatform& p) { return std::make_unique<GroupBox>(p); }

} // namespace tarn
