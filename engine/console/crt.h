// The console screen unit: a model of the 80 x 25 console and of seven
// screen pages in memory, the text attribute and cursor, and key reading.
//
// Everything printed goes into the model, so cell reads answer what was
// written whether or not a terminal shows it. When standard output is a
// terminal, colours, cursor moves, clearing, titles and cell writes are also
// shown there with escape sequences; otherwise only the text itself reaches
// the output stream. Keys come from standard input when it is a terminal,
// read in raw mode, which Finish() undoes.
#pragma once

#include "engine/console/standard_input.h"
#include "engine/console/terminal.h"

#include <array>
#include <memory>
#include <cstdint>
#include <string>
#include <string_view>

namespace tarn {

class Runtime;

// Where the console's input and output are, and what they are.
struct CrtSetup {
    bool outputTerminal = false;  // show colours, cursor and cells with escape sequences
    int outputFd = -1;            // the real terminal behind the output (reset by the signal guard)
    int inputFd = -1;             // standard input (-1: none)
    bool inputTerminal = false;   // keys are read from inputFd in raw mode
    int inputHandle = 0;          // what STDINHANDLE and STDOUTHANDLE report
    int outputHandle = 1;

    // The process's own standard input and output (descriptors 0 and 1).
    static CrtSetup Detect();
};

class Crt {
public:
    static constexpr int kColumns = 80;
    static constexpr int kRows = 25;
    static constexpr int kScreenCells = kColumns * kRows;
    static constexpr int kPageCells = kScreenCells + 1;  // pages keep one cell more
    static constexpr int kPages = 8;                      // page 0 is the console itself
    static constexpr int32_t kLastOffset = 4000;          // last valid video-buffer offset

    struct Cell {
        uint8_t character = 0;
        uint16_t attribute = 0;
        bool operator==(const Cell&) const = default;
    };

    // With the process's own standard input and output.
    explicit Crt(Runtime& rt);
    Crt(Runtime& rt, const CrtSetup& setup);
    ~Crt();
    Crt(const Crt&) = delete;
    Crt& operator=(const Crt&) = delete;

    // Start-up: discards console input typed before the program ran.
    void Start();
    // Restores the terminal (raw mode, colours, cursor); every exit path calls it.
    void Finish();

    // ---- output at the console cursor ----
    // Writes text with the current attribute, wrapping at the last column and
    // scrolling at the last row; CR, LF, BS, TAB and BEL act as on a console.
    void Write(std::string_view text);
    // The line end (a line feed; the terminal driver adds the carriage return).
    void NewLine();

    // ---- attribute, cursor, title ----
    uint16_t Attribute() const { return attribute_; }
    void SetForeground(int32_t colour);  // low 4 bits of the attribute
    void SetBackground(int32_t colour);  // colour x 16 plus the foreground
    // 1-based; values are taken modulo 256. The page cursor always follows;
    // the console cursor moves only to a cell of the console.
    void MoveCursor(int32_t column, int32_t row);
    int CursorColumn() const { return column_ + 1; }
    int CursorRow() const { return row_ + 1; }
    void SetCursorSize(int32_t size);  // below 1 hides the cursor
    bool CursorVisible() const { return cursorVisible_; }
    int CursorSize() const { return cursorSize_; }
    void ClearConsole();  // blanks in the current attribute, cursor home
    void SetTitle(std::string_view title);
    const std::string& Title() const { return title_; }

    // ---- cells (video-buffer offsets: two bytes per cell, 160 per row) ----
    int ReadScreenCell(int32_t offset) const;                     // 0 outside the console
    int ReadScreenCellAt(int32_t row, int32_t column, int32_t which) const;  // 1-based, modulo 256
    int ReadPageCell(int32_t page, int32_t offset) const;         // page 0: the console
    void PokeScreen(int32_t offset, int32_t value);
    void PokePage(int32_t page, int32_t offset, int32_t value);   // page 0: the console
    void CopyPage(int32_t from, int32_t to);                      // pages outside 0..7: nothing
    // Stores text into page 1..7 at the page cursor and advances it; cells
    // past the end of the page are dropped.
    void PrintToPage(int32_t page, std::string_view text);
    void PageNewLine();  // page cursor to column 0 of the next row
    int64_t PageColumn() const { return pageColumn_; }
    int64_t PageRow() const { return pageRow_; }
    const Cell& ScreenCell(int index) const { return screen_[Physical(index)]; }

    // ---- keys and standard input ----
    void SetRawKeys(bool on) { rawKeys_ = on; }
    bool RawKeys() const { return rawKeys_; }
    bool KeyWaiting();
    int ReadKeyCode();  // 0 when no key is waiting
    // The next line of standard input without its line end ("" at the end).
    std::string ReadLine();
    // Up to n bytes of standard input in one read.
    std::string ReadBytes(int32_t n);
    int InputHandle() const { return setup_.inputHandle; }
    int OutputHandle() const { return setup_.outputHandle; }
    bool OutputIsTerminal() const { return setup_.outputTerminal; }
    bool KeyboardIsRaw() const { return raw_.active(); }
    // Hands the terminal to another program (a started process that waits):
    // leaves raw key mode; the next key read takes it again.
    void ReleaseKeyboard();

private:
    using Page = std::array<Cell, kPageCells>;

    void Put(uint8_t c);
    void LineFeed();
    void ScrollUp();
    // Terminal side: sends the sequences gathered in pending_.
    void Emit();
    void SyncAttribute(uint16_t attribute);
    void DrawCells(int first, int last);  // screen cells first..last, then the cursor back
    void TouchOutput();

    Runtime& rt_;
    CrtSetup setup_;
    uint16_t attribute_ = 7;
    int column_ = 0, row_ = 0;                   // console cursor, from 0
    int64_t pageColumn_ = 0, pageRow_ = 0;       // page cursor, from 0 (may leave the page)
    // The console's cells, its rows kept as a ring: the top row is row
    // top_ of the array, so a scroll moves no cells.
    std::array<Cell, kScreenCells> screen_;
    int top_ = 0;
    std::array<Cell, kColumns> blankRow_{};  // a row scrolled in, in blankRow_[0].attribute
    size_t Physical(int index) const {
        int row = index / kColumns + top_;
        if (row >= kRows) row -= kRows;
        return size_t(row * kColumns + index % kColumns);
    }
    Cell& Screen(int index) { return screen_[Physical(index)]; }
    const Cell& Screen(int index) const { return screen_[Physical(index)]; }
    // Pages 1..7, made on their first write: a page never written reads as
    // zero cells.
    std::array<std::unique_ptr<Page>, kPages - 1> pages_;
    Page& WritablePage(int32_t page);
    Cell PageCell(int32_t page, size_t cell) const;
    bool rawKeys_ = false;
    bool cursorVisible_ = true;
    int cursorSize_ = 25;
    std::string title_;

    // terminal state
    uint16_t shownAttribute_ = 7;   // what the terminal draws with now
    bool cursorChanged_ = false;    // shape or visibility set: reset at the end
    bool outputGuarded_ = false;
    uint32_t resumeSeen_ = 0;
    std::string pending_;
    bool inputIsTty_ = false;       // raw mode is needed before key reads
    InputBuffer input_;
    RawMode raw_;
};

} // namespace tarn
