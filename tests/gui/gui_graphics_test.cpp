// Drawing in windows: paint boxes redrawn by their OnPaint handler, their
// mouse events, the form's canvas, window shapes from a bitmap and the icon
// register. The programs are written in the language and compiled here.
#include "gui_support.h"

#include "tools/tarnc/compiler.h"

#include <QBitmap>
#include <QBuffer>
#include <QIcon>
#include <QImage>
#include <QRegion>
#include <QTest>

#include <filesystem>

namespace tarn::objtest {
namespace {

// Compiles a program and runs it with the window layer; `setup` schedules
// what the user does once the program waits.
RunResult RunSource(GuiRun& run, const std::string& source, const std::function<void(GuiRun&)>& setup) {
    // A compile failure is reported with the compiler's own messages and ends here with an empty
    // result, so the runtime is not started.
    tarnc::CompileResult c = tarnc::Compile(source, "graphics.bas");
    EXPECT_TRUE(c.ok()) << c.errors;
    if (!c.ok()) return {};
    return test::RunImage(c.image, {}, [&](Runtime& r) {
        run.rt = &r;
        auto p = std::make_unique<QtPlatform>(r);
        // The raw pointer is taken before the move below, because ownership of the platform then
        // passes to the object layer while the test still reaches it through `run`.
        run.platform = p.get();
        run.platform->SetUnattended(false);
        Objects(r).InstallPlatform(std::move(p));
        // Setup comes last so that it can use both `run.rt` and the installed platform; an empty
        // function is allowed.
        if (setup) setup(run);
    });
}

std::string TempPath(const std::string& name) {
    return (std::filesystem::temp_directory_path() / ("tarn_gui_graphics_" + name)).string();
}

// Grabbing renders the widget on the spot, so for a paint box this call also runs its OnPaint
// handler. The mask drops the alpha byte, leaving 0xRRGGBB to compare with.
QRgb At(QWidget* w, int x, int y) { return w->grab().toImage().pixel(x, y) & 0xFFFFFF; }

TEST(GuiGraphics, APaintBoxIsRedrawnByItsOnPaintHandlerAndReportsTheMouse) {
    const std::string source = R"(
DIM F AS Form, Box AS PaintBox, paints AS LONG
SUB Painted(Sender AS PaintBox)
  paints = paints + 1
  Sender.FillRect 0, 0, Sender.Width, Sender.Height, RGB(0, 0, 255)
  Sender.FrameRect 0, 0, Sender.Width, Sender.Height, RGB(255, 0, 0)
  PRINT "paint "; Sender.Width; "x"; Sender.Height
END SUB
SUB Down(b AS LONG, x AS LONG, y AS LONG, shift AS LONG, Sender AS PaintBox)
  PRINT "down "; b; " at "; x; ","; y; " shift "; shift
END SUB
SUB Clicked(Sender AS PaintBox)
  PRINT "click"
END SUB
SUB Twice(Sender AS PaintBox)
  PRINT "double click"
END SUB
F.Width = 300
F.Height = 200
Box.Parent = F
Box.Left = 10
Box.Top = 20
Box.Width = 50
Box.Height = 40
Box.OnPaint = Painted
Box.OnMouseDown = Down
Box.OnClick = Clicked
Box.OnDblClick = Twice
F.ShowModal
PRINT "painted: "; paints > 0
)";
    GuiRun run;
    QRgb inside = 0, edge = 0, grownEdge = 0, drawnOutside = 0;
    RunResult r = RunSource(run, source, [&](GuiRun& g) {
        // The step runs while ShowModal waits, so it has to close the form itself: otherwise the
        // program would not reach its last PRINT.
        GuiRun::Later(50, [&] {
            QWidget* box = g.Widget(kClsPaintBox, 0);
            inside = At(box, 25, 20);
            edge = At(box, 0, 0);
            // The grab after the resize reads the last pixel of the new 80 x 60 box. It is red
            // only if the handler used the new Width and Height; with the old size the frame would
            // end at 49,39.
            box->resize(80, 60);
            grownEdge = At(box, 79, 59);
            QTest::mouseClick(box, Qt::LeftButton, Qt::ShiftModifier, QPoint(5, 7));
            QTest::mouseDClick(box, Qt::LeftButton, Qt::NoModifier, QPoint(6, 8));
            drawnOutside = At(box, 40, 30);
            g.Widget(kClsForm, 0)->close();
        });
    });
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(inside, 0x0000FFu);
    EXPECT_EQ(edge, 0xFF0000u);
    EXPECT_EQ(grownEdge, 0xFF0000u);  // redrawn at the new size by the handler
    EXPECT_EQ(drawnOutside, 0x0000FFu);
    // The output is searched rather than compared whole, because grabs and resizes add paint lines
    // and their number is not fixed.
    EXPECT_NE(r.out.find("paint 50x40\n"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("paint 80x60\n"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("down 0 at 5,7 shift 256\nclick\n"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("down 0 at 6,8 shift 0\ndouble click\n"), std::string::npos) << r.out;
    // -1 is how the language prints a true comparison, here `paints > 0`.
    EXPECT_NE(r.out.find("painted: -1\n"), std::string::npos) << r.out;
}

TEST(GuiGraphics, TheFormCanvasDrawsInItsOnPaintHandlerAndReadsPixels) {
    const std::string source = R"(
DIM F AS Form
SUB Painted(Sender AS Form)
  Sender.FillRect 0, 0, 40, 30, RGB(0, 128, 0)
  Sender.Line 0, 0, 39, 29, RGB(255, 255, 0)
  PRINT "pixel "; HEX$(Sender.Pixel(20, 10)); " copy mode "; HEX$(Sender.CopyMode)
END SUB
F.Width = 200
F.Height = 150
F.OnPaint = Painted
F.ShowModal
)";
    GuiRun run;
    QRgb fill = 0, line = 0, outside = 0, background = 0;
    RunResult r = RunSource(run, source, [&](GuiRun& g) {
        GuiRun::Later(50, [&] {
            QWidget* form = g.Widget(kClsForm, 0);
            QImage shot = form->grab().toImage();
            // On the line from 0,0 to 39,29 the column x = 20 lies near y = 15, so the point 20,10
            // shows the plain fill.
            fill = shot.pixel(20, 10) & 0xFFFFFF;
            line = shot.pixel(39, 29) & 0xFFFFFF;
            outside = shot.pixel(100, 100) & 0xFFFFFF;
            background = form->palette().color(QPalette::Window).rgb() & 0xFFFFFF;
            form->close();
        });
    });
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(fill, 0x008000u);
    EXPECT_EQ(line, 0xFFFF00u);  // the end point is drawn too
    EXPECT_EQ(outside, background);
    EXPECT_NE(r.out.find("pixel 00008000 copy mode 00CC0020\n"), std::string::npos) << r.out;
}

TEST(GuiGraphics, AFormTakesItsShapeFromTheRunsOfABitmap) {
    const std::string file = TempPath("shape.bmp");
    // FillRect leaves out its right and bottom edges, so 5, 5, 15, 15 covers pixels 5 to 14 each
    // way. The lone red pixel at 29,0 shows that a colour other than black is kept too. The path
    // is spliced in twice, for saving and for loading.
    const std::string source = R"(
DIM F AS Form, B AS Bitmap
B.Width = 30
B.Height = 30
B.FillRect 5, 5, 15, 15, 0
B.Pixel(29, 0) = RGB(255, 0, 0)
B.SaveToFile ")" + file + R"("
F.Width = 100
F.Height = 100
F.ShapeFromBitmap ")" + file + R"(", RGB(255, 255, 255)
F.ShowModal
)";
    GuiRun run;
    QRegion region;
    RunResult r = RunSource(run, source, [&](GuiRun& g) {
        GuiRun::Later(50, [&] {
            region = g.Widget(kClsForm, 0)->mask();
            g.Widget(kClsForm, 0)->close();
        });
    });
    EXPECT_EQ(r.exitCode, 0) << r.err;
    // The 10 x 10 square and the single red pixel, nothing of the white.
    EXPECT_EQ(region.boundingRect(), QRect(5, 0, 25, 15));
    EXPECT_TRUE(region.contains(QRect(5, 5, 10, 10)));
    EXPECT_TRUE(region.contains(QPoint(29, 0)));
    // Points one pixel outside the shape: left and right of the square, beside the red pixel and
    // below the square.
    EXPECT_FALSE(region.contains(QPoint(4, 5)));
    EXPECT_FALSE(region.contains(QPoint(15, 5)));
    EXPECT_FALSE(region.contains(QPoint(28, 0)));
    EXPECT_FALSE(region.contains(QPoint(10, 15)));
    std::filesystem::remove(file);
}

TEST(GuiGraphics, TheIconRegisterRefersToAFormsIconAndChangesIt) {
    const std::string red = TempPath("red.png"), blue = TempPath("blue.png");
    // The reads of Icon matter for their effect, not for the value put into `n`: each points the
    // register at that object's icon. F.Icon = 0 follows a read of the image's icon, and the later
    // AddIconFile loads blue into the form's icon as well as adding a list entry.
    const std::string source = R"(
DIM F AS Form, Img AS Image, B AS Bitmap, L AS ImageList, n AS LONG
B.Width = 16
B.Height = 16
B.FillRect 0, 0, 16, 16, RGB(255, 0, 0)
B.SaveToFile ")" + red + R"("
B.FillRect 0, 0, 16, 16, RGB(0, 0, 255)
B.SaveToFile ")" + blue + R"("
Img.Icon = ")" + red + R"("
n = Img.Icon
F.Icon = 0
PRINT "image icon drawn: "; HEX$(Img.Pixel(8, 8))
' The register now refers to the form's icon: loading into it changes the form.
n = F.Icon
L.AddIconFile ")" + blue + R"("
PRINT "list count: "; L.Count
F.ShowModal
)";
    GuiRun run;
    QRgb iconColour = 0;
    RunResult r = RunSource(run, source, [&](GuiRun& g) {
        GuiRun::Later(50, [&] {
            QWidget* form = g.Widget(kClsForm, 0);
            iconColour = form->windowIcon().pixmap(16, 16).toImage().pixel(8, 8) & 0xFFFFFF;
            form->close();
        });
    });
    EXPECT_EQ(r.exitCode, 0) << r.err;
    // Program colours keep red in the low byte, while QRgb keeps blue there. The printed 000000FF
    // is therefore red, and the 0x0000FF of the next check is blue.
    EXPECT_EQ(r.out, "image icon drawn: 000000FF\nlist count: 1\n");
    EXPECT_EQ(iconColour, 0x0000FFu);
    std::filesystem::remove(red);
    std::filesystem::remove(blue);
}

TEST(GuiGraphics, TheRectanglesTheEngineFillsAreTheOnesProgramsRead) {
    const std::string source = R"(
DIM R AS Rect, Own AS Rect
Own.Left = 7
PRINT R.Left; " "; R.Top; " "; R.Right; " "; R.Bottom; " "; Own.Left
)";
    // Owner-draw events put their rectangle into the object layer's table
    // (number 50); a program reads the same table through its Rect objects.
    GuiRun run;
    // The rectangle is set directly in setup, without Later, because this program opens no window
    // and does not wait for a delayed step.
    RunResult r = RunSource(run, source, [&](GuiRun& g) { Objects(*g.rt).SetRect(0, 3, 4, 30, 40); });
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.out, "3 4 30 40 7\n");
}

