// Lists, choices, tabs, headers, scroll bars, speed buttons, splitters, file
// lists and font dialogs used as a user uses them: programs in the language
// show a form modally, the test clicks and types, and the handlers print
// what they see.
#include "gui_support.h"

#include "tools/tarnc/compiler.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFontDialog>
#include <QHeaderView>
#include <QLineEdit>
#include <QListView>
#include <QListWidget>
#include <QScrollBar>
#include <QTabBar>
#include <QTemporaryDir>
#include <QTest>

namespace tarn::objtest {
namespace {

// Compiles a program and runs it with the window layer; `steps` run one
// after another, 15 ms apart, once the program waits for the user.
struct BasicRun : GuiRun {
    RunResult Run(const std::string& source, std::vector<std::function<void(BasicRun&)>> steps = {}) {
        tarnc::CompileResult c = tarnc::Compile(source, "test.bas");
        EXPECT_TRUE(c.ok()) << c.errors;
        return RunImage(c.image, {}, [&](Runtime& r) {
            rt = &r;
            auto p = std::make_unique<QtPlatform>(r);
            platform = p.get();
            platform->SetUnattended(false);
            Objects(r).InstallPlatform(std::move(p));
            // Step 0 runs after 15 ms, step 1 after 30, step 2 after 45. Each callback holds its
            // own copy of the step, and `this` stays valid because RunImage returns only once the
            // program has ended.
            for (size_t i = 0; i < steps.size(); ++i)
                Later(int(15 * (i + 1)), [this, step = steps[i]] { step(*this); });
        });
    }
    template <typename T>
    T* W(uint8_t cls, int n) {
        return qobject_cast<T*>(Widget(cls, n));
    }
    // For controls whose Qt widget sits inside a container: looks for a child of type T and gives
    // null when there is no widget or no such child.
    template <typename T>
    T* Inner(uint8_t cls, int n) {
        QWidget* w = Widget(cls, n);
        return w ? w->findChild<T*>() : nullptr;
    }
    // Ends ShowModal, so that the program goes on to the statements after it. The last step has to
    // close the form, or the run would keep waiting.
    void CloseForm() { Widget(kClsForm, 0)->close(); }
};

// Item views take mouse events on their viewport, and visualItemRect is in viewport coordinates,
// so the row has to be in view for the click to hit it.
void ClickItem(QListWidget* list, int row, Qt::KeyboardModifiers mods = {}) {
    QTest::mouseClick(list->viewport(), Qt::LeftButton, mods, list->visualItemRect(list->item(row)).center());
}

TEST(GuiOtherControls, ListBoxSelectionByMouseAndKeyboardRaisesClicks) {
    // ItemIndex = 1 is set with OnClick already bound, so the absence of a `click 1` line in the
    // output shows that setting it from code raises no event.
    const char* program = R"(
DIM Win AS Form, Single AS ListBox, Many AS ListBox
SUB Clicked(S AS ListBox)
  PRINT "click "; S.ItemIndex; " "; S.Item(S.ItemIndex)
END SUB
SUB Twice(S AS ListBox)
  PRINT "double "; S.ItemIndex
END SUB
Single.Parent = Win
Single.AddItems "a", "b", "c", "d"
Single.ItemIndex = 0
Single.OnClick = Clicked
Single.OnDblClick = Twice
Single.ItemIndex = 1
Many.Parent = Win
Many.Left = 150
Many.AddItems "w", "x", "y", "z"
Many.MultiSelect = 1
Win.ShowModal
PRINT "single: "; Single.ItemIndex; " selected "; Single.SelCount
PRINT "many: "; Many.SelCount; ","; Many.Selected(0); Many.Selected(1); Many.Selected(2); Many.Selected(3)
)";
    BasicRun run;
    RunResult r = run.Run(program, {
        [](BasicRun& g) { ClickItem(g.W<QListWidget>(kClsListBox, 0), 2); },
        [](BasicRun& g) { QTest::keyClick(g.W<QListWidget>(kClsListBox, 0), Qt::Key_Down); },
        [](BasicRun& g) {
            // A double click: a click, then the second press.
            QListWidget* l = g.W<QListWidget>(kClsListBox, 0);
            ClickItem(l, 0);
            QTest::mouseDClick(l->viewport(), Qt::LeftButton, {}, l->visualItemRect(l->item(0)).center());
        },
        [](BasicRun& g) { ClickItem(g.W<QListWidget>(kClsListBox, 1), 0); },
        [](BasicRun& g) { ClickItem(g.W<QListWidget>(kClsListBox, 1), 2, Qt::ShiftModifier); },
        [](BasicRun& g) { ClickItem(g.W<QListWidget>(kClsListBox, 1), 1, Qt::ControlModifier); },
        [](BasicRun& g) { g.CloseForm(); },
    });
    EXPECT_EQ(r.exitCode, 0) << r.err;
    // In the multi-select list a click selects row 0, the Shift click extends to rows 0 to 2 and
    // the Ctrl click takes row 1 out again, which leaves a count of 2 and the flags 1010. The
    // single-select list answers -1 for SelCount.
    EXPECT_EQ(r.out, "click 2 c\nclick 3 d\nclick 0 a\ndouble 0\nsingle: 0 selected -1\nmany: 2,1010\n");
}

TEST(GuiOtherControls, ComboBoxesReportWhatTheUserChoosesOrTypes) {
    // One handler serves all three boxes and tells them apart by Top: 0, 40 and 80. Pick gets its
    // ItemIndex before its OnChange, so that assignment cannot print.
    const char* program = R"(
DIM Win AS Form, Edit AS ComboBox, Pick AS ComboBox, Simple AS ComboBox
SUB Changed(S AS ComboBox)
  PRINT "change "; S.Top; ": "; S.Text; " at "; S.ItemIndex
END SUB
Edit.Parent = Win
Edit.AddItems "red", "green", "blue"
Edit.OnChange = Changed
Pick.Parent = Win
Pick.Top = 40
Pick.Style = 2
Pick.AddItems "one", "two", "three"
Pick.ItemIndex = 0
Pick.OnChange = Changed
Simple.Parent = Win
Simple.Top = 80
Simple.Style = 1
Simple.Height = 100
Simple.AddItems "left", "right"
Simple.OnChange = Changed
Win.ShowModal
PRINT "simple height "; Simple.Height; ", list style height below 40: "; Pick.Height < 40
)";
    BasicRun run;
    RunResult r = run.Run(program, {
        [](BasicRun& g) { QTest::keyClicks(g.Inner<QComboBox>(kClsComboBox, 0)->lineEdit(), "gr"); },
        [](BasicRun& g) { QTest::keyClick(g.Inner<QComboBox>(kClsComboBox, 1), Qt::Key_Down); },
        [](BasicRun& g) {
            // With Style 1 the box is reached through a separate list view and line edit, not
            // through a QComboBox.
            QListView* v = g.Inner<QListView>(kClsComboBox, 2);
            QTest::mouseClick(v->viewport(), Qt::LeftButton, {}, v->visualRect(v->model()->index(1, 0)).center());
        },
        [](BasicRun& g) { QTest::keyClicks(g.Inner<QLineEdit>(kClsComboBox, 2), "!"); },
        [](BasicRun& g) { g.CloseForm(); },
    });
    EXPECT_EQ(r.exitCode, 0) << r.err;
    // Typing reports each keystroke, with index -1 because neither "g" nor "gr" is an item. Down
    // moves Pick from 0 to 1. Adding "!" to the chosen "right" makes it text outside the list, so
    // its index drops from 1 to -1. The final -1 is a true comparison.
    EXPECT_EQ(r.out,
              "change 0: g at -1\nchange 0: gr at -1\nchange 40: two at 1\nchange 80: right at 1\n"
              "change 80: right! at -1\nsimple height 100, list style height below 40: -1\n");
}

