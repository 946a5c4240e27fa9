// Conversions between the program's values (texts, colours, cursors, fonts,
// keys) and Qt's.
#include "engine/objects/events.h"
#include "engine/objects/qt/qt_platform.h"

#include "engine/errors.h"
#include "engine/runtime.h"

#include <QKeyEvent>
#include <QPixmap>

#include <cstring>

namespace tarn {

// These functions stand alone and share no state; each turns one value into its counterpart on the
// other side. Inputs outside the known ranges mostly fall back to a default, such as an arrow
// cursor or an 8 point font. Resource loading is the exception: it checks the block against the
// image bounds and raises an error when it does not fit.
QString ToQt(const std::string& text) {
    // The byte array borrows the string's memory without copying, so it must not outlive the text;
    // decoding makes a copy of its own.
    QByteArray bytes = QByteArray::fromRawData(text.data(), qsizetype(text.size()));
    QString decoded = QString::fromUtf8(bytes);
    // Invalid UTF-8 decodes to replacement characters, and the whole text is then read again as
    // Latin-1. A lone byte 0xE9, for example, comes out as é.
    if (decoded.contains(QChar::ReplacementCharacter) && !text.empty())
        return QString::fromLatin1(text.data(), qsizetype(text.size()));
    return decoded;
}

std::string FromQt(const QString& text) {
    QByteArray bytes = text.toUtf8();
    // Passing the size keeps zero bytes inside the text, where a plain C string would end at the
    // first one.
    return std::string(bytes.constData(), size_t(bytes.size()));
}

QColor ColorFrom(int32_t color) {
    uint32_t c = uint32_t(color);
    // A top byte of 0x80 marks a system colour, and the low byte is its index: 0x8000000D picks
    // entry 13, 0x0078D7. An index past the table gives 0xF0F0F0.
    if ((c & 0xFF000000u) == 0x80000000u) {
        // The classic system colours, by index.
        static const uint32_t kSystem[] = {
            0xC8C8C8, 0x000000, 0x99B4D1, 0xBFCDDB, 0xF0F0F0, 0xFFFFFF, 0x646464, 0x000000, 0x000000,
            0x000000, 0xB4B4B4, 0xF4F7FC, 0xABABAB, 0x0078D7, 0xFFFFFF, 0xF0F0F0, 0xA0A0A0, 0x6D6D6D,
            0x000000, 0x000000, 0xFFFFFF, 0x696969, 0xE3E3E3, 0x000000, 0xFFFFE1,
        };
        size_t i = c & 0xFF;
        uint32_t rgb = i < sizeof(kSystem) / sizeof(kSystem[0]) ? kSystem[i] : 0xF0F0F0;
        return QColor(int((rgb >> 16) & 0xFF), int((rgb >> 8) & 0xFF), int(rgb & 0xFF));
    }
    // Plain colours hold red in the lowest byte, the reverse of the table above: 0x0000FF is pure
    // red.
    return QColor(int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF));
}

Qt::CursorShape CursorShapeFor(int32_t cursor) {
    switch (cursor) {
        case -1: return Qt::BlankCursor;
        case -3: return Qt::CrossCursor;
        case -4: return Qt::IBeamCursor;
        case -5:
        case -22: return Qt::SizeAllCursor;
        case -6: return Qt::SizeBDiagCursor;
        case -7: return Qt::SizeVerCursor;
        case -8: return Qt::SizeFDiagCursor;
        case -9: return Qt::SizeHorCursor;
        case -10: return Qt::UpArrowCursor;
        case -11:
        case -17: return Qt::WaitCursor;
        case -12: return Qt::DragMoveCursor;
        case -13:
        case -18: return Qt::ForbiddenCursor;
        case -14: return Qt::SplitHCursor;
        case -15: return Qt::SplitVCursor;
        case -16: return Qt::DragCopyCursor;
        case -19: return Qt::BusyCursor;
        case -20: return Qt::WhatsThisCursor;
        case -21: return Qt::PointingHandCursor;
        default: return Qt::ArrowCursor;
    }
}

