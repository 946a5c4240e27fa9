// Image lists (class 57): equally sized pictures, added from files and
// resources, drawn onto any canvas, and handed to the shared bitmap and the
// icon register.
#include "engine/errors.h"
#include "engine/objects/message_boxes.h"
#include "engine/objects/qt/canvas.h"
#include "engine/objects/qt/controls.h"
#include "engine/runtime.h"

#include <QPainter>

#include <vector>

namespace tarn {

namespace {

constexpr int32_t kNoColour = 0x1FFFFFFF;  // BkColor and BlendColor: none

// Each image in the list has the list's current width and height. Add refuses other sizes, AddIcon
// scales to fit, and a change of size clears the list. GetBitmap and Rendered draw without scaling
// and rely on this.
class ImageListComponent : public Component {
public:
    explicit ImageListComponent(QtPlatform& p) : Component(kClsImageList), platform_(p), handle_(p.NewHandle(this)) {}

    void Apply(Runtime& rt, const PropertyInfo& p, const Operands& ops) override {
        switch (p.id) {
            case P::BkColor: bkColour_ = ops.I(0); break;
            case P::BlendColor: blendColour_ = ops.I(0); break;
            case P::DrawingStyle: drawingStyle_ = uint8_t(ops.I(0)); break;
            case P::ImageType: imageType_ = uint8_t(ops.I(0)); break;
            case P::Masked: masked_ = ops.I(0) != 0; break;
            case P::ShareImages: shareImages_ = ops.I(0) != 0; break;
            case P::Width:
            case P::Height: {
                // A new size empties the list.
                int32_t v = std::max(ops.I(0), 1);
                // Sizes below 1 are raised to 1 first. Setting Width from 16 to 32 empties the
                // list, while setting it to 16 again keeps the images, so the comparison has to
                // come before the assignment.
                if ((p.id == P::Width ? width_ : height_) != v) images_.clear();
                (p.id == P::Width ? width_ : height_) = v;
                break;
            }
            case P::Handle: break;  // the handle is the engine's
            case P::Clear: images_.clear(); break;
            case P::Delete: {
                // The test for a negative index comes first, because the cast would turn it into a
                // huge unsigned number. On an empty list every index raises the error.
                if (ops.I(0) < 0 || size_t(ops.I(0)) >= images_.size())
                    ThrowError(ErrorKind::Platform, "Invalid ImageList Index");
                images_.erase(images_.begin() + ops.I(0));
                break;
            }
            // The operand order differs between the statements. Adding takes the mask colour last,
            // after the file name if there is one; inserting puts the index first, so InsertFile
            // has index, name and mask as operands 0, 1 and 2.
            case P::AddResource: Add(rt, ResourcePicture(rt, ops.byte), ops.I(0), false, 0); break;
            case P::AddFile: Add(rt, LoadPicture(ops.S(0)), ops.I(1), false, 0); break;
            case P::InsertResource: Add(rt, ResourcePicture(rt, ops.byte), ops.I(1), true, ops.I(0)); break;
            case P::InsertFile: Add(rt, LoadPicture(ops.S(1)), ops.I(2), true, ops.I(0)); break;
            case P::AddIconResource: AddIcon(rt, QIcon(ResourcePixmap(rt, ops.byte)), false, 0); break;
            case P::AddIconFile: AddIcon(rt, LoadIconFile(ops.S(0)), false, 0); break;
            case P::InsertIconResource: AddIcon(rt, QIcon(ResourcePixmap(rt, ops.byte)), true, ops.I(0)); break;
            case P::InsertIconFile: AddIcon(rt, LoadIconFile(ops.S(1)), true, ops.I(0)); break;
            case P::DrawImage: {
                auto* host = dynamic_cast<CanvasHost*>(ops.obj.object);
                int32_t i = ops.I(2);
                // An object without a canvas or an index outside the list makes the statement do
                // nothing, where Delete raises an error.
                if (!host || i < 0 || size_t(i) >= images_.size()) break;
                host->HostCanvas().DrawPicture(ops.I(0), ops.I(1), Rendered(size_t(i)));
                break;
            }
            default: Component::Apply(rt, p, ops); break;
        }
    }