TEST(GuiOtherControls, TabAndHeaderEventsCarryTheirIndexes) {
    // Tabs.TabIndex = 1 is assigned with OnChange bound and prints nothing, so only the user's
    // click is reported. The track handler skips state 1, which keeps the output independent of
    // how many moves a drag consists of.
    const char* program = R"(
DIM Win AS Form, Tabs AS TabControl, Top AS Header, Inside AS Label
SUB TabChanged(S AS TabControl)
  PRINT "tab "; S.TabIndex; " "; S.Tab(S.TabIndex)
END SUB
SUB SectionClicked(i, S AS Header)
  PRINT "section click "; i; " "; S.Section(i)
END SUB
SUB SectionResized(i, S AS Header)
  PRINT "section resize "; i
END SUB
SUB SectionTracked(i, w, state, S AS Header)
  IF state <> 1 THEN PRINT "track "; i; " state "; state; " wide "; w > 50
END SUB
Tabs.Parent = Win
Tabs.AddTabs "Alpha", "Beta", "Gamma"
Tabs.OnChange = TabChanged
Tabs.TabIndex = 1
Inside.Parent = Tabs
Inside.Caption = "inside"
Inside.Align = 5
Top.Parent = Win
Top.Top = 200
Top.Width = 300
Top.AddSections "Name", "Size", "Date"
Top.OnSectionClick = SectionClicked
Top.OnSectionResize = SectionResized
Top.OnSectionTrack = SectionTracked
Win.ShowModal
PRINT "label below the tabs: "; Inside.Top > 10
)";
    BasicRun run;
    RunResult r = run.Run(program, {
        [](BasicRun& g) {
            QTabBar* bar = g.Inner<QTabBar>(kClsTabControl, 0);
            QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(2).center());
        },
        [](BasicRun& g) {
            auto* h = g.W<QHeaderView>(kClsHeader, 0);
            // Twenty pixels into the section keeps the press clear of its edge, where it would
            // start a resize instead of a click.
            QTest::mouseClick(h->viewport(), Qt::LeftButton, {}, QPoint(h->sectionViewportPosition(1) + 20, 10));
        },
        [](BasicRun& g) {
            auto* h = g.W<QHeaderView>(kClsHeader, 0);
            QWidget* v = h->viewport();
            // The last pixel of section 0 is within its resize grip, so the press starts a drag of
            // that section's width.
            int edge = h->sectionViewportPosition(0) + h->sectionSize(0) - 1;
            QTest::mousePress(v, Qt::LeftButton, {}, QPoint(edge, 10));
            QTest::mouseMove(v, QPoint(edge + 15, 10));
            QTest::mouseMove(v, QPoint(edge + 30, 10));
            QTest::mouseRelease(v, Qt::LeftButton, {}, QPoint(edge + 30, 10));
        },
        [](BasicRun& g) { g.CloseForm(); },
    });
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.out,
              "tab 2 Gamma\nsection click 1 Size\ntrack 0 state 0 wide -1\ntrack 0 state 2 wide -1\n"
              "section resize 0\nlabel below the tabs: -1\n");
}