QFont FontFrom(const FontData& font) {
    QFont f(ToQt(font.name));
    // Qt accepts only point sizes above zero, so zero and negative sizes become 8.
    f.setPointSize(font.size > 0 ? font.size : 8);
    f.setBold(font.style & kStyleBold);
    f.setItalic(font.style & kStyleItalic);
    f.setUnderline(font.style & kStyleUnderline);
    f.setStrikeOut(font.style & kStyleStrikeOut);
    if (font.pitch == 2) {
        f.setFixedPitch(true);
        // The hint steers Qt to a monospaced substitute when the named font is not available.
        f.setStyleHint(QFont::Monospace);
    }
    return f;
}

// A block is a four-byte length followed by that many bytes of picture data. At offset 100 with
// length 20, the image must hold at least 124 bytes.
QPixmap ResourcePixmap(Runtime& rt, uint8_t k) {
    if (k >= rt.resources.size()) ThrowLimit("There is no resource block " + std::to_string(k));
    int32_t at = rt.resources[k];
    uint32_t length = 0;
    // The length is read only if its four bytes lie inside the image; otherwise it stays 0 and the
    // next check still fails. The sums use 64 bits so that a huge length cannot wrap around, and
    // memcpy copes with an unaligned offset.
    if (at >= 0 && int64_t(at) + 4 <= rt.size) std::memcpy(&length, rt.code + at, 4);
    if (at < 0 || int64_t(at) + 4 + int64_t(length) > rt.size)
        ThrowLimit("Resource block " + std::to_string(k) + " runs past the end of the image");
    QPixmap pixmap;
    // Data that Qt cannot decode raises no error here; the caller gets a null pixmap.
    pixmap.loadFromData(reinterpret_cast<const uchar*>(rt.code + at + 4), length);
    return pixmap;
}

int32_t ShiftCode(Qt::KeyboardModifiers modifiers) {
    // The flags add up, so Shift with Ctrl sets both bits; other modifiers, such as Meta, leave no
    // trace.
    int32_t code = 0;
    if (modifiers & Qt::ShiftModifier) code |= kShiftDown;
    if (modifiers & Qt::AltModifier) code |= kAltDown;
    if (modifiers & Qt::ControlModifier) code |= kCtrlDown;
    return code;
}

int32_t VirtualKey(const QKeyEvent& e) {
    int key = e.key();
    // Letters, digits and function keys are consecutive in both numberings, so an offset is
    // enough: F5 gives 0x70 + 4 = 0x74.
    if (key >= Qt::Key_A && key <= Qt::Key_Z) return 0x41 + (key - Qt::Key_A);
    if (key >= Qt::Key_0 && key <= Qt::Key_9) return 0x30 + (key - Qt::Key_0);
    if (key >= Qt::Key_F1 && key <= Qt::Key_F24) return 0x70 + (key - Qt::Key_F1);
    switch (key) {
        case Qt::Key_Backspace: return 0x08;
        case Qt::Key_Tab:
        // Qt reports Shift+Tab as a key of its own; both give the Tab code, and Shift is left to
        // ShiftCode.
        case Qt::Key_Backtab: return 0x09;
        case Qt::Key_Return:
        case Qt::Key_Enter: return 0x0D;
        case Qt::Key_Shift: return 0x10;
        case Qt::Key_Control: return 0x11;
        case Qt::Key_Alt: return 0x12;
        case Qt::Key_Pause: return 0x13;
        case Qt::Key_CapsLock: return 0x14;
        case Qt::Key_Escape: return 0x1B;
        case Qt::Key_Space: return 0x20;
        case Qt::Key_PageUp: return 0x21;
        case Qt::Key_PageDown: return 0x22;
        case Qt::Key_End: return 0x23;
        case Qt::Key_Home: return 0x24;
        case Qt::Key_Left: return 0x25;
        case Qt::Key_Up: return 0x26;
        case Qt::Key_Right: return 0x27;
        case Qt::Key_Down: return 0x28;
        case Qt::Key_Print: return 0x2C;
        case Qt::Key_Insert: return 0x2D;
        case Qt::Key_Delete: return 0x2E;
        case Qt::Key_NumLock: return 0x90;
        case Qt::Key_ScrollLock: return 0x91;
        case Qt::Key_Semicolon: return 0xBA;
        case Qt::Key_Equal: return 0xBB;
        case Qt::Key_Comma: return 0xBC;
        case Qt::Key_Minus: return 0xBD;
        case Qt::Key_Period: return 0xBE;
        case Qt::Key_Slash: return 0xBF;
        default: return key & 0xFF;
    }
}

} // namespace tarn
