// Forms on the window layer: sizes, labels sized to their text, modal waits
// driven from the test, close handlers, handlers nested in the modal loop,
// END and errors inside handlers, no display, and window messages.
#include "gui_support.h"

#include <QFontMetrics>
#include <QPushButton>

namespace tarn::objtest {
namespace {

// Programs built as byte streams open forms and are then steered from the test by callbacks queued
// with GuiRun::Later, which run while the program waits in ShowModal or processes events.
// ShowModal is read as a property when its result matters, and is written as a statement when the
// result is dropped. The printed output records the order in which handlers, the end of the wait
// and the following statements ran. Where two callbacks are queued, their delays of 20 and 60 keep
// them in order.
constexpr uint8_t kButtonCaption = 0, kButtonOnClick = 3, kButtonParent = 4, kButtonModalResult = 14;

void EndProc(CodeStream& c) { c.Op(kOpEndProc); }

TEST(GuiForms, ClientWidthAndLabelsSizedToTheirText) {
    iw::ImageWriter w;
    CodeStream& m = w.Main();
    DimObject(m, kClsForm, 0);
    SetN(m, kClsForm, 0, form::kHeight, 600);
    SetN(m, kClsForm, 0, form::kWidth, 800);
    // Creates labels 0 and 1, but only label 0 gets a parent, so the two can be compared.
    DimObject(m, kClsLabel, 1);
    SetO(m, kClsLabel, 0, label::kParent, kClsForm, 0);
    SetT(m, kClsLabel, 0, label::kCaption, "W");
    SetT(m, kClsLabel, 1, label::kCaption, "Recap Strata Codes(3): and a longer text");
    // The client width leaves out the window's side borders: 800 gives 792. Width itself still
    // reads back as set.
    PrintProp(m, kClsForm, 0, form::kClientWidth);
    PrintProp(m, kClsForm, 0, form::kWidth);
    Stmt(m, kClsForm, 0, form::kShow);
    // Show does not wait, so the events are processed here to let the callback measure the labels
    // before the program ends.
    m.Sub(kSubProcessEvents);
    GuiRun run;
    int narrow = 0, wide = 0, height = 0, lineHeight = 0;
    // Both start at the opposite of the expected value, so the test fails if the callback never
    // runs.
    bool shown = false, unparentedShown = true;
    RunResult r = run.Run(w, [&](GuiRun& g) {
        GuiRun::Later(0, [&] {
            narrow = g.Widget(kClsLabel, 0)->width();
            wide = g.Widget(kClsLabel, 1)->width();
            height = g.Widget(kClsLabel, 0)->height();
            lineHeight = QFontMetrics(g.Widget(kClsLabel, 0)->font()).height();
            shown = g.Widget(kClsLabel, 0)->isVisible();
            unparentedShown = g.Widget(kClsLabel, 1)->isVisible();
        });
    });
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.out, "792\n800\n");
    EXPECT_GT(narrow, 0);
    EXPECT_LT(narrow, 65);  // the default width gave way to the text's
    // The long caption has some forty characters against one, so a width ten times as large shows
    // that the text decides it.
    EXPECT_GT(wide, 10 * narrow);
    EXPECT_EQ(height, lineHeight);
    EXPECT_TRUE(shown);
    EXPECT_FALSE(unparentedShown);  // no parent: not shown, whatever Visible says
}

TEST(GuiForms, ClosingAModalFormByItsCloseBoxYieldsCancel) {
    iw::ImageWriter w;
    CodeStream& m = w.Main();
    DimObject(m, kClsForm, 0);
    // Blocks until the form is closed and then prints the result, 2 for a cancel. The text after
    // it shows that the program carries on.
    PrintProp(m, kClsForm, 0, form::kShowModal);
    PrintText(m, "after");
    GuiRun run;
    RunResult r = run.Run(w, [&](GuiRun& g) {
        GuiRun::Later(20, [&g] { g.Widget(kClsForm, 0)->close(); });
    });
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.out, "2\nafter\n");
}

