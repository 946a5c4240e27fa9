// MDI forms on the window layer: a frame holding child forms, tiling,
// cascading and lining up its minimised children, activating them in turn
// from its menu bar, closing them, letting them go, and the errors of
// children without a frame.
#include "gui_support.h"

#include <QAction>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <sstream>

namespace tarn::objtest {
namespace {

constexpr uint8_t kFormStyle = 18, kWindowState = 19, kTileMode = 20, kChildCount = 21, kArrangeIcons = 22,
                  kCascade = 23, kNext = 24, kPrevious = 25, kTile = 26, kOnShow = 30, kVisible = 38;
constexpr uint8_t kAttachTo = 0, kBarAddItems = 1, kItemCaption = 0, kItemOnClick = 1;

void Action(CodeStream& c, int16_t form, uint8_t code) {
    Stmt(c, kClsForm, form, code);
    c.U8(0x0B);
}

// Form 0 an MDI frame of 800 x 600 and forms 1 to 3 its children "A", "B"
// and "C"; each child prints its caption when it shows.
void BuildFrame(iw::ImageWriter& w, CodeStream& m) {
    iw::ProcId shown = w.DeclareProc();
    CodeStream& h = w.BeginProc(shown);
    PrintSenderText(h, kClsForm, form::kCaption);
    h.Op(kOpEndProc);
    DimObject(m, kClsForm, 0);
    SetN(m, kClsForm, 0, form::kWidth, 800);
    SetN(m, kClsForm, 0, form::kHeight, 600);
    SetN(m, kClsForm, 0, kFormStyle, 2);
    const char* captions[] = {"A", "B", "C"};
    for (int16_t i = 1; i <= 3; ++i) {
        DimObject(m, kClsForm, uint16_t(i));
        SetT(m, kClsForm, i, form::kCaption, captions[i - 1]);
        Bind(m, kClsForm, i, kOnShow, shown);
        SetN(m, kClsForm, i, kFormStyle, 1);
    }
}

void PrintBounds(CodeStream& m, int16_t form) {
    for (uint8_t code : {form::kLeft, form::kTop, form::kWidth, form::kHeight}) PrintProp(m, kClsForm, form, code);
}

// The printed lines: numbers apart, the other words joined.
std::vector<int> Numbers(const std::string& out, std::string* words) {
    std::vector<int> numbers;
    std::istringstream in(out);
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && (std::isdigit(uint8_t(line[0])) || line[0] == '-')) numbers.push_back(std::stoi(line));
        else *words += line;
    }
    return numbers;
}

// Checks that the rectangles (in creation order) tile a w x h area without
// gaps: stacked top to bottom at full width, or side by side at full height.
void ExpectTiled(const std::vector<QRect>& rects, int w, int h, bool sideBySide) {
    int edge = 0;
    for (const QRect& r : rects) {
        if (sideBySide) {
            EXPECT_EQ(r.left(), edge);
            EXPECT_EQ(r.top(), 0);
            EXPECT_EQ(r.height(), h);
            EXPECT_LE(std::abs(r.width() - w / 3), 1);
            edge += r.width();
        } else {
            EXPECT_EQ(r.top(), edge);
            EXPECT_EQ(r.left(), 0);
            EXPECT_EQ(r.width(), w);
            EXPECT_LE(std::abs(r.height() - h / 3), 1);
            edge += r.height();
        }
    }
    EXPECT_EQ(edge, sideBySide ? w : h);
}

