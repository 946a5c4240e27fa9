// The converter's window program, run in-process on the offscreen window
// layer from the image of the built executable: the test types into the
// code fields, chooses menu commands, picks files in the open dialog and
// reads the message boxes, as a user would.
#include "driver/tarnwick_window.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <cstdlib>
#include <optional>

// Built only where the build has the converter.
#ifdef TARNWICK_PROGRAM

namespace tarn::tarnwick {
namespace {

const QString kFixtures = QStringLiteral(TARNWICK_FIXTURES);
const QString kConvert = QStringLiteral("Convert to bramling input");
const QString kRefused = QStringLiteral("A conversion is running. Please wait until it has finished.");

QByteArray ReadAll(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return QByteArray();
    return f.readAll();
}

bool WriteAll(const QString& path, const QByteArray& data) {
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(data) == data.size();
}

// Sets an environment variable for the life of the object.
class EnvSetting {
public:
    EnvSetting(const char* name, const std::optional<QByteArray>& value) : name_(name) {
        if (const char* old = std::getenv(name)) old_ = QByteArray(old);
        Apply(value);
    }
    ~EnvSetting() { Apply(old_); }

private:
    void Apply(const std::optional<QByteArray>& v) {
        if (v) setenv(name_, v->constData(), 1);
        else unsetenv(name_);
    }
    const char* name_;
    std::optional<QByteArray> old_;
};

// Each test works in a fresh directory that is the current one. The
// program's argument 0 names bin/tarnwick there, so bin/ is its ProgramDir
// and holds the fake bramling; the editor is the recorder script. Both note
// what they did in events.log.
class TarnwickWindow : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir_.isValid());
        oldCwd_ = QDir::currentPath();
        ASSERT_TRUE(QDir::setCurrent(dir_.path()));
        ASSERT_TRUE(QDir(dir_.path()).mkdir("bin"));
        ASSERT_TRUE(QFile::copy(kFixtures + "/fake_bramling.sh", Path("bin/bramling")));
        ASSERT_TRUE(QFile::copy(kFixtures + "/fake_editor.sh", Path("editor.sh")));
        for (const char* script : {"bin/bramling", "editor.sh"})
            QFile(Path(script)).setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        env_.emplace_back(std::make_unique<EnvSetting>("VISUAL", Path("editor.sh").toUtf8()));
        env_.emplace_back(std::make_unique<EnvSetting>("EDITOR", Path("editor.sh").toUtf8()));
        env_.emplace_back(std::make_unique<EnvSetting>("TARNWICK_TEST_LOG", Path("events.log").toUtf8()));
        env_.emplace_back(std::make_unique<EnvSetting>("OS", std::nullopt));
        image_ = LoadProgram(TARNWICK_PROGRAM);
        ASSERT_FALSE(image_.empty()) << "no program attached to " << TARNWICK_PROGRAM;
    }
    void TearDown() override {
        env_.clear();
        QDir::setCurrent(oldCwd_);
    }

    QString Path(const QString& name) const { return dir_.filePath(name); }
    std::string ProgramDir() const { return Path("bin").toStdString(); }

    // Copies a fixture into the working directory; gives the copy's path.
    QString Fixture(const QString& name) {
        QString to = Path(name);
        EXPECT_TRUE(QFile::copy(kFixtures + "/" + name, to)) << name.toStdString();
        return to;
    }

    test::RunResult Run(const std::function<void(Window&)>& user) {
        return RunWindow(image_, {ProgramDir() + "/tarnwick"}, user);
    }

    QString Log() const { return QString::fromUtf8(ReadAll(Path("events.log"))); }
    // Waits for the editor started without waiting to note its file.
    bool EditorOpened(const QString& file) {
        return WaitFor([&] { return Log().contains("editor " + file + "\n"); }, 20000);
    }

    QTemporaryDir dir_;
    QString oldCwd_;
    std::vector<std::unique_ptr<EnvSetting>> env_;
    std::vector<uint8_t> image_;
};

QStringList MenuEntries(Window& w, const QString& menu) {
    QStringList out;
    if (QMenuBar* bar = w.MenuBar())
        for (QAction* m : bar->actions())
            if (Window::Shown(m) == menu && m->menu())
                for (QAction* a : m->menu()->actions()) out << a->text();
    return out;
}

std::vector<std::string> CodeLabels(Window& w) {
    std::vector<std::string> out;
    for (int n : {kRecapLabel, kRecovLabel, kGroupLabel, kAgeLabel}) out.push_back(w.Text(kClsLabel, n, "Caption"));
    return out;
}

