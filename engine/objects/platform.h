// The window layer as the engine sees it: one small interface, implemented
// by the Qt plugin (libtarn_qt.so), loaded the first time a program creates
// a window-layer object or calls a statement that needs one.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace tarn {

class Runtime;
class Component;

// Answers of message boxes (the platform's button codes) and modal results.
enum ModalAnswer : int32_t {
    kAnswerNone = 0, kAnswerOk = 1, kAnswerCancel = 2, kAnswerAbort = 3, kAnswerRetry = 4,
    kAnswerIgnore = 5, kAnswerYes = 6, kAnswerNo = 7, kAnswerAll = 8,
};

class Platform {
public:
    virtual ~Platform();

    // A new object of a window-layer class, with the class's defaults.
    virtual std::unique_ptr<Component> Create(Runtime& rt, uint8_t cls) = 0;

    // Lets the platform dispatch every pending event, then returns.
    virtual void ProcessEvents() = 0;
    // Leaves every nested wait (modal forms, dialogs, message boxes) as soon
    // as control returns to it; used when the program must end.
    virtual void QuitLoops() = 0;
    // True when no user can answer a wait (no display): message boxes then
    // write to standard error and answer their default button.
    virtual bool Unattended() const = 0;

    // The message box (text, caption, style bits): the answer's button code.
    virtual int32_t MessageBox(const std::string& text, const std::string& caption, int32_t flags) = 0;
    // The message dialog (type 0..4, button set, help context): modal result.
    virtual int32_t MessageDialog(const std::string& text, int32_t type, int32_t buttons, int32_t help) = 0;
    // The simple message dialog with one OK button.
    virtual void ShowMessage(const std::string& text) = 0;

    virtual int32_t ScreenWidth() = 0;
    virtual int32_t ScreenHeight() = 0;
    virtual int32_t MouseX() = 0;
    virtual int32_t MouseY() = 0;
    // The screen's cursor (0 default, negative the standard cursors; other
    // numbers name registered cursor images).
    virtual void SetScreenCursor(int32_t cursor) = 0;

    // Window messages by window handle; SendMessage answers the result.
    virtual int32_t SendMessage(int32_t window, int32_t message, int32_t wParam, int32_t lParam) = 0;
    virtual void PostMessage(int32_t window, int32_t message, int32_t wParam, int32_t lParam) = 0;
    virtual void RemoveMessage(int32_t window, int32_t message) = 0;

    // The installed screen font families, in the platform's order.
    virtual std::vector<std::string> FontFamilies() = 0;

    // Socket notifications: while the socket is watched, the events in
    // `events` (socket event bits) are posted to the window of form `form`
    // as message `message`, the socket in wParam and in lParam the event bit
    // with the error code in the high 16 bits. A read or accept event is
    // posted once until RearmSocket (the program received or accepted).
    virtual void WatchSocket(int socket, int32_t form, int32_t message, int32_t events);
    virtual void RearmSocket(int socket);
    virtual void ForgetSocket(int socket);

    // Notification-area icons: message 0 add, 1 modify, 2 delete the icon
    // that the record (the shell's 88-byte layout) describes. Answers 1 on
    // success, 0 on failure; without a notification area every call fails.
    virtual int32_t NotifyIcon(int32_t message, const uint8_t* record, size_t size);
};

// The plugin's entry point, looked up by this name.
using CreatePlatformFn = Platform* (*)(Runtime& rt);
inline constexpr const char* kPlatformEntry = "tarn_create_platform";
inline constexpr const char* kPlatformLibrary = "libtarn_qt.so";

} // namespace tarn
