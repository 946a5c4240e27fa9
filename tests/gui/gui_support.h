// Running programs with the Qt window layer in-process, and driving their
// waits from the test.
#pragma once

#include "unit/object_images.h"

#include "engine/objects/object_layer.h"
#include "engine/objects/qt/controls.h"
#include "engine/objects/qt/qt_platform.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QTimer>

namespace tarn::objtest {

// Statement shorthands.
inline void SetN(CodeStream& c, uint8_t cls, int16_t n, uint8_t code, double v) {
    Stmt(c, cls, n, code);
    Num(c, v);
}
inline void SetT(CodeStream& c, uint8_t cls, int16_t n, uint8_t code, const std::string& s) {
    Stmt(c, cls, n, code);
    Str(c, s);
}
// An object operand naming (cls2, n2) directly.
inline void SetO(CodeStream& c, uint8_t cls, int16_t n, uint8_t code, uint8_t cls2, int16_t n2) {
    Stmt(c, cls, n, code);
    c.U8(kRefDirect);
    c.U8(cls2);
    c.I16(n2);
}
inline void Bind(CodeStream& c, uint8_t cls, int16_t n, uint8_t code, iw::ProcId proc) {
    Stmt(c, cls, n, code);
    c.Addr32(proc);
}
// PRINT of the Caption (code) of the object parameter in slot 0.
inline void PrintSenderText(CodeStream& c, uint8_t cls, uint8_t code, uint8_t slot = 0) {
    Print(c, [&](CodeStream& e) {
        e.U8(kTokParam);
        e.U8(cls);
        e.U8(slot);
        e.U8(code);
    });
}

// A run with the window layer; `setup` sees the runtime before the program
// starts (to schedule what the "user" does).
struct GuiRun {
    Runtime* rt = nullptr;
    QtPlatform* platform = nullptr;

    RunResult Run(iw::ImageWriter& w, const std::function<void(GuiRun&)>& setup = nullptr, bool attended = true) {
        return RunWriter(w, [&](Runtime& r) {
            rt = &r;
            auto p = std::make_unique<QtPlatform>(r);
            platform = p.get();
            platform->SetUnattended(!attended);
            Objects(r).InstallPlatform(std::move(p));
            if (setup) setup(*this);
        });
    }

    WidgetComponent* Control(uint8_t cls, int n) {
        return dynamic_cast<WidgetComponent*>(Objects(*rt).Lookup(cls, n));
    }
    QWidget* Widget(uint8_t cls, int n) {
        WidgetComponent* c = Control(cls, n);
        return c ? c->Widget() : nullptr;
    }
    // Runs f once the program waits in a loop.
    static void Later(int ms, std::function<void()> f) { QTimer::singleShot(ms, std::move(f)); }
    // Runs f on the modal dialog of type T once the program shows one. A fixed
    // delay is not enough: on a cold start the first file dialog can take
    // longer to appear, and a timer that fires before it would find nothing
    // to answer and leave the program waiting for ever. Gives up after
    // timeoutMs with a test failure.
    template <typename T>
    static void WhenModal(std::function<void(T*)> f, int timeoutMs = 20000) {
        QTimer::singleShot(10, [f = std::move(f), timeoutMs]() mutable {
            auto* dialog = qobject_cast<T*>(QApplication::activeModalWidget());
            if (dialog && dialog->isVisible())
                f(dialog);
            else if (timeoutMs <= 0)
                ADD_FAILURE() << "no modal " << T::staticMetaObject.className() << " appeared";
            else
                WhenModal<T>(std::move(f), timeoutMs - 10);
        });
    }
};

// Codes used by the GUI tests.
namespace form {
inline constexpr uint8_t kCaption = 0, kLeft = 1, kHeight = 2, kShow = 3, kShowModal = 4, kTop = 5, kWidth = 6,
                         kClientHeight = 10, kClientWidth = 11, kClose = 12, kOnClose = 27, kModalResult = 33,
                         kOnMessage = 51, kHandle = 50;
}
namespace label {
inline constexpr uint8_t kCaption = 0, kHeight = 2, kParent = 3, kWidth = 5, kVisible = 10, kOnClick = 17,
                         kAutoSize = 18, kBold = 210;
}

} // namespace tarn::objtest
