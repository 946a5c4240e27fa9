// Rich-text editors (class 48): lines of text with their own character
// formats, clipboard actions, files and streams.
#include "engine/errors.h"
#include "engine/objects/events.h"
#include "engine/objects/files/byte_streams.h"
#include "engine/objects/font_object.h"
#include "engine/objects/qt/controls.h"
#include "engine/runtime.h"

#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>

#include <fstream>
#include <iterator>

namespace tarn {

namespace {

// Property codes from here up go to ApplySelection and ReadSelection, through the default branches
// of Apply and Read.
constexpr uint8_t kSelFirst = 220;

// The QTextEdit holds the text, the selection and the formats, and most properties are read back
// from it. The members below keep values in the form they were set, such as the scroll bar kind,
// the alignment and the border style, so that Read can return the same number.
class RichEdit : public WidgetComponent {
public:
    explicit RichEdit(QtPlatform& p) : WidgetComponent(p, kClsRichEdit, new QTextEdit, 185, 89) {
        edit_ = static_cast<QTextEdit*>(widget_.data());
        // Pasted text comes in without its formatting; formats set through the properties still
        // work.
        edit_->setAcceptRichText(false);
        color_ = int32_t(0x80000005);
        SetScrollBars(0);
        // A QTextEdit gets its mouse events on the viewport, so that widget is watched as well.
        WatchInput(edit_->viewport());
        // Qt emits textChanged for changes made by code and for formatting too, so SetLines,
        // AddLine and ApplySelection can fire Change just as typing does. It is connected last,
        // after the set-up above.
        QObject::connect(edit_, &QTextEdit::textChanged, [this] { FireEvent(Rt(), *this, Event::Change); });
    }

    // ---- lines ----
    int32_t LineCount() const {
        // Even an empty QTextDocument has one block, so blockCount alone would report one line
        // where there is no text.
        const QTextDocument* d = edit_->document();
        return d->isEmpty() ? 0 : d->blockCount();
    }
    // Lines count from 0, and an index out of range gives an empty string. A line is a block of
    // the document, so word wrap does not change the numbering.
    std::string Line(int32_t i) const {
        if (i < 0 || i >= LineCount()) return {};
        return FromQt(edit_->document()->findBlockByNumber(i).text());
    }
    // An index out of range is ignored, so this cannot add a line; AddLine does that. In an empty
    // document even index 0 is out of range.
    void SetLine(int32_t i, const std::string& text) {
        if (i < 0 || i >= LineCount()) return;
        QTextCursor c(edit_->document()->findBlockByNumber(i));
        // The selection stops before the block's separator, so insertText replaces the line's
        // characters and leaves the next line separate. A line break within the new text would
        // split the line in two.
        c.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
        c.insertText(ToQt(text));
    }
    void AddLine(const std::string& text) {
        QTextCursor c(edit_->document());
        c.movePosition(QTextCursor::End);
        // The first line goes into the block that an empty document already has. Starting a new
        // block there would leave an empty line above it.
        if (!edit_->document()->isEmpty()) c.insertBlock();
        c.insertText(ToQt(text));
    }
    // The lines, each ended by CR LF.
    std::string Lines() const {
        std::string out;
        // Lines "a" and "b" give "a\r\nb\r\n", and an empty document gives an empty string. Text()
        // differs in leaving out the last line end.
        for (int32_t i = 0; i < LineCount(); ++i) out += Line(i) + "\r\n";
        return out;
    }
    // Takes CR LF, lone CR or lone LF as line ends and replaces the whole text, which also clears
    // the undo history.
    void SetLines(const std::string& text) {
        QString t = ToQt(text);
        // The pairs must go first: replacing lone CRs before them would turn each CR LF into two
        // line ends.
        t.replace("\r\n", "\n");
        t.replace('\r', '\n');
        // Drops just one final line end, the counterpart of the one Lines() adds. "a\r\nb\r\n"
        // becomes "a\nb", two lines again instead of three.
        if (t.endsWith('\n')) t.chop(1);
        edit_->setPlainText(t);
    }