TEST_F(TarnwickWindow, StartsWithItsMenusAndCodeFieldsAndCountsTheCodesTyped) {
    QString title;
    QStringList bar, file, help;
    std::vector<std::string> atStart, afterTyping;
    QStringList edits;
    test::RunResult r = Run([&](Window& w) {
        title = w.Form()->windowTitle();
        for (QAction* a : w.MenuBar()->actions()) bar << a->text();
        file = MenuEntries(w, "File");
        help = MenuEntries(w, "Help");
        atStart = CodeLabels(w);
        for (int n : {kRecapEdit, kRecovEdit, kGroupEdit, kAgeEdit}) edits << w.Edit(n)->text();
        ASSERT_TRUE(w.Type(kRecapEdit, "ABCD"));
        ASSERT_TRUE(w.Type(kGroupEdit, "mf"));
        ASSERT_TRUE(w.Type(kAgeEdit, "ya"));
        EXPECT_EQ(w.Text(kClsLabel, kGroupLabel, "Caption"), "Group Codes(2):");
        ASSERT_TRUE(w.Type(kGroupEdit, ""));
        afterTyping = CodeLabels(w);
    });
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(title, "TARNWICK");
    // Each caption marks its keyboard letter.
    EXPECT_EQ(bar, (QStringList{"&File", "&Help"}));
    EXPECT_EQ(file, (QStringList{"&Open", "&" + kConvert, "&Run bramling", "&Quit"}));
    EXPECT_EQ(help, (QStringList{"&Overview", "&Input", "&About"}));
    EXPECT_EQ(atStart, (std::vector<std::string>{"Recap Strata Codes(3):", "Recov Strata Codes(2):",
                                                 "Group Codes(0):", "Age Codes(0):"}));
    EXPECT_EQ(edits, (QStringList{"ABC", "12", "", ""}));
    EXPECT_EQ(afterTyping, (std::vector<std::string>{"Recap Strata Codes(4):", "Recov Strata Codes(2):",
                                                    "Group Codes(0):", "Age Codes(2):"}));
}

TEST_F(TarnwickWindow, ConvertsTheWorkedExampleChosenInTheOpenDialog) {
    QString input = Fixture("worked_example.txt");
    QByteArray expected = ReadAll(kFixtures + "/worked_example.out");
    ASSERT_TRUE(expected.startsWith("proc title 'data=worked_example.txt';\r\n"));
    expected.replace(0, expected.indexOf('\n') + 1, "proc title 'data=" + input.toUtf8() + "';\r\n");
    QStringList expectedLines = QString::fromUtf8(expected).split("\r\n");
    expectedLines.removeLast();  // after the last line end
    ASSERT_EQ(expectedLines.size(), 35);

    Robot robot;
    std::string dataLabel, convertedLabel, status, recapLabel;
    QString preview, view, recapEdit;
    double gauge = -1;
    bool convertEnabled = true, runEnabled = false, edited = false;
    QByteArray written;
    test::RunResult r = Run([&](Window& w) {
        ASSERT_TRUE(w.Type(kRecapEdit, "A"));
        ASSERT_TRUE(w.Type(kRecovEdit, "1"));
        robot.QueueFile(input);
        ASSERT_TRUE(w.Choose("File", "Open"));
        dataLabel = w.Text(kClsLabel, kDataFileLabel, "Caption");
        preview = w.RichEdit(kPreview)->toPlainText();
        ASSERT_TRUE(w.Choose("File", kConvert));
        written = ReadAll(Path("tarnwick.out"));
        convertedLabel = w.Text(kClsLabel, kConvertedLabel, "Caption");
        status = w.Text(kClsStatusBar, 0, "SimpleText");
        recapEdit = w.Edit(kRecapEdit)->text();
        recapLabel = w.Text(kClsLabel, kRecapLabel, "Caption");
        convertEnabled = w.Command("File", kConvert)->isEnabled();
        runEnabled = w.Command("File", "Run bramling")->isEnabled();
        view = w.RichEdit(kConvertedView)->toPlainText();
        gauge = w.Number(kClsGauge, 0, "Progress");
        edited = EditorOpened("tarnwick.out");
    });
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(robot.chosen, QStringList{input});
    EXPECT_TRUE(robot.messages.isEmpty()) << robot.messages.join(" | ").toStdString();
    EXPECT_EQ(dataLabel, "Data file:" + input.toStdString());
    EXPECT_EQ(preview, "AA 3\nA0 a 2 1 4\n0A 5");
    EXPECT_EQ(written, expected);
    EXPECT_EQ(convertedLabel, "Output file:tarnwick.out");
    EXPECT_TRUE(QRegularExpression("^3 lines read in \\d+ seconds$").match(QString::fromStdString(status)).hasMatch())
        << status;
    EXPECT_EQ(recapEdit, "UA");
    EXPECT_EQ(recapLabel, "Recap Strata Codes(2):");
    EXPECT_FALSE(convertEnabled);
    EXPECT_TRUE(runEnabled);
    EXPECT_EQ(view.split('\n'), expectedLines);
    EXPECT_EQ(gauge, 100);
    EXPECT_TRUE(edited) << Log().toStdString();
    EXPECT_NE(r.out.find("nage=1 ngrps=0\n"), std::string::npos) << r.out;
}

// A file manager starts the converter with the file alone: the window opens
// on it as if it had been chosen in the Open dialog, and it converts.
TEST_F(TarnwickWindow, AFileGivenAloneIsOpenedInTheWindow) {
    QString input = Fixture("worked_example.txt");
    Robot robot;
    std::string dataLabel;
    QString preview;
    QByteArray written;
    test::RunResult r = RunWindow(image_, {ProgramDir() + "/tarnwick", input.toStdString()}, [&](Window& w) {
        dataLabel = w.Text(kClsLabel, kDataFileLabel, "Caption");
        preview = w.RichEdit(kPreview)->toPlainText();
        ASSERT_TRUE(w.Type(kRecapEdit, "A"));
        ASSERT_TRUE(w.Type(kRecovEdit, "1"));
        ASSERT_TRUE(w.Choose("File", kConvert));
        written = ReadAll(Path("tarnwick.out"));
    });
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_TRUE(robot.chosen.isEmpty());
    EXPECT_TRUE(robot.messages.isEmpty()) << robot.messages.join(" | ").toStdString();
    EXPECT_EQ(dataLabel, "Data file:" + input.toStdString());
    EXPECT_EQ(preview, "AA 3\nA0 a 2 1 4\n0A 5");
    EXPECT_TRUE(written.startsWith("proc title 'data=" + input.toUtf8() + "';\r\n")) << written.left(80).toStdString();
}

