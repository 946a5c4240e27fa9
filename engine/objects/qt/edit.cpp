// Edit fields (class 35): one line of text with an optional input mask.
#include "engine/objects/events.h"
#include "engine/objects/qt/controls.h"
#include "engine/runtime.h"

#include <QLineEdit>
#include <QValidator>

namespace tarn {

namespace {

// Upper or lower case for everything typed.
class CaseValidator : public QValidator {
public:
    explicit CaseValidator(uint8_t charCase, QObject* parent) : QValidator(parent), case_(charCase) {}
    // Rewrites the text in place and accepts it, so wrong case is converted and no key is refused.
    // A value of 1 gives upper case and any other value lower case; Edit installs this validator
    // for 1 and 2 only.
    State validate(QString& input, int&) const override {
        input = case_ == 1 ? input.toUpper() : input.toLower();
        return Acceptable;
    }

private:
    uint8_t case_;
};

// An input mask in the class library's notation ("mask;save literals;blank")
// in Qt's notation, with the positions of its literal characters.
struct Mask {
    QString qt;
    bool saveLiterals = true;
    QChar blank = '_';
    // One entry per displayed position. Case switches and escaping backslashes take no position
    // and get no entry, which lets Edit::Text use an index into the displayed text here.
    std::vector<bool> literal;
};

// For example "00/00;0;_" gives qt "99/99;_", saveLiterals false and literal {false, false, true,
// false, false}.
Mask TranslateMask(const QString& text) {
    Mask m;
    // Split at unescaped semicolons.
    QStringList fields;
    QString field;
    for (qsizetype i = 0; i < text.size(); ++i) {
        // The backslash stays in the field: it only keeps an escaped semicolon from splitting
        // here, and the mask loop below still needs it to see that the next character is a
        // literal.
        if (text[i] == '\\' && i + 1 < text.size()) {
            field += text[i];
            field += text[++i];
        } else if (text[i] == ';') {
            fields << field;
            field.clear();
        } else {
            field += text[i];
        }
    }
    // The last field is added even when it is empty, so fields[0] exists for an empty text too.
    fields << field;
    // Only an exact "0" turns saving off; a missing or different field leaves it on.
    if (fields.size() > 1) m.saveLiterals = fields[1] != "0";
    if (fields.size() > 2 && !fields[2].isEmpty()) m.blank = fields[2][0];
    // Characters that a Qt mask would read as codes. As literals they get a backslash: a plain H
    // in the mask becomes "\H", two characters in qt but one displayed position.
    const QString special = "AaNnXx90Dd#HhBb><!\\";
    const QString& mask = fields[0];
    auto literal = [&](QChar c) {
        if (special.contains(c)) m.qt += '\\';
        m.qt += c;
        m.literal.push_back(true);
    };
    for (qsizetype i = 0; i < mask.size(); ++i) {
        QChar c = mask[i];
        switch (c.unicode()) {
            // Dropped, because in a Qt mask this character would switch case conversion off.
            case '!': break;
            case '>': m.qt += (i + 1 < mask.size() && mask[i + 1] == '<') ? (++i, QChar('!')) : QChar('>'); break;
            case '<': m.qt += '<'; break;
            case '\\':
                // The escaped character is consumed here, so it is not read as a code on the next
                // round. A backslash at the very end of the mask is dropped.
                if (i + 1 < mask.size()) literal(mask[++i]);
                break;
            case 'L': m.qt += 'A'; m.literal.push_back(false); break;
            case 'l': m.qt += 'a'; m.literal.push_back(false); break;
            case 'A': m.qt += 'N'; m.literal.push_back(false); break;
            case 'a': m.qt += 'n'; m.literal.push_back(false); break;
            case 'C': m.qt += 'X'; m.literal.push_back(false); break;
            case 'c': m.qt += 'x'; m.literal.push_back(false); break;
            // The two digit codes swap: 0 is the required digit here and 9 the optional one, while
            // Qt has them the other way round.
            case '0': m.qt += '9'; m.literal.push_back(false); break;
            case '9': m.qt += '0'; m.literal.push_back(false); break;
            case '#': m.qt += '#'; m.literal.push_back(false); break;
            case '_': literal(' '); break;
            default: literal(c); break;
        }
    }
    // An empty mask must stay empty, without even the blank field, so that setInputMask removes
    // the mask.
    if (!m.qt.isEmpty()) m.qt += ';' + QString(m.blank);
    return m;
}

class Edit : public WidgetComponent {
public:
    explicit Edit(QtPlatform& p) : WidgetComponent(p, kClsEdit, new QLineEdit, 121, 21) {
        edit_ = static_cast<QLineEdit*>(widget_.data());
        color_ = int32_t(0x80000005);
        // textChanged also reports changes made by setText, so assignments from the program fire
        // Change as well as typing.
        QObject::connect(edit_, &QLineEdit::textChanged, [this] { FireEvent(Rt(), *this, Event::Change); });
    }

