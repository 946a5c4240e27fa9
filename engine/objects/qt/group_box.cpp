// Group boxes (class 69): a captioned frame that holds controls; its radio
// buttons exclude each other.
#include "engine/objects/qt/controls.h"

#include <QGroupBox>
#include <QPainter>
#include <QStyle>

#include <algorithm>

namespace tarn {

namespace {

// The frame runs along the edges of the box's own rectangle, its top edge
// through the middle of the caption, which sits near the left end of it:
// nothing is drawn above or below the rectangle a program gives the box,
// and the controls placed inside it keep their places.
class FramedBox : public QGroupBox {
protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        const QFontMetrics metrics(font());
        const QString caption = title();
        const int top = caption.isEmpty() ? 0 : metrics.height() / 2;
        // An etched line: dark, with a light one beside it.
        const QRect frame = rect().adjusted(0, top, -2, -2);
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