TEST_F(TarnwickWindow, ConvertBeforeOpenAsksForAFileAndWritesNothing) {
    Robot robot;
    bool convertEnabled = false;
    test::RunResult r = Run([&](Window& w) {
        ASSERT_TRUE(w.Choose("File", kConvert));
        convertEnabled = w.Command("File", kConvert)->isEnabled();
    });
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(robot.messages, QStringList{"You need to open an input file first!"});
    EXPECT_FALSE(QFile::exists(Path("tarnwick.out")));
    EXPECT_TRUE(convertEnabled);
}

TEST_F(TarnwickWindow, EachOpenAppendsToThePreviewAndACancelChangesNothing) {
    ASSERT_TRUE(WriteAll(Path("first.txt"), "AB 1\r\nA0 2\r\n"));
    ASSERT_TRUE(WriteAll(Path("second.txt"), "0B 3\nBB 4\n"));
    Robot robot;
    QString preview;
    std::string label;
    test::RunResult r = Run([&](Window& w) {
        robot.QueueFile(Path("first.txt"));
        robot.QueueFile(Path("second.txt"));
        ASSERT_TRUE(w.Choose("File", "Open"));
        ASSERT_TRUE(w.Choose("File", "Open"));
        ASSERT_TRUE(w.Choose("File", "Open"));  // nothing queued: cancelled
        preview = w.RichEdit(kPreview)->toPlainText();
        label = w.Text(kClsLabel, kDataFileLabel, "Caption");
    });
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(robot.chosen, (QStringList{Path("first.txt"), Path("second.txt"), QString()}));
    EXPECT_EQ(preview, "AB 1\nA0 2\n0B 3\nBB 4");
    EXPECT_EQ(label, "Data file:" + Path("second.txt").toStdString());
}

// A file that is converter output already goes to the converted view; the
// preview shows only the first ten lines of a file, so the view gets those.
TEST_F(TarnwickWindow, OpeningConverterOutputMovesItToTheConvertedView) {
    QString output = Fixture("worked_example.out");
    QStringList lines = QString::fromUtf8(ReadAll(output)).split("\r\n");
    Robot robot;
    QString preview, view;
    test::RunResult r = Run([&](Window& w) {
        robot.QueueFile(output);
        ASSERT_TRUE(w.Choose("File", "Open"));
        preview = w.RichEdit(kPreview)->toPlainText();
        view = w.RichEdit(kConvertedView)->toPlainText();
    });
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(preview, "");
    EXPECT_EQ(view, lines.mid(0, 10).join('\n'));
}

TEST_F(TarnwickWindow, ABadRecordIsNamedAndTheEarlierOutputStays) {
    QString input = Path("bad.txt");
    ASSERT_TRUE(WriteAll(input, "AB 1\nAB x 4 1 3\nBA 2\n"));
    ASSERT_TRUE(WriteAll(Path("tarnwick.out"), "earlier output\r\n"));
    Robot robot;
    bool convertEnabled = false;
    QString recap;
    std::string status;
    test::RunResult r = Run([&](Window& w) {
        ASSERT_TRUE(w.Type(kRecapEdit, "AB"));
        robot.QueueFile(input);
        ASSERT_TRUE(w.Choose("File", "Open"));
        ASSERT_TRUE(w.Choose("File", kConvert));
        convertEnabled = w.Command("File", kConvert)->isEnabled();
        recap = w.Edit(kRecapEdit)->text();
        status = w.Text(kClsStatusBar, 0, "SimpleText");
    });
    EXPECT_EQ(r.exitCode, 0) << r.err;
    QString problem = input + ", line 2: the recovery time 4 is outside 0 to 3";
    EXPECT_EQ(robot.messages, QStringList{problem + ". Nothing was written."});
    EXPECT_EQ(status, problem.toStdString());
    EXPECT_EQ(ReadAll(Path("tarnwick.out")), "earlier output\r\n");
    EXPECT_TRUE(convertEnabled);
    EXPECT_EQ(recap, "AB");
}

TEST_F(TarnwickWindow, HelpCommandsShowTheirTexts) {
    Robot robot;
    test::RunResult r = Run([&](Window& w) {
        for (const char* entry : {"About", "Overview", "Input"}) ASSERT_TRUE(w.Choose("Help", entry));
    });
    EXPECT_EQ(r.exitCode, 0) << r.err;
    // The box breaks the text's lines at its CR characters.
    const QStringList about{"TARNWICK Sep 28 14:50 2004", "Written by the Tarnwick developers",
                            "The Tarnwick project", "", "https://tarnwick.invalid/"};
    const QStringList overview{"TARNWICK is a program to convert capture-history-recovery data",
                               "to a form acceptable by program BRAMLING.  This program also",
                               "generates input statements to produce estimates under a",
                               "sample model.",
                               "",
                               "After converting the data, you can run BRAMLING for the",
                               "sample model, then edit the output file (TARNWICK.OUT) to",
                               "change the model structure, then run BRAMLING again."};
    const QStringList input{"Input data consists of records where each record contains",
                            "1) capture-history status codes (0=not captured, A=captured in A,...",
                            "2) age-code (eg., y=young, a=adult),",
                            "3) group-code (eg., m=male, f=female),",
                            "4) time of recovery (if recovered),",
                            "5) strata of recovery (if recovered),",
                            "6) number of individuals who exhibited that history.",
                            "       (age and group codes are optional)"};
    ASSERT_EQ(robot.messages.size(), 3);
    EXPECT_EQ(robot.messages[0], about.join('\n'));
    EXPECT_EQ(robot.messages[1], overview.join('\n') + '\n');
    EXPECT_EQ(robot.messages[2], input.join('\n') + '\n');
}