// A button with a modal result ends the wait; its click handler runs nested
// inside the modal loop first.
TEST(GuiForms, AButtonsModalResultEndsTheWaitAfterItsHandler) {
    iw::ImageWriter w;
    iw::ProcId clicked = w.DeclareProc();
    CodeStream& h = w.BeginProc(clicked);
    PrintSenderText(h, kClsButton, kButtonCaption);
    EndProc(h);
    CodeStream& m = w.Main();
    DimObject(m, kClsForm, 0);
    DimObject(m, kClsButton, 0);
    SetO(m, kClsButton, 0, kButtonParent, kClsForm, 0);
    SetT(m, kClsButton, 0, kButtonCaption, "Yes please");
    // This number becomes the value of ShowModal when the button is clicked.
    SetN(m, kClsButton, 0, kButtonModalResult, 6);
    Bind(m, kClsButton, 0, kButtonOnClick, clicked);
    PrintProp(m, kClsForm, 0, form::kShowModal);
    GuiRun run;
    RunResult r = run.Run(w, [](GuiRun& g) {
        GuiRun::Later(20, [&g] { static_cast<QPushButton*>(g.Widget(kClsButton, 0))->click(); });
    });
    EXPECT_EQ(r.exitCode, 0) << r.err;
    // The caption comes first: the handler had finished before ShowModal returned 6 to the
    // statement that prints it.
    EXPECT_EQ(r.out, "Yes please\n6\n");
}

// The close handler sets its action to the value of a global: 0 the first
// time (the form stays open), then 1.
TEST(GuiForms, ACloseHandlerCanKeepTheFormOpen) {
    iw::ImageWriter w;
    iw::ProcId closing = w.DeclareProc();
    CodeStream& h = w.BeginProc(closing);
    PrintText(h, "closing");
    // Copies global 0 into parameter 0, the close action. This has to come before the global is
    // set to 1, or the first close would already succeed.
    h.Op(kOpAssignParam);
    h.U8(kDouble);
    h.U8(0);
    h.Var(kDouble, 0);
    h.End();
    h.Op(kOpAssign);
    h.U8(kDouble);
    h.U16(0);
    Num(h, 1);
    EndProc(h);
    CodeStream& m = w.Main();
    // Declares the numeric global that the handler reads. It is still 0 at the first close, which
    // is what keeps the form open then.
    m.Sub(kSubDim);
    m.U8(0);
    m.U8(1);
    m.U8(kDouble);
    m.U16(0);
    DimObject(m, kClsForm, 0);
    Bind(m, kClsForm, 0, form::kOnClose, closing);
    PrintProp(m, kClsForm, 0, form::kShowModal);
    GuiRun run;
    bool openBetween = false;
    RunResult r = run.Run(w, [&](GuiRun& g) {
        GuiRun::Later(20, [&g] { g.Widget(kClsForm, 0)->close(); });
        // Runs after the first close was refused: it notes that the form is still visible and
        // closes it again, this time with an action of 1.
        GuiRun::Later(60, [&] {
            openBetween = g.Widget(kClsForm, 0)->isVisible();
            g.Widget(kClsForm, 0)->close();
        });
    });
    EXPECT_EQ(r.exitCode, 0) << r.err;
    // The handler ran twice but ShowModal returned once, with 2, so the refused close did not end
    // the wait.
    EXPECT_EQ(r.out, "closing\nclosing\n2\n");
    EXPECT_TRUE(openBetween);
}

TEST(GuiForms, EndInAHandlerEndsTheProgramFromInsideTheModalLoop) {
    iw::ImageWriter w;
    iw::ProcId quit = w.DeclareProc();
    CodeStream& h = w.BeginProc(quit);
    PrintText(h, "quitting");
    h.Sub(kSubEnd);
    EndProc(h);
    CodeStream& m = w.Main();
    DimObject(m, kClsForm, 0);
    DimObject(m, kClsButton, 0);
    SetO(m, kClsButton, 0, kButtonParent, kClsForm, 0);
    Bind(m, kClsButton, 0, kButtonOnClick, quit);
    // Used as a statement, ShowModal takes no arguments and ends with 0x0B.
    Stmt(m, kClsForm, 0, form::kShowModal);
    m.U8(0x0B);
    PrintText(m, "not reached");
    GuiRun run;
    RunResult r = run.Run(w, [](GuiRun& g) {
        GuiRun::Later(20, [&g] { static_cast<QPushButton*>(g.Widget(kClsButton, 0))->click(); });
    });
    EXPECT_EQ(r.exitCode, 0) << r.err;
    // The exit status is 0 and the text after ShowModal is missing: END leaves the waiting
    // statement for good instead of returning to it.
    EXPECT_EQ(r.out, "quitting\n");
}

