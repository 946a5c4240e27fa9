// Forms (class 30): top-level windows with an optional menu bar above their
// client area, shown, shown modally, closed and hooked; MDI frames, whose
// client area holds the child windows of MDI child forms.
#include "engine/errors.h"
#include "engine/not_available.h"
#include "engine/objects/events.h"
#include "engine/objects/object_layer.h"
#include "engine/objects/qt/canvas.h"
#include "engine/objects/qt/controls.h"
#include "engine/objects/qt/mdi.h"
#include "engine/runtime.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFile>
#include <QFontMetrics>
#include <QIcon>
#include <QKeyEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QPixmap>
#include <QScreen>
#include <QStyle>
#include <QStyleOptionTitleBar>
#include <QTimer>

#include <algorithm>
#include <cstring>
#include <map>

namespace tarn {

namespace {

// Frame metrics of the emulated window frame, by border style: Width and
// Height count the frame, ClientWidth and ClientHeight do not.
struct Frame {
    int border;
    int caption;
};

Frame FrameOf(uint8_t borderStyle, bool titleBar) {
    static const Frame kFrames[] = {{0, 0}, {3, 19}, {4, 19}, {3, 19}, {3, 15}, {4, 15}};
    Frame f = borderStyle < 6 ? kFrames[borderStyle] : kFrames[2];
    if (!titleBar) f.caption = 0;
    f.caption += f.border;  // the caption sits inside the top border
    return f;
}

class FormComponent;

// The MDI frames of each window layer in the order they became frames; a new
// MDI child joins the first.
std::map<const QtPlatform*, std::vector<FormComponent*>>& Frames() {
    static std::map<const QtPlatform*, std::vector<FormComponent*>> frames;
    return frames;
}

// The client area: the form's canvas shows here, under the controls.
class FormClient : public QWidget {
public:
    FormClient(FormComponent& owner, QWidget* parent) : QWidget(parent), owner_(owner) {}
    void paintEvent(QPaintEvent*) override;

private:
    FormComponent& owner_;
};

class FormWindow : public QWidget {
public:
    explicit FormWindow(FormComponent& owner) : owner_(owner) {}
    void closeEvent(QCloseEvent* e) override;
    void resizeEvent(QResizeEvent*) override;
    void showEvent(QShowEvent* e) override;

private:
    FormComponent& owner_;
};

class FormComponent : public WidgetComponent, public FormAccess, public CanvasSurface, public CanvasHost {
public:
    explicit FormComponent(QtPlatform& p)
        : WidgetComponent(p, kClsForm, new FormWindow(*this), 320, 240), client_(new FormClient(*this, widget_)),
          buffer_(client_), canvas_(p, *this, &font_), icon_(std::make_shared<IconPicture>()) {
        window_ = static_cast<FormWindow*>(widget_.data());
        // A change of the icon (also through the icon register) shows at once.
        icon_->changed = [this] { window_->setWindowIcon(icon_->icon); };
        WatchInput(client_);
        client_->setMouseTracking(true);  // the pointer position follows every move
        window_->setWindowTitle(QString());
        SetBounds(0, 0, 320, 240);
    }
    ~FormComponent() override {
        icon_->changed = nullptr;
        for (FormComponent* child : children_) child->frame_ = nullptr;
        if (frame_) frame_->ForgetChild(this);
        ForgetFrame();
        if (sub_) {
            // The window goes with the component; the sub-window that held it
            // goes now.
            if (widget_) window_->setParent(nullptr);
            delete sub_.data();
        }
    }

    // ---- canvas: the client area, which keeps no drawing ----
    QPaintDevice* CanvasDevice() override { return buffer_.Device(); }
    void CanvasChanged() override { buffer_.Drawn(); }
    QColor CanvasBackdrop() const override { return client_->palette().color(QPalette::Window); }
    Canvas& HostCanvas() override { return canvas_; }
    void PaintClient() {
        buffer_.Paint(client_, [this] {
            if (Active()) FireEvent(Rt(), *this, Event::Paint);
        });
    }

    QWidget* Container() override { return client_; }
    QWidget* MouseSpace() const override { return client_; }
    bool PlainMouse() const override { return true; }