// Run pipes the request line into bramling in the program's directory,
// prints the command first and opens the listing once bramling has ended.
// It uses the tarnwick.out that an earlier run left.
TEST_F(TarnwickWindow, RunStartsBramlingThroughTheInterpreterThenTheEditor) {
    ASSERT_TRUE(WriteAll(Path("tarnwick.out"), "proc title 'data=earlier.txt';\r\n"));
    struct Case {
        std::optional<QByteArray> os;
        std::string shell;
    };
    for (const Case& c : {Case{std::nullopt, "command"}, Case{"Windows_NT", "cmd"}, Case{"Linux", "command"}}) {
        SCOPED_TRACE(c.os ? c.os->toStdString() : "OS unset");
        QFile::remove(Path("events.log"));
        QFile::remove(Path("bramling.stdin"));
        EnvSetting os("OS", c.os);
        std::string status;
        test::RunResult r = Run([&](Window& w) {
            ASSERT_TRUE(w.Choose("File", "Run bramling"));
            status = w.Text(kClsStatusBar, 0, "SimpleText");
        });
        EXPECT_EQ(r.exitCode, 0) << r.err;
        EXPECT_EQ(status, "BRAMLING finished; its listing is bramling.out");
        std::string line = c.shell + R"( /c echo i="tarnwick.out" l="bramling.out" | ")" + ProgramDir() + "\\bramling\"";
        EXPECT_EQ(r.out, line + "\n");
        // The request line reaches bramling with its quotes.
        EXPECT_EQ(ReadAll(Path("bramling.stdin")).toStdString(), "i=\"tarnwick.out\" l=\"bramling.out\"\n");
        EXPECT_EQ(Log(), "bramling i=\"tarnwick.out\" l=\"bramling.out\"\neditor bramling.out\n");
    }
}

// Histories of six occasions over the codes "ABC" with recoveries in
// strata 1 and 2; the same every time.
QByteArray Histories(int count) {
    QByteArray out;
    uint32_t seed = 12345;
    auto next = [&](uint32_t n) {
        seed = seed * 1103515245u + 12345u;
        return (seed >> 16) % n;
    };
    for (int k = 0; k < count; ++k) {
        QByteArray h;
        int last = 0;
        for (int i = 1; i <= 6; ++i) {
            char c = "0ABC"[next(4)];
            if (c != '0') last = i;
            h += c;
        }
        out += h;
        if (last > 0 && next(5) == 0)
            out += " x " + QByteArray::number(last + int(next(7 - last))) + " " + QByteArray::number(1 + next(2));
        out += " " + QByteArray::number(1 + next(20)) + "\n";
    }
    return out;
}

// Open, Run and Convert chosen while a conversion reads its records are
// refused; the conversion goes on and writes what a batch run writes.
TEST_F(TarnwickWindow, CommandsChosenDuringAConversionAreRefused) {
    const int records = 20000;
    QString input = Path("big.txt");
    ASSERT_TRUE(WriteAll(input, Histories(records)));
    Robot robot;
    double progressWhenRefused = -1;
    std::string status;
    test::RunResult r = Run([&](Window& w) {
        robot.QueueFile(input);
        ASSERT_TRUE(w.Choose("File", "Open"));
        int messagesBefore = robot.messages.size();
        // The first events served after the start are the conversion's own.
        QTimer::singleShot(0, [&] {
            progressWhenRefused = w.Number(kClsGauge, 0, "Progress");
            for (const QString& entry : {QString("Open"), QString("Run bramling"), kConvert})
                w.Choose("File", entry);
        });
        ASSERT_TRUE(w.Choose("File", kConvert));
        EXPECT_EQ(robot.messages.size() - messagesBefore, 3);
        status = w.Text(kClsStatusBar, 0, "SimpleText");
    });
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(robot.messages, (QStringList{kRefused, kRefused, kRefused}));
    EXPECT_EQ(robot.chosen, QStringList{input});  // no second dialog
    EXPECT_FALSE(Log().contains("bramling")) << Log().toStdString();
    EXPECT_GE(progressWhenRefused, 0);
    EXPECT_LT(progressWhenRefused, 100);
    EXPECT_TRUE(QString::fromStdString(status).startsWith(QString("%1 lines read in ").arg(records))) << status;

    QProcess batch;
    batch.setWorkingDirectory(dir_.path());
    batch.start(TARNWICK_PROGRAM, {"--convert", input, "--output", "batch.out"});
    ASSERT_TRUE(batch.waitForFinished(120000));
    ASSERT_EQ(batch.exitCode(), 0) << batch.readAllStandardError().toStdString();
    QByteArray window = ReadAll(Path("tarnwick.out")), expected = ReadAll(Path("batch.out"));
    EXPECT_FALSE(expected.isEmpty());
    EXPECT_TRUE(window == expected) << "the window's tarnwick.out differs from batch.out";
}

