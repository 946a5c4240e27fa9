// Tab controls (class 53): a row of tabs over one client area that holds
// controls; OnChange follows the user's choice of tab.
#include "engine/errors.h"
#include "engine/objects/events.h"
#include "engine/objects/qt/controls.h"
#include "engine/objects/qt/item_lists.h"

#include <QPainter>
#include <QTabBar>

namespace tarn {

namespace {

// The bar lies over one edge of the widget as a child, and the contents margins reserve its strip.
// Alignment works in the contents rectangle, so aligned controls stay clear of the tabs.
class TabWidget : public QWidget {
public:
    QTabBar* bar = nullptr;
    uint8_t position = 0;  // tabs 0 top, 1 bottom

    void Place() {
        // The pointer stays null until the TabControl constructor sets it, after the base
        // constructor has already resized the widget.
        if (!bar) return;
        int h = bar->sizeHint().height();
        bar->setGeometry(0, position == 1 ? height() - h : 0, width(), h);
        // With a bar 24 high on top the margins are 2, 26, 2, 2; at the bottom they are 2, 2, 2,
        // 26. The 2 pixels leave room for the frame.
        setContentsMargins(2, position == 1 ? 2 : h + 2, 2, position == 1 ? h + 2 : 2);
    }

protected:
    void resizeEvent(QResizeEvent* e) override {
        QWidget::resizeEvent(e);
        Place();
    }
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        // Undoes the margins so that the frame meets the bar. In a 289 by 193 widget with a 24
        // high top bar it runs from 0,24 to 288,192, because drawRect reaches one pixel past the
        // rectangle's width and height.
        QRect r = contentsRect().adjusted(-2, -2, 1, 1);
        p.setPen(palette().color(QPalette::Mid));
        p.drawRect(r);
    }
};

class TabControl : public WidgetComponent {
public:
    explicit TabControl(QtPlatform& p) : WidgetComponent(p, kClsTabControl, new TabWidget, 289, 193) {
        tabs_ = static_cast<TabWidget*>(widget_.data());
        bar_ = new QTabBar(tabs_);
        tabs_->bar = bar_;
        bar_->setExpanding(false);
        bar_->setDrawBase(false);
        tabs_->Place();
        WatchInput(bar_);
        // Qt also emits this signal when the program adds the first tab or removes the current
        // one. Those changes happen inside Apply, where applying_ is above zero, so they fire
        // nothing.
        QObject::connect(bar_, &QTabBar::currentChanged, [this](int) {
            if (applying_ == 0 && Active()) FireEvent(Rt(), *this, Event::Change);
        });
    }

    // The base destructor deletes the bar later, when the members of this class are gone, and the
    // connected lambda uses them.
    ~TabControl() override { QObject::disconnect(bar_, nullptr, nullptr, nullptr); }

    QWidget* Container() override { return tabs_; }
    bool PlainMouse() const override { return true; }

    void Apply(Runtime& rt, const PropertyInfo& p, const Operands& ops) override {
        // A count instead of a flag keeps nested calls right, and done lowers it on every way out,
        // exceptions and the early return included.
        ++applying_;
        struct Done {
            int& n;
            ~Done() { --n; }
        } done{applying_};
        const int32_t v = ops.I(0);
        switch (p.id) {
            case P::AddTabs: bar_->addTab(ToQt(ops.S(0))); break;
            case P::InsertTab:
                // An index equal to the count is valid here and appends: three tabs accept 0 to 3,
                // while Tab accepts 0 to 2.
                if (v < 0 || v > bar_->count()) ThrowListIndex(v);
                bar_->insertTab(v, ToQt(ops.S(1)));
                break;
            case P::DeleteTabs: {
                // As in lists: the indexes name the tabs before the statement.
                int at = DeletionIndex(v, ops.listIndex);
                // An index outside the row deletes nothing and raises no error.
                if (at >= 0 && at < bar_->count()) bar_->removeTab(at);
                break;
            }
            case P::Tab:
                if (v < 0 || v >= bar_->count()) ThrowListIndex(v);
                bar_->setTabText(v, ToQt(ops.S(1)));
                break;
            case P::TabIndex:
                if (v >= -1 && v < bar_->count()) bar_->setCurrentIndex(v);
                break;
            case P::TabPosition:
                // Just the low byte counts, and anything but 1 puts the tabs on top.
                tabs_->position = uint8_t(v) == 1 ? 1 : 0;
                bar_->setShape(tabs_->position == 1 ? QTabBar::RoundedSouth : QTabBar::RoundedNorth);
                tabs_->Place();
                break;
            case P::TabHeight: tabHeight_ = v; Restyle(); break;
            case P::TabWidth: tabWidth_ = v; Restyle(); break;
            case P::MultiLine: multiLine_ = v != 0; bar_->setUsesScrollButtons(!multiLine_); break;
            case P::HotTrack: hotTrack_ = v != 0; break;
            case P::ScrollOpposite: scrollOpposite_ = v != 0; break;
            case P::ButtonStyle: buttonStyle_ = uint8_t(v); bar_->setDocumentMode(v != 0); break;
            case P::FlatButtons: flatButtons_ = v != 0; break;
            case P::FlatSeperators: flatSeparators_ = v != 0; break;
            case P::FocusButtons: focusButtons_ = v != 0; break;
            case P::VerticalTabs: verticalTabs_ = v != 0; break;
            case P::TabInactiveColor: inactiveColor_ = v; Restyle(); break;
            case P::TabInactiveFont: break;  // the tabs use the control's font
            // Leaves before the layout below, which the shared properties do not need from here.
            default: WidgetComponent::Apply(rt, p, ops); return;
        }
        // The tab row may have changed its height: the client area follows.
        tabs_->Place();
        // Must follow Place, which sets the margins this layout reads. New margins do not resize
        // the widget, so no Resize event would do it.
        Realign(platform_, tabs_);
    }