// The children show at once inside the frame (and their show handlers run
// once it shows); Tile in both modes, Cascade
// and ArrangeIcons put them where they belong in the part of the frame's
// client area that its status bar leaves, read back through their Left,
// Top, Width and Height.
TEST(GuiMdi, AFrameCountsTilesCascadesAndLinesUpItsChildren) {
    constexpr uint8_t kStatusHeight = 2, kStatusParent = 5;
    iw::ImageWriter w;
    CodeStream& m = w.Main();
    BuildFrame(w, m);
    DimObject(m, kClsStatusBar, 0);
    SetO(m, kClsStatusBar, 0, kStatusParent, kClsForm, 0);
    PrintProp(m, kClsForm, 0, kChildCount);
    PrintProp(m, kClsForm, 0, form::kClientWidth);
    Print(m, [](CodeStream& e) {
        Prop(e, kClsForm, 0, form::kClientHeight);
        Prop(e, kClsStatusBar, 0, kStatusHeight);
        e.U8(kTokSub);
    });
    for (int mode : {0, 1}) {
        SetN(m, kClsForm, 0, kTileMode, mode);
        Action(m, 0, kTile);
        for (int16_t i = 1; i <= 3; ++i) PrintBounds(m, i);
        if (mode == 0) Stmt(m, kClsForm, 0, form::kShow);  // the first time hidden
    }
    Action(m, 0, kCascade);
    for (int16_t i = 1; i <= 3; ++i) PrintBounds(m, i);
    // Two children minimised and moved away, then lined up again.
    for (int16_t i = 1; i <= 2; ++i) {
        SetN(m, kClsForm, i, kWindowState, 1);
        SetN(m, kClsForm, i, form::kLeft, 100 * i);
        SetN(m, kClsForm, i, form::kTop, 50);
    }
    Action(m, 0, kArrangeIcons);
    for (int16_t i = 1; i <= 2; ++i) PrintBounds(m, i);
    PrintProp(m, kClsForm, 0, kChildCount);  // minimised children still count
    GuiRun run;
    RunResult r = run.Run(w);
    ASSERT_EQ(r.exitCode, 0) << r.err;
    std::string words;
    std::vector<int> n = Numbers(r.out, &words);
    EXPECT_EQ(words, "ABC");  // each child showed once
    ASSERT_EQ(n.size(), 3u + 36u + 8u + 1u) << r.out;
    EXPECT_EQ(n[0], 3);
    int width = n[1], height = n[2];
    EXPECT_EQ(width, 800 - 2 * 4);
    auto rects = [&](size_t at, size_t count) {
        std::vector<QRect> out;
        for (size_t i = 0; i < count; ++i) out.emplace_back(n[at + 4 * i], n[at + 4 * i + 1], n[at + 4 * i + 2], n[at + 4 * i + 3]);
        return out;
    };
    {
        SCOPED_TRACE("TileMode 0");
        ExpectTiled(rects(3, 3), width, height, false);
    }
    {
        SCOPED_TRACE("TileMode 1");
        ExpectTiled(rects(15, 3), width, height, true);
    }
    // Cascade: one size, each a title bar further right and down, from the
    // top left corner to the bottom right one.
    std::vector<QRect> cascade = rects(27, 3);
    std::sort(cascade.begin(), cascade.end(), [](QRect x, QRect y) { return x.left() < y.left(); });
    EXPECT_EQ(cascade[0].topLeft(), QPoint(0, 0));
    int step = cascade[1].left() - cascade[0].left();
    EXPECT_GE(step, 10);
    for (size_t i = 1; i < 3; ++i) {
        EXPECT_EQ(cascade[i].size(), cascade[0].size());
        EXPECT_EQ(cascade[i].topLeft() - cascade[i - 1].topLeft(), QPoint(step, step));
    }
    EXPECT_EQ(cascade[2].right() + 1, width);
    EXPECT_EQ(cascade[2].bottom() + 1, height);
    // ArrangeIcons: side by side on the bottom edge, from the left.
    std::vector<QRect> icons = rects(39, 2);
    EXPECT_EQ(icons[0].topLeft(), QPoint(0, height - icons[0].height()));
    EXPECT_EQ(icons[1].topLeft(), QPoint(icons[0].width(), height - icons[1].height()));
    EXPECT_LT(icons[0].height(), cascade[0].height() / 2);  // minimised: a title bar
    EXPECT_EQ(n[47], 3);
}

// While the frame waits modally: its menu bar reports clicks, whose handlers
// activate the next and previous child and print the child count; closing a
// child by its close box runs its close handler and takes it out of the
// count.
TEST(GuiMdi, MenuClicksActivateChildrenAndClosingAChildLowersTheCount) {
    iw::ImageWriter w;
    CodeStream& m = w.Main();
    BuildFrame(w, m);
    iw::ProcId closing = w.DeclareProc();
    {
        CodeStream& h = w.BeginProc(closing);
        PrintText(h, "closing");
        PrintSenderText(h, kClsForm, form::kCaption, 1);  // slot 0 holds the close action
        h.Op(kOpEndProc);
    }
    Bind(m, kClsForm, 2, form::kOnClose, closing);
    SetO(m, kClsMainMenu, 0, kAttachTo, kClsForm, 0);
    const char* captions[] = {"Next", "Previous", "Count"};
    for (int16_t i = 0; i < 3; ++i) {
        iw::ProcId proc = w.DeclareProc();
        CodeStream& h = w.BeginProc(proc);
        if (i == 0) Action(h, 0, kNext);
        if (i == 1) Action(h, 0, kPrevious);
        if (i == 2) PrintProp(h, kClsForm, 0, kChildCount);
        h.Op(kOpEndProc);
        DimObject(m, kClsMenuItem, uint16_t(i));
        SetT(m, kClsMenuItem, i, kItemCaption, captions[i]);
        Bind(m, kClsMenuItem, i, kItemOnClick, proc);
    }
    Stmt(m, kClsMainMenu, 0, kBarAddItems);
    for (int16_t i = 0; i < 3; ++i) {
        m.U8(kClsMenuItem);
        m.U8(kRefDirect);
        m.I16(i);
    }
    m.U8(0x0B);
    PrintProp(m, kClsForm, 0, form::kShowModal);
    PrintProp(m, kClsForm, 0, kChildCount);
    PrintProp(m, kClsForm, 2, kVisible);
    PrintProp(m, kClsForm, 1, kVisible);
    GuiRun run;
    QStringList active;
    RunResult r = run.Run(w, [&](GuiRun& g) {
        GuiRun::Later(20, [&] {
            QWidget* frame = g.Widget(kClsForm, 0);
            auto* area = frame->findChild<QMdiArea*>();
            auto* bar = frame->findChild<QMenuBar*>();
            ASSERT_TRUE(area && bar);
            ASSERT_EQ(bar->actions().size(), 3);
            auto current = [&] { return area->currentSubWindow() ? area->currentSubWindow()->windowTitle() : "none"; };
            active << current();
            bar->actions()[0]->trigger();
            active << current();
            bar->actions()[0]->trigger();
            active << current();
            bar->actions()[1]->trigger();
            active << current();
            // The close box of B's sub-window.
            auto* sub = qobject_cast<QMdiSubWindow*>(g.Widget(kClsForm, 2)->parentWidget());
            ASSERT_NE(sub, nullptr);
            sub->close();
            bar->actions()[2]->trigger();
            frame->close();
        });
    });
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(active, (QStringList{"C", "A", "B", "A"}));
    EXPECT_EQ(r.out, "A\nB\nC\nclosing\nB\n2\n2\n2\n0\n1\n");
}