// Inputs and settings that cannot be converted. Each is refused in the
// window with what is wrong and where, in the status line and a message
// box; the gauge and the label are as before, the earlier tarnwick.out is
// untouched, and the window stays usable: a good file converts afterwards.
TEST_F(TarnwickWindow, EveryRefusedInputLeavesTheWindowUsableAndTheOutputAlone) {
    struct Case {
        const char* what;
        QByteArray data;
        QString live, recovery;
        QString expected;  // the message box, after the file's path
    };
    const QByteArray binary("\x7f" "ELF\x02\x01\x01\x00\x00\x00\n\x03\x00>\x00\n", 16);
    const std::vector<Case> cases{
        {"binary file", binary, "A", "1", ", line 1: the line holds a byte 0; this is not a text file of capture histories. Nothing was written."},
        {"lone sign as count", "AA 3\nA0 -\n", "A", "1", ", line 2: the count \"-\" is not a number. Nothing was written."},
        {"count beyond the range of numbers", "AA 1e400\n", "A", "1",
         ", line 1: the count \"1e400\" is beyond the range of numbers. Nothing was written."},
        {"60,000-character history", QByteArray(60000, 'A') + " 1\n", "A", "1",
         ", line 1: the history has 60000 occasions; with these codes at most 1053 fit in the bound of 10000000 table cells and written values. Nothing was written."},
        {"empty file", "", "A", "1", " holds no records (a record is a line ended by a line feed). Nothing was written."},
        {"blank lines only", "\n  \n\n", "A", "1",
         ", line 1: the first record is blank; it gives the number of capture occasions. Nothing was written."},
        {"empty live codes", "AA 3\n", "", "1", "Error: Recap Strata Codes is empty; enter the live strata codes, such as ABC"},
        {"bad recovery code", "AA 3\n", "A", "2", "Error: Recovery strata codes must be integers from 1 to 1"},
    };
    const QByteArray earlier = "earlier output\r\n";
    QString good = Fixture("worked_example.txt");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QString input = Path("bad.txt");
        ASSERT_TRUE(WriteAll(input, c.data));
        ASSERT_TRUE(WriteAll(Path("tarnwick.out"), earlier));
        Robot robot;
        std::string status, label, labelBefore, statusAfterGood;
        double gauge = -1;
        QByteArray afterRefusal;
        bool convertEnabled = false;
        test::RunResult r = Run([&](Window& w) {
            ASSERT_TRUE(w.Type(kRecapEdit, c.live));
            ASSERT_TRUE(w.Type(kRecovEdit, c.recovery));
            robot.QueueFile(input);
            ASSERT_TRUE(w.Choose("File", "Open"));
            labelBefore = w.Text(kClsLabel, kConvertedLabel, "Caption");
            ASSERT_TRUE(w.Choose("File", kConvert));
            status = w.Text(kClsStatusBar, 0, "SimpleText");
            label = w.Text(kClsLabel, kConvertedLabel, "Caption");
            gauge = w.Number(kClsGauge, 0, "Progress");
            convertEnabled = w.Command("File", kConvert)->isEnabled();
            afterRefusal = ReadAll(Path("tarnwick.out"));
            // The user mends the settings and converts a good file.
            ASSERT_TRUE(w.Type(kRecapEdit, "A"));
            ASSERT_TRUE(w.Type(kRecovEdit, "1"));
            robot.QueueFile(good);
            ASSERT_TRUE(w.Choose("File", "Open"));
            ASSERT_TRUE(w.Choose("File", kConvert));
            statusAfterGood = w.Text(kClsStatusBar, 0, "SimpleText");
        });
        EXPECT_EQ(r.exitCode, 0) << r.err;
        const bool aboutTheFile = !c.expected.startsWith("Error:");
        const QString message = aboutTheFile ? input + c.expected : c.expected;
        ASSERT_FALSE(robot.messages.isEmpty());
        EXPECT_EQ(robot.messages.first(), message);
        EXPECT_EQ(robot.messages.size(), 1) << robot.messages.join(" | ").toStdString();
        if (aboutTheFile)
            EXPECT_TRUE(QString::fromStdString(status).startsWith(input)) << status;
        else
            EXPECT_EQ(status, c.expected.toStdString());
        EXPECT_EQ(afterRefusal, earlier);
        EXPECT_EQ(label, labelBefore);
        EXPECT_EQ(label, "Converted data file:");
        EXPECT_EQ(gauge, 0);
        EXPECT_TRUE(convertEnabled);
        EXPECT_TRUE(QString::fromStdString(statusAfterGood).startsWith("3 lines read in ")) << statusAfterGood;
        EXPECT_TRUE(ReadAll(Path("tarnwick.out")).startsWith("proc title 'data=" + good.toUtf8() + "';\r\n"));
    }
}

