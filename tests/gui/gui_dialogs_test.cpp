// File dialogs driven from the test, message boxes answered by a "user" and
// without one, and the simple message.
#include "driver/file_dialog_answer.h"
#include "gui_support.h"

#include <QDir>
#include <QFileDialog>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>

namespace tarn::objtest {
namespace {

constexpr uint8_t kExecute = 4, kFileName = 5;

TEST(GuiDialogs, AnOpenDialogKeepsTheChosenNameAndACancelKeepsTheOld) {
    QTemporaryDir dir;
    QString chosen = dir.filePath("data.txt");
    QFile(chosen).open(QIODevice::WriteOnly);
    iw::ImageWriter w;
    CodeStream& m = w.Main();
    DimObject(m, kClsOpenDialog, 0);
    SetT(m, kClsOpenDialog, 0, kFileName, "*.*");
    for (int i = 0; i < 2; ++i) {
        PrintProp(m, kClsOpenDialog, 0, kExecute);
        PrintProp(m, kClsOpenDialog, 0, kFileName);
    }
    GuiRun run;
    RunResult r = run.Run(w, [&](GuiRun&) {
        GuiRun::WhenModal<QFileDialog>([&](QFileDialog* dialog) {
            AnswerFileDialog(dialog, chosen);
            GuiRun::WhenModal<QFileDialog>([](QFileDialog* second) { second->reject(); });
        });
    });
    EXPECT_EQ(r.exitCode, 0) << r.err;
    std::string name = FromQt(QDir::toNativeSeparators(chosen));
    EXPECT_EQ(r.out, "1\n" + name + "\n0\n" + name + "\n");
}

void MessageBoxCall(CodeStream& m, const std::string& text, const std::string& caption, int flags) {
    Print(m, [&](CodeStream& e) {
        e.Builtin(48);  // MESSAGEBOX
        Str(e, text);
        Str(e, caption);
        Num(e, flags);
    });
}

TEST(GuiDialogs, MessageBoxesAnswerWithTheButtonPressed) {
    iw::ImageWriter w;
    MessageBoxCall(w.Main(), "Convert now?", "TARNWICK", 4 | 0x20);  // Yes, No; question
    GuiRun run;
    QString text;
    RunResult r = run.Run(w, [&](GuiRun&) {
        GuiRun::WhenModal<QMessageBox>([&](QMessageBox* box) {
            text = box->windowTitle() + ": " + box->text();
            box->button(QMessageBox::No)->click();
        });
    });
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.out, "7\n");
    EXPECT_EQ(text, "TARNWICK: Convert now?");
}

// Nobody can answer without a display: the text goes to standard error and
// the default button answers.
TEST(GuiDialogs, WithoutADisplayBoxesAnswerTheirDefaultButton) {
    iw::ImageWriter w;
    CodeStream& m = w.Main();
    MessageBoxCall(m, "Overwrite?", "Output", 3 | 0x200);  // Yes, No, Cancel; third is default
    MessageBoxCall(m, "Done", "", 0);
    Print(m, [](CodeStream& e) {
        e.Builtin(49);  // MESSAGEDIALOG: confirmation, Yes + No
        Str(e, "Sure?");
        Num(e, 3);
        Num(e, 3);
        Num(e, 0);
    });
    m.Sub(kSubMessage);
    Str(m, "first line\rsecond line");
    GuiRun run;
    RunResult r = run.Run(w, nullptr, /*attended=*/false);
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.out, "2\n1\n6\n");
    EXPECT_EQ(r.err, "Output: Overwrite?\nDone\nConfirmation: Sure?\nfirst line\nsecond line\n");
}

} // namespace
} // namespace tarn::objtest
