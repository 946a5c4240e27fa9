// The system objects in the window layer: notification-area icons shown for
// the shell's notification-icon routine, and pictures on the clipboard. The
// programs are written in the language and compiled here.
#include "gui_support.h"

#include "engine/objects/qt/tray_icons.h"
#include "tools/tarnc/compiler.h"

#include <QClipboard>
#include <QImage>
#include <QMimeData>
#include <QTest>

#include <filesystem>

namespace tarn::objtest {
namespace {

// Compiles a program and runs it with the window layer; `setup` sees the
// platform before the program starts.
RunResult RunSource(GuiRun& run, const std::string& source, const std::function<void(GuiRun&)>& setup = nullptr) {
    // A compile error is recorded with EXPECT because ASSERT can't be used in a function that
    // returns a value. The caller then gets a default RunResult and goes on to its own checks, so
    // one bad source can show several failures.
    tarnc::CompileResult c = tarnc::Compile(source, "system.bas");
    EXPECT_TRUE(c.ok()) << c.errors;
    if (!c.ok()) return {};
    return test::RunImage(c.image, {}, [&](Runtime& r) {
        run.rt = &r;
        auto p = std::make_unique<QtPlatform>(r);
        // The plain pointer has to be taken before the move into InstallPlatform, because p is
        // null afterwards.
        run.platform = p.get();
        run.platform->SetUnattended(false);
        Objects(r).InstallPlatform(std::move(p));
        // Setup comes last, so it can already use run.rt and the installed run.platform, and what
        // it does is in place when the program's first statement runs.
        if (setup) setup(run);
    });
}

// QImage::pixel gives 0xAARRGGBB. Masking off the alpha byte lets opaque red, 0xFFFF0000, compare
// equal to 0xFF0000. The programs' own Pixel values have red in the low byte instead, so the same
// red prints there as 000000FF.
QRgb Rgb(const QImage& image, int x, int y) { return image.pixel(x, y) & 0xFFFFFF; }

// ---- notification-area icons ----

const char* kTrayProgram = R"(
DECLARE FUNCTION NotifyIcon LIB "shell32" ALIAS "Shell_NotifyIconA" (msg AS LONG, rec AS TrayIcon) AS LONG
DIM F AS Form, tray AS TrayIcon, other AS TrayIcon
DIM t AS DOUBLE, clicks AS LONG, done AS LONG

SUB Hook(wnd AS LONG, msg AS LONG, wp AS LONG, lp AS LONG)
  IF msg <> 2000 THEN EXIT SUB
  PRINT "message: id "; wp; " mouse "; HEX$(lp); " to the form: "; wnd = F.Handle
  IF lp = &H202 THEN
    clicks = clicks + 1
    tray.Tip = "clicked " + STR$(clicks)
    PRINT "modify: "; NotifyIcon(1, tray)
  END IF
  IF lp = &H205 THEN done = -1
END SUB

F.Icon = ARG$(1)
F.OnMessage = Hook
F.Show
tray.WindowHandle = F.Handle
tray.Identifier = 5
tray.Flags = 7
tray.CallbackMessage = 2000
tray.IconHandle = F.Icon
tray.Tip = "first tip"
PRINT "add: "; NotifyIcon(0, tray); " again: "; NotifyIcon(0, tray)
other.WindowHandle = F.Handle
other.Identifier = 6
other.Flags = 2
other.IconHandle = 12345
PRINT "unknown icon: "; NotifyIcon(0, other); " modify missing: "; NotifyIcon(1, other); " request 7: "; NotifyIcon(7, tray)
t = TIMER
DO WHILE NOT done AND TIMER - t < 20
  PROCESSEVENTS
  SLEEP 0.005
LOOP
PRINT "delete: "; NotifyIcon(2, tray); " again: "; NotifyIcon(2, tray)
)";

// The program adds its icon and then loops on PROCESSEVENTS, which lets the timers set here fire.
// They play the user by emitting the icon's activated signal. Hook prints the resulting messages,
// and &H205 sets done, which ends the loop before its 20-second limit.
TEST(GuiSystem, ATrayIconShowsTheRecordAndPostsItsMouseEventsToTheForm) {
    std::string iconFile = (std::filesystem::temp_directory_path() / "tarn_gui_system_icon.png").string();
    QImage red(16, 16, QImage::Format_RGB32);
    red.fill(Qt::red);
    ASSERT_TRUE(red.save(QString::fromStdString(iconFile)));

    GuiRun run;
    QString firstTip, secondTip;
    QRgb iconPixel = 0;
    tarnc::CompileResult c = tarnc::Compile(kTrayProgram, "tray.bas");
    ASSERT_TRUE(c.ok()) << c.errors;
    // The icon of (the form's window, identifier 5), once the program shows it.
    auto shown = [&run]() -> QSystemTrayIcon* {
        auto* form = run.Control(kClsForm, 0);
        return form ? run.platform->Tray().Find(form->Handle(), 5) : nullptr;
    };
    // RunSource passes no arguments, so this test installs the platform itself. The program loads
    // its form icon from ARG$(1), which is iconFile, as "tray" takes index 0.
    RunResult r = test::RunImage(c.image, {"tray", iconFile}, [&](Runtime& rt) {
        run.rt = &rt;
        auto p = std::make_unique<QtPlatform>(rt);
        run.platform = p.get();
        run.platform->SetUnattended(false);
        // Offscreen there is no notification area; this one stands in for it.
        run.platform->Tray().SetAvailability([] { return true; });
        Objects(rt).InstallPlatform(std::move(p));
        GuiRun::Later(50, [&] {
            QSystemTrayIcon* icon = shown();
            // A failed ASSERT leaves only this callback. The program then runs on until its own
            // time limit ends the loop.
            ASSERT_NE(icon, nullptr);
            firstTip = icon->toolTip();
            iconPixel = icon->icon().pixmap(16, 16).toImage().pixel(8, 8) & 0xFFFFFF;
            // Trigger arrives as &H201 and then &H202. On the second, Hook raises clicks to 1,
            // sets the tip to "clicked 1" and sends the modify request.
            emit icon->activated(QSystemTrayIcon::Trigger);
            // The wait lets the program's loop handle the first click before the tip is read
            // again.
            GuiRun::Later(100, [&] {
                QSystemTrayIcon* again = shown();
                ASSERT_NE(again, nullptr);
                // The tip is read before the double click, whose &H202 makes Hook count to 2 and
                // change the tip once more.
                secondTip = again->toolTip();
                emit again->activated(QSystemTrayIcon::DoubleClick);
                emit again->activated(QSystemTrayIcon::MiddleClick);
                // Context has to come last: its &H205 ends the program's loop, after which the
                // icon is deleted.
                emit again->activated(QSystemTrayIcon::Context);
            });
        });
    });
    // The file must exist until the run is over, because the program itself loads it.
    std::filesystem::remove(iconFile);
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(firstTip, "first tip");
    EXPECT_EQ(iconPixel, 0xFF0000u) << "the form's icon, taken by its handle";
    EXPECT_EQ(secondTip, "clicked 1") << "the modify request changed the tip";
    // True prints as -1. The second add gives 0 because window and identifier are already taken.
    // The record with icon handle 12345 is refused, so modifying identifier 6 finds nothing. The
    // four activations give eight message lines, and each &H202 adds a modify line.
    EXPECT_EQ(r.out,
              "add: 1 again: 0\n"
              "unknown icon: 0 modify missing: 0 request 7: 0\n"
              "message: id 5 mouse 00000201 to the form: -1\n"
              "message: id 5 mouse 00000202 to the form: -1\n"
              "modify: 1\n"
              "message: id 5 mouse 00000203 to the form: -1\n"
              "message: id 5 mouse 00000202 to the form: -1\n"
              "modify: 1\n"
              "message: id 5 mouse 00000207 to the form: -1\n"
              "message: id 5 mouse 00000208 to the form: -1\n"
              "message: id 5 mouse 00000204 to the form: -1\n"
              "message: id 5 mouse 00000205 to the form: -1\n"
              "delete: 1 again: 0\n");
}

// ---- clipboard pictures ----

TEST(GuiSystem, PicturesGoToTheClipboardByHandleAndComeBackIntoAnImage) {
    // The steps build on each other: the picture found at the start is read first, then replaced
    // by the program's bitmap, then by text. The last statement places the bitmap again, because
    // the text removed it and the checks after the run need a picture.
    const std::string source = R"(
DIM Clip AS Clipboard, B AS Bitmap, Back AS Bitmap, Img AS Image, F AS Form, h AS LONG
' the picture another program left there
PRINT "formats: "; Clip.FormatCount; " bitmap: "; Clip.HasFormat(2); " dib: "; Clip.HasFormat(8); " text: "; Clip.HasFormat(1)
h = Clip.AsHandle(2)
Img.Parent = F
Img.AutoSize = 1
Img.BitmapHandle = h
PRINT "theirs: "; h <> 0; " "; Img.Width; "x"; Img.Height; " "; HEX$(Img.Pixel(1, 1))
' ours: drawn on a bitmap, placed by its handle, read back through an image
B.Width = 20
B.Height = 10
B.FillRect 0, 0, 20, 10, RGB(0, 0, 255)
B.Pset 3, 4, RGB(255, 0, 0)
Clip.AsHandle 2, B.CanvasHandle
PRINT "formats: "; Clip.FormatCount; " first: "; Clip.Format(0); " text: "; Clip.HasFormat(1)
Img.BitmapHandle = Clip.AsHandle(8)
Back.Assign = Img.Bitmap
PRINT "back: "; Back.Width; "x"; Back.Height; " "; HEX$(Back.Pixel(3, 4)); " "; HEX$(Back.Pixel(0, 0))
Clip.Text = "words"
PRINT "text replaces it: "; Clip.HasFormat(2); " handle: "; Clip.AsHandle(2)
Clip.AsHandle 2, B.CanvasHandle
)";
    QImage theirs(7, 5, QImage::Format_RGB32);
    // Green reads the same in either byte order, 0000FF00, so this picture can't reveal swapped
    // red and blue. The red and blue of the program's own bitmap do that.
    theirs.fill(QColor(0, 255, 0));
    GuiRun run;
    RunResult r = RunSource(run, source, [&](GuiRun&) { QGuiApplication::clipboard()->setImage(theirs); });
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.out,
              "formats: 2 bitmap: 1 dib: 1 text: 0\n"
              "theirs: -1 7x5 0000FF00\n"
              "formats: 2 first: 2 text: 0\n"
              "back: 20x10 000000FF 00FF0000\n"
              "text replaces it: 0 handle: 0\n");
    // What other programs find on the clipboard: the bitmap as drawn.
    QImage placed = QGuiApplication::clipboard()->image();
    // The size is asserted first so that the pixel reads below stay inside the image.
    ASSERT_EQ(placed.size(), QSize(20, 10));
    EXPECT_EQ(Rgb(placed, 3, 4), 0xFF0000u);
    EXPECT_EQ(Rgb(placed, 0, 0), 0x0000FFu);
    // The clipboard outlives the run, so it is emptied to keep this picture from later tests.
    QGuiApplication::clipboard()->clear();
}