    void Read(Runtime& rt, const PropertyInfo& p, const Operands& args, ReadResult& out) override {
        switch (p.id) {
            case P::Tab:
                if (args.I(0) < 0 || args.I(0) >= bar_->count()) ThrowListIndex(args.I(0));
                out.Text(FromQt(bar_->tabText(args.I(0))));
                break;
            case P::TabIndex: out.Number(bar_->currentIndex()); break;
            case P::TabPosition: out.Number(tabs_->position); break;
            case P::TabHeight: out.Number(tabHeight_); break;
            case P::TabWidth: out.Number(tabWidth_); break;
            case P::MultiLine: out.Number(multiLine_ ? 1 : 0); break;
            case P::HotTrack: out.Number(hotTrack_ ? 1 : 0); break;
            case P::ScrollOpposite: out.Number(scrollOpposite_ ? 1 : 0); break;
            case P::ButtonStyle: out.Number(buttonStyle_); break;
            case P::FlatButtons: out.Number(flatButtons_ ? 1 : 0); break;
            case P::FlatSeperators: out.Number(flatSeparators_ ? 1 : 0); break;
            case P::FocusButtons: out.Number(focusButtons_ ? 1 : 0); break;
            case P::VerticalTabs: out.Number(verticalTabs_ ? 1 : 0); break;
            case P::TabInactiveColor: out.Number(inactiveColor_); break;
            default: WidgetComponent::Read(rt, p, args, out); break;
        }
    }

    QTabBar* Bar() const { return bar_; }

private:
    // Fixed tab sizes and the colour of the tabs not chosen.
    void Restyle() {
        // setStyleSheet replaces the former sheet, so each call builds it from all three values.
        // Height 20, width 0 and colour -1 give "QTabBar::tab { height: 20px; }"; a size of 0
        // leaves that measure to the style.
        QString sheet = "QTabBar::tab {";
        if (tabHeight_ > 0) sheet += QString(" height: %1px;").arg(tabHeight_);
        if (tabWidth_ > 0) sheet += QString(" width: %1px;").arg(tabWidth_);
        sheet += " }";
        if (inactiveColor_ != -1) sheet += " QTabBar::tab:!selected { background: " + ColorFrom(inactiveColor_).name() + "; }";
        bar_->setStyleSheet(sheet);
        tabs_->Place();
    }

    // Neither pointer owns: the base deletes the widget, and the bar goes with it as its child.
    TabWidget* tabs_;
    QTabBar* bar_;
    int applying_ = 0;
    int32_t tabHeight_ = 0, tabWidth_ = 0, inactiveColor_ = -1;
    uint8_t buttonStyle_ = 0;
    bool multiLine_ = false, hotTrack_ = false, scrollOpposite_ = false, flatButtons_ = false;
    bool flatSeparators_ = false, focusButtons_ = false, verticalTabs_ = false;
};

} // namespace

std::unique_ptr<Component> MakeTabControl(QtPlatform& p) { return std::make_unique<TabControl>(p); }

} // namespace tarn