    // ---- FormAccess ----
    void SetMenuBar(QMenuBar* bar) override {
        bar_ = bar;
        if (bar_) {
            bar_->setParent(window_);
            bar_->show();
        }
        Layout();
    }
    void SetModalResult(int32_t result) override {
        modalResult_ = result;
        if (wait_ && result != 0) wait_->Wake();
    }
    int32_t ModalResult() const override { return modalResult_; }
    void CloseForm() override { DoClose(); }

    void Layout() {
        int bar = BarHeight();
        if (bar_) bar_->setGeometry(0, 0, window_->width(), bar);
        client_->setGeometry(0, bar, window_->width(), std::max(window_->height() - bar, 0));
        Realign(platform_, client_);
        FitArea();
    }

    void UserClose() {
        ObjectLayer& layer = Objects(Rt());
        if (layer.hookedForm == Tag() && HandlerOf(Event::Message) > 0) {
            DispatchWindowMessage(Rt(), handle_, kWmClose, 0, 0, [this] {
                DoClose();
                return 0;
            });
        } else {
            DoClose();
        }
    }
    void Resized() {
        Layout();
        HookMessage(kWmSize, 0, (client_->height() << 16) | (client_->width() & 0xFFFF));
        FireFormResize(Rt(), *this);
    }
    void Shown() { FireEvent(Rt(), *this, Event::Show); }

    // A close by the close box, Close or a window message. An MDI child
    // proposes the same action as other forms (hide): closing it takes its
    // sub-window out of the frame until it is shown again.
    void DoClose() {
        if (modal_) {
            SetModalResult(kAnswerCancel);
            return;
        }
        int32_t action = FireFormClose(Rt(), *this, kCloseHide);
        if (platform_.Ending()) return;
        if (action == kCloseMinimize) Outer()->showMinimized();
        else if (action != kCloseNone) Outer()->hide();
    }

    int32_t ShowModal() {
        // An MDI child lives inside its frame and is always shown there: it
        // cannot become a modal window of its own.
        if (sub_) ThrowError(ErrorKind::Platform, "Cannot make a visible window modal");
        if (platform_.Unattended()) platform_.NoUserFor("Showing a form modally");
        modalResult_ = 0;
        modal_ = true;
        window_->setWindowModality(Qt::ApplicationModal);
        window_->show();
        BringToFront();
        ModalWait wait(platform_);
        wait_ = &wait;
        for (;;) {
            wait.Run([this] { return modalResult_ != 0; });
            if (platform_.Ending()) break;
            // Ending the wait closes the form; its close handler may refuse.
            int32_t action = FireFormClose(Rt(), *this, kCloseHide);
            if (platform_.Ending()) break;
            if (action == kCloseNone) {
                modalResult_ = 0;
                continue;
            }
            break;
        }
        wait_ = nullptr;
        modal_ = false;
        window_->hide();
        window_->setWindowModality(Qt::NonModal);
        return modalResult_;
    }

    int32_t WindowMessage(int32_t message, int32_t wParam, int32_t lParam) override {
        switch (message) {
            case kWmClose: DoClose(); return 0;
            case kWmSysCommand:
                switch (wParam & 0xFFF0) {
                    case kScMinimize: window_->showMinimized(); break;
                    case kScMaximize: window_->showMaximized(); break;
                    case kScRestore: window_->showNormal(); break;
                    case kScClose: DoClose(); break;
                    default: break;
                }
                return 0;
            default: return WidgetComponent::WindowMessage(message, wParam, lParam);
        }
    }

    bool Input(QObject* receiver, QEvent* event) override {
        if (receiver == window_ || receiver == client_) TranslateForHook(event);
        if (area_ && receiver == client_ &&
            (event->type() == QEvent::ChildAdded || event->type() == QEvent::ChildRemoved)) {
            // A control placed on the frame (or taken off) claims its edge
            // once it is aligned: fit the area around it afterwards.
            QTimer::singleShot(0, area_.data(), [this] { FitArea(); });
        }
        bool key = event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease;
        if (key && receiver == client_) return false;  // the form's keys are counted at its window
        if (key && keyPreview_ && receiver == window_) {
            // Seen already by the preview; Enter and Escape still press buttons.
            if (event->type() == QEvent::KeyPress && receiver == window_)
                return PressDefaultButton(static_cast<QKeyEvent*>(event)->key());
            return false;
        }
        if (event->type() == QEvent::KeyPress && receiver == window_) {
            auto* e = static_cast<QKeyEvent*>(event);
            if (PressDefaultButton(e->key())) return true;
        }
        return WidgetComponent::Input(receiver, event);
    }

