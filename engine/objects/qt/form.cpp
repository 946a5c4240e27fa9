// Forms (class 30): top-level windows with an optional menu bar above their
// client area, shown, shown modally, closed and hooked.
#include "engine/errors.h"
#include "engine/objects/events.h"
#include "engine/objects/object_layer.h"
#include "engine/objects/qt/controls.h"
#include "engine/pending.h"
#include "engine/runtime.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFile>
#include <QFontMetrics>
#include <QIcon>
#include <QKeyEvent>
#include <QMenuBar>
#include <QPixmap>
#include <QScreen>

#include <cstring>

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

class FormWindow : public QWidget {
public:
    explicit FormWindow(FormComponent& owner) : owner_(owner) {}
    void closeEvent(QCloseEvent* e) override;
    void resizeEvent(QResizeEvent*) override;
    void showEvent(QShowEvent* e) override;

private:
    FormComponent& owner_;
};

class FormComponent : public WidgetComponent, public FormAccess {
public:
    explicit FormComponent(QtPlatform& p)
        : WidgetComponent(p, kClsForm, new FormWindow(*this), 320, 240), client_(new QWidget(widget_)) {
        window_ = static_cast<FormWindow*>(widget_.data());
        WatchInput(client_);
        client_->setMouseTracking(true);  // the pointer position follows every move
        window_->setWindowTitle(QString());
        SetBounds(0, 0, 320, 240);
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

    // A close by the close box, Close or a window message.
    void DoClose() {
        if (modal_) {
            SetModalResult(kAnswerCancel);
            return;
        }
        int32_t action = FireFormClose(Rt(), *this, kCloseHide);
        if (platform_.Ending()) return;
        if (action == kCloseMinimize) window_->showMinimized();
        else if (action != kCloseNone) window_->hide();
    }

    int32_t ShowModal() {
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
        if (receiver == client_ && event->type() == QEvent::Paint) FireEvent(Rt(), *this, Event::Paint);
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
        switch (p.id) {
            case P::Caption: window_->setWindowTitle(ToQt(ops.S(0))); break;
            case P::Show:
                visible_ = true;
                window_->show();
                BringToFront();
                break;
            case P::ShowModal: ShowModal(); break;
            case P::Icon:
                if (!ops.v[0].isText) NotAvailable("Form icons from the icon register");
                if (!QFile::exists(ToQt(ops.S(0))))
                    ThrowError(ErrorKind::InputOutput, "Cannot open file \"" + ops.S(0) + "\". No such file or directory");
                window_->setWindowIcon(QIcon(ToQt(ops.S(0))));
                break;
            case P::Center: {
                QScreen* s = window_->screen() ? window_->screen() : QGuiApplication::primaryScreen();
                QRect b = Bounds();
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
            case P::FormStyle:
                if (ops.I(0) == 1 || ops.I(0) == 2) NotAvailable("MDI forms");
                formStyle_ = uint8_t(ops.I(0));
                SetFlag(Qt::WindowStaysOnTopHint, formStyle_ == 3);
                break;
            case P::WindowState:
                windowState_ = uint8_t(ops.I(0));
                window_->setWindowState(windowState_ == 1   ? Qt::WindowMinimized
                                        : windowState_ == 2 ? Qt::WindowMaximized
                                                            : Qt::WindowNoState);
                break;
            case P::TileMode: tileMode_ = uint8_t(ops.I(0)); break;
            // A form has no MDI children here: arranging them does nothing.
            case P::MDIChildCount:
            case P::ArrangeIcons:
            case P::Cascade:
            case P::Next:
            case P::Previous:
            case P::Tile: break;
            case P::OwnerForm:
                if (ops.obj.object && ops.obj.cls == kClsForm && ops.obj.object != this) {
                    QRect b = Bounds();
                    bool shown = window_->isVisible();
                    window_->setParent(static_cast<FormComponent*>(ops.obj.object)->window_, window_->windowFlags() | Qt::Window);
                    SetBounds(b.x(), b.y(), b.width(), b.height());
                    if (shown) window_->show();
                }
                break;
            case P::IconResource: window_->setWindowIcon(QIcon(ResourcePixmap(rt, ops.byte))); break;
            case P::ModalResult: SetModalResult(ops.I(0)); break;
            case P::Visible:
                visible_ = ops.I(0) != 0;
                window_->setVisible(visible_);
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
            case P::Pixel:
            case P::CopyMode: NotAvailable("Drawing on a form's canvas");
            case P::ShapeFromBitmap: NotAvailable("ShapeFromBitmap");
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
        switch (p.id) {
            case P::Caption: out.Text(FromQt(window_->windowTitle())); break;
            case P::ShowModal: out.Number(ShowModal()); break;
            case P::Icon: NotAvailable("The icon register");
            case P::ClientWidth: out.Number(window_->width()); break;
            case P::ClientHeight: out.Number(std::max(window_->height() - BarHeight(), 0)); break;
            case P::Visible: out.Number(window_->isVisible() ? 1 : 0); break;
            case P::BorderStyle: out.Number(borderStyle_); break;
            case P::FormStyle: out.Number(formStyle_); break;
            case P::WindowState: {
                Qt::WindowStates s = window_->windowState();
                out.Number(s & Qt::WindowMinimized ? 1 : (s & Qt::WindowMaximized ? 2 : 0));
                break;
            }
            case P::TileMode: out.Number(tileMode_); break;
            case P::MDIChildCount: out.Number(0); break;
            case P::AutoScroll: out.Number(autoScroll_ ? 1 : 0); break;
            case P::KeyPreview: out.Number(keyPreview_ ? 1 : 0); break;
            case P::Pixel:
            case P::CopyMode: NotAvailable("Drawing on a form's canvas");
            case P::TextHeight:
            case P::TextWidth: {
                QFontMetrics m(window_->font());
                QString text = ToQt(args.S(0));
                out.Number(p.id == P::TextWidth ? m.horizontalAdvance(text) : m.height());
                break;
            }
            default: WidgetComponent::Read(rt, p, args, out); break;
        }
    }

protected:
    void SetBounds(int left, int top, int width, int height) override {
        Frame f = FrameOf(borderStyle_, titleBar_);
        window_->move(left, top);
        window_->resize(std::max(width - 2 * f.border, 1), std::max(height - f.caption - f.border, 1));
        Layout();
    }
    QRect Bounds() const override {
        Frame f = FrameOf(borderStyle_, titleBar_);
        return QRect(window_->x(), window_->y(), window_->width() + 2 * f.border,
                     window_->height() + f.caption + f.border);
    }
    void FontChanged() override {
        WidgetComponent::FontChanged();
        client_->setFont(window_->font());
    }

private:
    void BringToFront() {
        if (platform_.Offscreen()) return;
        window_->raise();
        window_->activateWindow();
    }

    int BarHeight() const { return bar_ ? bar_->sizeHint().height() : 0; }

    void SetFlag(Qt::WindowType flag, bool on) {
        bool shown = window_->isVisible();
        window_->setWindowFlag(flag, on);
        if (shown) window_->show();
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
    QWidget* client_;
    QMenuBar* bar_ = nullptr;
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
    QWidget* window = widget ? widget->window() : nullptr;
    return window ? dynamic_cast<FormAccess*>(platform.OwnerOf(window)) : nullptr;
}

} // namespace tarn
