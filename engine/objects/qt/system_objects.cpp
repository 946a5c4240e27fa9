// The application (class 85), the clipboard (class 78) and the printer
// (class 73): one platform object each.
#include "engine/errors.h"
#include "engine/objects/qt/canvas.h"
#include "engine/objects/qt/controls.h"
#include "engine/objects/system/system_shared.h"
#include "engine/runtime.h"

#include <QApplication>
#include <QClipboard>
#include <QFileInfo>
#include <QIcon>
#include <QImage>
#include <QMimeData>
#include <QPageLayout>
#include <QPainter>
#include <QPicture>
#include <QPrinter>
#include <QPrinterInfo>
#include <QToolTip>
#include <QWidget>

#include <algorithm>
#include <cstdlib>

namespace tarn {

namespace {

// Gives programs the application, the clipboard and the printer as components whose properties are
// written through Apply and read through Read. Each takes a handle from the platform when it is
// built, and property numbers that it does not know go on to Component. The application keeps its
// settings in fields and passes some on to Qt, sharing its icon with the platform's icon register.
// The clipboard asks Qt afresh on each access and keeps only the last picture read by handle. The
// printer holds a job open between BeginDoc and EndDoc or Abort, during which canvas operations
// are recorded and replayed onto the page.
std::string ExecutableName() {
    // On Linux this link points at the running program's file, so the name does not depend on how
    // the program was started.
    QFileInfo self(QStringLiteral("/proc/self/exe"));
    return FromQt(QFileInfo(self.symLinkTarget()).fileName());
}

// ---- application ----

class ApplicationObject : public Component {
public:
    explicit ApplicationObject(QtPlatform& p) : Component(kClsApplication), platform_(p) {
        // The title is the executable's name until the program sets its own.
        title_ = ExecutableName();
        handle_ = p.NewHandle(this);
    }

    void Apply(Runtime& rt, const PropertyInfo& p, const Operands& ops) override {
        switch (p.id) {
            case P::Icon: {
                // A file name loads the icon; a number copies the icon register's.
                QIcon icon = ops.v[0].isText ? LoadIconFile(ops.S(0)) : Registers(platform_).icon->icon;
                // An empty icon changes nothing: the application keeps the one it had.
                if (!icon.isNull()) {
                    appIcon_->icon = icon;
                    QApplication::setWindowIcon(icon);
                }
                break;
            }
            case P::IconResource: {
                QPixmap picture = ResourcePixmap(rt, ops.byte);
                if (!picture.isNull()) {
                    appIcon_->icon = QIcon(picture);
                    QApplication::setWindowIcon(appIcon_->icon);
                }
                break;
            }
            case P::Title:
                title_ = ops.S(0);
                QGuiApplication::setApplicationDisplayName(ToQt(title_));
                break;
            case P::HintColor: {
                hintColor_ = ops.I(0);
                // Starts from the current palette so that only the background changes and the
                // other tooltip colours stay.
                QPalette palette = QToolTip::palette();
                palette.setColor(QPalette::ToolTipBase, ColorFrom(hintColor_));
                QToolTip::setPalette(palette);
                break;
            }
            case P::HintHidePause: hintHidePause_ = ops.I(0); break;
            case P::HintPause: hintPause_ = ops.I(0); break;
            case P::HintShortPause: hintShortPause_ = ops.I(0); break;
            case P::HelpFile: helpFile_ = ops.S(0); break;
            // Leaves by exception, so the calls in progress are unwound up to whoever catches
            // ProgramEnd.
            case P::ExitNow: throw ProgramEnd{0};
            case P::Minimize:
                // Hidden windows are passed over, because showMinimized would also make them
                // visible.
                for (QWidget* w : QApplication::topLevelWidgets())
                    if (w->isVisible()) w->showMinimized();
                break;
            case P::HelpCommand:
            case P::HelpContext:
            case P::HelpJump: break;  // there is no help viewer to call
            case P::ShowHint: showHint_ = ops.I(0); break;
            default: Component::Apply(rt, p, ops); break;
        }
    }