    void Apply(Runtime& rt, const PropertyInfo& p, const Operands& ops) override {
        if (canvas_.Apply(rt, p, ops)) return;
        switch (p.id) {
            case P::Caption:
                window_->setWindowTitle(ToQt(ops.S(0)));
                if (sub_) sub_->setWindowTitle(window_->windowTitle());
                break;
            case P::Show:
                visible_ = true;
                Outer()->show();
                BringToFront();
                break;
            case P::ShowModal: ShowModal(); break;
            case P::Icon:
                // A text is an icon file; a number copies the icon register's icon.
                icon_->icon = ops.v[0].isText ? LoadIconFile(ops.S(0)) : Registers(platform_).icon->icon;
                icon_->Changed();
                break;
            case P::Center: {
                QRect b = Bounds();
                if (sub_) {
                    // An MDI child is centred in its frame's area.
                    QSize room = sub_->parentWidget() ? sub_->parentWidget()->size() : b.size();
                    SetBounds((room.width() - b.width()) / 2, (room.height() - b.height()) / 2, b.width(), b.height());
                    break;
                }
                QScreen* s = window_->screen() ? window_->screen() : QGuiApplication::primaryScreen();
                if (s) SetBounds((s->geometry().width() - b.width()) / 2, (s->geometry().height() - b.height()) / 2,
                                 b.width(), b.height());
                break;
            }
            case P::Close: DoClose(); break;
            case P::Color: {
                color_ = ops.I(0);
                QPalette pal = client_->palette();
                pal.setColor(QPalette::Window, ColorFrom(color_));
                client_->setPalette(pal);
                client_->setAutoFillBackground(true);
                client_->update();
                break;
            }
            case P::BorderStyle: SetBorderStyle(uint8_t(ops.I(0))); break;
            case P::FormStyle: SetFormStyle(uint8_t(ops.I(0))); break;
            case P::WindowState: {
                windowState_ = uint8_t(ops.I(0));
                Qt::WindowState state = windowState_ == 1   ? Qt::WindowMinimized
                                        : windowState_ == 2 ? Qt::WindowMaximized
                                                            : Qt::WindowNoState;
                if (!sub_) window_->setWindowState(state);
                else if (state == Qt::WindowMinimized) sub_->showMinimized();
                else if (state == Qt::WindowMaximized) sub_->showMaximized();
                else sub_->showNormal();
                break;
            }
            case P::TileMode: tileMode_ = uint8_t(ops.I(0)); break;
            case P::MDIChildCount: break;  // the value is evaluated and discarded
            // On a form that is not an MDI frame these do nothing.
            case P::ArrangeIcons: ArrangeIcons(); break;
            case P::Cascade: Cascade(); break;
            case P::Tile: Tile(); break;
            case P::Next:
                if (area_) area_->activateNextSubWindow();
                break;
            case P::Previous:
                if (area_) area_->activatePreviousSubWindow();
                break;
            case P::OwnerForm:
                // An MDI child stays inside its frame: it takes no owner.
                if (!sub_ && ops.obj.object && ops.obj.cls == kClsForm && ops.obj.object != this) {
                    QRect b = Bounds();
                    bool shown = window_->isVisible();
                    window_->setParent(static_cast<FormComponent*>(ops.obj.object)->window_, window_->windowFlags() | Qt::Window);
                    SetBounds(b.x(), b.y(), b.width(), b.height());
                    if (shown) window_->show();
                }
                break;
            case P::IconResource:
                icon_->icon = QIcon(ResourcePixmap(rt, ops.byte));
                icon_->Changed();
                break;
            case P::ModalResult: SetModalResult(ops.I(0)); break;
            case P::Visible:
                visible_ = ops.I(0) != 0;
                Outer()->setVisible(visible_);
                break;
            case P::AutoScroll: autoScroll_ = ops.I(0) != 0; break;
            case P::HideTitleBar:
            case P::ShowTitleBar: {
                bool title = p.id == P::ShowTitleBar;
                if (borderStyle_ == 0 || titleBar_ == title) break;
                QRect b = Bounds();
                int change = FrameOf(borderStyle_, true).caption - FrameOf(borderStyle_, false).caption;
                titleBar_ = title;
                SetFlag(Qt::FramelessWindowHint, !title);
                SetBounds(b.x(), b.y(), b.width(), b.height() + (title ? change : -change));
                break;
            }
            case P::AddBorderIcons:
            case P::RemoveBorderIcons: {
                static const Qt::WindowType kIcons[] = {Qt::WindowSystemMenuHint, Qt::WindowMinimizeButtonHint,
                                                        Qt::WindowMaximizeButtonHint, Qt::WindowContextHelpButtonHint};
                int icon = ops.I(0);
                if (icon < 0 || icon > 3) break;
                SetFlag(Qt::CustomizeWindowHint, true);
                SetFlag(Qt::WindowTitleHint, true);
                SetFlag(kIcons[icon], p.id == P::AddBorderIcons);
                break;
            }
            case P::Repaint:
                client_->repaint();
                rt.eventSuppression = false;
                break;
            case P::OnMessage:
                WidgetComponent::Apply(rt, p, ops);
                Objects(rt).hookedForm = Tag();
                break;
            case P::OnHint: Objects(rt).hintHandler = ops.handler; break;
            case P::ShapeFromBitmap: ShapeFromBitmap(rt, ops); break;
            case P::KeyPreview:
                keyPreview_ = ops.I(0) != 0;
                if (keyPreview_ && !preview_) {
                    preview_ = std::make_unique<KeyPreviewFilter>(*this);
                    QCoreApplication::instance()->installEventFilter(preview_.get());
                } else if (!keyPreview_) {
                    preview_.reset();
                }
                break;
            default: WidgetComponent::Apply(rt, p, ops); break;
        }
    }

