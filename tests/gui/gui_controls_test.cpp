// Controls on the window layer: radio buttons grouped by their group box,
// edit fields reporting changes, label clicks and the mouse position,
// rich-text lines and the clipboard, status bar panels, gauges, fonts and
// Boolean read-back.
#include "gui_support.h"

#include <QScrollBar>
#include <QTest>
#include <QTextEdit>

namespace tarn::objtest {
namespace {

// The tests assemble small programs as byte streams with an ImageWriter, run them through GuiRun
// and then compare what the program printed, or how its widgets looked, with what is expected.
// Handler procedures are declared and written first, and the main stream then creates the objects,
// sets their properties and binds the handlers. A test acts as the user through callbacks queued
// with GuiRun::Later. These run only while the program handles events, so each program that needs
// one processes events or shows a modal form. Results gathered by a callback go into locals of the
// test, which are checked after Run has returned.
constexpr uint8_t kRadioParent = 3, kRadioChecked = 7;
constexpr uint8_t kBoxParent = 5;

void EndProc(CodeStream& c) { c.Op(kOpEndProc); }

TEST(GuiControls, RadioButtonsExcludeEachOtherOnlyWithinTheirGroupBox) {
    iw::ImageWriter w;
    CodeStream& m = w.Main();
    // The last argument is the highest index, not a count: 1 gives group boxes 0 and 1, and 3
    // gives radio buttons 0 to 3.
    DimObject(m, kClsForm, 0);
    DimObject(m, kClsGroupBox, 1);
    DimObject(m, kClsRadioButton, 3);
    for (int16_t box = 0; box < 2; ++box) {
        SetO(m, kClsGroupBox, box, kBoxParent, kClsForm, 0);
        // Buttons are dealt out in pairs: box 0 holds 0 and 1, box 1 holds 2 and 3 (1 * 2 + 0 and
        // 1 * 2 + 1).
        for (int16_t i = 0; i < 2; ++i) SetO(m, kClsRadioButton, int16_t(box * 2 + i), kRadioParent, kClsGroupBox, box);
    }
    SetN(m, kClsRadioButton, 0, kRadioChecked, 1);  // box 0: first
    SetN(m, kClsRadioButton, 2, kRadioChecked, 1);  // box 1: first
    SetN(m, kClsRadioButton, 1, kRadioChecked, 1);  // box 0: second takes over
    // Prints 0, 1, 1, 0: checking button 1 cleared button 0, while button 2 in the other box kept
    // its mark.
    for (int16_t i = 0; i < 4; ++i) PrintProp(m, kClsRadioButton, i, kRadioChecked);
    SetN(m, kClsRadioButton, 2, kRadioChecked, 0);  // a program can uncheck one
    PrintProp(m, kClsRadioButton, 2, kRadioChecked);
    GuiRun run;
    RunResult r = run.Run(w);
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.out, "0\n1\n1\n0\n0\n");
}

// The frame of a group box runs along the edges of its rectangle, its top
// edge through the middle of the caption: the box keeps nothing of its
// rectangle for a caption row above the frame.
TEST(GuiControls, AGroupBoxDrawsItsFrameAndCaptionInsideItsRectangle) {
    constexpr uint8_t kBoxHeight = 2, kBoxWidth = 4, kBoxCaption = 11;
    iw::ImageWriter w;
    CodeStream& m = w.Main();
    DimObject(m, kClsForm, 0);
    DimObject(m, kClsGroupBox, 0);
    SetO(m, kClsGroupBox, 0, kBoxParent, kClsForm, 0);
    SetN(m, kClsGroupBox, 0, kBoxWidth, 200);
    SetN(m, kClsGroupBox, 0, kBoxHeight, 60);
    SetT(m, kClsGroupBox, 0, kBoxCaption, "Options");
    // Reading ShowModal blocks until the form closes, which keeps the box on screen for the
    // callback below.
    PrintProp(m, kClsForm, 0, form::kShowModal);
    GuiRun run;
    QImage image;
    int captionHeight = 0;
    RunResult r = run.Run(w, [&](GuiRun& g) {
        GuiRun::Later(20, [&g, &image, &captionHeight] {
            QWidget* box = g.Widget(kClsGroupBox, 0);
            captionHeight = box->fontMetrics().height();
            // The picture must be taken before the form is closed, because closing ends the modal
            // wait and lets the program run to its end.
            image = box->grab().toImage();
            g.Widget(kClsForm, 0)->close();
        });
    });
    EXPECT_EQ(r.exitCode, 0) << r.err;
    // These two are assertions because the pixel reads below use fixed positions and would fall
    // outside an image of another size.
    ASSERT_EQ(image.height(), 60);
    ASSERT_EQ(image.width(), 200);
    // The centre of the 200 by 60 box is clear of both the frame and the caption, so it gives the
    // plain background colour.
    const QRgb background = image.pixel(100, 30);
    // Rows where the frame's left edge shows at x = 0.
    int first = -1, last = -1;
    for (int y = 0; y < image.height(); ++y)
        if (image.pixel(0, y) != background) {
            if (first < 0) first = y;
            last = y;
        }
    // The top line lies at half the caption's height, give or take a pixel for rounding. A caption
    // 16 pixels high allows rows 7 to 9, whereas a frame below a full caption row would start near
    // 16.
    EXPECT_GE(first, captionHeight / 2 - 1);
    EXPECT_LE(first, captionHeight / 2 + 1);  // not below a caption row
    EXPECT_GE(last, image.height() - 3);       // down to the bottom edge
    // The frame's top line is broken by the caption, drawn on it.
    int crossings = 0;
    // Counts colour changes along the row of the top line. A line without a break would change
    // colour at its ends at most, so three or more show that the caption interrupts it.
    for (int x = 1; x < image.width(); ++x) crossings += image.pixel(x, first) != image.pixel(x - 1, first);
    EXPECT_GE(crossings, 3);
}

// A control placed later over the lower edge of a group box, across its
// whole width, would hide the bottom of the frame: the frame closes just
// above it instead. A narrower control, or one placed before the box (and
// so under it), leaves the frame at the bottom of the box's rectangle. The
// box keeps the rectangle it was given in every case.
TEST(GuiControls, AGroupBoxFrameClosesAboveAControlThatCoversItsLowerEdge) {
    constexpr uint8_t kBoxLeft = 1, kBoxHeight = 2, kBoxTop = 3, kBoxWidth = 4, kBoxCaption = 11;
    constexpr uint8_t kViewLeft = 0, kViewHeight = 1, kViewParent = 2, kViewTop = 3, kViewWidth = 4;
    constexpr int top = 10, left = 10, width = 200, height = 60, coverTop = 64;
    struct Case {
        const char* what;
        int coverLeft, coverWidth;
        bool coverFirst;  // the cover gets its parent before the box
        int bottomLine;   // the row of the frame's lower dark line, in the form
    };
    const Case cases[] = {
        {"covered across the width", 0, 300, false, coverTop - 2},
        {"covered in part", 150, 40, false, top + height - 2},
        {"cover placed first, under the box", 0, 300, true, top + height - 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        iw::ImageWriter w;
        CodeStream& m = w.Main();
        DimObject(m, kClsForm, 0);
        DimObject(m, kClsGroupBox, 0);
        DimObject(m, kClsRichEdit, 0);
        auto cover = [&] {
            SetO(m, kClsRichEdit, 0, kViewParent, kClsForm, 0);
            SetN(m, kClsRichEdit, 0, kViewLeft, c.coverLeft);
            SetN(m, kClsRichEdit, 0, kViewTop, coverTop);
            SetN(m, kClsRichEdit, 0, kViewWidth, c.coverWidth);
            SetN(m, kClsRichEdit, 0, kViewHeight, 50);
        };
        if (c.coverFirst) cover();
        SetO(m, kClsGroupBox, 0, kBoxParent, kClsForm, 0);
        SetN(m, kClsGroupBox, 0, kBoxLeft, left);
        SetN(m, kClsGroupBox, 0, kBoxTop, top);
        SetN(m, kClsGroupBox, 0, kBoxWidth, width);
        SetN(m, kClsGroupBox, 0, kBoxHeight, height);
        SetT(m, kClsGroupBox, 0, kBoxCaption, "Options");
        if (!c.coverFirst) cover();
        PrintProp(m, kClsForm, 0, form::kShowModal);
        PrintProp(m, kClsGroupBox, 0, kBoxTop);
        PrintProp(m, kClsGroupBox, 0, kBoxHeight);
        GuiRun run;
        QImage image;
        QRgb mid = 0;
        int captionHeight = 0;
        RunResult r = run.Run(w, [&](GuiRun& g) {
            GuiRun::Later(20, [&] {
                QWidget* box = g.Widget(kClsGroupBox, 0);
                mid = box->palette().color(QPalette::Mid).rgb();
                captionHeight = box->fontMetrics().height();
                image = g.Widget(kClsForm, 0)->grab().toImage();
                g.Widget(kClsForm, 0)->close();
            });
        });
        EXPECT_EQ(r.exitCode, 0) << r.err;
        EXPECT_EQ(r.out, "2\n10\n60\n");  // the closed form's result, then the box as given
        ASSERT_FALSE(image.isNull());
        // The lowest dark frame row that shows, in a column away from the
        // caption and the partial cover, below the caption and above any
        // control that lies over the box.
        const int x = left + 100;
        const int limit = c.coverFirst || c.coverLeft > x ? top + height : coverTop;
        int lowest = -1;
        for (int y = top + captionHeight; y < limit && y < image.height(); ++y)
            if (image.pixel(x, y) == mid) lowest = y;
        EXPECT_EQ(lowest, c.bottomLine);
    }
}

TEST(GuiControls, EditFieldsReportChangesByProgramAndByTyping) {
    constexpr uint8_t kText = 0, kParent = 3, kOnChange = 16;
    iw::ImageWriter w;
    // The procedure is declared before its body is written, and the id it yields is what Bind
    // later attaches to the event.
    iw::ProcId changed = w.DeclareProc();
    CodeStream& h = w.BeginProc(changed);
    PrintSenderText(h, kClsEdit, kText);
    EndProc(h);
    CodeStream& m = w.Main();
    DimObject(m, kClsForm, 0);
    DimObject(m, kClsEdit, 0);
    SetO(m, kClsEdit, 0, kParent, kClsForm, 0);
    SetT(m, kClsEdit, 0, kText, "ABC");  // before the binding: no event
    Bind(m, kClsEdit, 0, kOnChange, changed);
    // A change made by the program fires the event as typing does, which gives the first of the
    // three output lines.
    SetT(m, kClsEdit, 0, kText, "ABCD");
    // The queued key press is delivered here. Without this statement the program would print the
    // final text before anything had been typed.
    m.Sub(kSubProcessEvents);
    PrintProp(m, kClsEdit, 0, kText);
    GuiRun run;
    RunResult r = run.Run(w, [](GuiRun& g) {
        GuiRun::Later(0, [&g] { QTest::keyClicks(g.Widget(kClsEdit, 0), "x"); });
    });
    EXPECT_EQ(r.exitCode, 0) << r.err;
    // The lines come from the program's own change, from the typed x and from the last PrintProp.
    // An event for the early "ABC" would add a line in front.
    EXPECT_EQ(r.out, "ABCD\nABCDx\nABCDx\n");
}

TEST(GuiControls, LabelClicksComeBeforeMouseUpWhichSetsTheEventPosition) {
    iw::ImageWriter w;
    iw::ProcId click = w.DeclareProc(), up = w.DeclareProc();
    CodeStream& c = w.BeginProc(click);
    // The click handler prints the caption and the mouse-up handler prints numbers, so the output
    // also shows which of the two ran first.
    PrintSenderText(c, kClsLabel, label::kCaption);
    EndProc(c);
    CodeStream& u = w.BeginProc(up);
    // Prints the three parameters of the mouse-up event in order. For the left click at (3, 4)
    // they are 0, 3 and 4, so slots 1 and 2 carry the position within the label.
    for (uint8_t slot = 0; slot < 3; ++slot) {
        Print(u, [&](CodeStream& e) {
            e.U8(kTokParam);
            e.U8(kDouble);
            e.U8(slot);
        });
    }
    EndProc(u);
    CodeStream& m = w.Main();
    DimObject(m, kClsForm, 0);
    DimObject(m, kClsLabel, 0);
    SetO(m, kClsLabel, 0, label::kParent, kClsForm, 0);
    SetT(m, kClsLabel, 0, label::kCaption, "Data file:");
    Bind(m, kClsLabel, 0, label::kOnClick, click);
    Bind(m, kClsLabel, 0, 26, up);
    Stmt(m, kClsForm, 0, form::kShow);
    m.Sub(kSubProcessEvents);
    // Read outside any handler and after the events were processed: the position set by the
    // mouse-up event is still there, so this prints 3.
    Print(m, [](CodeStream& e) { e.Builtin(20); });  // MOUSEEVENTX
    GuiRun run;
    RunResult r = run.Run(w, [](GuiRun& g) {
        GuiRun::Later(0, [&g] { QTest::mouseClick(g.Widget(kClsLabel, 0), Qt::LeftButton, {}, QPoint(3, 4)); });
    });
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.out, "Data file:\n0\n3\n4\n3\n");
}

TEST(GuiControls, RichTextLinesAndTheClipboard) {
    constexpr uint8_t kParent = 2, kClear = 15, kCut = 16, kPaste = 18, kSelectAll = 19, kLineCount = 25,
                      kLine = 26, kAddLines = 48;
    iw::ImageWriter w;
    CodeStream& m = w.Main();
    DimObject(m, kClsForm, 0);
    DimObject(m, kClsRichEdit, 1);
    for (int16_t i = 0; i < 2; ++i) SetO(m, kClsRichEdit, i, kParent, kClsForm, 0);
    // AddLines takes a list of any length: each string follows a zero byte, and 0x0B closes the
    // list. Without the closing byte the next statement would be read as part of it.
    Stmt(m, kClsRichEdit, 0, kAddLines);
    for (const char* s : {"proc a", "b", "c"}) {
        m.U8(0);
        Str(m, s);
    }
    m.U8(0x0B);
    PrintProp(m, kClsRichEdit, 0, kLineCount);
    for (double i : {2.5, 0.5, 7.0}) {
        Print(m, [&](CodeStream& e) {
            Prop(e, kClsRichEdit, 0, kLine);
            Num(e, i);
        });
    }
    // The second field starts with text of its own, so that Clear has something to remove before
    // the paste.
    Stmt(m, kClsRichEdit, 1, kAddLines);
    m.U8(0);
    Str(m, "old");
    m.U8(0x0B);
    // Moved through the clipboard: select all and cut, clear and paste.
    for (uint8_t code : {kSelectAll, kCut}) {
        Stmt(m, kClsRichEdit, 0, code);
        m.U8(0x0B);
    }
    // Clear has to come before Paste, or "old" would remain and the second field would not hold
    // just the three moved lines.
    for (uint8_t code : {kClear, kPaste}) {
        Stmt(m, kClsRichEdit, 1, code);
        m.U8(0x0B);
    }
    PrintProp(m, kClsRichEdit, 0, kLineCount);
    PrintProp(m, kClsRichEdit, 1, kLineCount);
    Print(m, [](CodeStream& e) {
        Prop(e, kClsRichEdit, 1, kLine);
        Num(e, 0);
    });
    GuiRun run;
    RunResult r = run.Run(w);
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.out, "3\nc\nproc a\n\n0\n3\nproc a\n");
}