    void Read(Runtime& rt, const PropertyInfo& p, const Operands& args, ReadResult& out) override {
        switch (p.id) {
            case P::BkColor: out.Number(bkColour_); break;
            case P::BlendColor: out.Number(blendColour_); break;
            case P::Count: out.Number(double(images_.size())); break;
            case P::DrawingStyle: out.Number(drawingStyle_); break;
            case P::Height: out.Number(height_); break;
            case P::Width: out.Number(width_); break;
            case P::ImageType: out.Number(imageType_); break;
            case P::Masked: out.Number(masked_ ? 1 : 0); break;
            case P::ShareImages: out.Number(shareImages_ ? 1 : 0); break;
            case P::Handle: out.Number(handle_); break;
            case P::GetBitmap: {
                // A new shared bitmap holds the image (white where it is
                // see-through); graphic assignments take it.
                QImage image(width_, height_, QImage::Format_RGB32);
                image.fill(Qt::white);
                // A bad index still replaces the shared bitmap, by one that is white all over. The
                // number returned is the index as it was passed in.
                if (args.I(0) >= 0 && size_t(args.I(0)) < images_.size()) {
                    // The painter lives in this inner block so that it has finished with the image
                    // before ReplaceShared gets it.
                    QPainter painter(&image);
                    painter.drawImage(0, 0, images_[size_t(args.I(0))]);
                }
                Registers(platform_).ReplaceShared(image, kClsImageList);
                out.Number(args.I(0));
                break;
            }
            case P::GetIcon: {
                if (args.I(0) >= 0 && size_t(args.I(0)) < images_.size()) {
                    // The register's IconPicture is changed in place and Changed is called on it,
                    // so an image or form sharing it can follow. A bad index leaves the icon as it
                    // was.
                    std::shared_ptr<IconPicture> icon = Registers(platform_).icon;
                    icon->icon = QIcon(QPixmap::fromImage(images_[size_t(args.I(0))]));
                    icon->Changed();
                }
                out.Number(args.I(0));
                break;
            }
            default: Component::Read(rt, p, args, out); break;
        }
    }

private:
    // Adds or inserts a picture of the list's size; pixels of the mask
    // colour are see-through in a masked list.
    void Add(Runtime& rt, const QImage& picture, int32_t mask, bool insert, int32_t at) {
        // The size must match exactly: a 32 x 32 picture for a 16 x 16 list brings up the message
        // and adds nothing. An empty picture is refused the same way, since the list's sides are
        // at least 1.
        if (picture.width() != width_ || picture.height() != height_ || (insert && !InsertPlace(at))) {
            ShowMessageBox(rt,
                           insert ? "Trying to insert into ImageList: Invalid image size or index"
                                  : "Trying to add to ImageList: Invalid image size",
                           DialogTitle(rt, 1), 0x10);
            return;
        }
        // The mask is applied once, when the picture is added. Changing Masked later affects only
        // the pictures added after that.
        QImage image = masked_ ? WithTransparentColour(picture, mask)
                               : picture.convertToFormat(QImage::Format_ARGB32);
        images_.insert(insert ? images_.begin() + at : images_.end(), image);
    }

    // Icons go through the icon register's icon, which the program may be
    // sharing with a form or an image.
    void AddIcon(Runtime& rt, const QIcon& icon, bool insert, int32_t at) {
        // The register takes the icon before the checks below, so it holds the new icon even when
        // the list refuses it.
        std::shared_ptr<IconPicture> slot = Registers(platform_).icon;
        slot->icon = icon;
        slot->Changed();
        QImage image = icon.pixmap(QSize(width_, height_)).toImage().convertToFormat(QImage::Format_ARGB32);
        // QIcon may return a smaller pixmap than asked for, so an icon that comes back 16 x 16 for
        // a 32 x 32 list is scaled up here. The aspect ratio is ignored because the stored image
        // has to have exactly the list's size.
        if (image.size() != QSize(width_, height_) && !image.isNull())
            image = image.scaled(width_, height_, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        // By now the size fits, so what can fail is an icon without any picture or an index out of
        // range.
        if (image.isNull() || (insert && !InsertPlace(at))) {
            ShowMessageBox(rt,
                           insert ? "Trying to insert into ImageList: Invalid image size or index"
                                  : "Trying to add to ImageList: Invalid image size",
                           DialogTitle(rt, 1), 0x10);
            return;
        }
        images_.insert(insert ? images_.begin() + at : images_.end(), image);
    }

    // An index equal to the count is allowed and appends. With three images 0 to 3 are valid here,
    // whereas Delete accepts only 0 to 2.
    bool InsertPlace(int32_t at) const { return at >= 0 && size_t(at) <= images_.size(); }

    // Image i as the drawing style and image type show it.
    QImage Rendered(size_t i) const {
        const QImage& image = images_[i];
        QImage out(image.size(), QImage::Format_ARGB32);
        // The mask ignores the drawing style and both colours. Any alpha above 0 counts as image,
        // so a faint edge pixel comes out fully black.
        if (imageType_ == 1) {
            // The mask: black where the image is, white where it is see-through.
            for (int y = 0; y < image.height(); ++y)
                for (int x = 0; x < image.width(); ++x)
                    out.setPixel(x, y, qAlpha(image.pixel(x, y)) ? qRgb(0, 0, 0) : qRgb(255, 255, 255));
            return out;
        }
        // A new QImage has undefined pixels, so it is cleared before anything is drawn over it.
        out.fill(Qt::transparent);
        QPainter p(&out);
        // The background goes in before the image and shows through its see-through pixels. Style
        // 3 leaves it out even when a colour is set.
        if (drawingStyle_ != 3 && bkColour_ != kNoColour) p.fillRect(out.rect(), ColorFrom(bkColour_));
        p.drawImage(0, 0, image);
        // The blend paints only where something has already been drawn, so without a background
        // colour the see-through pixels stay see-through. With one, the background is tinted as
        // well.
        if ((drawingStyle_ == 0 || drawingStyle_ == 1) && blendColour_ != kNoColour) {
            // Focus blends a quarter of the blend colour in, selected a half.
            p.setCompositionMode(QPainter::CompositionMode_SourceAtop);
            // For an opaque pixel with a channel at 200 and a blend colour at 0 there, style 0
            // gives 150 and style 1 gives 100.
            p.setOpacity(drawingStyle_ == 0 ? 0.25 : 0.5);
            p.fillRect(out.rect(), ColorFrom(blendColour_));
        }
        return out;
    }

    QtPlatform& platform_;
    int32_t handle_;
    std::vector<QImage> images_;
    int32_t width_ = 16;
    int32_t height_ = 16;
    int32_t bkColour_ = kNoColour;
    int32_t blendColour_ = kNoColour;
    // The starting style 2 draws the background colour, if one is set, and blends nothing.
    uint8_t drawingStyle_ = 2;
    uint8_t imageType_ = 0;
    bool masked_ = true;
    bool shareImages_ = false;
};

} // namespace

std::unique_ptr<Component> MakeImageList(QtPlatform& p) { return std::make_unique<ImageListComponent>(p); }

} // namespace tarn