    void Read(Runtime& rt, const PropertyInfo& p, const Operands& args, ReadResult& out) override {
        switch (p.id) {
            case P::Icon:
                // The icon register now refers to the application's icon.
                Registers(platform_).icon = appIcon_;
                // Without an icon the answer is 0 and no handle is entered, though the register
                // has already been switched to the application's still empty icon.
                if (appIcon_->icon.isNull()) {
                    out.Number(0);
                } else {
                    // The icon's number is the application's handle plus one, so a handle of 500
                    // gives icon 501, and Handle and Icon never read the same. The entry shares
                    // the picture object, not a copy of it.
                    Registers(platform_).iconHandles[handle_ + 1] = appIcon_;
                    out.Number(handle_ + 1);
                }
                break;
            case P::Handle: out.Number(handle_); break;
            case P::ExeName: out.Text(ExecutableName()); break;
            case P::Title: out.Text(title_); break;
            case P::HintColor: out.Number(hintColor_); break;
            case P::HintHidePause: out.Number(hintHidePause_); break;
            case P::HintPause: out.Number(hintPause_); break;
            case P::HintShortPause: out.Number(hintShortPause_); break;
            case P::HelpFile: out.Text(helpFile_); break;
            case P::ShowHint: out.Number(showHint_); break;
            default: Component::Read(rt, p, args, out); break;
        }
    }

private:
    QtPlatform& platform_;
    // Shared with the icon register and the handle table once Icon has been read. Apply changes
    // the picture inside this object and does not replace the object, so those holders see a later
    // icon as well.
    std::shared_ptr<IconPicture> appIcon_ = std::make_shared<IconPicture>();
    int32_t handle_;
    std::string title_, helpFile_;
    int32_t hintColor_ = int32_t(0x80000018u);  // system colour: tooltip background
    int32_t hintHidePause_ = 2500, hintPause_ = 500, hintShortPause_ = 50;
    int32_t showHint_ = 1;
};

// ---- clipboard ----

// Format numbers as programs know them.
enum : int32_t { kFormatText = 1, kFormatBitmap = 2, kFormatOemText = 7, kFormatDib = 8, kFormatUnicode = 13 };

// Pictures go on the clipboard by the handle of a bitmap or image (their
// canvas handles) under the bitmap formats; reading a bitmap format's handle
// gives the clipboard's own handle, whose picture is the clipboard picture
// as it was at that read (an image takes it with BitmapHandle).
class ClipboardObject : public Component, public PictureSource {
public:
    explicit ClipboardObject(QtPlatform& p) : Component(kClsClipboard), platform_(p), handle_(p.NewHandle(this)) {}

    // Gives the picture kept by the last AsHandle read, which is empty before the first one. Later
    // changes to the clipboard do not alter it.
    QImage SourcePicture(bool) override { return picture_; }

    void Apply(Runtime& rt, const PropertyInfo& p, const Operands& ops) override {
        switch (p.id) {
            case P::Text: QGuiApplication::clipboard()->setText(ToQt(ops.S(0))); break;
            case P::Clear: QGuiApplication::clipboard()->clear(); break;
            case P::Open:
            case P::Close: break;  // every operation opens and closes the clipboard itself
            case P::AsHandle: PlaceHandle(ops.I(0), ops.I(1)); break;
            default: Component::Apply(rt, p, ops); break;
        }
    }