// Scroll bars that a program asks for show only while the text overflows,
// unless HideScrollBars is turned off; then they show at all times.
TEST(GuiControls, RichTextScrollBarsShowWhenTheTextNeedsThem) {
    constexpr uint8_t kParent = 2, kHeight = 1, kScrollBars = 8, kHideScrollBars = 42, kAddLines = 48;
    iw::ImageWriter w;
    CodeStream& m = w.Main();
    DimObject(m, kClsForm, 0);
    DimObject(m, kClsRichEdit, 2);
    for (int16_t i = 0; i < 3; ++i) {
        SetO(m, kClsRichEdit, i, kParent, kClsForm, 0);
        // A height of 80 has room for one line but not for forty, so only edit 1 overflows.
        SetN(m, kClsRichEdit, i, kHeight, 80);
        SetN(m, kClsRichEdit, i, kScrollBars, 3);
    }
    SetN(m, kClsRichEdit, 2, kHideScrollBars, 0);
    // Edit 1 gets forty lines, the others one.
    for (int16_t i = 0; i < 3; ++i) {
        Stmt(m, kClsRichEdit, i, kAddLines);
        for (int k = 0; k < (i == 1 ? 40 : 1); ++k) {
            m.U8(0);
            Str(m, "line");
        }
        m.U8(0x0B);
    }
    PrintProp(m, kClsForm, 0, form::kShowModal);
    GuiRun run;
    std::vector<bool> shown;
    RunResult r = run.Run(w, [&](GuiRun& g) {
        // The bars are checked while the modal form is open, since Qt reports a widget as visible
        // only when its parents are shown too.
        GuiRun::Later(50, [&g, &shown] {
            for (int i = 0; i < 3; ++i)
                shown.push_back(static_cast<QTextEdit*>(g.Widget(kClsRichEdit, i))->verticalScrollBar()->isVisible());
            g.Widget(kClsForm, 0)->close();
        });
    });
    EXPECT_EQ(r.exitCode, 0) << r.err;
    // Edit 0 fits and hides its bar, edit 1 overflows, and edit 2 shows its bar with a single line
    // because HideScrollBars is off.
    EXPECT_EQ(shown, (std::vector<bool>{false, true, true}));
}