    void Read(Runtime& rt, const PropertyInfo& p, const Operands& args, ReadResult& out) override {
        if (canvas_.Read(rt, p, args, out)) return;
        switch (p.id) {
            case P::Caption: out.Text(FromQt(window_->windowTitle())); break;
            case P::ShowModal: out.Number(ShowModal()); break;
            case P::Icon:
                // The icon register now refers to this form's icon.
                Registers(platform_).icon = icon_;
                Registers(platform_).iconHandles[iconHandle_] = icon_;
                out.Number(iconHandle_);
                break;
            case P::ClientWidth: out.Number(window_->width()); break;
            case P::ClientHeight: out.Number(std::max(window_->height() - BarHeight(), 0)); break;
            // An MDI child counts as visible while it is open in its frame.
            case P::Visible: out.Number((sub_ ? !sub_->isHidden() : window_->isVisible()) ? 1 : 0); break;
            case P::BorderStyle: out.Number(borderStyle_); break;
            case P::FormStyle: out.Number(formStyle_); break;
            case P::WindowState: {
                Qt::WindowStates s = Outer()->windowState();
                out.Number(s & Qt::WindowMinimized ? 1 : (s & Qt::WindowMaximized ? 2 : 0));
                break;
            }
            case P::TileMode: out.Number(tileMode_); break;
            case P::MDIChildCount: out.Number(double(OpenChildren().size())); break;
            case P::AutoScroll: out.Number(autoScroll_ ? 1 : 0); break;
            case P::KeyPreview: out.Number(keyPreview_ ? 1 : 0); break;
            default: WidgetComponent::Read(rt, p, args, out); break;
        }
    }

protected:
    // An MDI child's bounds are those of its sub-window in the frame's area.
    void SetBounds(int left, int top, int width, int height) override {
        if (sub_) {
            // Only a real move fixes the position: a child placed by nobody
            // is placed by the frame when it first shows.
            if (QPoint(left, top) != sub_->pos()) sub_->move(left, top);
            sub_->resize(std::max(width, 1), std::max(height, 1));
            return;
        }
        Frame f = FrameOf(borderStyle_, titleBar_);
        window_->move(left, top);
        window_->resize(std::max(width - 2 * f.border, 1), std::max(height - f.caption - f.border, 1));
        Layout();
    }
    QRect Bounds() const override {
        if (sub_) return sub_->geometry();
        Frame f = FrameOf(borderStyle_, titleBar_);
        return QRect(window_->x(), window_->y(), window_->width() + 2 * f.border,
                     window_->height() + f.caption + f.border);
    }
    void FontChanged() override {
        WidgetComponent::FontChanged();
        client_->setFont(window_->font());
    }

private:
    // The window's shape: the runs of pixels of the shared bitmap (loaded
    // first from the resource or file) whose colour is not the transparent one.
    void ShapeFromBitmap(Runtime& rt, const Operands& ops) {
        GraphicRegisters& reg = Registers(platform_);
        reg.shared->image = ops.resource ? ResourcePicture(rt, ops.byte) : LoadPicture(ops.S(0));
        reg.shared->Changed();
        const QImage& image = reg.shared->image;
        const QRgb clear = ColorFrom(ops.I(1)).rgb() & 0xFFFFFF;
        QRegion region;
        for (int y = 0; y < image.height(); ++y) {
            const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
            for (int x = 0; x < image.width();) {
                if ((line[x] & 0xFFFFFF) == clear) {
                    ++x;
                    continue;
                }
                int start = x;
                while (x < image.width() && (line[x] & 0xFFFFFF) != clear) ++x;
                region += QRect(start, y, x - start, 1);
            }
        }
        window_->setMask(region);
        window_->update();
    }