    void Apply(Runtime& rt, const PropertyInfo& p, const Operands& ops) override {
        switch (p.id) {
            case P::Modified: edit_->document()->setModified(ops.I(0) != 0); break;
            case P::ReadOnly: edit_->setReadOnly(ops.I(0) != 0); break;
            case P::ScrollBars: SetScrollBars(uint8_t(ops.I(0))); break;
            case P::PlainText: plainText_ = ops.I(0) != 0; break;
            case P::WordWrap:
                edit_->setLineWrapMode(ops.I(0) != 0 ? QTextEdit::WidgetWidth : QTextEdit::NoWrap);
                break;
            case P::SelLength: {
                QTextCursor c = edit_->textCursor();
                // The anchor can lie after the position when the selection was made backwards, so
                // the lower of the two is the start. It stays fixed while the length changes.
                int start = std::min(c.anchor(), c.position());
                c.setPosition(start);
                // A negative length counts as 0, and the end is held inside the text. With 10
                // characters, start 7 and length 5, the end is min(12, 10) = 10, so 3 characters
                // are selected.
                c.setPosition(std::min(start + std::max(ops.I(0), 0), EndPosition()), QTextCursor::KeepAnchor);
                edit_->setTextCursor(c);
                break;
            }
            case P::SelStart: {
                QTextCursor c = edit_->textCursor();
                // Moving the cursor without KeepAnchor drops the selection, so a caller who wants
                // a range must set SelStart before SelLength.
                c.setPosition(std::clamp(ops.I(0), 0, EndPosition()));
                edit_->setTextCursor(c);
                break;
            }
            // textCursor() returns a copy, but it edits the same document. insertText replaces the
            // selected text, or inserts at the caret if nothing is selected.
            case P::SelText: edit_->textCursor().insertText(ToQt(ops.S(0))); break;
            case P::Clear: edit_->clear(); break;
            case P::CutToClipboard: edit_->cut(); break;
            case P::CopyToClipboard: edit_->copy(); break;
            case P::PasteFromClipboard: edit_->paste(); break;
            case P::SelectAll: edit_->selectAll(); break;
            case P::AddLine:
            // Both actions share one path, because insertText turns line breaks inside the text
            // into new blocks.
            case P::AddLines: AddLine(ops.S(0)); break;
            case P::LoadFromFile: {
                // Binary mode hands the line ends over unchanged; SetLines converts them.
                std::ifstream in(ops.S(0), std::ios::binary);
                if (!in) ThrowError(ErrorKind::InputOutput, "Cannot open file \"" + ops.S(0) + "\". No such file or directory");
                SetLines(std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()));
                break;
            }
            case P::SaveToFile: {
                std::ofstream out(ops.S(0), std::ios::binary | std::ios::trunc);
                if (!out) ThrowError(ErrorKind::InputOutput, "Cannot create file \"" + ops.S(0) + "\"");
                std::string text = Lines();
                out.write(text.data(), std::streamsize(text.size()));
                break;
            }
            case P::LoadFromStream:
                if (ByteStream* s = StreamOperand(ops.obj)) {
                    // Loading starts at the stream's current position, not at its beginning. With
                    // size 100 and position 40 the buffer gets 60 bytes, and a position past the
                    // end gives an empty buffer instead of a huge unsigned size.
                    int64_t left = s->Size() - s->Position();
                    std::string text(size_t(left > 0 ? left : 0), '\0');
                    // Read may deliver less than was asked for, so the text is cut to the count it
                    // returns and no zero bytes reach the editor.
                    text.resize(s->Read(text.data(), text.size()));
                    SetLines(text);
                }
                break;
            case P::SaveToStream:
                if (ByteStream* s = StreamOperand(ops.obj)) {
                    std::string text = Lines();
                    s->Write(text.data(), text.size());
                }
                break;
            case P::Line: SetLine(ops.I(0), ops.S(1)); break;
            case P::Alignment: {
                alignment_ = uint8_t(ops.I(0));
                // 1 is right, 2 is centred and every other value is left.
                Qt::Alignment a = alignment_ == 1 ? Qt::AlignRight : alignment_ == 2 ? Qt::AlignHCenter : Qt::AlignLeft;
                // A separate cursor covers the whole document, so all lines are aligned and the
                // user's selection stays as it is.
                QTextCursor c(edit_->document());
                c.select(QTextCursor::Document);
                QTextBlockFormat f;
                f.setAlignment(a);
                c.mergeBlockFormat(f);
                break;
            }
            case P::BorderStyle:
                borderStyle_ = uint8_t(ops.I(0));
                edit_->setFrameShape(borderStyle_ ? QFrame::StyledPanel : QFrame::NoFrame);
                break;
            case P::HideScrollBars:
                hideScrollBars_ = ops.I(0) != 0;
                // The flag has to be stored first, since SetScrollBars reads it to choose the
                // policy. Passing the kind already in force just applies the new policy.
                SetScrollBars(scrollBars_);
                break;
            case P::HideSelection: hideSelection_ = ops.I(0) != 0; break;
            case P::SelFont:
                // The class is checked before Font() is used, so an operand that is empty or of
                // another class changes nothing.
                if (ops.obj.object && ops.obj.cls == kClsFont) {
                    const FontData& f = *ops.obj.object->Font();
                    QTextCharFormat format;
                    format.setFont(FontFrom(f));
                    // A QFont carries no colour, so the colour is set on the format separately.
                    format.setForeground(ColorFrom(f.color));
                    edit_->textCursor().mergeCharFormat(format);
                }
                break;
            // The meanings are opposite: wanting tabs means that Tab must not move the focus. Read
            // inverts it again.
            case P::WantTabs: edit_->setTabChangesFocus(ops.I(0) == 0); break;
            default:
                if (p.code >= kSelFirst) ApplySelection(p, ops);
                else WidgetComponent::Apply(rt, p, ops);
                break;
        }
    }