// A run-time error that stops a conversion while it writes (here the disk
// is full: tarnwick.out leads to /dev/full) reaches only the terminal. The
// next command tells the user and gives the window back instead of
// refusing every command as if the conversion were still running.
TEST_F(TarnwickWindow, AConversionStoppedByAnErrorGivesTheWindowBack) {
    if (!QFile::exists("/dev/full")) GTEST_SKIP() << "no /dev/full here";
    QString input = Fixture("worked_example.txt");
    ASSERT_TRUE(QFile::link("/dev/full", Path("tarnwick.out")));
    Robot robot;
    bool convertEnabled = false;
    std::string label;
    test::RunResult r = Run([&](Window& w) {
        ASSERT_TRUE(w.Type(kRecapEdit, "A"));
        ASSERT_TRUE(w.Type(kRecovEdit, "1"));
        robot.QueueFile(input);
        ASSERT_TRUE(w.Choose("File", "Open"));
        ASSERT_TRUE(w.Choose("File", kConvert));  // stops at the first write
        ASSERT_TRUE(w.Choose("Help", "About"));
        label = w.Text(kClsLabel, kConvertedLabel, "Caption");
        convertEnabled = w.Command("File", kConvert)->isEnabled();
        // Open is served again, not refused.
        robot.QueueFile(input);
        ASSERT_TRUE(w.Choose("File", "Open"));
    });
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_NE(r.err.find("No space left on device"), std::string::npos) << r.err;
    ASSERT_EQ(robot.messages.size(), 2) << robot.messages.join(" | ").toStdString();
    EXPECT_EQ(robot.messages[0],
              "The last conversion stopped with an error while writing tarnwick.out (the terminal shows the error); "
              "the file is incomplete. Convert again.");
    EXPECT_TRUE(robot.messages[1].startsWith("TARNWICK Sep 28 14:50 2004"));
    EXPECT_EQ(robot.chosen, (QStringList{input, input}));
    EXPECT_EQ(label, "Converted data file:");
    EXPECT_TRUE(convertEnabled);
}

// "q" and "4x" are counted as VAL reads them, and the user is told.
TEST_F(TarnwickWindow, FieldsThatAreNotNumbersAreCountedWithAWarning) {
    QString odd = Path("odd.txt");
    ASSERT_TRUE(WriteAll(odd, "AA 3\nA0 a 2 1 q\n0A 5\nAA 4x\n"));
    Robot robot;
    std::string status;
    test::RunResult r = Run([&](Window& w) {
        ASSERT_TRUE(w.Type(kRecapEdit, "A"));
        ASSERT_TRUE(w.Type(kRecovEdit, "1"));
        robot.QueueFile(odd);
        ASSERT_TRUE(w.Choose("File", "Open"));
        ASSERT_TRUE(w.Choose("File", kConvert));
        status = w.Text(kClsStatusBar, 0, "SimpleText");
    });
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_TRUE(robot.messages.isEmpty()) << robot.messages.join(" | ").toStdString();
    const std::string warning =
        "warning: " + odd.toStdString() + ": fields that are not numbers were read as numbers on lines 2, 4";
    EXPECT_TRUE(QRegularExpression("^4 lines read in \\d+ seconds; ").match(QString::fromStdString(status)).hasMatch())
        << status;
    EXPECT_NE(status.find("; " + warning), std::string::npos) << status;
    // "q" counts 0 and "4x" 4, as the reading has always given: 3 + 0 + 4
    // released at 1, 3 + 4 seen again at 2.
    QByteArray written = ReadAll(Path("tarnwick.out"));
    EXPECT_NE(written.indexOf("REM LIVE RECAPS YEAR (1);\r\ncohort=7.00; 7.00:;\r\n"), -1) << written.toStdString();
}

// Each way that Run can fail is told in the status line and in a box with
// the command line; the terminal still gets the command line, and the
// editor is not started on a listing that is old or missing.
TEST_F(TarnwickWindow, RunSaysWhyBramlingCannotRunOrHowItFailed) {
    struct Case {
        const char* what;
        std::optional<QByteArray> program;  // bin/bramling, or none
        bool executable;
        bool input;                         // tarnwick.out is there
        QString status;                     // the status line; the box adds the command
    };
    const QString program = Path("bin/bramling");
    const std::vector<Case> cases{
        {"no program", std::nullopt, true, true, "BRAMLING was not run: program not found at " + program},
        {"no input yet", "#!/bin/sh\necho ran >> ran.log\n", true, false,
         "BRAMLING was not run: there is no tarnwick.out in " + dir_.path() + " yet. Convert a data file first"},
        {"exit status 3", "#!/bin/sh\necho bad model >&2\nexit 3\n", true, true,
         program + " ended with exit status 3; the terminal shows its messages"},
        {"not executable", "#!/bin/sh\nexit 0\n", false, true,
         program + " ended with exit status 126 (it could not be executed); the terminal shows its messages"},
        {"no interpreter for it", "#!/no/such/shell\n", true, true,
         program + " ended with exit status 127 (it could not be started); the terminal shows its messages"},
        {"killed", "#!/bin/sh\nkill -9 $$\n", true, true,
         program + " ended with exit status 137 (stopped by signal 9); the terminal shows its messages"},
        {"no listing", "#!/bin/sh\nexit 0\n", true, true,
         "BRAMLING ran but wrote no listing bramling.out in " + dir_.path() + "; the terminal shows its messages"},
    };
    const std::string command =
        R"(command /c echo i="tarnwick.out" l="bramling.out" | ")" + ProgramDir() + "\\bramling\"";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QFile::remove(program);
        QFile::remove(Path("tarnwick.out"));
        QFile::remove(Path("bramling.out"));
        QFile::remove(Path("events.log"));
        if (c.program) {
            ASSERT_TRUE(WriteAll(program, *c.program));
            QFile(program).setPermissions(c.executable ? QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner
                                                       : QFile::ReadOwner | QFile::WriteOwner);
        }
        if (c.input) {
            ASSERT_TRUE(WriteAll(Path("tarnwick.out"), "proc title 'data=x';\r\n"));
        }
        Robot robot;
        std::string status;
        test::RunResult r = Run([&](Window& w) {
            ASSERT_TRUE(w.Choose("File", "Run bramling"));
            status = w.Text(kClsStatusBar, 0, "SimpleText");
        });
        EXPECT_EQ(r.exitCode, 0) << r.err;
        EXPECT_EQ(r.out, command + "\n");  // the terminal still gets the command line
        EXPECT_EQ(status, c.status.toStdString());
        ASSERT_EQ(robot.messages.size(), 1) << robot.messages.join(" | ").toStdString();
        EXPECT_EQ(robot.messages[0], c.status + ".\n\nCommand: " + QString::fromStdString(command));
        EXPECT_FALSE(Log().contains("editor")) << Log().toStdString();
        if (!c.input) {
            EXPECT_FALSE(QFile::exists(Path("ran.log")));
        }
    }
}