TEST(GuiControls, StatusBarPanelsAndGauges) {
    constexpr uint8_t kSimplePanel = 11, kSimpleText = 12, kAddPanels = 15, kPanel = 17, kProgress = 10;
    iw::ImageWriter w;
    CodeStream& m = w.Main();
    DimObject(m, kClsForm, 0);
    DimObject(m, kClsStatusBar, 0);
    SetO(m, kClsStatusBar, 0, 5, kClsForm, 0);
    SetN(m, kClsStatusBar, 0, kSimplePanel, 1);
    SetT(m, kClsStatusBar, 0, kSimpleText, "12 lines read in 0 seconds");
    PrintProp(m, kClsStatusBar, 0, kSimpleText);
    Stmt(m, kClsStatusBar, 0, kAddPanels);
    m.U8(0);
    Str(m, "first");
    m.U8(0x0B);
    // The program goes on after this write to a missing panel, and the reads below still find
    // "first" in panel 0.
    Stmt(m, kClsStatusBar, 0, kPanel);  // beyond the panels: ignored
    Num(m, 4);
    m.U8(0);
    Str(m, "x");
    for (double i : {0.0, 5.0}) {
        Print(m, [&](CodeStream& e) {
            // The bracket makes an empty result visible: panel 0 prints "[first", and the missing
            // panel 5 prints a bare "[" while the error goes to standard error.
            e.LitString("[");
            Prop(e, kClsStatusBar, 0, kPanel);
            Num(e, i);
            e.U8(0);
            e.U8(kTokAdd);
        });
    }
    DimObject(m, kClsGauge, 0);
    // A value above the gauge's range is limited to its upper end, so 150 reads back as 100.
    SetN(m, kClsGauge, 0, kProgress, 150);
    PrintProp(m, kClsGauge, 0, kProgress);
    GuiRun run;
    RunResult r = run.Run(w, nullptr, /*attended=*/false);
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.out, "12 lines read in 0 seconds\n[first\n[\n100\n");
    EXPECT_NE(r.err.find("StatusBar.Panels(5) index out of bounds!"), std::string::npos) << r.err;
}