TEST(GuiOtherControls, ScrollHandlersSeeTheCodeAndCanMoveTheBar) {
    const char* program = R"(
DIM Win AS Form, Bar AS ScrollBar
SUB Scrolled(code, pos, S AS ScrollBar)
  PRINT "scroll "; code; " to "; pos
  IF code = 1 THEN pos = 42
END SUB
Bar.Parent = Win
Bar.LargeChange = 7
Bar.OnScroll = Scrolled
Win.ShowModal
PRINT "position "; Bar.Position
)";
    BasicRun run;
    RunResult r = run.Run(program, {
        [](BasicRun& g) { g.W<QScrollBar>(kClsScrollBar, 0)->triggerAction(QAbstractSlider::SliderSingleStepAdd); },
        [](BasicRun& g) { g.W<QScrollBar>(kClsScrollBar, 0)->triggerAction(QAbstractSlider::SliderPageStepAdd); },
        [](BasicRun& g) { g.W<QScrollBar>(kClsScrollBar, 0)->triggerAction(QAbstractSlider::SliderToMaximum); },
        [](BasicRun& g) { g.CloseForm(); },
    });
    EXPECT_EQ(r.exitCode, 0) << r.err;
    // The single step moves 0 to 1, and the handler turns that into 42 by assigning `pos`. The
    // page step then adds LargeChange, 42 + 7 = 49, which shows that the assigned position took
    // effect; the last action goes to the maximum, 100.
    EXPECT_EQ(r.out, "scroll 1 to 1\nscroll 3 to 49\nscroll 7 to 100\nposition 100\n");
}