// Keyboard use: Alt opens the menus, Ctrl+O opens a file, the two views take
// no typing and let Tab move on; boxes and dialogs belong to the form.
TEST_F(TarnwickWindow, TheKeyboardReachesTheMenusAndLeavesTheViews) {
    QString input = Fixture("worked_example.txt");
    Robot robot;
    bool fileMenuOpened = false, movedOn = false;
    QString preview;
    QWidget* form = nullptr;
    QKeySequence quitKey;
    test::RunResult r = Run([&](Window& w) {
        form = w.Form();
        QApplication::setActiveWindow(form);
        form->activateWindow();
        QMenu* fileMenu = nullptr;
        for (QAction* m : w.MenuBar()->actions())
            if (Window::Shown(m) == "File") fileMenu = m->menu();
        ASSERT_NE(fileMenu, nullptr);
        QTest::keyClick(w.Edit(kRecapEdit), Qt::Key_F, Qt::AltModifier);
        fileMenuOpened = WaitFor([&] { return fileMenu->isVisible(); }, 2000);
        if (fileMenu->isVisible()) QTest::keyClick(fileMenu, Qt::Key_Escape);
        WaitFor([&] { return !fileMenu->isVisible(); }, 2000);
        EXPECT_EQ(w.Edit(kRecapEdit)->text(), "ABC");  // no "f" typed into the field

        robot.QueueFile(input);
        QTest::keyClick(w.Edit(kRecapEdit), Qt::Key_O, Qt::ControlModifier);
        WaitFor([&] { return !robot.chosen.isEmpty() && !w.RichEdit(kPreview)->toPlainText().isEmpty(); }, 5000);

        QTextEdit* view = w.RichEdit(kPreview);
        view->setFocus();
        QTest::keyClicks(view, "typed");
        preview = view->toPlainText();
        QTest::keyClick(view, Qt::Key_Tab);
        movedOn = WaitFor([&] { return !view->hasFocus(); }, 2000);
        ASSERT_TRUE(w.Choose("Help", "About"));
        quitKey = w.Command("File", "Quit")->shortcut();
    });
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_TRUE(fileMenuOpened);
    EXPECT_EQ(robot.chosen, QStringList{input});
    EXPECT_EQ(preview, "AA 3\nA0 a 2 1 4\n0A 5");
    EXPECT_TRUE(movedOn);
    EXPECT_EQ(quitKey, QKeySequence(Qt::CTRL | Qt::Key_Q));
    ASSERT_EQ(robot.parents.size(), 2);  // the open dialog, the About box
    EXPECT_EQ(robot.parents[0], form);
    EXPECT_EQ(robot.parents[1], form);
}

// The converted view after a conversion: the file's first lines, as many
// as fit into 10,000 lines and 2,000,000 characters, then a line with the
// number of lines not shown. Gives the number of lines shown.
int ExpectViewShowsTheFirstLines(const QStringList& view, const QStringList& written) {
    const int kLines = 10000, kChars = 2000000;
    int shown = int(view.size()) - 1, chars = 0;
    EXPECT_GE(shown, 1);
    EXPECT_LE(shown, kLines);
    if (shown < 1 || shown > kLines || shown >= written.size()) {
        ADD_FAILURE() << "the view shows " << shown << " lines of " << written.size();
        return shown;
    }
    for (int i = 0; i < shown; ++i) chars += int(written[i].size());
    EXPECT_TRUE(view.mid(0, shown) == written.mid(0, shown)) << "the view differs from the file's first lines";
    EXPECT_LE(chars, kChars);
    // The view stops only where the next line would not fit.
    EXPECT_TRUE(shown == kLines || chars + written[shown].size() > kChars) << shown << " lines, " << chars;
    EXPECT_EQ(view.last(), QString("... %1 more lines in tarnwick.out").arg(written.size() - shown));
    return shown;
}

// Lines of the file tarnwick.out, without their CR LF ends.
QStringList WrittenLines(const QByteArray& file) {
    QStringList lines = QString::fromLatin1(file).split("\r\n");
    EXPECT_EQ(lines.takeLast(), "");  // after the last line end
    return lines;
}

