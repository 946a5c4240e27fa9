// The Qt window layer: the platform (application, message loop, message
// boxes, screen, window messages) and the conversions between the program's
// values and Qt's.
#pragma once

#include "engine/objects/component.h"
#include "engine/objects/platform.h"

#include <QColor>
#include <QCursor>
#include <QFont>
#include <QHash>
#include <QPointer>
#include <QString>

#include <deque>
#include <functional>
#include <map>
#include <memory>

class QApplication;
class QEventLoop;
class QObject;
class QWidget;
class QKeyEvent;
class QPixmap;

namespace tarn {

class Runtime;
class WidgetComponent;
class GraphicRegisters;

// ---- conversions ----

// Program texts are byte strings: UTF-8 when they are valid UTF-8, else
// single-byte text.
QString ToQt(const std::string& text);
std::string FromQt(const QString& text);
// Colours: 0x00BBGGRR, or a system colour (high byte 0x80) by its index.
QColor ColorFrom(int32_t color);
// Cursor numbers: 0 default, negative the standard cursors.
Qt::CursorShape CursorShapeFor(int32_t cursor);
QFont FontFrom(const FontData& font);
// The picture of embedded resource block k (an icon or a bitmap).
QPixmap ResourcePixmap(Runtime& rt, uint8_t k);
// Virtual key codes and the shift code of a key or mouse event.
int32_t VirtualKey(const QKeyEvent& e);
int32_t ShiftCode(Qt::KeyboardModifiers modifiers);

// A nested wait of the message loop: runs until `done` answers true or the
// run is ending (an END or a fatal error inside a handler).
class ModalWait {
public:
    explicit ModalWait(class QtPlatform& platform);
    ~ModalWait();
    void Run(const std::function<bool()>& done);
    // Makes Run look at `done` again.
    void Wake();

private:
    QtPlatform& platform_;
    std::unique_ptr<QEventLoop> loop_;
};

class QtPlatform : public Platform {
public:
    explicit QtPlatform(Runtime& rt);
    ~QtPlatform() override;

    // The platform of a runtime whose window layer is this one.
    static QtPlatform& Of(Runtime& rt);
    Runtime& Rt() { return rt_; }

    std::unique_ptr<Component> Create(Runtime& rt, uint8_t cls) override;
    void ProcessEvents() override;
    void QuitLoops() override;
    bool Unattended() const override { return unattended_; }
    // True on a platform without real windows (raising them means nothing).
    bool Offscreen() const { return offscreen_; }
    // Tests drive waits on the offscreen platform themselves.
    void SetUnattended(bool unattended) { unattended_ = unattended; }

    int32_t MessageBox(const std::string& text, const std::string& caption, int32_t flags) override;
    int32_t MessageDialog(const std::string& text, int32_t type, int32_t buttons, int32_t help) override;
    void ShowMessage(const std::string& text) override;

    int32_t ScreenWidth() override;
    int32_t ScreenHeight() override;
    int32_t MouseX() override;
    int32_t MouseY() override;
    void SetScreenCursor(int32_t cursor) override;

    int32_t SendMessage(int32_t window, int32_t message, int32_t wParam, int32_t lParam) override;
    void PostMessage(int32_t window, int32_t message, int32_t wParam, int32_t lParam) override;
    void RemoveMessage(int32_t window, int32_t message) override;
    std::vector<std::string> FontFamilies() override;
    void WatchSocket(int socket, int32_t form, int32_t message, int32_t events) override;
    void RearmSocket(int socket) override;
    void ForgetSocket(int socket) override;
    int32_t NotifyIcon(int32_t message, const uint8_t* record, size_t size) override;
    // The notification-area icons that programs show (tray_icons.h).
    class TrayIcons& Tray();

    // A wait that nobody can answer ends the program with an error report.
    [[noreturn]] void NoUserFor(const std::string& what);
    // True while the run is ending: waits return at once.
    bool Ending() const;

    // Window handles: numbers for the program, mapped back to components.
    int32_t NewHandle(Component* owner);
    Component* ByHandle(int32_t handle) const;
    // The component that shows a widget (its own widget or a form's window).
    void Register(QWidget* widget, WidgetComponent* owner);
    void Unregister(QWidget* widget);
    WidgetComponent* OwnerOf(const QWidget* widget) const;
    // The program's window that message boxes and dialogs belong to: the
    // active one, else the topmost visible one; null when none is shown.
    QWidget* DialogParent() const;

    // Waits register here so that QuitLoops can leave them.
    void PushLoop(QEventLoop* loop);
    void PopLoop(QEventLoop* loop);

    // Delivers the next posted window message (called by the loop).
    void DeliverPosted();

    // The shared bitmap, icon and graphic source registers (canvas.h).
    GraphicRegisters& Graphics();

private:
    int32_t Deliver(int32_t window, int32_t message, int32_t wParam, int32_t lParam);

    Runtime& rt_;
    // The application's arguments live as long as it does.
    int argc_ = 1;
    char argv0_[5] = "tarn";
    char* argv_[2] = {argv0_, nullptr};
    std::unique_ptr<QApplication> app_;  // null when the process already had one
    bool unattended_ = false;
    bool offscreen_ = false;
    std::vector<QEventLoop*> loops_;
    std::map<int32_t, Component*> handles_;
    int32_t nextHandle_ = 0x1000;
    QHash<const QWidget*, WidgetComponent*> owners_;
    struct Posted {
        int32_t window, message, wParam, lParam;
    };
    std::deque<Posted> posted_;
    std::unique_ptr<QObject> postTarget_;
    std::map<int, std::unique_ptr<class SocketWatch>> socketWatches_;
    std::unique_ptr<class TrayIcons> trayIcons_;
    std::unique_ptr<GraphicRegisters> graphics_;
};

// Creates the window layer for a runtime; also the plugin's entry point.
extern "C" Platform* tarn_create_platform(Runtime& rt);

// Window messages the emulation knows.
enum WindowMessage : int32_t {
    kWmMove = 0x0003, kWmSize = 0x0005, kWmActivate = 0x0006, kWmSetFocus = 0x0007, kWmKillFocus = 0x0008,
    kWmSetText = 0x000C, kWmGetTextLength = 0x000E, kWmPaint = 0x000F, kWmClose = 0x0010, kWmQuit = 0x0012,
    kWmShowWindow = 0x0018, kWmKeyDown = 0x0100, kWmKeyUp = 0x0101, kWmChar = 0x0102,
    kWmSysCommand = 0x0112, kWmMouseMove = 0x0200, kWmLButtonDown = 0x0201, kWmLButtonUp = 0x0202,
    kWmLButtonDblClk = 0x0203, kWmRButtonDown = 0x0204, kWmRButtonUp = 0x0205, kWmMButtonDown = 0x0207,
    kWmMButtonUp = 0x0208, kBmClick = 0x00F5,
};
inline constexpr int32_t kScMinimize = 0xF020, kScMaximize = 0xF030, kScClose = 0xF060, kScRestore = 0xF120;

} // namespace tarn