TEST(GuiOtherControls, GroupedFlatButtonsStayDownOneAtATime) {
    // GroupIndex 1 ties the three array buttons together. Plain has no group, so its Down = 1 has
    // no effect and reads back 0. B(3) starts down and has to come up when the first button is
    // clicked.
    const char* program = R"(
DIM Win AS Form, B(1 TO 3) AS FlatButton, Plain AS FlatButton, Oval AS OvalButton
DIM i AS LONG
SUB Clicked(S AS FlatButton)
  DIM i AS LONG
  PRINT "click "; S.Caption; ", down:";
  FOR i = 1 TO 3
    PRINT " "; B(i).Down;
  NEXT
  PRINT
  IF S.Caption = "plain" THEN B(1).AllowAllUp = 1
END SUB
SUB OvalClicked(S AS OvalButton)
  PRINT "oval click"
END SUB
FOR i = 1 TO 3
  B(i).Parent = Win
  B(i).Left = 30 * i
  B(i).Caption = CHR$(48 + i)
  B(i).GroupIndex = 1
  B(i).OnClick = Clicked
NEXT
Plain.Parent = Win
Plain.Top = 40
Plain.Caption = "plain"
Plain.OnClick = Clicked
Plain.Down = 1
PRINT "ungrouped down: "; Plain.Down
B(3).Down = 1
Oval.Parent = Win
Oval.Top = 80
Oval.Width = 60
Oval.Height = 40
Oval.OnClick = OvalClicked
Win.ShowModal
)";
    BasicRun run;
    // The array's buttons are numbered from 51, while Plain is button 0, so click(0) presses B(1).
    // `n` is captured by value because the step runs after this function has returned.
    auto click = [](int n) {
        return [n](BasicRun& g) { QTest::mouseClick(g.Widget(kClsFlatButton, 51 + n), Qt::LeftButton); };
    };
    RunResult r = run.Run(program, {
        click(0), click(1), click(1),
        // The plain button gives the group AllowAllUp: the down button comes up.
        [](BasicRun& g) { QTest::mouseClick(g.Widget(kClsFlatButton, 0), Qt::LeftButton); },
        click(1),
        // The corner of an oval button's box is outside the oval.
        [](BasicRun& g) { QTest::mouseClick(g.Widget(kClsOvalButton, 0), Qt::LeftButton, {}, QPoint(1, 1)); },
        [](BasicRun& g) { QTest::mouseClick(g.Widget(kClsOvalButton, 0), Qt::LeftButton); },
        [](BasicRun& g) { g.CloseForm(); },
    });
    EXPECT_EQ(r.exitCode, 0) << r.err;
    // The second click on button 2 leaves it down, since the group does not yet allow all up.
    // Plain's handler prints before it sets AllowAllUp on B(1), and the next click on button 2
    // then raises it, so the setting reaches the other buttons of the group. Of the two clicks on
    // the oval only the centre one counts.
    EXPECT_EQ(r.out,
              "ungrouped down: 0\nclick 1, down: 1 0 0\nclick 2, down: 0 1 0\nclick 2, down: 0 1 0\n"
              "click plain, down: 0 1 0\nclick 2, down: 0 0 0\noval click\n");
}

TEST(GuiOtherControls, OwnerDrawnItemsAndSectionsAreMeasuredAndDrawnByTheProgram) {
    // The draw handlers store what they are given instead of printing it, because the number of
    // repaints is not fixed. Measure returns the height through `h`: 20, 30 and 40 for the three
    // items. Sections take the colours in reverse, colours(2 - i), so section 0 is blue and
    // section 1 green.
    const char* program = R"(
DIM Win AS Form, L AS ListBox, Top AS Header
DIM tops(0 TO 2), bottoms(0 TO 2), states(0 TO 2), colours(0 TO 2), measured AS LONG, i AS LONG
DIM sectionLeft(0 TO 1), sectionPressed(0 TO 1)
SUB Measure(i, h, S AS ListBox)
  measured = measured + 1
  h = 20 + 10 * i
END SUB
SUB DrawItem(i, state, R AS Rect, S AS ListBox)
  tops(i) = R.Top
  bottoms(i) = R.Bottom
  states(i) = state
  S.FillRect R.Left, R.Top, R.Right, R.Bottom, colours(i)
END SUB
SUB DrawSection(i, pressed, R AS Rect, S AS Header)
  sectionLeft(i) = R.Left
  sectionPressed(i) = pressed
  S.FillRect R.Left, R.Top, R.Right, R.Bottom, colours(2 - i)
END SUB
colours(0) = 255
colours(1) = 65280
colours(2) = 16711680
L.Parent = Win
L.Height = 150
L.Style = 2
L.OnMeasureItem = Measure
L.OnDrawItem = DrawItem
L.AddItems "a", "b", "c"
L.ItemIndex = 1
Top.Parent = Win
Top.Top = 160
Top.AddSections "one", "two"
Top.OnDrawSection = DrawSection
Win.ShowModal
FOR i = 0 TO 2
  PRINT "item "; i; ": "; tops(i); " to "; bottoms(i); ", state "; states(i)
NEXT
PRINT "measured "; measured; " times"
PRINT "sections at "; sectionLeft(0); " and "; sectionLeft(1); ", pressed "; sectionPressed(0); sectionPressed(1)
)";
    BasicRun run;
    QImage items, sections;
    // The empty first step leaves the form 15 ms more to show and paint before the next one takes
    // the pictures.
    RunResult r = run.Run(program, {
        [](BasicRun&) {},
        [&](BasicRun& g) {
            items = g.W<QListWidget>(kClsListBox, 0)->viewport()->grab().toImage();
            sections = g.W<QHeaderView>(kClsHeader, 0)->viewport()->grab().toImage();
            g.CloseForm();
        },
    });
    EXPECT_EQ(r.exitCode, 0) << r.err;
    // Heights of 20, 30 and 40 add up to the edges 0, 20, 50 and 90. The count of 3 means one
    // measurement per item, however often it is painted.
    EXPECT_EQ(r.out,
              "item 0: 0 to 20, state 1\nitem 1: 20 to 50, state 0\nitem 2: 50 to 90, state 1\n"
              "measured 3 times\nsections at 0 and 50, pressed 00\n");
    ASSERT_FALSE(items.isNull());
    // On a scaled screen the grab has more pixels than the widget has units; with a ratio of 2,
    // the point 10,35 is read at 20,70.
    const double ratio = items.devicePixelRatio();
    auto at = [ratio](const QImage& image, int x, int y) { return QColor(image.pixel(int(x * ratio), int(y * ratio))); };
    // The program's 255, 65280 and 16711680 are red, green and blue, as red is the low byte. The
    // three points fall inside the bands 0 to 20, 20 to 50 and 50 to 90.
    EXPECT_EQ(at(items, 10, 10), QColor(255, 0, 0));
    EXPECT_EQ(at(items, 10, 35), QColor(0, 255, 0));
    EXPECT_EQ(at(items, 10, 70), QColor(0, 0, 255));
    EXPECT_EQ(at(sections, 10, 5), QColor(0, 0, 255));
    EXPECT_EQ(at(sections, 60, 5), QColor(0, 255, 0));
}