    void BringToFront() {
        if (sub_) {
            if (frame_ && frame_->area_) frame_->area_->setActiveSubWindow(sub_);
            return;
        }
        if (platform_.Offscreen()) return;
        window_->raise();
        window_->activateWindow();
    }

    int BarHeight() const { return bar_ ? bar_->sizeHint().height() : 0; }

    // The widget that is the form's window: its own, or the sub-window that
    // holds it in an MDI frame.
    QWidget* Outer() const { return sub_ ? static_cast<QWidget*>(sub_.data()) : window_; }

    void SetFlag(Qt::WindowType flag, bool on) {
        // Window kinds (tool windows) mean nothing inside an MDI frame; the
        // frame hints go to the sub-window.
        if (sub_ && (int(flag) & int(Qt::Window))) return;
        QWidget* w = Outer();
        bool shown = w->isVisible();
        w->setWindowFlag(flag, on);
        if (shown) w->show();
    }

    // ---- MDI ----

    // Styles 1 (child) and 2 (frame) change what the window is; 0 and 3 make
    // it a plain window again. A frame that stops being one lets its children
    // go as plain hidden forms; a child that stops being one leaves its frame
    // as a plain hidden form as well.
    void SetFormStyle(uint8_t style) {
        if (style == 1) {
            if (!sub_) BecomeChild();
        } else {
            if (sub_) LeaveFrame();
            if (style == 2) BecomeFrame();
            else StopBeingFrame();
            formStyle_ = style;
            SetFlag(Qt::WindowStaysOnTopHint, formStyle_ == 3);
        }
    }

    void BecomeFrame() {
        if (area_) return;
        area_ = new QMdiArea(client_);
        area_->setFrameShape(QFrame::NoFrame);
        area_->lower();  // the frame's own controls stay on top
        area_->show();
        FitArea();
        Frames()[&platform_].push_back(this);
    }

    void StopBeingFrame() {
        if (!area_) return;
        std::vector<FormComponent*> children = children_;
        for (FormComponent* child : children) child->LeaveFrame();
        delete area_.data();
        ForgetFrame();
    }

    void ForgetFrame() {
        auto it = Frames().find(&platform_);
        if (it == Frames().end()) return;
        auto& frames = it->second;
        frames.erase(std::remove(frames.begin(), frames.end(), this), frames.end());
        if (frames.empty()) Frames().erase(it);
    }

    void ForgetChild(FormComponent* child) {
        children_.erase(std::remove(children_.begin(), children_.end(), child), children_.end());
    }