    void Read(Runtime& rt, const PropertyInfo& p, const Operands& args, ReadResult& out) override {
        switch (p.id) {
            case P::Text: out.Text(TextUpTo(rt, 31999)); break;
            case P::TextPart: {
                int64_t n = args.I(0);
                // The result is at most one byte shorter than the number asked for: 10 gives up to
                // 9 bytes, and 1 or less gives an empty text. The small values are dealt with
                // first, so n - 1 is positive when it becomes a size_t.
                out.Text(n <= 1 ? std::string() : TextUpTo(rt, size_t(std::min<int64_t>(n - 1, kTransferBufferSize - 1))));
                break;
            }
            case P::HasFormat: {
                auto f = Formats();
                out.Number(std::find(f.begin(), f.end(), args.I(0)) != f.end() ? 1 : 0);
                break;
            }
            case P::AsHandle: {
                auto f = Formats();
                int32_t format = args.I(0);
                auto at = std::find(f.begin(), f.end(), format);
                if (at == f.end()) {
                    out.Number(0);
                } else if (IsPictureFormat(format)) {
                    // A picture that does not decode gives no handle.
                    picture_ = QGuiApplication::clipboard()->image();
                    // The same handle is given at each read, so a new read replaces the picture
                    // behind a number the program may already hold.
                    out.Number(picture_.isNull() ? 0 : handle_);
                } else {
                    // Text has no memory handles here: a number that names the format's place.
                    out.Number(0x6000 + int32_t(at - f.begin()));
                }
                break;
            }
            case P::Format: {
                auto f = Formats();
                int32_t i = args.I(0);
                // Places count from 0, and a place outside the list gives 0. The sign is tested
                // before the cast, which would turn a negative number into a huge one.
                out.Number(i >= 0 && size_t(i) < f.size() ? f[size_t(i)] : 0);
                break;
            }
            case P::FormatCount: out.Number(double(Formats().size())); break;
            default: Component::Read(rt, p, args, out); break;
        }
    }

private:
    static bool IsPictureFormat(int32_t format) { return format == kFormatBitmap || format == kFormatDib; }

    // A bitmap or image of the program (by its handle) placed as a picture.
    void PlaceHandle(int32_t format, int32_t handle) {
        // The common part of the three error messages below. All checks come before setImage, so a
        // refused handle leaves the clipboard's content as it was.
        std::string what = "handle " + std::to_string(handle) + " on the clipboard as format " + std::to_string(format);
        if (!IsPictureFormat(format))
            ThrowError(ErrorKind::Platform, "Cannot place " + what + ": only pictures (formats 2 and 8) go by handle");
        // The cast gives null both for an unknown handle that yields no object and for an object
        // that has no picture to offer, so one test covers the two.
        auto* source = dynamic_cast<PictureSource*>(platform_.ByHandle(handle));
        if (!source) ThrowError(ErrorKind::Platform, "Cannot place " + what + ": it is not the handle of a bitmap or image");
        QImage picture = source->SourcePicture(false);
        if (picture.isNull()) ThrowError(ErrorKind::Platform, "Cannot place " + what + ": the picture is empty");
        QGuiApplication::clipboard()->setImage(picture);
    }

    // The text, cut to at most n bytes, through the transfer buffer.
    std::string TextUpTo(Runtime& rt, size_t n) {
        std::string text = FromQt(QGuiApplication::clipboard()->text());
        // Three limits apply: the caller's, the text's own length and the buffer's size. A text of
        // 5 bytes with n 31999 copies 5.
        n = std::min({n, text.size(), kTransferBufferSize});
        auto& buffer = SharedSystem(rt).transfer;
        // No closing zero is written, so the result is built from pointer and length. The copy
        // also overwrites what the shared transfer buffer held at its start.
        std::copy_n(text.data(), n, buffer.data());
        return std::string(buffer.data(), n);
    }

    static std::vector<int32_t> Formats() {
        std::vector<int32_t> out;
        const QMimeData* data = QGuiApplication::clipboard()->mimeData();
        if (!data) return out;
        // The order matters, because Format and AsHandle count places in this list: text formats
        // come first, then pictures. With both present it reads 1, 7, 13, 2, 8. One kind of
        // content is offered under several numbers.
        if (data->hasText()) out.insert(out.end(), {kFormatText, kFormatOemText, kFormatUnicode});
        if (data->hasImage()) out.insert(out.end(), {kFormatBitmap, kFormatDib});
        return out;
    }

    QtPlatform& platform_;
    int32_t handle_;
    QImage picture_;
};

// ---- printer ----

// The printer's canvas records each operation as a picture and plays it
// onto the page at once: the job keeps its one painter from BeginDoc to
// EndDoc, and text stays text in the printed file.
class PrinterObject : public Component, public CanvasSurface {
public:
    // The canvas draws through this object as its surface and uses font_ by address, so font_ is
    // declared before canvas_ and outlives it.
    explicit PrinterObject(QtPlatform& p) : Component(kClsPrinter), canvas_(p, *this, &font_) {
        handle_ = p.NewHandle(this);
    }
    ~PrinterObject() override {
        // Finishes a job that is still open while the printer object it paints on exists.
        if (painter_) painter_->end();
    }