    void Read(Runtime& rt, const PropertyInfo& p, const Operands& args, ReadResult& out) override {
        QTextCursor c = edit_->textCursor();
        switch (p.id) {
            case P::Modified: out.Number(edit_->document()->isModified() ? 1 : 0); break;
            case P::ReadOnly: out.Number(edit_->isReadOnly() ? 1 : 0); break;
            case P::ScrollBars: out.Number(scrollBars_); break;
            case P::PlainText: out.Number(plainText_ ? 1 : 0); break;
            case P::WordWrap: out.Number(edit_->lineWrapMode() == QTextEdit::NoWrap ? 0 : 1); break;
            case P::SelLength: out.Number(c.selectionEnd() - c.selectionStart()); break;
            case P::SelStart: out.Number(c.selectionStart()); break;
            // Qt marks line breaks in selected text with a paragraph separator, a single
            // character. Here each becomes CR LF, so the text can be longer than SelLength: a
            // selection of "a", a break and "b" has length 3 but gives 4 characters.
            case P::SelText: out.Text(FromQt(c.selectedText().replace(QChar::ParagraphSeparator, "\r\n"))); break;
            case P::LineCount: out.Number(LineCount()); break;
            case P::Line: out.Text(Line(args.I(0))); break;
            case P::Alignment: out.Number(alignment_); break;
            case P::BorderStyle: out.Number(borderStyle_); break;
            case P::HideScrollBars: out.Number(hideScrollBars_ ? 1 : 0); break;
            case P::HideSelection: out.Number(hideSelection_ ? 1 : 0); break;
            case P::CaretLine: {
                QTextCursor start(edit_->document());
                // Line and column are those of the selection's start, which need not be where the
                // caret blinks. Both count from 0.
                start.setPosition(c.selectionStart());
                out.Number(start.blockNumber());
                break;
            }
            case P::CaretColumn: {
                QTextCursor start(edit_->document());
                start.setPosition(c.selectionStart());
                out.Number(start.positionInBlock());
                break;
            }
            case P::WantTabs: out.Number(edit_->tabChangesFocus() ? 0 : 1); break;
            default:
                if (p.code >= kSelFirst) ReadSelection(p, out);
                else WidgetComponent::Read(rt, p, args, out);
                break;
        }
    }

protected:
    QPalette::ColorRole ColorRole() const override { return QPalette::Base; }
    void SetText(const std::string& text) override { SetLines(text); }
    std::string Text() const override {
        std::string out;
        // The break goes before every line but the first, so "a" and "b" give "a\r\nb" with
        // nothing after the last line.
        for (int32_t i = 0; i < LineCount(); ++i) out += (i ? "\r\n" : "") + Line(i);
        return out;
    }

private:
    // characterCount includes the final block separator, which is no valid place beyond the text.
    // "abc" counts 4 and gives 3; an empty document counts 1 and gives 0.
    int EndPosition() const { return std::max(edit_->document()->characterCount() - 1, 0); }

    // A scroll bar that is asked for shows only while the text needs it,
    // unless HideScrollBars is off.
    void SetScrollBars(uint8_t kind) {
        // 1 asks for the horizontal bar, 2 for the vertical, 3 for both, and any other value for
        // neither. The kind is kept so that a change of HideScrollBars can apply it again.
        scrollBars_ = kind;
        const Qt::ScrollBarPolicy shown = hideScrollBars_ ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOn;
        edit_->setHorizontalScrollBarPolicy(kind == 1 || kind == 3 ? shown : Qt::ScrollBarAlwaysOff);
        edit_->setVerticalScrollBarPolicy(kind == 2 || kind == 3 ? shown : Qt::ScrollBarAlwaysOff);
    }