    // The form moves into a sub-window of the program's frame and shows there
    // at once: MDI children are never hidden when they are made.
    void BecomeChild() {
        FormComponent* frame = nullptr;
        auto it = Frames().find(&platform_);
        if (it != Frames().end())
            for (FormComponent* f : it->second)
                if (f != this) {
                    frame = f;
                    break;
                }
        if (!frame) {
            StoreStyle();
            ThrowError(ErrorKind::Platform, "Cannot create form. No MDI forms are currently active");
        }
        StopBeingFrame();
        SetFlag(Qt::WindowStaysOnTopHint, false);
        QRect b = Bounds();
        auto* sub = new QMdiSubWindow;
        sub->setAttribute(Qt::WA_DeleteOnClose, false);
        if (borderStyle_ == 0 || !titleBar_) sub->setWindowFlag(Qt::FramelessWindowHint);
        // Into the area first: a sub-window without a parent would show as
        // a window of its own along with the form's.
        frame->area_->addSubWindow(sub);
        sub->setWidget(window_);  // the window becomes a plain widget inside
        sub->setWindowTitle(window_->windowTitle());
        sub->setWindowIcon(window_->windowIcon());
        window_->show();
        sub_ = sub;
        frame_ = frame;
        frame->children_.push_back(this);
        formStyle_ = 1;
        sub->resize(b.width(), b.height());
        visible_ = true;
        sub->show();
        BringToFront();
    }

    void LeaveFrame() {
        if (!sub_) return;
        QRect b = Bounds();
        window_->setParent(nullptr, (window_->windowFlags() & ~Qt::WindowType_Mask) | Qt::Window);
        delete sub_.data();
        if (frame_) frame_->ForgetChild(this);
        frame_ = nullptr;
        formStyle_ = 0;
        StoreStyle();
        visible_ = false;
        window_->hide();
        SetBounds(b.x(), b.y(), b.width(), b.height());
    }

    // FormStyle reads back the byte its statement stored: keep it true to a
    // style the form did not take or lost through its frame.
    void StoreStyle() {
        static const PropertyInfo* row = FindPropertyByName(*FindClass(kClsForm), "FormStyle", false);
        if (row) StoreByte(row->code, formStyle_);
    }

    // The sub-windows of the children open in this frame, in the order given.
    std::vector<QMdiSubWindow*> OpenChildren(QMdiArea::WindowOrder order = QMdiArea::CreationOrder) const {
        std::vector<QMdiSubWindow*> open;
        if (!area_) return open;
        for (QMdiSubWindow* sub : area_->subWindowList(order))
            if (!sub->isHidden()) open.push_back(sub);
        return open;
    }

    // The children that Tile and Cascade arrange: open, not minimised; a
    // maximised child is first restored.
    std::vector<QMdiSubWindow*> ArrangedChildren(QMdiArea::WindowOrder order) const {
        std::vector<QMdiSubWindow*> arranged;
        for (QMdiSubWindow* sub : OpenChildren(order)) {
            if (sub->isMinimized()) continue;
            if (sub->isMaximized()) sub->showNormal();
            arranged.push_back(sub);
        }
        return arranged;
    }

    // In the coordinates of the children. The viewport itself follows the
    // area only while the frame is shown; the area has no border and no
    // scroll bars, so its size is the viewport's.
    QRect AreaRect() {
        FitArea();
        return QRect(QPoint(0, 0), area_->size());
    }

    // TileMode 0 stacks the children top to bottom, 1 puts them side by side.
    void Tile() {
        if (!area_) return;
        std::vector<QMdiSubWindow*> subs = ArrangedChildren(QMdiArea::CreationOrder);
        std::vector<QRect> rects = TileRects(AreaRect(), int(subs.size()), tileMode_ == 1);
        for (size_t i = 0; i < subs.size(); ++i) subs[i]->setGeometry(rects[i]);
    }

    // The topmost child stays on top, at the bottom right end of the cascade.
    void Cascade() {
        if (!area_) return;
        std::vector<QMdiSubWindow*> subs = ArrangedChildren(QMdiArea::StackingOrder);
        if (subs.empty()) return;
        QStyleOptionTitleBar title;
        title.initFrom(subs.front());
        int step = subs.front()->style()->pixelMetric(QStyle::PM_TitleBarHeight, &title, subs.front());
        std::vector<QRect> rects = CascadeRects(AreaRect(), int(subs.size()), step);
        for (size_t i = 0; i < subs.size(); ++i) {
            subs[i]->setGeometry(rects[i]);
            subs[i]->raise();
        }
    }

    void ArrangeIcons() {
        if (!area_) return;
        std::vector<QMdiSubWindow*> icons;
        std::vector<QSize> sizes;
        for (QMdiSubWindow* sub : OpenChildren())
            if (sub->isMinimized()) {
                icons.push_back(sub);
                sizes.push_back(sub->size());
            }
        std::vector<QRect> rects = IconRects(AreaRect(), sizes);
        for (size_t i = 0; i < icons.size(); ++i) icons[i]->move(rects[i].topLeft());
    }