    QPaintDevice* CanvasDevice() override {
        // Outside a job there is nothing to draw on, and the canvas gets no device.
        if (!painter_) return nullptr;
        // Starts an empty recording for each operation; with the old one kept, CanvasChanged would
        // draw the earlier strokes again.
        stroke_ = QPicture();
        // Only the size of the printable area is used: its corner carries the page margins, while
        // the painter's origin already lies inside them.
        stroke_.setBoundingRect(QRect(QPoint(0, 0), PageRect().size()));
        return &stroke_;
    }
    void CanvasChanged() override {
        if (painter_) painter_->drawPicture(0, 0, stroke_);
    }

    void Apply(Runtime& rt, const PropertyInfo& p, const Operands& ops) override {
        // The canvas gets the first chance at each property, and the switch below sees only those
        // it declines. Read works in the same order.
        if (canvas_.Apply(rt, p, ops)) return;
        switch (p.id) {
            // Copies, orientation, printer and title are only stored here. Configure applies them
            // at the next BeginDoc, so a change during a job does not touch that job.
            case P::Copies: copies_ = std::max(1, ops.I(0)); break;
            case P::Orientation: landscape_ = ops.I(0) == 1; break;
            case P::PrinterIndex: index_ = ops.I(0); break;
            case P::Title: title_ = ops.S(0); break;
            case P::PrinterName:
            case P::PrinterFontName: break;  // evaluated and discarded
            case P::Abort:
                // Without a job Abort does nothing, unlike EndDoc and NewPage, which raise an
                // error. Dropping the painter is what marks the job as over, and the aborted flag
                // then stays set until another job has begun.
                if (painter_) {
                    printer_->abort();
                    painter_->end();
                    painter_.reset();
                    aborted_ = true;
                }
                break;
            case P::BeginDoc: BeginDoc(); break;
            case P::EndDoc:
                if (!painter_) ThrowError(ErrorKind::Platform, "Printing not in progress");
                painter_->end();
                painter_.reset();
                break;
            case P::NewPage:
                if (!painter_) ThrowError(ErrorKind::Platform, "Printing not in progress");
                printer_->newPage();
                ++page_;
                break;
            default: Component::Apply(rt, p, ops); break;
        }
    }

    void Read(Runtime& rt, const PropertyInfo& p, const Operands& args, ReadResult& out) override {
        if (canvas_.Read(rt, p, args, out)) return;
        switch (p.id) {
            case P::Aborted: out.Number(aborted_ ? 1 : 0); break;
            case P::CanCopy:
            case P::CanOrient:
            case P::CanCollate: out.Number(1); break;
            case P::Copies: out.Number(copies_); break;
            case P::Handle: out.Number(handle_); break;
            case P::Orientation: out.Number(landscape_ ? 1 : 0); break;
            case P::PageHeight: out.Number(PageRect().height()); break;
            case P::PageWidth: out.Number(PageRect().width()); break;
            // page_ keeps its last value after a job, so the painter decides whether there is a
            // page number to report.
            case P::PageNumber: out.Number(painter_ ? page_ : 0); break;
            case P::PrinterIndex: out.Number(index_); break;
            case P::Title: out.Text(title_); break;
            case P::Printing: out.Number(painter_ ? 1 : 0); break;
            case P::PrinterName: {
                auto names = Names();
                int32_t i = args.I(0);
                out.Text(i >= 0 && size_t(i) < names.size() ? names[size_t(i)] : std::string());
                break;
            }
            case P::PrinterFontName: out.Text({}); break;
            case P::PrinterFontCount: out.Number(0); break;
            case P::PrinterCount: out.Number(double(Names().size())); break;
            default: Component::Read(rt, p, args, out); break;
        }
    }

private:
    // Jobs go to the file that TARN_PRINT_TO names (as PDF), else to the
    // spooler's printer of PrinterIndex (-1: the default printer).
    static const char* PdfFile() {
        const char* file = getenv("TARN_PRINT_TO");
        // An empty variable counts as unset. It is looked up at each call, so nothing about the
        // target is remembered between jobs.
        return file && *file ? file : nullptr;
    }

