// Menus on the window layer: a form's menu bar built as the converter builds
// it, clicks reported with their sender, disabled entries, and the menu
// errors.
#include "gui_support.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>

namespace tarn::objtest {
namespace {

constexpr uint8_t kAttachTo = 0, kBarAddItems = 1, kBarDeleteItem = 5;
constexpr uint8_t kItemCaption = 0, kItemOnClick = 1, kItemAddItems = 2, kItemEnabled = 4, kItemDeleteItem = 16;

// Adds menu entry `item` to the object list of the statement being written.
void Item(CodeStream& c, int16_t item) {
    c.U8(kClsMenuItem);
    c.U8(kRefDirect);
    c.I16(item);
}

// Form 0 with menu bar 0: entry 0 "File" holding entries 1 "Open" and
// 2 "Quit" (disabled), all clicks going to one handler.
void BuildMenus(iw::ImageWriter& w, CodeStream& m) {
    iw::ProcId command = w.DeclareProc();
    CodeStream& h = w.BeginProc(command);
    PrintSenderText(h, kClsMenuItem, kItemCaption);
    h.Op(kOpEndProc);
    DimObject(m, kClsForm, 0);
    SetN(m, kClsForm, 0, form::kHeight, 300);
    PrintProp(m, kClsForm, 0, form::kClientHeight);
    SetO(m, kClsMainMenu, 0, kAttachTo, kClsForm, 0);
    const char* captions[] = {"File", "Open", "Quit"};
    for (int16_t i = 0; i < 3; ++i) {
        DimObject(m, kClsMenuItem, uint16_t(i));
        SetT(m, kClsMenuItem, i, kItemCaption, captions[i]);
        Bind(m, kClsMenuItem, i, kItemOnClick, command);
    }
    SetN(m, kClsMenuItem, 2, kItemEnabled, 0);
    Stmt(m, kClsMenuItem, 0, kItemAddItems);
    Item(m, 1);
    Item(m, 2);
    m.U8(0x0B);
    Stmt(m, kClsMainMenu, 0, kBarAddItems);
    Item(m, 0);
    m.U8(0x0B);
    PrintProp(m, kClsForm, 0, form::kClientHeight);
}

TEST(GuiMenus, EntriesReportClicksWithTheirSender) {
    iw::ImageWriter w;
    CodeStream& m = w.Main();
    BuildMenus(w, m);
    m.Sub(kSubProcessEvents);
    PrintText(m, "end");
    GuiRun run;
    QStringList shown;
    RunResult r = run.Run(w, [&](GuiRun& g) {
        GuiRun::Later(0, [&] {
            auto* bar = g.Widget(kClsForm, 0)->findChild<QMenuBar*>();
            ASSERT_NE(bar, nullptr);
            ASSERT_EQ(bar->actions().size(), 1);
            QMenu* file = bar->actions()[0]->menu();
            ASSERT_NE(file, nullptr);
            for (QAction* a : file->actions()) shown << a->text() + (a->isEnabled() ? "" : " (disabled)");
            file->actions()[0]->trigger();
            file->actions()[1]->trigger();  // disabled: no click
        });
    });
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(shown, (QStringList{"Open", "Quit (disabled)"}));
    // The client area lost the menu bar's height.
    std::istringstream out(r.out);
    int before = 0, after = 0;
    std::string rest;
    out >> before >> after;
    std::getline(out, rest);
    std::getline(out, rest, '\0');
    EXPECT_EQ(before, 300 - 23 - 4);
    EXPECT_LT(after, before);
    EXPECT_EQ(rest, "Open\nend\n");
}

TEST(GuiMenus, MenuErrors) {
    struct Case {
        const char* what;
        std::function<void(CodeStream&)> statement;
        const char* message;
    };
    const Case cases[] = {
        {"an entry added twice",
         [](CodeStream& m) {
             Stmt(m, kClsMainMenu, 0, kBarAddItems);
             Item(m, 1);  // already in File
             m.U8(0x0B);
         },
         "Menu inserted twice"},
        {"an entry added to itself",
         [](CodeStream& m) {
             Stmt(m, kClsMenuItem, 1, kItemAddItems);
             Item(m, 0);  // File holds Open
             m.U8(0x0B);
         },
         "Menu inserted twice"},
        {"deleting beyond the entries",
         [](CodeStream& m) { SetN(m, kClsMenuItem, 0, kItemDeleteItem, 2); },
         "Menu index out of range"},
        {"deleting beyond the bar's entries",
         [](CodeStream& m) { SetN(m, kClsMainMenu, 0, kBarDeleteItem, -1); },
         "Menu index out of range"},
    };
    for (const Case& c : cases) {
        iw::ImageWriter w;
        CodeStream& m = w.Main();
        BuildMenus(w, m);
        c.statement(m);
        PrintText(m, "not reached");
        GuiRun run;
        RunResult r = run.Run(w);
        EXPECT_EQ(r.exitCode, 1) << c.what;
        EXPECT_EQ(r.out.find("not reached"), std::string::npos) << c.what;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << c.what << ": " << r.err;
    }
}

TEST(GuiMenus, RemovedEntriesCanBeAddedElsewhere) {
    iw::ImageWriter w;
    CodeStream& m = w.Main();
    BuildMenus(w, m);
    SetN(m, kClsMenuItem, 0, kItemDeleteItem, 0);  // takes Open out of File
    Stmt(m, kClsMainMenu, 0, kBarAddItems);
    Item(m, 1);
    m.U8(0x0B);
    PrintProp(m, kClsMenuItem, 0, 12);  // File's Count
    PrintProp(m, kClsMenuItem, 1, 13);  // Open's MenuIndex in the bar
    GuiRun run;
    RunResult r = run.Run(w);
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.out.substr(r.out.size() - 4), "1\n1\n");
}

} // namespace
} // namespace tarn::objtest
