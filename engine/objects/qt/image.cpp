// Images (class 43): a control that shows a picture (a bitmap or an icon)
// and whose canvas draws on that picture, which it keeps.
#include "engine/errors.h"
#include "engine/objects/qt/canvas.h"
#include "engine/objects/qt/controls.h"
#include "engine/runtime.h"

#include <QPainter>

namespace tarn {

namespace {

// Declared ahead because the two classes need each other: the widget keeps a reference to the
// component, and the component's constructor creates the widget.
class ImageComponent;

class ImageWidget : public QWidget {
public:
    // The component is still being constructed when this runs, so the reference may be stored here
    // but not used.
    explicit ImageWidget(ImageComponent& owner) : owner_(owner) {}
    void paintEvent(QPaintEvent*) override;

private:
    ImageComponent& owner_;
};

class ImageComponent : public WidgetComponent, public CanvasSurface, public CanvasHost, public PictureSource {
public:
    explicit ImageComponent(QtPlatform& p)
        : WidgetComponent(p, kClsImage, new ImageWidget(*this), 105, 105), canvas_(p, *this, &font_),
          icon_(std::make_shared<IconPicture>()) {
        // Text and shapes drawn on an image leave its background alone.
        canvas_.SetBrushClear(true);
        // The IconPicture can be shared with the icon register, so its icon may be replaced from
        // outside this class. This hook redraws the picture when that is signalled.
        icon_->changed = [this] { ShowIcon(); };
    }
    // The register may still hold the IconPicture after the image is gone. The hook captures this,
    // so it has to be taken off before the object disappears.
    ~ImageComponent() override { icon_->changed = nullptr; }

    // ---- canvas: the picture, made the size of the control when the
    // program first draws on an empty image ----
    QPaintDevice* CanvasDevice() override {
        // The picture is made once and then kept, so a later resize of the control does not change
        // its size. A control with no width or no height gives a null device and stays without a
        // picture.
        if (picture_.isNull()) {
            QSize size = widget_->size();
            if (size.isEmpty()) return nullptr;
            picture_ = QImage(size, QImage::Format_RGB32);
            picture_.fill(Qt::white);
        }
        return &picture_;
    }
    void CanvasChanged() override { widget_->update(); }
    Canvas& HostCanvas() override { return canvas_; }
    QImage SourcePicture() override { return picture_; }

    // Stretch wins over Center when both are set. Centring a picture 32 wide in a control 105 wide
    // puts it at (105 - 32) / 2 = 36; one 205 wide starts at -50, so both sides are cut off
    // equally.
    void Paint(QPainter& p) {
        if (picture_.isNull()) return;
        QRect area = widget_->rect();
        if (stretch_) {
            p.drawImage(area, picture_);
        } else if (center_) {
            p.drawImage((area.width() - picture_.width()) / 2, (area.height() - picture_.height()) / 2, picture_);
        } else {
            p.drawImage(0, 0, picture_);
        }
    }

    void Apply(Runtime& rt, const PropertyInfo& p, const Operands& ops) override {
        if (canvas_.Apply(rt, p, ops)) return;
        switch (p.id) {
            case P::AutoSize:
                autoSize_ = ops.I(0) != 0;
                // Turning AutoSize on resizes the control at once; turning it off leaves the
                // bounds as they are.
                Fit();
                break;
            case P::Center: center_ = ops.I(0) != 0; widget_->update(); break;
            case P::Stretch: stretch_ = ops.I(0) != 0; widget_->update(); break;
            case P::Transparent: transparent_ = ops.I(0) != 0; widget_->update(); break;
            case P::IncrementalDisplay: incremental_ = ops.I(0) != 0; break;
            case P::Icon:
                // A text operand is a file name; anything else takes the icon from the register.
                // In both cases the icon inside the shared IconPicture is replaced and not the
                // pointer, so other holders of that object see the new icon too.
                if (ops.v[0].isText) {
                    icon_->icon = LoadIconFile(ops.S(0));
                } else {
                    // A copy of the icon the icon register refers to.
                    icon_->icon = Registers(platform_).icon->icon;
                }
                ShowIcon();
                break;
            case P::Bitmap: SetPicture(GraphicOf(rt, ops.v[0])); break;
            case P::BitmapResource: SetPicture(ResourcePicture(rt, ops.byte)); break;
            case P::IconResource:
                icon_->icon = QIcon(ResourcePixmap(rt, ops.byte));
                ShowIcon();
                break;
            case P::BitmapHandle: {
                // The picture of the bitmap (or image) with that handle.
                auto* source = dynamic_cast<PictureSource*>(platform_.ByHandle(ops.I(0)));
                // An unknown handle, or one whose object has no picture to give, leaves the
                // current picture in place. A source with an empty picture does clear this one.
                if (source) SetPicture(source->SourcePicture());
                break;
            }
            default: WidgetComponent::Apply(rt, p, ops); break;
        }
    }