    std::vector<std::string> Names() const {
        std::vector<std::string> names;
        // The PDF entry takes place 0 and moves the spooler's printers up by one. Configure does
        // not look at the index in that case, so the shift cannot select a wrong printer.
        if (PdfFile()) names.push_back("PDF file");
        for (const QPrinterInfo& info : QPrinterInfo::availablePrinters()) names.push_back(FromQt(info.printerName()));
        return names;
    }

    void Configure(QPrinter& printer) const {
        printer.setPageOrientation(landscape_ ? QPageLayout::Landscape : QPageLayout::Portrait);
        printer.setCopyCount(copies_);
        printer.setDocName(ToQt(title_));
        if (const char* file = PdfFile()) {
            printer.setOutputFormat(QPrinter::PdfFormat);
            printer.setOutputFileName(QString::fromLocal8Bit(file));
        } else {
            auto all = QPrinterInfo::availablePrinters();
            // An index of -1, or one past the end of the list, sets no name and leaves QPrinter
            // with its default printer.
            if (index_ >= 0 && index_ < all.size()) printer.setPrinterName(all[index_].printerName());
        }
    }

    QRect PageRect() const {
        // During a job the printer in use is measured, because the stored orientation may have
        // been changed since the job began.
        if (printer_ && painter_) return printer_->pageLayout().paintRectPixels(printer_->resolution());
        // Without a job a temporary printer is set up with the same resolution and settings that
        // BeginDoc uses, so a program can read the page size and plan its layout before it starts
        // printing.
        QPrinter probe(QPrinter::ScreenResolution);
        Configure(probe);
        return probe.pageLayout().paintRectPixels(probe.resolution());
    }

    void BeginDoc() {
        if (painter_) ThrowError(ErrorKind::Platform, "Printing in progress");
        // Raised only when there is no PDF target, no default printer and no other printer either;
        // one of them is enough to go on.
        if (!PdfFile() && QPrinterInfo::defaultPrinter().isNull() && QPrinterInfo::availablePrinters().isEmpty())
            ThrowError(ErrorKind::Platform, "There is no default printer currently selected");
        printer_ = std::make_unique<QPrinter>(QPrinter::ScreenResolution);
        // Settings go in before the painter begins, because Qt does not let properties such as the
        // output format change on an active printer.
        Configure(*printer_);
        painter_ = std::make_unique<QPainter>();
        if (!painter_->begin(printer_.get())) {
            // A painter that exists means a job in progress everywhere in this class, so a failed
            // start must remove it; otherwise Printing would read 1 and the next BeginDoc would be
            // refused.
            painter_.reset();
            ThrowError(ErrorKind::Platform, PdfFile() ? std::string("Cannot print to the file ") + PdfFile()
                                                      : std::string("The printer refused the print job"));
        }
        // Reached only when the job has really begun, so a failed BeginDoc leaves the Aborted
        // answer of the job before it.
        aborted_ = false;
        page_ = 1;
    }

    FontData font_;
    Canvas canvas_;
    QPicture stroke_;
    int32_t handle_;
    int32_t copies_ = 1, index_ = -1, page_ = 0;
    bool landscape_ = false, aborted_ = false;
    std::string title_;
    // Declared before the painter so that it is destroyed after it: a painter must not outlive the
    // device it paints on.
    std::unique_ptr<QPrinter> printer_;
    std::unique_ptr<QPainter> painter_;
};

} // namespace

std::unique_ptr<Component> MakeApplication(QtPlatform& p) { return std::make_unique<ApplicationObject>(p); }
std::unique_ptr<Component> MakeClipboard(QtPlatform& p) { return std::make_unique<ClipboardObject>(p); }
std::unique_ptr<Component> MakePrinter(QtPlatform& p) { return std::make_unique<PrinterObject>(p); }

} // namespace tarn