// Pictures from embedded resource blocks: a bitmap, a button's glyph, an
// image list entry and a window shape (the picture operand's resource form).
TEST(GuiGraphics, PicturesComeFromEmbeddedResourceBlocks) {
    // One red pixel at 1,2 on white lets the same picture serve the pixel reads, the mask colour
    // and the window shape.
    QImage picture(4, 4, QImage::Format_RGB32);
    picture.fill(Qt::white);
    picture.setPixel(1, 2, qRgb(255, 0, 0));
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    picture.save(&buffer, "PNG");

    iw::ImageWriter w;
    // The first block added gets number 0, which is the resource number in the operands below.
    w.AddResource(std::vector<uint8_t>(png.begin(), png.end()));
    CodeStream& m = w.Main();
    DimObject(m, kClsBitmap, 1);
    DimObject(m, kClsImageList, 0);
    DimObject(m, kClsForm, 0);
    Stmt(m, kClsBitmap, 0, 22);  // LoadResource 0
    m.U8(0);
    auto pixel = [&](int16_t bitmap, double x, double y) {
        Print(m, [&](CodeStream& e) {
            Prop(e, kClsBitmap, bitmap, 10);
            Num(e, x);
            Num(e, y);
        });
    };
    PrintProp(m, kClsBitmap, 0, 1);  // Width
    pixel(0, 1, 2);
    SetN(m, kClsImageList, 0, 4, 4);  // Height
    SetN(m, kClsImageList, 0, 5, 4);  // Width
    Stmt(m, kClsImageList, 0, 9);     // add resource 0 with mask colour white
    m.U8(0);
    m.U8(0);
    m.U8(0);
    Num(m, 0xFFFFFF);
    m.U8(0);
    PrintProp(m, kClsImageList, 0, 2);  // Count
    Stmt(m, kClsForm, 0, 70);           // ShapeFromBitmap: resource 0, white clear
    m.U8(18);
    m.U8(0);
    Num(m, 0xFFFFFF);
    // Lets the callback scheduled with Later(0) run while the form has its shape, before the error
    // below ends the program.
    m.Sub(kSubProcessEvents);  // the test looks at the shape meanwhile
    Stmt(m, kClsBitmap, 1, 21);  // Assign 0: the shared bitmap, loaded by the shape
    Num(m, 0);
    pixel(1, 1, 2);
    Stmt(m, kClsBitmap, 0, 22);  // a resource block that does not exist
    m.U8(3);
    PrintText(m, "not reached");

    GuiRun run;
    QRegion shape;
    RunResult r = run.Run(w, [&](GuiRun& g) {
        GuiRun::Later(0, [&] { shape = g.Widget(kClsForm, 0)->mask(); });
    });
    EXPECT_EQ(r.exitCode, 1);
    // In order: the width, the red pixel as 255, the list's count and the same pixel read from
    // bitmap 1. The second 255 shows that the picture was still in bitmap 0 after the shape was
    // set.
    EXPECT_EQ(r.out, "4\n255\n1\n255\n");
    EXPECT_NE(r.err.find("There is no resource block 3"), std::string::npos) << r.err;
    EXPECT_EQ(shape, QRegion(1, 2, 1, 1));
}

} // namespace
} // namespace tarn::objtest