TEST(GuiControls, FontsAndBooleanReadBack) {
    iw::ImageWriter w;
    CodeStream& m = w.Main();
    DimObject(m, kClsLabel, 0);
    SetN(m, kClsLabel, 0, label::kBold, 1);
    DimObject(m, kClsFont, 0);
    SetN(m, kClsFont, 0, 2, 20);  // size 20
    SetN(m, kClsFont, 0, 11, 1);  // italic
    PrintProp(m, kClsLabel, 0, label::kBold);
    // All the font's attributes replace the label's, including those that are off: the bold set
    // above is lost, and the reads that follow give 20, 0 and 1.
    SetO(m, kClsLabel, 0, 8, kClsFont, 0);  // the label takes the font's attributes
    for (uint8_t code : {uint8_t(202), uint8_t(210), uint8_t(211)}) PrintProp(m, kClsLabel, 0, code);
    // -1 reads back unchanged but 256 reads back as 0, as it would if only the low byte were kept.
    SetN(m, kClsLabel, 0, label::kVisible, -1);
    PrintProp(m, kClsLabel, 0, label::kVisible);
    SetN(m, kClsLabel, 0, label::kVisible, 256);
    PrintProp(m, kClsLabel, 0, label::kVisible);
    // Lets the queued callback fetch the widget's font. Otherwise the local font would keep its
    // default values and the checks on it would mean nothing.
    m.Sub(kSubProcessEvents);
    GuiRun run;
    QFont font;
    RunResult r = run.Run(w, [&](GuiRun& g) { GuiRun::Later(0, [&] { font = g.Widget(kClsLabel, 0)->font(); }); });
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.out, "1\n20\n0\n1\n-1\n0\n");
    EXPECT_EQ(font.pointSize(), 20);
    EXPECT_TRUE(font.italic());
    EXPECT_FALSE(font.bold());
}