TEST(GuiOtherControls, DraggingASplitterSizesTheControlBesideItWithinMinSize) {
    // `room` records the joint width before the form opens; a drag may shift width between the
    // panels but must keep that sum.
    const char* program = R"(
DIM Win AS Form, Side AS Panel, Split AS Splitter, Rest AS Panel
DIM room
SUB Moved(S AS Splitter)
  PRINT "moved: side "; Side.Width; ", rest "; Rest.Width; ", same room "; Side.Width + Rest.Width = room
END SUB
Win.ClientWidth = 400
Side.Parent = Win
Side.Align = 3
Side.Width = 100
Split.Parent = Win
Split.Align = 3
Split.MinSize = 40
Split.OnMoved = Moved
Rest.Parent = Win
Rest.Align = 5
room = Side.Width + Rest.Width
Win.ShowModal
)";
    // Positions are relative to the splitter itself, so the same step works wherever an earlier
    // drag has left it.
    auto drag = [](int by) {
        return [by](BasicRun& g) {
            QWidget* w = g.Widget(kClsSplitter, 0);
            QTest::mousePress(w, Qt::LeftButton, {}, QPoint(1, 10));
            QTest::mouseMove(w, QPoint(1 + by, 10));
            QTest::mouseRelease(w, Qt::LeftButton, {}, QPoint(1 + by, 10));
        };
    };
    BasicRun run;
    RunResult r = run.Run(program, {drag(30), drag(-500), drag(1000), [](BasicRun& g) { g.CloseForm(); }});
    // The side panel grows by the drag, then stops at MinSize; the rest of
    // the form keeps MinSize too.
    ASSERT_EQ(r.exitCode, 0) << r.err;
    std::vector<std::string> lines;
    for (size_t at = 0, nl; (nl = r.out.find('\n', at)) != std::string::npos; at = nl + 1)
        lines.push_back(r.out.substr(at, nl - at));
    // Fatal on failure, because lines[0] to lines[2] are indexed below; the three drags must give
    // one Moved event each.
    ASSERT_EQ(lines.size(), 3u) << r.out;
    // rfind at position 0 tests for a prefix. The rest width is left open here because it also
    // depends on the splitter's own thickness.
    EXPECT_EQ(lines[0].rfind("moved: side 130, rest ", 0), 0u) << lines[0];
    EXPECT_EQ(lines[1].rfind("moved: side 40, rest ", 0), 0u) << lines[1];
    EXPECT_NE(lines[2].find(", rest 40, "), std::string::npos) << lines[2];
    for (const std::string& line : lines) EXPECT_NE(line.find("same room -1"), std::string::npos) << line;
}

} // namespace
} // namespace tarn::objtest
