// Bitmaps (class 66): off-screen pictures with a canvas, loaded from and
// saved to files, streams and resources. They draw into memory, so they work
// without a display.
#include "engine/errors.h"
#include "engine/objects/files/byte_streams.h"
#include "engine/objects/qt/canvas.h"
#include "engine/objects/qt/controls.h"
#include "engine/runtime.h"

#include <QBuffer>
#include <QPainter>

namespace tarn {

namespace {

// The picture lives in image_, which Take and Resize keep either null or in RGB32 format. width_
// and height_ can be nonzero while image_ is null: that is how one dimension waits for the other.
// A property goes to canvas_ first, then to the switch here, then to Component; canvas_ draws
// straight into image_ through CanvasDevice.
class BitmapComponent : public Component, public CanvasSurface, public CanvasHost, public PictureSource {
public:
    // The canvas holds the address of font_, so font_ is declared before canvas_ and outlives it.
    explicit BitmapComponent(QtPlatform& p)
        : Component(kClsBitmap), platform_(p), handle_(p.NewHandle(this)), canvas_(p, *this, &font_) {}

    // ---- canvas ----
    QPaintDevice* CanvasDevice() override { return image_.isNull() ? nullptr : &image_; }
    Canvas& HostCanvas() override { return canvas_; }
    // With Transparent on, the caller gets a separate copy whose key-coloured pixels have alpha 0;
    // image_ itself stays opaque.
    QImage SourcePicture() override {
        if (!transparent_ || image_.isNull()) return image_;
        return WithTransparentColour(image_, TransparentKey());
    }
    FontData* Font() override { return &font_; }

    void Apply(Runtime& rt, const PropertyInfo& p, const Operands& ops) override {
        // The canvas answers true for the properties it handles, so the switch sees only the rest.
        if (canvas_.Apply(rt, p, ops)) return;
        switch (p.id) {
            // The other dimension comes from the stored field, not from image_. On an empty
            // bitmap, Width 100 calls Resize(100, 0), which remembers 100 without a picture;
            // Height 50 then calls Resize(100, 50) and makes one.
            case P::Width: Resize(ops.I(0), height_); break;
            case P::Height: Resize(width_, ops.I(0)); break;
            case P::CanvasHandle: break;  // the handle is the engine's; a value changes nothing
            case P::Monochrome:
                monochrome_ = ops.I(0) != 0;
                // The pixels are cut to two colours by threshold, then Take turns them back into
                // RGB32 so the canvas can go on drawing. Setting the property to 0 clears only the
                // flag; the lost colours do not come back.
                if (monochrome_ && !image_.isNull())
                    Take(image_.convertToFormat(QImage::Format_Mono, Qt::ThresholdDither));
                break;
            case P::TransparentColor: transparentColour_ = ops.I(0); break;
            case P::TransparentMode: transparentMode_ = uint8_t(ops.I(0)); break;
            case P::Transparent: transparent_ = ops.I(0) != 0; break;
            case P::PixelFormat: pixelFormat_ = uint8_t(ops.I(0)); break;
            case P::LoadFromFile: Take(LoadPicture(ops.S(0))); break;
            case P::SaveToFile: SavePicture(image_, ops.S(0)); break;
            case P::LoadResource: Take(ResourcePicture(rt, ops.byte)); break;
            // A null picture from the source empties this bitmap and sets both dimensions to 0.
            case P::Assign: Take(GraphicOf(rt, ops.v[0])); break;
            case P::LoadFromStream: {
                auto* stream = dynamic_cast<ByteStream*>(ops.obj.object);
                // No object, or one that is not a byte stream, leaves the bitmap as it was.
                if (!stream) break;
                // The picture runs from the stream's position to its end.
                int64_t left = stream->Size() - stream->Position();
                // A position past the end counts as nothing left: size 20 and position 30 give
                // -10, which becomes 0.
                QByteArray bytes(int(std::max<int64_t>(left, 0)), 0);
                // Cut to the count Read reports, so that unread zero bytes do not reach the
                // decoder.
                bytes.resize(int(stream->Read(bytes.data(), size_t(bytes.size()))));
                QImage image;
                if (!image.loadFromData(bytes)) ThrowError(ErrorKind::Platform, "Bitmap image is not valid");
                Take(image.convertToFormat(QImage::Format_RGB32));
                break;
            }
            case P::SaveToStream: {
                auto* stream = dynamic_cast<ByteStream*>(ops.obj.object);
                if (!stream) break;
                QByteArray bytes;
                QBuffer buffer(&bytes);
                buffer.open(QIODevice::WriteOnly);
                // An empty bitmap writes zero bytes to the stream.
                if (!image_.isNull()) image_.save(&buffer, "BMP");
                stream->Write(bytes.constData(), size_t(bytes.size()));
                break;
            }
            default: Component::Apply(rt, p, ops); break;
        }
    }