// A frame that becomes a plain form lets its children go as plain hidden
// forms; arranging then does nothing and the count reads 0. A former child
// shows as a window of its own.
TEST(GuiMdi, AFrameThatStopsBeingOneLetsItsChildrenGo) {
    iw::ImageWriter w;
    CodeStream& m = w.Main();
    BuildFrame(w, m);
    Stmt(m, kClsForm, 0, form::kShow);
    SetN(m, kClsForm, 0, kFormStyle, 0);
    PrintProp(m, kClsForm, 0, kChildCount);
    PrintProp(m, kClsForm, 1, kFormStyle);
    PrintProp(m, kClsForm, 1, kVisible);
    Action(m, 0, kTile);
    Action(m, 0, kNext);
    Stmt(m, kClsForm, 1, form::kShow);
    PrintProp(m, kClsForm, 1, kVisible);
    m.Sub(kSubProcessEvents);
    GuiRun run;
    bool ownWindow = false, othersHidden = false;
    RunResult r = run.Run(w, [&](GuiRun& g) {
        GuiRun::Later(0, [&] {
            ownWindow = g.Widget(kClsForm, 1)->isWindow() && g.Widget(kClsForm, 1)->isVisible();
            othersHidden = g.Widget(kClsForm, 2)->isWindow() && !g.Widget(kClsForm, 2)->isVisible();
        });
    });
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.out, "A\nB\nC\n0\n0\n0\nA\n1\n");
    EXPECT_TRUE(ownWindow);
    EXPECT_TRUE(othersHidden);
}

TEST(GuiMdi, ChildErrors) {
    struct Case {
        const char* what;
        std::function<void(CodeStream&)> statements;
        const char* message;
    };
    const Case cases[] = {
        {"a child without a frame",
         [](CodeStream& m) {
             DimObject(m, kClsForm, 0);
             SetN(m, kClsForm, 0, kFormStyle, 1);
         },
         "Cannot create form. No MDI forms are currently active"},
        {"a child after its frame became a plain form",
         [](CodeStream& m) {
             DimObject(m, kClsForm, 0);
             DimObject(m, kClsForm, 1);
             SetN(m, kClsForm, 0, kFormStyle, 2);
             SetN(m, kClsForm, 0, kFormStyle, 3);
             SetN(m, kClsForm, 1, kFormStyle, 1);
         },
         "Cannot create form. No MDI forms are currently active"},
        {"a frame that would be its own child",
         [](CodeStream& m) {
             DimObject(m, kClsForm, 0);
             SetN(m, kClsForm, 0, kFormStyle, 2);
             SetN(m, kClsForm, 0, kFormStyle, 1);
         },
         "Cannot create form. No MDI forms are currently active"},
        {"a child shown modally",
         [](CodeStream& m) {
             DimObject(m, kClsForm, 0);
             DimObject(m, kClsForm, 1);
             SetN(m, kClsForm, 0, kFormStyle, 2);
             SetN(m, kClsForm, 1, kFormStyle, 1);
             PrintProp(m, kClsForm, 1, form::kShowModal);
         },
         "Cannot make a visible window modal"},
    };
    for (const Case& c : cases) {
        iw::ImageWriter w;
        CodeStream& m = w.Main();
        c.statements(m);
        PrintText(m, "not reached");
        GuiRun run;
        RunResult r = run.Run(w);
        EXPECT_EQ(r.exitCode, 1) << c.what;
        EXPECT_EQ(r.out, "") << c.what;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << c.what << ": " << r.err;
    }
}

} // namespace
} // namespace tarn::objtest
