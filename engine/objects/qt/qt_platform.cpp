/*
 * Backs the runtime's window layer with Qt: it starts or joins the QApplication, shows message
 * boxes, answers screen queries and carries window messages to components. Blocking calls go
 * through ModalWait, whose nested event loops register with the platform so that QuitLoops can
 * make them return. Posted messages sit in a queue, with one Qt event per message to wake the
 * loop, while sent ones go straight to Deliver. When unattended, a message box is written out and
 * answered with its default instead of being shown. The object layer's pending state marks the run
 * as ending, which stops waits and posted deliveries.
 */
#include "engine/objects/qt/qt_platform.h"
#include "engine/objects/qt/socket_watch.h"
#include "engine/objects/qt/tray_icons.h"

#include "engine/errors.h"
#include "engine/objects/events.h"
#include "engine/objects/message_boxes.h"
#include "engine/objects/object_layer.h"
#include "engine/objects/qt/canvas.h"
#include "engine/objects/qt/controls.h"
#include "engine/objects/qt/widget_component.h"
#include "engine/run.h"
#include "engine/runtime.h"

#include <QApplication>
#include <QEvent>
#include <QEventLoop>
#include <QFontDatabase>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>

#include <cstdio>
#include <cstdlib>

namespace tarn {

namespace {

constexpr QEvent::Type kPostedMessage = QEvent::Type(QEvent::User + 17);

// Qt's own debug output and warnings are not the program's output; errors
// still reach standard error.
void QuietMessages(QtMsgType type, const QMessageLogContext&, const QString& message) {
    if (type == QtCriticalMsg || type == QtFatalMsg) fprintf(stderr, "%s\n", message.toLocal8Bit().constData());
}

// Receives the wake-ups of posted window messages.
class PostTarget : public QObject {
public:
    explicit PostTarget(QtPlatform& p) : platform_(p) {}
    // Each wake-up delivers at most one queued message, so other Qt events can run between two
    // posted messages.
    void customEvent(QEvent* e) override {
        if (e->type() == kPostedMessage) platform_.DeliverPosted();
    }

private:
    QtPlatform& platform_;
};

} // namespace

// ---- waits ----

ModalWait::ModalWait(QtPlatform& platform) : platform_(platform), loop_(std::make_unique<QEventLoop>()) {
    // The platform keeps a raw pointer to the loop, so the destructor must take it off the list
    // before loop_ is freed.
    platform_.PushLoop(loop_.get());
}

ModalWait::~ModalWait() { platform_.PopLoop(loop_.get()); }

// Leaving the loop does not by itself end the wait. Wake and QuitLoops both make exec return, then
// the condition is tested again, and the loop is entered once more if `done` is still false and
// the run is not ending. If `done` already holds at the start, no loop runs at all.
void ModalWait::Run(const std::function<bool()>& done) {
    while (!done() && !platform_.Ending()) loop_->exec();
}

void ModalWait::Wake() { loop_->exit(); }

void QtPlatform::PushLoop(QEventLoop* loop) { loops_.push_back(loop); }

void QtPlatform::PopLoop(QEventLoop* loop) {
    // Searches by identity instead of dropping the last entry, so waits may end in a different
    // order than they began. An unregistered loop changes nothing.
    for (auto it = loops_.begin(); it != loops_.end(); ++it)
        if (*it == loop) {
            loops_.erase(it);
            return;
        }
}

void QtPlatform::QuitLoops() {
    for (QEventLoop* loop : loops_) loop->exit();
}

bool QtPlatform::Ending() const { return Objects(rt_).HasPending(); }

// ---- the application ----

QtPlatform::QtPlatform(Runtime& rt) : rt_(rt) {
    // A process has only one QApplication. When one exists already, app_ stays null and its name,
    // font and message handler are left alone.
    if (!QApplication::instance()) {
        // Without a display, Qt's offscreen platform lets programs that never
        // wait for a user run.
        qInstallMessageHandler(QuietMessages);
        const char* forced = std::getenv("QT_QPA_PLATFORM");
        // Qt reads this variable while the QApplication is constructed, so it has to be set before
        // that. An empty value counts as not set, while a non-empty one is respected even without
        // a display.
        if (NoDisplay() && !(forced && *forced)) setenv("QT_QPA_PLATFORM", "offscreen", 1);
        app_ = std::make_unique<QApplication>(argc_, argv_);
        // Otherwise Qt would quit its event loop when the last visible window closes, though the
        // program may still be running.
        QApplication::setQuitOnLastWindowClosed(false);
        QApplication::setApplicationName(ToQt(ProgramTitle(rt)));
        QApplication::setFont(FontFrom(FontData{}));
    }
    // Asks Qt which platform it really loaded, so a platform forced through the environment or
    // chosen by an existing application is recognised too.
    QString name = QGuiApplication::platformName();
    offscreen_ = name == "offscreen" || name == "minimal";
    unattended_ = offscreen_;
    postTarget_ = std::make_unique<PostTarget>(*this);
}

// Objects that rely on Qt are released first and the application last, because widgets and pixmaps
// must not outlive the QApplication.
QtPlatform::~QtPlatform() {
    socketWatches_.clear();
    trayIcons_.reset();
    graphics_.reset();
    postTarget_.reset();
    app_.reset();
}

GraphicRegisters& QtPlatform::Graphics() {
    if (!graphics_) graphics_ = std::make_unique<GraphicRegisters>();
    return *graphics_;
}

// The cast is unchecked: call this only for a runtime whose window layer is a QtPlatform.
QtPlatform& QtPlatform::Of(Runtime& rt) { return static_cast<QtPlatform&>(Objects(rt).Gui()); }

extern "C" Platform* tarn_create_platform(Runtime& rt) { return new QtPlatform(rt); }

std::unique_ptr<Component> QtPlatform::Create(Runtime&, uint8_t cls) { return CreateControl(*this, cls); }

// Handles what is pending and returns without waiting for new events. Posted events go first,
// which includes the wake-ups made by PostMessage.
void QtPlatform::ProcessEvents() {
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents(QEventLoop::AllEvents);
}

// The report is written before the throw, and ProgramEnd then unwinds the caller with 1, so
// control does not come back here.
void QtPlatform::NoUserFor(const std::string& what) {
    std::string report = ErrorReport(rt_, what + " would wait for a user, but no display is available") + "\n";
    rt_.host.writeErr(report.data(), report.size());
    throw ProgramEnd{1};
}

// ---- message boxes ----

namespace {

struct BoxButton {
    QMessageBox::StandardButton button;
    int32_t answer;
};

// Shows the box without blocking and waits in a ModalWait instead of QMessageBox::exec, so that
// QuitLoops and an ending run can break the wait. The button whose answer equals `dflt` becomes
// the default button.
int32_t RunBox(QtPlatform& platform, QMessageBox& box, const std::vector<BoxButton>& buttons, int32_t dflt) {
    for (const BoxButton& b : buttons) {
        QPushButton* added = box.addButton(b.button);
        if (b.answer == dflt) box.setDefaultButton(added);
    }
    box.setWindowModality(Qt::ApplicationModal);
    bool finished = false;
    ModalWait wait(platform);
    // The flag tells a closed box from other causes of a loop exit: after a QuitLoops with the box
    // still open, Run keeps waiting unless the run is ending.
    QObject::connect(&box, &QDialog::finished, [&](int) {
        finished = true;
        wait.Wake();
    });
    box.show();
    wait.Run([&] { return finished; });
    box.hide();
    // Null when no button was used, for instance when the run began to end while the box was open.
    // The answer then comes from the fallbacks below.
    QAbstractButton* clicked = box.clickedButton();
    for (const BoxButton& b : buttons)
        if (clicked && box.standardButton(clicked) == b.button) return b.answer;
    // Closed without a button: Cancel when the box has one, else its default.
    for (const BoxButton& b : buttons)
        if (b.answer == kAnswerCancel) return kAnswerCancel;
    // Reached, for example, by a Yes/No box that ends without a click: it has no Cancel, so the
    // default answer stands.
    return dflt;
}

} // namespace

// The low four bits of `flags` choose the buttons and the next four the icon. With 0x34, set 4
// gives Yes and No, and 0x30 gives the warning icon.
int32_t QtPlatform::MessageBox(const std::string& text, const std::string& caption, int32_t flags) {
    int32_t answer = DefaultBoxAnswer(flags);
    if (unattended_) {
        WriteUnattended(rt_, caption, text);
        return answer;
    }
    using B = QMessageBox;
    // The row position is the set number taken from `flags`, so rows must keep their order.
    static const std::vector<BoxButton> kSets[] = {
        {{B::Ok, kAnswerOk}},
        {{B::Ok, kAnswerOk}, {B::Cancel, kAnswerCancel}},
        {{B::Abort, kAnswerAbort}, {B::Retry, kAnswerRetry}, {B::Ignore, kAnswerIgnore}},
        {{B::Yes, kAnswerYes}, {B::No, kAnswerNo}, {B::Cancel, kAnswerCancel}},
        {{B::Yes, kAnswerYes}, {B::No, kAnswerNo}},
        {{B::Retry, kAnswerRetry}, {B::Cancel, kAnswerCancel}},
        {{B::Cancel, kAnswerCancel}, {B::Retry, 10}, {B::Ignore, 11}},
    };
    int set = flags & 0xF;
    QMessageBox box(DialogParent());
    box.setWindowTitle(ToQt(caption));
    box.setText(ToQt(text).replace(QChar('\r'), QChar('\n')));
    switch (flags & 0xF0) {
        case 0x10: box.setIcon(QMessageBox::Critical); break;
        case 0x20: box.setIcon(QMessageBox::Question); break;
        case 0x30: box.setIcon(QMessageBox::Warning); break;
        case 0x40: box.setIcon(QMessageBox::Information); break;
        default: break;
    }
    // Set numbers 7 to 15 have no row and fall back to the single OK button.
    return RunBox(*this, box, kSets[set <= 6 ? set : 0], answer);
}

// `buttons` is a bit mask: 11 is 1 + 2 + 8 and shows Yes, No and Cancel, and 0 is treated as 4,
// which shows OK. The last parameter is ignored. If no known bit is set, `shown` stays empty and
// RunBox returns the default answer.
int32_t QtPlatform::MessageDialog(const std::string& text, int32_t type, int32_t buttons, int32_t) {
    int32_t answer = DefaultDialogAnswer(buttons);
    if (unattended_) {
        WriteUnattended(rt_, DialogTitle(rt_, type), text);
        return answer;
    }
    using B = QMessageBox;
    static const std::pair<int32_t, BoxButton> kButtons[] = {
        {1, {B::Yes, kAnswerYes}},       {2, {B::No, kAnswerNo}},        {4, {B::Ok, kAnswerOk}},
        {8, {B::Cancel, kAnswerCancel}}, {32, {B::Abort, kAnswerAbort}}, {64, {B::Retry, kAnswerRetry}},
        {128, {B::Ignore, kAnswerIgnore}}, {256, {B::YesToAll, kAnswerAll}}, {16, {B::Help, kAnswerNone}},
    };
    std::vector<BoxButton> shown;
    for (const auto& [bit, b] : kButtons)
        if ((buttons == 0 ? 4 : buttons) & bit) shown.push_back(b);
    QMessageBox box(DialogParent());
    box.setWindowTitle(ToQt(DialogTitle(rt_, type)));
    box.setText(ToQt(text).replace(QChar('\r'), QChar('\n')));
    static const QMessageBox::Icon kIcons[] = {QMessageBox::Warning, QMessageBox::Critical,
                                               QMessageBox::Information, QMessageBox::Question};
    // The test keeps the index inside the table; any other type leaves the box without an icon.
    if (type >= 0 && type <= 3) box.setIcon(kIcons[type]);
    return RunBox(*this, box, shown, answer);
}

void QtPlatform::ShowMessage(const std::string& text) {
    if (unattended_) {
        WriteUnattended(rt_, "", text);
        return;
    }
    QMessageBox box(DialogParent());
    box.setWindowTitle(ToQt(ProgramTitle(rt_)));
    box.setText(ToQt(text).replace(QChar('\r'), QChar('\n')));
    RunBox(*this, box, {{QMessageBox::Ok, kAnswerOk}}, kAnswerOk);
}

// ---- screen ----

int32_t QtPlatform::ScreenWidth() {
    QScreen* s = QGuiApplication::primaryScreen();
    return s ? s->geometry().width() : 0;
}

int32_t QtPlatform::ScreenHeight() {
    QScreen* s = QGuiApplication::primaryScreen();
    return s ? s->geometry().height() : 0;
}

int32_t QtPlatform::MouseX() { return QCursor::pos().x(); }
int32_t QtPlatform::MouseY() { return QCursor::pos().y(); }

// Qt stacks override cursors, so the stack is emptied before a new one is pushed. At most one
// remains, and cursor 0 leaves none, which gives each widget its own cursor back.
void QtPlatform::SetScreenCursor(int32_t cursor) {
    while (QApplication::overrideCursor()) QApplication::restoreOverrideCursor();
    if (cursor != 0) QApplication::setOverrideCursor(QCursor(CursorShapeFor(cursor)));
}

std::vector<std::string> QtPlatform::FontFamilies() {
    std::vector<std::string> names;
    for (const QString& family : QFontDatabase::families()) names.push_back(FromQt(family));
    return names;
}

// ---- window handles and messages ----

int32_t QtPlatform::NewHandle(Component* owner) {
    // Numbers start at 0x1000 and rise by 4: 0x1000, 0x1004, 0x1008.
    int32_t handle = nextHandle_;
    nextHandle_ += 4;
    handles_[handle] = owner;
    return handle;
}

Component* QtPlatform::ByHandle(int32_t handle) const {
    auto it = handles_.find(handle);
    return it == handles_.end() ? nullptr : it->second;
}

void QtPlatform::Register(QWidget* widget, WidgetComponent* owner) { owners_.insert(widget, owner); }
void QtPlatform::Unregister(QWidget* widget) { owners_.remove(widget); }

WidgetComponent* QtPlatform::OwnerOf(const QWidget* widget) const { return owners_.value(widget, nullptr); }

QWidget* QtPlatform::DialogParent() const {
    // Only visible top-level windows registered to a component qualify, so an open message box is
    // not picked as the parent of the next one.
    auto ours = [this](QWidget* w) { return w && w->isWindow() && w->isVisible() && OwnerOf(w); };
    if (QWidget* active = QApplication::activeWindow(); ours(active)) return active;
    if (QWidget* modal = QApplication::activeModalWidget(); ours(modal)) return modal;
    // Without an active window (offscreen, or before the window manager has
    // activated one) the last shown of the program's windows.
    QWidget* found = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (ours(w)) found = w;
    return found;
}

// Quit is handled before the handle lookup and therefore works with any window number. An unknown
// handle, or one whose component is not a WidgetComponent, answers 0.
int32_t QtPlatform::Deliver(int32_t window, int32_t message, int32_t wParam, int32_t lParam) {
    if (message == kWmQuit) {
        // The quit message ends every wait of the program.
        QuitLoops();
        return 0;
    }
    auto* target = dynamic_cast<WidgetComponent*>(ByHandle(window));
    if (!target) return 0;
    ObjectLayer& layer = Objects(rt_);
    // Only the hooked form takes this path. Its normal handling is passed along as a callback,
    // whereas other targets are called directly.
    if (target->Class() == kClsForm && layer.hookedForm >= 0 && layer.Lookup(kClsForm, layer.hookedForm) == target) {
        return DispatchWindowMessage(rt_, window, message, wParam, lParam,
                                     [&] { return target->WindowMessage(message, wParam, lParam); });
    }
    return target->WindowMessage(message, wParam, lParam);
}

// Runs the handling at once, on the caller's stack, and returns its result; messages already
// posted stay queued.
int32_t QtPlatform::SendMessage(int32_t window, int32_t message, int32_t wParam, int32_t lParam) {
    return Deliver(window, message, wParam, lParam);
}

void QtPlatform::PostMessage(int32_t window, int32_t message, int32_t wParam, int32_t lParam) {
    posted_.push_back({window, message, wParam, lParam});
    QCoreApplication::postEvent(postTarget_.get(), new QEvent(kPostedMessage));
}

// Drops only the oldest match and leaves its wake-up event in place. A later wake-up may therefore
// find the queue empty, which DeliverPosted tolerates.
void QtPlatform::RemoveMessage(int32_t window, int32_t message) {
    if (message == kWmQuit) return;  // taking the quit message posts it again
    for (auto it = posted_.begin(); it != posted_.end(); ++it)
        if (it->window == window && it->message == message) {
            posted_.erase(it);
            return;
        }
}

void QtPlatform::DeliverPosted() {
    if (posted_.empty() || Ending()) return;
    // The message is copied and removed before delivery, because a handler can post more messages
    // or run a nested loop that enters this method again.
    Posted p = posted_.front();
    posted_.pop_front();
    Deliver(p.window, p.message, p.wParam, p.lParam);
}

} // namespace tarn