TEST(GuiForms, AnErrorInAHandlerIsReportedAndTheFormWaitsOn) {
    iw::ImageWriter w;
    iw::ProcId failing = w.DeclareProc();
    CodeStream& h = w.BeginProc(failing);
    // Computes 1 MOD 0. The error strikes before there is a value to print, so the handler adds
    // nothing to the output.
    Print(h, [](CodeStream& e) {
        e.LitNumber(1);
        e.LitNumber(0);
        e.U8(kTokMod);
    });
    EndProc(h);
    CodeStream& m = w.Main();
    DimObject(m, kClsForm, 0);
    DimObject(m, kClsButton, 0);
    SetO(m, kClsButton, 0, kButtonParent, kClsForm, 0);
    Bind(m, kClsButton, 0, kButtonOnClick, failing);
    PrintProp(m, kClsForm, 0, form::kShowModal);
    GuiRun run;
    RunResult r = run.Run(w, [](GuiRun& g) {
        GuiRun::Later(20, [&g] { static_cast<QPushButton*>(g.Widget(kClsButton, 0))->click(); });
        // The form is still there to be closed after the failed handler. The wait then ends with
        // the usual 2, and the exit status stays 0.
        GuiRun::Later(60, [&g] { g.Widget(kClsForm, 0)->close(); });
    });
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.out, "2\n");
    EXPECT_NE(r.err.find("Division by zero"), std::string::npos) << r.err;
}

TEST(GuiForms, WithoutADisplayAModalFormEndsTheProgram) {
    iw::ImageWriter w;
    CodeStream& m = w.Main();
    DimObject(m, kClsForm, 0);
    Stmt(m, kClsForm, 0, form::kShowModal);
    m.U8(0x0B);
    PrintText(m, "not reached");
    GuiRun run;
    // No callback is passed, as there is no window to act on. The program must stop by itself with
    // an error status rather than wait for a close that cannot come.
    RunResult r = run.Run(w, nullptr, /*attended=*/false);
    EXPECT_NE(r.exitCode, 0);
    EXPECT_EQ(r.out, "");
    EXPECT_NE(r.err.find("no display is available"), std::string::npos) << r.err;
}

// Window messages: posted ones wait for the loop and can be taken back; a
// sent close goes through the hook and closes the form; after that the hook
// is silent.
TEST(GuiForms, WindowMessagesReachTheHookedForm) {
    iw::ImageWriter w;
    iw::ProcId hook = w.DeclareProc();
    CodeStream& h = w.BeginProc(hook);
    // Prints parameter 1, the message number, so the output lists the messages that reached the
    // hook.
    Print(h, [](CodeStream& e) {
        e.U8(kTokParam);
        e.U8(kDouble);
        e.U8(1);
    });
    EndProc(h);
    CodeStream& m = w.Main();
    DimObject(m, kClsForm, 0);
    Bind(m, kClsForm, 0, form::kOnMessage, hook);
    // Writes one message statement: the form's handle, the number, then zeros up to the given
    // count of values. A count of 4 adds two zeros, and 2 adds none.
    auto message = [&](uint8_t sub, double number, int values) {
        m.Sub(sub);
        m.U8(kTokProp);
        m.U8(kClsForm);
        m.I16(0);
        m.U8(form::kHandle);
        m.End();
        Num(m, number);
        for (int i = 2; i < values; ++i) Num(m, 0);
    };
    message(kSubPostMessage, 0x400, 4);
    message(kSubPostMessage, 0x401, 4);
    // Takes back the first posted message before the loop has run, so only 0x401 is left to
    // deliver.
    message(kSubRemoveMessage, 0x400, 2);
    PrintText(m, "posted");
    m.Sub(kSubProcessEvents);
    message(kSubSendMessage, 16, 4);  // WM_CLOSE: closes the form for good
    message(kSubSendMessage, 0x402, 4);
    PrintText(m, "end");
    GuiRun run;
    RunResult r = run.Run(w);
    EXPECT_EQ(r.exitCode, 0) << r.err;
    // "posted" precedes 1025 (0x401) because posted messages wait for ProcessEvents. The sent 16
    // is handled at once, and 0x402 prints nothing as the form is closed by then.
    EXPECT_EQ(r.out, "posted\n1025\n16\nend\n");
}

} // namespace
} // namespace tarn::objtest