// Ten groups of forty occasions give a file of some fifteen thousand short
// lines: the view shows the first ten thousand; the file is complete.
TEST_F(TarnwickWindow, TheConvertedViewShowsTheFirstTenThousandLinesOfALongFile) {
    const QByteArray groups = "abcdefghij";
    QByteArray data;
    for (int g = 0; g < groups.size(); ++g)
        data += "ABC0" + QByteArray("0AB").repeated(11) + "ABC " + groups.mid(g, 1) + " 3\n";
    QString input = Path("groups.txt");
    ASSERT_TRUE(WriteAll(input, data));
    Robot robot;
    QStringList view;
    test::RunResult r = Run([&](Window& w) {
        ASSERT_TRUE(w.Type(kGroupEdit, QString::fromLatin1(groups)));
        robot.QueueFile(input);
        ASSERT_TRUE(w.Choose("File", "Open"));
        ASSERT_TRUE(w.Choose("File", kConvert));
        view = w.RichEdit(kConvertedView)->toPlainText().split('\n');
    });
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_TRUE(robot.messages.isEmpty()) << robot.messages.join(" | ").toStdString();
    QStringList written = WrittenLines(ReadAll(Path("tarnwick.out")));
    ASSERT_GT(written.size(), 10000);
    EXPECT_EQ(written.last(), "FIXED; -2; PROC STOP;");
    EXPECT_TRUE(written.contains("REM DEAD RECOVERIES YEAR (40)j;"));
    EXPECT_EQ(ExpectViewShowsTheFirstLines(view, written), 10000);
}

// Three hundred occasions give lines of several thousand characters: the
// view stops at its character limit, long before ten thousand lines, and
// the file is what a batch run writes.
TEST_F(TarnwickWindow, TheConvertedViewStopsAtItsCharacterLimit) {
    QString input = Path("long-lines.txt");
    ASSERT_TRUE(WriteAll(input, "A" + QByteArray("B0A").repeated(99) + "BA 3\n0B 2\n"));
    Robot robot;
    QStringList view;
    test::RunResult r = Run([&](Window& w) {
        ASSERT_TRUE(w.Type(kRecapEdit, "AB"));
        ASSERT_TRUE(w.Type(kRecovEdit, "1"));
        robot.QueueFile(input);
        ASSERT_TRUE(w.Choose("File", "Open"));
        ASSERT_TRUE(w.Choose("File", kConvert));
        view = w.RichEdit(kConvertedView)->toPlainText().split('\n');
    });
    EXPECT_EQ(r.exitCode, 0) << r.err;
    QByteArray file = ReadAll(Path("tarnwick.out"));
    QStringList written = WrittenLines(file);
    ASSERT_GT(written.size(), 2);
    EXPECT_EQ(written[1], "proc model npar=121 addcell nyrs=300 nstrat=2 nrstrat=1 ngrps=1;");
    EXPECT_LT(ExpectViewShowsTheFirstLines(view, written), 10000);

    QProcess batch;
    batch.setWorkingDirectory(dir_.path());
    batch.start(TARNWICK_PROGRAM, {"--convert", input, "--live", "AB", "--recovery", "1", "--output", "batch.out"});
    ASSERT_TRUE(batch.waitForFinished(120000));
    ASSERT_EQ(batch.exitCode(), 0) << batch.readAllStandardError().toStdString();
    EXPECT_TRUE(file == ReadAll(Path("batch.out"))) << "the window's tarnwick.out differs from batch.out";
}

// A history far too long for the tables is refused with a message that
// names its occasions and the bound; nothing is written and Convert stays
// available for another try.
TEST_F(TarnwickWindow, AHistoryTooLongForTheSizeBoundIsRefused) {
    QString input = Path("long.txt");
    ASSERT_TRUE(WriteAll(input, QByteArray(3630, 'A') + " 1\nAA 2\n"));
    ASSERT_TRUE(WriteAll(Path("tarnwick.out"), "earlier output\r\n"));
    Robot robot;
    bool convertEnabled = false;
    QString view;
    test::RunResult r = Run([&](Window& w) {
        ASSERT_TRUE(w.Type(kRecapEdit, "AB"));
        ASSERT_TRUE(w.Type(kRecovEdit, ""));
        robot.QueueFile(input);
        ASSERT_TRUE(w.Choose("File", "Open"));
        ASSERT_TRUE(w.Choose("File", kConvert));
        convertEnabled = w.Command("File", kConvert)->isEnabled();
        view = w.RichEdit(kConvertedView)->toPlainText();
    });
    EXPECT_EQ(r.exitCode, 0) << r.err;
    ASSERT_EQ(robot.messages.size(), 1);
    EXPECT_TRUE(QRegularExpression("^" + QRegularExpression::escape(input) +
                                   ", line 1: the history has 3630 occasions; with these codes at most \\d+ fit in the bound of "
                                   "10000000 table cells and written values. Nothing was written.$")
                    .match(robot.messages[0])
                    .hasMatch())
        << robot.messages[0].toStdString();
    EXPECT_EQ(ReadAll(Path("tarnwick.out")), "earlier output\r\n");
    EXPECT_TRUE(convertEnabled);
    EXPECT_EQ(view, "");
    EXPECT_FALSE(Log().contains("editor")) << Log().toStdString();
}

} // namespace
} // namespace tarn::tarnwick

#endif  // TARNWICK_PROGRAM