    // The area fills the client area, less the edges that aligned controls
    // of the frame hold.
    void FitArea() {
        if (!area_) return;
        QRect r = client_->contentsRect();
        for (QObject* child : client_->children()) {
            auto* w = qobject_cast<QWidget*>(child);
            WidgetComponent* c = w ? platform_.OwnerOf(w) : nullptr;
            if (!c || c->Widget() != w || w->isHidden()) continue;
            QRect g = w->geometry();
            switch (AlignOf(*c)) {
                case 1: r.setTop(std::max(r.top(), g.bottom() + 1)); break;
                case 2: r.setBottom(std::min(r.bottom(), g.top() - 1)); break;
                case 3: r.setLeft(std::max(r.left(), g.right() + 1)); break;
                case 4: r.setRight(std::min(r.right(), g.left() - 1)); break;
                default: break;
            }
        }
        area_->setGeometry(r.isValid() ? r : QRect(r.topLeft(), QSize(0, 0)));
    }

    int AlignOf(WidgetComponent& c) {
        const ClassInfo* cls = FindClass(c.Class());
        const PropertyInfo* align = cls ? FindPropertyByName(*cls, "Align", true) : nullptr;
        if (!align) return 0;
        ReadResult out;
        c.Read(Rt(), *align, Operands{}, out);
        return out.isText ? 0 : int(out.number);
    }

    void SetBorderStyle(uint8_t style) {
        QRect b = Bounds();
        borderStyle_ = style;
        SetFlag(Qt::FramelessWindowHint, style == 0);
        SetFlag(Qt::Tool, style == 4 || style == 5);
        SetFlag(Qt::MSWindowsFixedSizeDialogHint, style == 1 || style == 3 || style == 4);
        SetBounds(b.x(), b.y(), b.width(), b.height());
    }

    // Enter and Escape press the form's default and cancel buttons.
    bool PressDefaultButton(int key);

    // With KeyPreview the form sees the keys of its controls first.
    class KeyPreviewFilter : public QObject {
    public:
        explicit KeyPreviewFilter(FormComponent& form) : form_(form) {}
        bool eventFilter(QObject* receiver, QEvent* event) override {
            // A key event first goes to the focused widget (or to the window
            // when nothing has the focus); the form sees it there, once.
            auto* w = qobject_cast<QWidget*>(receiver);
            if ((event->type() != QEvent::KeyPress && event->type() != QEvent::KeyRelease) || !w) return false;
            QWidget* focus = QApplication::focusWidget();
            bool first;
            if (focus) {
                first = w == focus;
            } else {
                // No focus: a step up the parent chain is the same event again.
                first = !(event == last_ && w == lastReceiver_);
                last_ = event;
                lastReceiver_ = w->parentWidget();
            }
            if (first && (w == form_.window_ || form_.window_->isAncestorOf(w)))
                form_.WidgetComponent::Input(form_.window_, event);
            return false;
        }

    private:
        FormComponent& form_;
        const QEvent* last_ = nullptr;
        const QWidget* lastReceiver_ = nullptr;
    };
    std::unique_ptr<KeyPreviewFilter> preview_;

