// Running the converter's window program in-process on the Qt window layer
// and playing its user: typing into the code fields, choosing menu
// commands, answering the open dialog and the message boxes. Shared by the
// window tests and the benchmark's window driver.
#pragma once

#include "driver/file_dialog_answer.h"
#include "support/run_image.h"

#include "engine/codes/classes.h"
#include "engine/image.h"
#include "engine/objects/object_layer.h"
#include "engine/objects/qt/qt_platform.h"
#include "engine/objects/qt/widget_component.h"

#include <QAction>
#include <QApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QDir>
#include <QFileDialog>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTextEdit>
#include <QTimer>

#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace tarn::tarnwick {

// Object numbers of the converter's controls: each class counts its objects
// in the order of their declarations in app/tarnwick.bas.
enum LabelNumber { kRecapLabel = 0, kRecovLabel, kGroupLabel, kAgeLabel, kDataFileLabel, kConvertedLabel };
enum EditNumber { kRecapEdit = 0, kRecovEdit, kGroupEdit, kAgeEdit };
enum RichEditNumber { kPreview = 0, kConvertedView };

// Answers the modal windows the program opens while the run goes on: the
// open dialog picks the next queued file (or is cancelled when none is
// queued), a message box is read and closed with its first button.
class Robot {
public:
    Robot() {
        timer_.setInterval(5);
        QObject::connect(&timer_, &QTimer::timeout, [this] { Step(); });
        timer_.start();
    }
    void QueueFile(const QString& path) { files_.push_back(path); }
    // The texts of the message boxes answered so far, in order.
    QStringList messages;
    // The files chosen in open dialogs (an empty entry for a cancel).
    QStringList chosen;
    // The window each box or dialog belonged to, in order.
    QList<QWidget*> parents;

private:
    void Step() {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal || !modal->isVisible()) return;
        if (modal == answered_) {
            // A dialog that stays open after its answer (a name it would not
            // take) is cancelled, so that the test goes on and fails on what
            // it finds instead of waiting for ever.
            if (answeredAt_.elapsed() > 5000) {
                qCritical("the robot's answer did not close the %s", modal->metaObject()->className());
                if (auto* dialog = qobject_cast<QDialog*>(modal)) dialog->reject();
            }
            return;
        }
        answeredAt_.start();
        if (auto* box = qobject_cast<QMessageBox*>(modal)) {
            answered_ = modal;
            parents << box->parentWidget();
            messages << box->text();
            QList<QAbstractButton*> buttons = box->buttons();
            if (buttons.isEmpty()) box->reject();
            else buttons.first()->click();
        } else if (auto* dialog = qobject_cast<QFileDialog*>(modal)) {
            answered_ = modal;
            parents << dialog->parentWidget();
            if (files_.empty()) {
                chosen << QString();
                dialog->reject();
                return;
            }
            QString file = files_.front();
            files_.pop_front();
            chosen << file;
            AnswerFileDialog(dialog, file);
        }
    }

    QTimer timer_;
    std::deque<QString> files_;
    QPointer<QWidget> answered_;
    QElapsedTimer answeredAt_;
};

// The running program's window, seen from outside.
class Window {
public:
    Runtime* rt = nullptr;
    QtPlatform* platform = nullptr;

    Component* Object(uint8_t cls, int n) { return rt ? Objects(*rt).Lookup(cls, n) : nullptr; }
    QWidget* Widget(uint8_t cls, int n) {
        auto* c = dynamic_cast<WidgetComponent*>(Object(cls, n));
        return c ? c->Widget() : nullptr;
    }
    QWidget* Form() { return Widget(kClsForm, 0); }
    bool Shown() {
        QWidget* f = Form();
        return f && f->isVisible();
    }

    // A property as the program reads it (a label's Caption, the gauge's
    // Progress, the status bar's SimpleText).
    ReadResult Read(uint8_t cls, int n, const char* property) {
        ReadResult out;
        Component* c = Object(cls, n);
        const ClassInfo* info = FindClass(cls);
        const PropertyInfo* p = info ? FindPropertyByName(*info, property, true) : nullptr;
        if (c && p) c->Read(*rt, *p, Operands{}, out);
        return out;
    }
    std::string Text(uint8_t cls, int n, const char* property) { return Read(cls, n, property).text; }
    double Number(uint8_t cls, int n, const char* property) { return Read(cls, n, property).number; }

    QLineEdit* Edit(int n) { return qobject_cast<QLineEdit*>(Widget(kClsEdit, n)); }
    QTextEdit* RichEdit(int n) { return qobject_cast<QTextEdit*>(Widget(kClsRichEdit, n)); }

    // A menu caption as it shows, without the "&" of its keyboard letter.
    static QString Shown(const QAction* a) { return QString(a->text()).remove('&'); }

    QMenuBar* MenuBar() {
        QWidget* f = Form();
        return f ? f->findChild<QMenuBar*>() : nullptr;
    }
    // The entry `entry` of the bar's menu `menu`, or null.
    QAction* Command(const QString& menu, const QString& entry) {
        QMenuBar* bar = MenuBar();
        if (!bar) return nullptr;
        for (QAction* m : bar->actions())
            if (Shown(m) == menu && m->menu())
                for (QAction* a : m->menu()->actions())
                    if (Shown(a) == entry) return a;
        return nullptr;
    }
    // Chooses a menu command; returns once the program has served it.
    bool Choose(const QString& menu, const QString& entry) {
        QAction* a = Command(menu, entry);
        if (!a) return false;
        a->trigger();
        return true;
    }
    // Replaces the text of a code field by typing, as a user would.
    bool Type(int edit, const QString& text) {
        QLineEdit* e = Edit(edit);
        if (!e) return false;
        e->setFocus();
        e->selectAll();
        if (text.isEmpty()) QTest::keyClick(e, Qt::Key_Backspace);
        else QTest::keyClicks(e, text);
        return true;
    }
    // Closes the form the way its close box does.
    void Close() {
        if (QWidget* f = Form()) f->close();
    }
};

// Serves the window until `done` answers true or `ms` milliseconds have
// passed; answers whether `done` came true.
inline bool WaitFor(const std::function<bool()>& done, int ms = 30000) {
    QDeadlineTimer deadline(ms);
    while (!done()) {
        if (deadline.hasExpired()) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QCoreApplication::sendPostedEvents();
    }
    return true;
}

// The program image attached to an executable built by the compiler.
inline std::vector<uint8_t> LoadProgram(const std::string& executable) { return ReadAttachedImage(executable); }

// Runs the image with the argument list `args` (entry 0 the program path)
// on the Qt window layer, with a user who waits for. `user` runs once the
// form is shown; the form is closed after it returns (unless the program
// ended first).
inline test::RunResult RunWindow(const std::vector<uint8_t>& image, std::vector<std::string> args,
                                 const std::function<void(Window&)>& user) {
    Window window;
    QTimer start;
    bool started = false;
    start.setInterval(5);
    QObject::connect(&start, &QTimer::timeout, [&] {
        if (started || !window.Shown()) return;
        started = true;
        start.stop();
        if (user) user(window);
        window.Close();
    });
    test::RunResult r = test::RunImage(image, std::move(args), [&](Runtime& rt) {
        window.rt = &rt;
        auto p = std::make_unique<QtPlatform>(rt);
        window.platform = p.get();
        window.platform->SetUnattended(false);
        Objects(rt).InstallPlatform(std::move(p));
        start.start();
    });
    window.rt = nullptr;
    window.platform = nullptr;
    return r;
}

} // namespace tarn::tarnwick