    void Read(Runtime& rt, const PropertyInfo& p, const Operands& args, ReadResult& out) override {
        if (canvas_.Read(rt, p, args, out)) return;
        switch (p.id) {
            case P::AutoSize: out.Number(autoSize_ ? 1 : 0); break;
            case P::Center: out.Number(center_ ? 1 : 0); break;
            case P::Stretch: out.Number(stretch_ ? 1 : 0); break;
            case P::Transparent: out.Number(transparent_ ? 1 : 0); break;
            case P::IncrementalDisplay: out.Number(incremental_ ? 1 : 0); break;
            case P::Icon:
                // The icon register now refers to this picture's icon.
                Registers(platform_).icon = icon_;
                out.Number(0);
                break;
            case P::Bitmap: {
                // A picture cannot be returned as a number, so the read gives 0 and leaves this
                // control's class and tag in the graphic registers to say where the picture is.
                GraphicRegisters& reg = Registers(platform_);
                reg.sourceClass = kClsImage;
                reg.sourceNumber = Tag();
                out.Number(0);
                break;
            }
            case P::BitmapHandle: out.Number(handle_); break;
            default: WidgetComponent::Read(rt, p, args, out); break;
        }
    }

protected:
    bool PlainMouse() const override { return true; }

private:
    void SetPicture(const QImage& image) {
        // The stored picture is either null or RGB32, the same format CanvasDevice creates. A null
        // image clears the control.
        picture_ = image.isNull() ? QImage() : image.convertToFormat(QImage::Format_RGB32);
        Fit();
        widget_->update();
    }
    // The icon's picture at its largest size (32 x 32 when it has none).
    void ShowIcon() {
        // The picture shown is a flat copy of the icon, so this has to run again after every
        // change of icon_->icon.
        QList<QSize> sizes = icon_->icon.availableSizes();
        QSize size = sizes.isEmpty() ? QSize(32, 32) : sizes.last();
        QImage image = icon_->icon.pixmap(size).toImage();
        if (image.isNull()) {
            picture_ = QImage();
        } else {
            // Transparent parts of the icon show the image's background.
            QImage on(image.size(), QImage::Format_RGB32);
            // The RGB32 picture has no alpha channel, so the icon is laid over a filled background
            // first. The fill is also needed because a new QImage starts with undefined pixels.
            on.fill(widget_->palette().color(QPalette::Window));
            QPainter p(&on);
            p.drawImage(0, 0, image);
            // Painting is finished before the image is handed to picture_, so no painter is still
            // active on it.
            p.end();
            picture_ = on;
        }
        Fit();
        widget_->update();
    }
    // Only the size follows the picture; the position stays. An empty picture does not shrink the
    // control to nothing. Callers set picture_ first, since its size is what is read here.
    void Fit() {
        if (autoSize_ && !picture_.isNull()) {
            QRect b = Bounds();
            SetBounds(b.x(), b.y(), picture_.width(), picture_.height());
        }
    }

    Canvas canvas_;
    QImage picture_;
    std::shared_ptr<IconPicture> icon_;
    bool autoSize_ = false;
    bool center_ = false;
    bool stretch_ = false;
    bool transparent_ = false;
    bool incremental_ = false;
};

// Defined down here because calling Paint needs the complete ImageComponent.
void ImageWidget::paintEvent(QPaintEvent*) {
    QPainter p(this);
    owner_.Paint(p);
}

} // namespace

std::unique_ptr<Component> MakeImage(QtPlatform& p) { return std::make_unique<ImageComponent>(p); }

} // namespace tarn