TEST(GuiSystem, AClipboardPictureThatDoesNotDecodeGivesNoHandle) {
    auto* data = new QMimeData;
    // The data is announced under Qt's own image type, so HasFormat(2) gives 1 although the bytes
    // hold no picture. AsHandle must then give 0, and assigning that 0 to BitmapHandle must not
    // stop the program.
    data->setData("application/x-qt-image", "not a picture");
    // The clipboard takes ownership of data, so it is not deleted here.
    QGuiApplication::clipboard()->setMimeData(data);
    GuiRun run;
    RunResult r = RunSource(run, R"(
DIM Clip AS Clipboard, Img AS Image, F AS Form
Img.Parent = F
PRINT "bitmap: "; Clip.HasFormat(2); " handle: "; Clip.AsHandle(2)
Img.BitmapHandle = Clip.AsHandle(2)
PRINT "went on"
)");
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.out, "bitmap: 1 handle: 0\nwent on\n");
    QGuiApplication::clipboard()->clear();
}

TEST(GuiSystem, WrongPicturesAndTrayCallsStopWithAnErrorNamingThem) {
    struct Case {
        const char* statement;
        // Matched as a part of the error output, so a case may give only the telling piece of a
        // message.
        const char* error;
    } cases[] = {
        {"Clip.AsHandle 2, 0", "Cannot place handle 0 on the clipboard as format 2: it is not the handle of a bitmap or image"},
        {"Clip.AsHandle 8, F.Handle", "as format 8: it is not the handle of a bitmap or image"},
        {"Clip.AsHandle 1, B.CanvasHandle", "as format 1: only pictures (formats 2 and 8) go by handle"},
        {"Clip.AsHandle 2, Empty.CanvasHandle", "as format 2: the picture is empty"},
        {"n = ByAddress(0, ADDROF(r))", "Shell_NotifyIconA takes two arguments: a message number and a TrayIcon record"},
        {"n = TooMany(0, tray, 1)", "Shell_NotifyIconA takes two arguments"},
    };
    // Each statement needs a program of its own, since the error ends the run. It also has to
    // compile, because RunSource reports a compile error as a failure; the wrong calls are thus
    // caught at run time.
    for (const Case& c : cases) {
        // ByAddress and TooMany declare the same routine with wrong parameters, which gets the bad
        // calls past the compiler. B is given a size so that its handle names a real picture,
        // while Empty is left without one for the empty-picture case.
        std::string source =
            "DECLARE FUNCTION ByAddress LIB \"shell32\" ALIAS \"Shell_NotifyIconA\" (m AS LONG, a AS LONG) AS LONG\n"
            "DECLARE FUNCTION TooMany LIB \"shell32\" ALIAS \"Shell_NotifyIconA\" (m AS LONG, t AS TrayIcon, x AS LONG) AS LONG\n"
            "TYPE Spot\n  x AS LONG\nEND TYPE\n"
            "DIM Clip AS Clipboard, B AS Bitmap, Empty AS Bitmap, F AS Form, tray AS TrayIcon, r AS Spot, n AS LONG\n"
            "B.Width = 4\nB.Height = 4\n" +
            std::string(c.statement) + "\nPRINT \"went on\"\n";
        GuiRun run;
        RunResult r = RunSource(run, source);
        EXPECT_NE(r.exitCode, 0) << c.statement;
        EXPECT_NE(r.err.find(c.error), std::string::npos) << c.statement << "\n" << r.err;
        // The PRINT directly follows the tested statement, so its absence shows that the program
        // stopped there and did not merely report the error.
        EXPECT_EQ(r.out.find("went on"), std::string::npos) << c.statement;
    }
}

} // namespace
} // namespace tarn::objtest
