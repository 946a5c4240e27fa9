/*
 * Console output takes two paths here: text goes to the runtime's output as it is and also updates
 * the cell model, while escape sequences gather in pending_ until Emit sends them. Without an
 * output terminal only the model and the plain text change. Cell reads and pokes work on the
 * model, and a poke or a copy to page 0 redraws the touched cells from it. Key, line and byte
 * reads share one input buffer, with raw mode entered for keys and left for the other two. Finish
 * undoes the terminal changes and has to run while the runtime can still write.
 */
#include "engine/console/crt.h"

#include "engine/console/keys.h"
#include "engine/runtime.h"

#include <algorithm>
#include <cstring>
#include <unistd.h>

namespace tarn {

namespace {

// How long the rest of a key's escape sequence may take to arrive.
constexpr int kSequenceWaitMs = 30;
// Largest standard-input read of STDINREAD$.
constexpr int32_t kLargestRead = 32768;

// Attribute bits a terminal can show.
uint16_t Shown(uint16_t attribute) { return attribute & 0xC0FF; }

} // namespace

CrtSetup CrtSetup::Detect() {
    CrtSetup s;
    // Without an output terminal the descriptor stays -1, which also makes TouchOutput register no
    // guard.
    s.outputTerminal = isatty(1) == 1;
    s.outputFd = s.outputTerminal ? 1 : -1;
    s.inputFd = 0;
    s.inputTerminal = isatty(0) == 1;
    s.inputHandle = 0;
    s.outputHandle = 1;
    return s;
}

Crt::Crt(Runtime& rt) : Crt(rt, CrtSetup::Detect()) {}

Crt::Crt(Runtime& rt, const CrtSetup& setup)
    : rt_(rt), setup_(setup), input_(setup.inputFd), raw_(setup.inputFd) {
    screen_.fill(Cell{' ', 7});
    blankRow_.fill(Cell{' ', 7});
    resumeSeen_ = TerminalResumeCount();
    // Tested apart from setup_.inputTerminal, so a setup can have keys read from a descriptor that
    // is no tty; KeyWaiting then skips raw mode.
    inputIsTty_ = setup_.inputFd >= 0 && isatty(setup_.inputFd) == 1;
}

Crt::~Crt() { Finish(); }

void Crt::Start() {
    // A background process that flushes its controlling terminal would be stopped by SIGTTOU,
    // hence the foreground test.
    if (setup_.inputTerminal && InForeground(setup_.inputFd)) tcflush(setup_.inputFd, TCIFLUSH);
}

// A repeated call finds the state already reset and writes nothing more, so an explicit call
// followed by the destructor works.
void Crt::Finish() {
    raw_.Leave();
    if (setup_.outputTerminal) {
        if (Shown(shownAttribute_) != 7) pending_ += "\x1b[0m";
        if (cursorChanged_) pending_ += "\x1b[?25h\x1b[0 q";
        shownAttribute_ = 7;
        cursorChanged_ = false;
        Emit();
    }
    // The guard goes only after Emit has sent the reset, so a fatal signal before that still finds
    // the terminal registered.
    if (outputGuarded_) UnguardOutput(setup_.outputFd);
    outputGuarded_ = false;
}

// ---- output ----

void Crt::Write(std::string_view text) {
    if (setup_.outputTerminal) {
        // The colour change must leave pending_ before the text does, because WriteOut below
        // bypasses that buffer.
        SyncAttribute(attribute_);
        Emit();
    }
    rt_.WriteOut(text.data(), text.size());
    for (char c : text) Put(static_cast<uint8_t>(c));
}

void Crt::NewLine() { Write("\n"); }

void Crt::Put(uint8_t c) {
    switch (c) {
        case '\r': column_ = 0; break;
        case '\n':
            column_ = 0;
            LineFeed();
            break;
        case '\b':
            if (column_ > 0) --column_;
            break;
        case '\t':
            // Moves to the next multiple of 8: column 10 goes to 16, while column 75 gives 80 and
            // so wraps to the start of the next row.
            column_ = (column_ / 8 + 1) * 8;
            if (column_ >= kColumns) {
                column_ = 0;
                LineFeed();
            }
            break;
        case '\a': break;
        default: {
            // Maps the console row to its place in the ring: with top_ at 3, row 24 gives 27 and
            // wraps to array row 2.
            int row = row_ + top_;
            if (row >= kRows) row -= kRows;
            screen_[size_t(row * kColumns + column_)] = Cell{c, attribute_};
            // Wraps as soon as column 79 is filled, so column_ stays within 0..79 for the next
            // store.
            if (++column_ == kColumns) {
                column_ = 0;
                LineFeed();
            }
            break;
        }
    }
}

void Crt::LineFeed() {
    if (row_ < kRows - 1) ++row_;
    else ScrollUp();
}

void Crt::ScrollUp() {
    // The blank row is refilled only when the attribute differs from the last scroll's, which
    // leaves a single row copy for the usual scroll.
    if (blankRow_[0].attribute != attribute_) blankRow_.fill(Cell{' ', attribute_});
    // The old top row becomes the last.
    std::copy(blankRow_.begin(), blankRow_.end(), screen_.begin() + ptrdiff_t(top_ * kColumns));
    if (++top_ == kRows) top_ = 0;
}

// ---- attribute, cursor, title ----

void Crt::SetForeground(int32_t colour) {
    // Keeps the background and higher bits: attribute 0x1E with colour 4 becomes 0x14.
    attribute_ = uint16_t((attribute_ & ~0x0F) | (colour & 0x0F));
}

void Crt::SetBackground(int32_t colour) {
    // The mask keeps the product within 16 bits: 255 * 16 + 15 is 4095. Bits 8 to 11 of a large
    // colour stay in the model, but Shown drops them.
    attribute_ = uint16_t((colour & 0xFF) * 16 + (attribute_ & 0x0F));
}

void Crt::MoveCursor(int32_t column, int32_t row) {
    column &= 0xFF;
    row &= 0xFF;
    // Set before the range check, so a move to column 100 puts the page cursor at 99 and leaves
    // the console cursor alone. A column of 256 becomes 0, hence page column -1.
    pageColumn_ = column - 1;
    pageRow_ = row - 1;
    if (column < 1 || column > kColumns || row < 1 || row > kRows) return;
    column_ = column - 1;
    row_ = row - 1;
    if (setup_.outputTerminal) {
        AppendCursorMove(pending_, row, column);
        Emit();
    }
}

void Crt::SetCursorSize(int32_t size) {
    cursorVisible_ = size >= 1;
    cursorSize_ = size < 1 ? 100 : std::min(size, 100);
    if (setup_.outputTerminal) {
        AppendCursorShape(pending_, cursorVisible_, cursorSize_);
        cursorChanged_ = true;
        // Registers the guard before the new shape reaches the terminal, so a fatal signal in
        // between still restores it.
        TouchOutput();
        Emit();
    }
}

void Crt::ClearConsole() {
    screen_.fill(Cell{' ', attribute_});
    top_ = 0;
    if (setup_.outputTerminal) {
        SyncAttribute(attribute_);
        AppendClearScreen(pending_);
        Emit();
    }
    // The clear sequence leaves the terminal's cursor where it was, so it is homed here; the page
    // cursor goes home with it.
    MoveCursor(1, 1);
}

void Crt::SetTitle(std::string_view title) {
    title_.assign(title);
    if (setup_.outputTerminal) {
        AppendTitle(pending_, title);
        Emit();
    }
}

// ---- cells ----

int Crt::ReadScreenCell(int32_t offset) const {
    if (offset < 0 || offset >= 2 * kScreenCells) return 0;
    // Two offsets share a cell, the even one for the character and the odd one for the attribute:
    // offset 163 is the attribute of cell 81, at row 2, column 2.
    const Cell& cell = Screen(offset / 2);
    return offset % 2 == 0 ? cell.character : cell.attribute;
}

int Crt::ReadScreenCellAt(int32_t row, int32_t column, int32_t which) const {
    row &= 0xFF;
    column &= 0xFF;
    if (row < 1 || row > kRows || column < 1 || column > kColumns) return 0;
    const Cell& cell = Screen((row - 1) * kColumns + column - 1);
    return which == 0 ? cell.character : cell.attribute;
}

int Crt::ReadPageCell(int32_t page, int32_t offset) const {
    if (page == 0) return ReadScreenCell(offset);
    // Offset 4000 is allowed for pages and reaches the character of the extra cell 2000; the
    // console itself ends at 3999.
    if (page < 1 || page >= kPages || offset < 0 || offset > kLastOffset) return 0;
    const Cell cell = PageCell(page, size_t(offset / 2));
    return offset % 2 == 0 ? cell.character : cell.attribute;
}

Crt::Page& Crt::WritablePage(int32_t page) {
    // The page must already be checked to lie in 1..7, since page 0 has no slot here.
    std::unique_ptr<Page>& p = pages_[size_t(page - 1)];
    if (!p) p = std::make_unique<Page>();
    return *p;
}

Crt::Cell Crt::PageCell(int32_t page, size_t cell) const {
    const std::unique_ptr<Page>& p = pages_[size_t(page - 1)];
    return p ? (*p)[cell] : Cell{};
}

void Crt::PokeScreen(int32_t offset, int32_t value) {
    if (offset < 0 || offset >= 2 * kScreenCells) return;
    Cell& cell = Screen(offset / 2);
    if (offset % 2 == 0) cell.character = uint8_t(value);
    else cell.attribute = uint16_t(value);
    DrawCells(offset / 2, offset / 2);
}

void Crt::PokePage(int32_t page, int32_t offset, int32_t value) {
    if (page == 0) return PokeScreen(offset, value);
    if (page < 1 || page >= kPages || offset < 0 || offset > kLastOffset) return;
    Cell& cell = WritablePage(page)[size_t(offset / 2)];
    if (offset % 2 == 0) cell.character = uint8_t(value);
    else cell.attribute = uint16_t(value);
}

void Crt::CopyPage(int32_t from, int32_t to) {
    if (from < 0 || from >= kPages || to < 0 || to >= kPages) return;
    if (from == 0) {
        if (to != 0) {
            Page& page = WritablePage(to);
            // Goes through Screen because the console rows may be rotated in the ring; the page's
            // extra cell keeps its old content.
            for (int i = 0; i < kScreenCells; ++i) page[size_t(i)] = Screen(i);
        }
    } else if (to == 0) {
        for (int i = 0; i < kScreenCells; ++i) Screen(i) = PageCell(from, size_t(i));
        DrawCells(0, kScreenCells - 1);
    } else if (from != to) {
        // An unwritten source empties the target's slot, so the target reads as zero cells too and
        // nothing is allocated.
        if (pages_[size_t(from - 1)]) WritablePage(to) = *pages_[size_t(from - 1)];
        else pages_[size_t(to - 1)].reset();
    }
}

void Crt::PrintToPage(int32_t page, std::string_view text) {
    if (page < 1 || page >= kPages) return;
    Page& cells = WritablePage(page);
    // The start can be negative after a move to column or row 0. At -1 the first character is
    // dropped and the second lands in cell 0.
    const int64_t start = pageRow_ * kColumns + pageColumn_;
    const int64_t length = int64_t(text.size());
    const int64_t first = std::max<int64_t>(start, 0);
    const int64_t end = std::min<int64_t>(start + length, kPageCells);  // cells past the page are dropped
    for (int64_t i = first; i < end; ++i)
        cells[size_t(i)] = Cell{static_cast<uint8_t>(text[size_t(i - start)]), attribute_};
    // Advances by the full length, dropped cells included, and does not wrap: five characters from
    // column 78 leave 83, which the start formula turns into column 3 of the next row.
    pageColumn_ += length;
}

void Crt::PageNewLine() {
    pageColumn_ = 0;
    ++pageRow_;
}

// ---- keys and standard input ----

bool Crt::KeyWaiting() {
    if (!setup_.inputTerminal || setup_.inputFd < 0) return false;
    if (inputIsTty_ && !raw_.Enter()) return false;
    // Polls only when nothing is buffered, so bytes left over from an earlier read count as a
    // waiting key at once.
    if (input_.Pending().empty()) input_.Poll(0);
    return !input_.Pending().empty();
}

int Crt::ReadKeyCode() {
    // Loops past events that are not key presses. An incomplete sequence gets up to 30 ms for more
    // bytes and is then decoded as it stands, which is how a lone ESC becomes the Escape key.
    while (KeyWaiting()) {
        KeyEvent key;
        size_t used = DecodeKey(input_.Pending(), false, key);
        if (used == 0) {
            if (input_.Poll(kSequenceWaitMs)) continue;  // more of the sequence arrived
            used = DecodeKey(input_.Pending(), true, key);
        }
        input_.Consume(used);
        if (!key.down) continue;
        return KeyCode(key, rawKeys_);
    }
    return 0;
}

void Crt::ReleaseKeyboard() { raw_.Leave(); }

std::string Crt::ReadLine() {
    // Leaving raw mode gives line editing and echo back to the terminal driver while the user
    // types.
    ReleaseKeyboard();
    std::string line;
    input_.ReadLine(line);
    return line;
}

std::string Crt::ReadBytes(int32_t n) {
    if (n <= 0) return {};
    ReleaseKeyboard();
    std::string bytes = input_.ReadSome(size_t(std::min(n, kLargestRead)));
    // The result ends at the first zero byte: "AB", a zero and "CD" give "AB", and the rest of
    // that read is discarded.
    size_t zero = bytes.find('\0');
    if (zero != std::string::npos) bytes.resize(zero);
    return bytes;
}

// ---- terminal side ----

void Crt::Emit() {
    if (pending_.empty()) return;
    rt_.WriteOut(pending_);
    pending_.clear();
}

void Crt::TouchOutput() {
    if (outputGuarded_ || setup_.outputFd < 0) return;
    GuardOutput(setup_.outputFd);
    outputGuarded_ = true;
}

void Crt::SyncAttribute(uint16_t attribute) {
    uint32_t resumed = TerminalResumeCount();
    if (resumed != resumeSeen_) {  // the terminal was reset while the process was stopped
        resumeSeen_ = resumed;
        shownAttribute_ = 7;
        if (cursorChanged_) AppendCursorShape(pending_, cursorVisible_, cursorSize_);
    }
    // Compares only the bits a terminal can show, so 0x0107 after 7 sends nothing. The resume
    // check has to come first, as it resets shownAttribute_ to the default.
    if (Shown(attribute) == Shown(shownAttribute_)) return;
    AppendAttribute(pending_, attribute);
    shownAttribute_ = attribute;
    TouchOutput();
}

void Crt::DrawCells(int first, int last) {
    if (!setup_.outputTerminal) return;
    for (int i = first; i <= last; ++i) {
        // Positions the cursor at the first cell and at each row start, since a terminal wider
        // than 80 columns would not wrap there by itself.
        if (i == first || i % kColumns == 0) AppendCursorMove(pending_, i / kColumns + 1, i % kColumns + 1);
        const Cell& cell = Screen(i);
        SyncAttribute(cell.attribute);
        bool control = cell.character < 32 || cell.character == 127;
        pending_ += control ? ' ' : char(cell.character);  // a control byte would act, not show
    }
    // Drawing moved the terminal's cursor but not the model's, so it goes back to where the next
    // Write will store its text.
    AppendCursorMove(pending_, row_ + 1, column_ + 1);
    Emit();
}

} // namespace tarn
