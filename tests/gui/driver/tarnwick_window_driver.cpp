// Converts one file through the converter's window, as a user would: types
// the codes into the fields, chooses Open and picks the file in the dialog,
// chooses Convert, waits until the conversion has ended and closes the form.
// The window runs in-process on Qt's offscreen platform.
//
//     tarnwick_window_driver TARNWICK FILE [--live CODES] [--recovery CODES]
//
// TARNWICK is the built converter (its attached program is run); the output
// goes to tarnwick.out in the current directory. The exit status is the
// program's, or 2 when the window did not behave as expected.
#include "driver/private_home.h"
#include "driver/tarnwick_window.h"

#include <QFileInfo>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

int Usage() {
    std::fprintf(stderr, "usage: tarnwick_window_driver TARNWICK FILE [--live CODES] [--recovery CODES]\n");
    return 2;
}

} // namespace

int main(int argc, char** argv) {
    using namespace tarn::tarnwick;
    if (argc < 3) return Usage();
    std::string program = argv[1];
    QString live = "ABC", recovery = "12";
    for (int i = 3; i < argc; i += 2) {
        if (i + 1 >= argc) return Usage();
        if (std::strcmp(argv[i], "--live") == 0) live = QString::fromLocal8Bit(argv[i + 1]);
        else if (std::strcmp(argv[i], "--recovery") == 0) recovery = QString::fromLocal8Bit(argv[i + 1]);
        else return Usage();
    }
    QString input = QFileInfo(QString::fromLocal8Bit(argv[2])).absoluteFilePath();
    if (!QFileInfo(input).isFile()) {
        std::fprintf(stderr, "tarnwick_window_driver: no file %s\n", argv[2]);
        return 2;
    }
    // The conversion opens its output in the editor: here that does nothing.
    setenv("VISUAL", "true", 1);
    setenv("EDITOR", "true", 1);
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    auto home = tarn::UsePrivateHome();
    QApplication app(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);

    std::vector<uint8_t> image;
    try {
        image = LoadProgram(program);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "tarnwick_window_driver: %s\n", e.what());
        return 2;
    }
    if (image.empty()) {
        std::fprintf(stderr, "tarnwick_window_driver: no program attached to %s\n", program.c_str());
        return 2;
    }

    Robot robot;
    std::string problem;
    tarn::test::RunResult r = RunWindow(image, {program}, [&](Window& w) {
        if (!w.Type(kRecapEdit, live) || !w.Type(kRecovEdit, recovery)) {
            problem = "the code fields are missing";
            return;
        }
        robot.QueueFile(input);
        if (!w.Choose("File", "Open")) {
            problem = "no Open command";
            return;
        }
        QAction* convert = w.Command("File", "Convert to bramling input");
        if (!convert) {
            problem = "no Convert command";
            return;
        }
        convert->trigger();
        // Convert is disabled once the file is written.
        if (!WaitFor([&] { return !convert->isEnabled(); }, 5000)) problem = "the conversion did not finish";
    });
    std::fwrite(r.out.data(), 1, r.out.size(), stdout);
    std::fwrite(r.err.data(), 1, r.err.size(), stderr);
    for (const QString& m : robot.messages) std::fprintf(stderr, "message: %s\n", m.toLocal8Bit().constData());
    if (!problem.empty()) {
        std::fprintf(stderr, "tarnwick_window_driver: %s\n", problem.c_str());
        return r.exitCode != 0 ? r.exitCode : 2;
    }
    return r.exitCode;
}
