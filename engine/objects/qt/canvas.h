// The canvas family: text, lines, shapes, fills, pixels, copy modes, text
// metrics and the drawing of one graphic onto another, written once for
// every class with a drawing surface; and the engine-wide graphic registers
// (the shared bitmap, the icon register and the graphic source register).
//
// How a new host plugs in:
//  1. Class table: list the host's codes in its rows with
//     TARN_CANVAS_ROWS(...) (add RotateRow / CanvasFontRow where it has them).
//  2. The component implements CanvasSurface: CanvasDevice() answers what
//     the operations draw on at that moment (a QImage for pixel-exact work:
//     pixel reads, flood fill, copy modes and Rotate need one; any other
//     QPaintDevice, such as a printer, takes the rest; null when there is
//     nothing to draw on), and CanvasChanged() shows the change.
//  3. It owns a `Canvas canvas_{platform, *this, &font_}` (the FontData the
//     canvas draws text with), derives from CanvasHost if another canvas may
//     copy from it, and starts Apply and Read with
//         if (canvas_.Apply(rt, p, ops)) return;
//         if (canvas_.Read(rt, p, args, out)) return;
//  4. An owner-draw event puts its rectangle in rectangle object 50 with
//     Objects(rt).SetRect(50, ...) before running the handler.
#pragma once

#include "engine/objects/qt/qt_platform.h"

#include <QColor>
#include <QIcon>
#include <QImage>

#include <functional>
#include <map>
#include <memory>

class QPaintDevice;
class QPainter;

namespace tarn {

// A picture that several owners may refer to (a button's glyph, the shared
// bitmap); `changed` lets its owner show a new content.
struct Picture {
    QImage image;
    std::function<void()> changed;
    void Changed() {
        if (changed) changed();
    }
};

// An icon that several owners may refer to (a form's icon, the icon register).
struct IconPicture {
    QIcon icon;
    std::function<void()> changed;
    void Changed() {
        if (changed) changed();
    }
};

class CanvasSurface {
public:
    virtual ~CanvasSurface() = default;
    virtual QPaintDevice* CanvasDevice() = 0;
    virtual void CanvasChanged() {}
    // What shows where the device is transparent.
    virtual QColor CanvasBackdrop() const { return Qt::white; }
};

// The default copy mode: copy the source.
inline constexpr int32_t kSrcCopy = 0x00CC0020;

class Canvas {
public:
    Canvas(QtPlatform& platform, CanvasSurface& surface, FontData* font)
        : platform_(platform), surface_(surface), font_(font) {}

    // A canvas operation of the host's rows: applied (or read) and true;
    // false for every other row.
    bool Apply(Runtime& rt, const PropertyInfo& p, const Operands& ops);
    bool Read(Runtime& rt, const PropertyInfo& p, const Operands& args, ReadResult& out);

    // The picture as it shows (transparent parts over the backdrop).
    QImage Snapshot();
    // The colour 0x00BBGGRR at a pixel, -1 outside the picture.
    int32_t PixelAt(int x, int y);
    // Draws a picture with its top-left corner at (x, y).
    void DrawPicture(int x, int y, const QImage& picture);
    void SetBrushClear(bool clear) { brushClear_ = clear; }
    int32_t CopyMode() const { return copyMode_; }

private:
    template <class F>
    void Paint(F&& draw);
    QImage* Pixels();
    void SetPixel(int x, int y, int32_t colour);
    void TextOut(int x, int y, const std::string& text, int32_t fg, int32_t bg, const QRect* clip);
    void FloodFill(int x, int y, int32_t fill, int32_t surface);
    void CopyRect(const RectValue& to, Component* source, const RectValue& from);
    void Rotate(double x, double y, double angle);
    QImage Graphic(Runtime& rt, const Value& v);

    QtPlatform& platform_;
    CanvasSurface& surface_;
    FontData* font_;
    int32_t penColor_ = 0;
    int32_t brushColor_ = 0xFFFFFF;
    bool brushClear_ = false;
    int32_t copyMode_ = kSrcCopy;
};

// The surface of a window that keeps no drawing (forms, paint boxes): every
// paint starts from an empty picture, which the OnPaint handler draws; what
// the program draws outside a paint shows at once and lasts until the next.
class PaintBuffer {
public:
    explicit PaintBuffer(QWidget* widget) : widget_(widget) {}
    // The picture, sized to the window.
    QImage* Device();
    // After drawing outside a paint: show it.
    void Drawn();
    // From the window's paintEvent: runs `onPaint` on a fresh picture
    // (unless the paint only shows what was drawn outside one) and puts
    // the picture on the window.
    void Paint(QWidget* on, const std::function<void()>& onPaint);

private:
    QWidget* widget_;
    QImage image_;
    bool painting_ = false;
    bool drawnOutside_ = false;
};

// An object whose canvas another canvas can copy from (CopyRect).
class CanvasHost {
public:
    virtual ~CanvasHost() = default;
    virtual Canvas& HostCanvas() = 0;
};

// An object that gives a graphic assignment its picture (bitmaps, images):
// for drawing, with its see-through parts (a transparent bitmap), else as
// it is stored.
class PictureSource {
public:
    virtual ~PictureSource() = default;
    virtual QImage SourcePicture(bool forDrawing) = 0;
};

// The three engine-wide registers.
class GraphicRegisters {
public:
    GraphicRegisters();

    // The shared bitmap, and whether the engine created it (a control's
    // glyph is never released).
    std::shared_ptr<Picture> shared;
    bool sharedOwned = true;
    std::shared_ptr<IconPicture> icon;
    uint8_t sourceClass = 0;
    int32_t sourceNumber = 0;
    // The icons behind the handles that icon reads yielded, for routines
    // that take an icon by its handle (notification-area icons).
    std::map<int32_t, std::weak_ptr<IconPicture>> iconHandles;

    // The shared bitmap refers to a control's glyph.
    void ReferTo(std::shared_ptr<Picture> glyph, uint8_t cls);
    // A new bitmap of the engine's own holds the picture.
    void ReplaceShared(QImage image, uint8_t cls);
    // The graphic a number names: a bitmap, an image's bitmap, or the
    // shared bitmap.
    QImage Source(Runtime& rt, bool forDrawing);
};

GraphicRegisters& Registers(QtPlatform& platform);

// The object number of an object of a list class (its first place in the
// list), for classes that keep Tag at 0; -1 when it is not listed.
int32_t NumberOf(Runtime& rt, const Component& object);

// The graphic a value names: a text is a file to load, a number the
// graphic source register's graphic (for drawing: with its see-through
// parts).
QImage GraphicOf(Runtime& rt, const Value& v, bool forDrawing = false);

// Pictures from files, resources and streams; failures raise the
// platform's errors.
QImage LoadPicture(const std::string& file);
void SavePicture(const QImage& image, const std::string& file);
QImage ResourcePicture(Runtime& rt, uint8_t k);
QIcon LoadIconFile(const std::string& file);

// A picture with every pixel of colour `transparent` (0x00BBGGRR) see-through.
QImage WithTransparentColour(const QImage& image, int32_t transparent);
// The colour 0x00BBGGRR of a Qt colour.
int32_t ColourValue(QColor c);

} // namespace tarn