    void Apply(Runtime& rt, const PropertyInfo& p, const Operands& ops) override {
        switch (p.id) {
            // 32767 is QLineEdit's own default limit and stands for "no limit"; Read turns it back
            // into 0.
            case P::MaxLength: edit_->setMaxLength(ops.I(0) > 0 ? ops.I(0) : 32767); break;
            case P::BorderStyle: edit_->setFrame(ops.I(0) != 0); break;
            case P::EditMask:
                // Set before the widget gets its mask, so a Change handler run by setInputMask
                // already finds the new literal positions in Text.
                mask_ = TranslateMask(ToQt(ops.S(0)));
                maskText_ = ops.S(0);
                edit_->setInputMask(mask_.qt);
                break;
            case P::EditText: edit_->setText(ToQt(ops.S(0))); ShowNow(); break;
            case P::SelStart: edit_->setCursorPosition(ops.I(0)); break;
            // Moving the cursor drops the selection, so SelStart has to be set before SelLength:
            // start 2 and then length 3 select positions 2 to 4.
            case P::SelLength: edit_->setSelection(SelStart(), ops.I(0)); break;
            // insert replaces the selected text, or inserts at the cursor when nothing is
            // selected.
            case P::SelText: edit_->insert(ToQt(ops.S(0))); break;
            case P::AutoSize: autoSize_ = ops.I(0) != 0; break;
            case P::ReadOnly: edit_->setReadOnly(ops.I(0) != 0); break;
            case P::CharCase:
                charCase_ = uint8_t(ops.I(0));
                // The line edit does not own its validator. The old one is a child of edit_ and
                // would otherwise stay until the widget is destroyed.
                delete edit_->validator();
                edit_->setValidator(charCase_ == 1 || charCase_ == 2 ? new CaseValidator(charCase_, edit_) : nullptr);
                // Setting a validator does not rewrite text that is already there, so it is
                // converted once here.
                if (charCase_ == 1 || charCase_ == 2) {
                    QString t = edit_->text();
                    edit_->setText(charCase_ == 1 ? t.toUpper() : t.toLower());
                }
                break;
            case P::Modified: edit_->setModified(ops.I(0) != 0); break;
            case P::PasswordChar:
                password_ = char(ops.I(0));
                if (password_ == 0) {
                    edit_->setEchoMode(QLineEdit::Normal);
                    edit_->setStyleSheet(QString());
                } else {
                    edit_->setEchoMode(QLineEdit::Password);
                    // The style sheet wants a character number. Going through uint8_t keeps codes
                    // above 127 positive where char is signed: 200 would otherwise come out as
                    // -56.
                    edit_->setStyleSheet(QString("QLineEdit { lineedit-password-character: %1; }")
                                             .arg(int(uint8_t(password_))));
                }
                break;
            default: WidgetComponent::Apply(rt, p, ops); break;
        }
    }

    void Read(Runtime& rt, const PropertyInfo& p, const Operands& args, ReadResult& out) override {
        switch (p.id) {
            case P::MaxLength: out.Number(edit_->maxLength() == 32767 ? 0 : edit_->maxLength()); break;
            case P::BorderStyle: out.Number(edit_->hasFrame() ? 1 : 0); break;
            case P::EditMask: out.Text(maskText_); break;
            case P::IsMasked: out.Number(edit_->inputMask().isEmpty() ? 0 : 1); break;
            // The text as shown, with the mask's literals and blanks, which Text may leave out.
            case P::EditText: out.Text(FromQt(edit_->displayText())); break;
            case P::SelStart: out.Number(SelStart()); break;
            case P::SelLength: out.Number(edit_->selectedText().size()); break;
            case P::SelText: out.Text(FromQt(edit_->selectedText())); break;
            case P::AutoSize: out.Number(autoSize_ ? 1 : 0); break;
            case P::ReadOnly: out.Number(edit_->isReadOnly() ? 1 : 0); break;
            case P::CharCase: out.Number(charCase_); break;
            case P::Modified: out.Number(edit_->isModified() ? 1 : 0); break;
            // A text of exactly one character, even with no password character set: it then holds
            // a zero character.
            case P::PasswordChar: out.Text(std::string(1, password_)); break;
            default: WidgetComponent::Read(rt, p, args, out); break;
        }
    }

protected:
    QPalette::ColorRole ColorRole() const override { return QPalette::Base; }
    void SetText(const std::string& text) override {
        edit_->setText(ToQt(text));
        ShowNow();
    }
    // With literals not saved, the displayed text is filtered by position: under "00/00;0;_" a
    // shown "12/3_" gives "123". A character equal to the blank is dropped wherever it stands, and
    // positions past the end of the literal table count as typed.
    std::string Text() const override {
        if (edit_->inputMask().isEmpty() || mask_.saveLiterals) return FromQt(edit_->text());
        // Without the mask's literal characters.
        QString shown = edit_->displayText(), kept;
        for (qsizetype i = 0; i < shown.size(); ++i)
            if (size_t(i) >= mask_.literal.size() || !mask_.literal[size_t(i)])
                if (shown[i] != mask_.blank) kept += shown[i];
        return FromQt(kept);
    }

private:
    // selectionStart is -1 without a selection, and with one the cursor may stand at either end,
    // so neither value alone is enough.
    int SelStart() const { return edit_->hasSelectedText() ? edit_->selectionStart() : edit_->cursorPosition(); }

    // The same widget as widget_, kept with its real type.
    QLineEdit* edit_;
    Mask mask_;
    // The mask as the program gave it, since the Qt form cannot be turned back into it.
    std::string maskText_;
    // Stored and read back only; it does not resize the field.
    bool autoSize_ = true;
    uint8_t charCase_ = 0;
    char password_ = 0;
};

} // namespace

std::unique_ptr<Component> MakeEdit(QtPlatform& p) { return std::make_unique<Edit>(p); }

} // namespace tarn
