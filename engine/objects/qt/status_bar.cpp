// Status bars (class 60): one simple panel or a row of panels, aligned to
// the bottom of their parent.
#include "engine/objects/events.h"
#include "engine/objects/message_boxes.h"
#include "engine/objects/qt/controls.h"
#include "engine/runtime.h"

#include <QPainter>
#include <QSizeGrip>
#include <QStyleOptionFrame>

namespace tarn {

namespace {

// Shows one line of text or a row of framed cells, with a size grip in the lower right corner. The
// widget holds the texts and panels and works out the cells afresh at each paint. The component
// writes the program's settings straight into those fields and asks for a repaint, so no layout is
// stored that could go stale.
class StatusWidget : public QWidget {
public:
    // Width is in pixels. Alignment 1 is right and 2 is centred; other values draw to the left.
    struct Panel {
        QString text;
        int32_t width = 50;
        uint8_t alignment = 0;
    };
    bool simple = false;
    QString simpleText;
    std::vector<Panel> panels;

    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setPen(palette().color(QPalette::WindowText));
        auto cell = [&](QRect r, const QString& text, uint8_t alignment) {
            p.setPen(palette().color(QPalette::Mid));
            // A one pixel pen draws a rectangle one pixel wider and higher than its size, so the
            // right and bottom edges are drawn in to stay inside the cell.
            p.drawRect(r.adjusted(0, 1, -1, -1));
            p.setPen(palette().color(QPalette::WindowText));
            int a = alignment == 1 ? Qt::AlignRight : alignment == 2 ? Qt::AlignHCenter : Qt::AlignLeft;
            p.drawText(r.adjusted(3, 1, -3, -1), a | Qt::AlignVCenter | Qt::TextSingleLine, text);
        };
        if (simple) {
            cell(rect(), simpleText, 0);
            return;
        }
        int x = 0;
        for (size_t i = 0; i < panels.size(); ++i) {
            // The last panel takes what is left, whatever its own width. In a bar 300 wide, panels
            // of 50, 80 and 50 get 50, 80 and 170. Negative widths count as 0, and so does the
            // rest when the earlier panels already fill the bar.
            int w = i + 1 == panels.size() ? std::max(width() - x, 0) : std::max(panels[i].width, 0);
            cell(QRect(x, 0, w, height()), panels[i].text, panels[i].alignment);
            x += w;
        }
    }
};

class StatusBar : public WidgetComponent {
public:
    explicit StatusBar(QtPlatform& p) : WidgetComponent(p, kClsStatusBar, new StatusWidget, 0, 19) {
        bar_ = static_cast<StatusWidget*>(widget_.data());
        align_ = 2;  // a new status bar sits at the bottom
        grip_ = new QSizeGrip(bar_);
        grip_->resize(grip_->sizeHint());
    }

    bool PlainMouse() const override { return true; }

    bool Input(QObject* receiver, QEvent* event) override {
        if (receiver == bar_ && event->type() == QEvent::Resize) {
            // No layout holds the grip, so it is put back in the corner at each resize, before the
            // program's handler runs.
            grip_->move(bar_->width() - grip_->width(), bar_->height() - grip_->height());
            FireEvent(Rt(), *this, Event::Resize);
        }
        return WidgetComponent::Input(receiver, event);
    }

    void Apply(Runtime& rt, const PropertyInfo& p, const Operands& ops) override {
        switch (p.id) {
            case P::SimplePanel: bar_->simple = ops.I(0) != 0; break;
            case P::SimpleText: bar_->simpleText = ToQt(ops.S(0)); break;
            // Returns early because showing or hiding the grip changes nothing that the bar paints
            // itself.
            case P::SizeGrip: grip_->setVisible(ops.I(0) != 0); return;
            case P::AddPanels: bar_->panels.push_back({ToQt(ops.S(0)), 50, 0}); break;
            case P::ClearPanels: bar_->panels.clear(); break;
            case P::Panel: {
                // The first operand is the panel's index, the second the new value, and the byte
                // picks the field: 0 text, 3 width, 4 alignment. A number given as text is written
                // out in digits, but text given for a width or alignment changes nothing.
                int32_t i = ops.I(0);
                if (i < 0 || size_t(i) >= bar_->panels.size()) return;  // errors are ignored
                StatusWidget::Panel& panel = bar_->panels[size_t(i)];
                const Value& v = ops.v[1];
                if (ops.byte == 0) panel.text = v.isText ? ToQt(v.s) : QString::number(v.n);
                else if (ops.byte == 3 && !v.isText) panel.width = int32_t(v.n);
                else if (ops.byte == 4 && !v.isText) panel.alignment = uint8_t(int32_t(v.n));
                break;
            }
            default: WidgetComponent::Apply(rt, p, ops); return;
        }
        bar_->update();
        ShowNow();
    }

    void Read(Runtime& rt, const PropertyInfo& p, const Operands& args, ReadResult& out) override {
        switch (p.id) {
            case P::SimplePanel: out.Number(bar_->simple ? 1 : 0); break;
            case P::SimpleText: out.Text(FromQt(bar_->simpleText)); break;
            // Asks relative to the bar, so the grip's own setting is reported even while the form
            // is hidden.
            case P::SizeGrip: out.Number(grip_->isVisibleTo(bar_) ? 1 : 0); break;
            case P::Panel: {
                int32_t i = args.I(0);
                if (i < 0 || size_t(i) >= bar_->panels.size()) {
                    // Unlike setting, reading a bad index tells the user. With two panels, index 2
                    // shows the message, and the program still gets an empty text or 0 to go on
                    // with.
                    ShowMessageText(rt, "StatusBar.Panels(" + std::to_string(i) + ") index out of bounds!");
                    if (args.byte == 0) out.Text({});
                    else out.Number(0);
                    break;
                }
                const StatusWidget::Panel& panel = bar_->panels[size_t(i)];
                if (args.byte == 0) out.Text(FromQt(panel.text));
                else out.Number(args.byte == 3 ? panel.width : args.byte == 4 ? panel.alignment : 0);
                break;
            }
            default: WidgetComponent::Read(rt, p, args, out); break;
        }
    }

private:
    StatusWidget* bar_;
    // A child of bar_, so Qt deletes it together with the bar.
    QSizeGrip* grip_;
};

} // namespace

std::unique_ptr<Component> MakeStatusBar(QtPlatform& p) { return std::make_unique<StatusBar>(p); }

} // namespace tarn