// With KeyPreview the form sees its controls' keys first, the modifier keys
// included: virtual key code and shift code; the edit field then gets the
// character.
TEST(GuiControls, KeyPreviewAndKeyEvents) {
    constexpr uint8_t kFormOnKeyDown = 32, kKeyPreview = 66, kEditParent = 3, kEditOnKeyPress = 18;
    iw::ImageWriter w;
    iw::ProcId formKey = w.DeclareProc(), editKey = w.DeclareProc();
    CodeStream& f = w.BeginProc(formKey);
    // Slot 0 is the virtual key code and slot 1 the shift code, printed on separate lines.
    for (uint8_t slot = 0; slot < 2; ++slot) {
        Print(f, [&](CodeStream& e) {
            e.U8(kTokParam);
            e.U8(kDouble);
            e.U8(slot);
        });
    }
    EndProc(f);
    CodeStream& k = w.BeginProc(editKey);
    Print(k, [](CodeStream& e) {
        // Operands come before their operator: the literal and the CHR$ result are laid down
        // first, then kTokAdd joins them into "char b".
        e.LitString("char ");
        e.Builtin(5);  // CHR$
        e.U8(kTokParam);
        e.U8(kDouble);
        e.U8(0);
        e.End();
        e.U8(kTokAdd);
    });
    EndProc(k);
    CodeStream& m = w.Main();
    DimObject(m, kClsForm, 0);
    DimObject(m, kClsEdit, 0);
    SetO(m, kClsEdit, 0, kEditParent, kClsForm, 0);
    Bind(m, kClsForm, 0, kFormOnKeyDown, formKey);
    Bind(m, kClsEdit, 0, kEditOnKeyPress, editKey);
    SetN(m, kClsForm, 0, kKeyPreview, 1);
    Stmt(m, kClsForm, 0, form::kShow);
    m.Sub(kSubProcessEvents);
    GuiRun run;
    RunResult r = run.Run(w, [](GuiRun& g) {
        GuiRun::Later(0, [&g] {
            QWidget* edit = g.Widget(kClsEdit, 0);
            // The edit field gets the window's activation and the focus before the keys are sent,
            // as it would have when a user types.
            edit->window()->activateWindow();
            edit->setFocus();
            QTest::keyClick(edit, Qt::Key_B);
            QTest::keyClick(edit, Qt::Key_A, Qt::ShiftModifier | Qt::ControlModifier);
        });
    });
    EXPECT_EQ(r.exitCode, 0) << r.err;
    // B gives 66 and 0, then its character. For the second click Shift and Ctrl arrive as keys of
    // their own: 16 with 256, then 17 with 257 (256 + 1). The shift code thus already counts the
    // key being pressed. The A follows with 65 and 257.
    EXPECT_EQ(r.out, "66\n0\nchar b\n16\n256\n17\n257\n65\n257\nchar a\n");
}

} // namespace
} // namespace tarn::objtest
