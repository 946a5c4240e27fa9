/*
 * Draws on the pictures and widgets of the program's objects, and loads, saves and hands round the
 * pictures they use. Canvas::Apply and Canvas::Read turn properties into drawing and answer false
 * for those they do not handle. Shapes, text and pictures go through Canvas::Paint, which opens a
 * painter and then reports CanvasChanged; FloodFill and raster copies write to the QImage and
 * report it themselves. GraphicRegisters remembers the current graphic source, and GraphicOf
 * resolves a value through it. PaintBuffer keeps the drawing of a widget between paints. Colours
 * travel as integers with red in the lowest byte.
 */
#include "engine/objects/qt/canvas.h"

#include "engine/errors.h"
#include "engine/objects/object_layer.h"
#include "engine/runtime.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QFontMetrics>
#include <QImageReader>
#include <QPainter>
#include <QWidget>

#include <cmath>
#include <vector>

namespace tarn {

namespace {

// Pictures are kept as 32-bit RGB; pictures with see-through parts (paint
// boxes, transparent bitmaps) as premultiplied ARGB.
QImage Opaque(const QImage& image) {
    return image.format() == QImage::Format_RGB32 ? image : image.convertToFormat(QImage::Format_RGB32);
}

// Left, top, right and bottom in any order, as the rectangle they span
// (right and bottom edges outside).
QRect Spanned(int x1, int y1, int x2, int y2) {
    // QRect counts both corner points as inside, hence the -1. Corners (10, 2) and (4, 8) give
    // columns 4 to 9 and rows 2 to 7. Equal coordinates give a width or height of 0, which callers
    // test with isEmpty.
    return QRect(QPoint(std::min(x1, x2), std::min(y1, y2)), QPoint(std::max(x1, x2) - 1, std::max(y1, y2) - 1));
}

QRect Spanned(const RectValue& r) { return Spanned(r.left, r.top, r.right, r.bottom); }

// The outline rectangle QPainter strokes so that a one-pixel pen covers
// exactly the pixels of `r`.
QRect Outline(const QRect& r) { return QRect(r.x(), r.y(), r.width() - 1, r.height() - 1); }

// One of the 256 ternary raster operations over pattern, source and
// destination (24 bits each): bit k of the code's third byte is the result
// for the inputs whose pattern, source and destination bits spell k.
uint32_t RasterOp(uint8_t op, uint32_t pattern, uint32_t source, uint32_t dest) {
    uint32_t result = 0;
    // Code 0xCC has bits 2, 3, 6 and 7 set, exactly the k whose source bit is 1, so its result is
    // the source. Code 0x66 has bits 1, 2, 5 and 6, which gives source XOR destination.
    for (int k = 0; k < 8; ++k) {
        if (!(op >> k & 1)) continue;
        uint32_t p = k & 4 ? pattern : ~pattern;
        uint32_t s = k & 2 ? source : ~source;
        uint32_t d = k & 1 ? dest : ~dest;
        result |= p & s & d;
    }
    // The inversions above also set the upper eight bits, which are not part of a colour.
    return result & 0xFFFFFF;
}

// Lays a premultiplied pixel over an opaque backdrop. With alpha 128, a channel of 64 over 200
// gives 64 + 200 * 127 / 255 = 163.
QRgb Composed(QRgb pixel, QRgb backdrop) {
    int a = qAlpha(pixel);
    if (a == 255) return pixel;
    if (a == 0) return backdrop | 0xFF000000;
    // Premultiplied: the pixel's channels already carry their share.
    auto mix = [a](int over, int under) { return std::min(255, over + under * (255 - a) / 255); };
    return qRgb(mix(qRed(pixel), qRed(backdrop)), mix(qGreen(pixel), qGreen(backdrop)),
                mix(qBlue(pixel), qBlue(backdrop)));
}

} // namespace

// Red 255, green 128, blue 0 gives 255 + 128 * 256 = 33023. Alpha is dropped, so the result is
// never negative and -1 stays free for other meanings.
int32_t ColourValue(QColor c) { return int32_t(c.red() | c.green() << 8 | c.blue() << 16); }

// ---- pictures from files, resources and streams ----

QImage LoadPicture(const std::string& file) {
    QString name = ToQt(file);
    // Tested before reading, so that a missing file and an undecodable one raise different kinds
    // of error.
    if (!QFileInfo(name).isFile())
        ThrowError(ErrorKind::InputOutput, "Cannot open file \"" + file + "\". No such file or directory");
    QImageReader reader(name);
    // A PNG file named with a .bmp ending still loads.
    reader.setDecideFormatFromContent(true);
    QImage image = reader.read();
    if (image.isNull()) ThrowError(ErrorKind::Platform, "Bitmap image is not valid (" + file + ")");
    return Opaque(image);
}

void SavePicture(const QImage& image, const std::string& file) {
    // The file name's extension picks the format; anything else is a BMP.
    QString name = ToQt(file);
    // Lower case makes "A.JPG" and "a.jpg" alike. An extension without a case below, such as gif,
    // gets BMP content under its own name.
    QString ext = QFileInfo(name).suffix().toLower();
    const char* format = ext == "png" ? "PNG" : (ext == "jpg" || ext == "jpeg") ? "JPG" : "BMP";
    QImage out = image.isNull() ? QImage(0, 0, QImage::Format_RGB32) : image;
    QFile f(name);
    // JPEG at quality 90: sharp edges of drawings stay recognisable.
    int quality = format[0] == 'J' ? 90 : -1;
    // Opening for writing empties an existing file. A null picture skips the save and leaves a
    // file of zero length; a failed open skips it too and goes to the error.
    if (!f.open(QIODevice::WriteOnly) || (!out.isNull() && !out.save(&f, format, quality)))
        ThrowError(ErrorKind::InputOutput, "Cannot create file \"" + file + "\". " + FromQt(f.errorString()));
}

QImage ResourcePicture(Runtime& rt, uint8_t k) {
    QImage image = ResourcePixmap(rt, k).toImage();
    if (image.isNull()) ThrowError(ErrorKind::Platform, "Bitmap image is not valid (resource " + std::to_string(k) + ")");
    return Opaque(image);
}

QIcon LoadIconFile(const std::string& file) {
    QString name = ToQt(file);
    if (!QFileInfo(name).isFile())
        ThrowError(ErrorKind::InputOutput, "Cannot open file \"" + file + "\". No such file or directory");
    QIcon icon(name);
    // QIcon reports no failure of its own. An icon without sizes gets a second chance with the
    // image reader, and only when both find nothing is the file refused.
    if (icon.availableSizes().isEmpty() && QImageReader(name).read().isNull())
        ThrowError(ErrorKind::Platform, "Invalid icon (" + file + ")");
    return icon;
}

// Returns a copy; the caller's image is unchanged, since scanLine detaches shared pixels before
// they are written.
QImage WithTransparentColour(const QImage& image, int32_t transparent) {
    QImage out = image.convertToFormat(QImage::Format_ARGB32);
    // The alpha byte is masked off here and in the comparison below, so only the colour decides. A
    // matching pixel becomes 0, fully transparent.
    QRgb key = ColorFrom(transparent).rgb() & 0xFFFFFF;
    for (int y = 0; y < out.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(out.scanLine(y));
        for (int x = 0; x < out.width(); ++x)
            if ((line[x] & 0xFFFFFF) == key) line[x] = 0;
    }
    return out;
}

// ---- registers ----

GraphicRegisters::GraphicRegisters() : shared(std::make_shared<Picture>()), icon(std::make_shared<IconPicture>()) {}

// The pointer is shared, not the pixels copied, so a later write to the shared bitmap reaches the
// control. sharedOwned is false because the control made the picture.
void GraphicRegisters::ReferTo(std::shared_ptr<Picture> glyph, uint8_t cls) {
    shared = std::move(glyph);
    sharedOwned = false;
    sourceClass = cls;
}

void GraphicRegisters::ReplaceShared(QImage image, uint8_t cls) {
    // The previous bitmap goes when the engine made it; a glyph stays with
    // its control.
    shared = std::make_shared<Picture>();
    shared->image = std::move(image);
    sharedOwned = true;
    sourceClass = cls;
}

// Bitmaps and images are looked up by number at each use, which gives their picture as it is now.
// If the lookup finds no picture source, the result is a null image. Any other class means the
// shared bitmap.
QImage GraphicRegisters::Source(Runtime& rt) {
    if (sourceClass == kClsBitmap || sourceClass == kClsImage) {
        auto* source = dynamic_cast<PictureSource*>(Objects(rt).Lookup(sourceClass, sourceNumber));
        return source ? source->SourcePicture() : QImage();
    }
    return shared->image;
}

GraphicRegisters& Registers(QtPlatform& platform) { return platform.Graphics(); }

// The number is the object's place in the list of its class, found by address, or -1 if it is not
// listed.
int32_t NumberOf(Runtime& rt, const Component& object) {
    const std::vector<Component*>& list = Objects(rt).Of(object.Class()).list;
    for (size_t i = 0; i < list.size(); ++i)
        if (list[i] == &object) return int32_t(i);
    return -1;
}

// The value of a number is not looked at: any number means the current graphic source.
QImage GraphicOf(Runtime& rt, const Value& v) {
    if (v.isText) return LoadPicture(v.s);
    return Registers(QtPlatform::Of(rt)).Source(rt);
}

// ---- windows that keep no drawing ----

QImage* PaintBuffer::Device() {
    QSize size = widget_->size();
    // A widget without area has nothing to draw on, so the caller gets null.
    if (size.isEmpty()) return nullptr;
    // After a size change the old drawing stays at the top left, and new parts start see-through.
    if (image_.size() != size) {
        QImage grown(size, QImage::Format_ARGB32_Premultiplied);
        grown.fill(Qt::transparent);
        if (!image_.isNull()) {
            QPainter p(&grown);
            p.drawImage(0, 0, image_);
        }
        image_ = grown;
    }
    return &image_;
}

void PaintBuffer::Drawn() {
    // Drawing done by the paint handler must not ask for another paint, or each paint would cause
    // the next.
    if (painting_) return;
    drawnOutside_ = true;
    widget_->update();
}

void PaintBuffer::Paint(QWidget* on, const std::function<void()>& onPaint) {
    // A drawing made outside the handler is shown as it is, for one paint only, as the flag is
    // reset below. Otherwise, or after a size change, the buffer is cleared and the handler draws
    // it anew.
    if (!drawnOutside_ || image_.size() != widget_->size()) {
        // Dropped first, so that Device makes a fresh buffer and does not copy the old drawing
        // into it.
        image_ = QImage();
        if (Device()) image_.fill(Qt::transparent);
        painting_ = true;
        onPaint();
        painting_ = false;
    }
    drawnOutside_ = false;
    if (image_.isNull()) return;
    QPainter p(on);
    p.drawImage(0, 0, image_);
}

// ---- the canvas ----

template <class F>
void Canvas::Paint(F&& draw) {
    QPaintDevice* device = surface_.CanvasDevice();
    // Without a usable device nothing is drawn and CanvasChanged is not reported.
    if (!device || device->width() <= 0 || device->height() <= 0) return;
    {
        // The inner block ends the painter before CanvasChanged runs, so the surface is no longer
        // being painted on when it reacts.
        QPainter painter(device);
        if (!painter.isActive()) return;
        // The pixels are the program's: no smoothing of lines and shapes.
        painter.setRenderHint(QPainter::Antialiasing, false);
        draw(painter);
    }
    surface_.CanvasChanged();
}

// Null when the device is not an image; callers then draw through Paint or do nothing.
QImage* Canvas::Pixels() { return dynamic_cast<QImage*>(surface_.CanvasDevice()); }

QImage Canvas::Snapshot() {
    QImage* image = Pixels();
    if (!image || image->isNull()) return QImage();
    // An RGB32 image is returned sharing its pixels. Others are laid over the backdrop colour, so
    // the result has no see-through parts.
    if (image->format() == QImage::Format_RGB32) return *image;
    QImage out(image->size(), QImage::Format_RGB32);
    out.fill(surface_.CanvasBackdrop());
    QPainter p(&out);
    p.drawImage(0, 0, *image);
    return out;
}

int32_t Canvas::PixelAt(int x, int y) {
    QImage* image = Pixels();
    // -1 marks a point outside the picture, or a surface that is not an image.
    if (!image || !image->valid(x, y)) return -1;
    QRgb c = Composed(image->pixel(x, y), surface_.CanvasBackdrop().rgb());
    return ColourValue(QColor(c));
}

void Canvas::DrawPicture(int x, int y, const QImage& picture) {
    if (!picture.isNull()) Paint([&](QPainter& q) { q.drawImage(x, y, picture); });
}

void Canvas::SetPixel(int x, int y, int32_t colour) {
    QImage* image = Pixels();
    // An image is written directly, without the cost of a painter; other devices take the painter
    // below.
    if (image) {
        if (!image->valid(x, y)) return;
        image->setPixelColor(x, y, ColorFrom(colour));
        surface_.CanvasChanged();
        return;
    }
    Paint([&](QPainter& p) {
        p.setPen(ColorFrom(colour));
        p.drawPoint(x, y);
    });
}

void Canvas::TextOut(int x, int y, const std::string& text, int32_t fg, int32_t bg, const QRect* clip) {
    font_->color = fg;
    // A negative background means none: the text is drawn over what is there, and brushColor_
    // keeps its earlier value. Font colour and brush stay set after the call.
    brushClear_ = bg < 0;
    if (bg >= 0) brushColor_ = bg;
    Paint([&](QPainter& p) {
        QFont font = FontFrom(*font_);
        p.setFont(font);
        // Set before the background is filled, so the clip holds for the background as well as the
        // text.
        if (clip) p.setClipRect(*clip);
        QFontMetrics m(font);
        QString s = ToQt(text);
        if (bg >= 0) p.fillRect(QRect(x, y, m.horizontalAdvance(s), m.height()), ColorFrom(bg));
        p.setPen(ColorFrom(fg));
        // Qt places text by its baseline, while y is the top of the text: y 10 with an ascent of
        // 12 draws at 22.
        p.drawText(x, y + m.ascent(), s);
    });
}

void Canvas::FloodFill(int x, int y, int32_t fill, int32_t surface) {
    QImage* image = Pixels();
    // `surface` is the colour to replace. If the start point has another colour, nothing is
    // filled.
    if (!image || !image->valid(x, y) || PixelAt(x, y) != (surface & 0xFFFFFF)) return;
    const int w = image->width(), h = image->height();
    QColor with = ColorFrom(fill);
    // The colour test alone would not do: when the fill colour equals the old one, filled pixels
    // still match and the loop would not end.
    std::vector<uint8_t> seen(size_t(w) * size_t(h), 0);
    std::vector<QPoint> todo{QPoint(x, y)};
    auto inside = [&](int px, int py) {
        return !seen[size_t(py) * size_t(w) + size_t(px)] && PixelAt(px, py) == (surface & 0xFFFFFF);
    };
    // Scan lines: fill a run, then look above and below it.
    while (!todo.empty()) {
        QPoint at = todo.back();
        todo.pop_back();
        int py = at.y();
        // Another run may have filled this point since it was put on the list.
        if (!inside(at.x(), py)) continue;
        int left = at.x(), right = at.x();
        while (left > 0 && inside(left - 1, py)) --left;
        while (right + 1 < w && inside(right + 1, py)) ++right;
        for (int px = left; px <= right; ++px) {
            seen[size_t(py) * size_t(w) + size_t(px)] = 1;
            image->setPixelColor(px, py, with);
        }
        for (int ny : {py - 1, py + 1}) {
            if (ny < 0 || ny >= h) continue;
            // Only the first pixel of each matching stretch is listed, since its run finds the
            // others. With columns 3 to 9 matching except 5, columns 3 and 6 are added.
            for (int px = left; px <= right; ++px)
                if (inside(px, ny) && (px == left || !inside(px - 1, ny))) todo.emplace_back(px, ny);
        }
    }
    surface_.CanvasChanged();
}

void Canvas::CopyRect(const RectValue& to, Component* source, const RectValue& from) {
    auto* host = dynamic_cast<CanvasHost*>(source);
    if (!host || !to.valid || !from.valid) return;
    QRect src = Spanned(from), dst = Spanned(to);
    if (src.isEmpty() || dst.isEmpty()) return;
    // The source part, sized to the destination (the source's outside is black).
    QImage whole = host->HostCanvas().Snapshot();
    // The part has its own pixels, so copying between overlapping areas of one canvas reads them
    // as they were before the copy.
    QImage part = whole.copy(src);
    // Fast transformation repeats or skips pixels and does not blend them, so no new colours
    // appear.
    if (part.size() != dst.size()) part = part.scaled(dst.size(), Qt::IgnoreAspectRatio, Qt::FastTransformation);
    QImage* image = Pixels();
    // A raster operation has to read the destination. Where that is not an image, the part is
    // simply drawn, whatever the copy mode.
    if (!image || copyMode_ == kSrcCopy) {
        Paint([&](QPainter& p) { p.drawImage(dst.topLeft(), part); });
        return;
    }
    // The operation is the third byte of the mode: 0x660046 gives 0x66.
    const uint8_t op = uint8_t(copyMode_ >> 16);
    const uint32_t pattern = uint32_t(ColourValue(ColorFrom(brushColor_)));
    QRgb backdrop = surface_.CanvasBackdrop().rgb();
    for (int j = 0; j < dst.height(); ++j) {
        for (int i = 0; i < dst.width(); ++i) {
            int x = dst.x() + i, y = dst.y() + j;
            // Pixels off the picture are skipped one by one, so the rest of the part stays in its
            // place.
            if (!image->valid(x, y)) continue;
            QColor s(part.pixel(i, j));
            QColor d(Composed(image->pixel(x, y), backdrop));
            uint32_t r = RasterOp(op, pattern, uint32_t(ColourValue(s)), uint32_t(ColourValue(d)));
            // The colour value has red in the lowest byte and QRgb has blue there, so the channels
            // are put together again.
            image->setPixel(x, y, qRgb(int(r & 0xFF), int(r >> 8 & 0xFF), int(r >> 16 & 0xFF)));
        }
    }
    surface_.CanvasChanged();
}

void Canvas::Rotate(double x, double y, double angle) {
    QImage* image = Pixels();
    if (!image || image->isNull()) return;
    QImage from = Snapshot();
    const int w = from.width(), h = from.height();
    const double c = std::cos(angle * M_PI / 180.0), s = std::sin(angle * M_PI / 180.0);
    QImage turned(w, h, QImage::Format_RGB32);
    for (int j = 0; j < h; ++j) {
        auto* line = reinterpret_cast<QRgb*>(turned.scanLine(j));
        // Works backwards, from each target pixel to its source, so the result has no holes. At 90
        // degrees about (5, 5), pixel (7, 5) takes its colour from (5, 7): positive angles turn
        // the picture counter-clockwise on screen.
        for (int i = 0; i < w; ++i) {
            // Rounded to the nearest whole number, halves to even.
            double u = std::nearbyint(x + c * (i - x) - s * (j - y));
            double v = std::nearbyint(y + s * (i - x) + c * (j - y));
            // Outside the picture (or no number at all, for an angle too
            // large to turn by): the top-left pixel.
            if (!(u >= 0 && v >= 0 && u < w && v < h)) u = v = 0;
            line[i] = from.pixel(int(u), int(v));
        }
    }
    // The shared bitmap is the working area; it may be a control's glyph.
    GraphicRegisters& reg = Registers(platform_);
    // The image is replaced inside the Picture, so a control that shares it gets the turned
    // picture too.
    reg.shared->image = turned;
    reg.shared->Changed();
    Paint([&](QPainter& p) {
        p.setCompositionMode(QPainter::CompositionMode_Source);
        p.drawImage(0, 0, turned);
    });
}

// True means the property belongs to the canvas, even if its operands led to no drawing; false
// passes it back to the owner.
bool Canvas::Apply(Runtime& rt, const PropertyInfo& p, const Operands& ops) {
    auto fill = [&](int32_t colour) { return QColor(ColorFrom(colour)); };
    switch (p.id) {
        case P::TextOut: TextOut(ops.I(0), ops.I(1), ops.S(2), ops.I(3), ops.I(4), nullptr); return true;
        case P::TextRect: {
            if (!ops.rect[0].valid) return true;
            QRect clip = Spanned(ops.rect[0]);
            TextOut(ops.I(0), ops.I(1), ops.S(2), ops.I(3), ops.I(4), &clip);
            return true;
        }
        case P::Line:
            penColor_ = ops.I(4);
            Paint([&](QPainter& q) {
                // A pen of width 0 is one pixel wide in Qt.
                q.setPen(QPen(fill(penColor_), 0));
                q.drawLine(ops.I(0), ops.I(1), ops.I(2), ops.I(3));
                // Makes sure the end point is part of the line, also when both ends are the same.
                q.drawPoint(ops.I(2), ops.I(3));
            });
            return true;
        case P::FloodFill: {
            // The brush colour is changed only for the fill, so a later CopyRect still finds the
            // earlier brush as its pattern.
            int32_t keep = brushColor_;
            brushColor_ = ops.I(2);
            FloodFill(ops.I(0), ops.I(1), ops.I(2), ops.I(3));
            brushColor_ = keep;
            return true;
        }
        case P::Ellipse: {
            penColor_ = ops.I(4);
            brushColor_ = ops.I(5);
            // A fill colour of -1 leaves the inside untouched and draws only the outline.
            bool clear = ops.I(5) == -1;
            QRect r = Spanned(ops.I(0), ops.I(1), ops.I(2), ops.I(3));
            Paint([&](QPainter& q) {
                q.setPen(QPen(fill(penColor_), 0));
                q.setBrush(clear ? QBrush(Qt::NoBrush) : QBrush(fill(brushColor_)));
                // Corners 0 and 10 span pixels 0 to 9. Outline passes a width of 9, because the
                // pen adds a pixel at the right and bottom.
                q.drawEllipse(Outline(r));
            });
            brushClear_ = false;  // the brush is solid again afterwards
            return true;
        }
        case P::FrameRect:
        case P::FillRect: {
            // Stays set after the call, even if the rectangle turns out empty.
            brushColor_ = ops.I(4);
            QRect r = Spanned(ops.I(0), ops.I(1), ops.I(2), ops.I(3));
            if (r.isEmpty()) return true;
            bool frame = p.id == P::FrameRect;
            Paint([&](QPainter& q) {
                QColor c = fill(brushColor_);
                if (!frame) {
                    q.fillRect(r, c);
                    return;
                }
                // The frame is four bars one pixel thick, all inside r; right() and bottom() are
                // the last column and row within it.
                q.fillRect(QRect(r.left(), r.top(), r.width(), 1), c);
                q.fillRect(QRect(r.left(), r.bottom(), r.width(), 1), c);
                q.fillRect(QRect(r.left(), r.top(), 1, r.height()), c);
                q.fillRect(QRect(r.right(), r.top(), 1, r.height()), c);
            });
            return true;
        }
        case P::RoundRect: {
            penColor_ = brushColor_ = ops.I(6);
            QRect r = Spanned(ops.I(0), ops.I(1), ops.I(2), ops.I(3));
            Paint([&](QPainter& q) {
                q.setPen(QPen(fill(penColor_), 0));
                q.setBrush(fill(brushColor_));
                // The operands are the full width and height of the corner ellipse, while Qt wants
                // radii: 10 becomes 5.
                q.drawRoundedRect(Outline(r), ops.I(4) / 2.0, ops.I(5) / 2.0, Qt::AbsoluteSize);
            });
            return true;
        }
        // Halves go to the even number: 2.5 gives 2 and 3.5 gives 4.
        case P::Pset: SetPixel(int(std::nearbyint(ops.N(0))), int(std::nearbyint(ops.N(1))), ops.I(2)); return true;
        case P::Pixel: SetPixel(ops.I(0), ops.I(1), ops.I(2)); return true;
        case P::Draw: {
            DrawPicture(ops.I(0), ops.I(1), GraphicOf(rt, ops.v[2]));
            return true;
        }
        case P::StretchDraw: {
            if (!ops.rect[0].valid) return true;
            QImage g = GraphicOf(rt, ops.v[0]);
            QRect r = Spanned(ops.rect[0]);
            if (!g.isNull() && !r.isEmpty()) Paint([&](QPainter& q) { q.drawImage(r, g); });
            return true;
        }
        case P::CopyRect: CopyRect(ops.rect[0], ops.obj.object, ops.rect[1]); return true;
        case P::Rotate: Rotate(ops.N(0), ops.N(1), ops.N(2)); return true;
        case P::CopyMode: copyMode_ = ops.I(0); return true;
        case P::CanvasFont:
            if (ops.obj.object && ops.obj.cls == kClsFont && ops.obj.object->Font()) {
                *font_ = *ops.obj.object->Font();
                // The font's values are copied, so later changes to the font object do not reach
                // this canvas; its handle is not taken over.
                font_->handle = 0;
            }
            return true;
        default: return false;
    }
}

bool Canvas::Read(Runtime&, const PropertyInfo& p, const Operands& args, ReadResult& out) {
    switch (p.id) {
        case P::Pixel: out.Number(PixelAt(args.I(0), args.I(1))); return true;
        case P::CopyMode: out.Number(copyMode_); return true;
        case P::TextHeight:
        case P::TextWidth: {
            // Measuring needs only the font, so it works without a picture. The height comes from
            // the font alone and is the same for every text.
            QFontMetrics m(FontFrom(*font_));
            QString text = ToQt(args.S(0));
            out.Number(p.id == P::TextWidth ? m.horizontalAdvance(text) : m.height());
            return true;
        }
        default: return false;
    }
}

} // namespace tarn