    // The attributes of the selected text (codes 220..230).
    void ApplySelection(const PropertyInfo& p, const Operands& ops) {
        // The format starts empty and gets just the attribute being set. Merging it leaves the
        // other attributes of the selected text as they were.
        QTextCharFormat f;
        int32_t v = ops.I(0);
        switch (p.id) {
            case P::SelColor: f.setForeground(ColorFrom(v)); break;
            case P::SelName: f.setFontFamilies({ToQt(ops.S(0))}); break;
            // A size of zero or less becomes 8 points, as Qt accepts only positive sizes.
            case P::SelSize: f.setFontPointSize(v > 0 ? v : 8); break;
            case P::SelAddStyle:
            case P::SelRemoveStyle: {
                // Both properties take a style number: 0 bold, 1 italic, 2 underline, 3
                // strike-out. Adding 1 turns italic on, and removing 0 sets the weight back to
                // normal. Other numbers return before anything is merged.
                bool on = p.id == P::SelAddStyle;
                if (v == 0) f.setFontWeight(on ? QFont::Bold : QFont::Normal);
                else if (v == 1) f.setFontItalic(on);
                else if (v == 2) f.setFontUnderline(on);
                else if (v == 3) f.setFontStrikeOut(on);
                else return;
                break;
            }
            // The charset is one value for the whole editor, cut to its low byte, and touches no
            // text, so the merge below is skipped.
            case P::SelCharset: selCharset_ = v & 0xFF; return;
            case P::SelPitch: f.setFontFixedPitch(v == 2); break;
            case P::SelBold: f.setFontWeight(v ? QFont::Bold : QFont::Normal); break;
            case P::SelItalic: f.setFontItalic(v != 0); break;
            case P::SelUnderline: f.setFontUnderline(v != 0); break;
            case P::SelStrikeOut: f.setFontStrikeOut(v != 0); break;
            default: return;
        }
        QTextCursor c = edit_->textCursor();
        c.mergeCharFormat(f);
        // This also changes the editor's current format, so that with nothing selected the
        // attribute applies to what is typed next.
        edit_->mergeCurrentCharFormat(f);
    }

    void ReadSelection(const PropertyInfo& p, ReadResult& out) {
        // This is the format at the cursor, so a selection with mixed formats reports one of them,
        // not a blend.
        QTextCharFormat f = edit_->currentCharFormat();
        QFont font = f.font();
        switch (p.id) {
            case P::SelColor: {
                QColor c = f.foreground().color();
                // Text without a brush has no colour of its own and reports the control's font
                // colour. Otherwise red is the lowest byte: red 255, green 128, blue 0 gives 255 +
                // 128 * 256 = 33023.
                out.Number(f.foreground().style() == Qt::NoBrush ? font_.color
                                                                 : c.red() | (c.green() << 8) | (c.blue() << 16));
                break;
            }
            case P::SelName: out.Text(FromQt(font.family())); break;
            case P::SelSize: out.Number(font.pointSize()); break;
            case P::SelCharset: out.Number(selCharset_); break;
            case P::SelPitch: out.Number(font.fixedPitch() ? 2 : 0); break;
            case P::SelBold: out.Number(font.bold() ? 1 : 0); break;
            case P::SelItalic: out.Number(font.italic() ? 1 : 0); break;
            case P::SelUnderline: out.Number(font.underline() ? 1 : 0); break;
            case P::SelStrikeOut: out.Number(font.strikeOut() ? 1 : 0); break;
            default: out.Number(0); break;
        }
    }

    // The same object as widget_, held under its real type to save casts.
    QTextEdit* edit_;
    uint8_t scrollBars_ = 0, alignment_ = 0, borderStyle_ = 1;
    // hideScrollBars_ needs its value here, because the constructor already calls SetScrollBars,
    // which reads it.
    bool plainText_ = false, hideScrollBars_ = true, hideSelection_ = true;
    int32_t selCharset_ = 1;
};

} // namespace

std::unique_ptr<Component> MakeRichEdit(QtPlatform& p) { return std::make_unique<RichEdit>(p); }

} // namespace tarn