    // Gives the hooked form's window-message handler the Qt events as the
    // window messages they stand for.
    void TranslateForHook(QEvent* event) {
        ObjectLayer& layer = Objects(Rt());
        if (layer.hookedForm != Tag() || HandlerOf(Event::Message) <= 0) return;
        auto pack = [](QPoint p) { return (p.y() << 16) | (p.x() & 0xFFFF); };
        switch (event->type()) {
            case QEvent::MouseMove:
                HookMessage(kWmMouseMove, 0, pack(static_cast<QMouseEvent*>(event)->position().toPoint()));
                break;
            case QEvent::MouseButtonPress:
            case QEvent::MouseButtonRelease: {
                auto* e = static_cast<QMouseEvent*>(event);
                bool down = event->type() == QEvent::MouseButtonPress;
                int32_t m = e->button() == Qt::RightButton    ? (down ? kWmRButtonDown : kWmRButtonUp)
                            : e->button() == Qt::MiddleButton ? (down ? kWmMButtonDown : kWmMButtonUp)
                                                              : (down ? kWmLButtonDown : kWmLButtonUp);
                HookMessage(m, 0, pack(e->position().toPoint()));
                break;
            }
            case QEvent::KeyPress: {
                auto* e = static_cast<QKeyEvent*>(event);
                HookMessage(kWmKeyDown, VirtualKey(*e), 1);
                if (!e->text().isEmpty()) HookMessage(kWmChar, e->text().at(0).unicode(), 1);
                break;
            }
            case QEvent::KeyRelease: HookMessage(kWmKeyUp, VirtualKey(*static_cast<QKeyEvent*>(event)), 1); break;
            case QEvent::Move: HookMessage(kWmMove, 0, pack(window_->pos())); break;
            case QEvent::Show: HookMessage(kWmShowWindow, 1, 0); break;
            case QEvent::Hide: HookMessage(kWmShowWindow, 0, 0); break;
            case QEvent::WindowActivate: HookMessage(kWmActivate, 1, 0); break;
            case QEvent::WindowDeactivate: HookMessage(kWmActivate, 0, 0); break;
            case QEvent::FocusIn: HookMessage(kWmSetFocus, 0, 0); break;
            case QEvent::FocusOut: HookMessage(kWmKillFocus, 0, 0); break;
            case QEvent::Paint: HookMessage(kWmPaint, 0, 0); break;
            default: break;
        }
    }

    void HookMessage(int32_t message, int32_t wParam, int32_t lParam) {
        ObjectLayer& layer = Objects(Rt());
        if (layer.hookedForm != Tag() || HandlerOf(Event::Message) <= 0) return;
        DispatchWindowMessage(Rt(), handle_, message, wParam, lParam, [] { return 0; });
    }

    FormWindow* window_;
    FormClient* client_;
    PaintBuffer buffer_;
    Canvas canvas_;
    std::shared_ptr<IconPicture> icon_;
    int32_t iconHandle_ = platform_.NewHandle(this);
    QMenuBar* bar_ = nullptr;
    QPointer<QMdiArea> area_;         // an MDI frame's area
    std::vector<FormComponent*> children_;  // a frame's MDI children
    QPointer<QMdiSubWindow> sub_;     // an MDI child's sub-window
    FormComponent* frame_ = nullptr;  // an MDI child's frame
    int32_t modalResult_ = 0;
    bool modal_ = false;
    ModalWait* wait_ = nullptr;
    uint8_t borderStyle_ = 2;
    uint8_t formStyle_ = 0;
    uint8_t windowState_ = 0;
    uint8_t tileMode_ = 0;
    bool titleBar_ = true;
    bool autoScroll_ = false;
    bool keyPreview_ = false;
};

void FormClient::paintEvent(QPaintEvent*) { owner_.PaintClient(); }

void FormWindow::closeEvent(QCloseEvent* e) {
    e->ignore();  // the form decides (close event, close action)
    owner_.UserClose();
}

void FormWindow::resizeEvent(QResizeEvent*) { owner_.Resized(); }

void FormWindow::showEvent(QShowEvent* e) {
    if (!e->spontaneous()) owner_.Shown();
}

bool FormComponent::PressDefaultButton(int key) {
    if (key != Qt::Key_Return && key != Qt::Key_Enter && key != Qt::Key_Escape) return false;
    bool cancel = key == Qt::Key_Escape;
    for (QWidget* w : client_->findChildren<QWidget*>()) {
        if (area_ && area_->isAncestorOf(w)) continue;  // the buttons of MDI children are theirs
        auto* button = dynamic_cast<DefaultButtonAccess*>(platform_.OwnerOf(w));
        if (button && button->IsDefaultFor(cancel) && w->isVisible() && w->isEnabled()) {
            button->Press();
            return true;
        }
    }
    return false;
}

} // namespace

std::unique_ptr<Component> MakeForm(QtPlatform& p) { return std::make_unique<FormComponent>(p); }

FormAccess* FormOf(QtPlatform& platform, QWidget* widget) {
    // The nearest form up the parents: an MDI child's window is no top-level
    // window but sits inside its frame's.
    for (QWidget* w = widget; w; w = w->parentWidget())
        if (auto* form = dynamic_cast<FormAccess*>(platform.OwnerOf(w))) return form;
    return nullptr;
}

} // namespace tarn