    void Read(Runtime& rt, const PropertyInfo& p, const Operands& args, ReadResult& out) override {
        if (canvas_.Read(rt, p, args, out)) return;
        switch (p.id) {
            case P::Width: out.Number(width_); break;
            case P::Height: out.Number(height_); break;
            case P::CanvasHandle: out.Number(handle_); break;
            case P::Empty: out.Number(image_.isNull() ? 1 : 0); break;
            case P::Monochrome: out.Number(monochrome_ ? 1 : 0); break;
            // Reads the colour in effect: in mode 0 with a picture this is a pixel's colour, not
            // the value last set.
            case P::TransparentColor: out.Number(TransparentKey()); break;
            case P::TransparentMode: out.Number(transparentMode_); break;
            case P::Transparent: out.Number(transparent_ ? 1 : 0); break;
            case P::PixelFormat: out.Number(pixelFormat_); break;
            case P::Assign: {
                // Graphic assignments now take this bitmap.
                GraphicRegisters& reg = Registers(platform_);
                reg.sourceClass = kClsBitmap;
                // Only the class and the place in its list are recorded, not the pixels.
                // GraphicRegisters::Source looks the object up when the graphic is used, so
                // changes made in between are seen.
                reg.sourceNumber = NumberOf(rt, *this);
                out.Number(0);
                break;
            }
            default: Component::Read(rt, p, args, out); break;
        }
    }

private:
    // Automatic mode takes the colour of the bottom-left pixel.
    int32_t TransparentKey() const {
        // Rows count from the top, so in a picture 5 pixels high this reads (0, 4). Without a
        // picture there is no such pixel and the stored colour is used.
        if (transparentMode_ == 0 && !image_.isNull())
            return ColourValue(QColor(image_.pixel(0, image_.height() - 1)));
        return transparentColour_;
    }
    // Every whole new picture comes in here, which keeps the two size fields in step with image_.
    void Take(QImage image) {
        image_ = image.isNull() ? QImage() : image.convertToFormat(QImage::Format_RGB32);
        width_ = image_.width();
        height_ = image_.height();
    }
    // New parts of a grown bitmap are white; a bitmap with no width or no
    // height keeps the other for later.
    void Resize(int w, int h) {
        w = std::max(w, 0);
        h = std::max(h, 0);
        width_ = w;
        height_ = h;
        // This test follows the assignments because the fields may differ from the size of image_.
        // A null image counts as 0 by 0.
        if (w == image_.width() && h == image_.height()) return;
        if (w == 0 || h == 0) {
            // The pixels are dropped here, so going to width 0 and back gives a white picture.
            image_ = QImage();
            return;
        }
        QImage grown(w, h, QImage::Format_RGB32);
        grown.fill(Qt::white);
        if (!image_.isNull()) {
            // The old picture keeps its scale and its top-left corner; a smaller size cuts it off
            // at the right and bottom. The painter ends with this block, before grown is handed to
            // image_.
            QPainter p(&grown);
            p.drawImage(0, 0, image_);
        }
        image_ = grown;
    }

    QtPlatform& platform_;
    int32_t handle_;
    QImage image_;
    int width_ = 0;
    int height_ = 0;
    FontData font_;
    Canvas canvas_;
    bool monochrome_ = false;
    bool transparent_ = false;
    int32_t transparentColour_ = 0;
    uint8_t transparentMode_ = 0;
    uint8_t pixelFormat_ = 0;
};

} // namespace

std::unique_ptr<Component> MakeBitmap(QtPlatform& p) { return std::make_unique<BitmapComponent>(p); }

} // namespace tarn
