// The class and property rows, and lookups over them.
#include "engine/codes/classes.h"

#include <array>
#include <cstring>
#include <strings.h>

namespace tarn {

namespace {

using enum P;

// Row builders for the common shapes.
constexpr PropertyInfo Row(uint8_t c, P p, const char* layout, const char* conv, char read,
                           const char* readArgs = "", const char* readConv = "") {
    // The values follow the member order of PropertyInfo, and nothing checks the strings against
    // each other. conv needs one letter for each converted value, not for each layout entry, and
    // readConv needs one for each converted read argument. Pixel on a form shows both: a write
    // takes "E E E" with "iii", a read takes "E E" with "ww".
    return {c, p, layout, conv, read, readArgs, readConv};
}
// Writing truncates toward zero, so 3.9 is stored as 3 and -3.9 as -3.
constexpr PropertyInfo Int(uint8_t c, P p) { return Row(c, p, "E", "i", 'N'); }        // value, N
// Just the low 8 bits count: 256 becomes 0 and so false, while 255 is read back as -1.
constexpr PropertyInfo Bool(uint8_t c, P p) { return Row(c, p, "E", "b", 'N'); }       // Boolean, N
// The same 8-bit conversion as Bool under another letter, so an enumeration value above 127 is
// read back negative.
constexpr PropertyInfo Enum(uint8_t c, P p) { return Row(c, p, "E", "e", 'N'); }       // enumeration, N
// The one-letter builders fix reading and writing to the same type. A property that differs
// between the two, such as Glyph, needs a full Row.
constexpr PropertyInfo Txt(uint8_t c, P p) { return Row(c, p, "E", "t", 'T'); }       // text, T
// With read set to 0 a lookup for reading passes over the row, so the name cannot stand in an
// expression.
constexpr PropertyInfo SetInt(uint8_t c, P p) { return Row(c, p, "E", "i", 0); }       // value, no read
// conv stays empty because the operand is a raw 32-bit address and not an evaluated expression.
constexpr PropertyInfo Handler(uint8_t c, P p) { return Row(c, p, "H", "", 0); }
// The operand names an object by kind, class and locator, so there is no value to convert and no
// letter in conv.
constexpr PropertyInfo Obj(uint8_t c, P p) { return Row(c, p, "O", "", 0); }
// The layout is an empty string and not nullptr. IsStatement tests the pointer, so a null here
// would turn the action into something that cannot be executed.
constexpr PropertyInfo Action(uint8_t c, P p) { return Row(c, p, "", "", 0); }         // no operands
// One byte follows the property code and has to be consumed. Declaring such a row as Action would
// leave that byte in the stream, where it would be taken for the start of what comes next.
constexpr PropertyInfo Term(uint8_t c, P p) { return Row(c, p, "T", "", 0); }          // terminator
// The null layout is what makes IsStatement false, so an assignment to this name finds no row.
constexpr PropertyInfo ReadN(uint8_t c, P p) { return Row(c, p, nullptr, "", 'N'); }   // read only
// The list has no count in front. It runs until 0x0B appears where a class code would stand, which
// means 0x0B can never be used as a class code.
constexpr PropertyInfo ObjList(uint8_t c, P p) { return Row(c, p, "OL", "", 0); }
// Four layout entries but one conv letter: the position is the sole value, and the item and the
// two ignored bytes are taken as they are.
constexpr PropertyInfo InsertItemRow(uint8_t c) { return Row(c, InsertItem, "b E OI b", "i", 0); }

// ---- forms, menus, dialogs ----

constexpr PropertyInfo kForm[] = {
    Txt(0, Caption), Int(1, Left), Int(2, Height), Action(3, Show),
    Row(4, ShowModal, "T", "", 'N'), Int(5, Top), Int(6, Width),
    Row(7, Icon, "E", "v", 'N'), Action(8, Center), Handler(9, OnResize), Int(10, ClientHeight),
    Int(11, ClientWidth), Action(12, Close), Int(13, Color), Handler(16, OnClick),
    Enum(17, BorderStyle), Enum(18, FormStyle), Enum(19, WindowState), Enum(20, TileMode),
    Row(21, MDIChildCount, "E", "x", 'N'), Term(22, ArrangeIcons), Term(23, Cascade), Term(24, Next),
    Term(25, Previous), Term(26, Tile), Handler(27, OnClose), Obj(28, OwnerForm), Handler(29, OnKeyPress),
    Handler(30, OnShow), Row(31, IconResource, "u8", "", 0), Handler(32, OnKeyDown),
    SetInt(33, ModalResult), Handler(34, OnMouseDown), Handler(35, OnMouseMove), Handler(36, OnMouseUp),
    Bool(37, Enabled), Bool(38, Visible), Bool(39, ShowHint), Txt(40, Hint), Obj(41, PopupMenu),
    Int(42, Cursor), Bool(43, AutoScroll), Action(44, HideTitleBar), Action(45, ShowTitleBar),
    Row(46, AddBorderIcons, "VL", "e", 0), Row(47, RemoveBorderIcons, "VL", "e", 0), Handler(48, OnPaint),
    Action(49, Repaint), ReadN(50, Handle), Handler(51, OnMessage),
    Row(56, Pixel, "E E E", "iii", 'N', "E E", "ww"), Int(59, CopyMode), Handler(61, OnKeyUp),
    Row(64, TextHeight, nullptr, "", 'N', "E", "t"), Row(65, TextWidth, nullptr, "", 'N', "E", "t"),
    Bool(66, KeyPreview), Handler(67, OnHint), Obj(68, Font), Action(70, ShapeFromBitmap),
};

// Codes are private to a class. RemoveItems is 4 here, 15 on a menu item and 9 on a popup menu, so
// a code means nothing until the class is known.
constexpr PropertyInfo kMainMenu[] = {
    Obj(0, AttachTo), ObjList(1, AddItems), InsertItemRow(2), ReadN(3, Handle), ObjList(4, RemoveItems),
    SetInt(5, DeleteItem),
};

// An item has the same four list operations as the menus, AddItems, InsertItem, RemoveItems and
// DeleteItem, so items can hold further items.
constexpr PropertyInfo kMenuItem[] = {
    Txt(0, Caption), Handler(1, OnClick), ObjList(2, AddItems), InsertItemRow(3), Bool(4, Enabled),
    Bool(5, Visible), Bool(6, RadioItem), Bool(7, Checked), Txt(8, ShortCut), ReadN(9, Handle),
    Txt(10, Hint), ReadN(11, Command), ReadN(12, Count), Int(13, MenuIndex), Int(14, UserValue),
    ObjList(15, RemoveItems), SetInt(16, DeleteItem),
};

// Popup and OnPopup are separate identities: code 3 is a statement with two integers, code 5 binds
// a handler.
constexpr PropertyInfo kPopupMenu[] = {
    Enum(0, Alignment), ObjList(1, AddItems), InsertItemRow(2), Row(3, Popup, "E E", "ii", 0),
    ReadN(4, Handle), Handler(5, OnPopup), Bool(6, AutoPopup), Int(7, WindowHandle), Int(8, UserValue),
    ObjList(9, RemoveItems), SetInt(10, DeleteItem),
};

// Both the open and the save dialog use these rows, so a change here affects the two classes.
// Execute has an empty layout and also reads as a number, so it works as a plain statement and
// inside an expression.
constexpr PropertyInfo kFileDialog[] = {
    Txt(0, Title), Txt(1, Filter), Int(2, FilterIndex), Txt(3, InitialDir),
    Row(4, Execute, "", "", 'N'), Txt(5, FileName),
};

// ---- controls ----

constexpr PropertyInfo kLabel[] = {
    Txt(0, Caption), Int(1, Left), Int(2, Height), Obj(3, Parent), Int(4, Top), Int(5, Width),
    Int(6, ClientHeight), Int(7, ClientWidth), Obj(8, Font), Bool(9, Enabled), Bool(10, Visible),
    Bool(11, WordWrap), Enum(12, Alignment), Bool(13, Transparent), Int(14, Color), Bool(15, ShowHint),
    Txt(16, Hint), Handler(17, OnClick), Bool(18, AutoSize), Obj(19, PopupMenu), Enum(20, Align),
    Int(21, Cursor), Enum(22, Layout), Handler(23, OnDblClick), Handler(24, OnMouseDown),
    Handler(25, OnMouseMove), Handler(26, OnMouseUp), ReadN(27, CanvasHandle), Handler(28, Reserved),
    Int(29, Escapement), Enum(30, TextStyle), Int(31, UpperColor), Int(32, LowerColor), Int(33, UserValue),
};

// PasswordChar keeps one byte of its text: "*abc" stores 42, the code of the asterisk, and an
// empty text stores 0. Code 20 is a handler that is accepted so that its operand gets consumed,
// but EventOf maps it to Event::Reserved.
constexpr PropertyInfo kEdit[] = {
    Txt(0, Text), Int(1, Left), Int(2, Height), Obj(3, Parent), Int(4, Top), Int(5, Width), Obj(6, Font),
    Bool(7, Enabled), Bool(8, Visible), Obj(9, PopupMenu), Int(10, MaxLength), Enum(11, Align),
    Enum(12, BorderStyle), Int(13, Color), Bool(14, ShowHint), Txt(15, Hint), Handler(16, OnChange),
    Handler(17, OnKeyDown), Handler(18, OnKeyPress), ReadN(19, Handle), Handler(20, Reserved),
    Int(21, TabOrder), Txt(22, EditMask), ReadN(23, IsMasked), Txt(24, EditText), Int(25, SelLength),
    Int(26, SelStart), Txt(27, SelText), Bool(28, AutoSize), Bool(29, ReadOnly), Enum(30, CharCase),
    Bool(31, Modified), Row(32, PasswordChar, "E", "c", 'T'), Handler(33, OnKeyUp), Int(34, UserValue),
};

// Check boxes and radio buttons share their codes.
constexpr PropertyInfo kCheckRadio[] = {
    Txt(0, Caption), Int(1, Left), Int(2, Height), Obj(3, Parent), Int(4, Top), Int(5, Width), Obj(6, Font),
    Bool(7, Checked), Handler(8, OnClick), Bool(9, Enabled), Bool(10, Visible), Obj(11, PopupMenu),
    ReadN(12, Handle), Enum(14, Align), Txt(15, Hint), Bool(16, ShowHint), Int(17, TabOrder),
    Int(18, UserValue),
};

// The class has a font, so codes 200 to 213 belong to the shared font rows and new codes here have
// to keep clear of them.
constexpr PropertyInfo kGroupBox[] = {
    Enum(0, Align), Int(1, Left), Int(2, Height), Int(3, Top), Int(4, Width), Obj(5, Parent), Int(6, Cursor),
    Bool(7, Enabled), Bool(8, Visible), Bool(9, ShowHint), Txt(10, Hint), Txt(11, Caption), Int(12, Color),
    Int(13, TabOrder), Obj(14, Font), Obj(15, PopupMenu), ReadN(16, Handle), Handler(17, OnClick),
    Handler(18, OnDblClick), Handler(19, OnMouseDown), Handler(20, OnMouseMove), Handler(21, OnMouseUp),
    Term(22, Refresh), Int(23, UserValue),
};

constexpr PropertyInfo kRichEdit[] = {
    Int(0, Left), Int(1, Height), Obj(2, Parent), Int(3, Top), Int(4, Width), Obj(5, Font), Bool(6, Modified),
    Bool(7, ReadOnly), Enum(8, ScrollBars), Bool(9, PlainText), Bool(10, WordWrap), Txt(11, Text),
    Int(12, SelLength), Int(13, SelStart), Txt(14, SelText), Term(15, Clear), Term(16, CutToClipboard),
    Term(17, CopyToClipboard), Term(18, PasteFromClipboard), Term(19, SelectAll),
    Row(20, AddLine, "b E b", "t", 0), Row(21, LoadFromFile, "b E b", "t", 0),
    Row(22, LoadFromStream, "O b", "", 0), Row(23, SaveToFile, "b E b", "t", 0),
    Row(24, SaveToStream, "O b", "", 0), ReadN(25, LineCount), Row(26, Line, "E E", "it", 'T', "E", "w"),
    Bool(27, Enabled), Bool(28, Visible), Obj(29, PopupMenu), Int(30, Color), Bool(31, ShowHint),
    Txt(32, Hint), Handler(33, OnChange), Handler(34, OnKeyDown), Handler(35, OnKeyPress),
    Handler(36, OnMouseDown), Handler(37, OnMouseUp), Handler(38, OnMouseMove), Enum(39, Align),
    Enum(40, Alignment), Enum(41, BorderStyle), Bool(42, HideScrollBars), Bool(43, HideSelection),
    Obj(44, SelFont), ReadN(45, CaretLine), ReadN(46, CaretColumn), Handler(47, OnKeyUp),
    Row(48, AddLines, "VL", "t", 0), Bool(49, WantTabs), Int(50, TabOrder), ReadN(51, Handle),
    Int(52, UserValue),
    // Attributes of the selected text.
    Int(220, SelColor), Txt(221, SelName), Int(222, SelSize), Row(223, SelAddStyle, "VL", "i", 0),
    Row(224, SelRemoveStyle, "VL", "i", 0), Int(225, SelCharset), Int(226, SelPitch), Bool(227, SelBold),
    Bool(228, SelItalic), Bool(229, SelUnderline), Bool(230, SelStrikeOut),
};

// Panel takes a plain byte between its index and its value, which is why three layout entries have
// two conv letters. The same byte decides whether a read gives a number or a text, hence 'V'.
constexpr PropertyInfo kStatusBar[] = {
    Enum(0, Align), Int(1, Left), Int(2, Height), Int(3, Top), Int(4, Width), Obj(5, Parent), Int(6, Cursor),
    Bool(7, Enabled), Bool(8, Visible), Bool(9, ShowHint), Txt(10, Hint), Bool(11, SimplePanel),
    Txt(12, SimpleText), Bool(13, SizeGrip), Int(14, TabOrder), Row(15, AddPanels, "VL", "t", 0),
    Action(16, ClearPanels), Row(17, Panel, "E u8 E", "iv", 'V', "E u8", "w"), Obj(18, PopupMenu),
    Handler(19, OnResize), ReadN(20, Handle),
};

// Code 15 is not defined, so FindProperty gives nullptr for it, as it does for other gaps.
constexpr PropertyInfo kGauge[] = {
    Enum(0, Align), Int(1, Left), Int(2, Height), Int(3, Top), Int(4, Width), Obj(5, Parent), Int(6, Cursor),
    Enum(7, Kind), Int(8, MinValue), Int(9, MaxValue), Int(10, Progress), Bool(11, Enabled),
    Bool(12, Visible), Bool(13, ShowHint), Txt(14, Hint), Int(16, Color), Int(17, BackColor),
    Int(18, ForeColor), Bool(19, ShowText), Enum(20, BorderStyle), Obj(21, PopupMenu), Obj(22, Font),
};

// CopyCaption uses 255, the highest value a code can have, and the index rows hold 256 entries to
// make room for it. Glyph takes a number or a text as evaluated, while GlyphResource takes a raw
// byte from the stream with no expression.
constexpr PropertyInfo kButton[] = {
    Txt(0, Caption), Int(1, Left), Int(2, Height), Handler(3, OnClick), Obj(4, Parent), Int(5, Top),
    Int(6, Width), Obj(7, Font), Handler(8, OnStartDrag), Handler(9, OnEndDrag), Handler(10, OnMouseDown),
    Term(11, DragMove), Bool(12, Enabled), Bool(13, Visible), Int(14, ModalResult), Bool(15, ShowHint),
    Txt(16, Hint), Int(17, TabOrder), Enum(18, Kind), Int(19, Spacing), Enum(20, Layout),
    Int(21, NumGlyphs), Row(22, Glyph, "E", "v", 'N'), Row(23, GlyphResource, "u8", "", 0),
    Handler(24, OnMouseMove), Handler(25, OnMouseUp), Int(26, Cursor), Obj(27, PopupMenu), Bool(28, Cancel),
    Bool(29, Default), ReadN(30, Handle), Handler(31, Reserved), Enum(32, Align), Int(33, Color),
    Handler(34, OnKeyDown), Handler(35, OnKeyPress), Handler(36, OnKeyUp), Int(37, UserValue),
    Row(255, CopyCaption, "BR", "", 0),
};

// ---- fonts: a font object's own codes, and 200 + code on a control ----

constexpr PropertyInfo kFontRows[] = {
    Int(0, Color), Txt(1, Name), Int(2, Size), Row(3, AddStyle, "VL", "i", 0),
    Row(4, RemoveStyle, "VL", "i", 0), Row(5, FontCount, "E", "x", 'N'),
    Row(6, FontNames, "E E", "xx", 'T', "E", "w"), Int(7, Handle), Int(8, Charset), Int(9, Pitch),
    Bool(10, Bold), Bool(11, Italic), Bool(12, Underline), Bool(13, StrikeOut),
};

// ---- files, streams and string lists ----

constexpr PropertyInfo kFile[] = {
    Row(0, Open, "E E", "ti", 'N', "E E", "tw"), Action(1, Close),
    Row(2, ReadNumber, nullptr, "", 'N', "E", "w"), Row(3, ReadString, nullptr, "", 'T', "E", "w"),
    Row(4, WriteNumber, "E E", "ni", 0), Row(5, WriteString, "E E", "ti", 0), Row(6, Seek, "E E", "ii", 0),
    Row(7, Size, "E", "x", 'N'), Int(8, Position), Row(9, CopyFrom, "O E b", "i", 0),
    Row(10, ReadLine, nullptr, "", 'T'), Row(11, WriteLine, "E", "t", 0), ReadN(12, LineCount),
    Row(15, ReadString, nullptr, "", 'T', "E", "w"), Row(16, WriteString, "E E", "ti", 0),
    Row(19, WriteArray, "AR E", "i", 0), Row(20, ReadArray, "AR E", "i", 0), ReadN(21, EndOfFile),
    Row(22, WriteRecordField, "RF", "", 0), Row(23, ReadRecordField, "RF", "", 0), ReadN(24, Handle),
    SetInt(25, WriteResource), ReadN(26, ReadByte), SetInt(27, WriteByte),
};

// Several identities occur twice under different codes. Size is 0 for writing alone and 7 for
// both, so a lookup by name gives 0 for an assignment and 7 for a read. ReadString at 15 and
// WriteString at 16 are reached by code, since a name search stops at 3 and 5. The codes are not
// those of a file: 20 writes an array here but reads one there.
constexpr PropertyInfo kMemoryStream[] = {
    Row(0, Size, "E", "i", 0), Action(1, Clear), Row(2, ReadNumber, nullptr, "", 'N', "E", "w"),
    Row(3, ReadString, nullptr, "", 'T', "E", "w"), Row(4, WriteNumber, "E E", "ni", 0),
    Row(5, WriteString, "E E", "ti", 0), Row(6, Seek, "E E", "ii", 0), Int(7, Size), Int(8, Position),
    Row(9, CopyFrom, "O E b", "i", 0), Row(10, ReadLine, nullptr, "", 'T'), Row(11, WriteLine, "E", "t", 0),
    ReadN(12, LineCount), Row(15, ReadString, nullptr, "", 'T', "E", "w"),
    Row(16, WriteString, "E E", "ti", 0), ReadN(17, Memory), Row(20, WriteArray, "AR E", "i", 0),
    Row(21, ReadArray, "AR E", "i", 0), Row(22, WriteMemory, "E E", "ni", 0),
    Row(23, ReadMemory, "E E", "ni", 0), Row(24, WriteRecordField, "RF", "", 0),
    Row(25, ReadRecordField, "RF", "", 0), SetInt(26, WriteResource),
};

// Split, Join and IndexOf work as statements and as reads. As statements, Join and IndexOf
// evaluate their operands and discard them, which still has to happen to move past them in the
// stream. Item truncates its index when written and rounds it when read, as Line does on a rich
// edit. LoadFromStream at 15 is reached by code, because a name search stops at 13.
constexpr PropertyInfo kStringList[] = {
    Enum(0, Duplicates), ReadN(1, Count), Bool(2, Sorted), Term(3, Clear), Row(4, AddItems, "VL", "t", 0),
    Row(5, DeleteItems, "VL", "i", 0), Row(6, Exchange, "b E b E b", "ii", 0),
    Row(7, IndexOf, "E", "x", 'N', "E", "t"), Row(8, InsertItem, "b E b E b", "it", 0), Term(9, Sort),
    Row(10, Item, "E E", "it", 'T', "E", "w"), Txt(11, Text), Row(12, LoadFromFile, "b E b", "t", 0),
    Row(13, LoadFromStream, "O b", "", 0), Row(14, SaveToFile, "b E b", "t", 0),
    Row(15, LoadFromStream, "O b", "", 0), Row(16, AddStrings, "O b", "", 0),
    Row(17, Split, "E E", "tt", 'N', "E E", "tt"), Row(18, Join, "E E E", "xxx", 'T', "E E E", "kkt"),
};

// Takes the array by reference, so handing it a plain pointer does not compile. That protects the
// sizeof division in TARN_ROWS, which would give a wrong count for a pointer.
template <size_t N>
constexpr const PropertyInfo* Rows(const PropertyInfo (&rows)[N]) { return rows; }

// Expands to two initializers, the pointer and the count, which fill the last two members of
// ClassInfo. It therefore has to stay at the end of a row.
#define TARN_ROWS(table) Rows(table), sizeof(table) / sizeof(table[0])
// The null pointer makes Built() false, and the count of 0 lets the loops over properties run
// without a special case. The class itself can still be found by code and by name.
#define TARN_NO_ROWS nullptr, 0

// code, runtime class, source name, storage, arrays, resolvable, tagged, font, gui, rows
constexpr ClassInfo kClasses[] = {
    {30, "TForm", "Form", Storage::List, true, true, true, true, true, TARN_ROWS(kForm)},
    {31, "TLabels", "Label", Storage::List, true, false, true, true, true, TARN_ROWS(kLabel)},
    {32, "TBitBtns", "Button", Storage::List, true, false, true, true, true, TARN_ROWS(kButton)},
    {33, "TPanels", "Panel", Storage::List, true, true, true, false, true, TARN_NO_ROWS},
    {34, "TFont", "Font", Storage::List, true, true, false, false, false, TARN_ROWS(kFontRows)},
    {35, "TEdits", "Edit", Storage::List, true, false, true, true, true, TARN_ROWS(kEdit)},
    {36, "TMainMenu", "MainMenu", Storage::Table, false, false, false, false, true, TARN_ROWS(kMainMenu)},
    {37, "TMenuItems", "MenuItem", Storage::List, true, true, true, false, true, TARN_ROWS(kMenuItem)},
    {38, "TPopupMenus", "PopupMenu", Storage::List, true, true, true, false, true, TARN_ROWS(kPopupMenu)},
    {39, "TListBoxs", "ListBox", Storage::List, true, false, true, false, true, TARN_NO_ROWS},
    {40, "TCheckBoxs", "CheckBox", Storage::List, true, false, true, true, true, TARN_ROWS(kCheckRadio)},
    {41, "TRadioButtons", "RadioButton", Storage::List, true, false, true, true, true, TARN_ROWS(kCheckRadio)},
    {42, "TComboBoxs", "ComboBox", Storage::List, true, false, true, false, true, TARN_NO_ROWS},
    {43, "TImages", "Image", Storage::List, true, true, true, false, true, TARN_NO_ROWS},
    {44, "TOpenDialog", "OpenDialog", Storage::List, true, false, false, false, true, TARN_ROWS(kFileDialog)},
    {45, "TSaveDialog", "SaveDialog", Storage::List, true, false, false, false, true, TARN_ROWS(kFileDialog)},
    {46, "FileObject", "File", Storage::Table, false, false, false, false, false, TARN_ROWS(kFile)},
    {47, "TMemoryStream", "MemoryStream", Storage::List, true, false, false, false, false,
     TARN_ROWS(kMemoryStream)},
    {48, "TRichEdits", "RichEdit", Storage::List, true, false, true, true, true, TARN_ROWS(kRichEdit)},
    {49, "TTimers", "Timer", Storage::List, true, false, true, false, true, TARN_NO_ROWS},
    {50, "TPaintBoxs", "PaintBox", Storage::List, true, true, true, false, true, TARN_NO_ROWS},
    {51, "TCoolBtns", "FlatButton", Storage::List, true, false, true, false, true, TARN_NO_ROWS},
    {52, "SocketObject", "Socket", Storage::Table, false, false, false, false, false, TARN_NO_ROWS},
    {53, "TTabControls", "TabControl", Storage::List, true, true, true, false, true, TARN_NO_ROWS},
    {54, "TScrollBars", "ScrollBar", Storage::List, true, false, true, false, true, TARN_NO_ROWS},
    {56, "TFileListBoxs", "FileListBox", Storage::List, true, false, true, false, true, TARN_NO_ROWS},
    {57, "TImageList", "ImageList", Storage::List, true, true, false, false, true, TARN_NO_ROWS},
    {59, "TTrackBars", "TrackBar", Storage::List, true, false, true, false, true, TARN_NO_ROWS},
    {60, "TStatusBar", "StatusBar", Storage::List, true, false, true, false, true, TARN_ROWS(kStatusBar)},
    {63, "TGauge", "Gauge", Storage::List, true, false, false, true, true, TARN_ROWS(kGauge)},
    {64, "TOvalBtns", "OvalButton", Storage::List, true, false, true, false, true, TARN_NO_ROWS},
    {66, "TBitmap", "Bitmap", Storage::List, true, true, false, false, true, TARN_NO_ROWS},
    {68, "RectObject", "Rect", Storage::Table, false, false, false, false, false, TARN_NO_ROWS},
    {69, "TGroupBoxs", "GroupBox", Storage::List, true, true, true, true, true, TARN_ROWS(kGroupBox)},
    {70, "TScrollBoxs", "ScrollBox", Storage::List, true, true, true, false, true, TARN_NO_ROWS},
    {71, "TrayIconRecord", "TrayIcon", Storage::Table, false, false, false, false, false, TARN_NO_ROWS},
    {72, "TRegistry", "Registry", Storage::List, false, false, false, false, false, TARN_NO_ROWS},
    {73, "PrinterObject", "Printer", Storage::Single, false, false, false, false, true, TARN_NO_ROWS},
    {74, "TStringList", "StringList", Storage::List, true, true, false, false, false, TARN_ROWS(kStringList)},
    {75, "TFontDialogs", "FontDialog", Storage::List, true, false, true, false, true, TARN_NO_ROWS},
    {76, "TGlassFrames", "GlassFrame", Storage::List, true, false, true, false, true, TARN_NO_ROWS},
    {78, "ClipboardObject", "Clipboard", Storage::Single, false, false, false, false, true, TARN_NO_ROWS},
    {79, "TSplitters", "Splitter", Storage::List, true, false, true, false, true, TARN_NO_ROWS},
    {80, "THeaders", "Header", Storage::List, true, false, true, false, true, TARN_NO_ROWS},
    {84, "TOLEObject", "OleObject", Storage::List, true, false, false, false, false, TARN_NO_ROWS},
    {85, "ApplicationObject", "Application", Storage::Single, false, false, false, false, true, TARN_NO_ROWS},
    {86, "TOLEContainers", "OleContainer", Storage::List, true, false, true, false, true, TARN_NO_ROWS},
};

#undef TARN_ROWS
#undef TARN_NO_ROWS

constexpr const char* kPropertyNames[] = {
#define TARN_PROPERTY_NAME(p) #p,
    TARN_PROPERTIES(TARN_PROPERTY_NAME)
#undef TARN_PROPERTY_NAME
#define TARN_EVENT_PROPERTY_NAME(e) "On" #e,
    TARN_EVENTS(TARN_EVENT_PROPERTY_NAME)
#undef TARN_EVENT_PROPERTY_NAME
    "Reserved",
};

// The entries follow the order of Event because both expand TARN_EVENTS. The two literals after
// the macro stand for Reserved and None, so each enumerator has an entry.
constexpr const char* kEventNames[] = {
#define TARN_EVENT_NAME(e) #e,
    TARN_EVENTS(TARN_EVENT_NAME)
#undef TARN_EVENT_NAME
    "Reserved",
    "",
};

// The event identities form one unbroken run in P, in the order of Event, so subtracting this
// start turns one into the other.
constexpr size_t kFirstEventProperty = size_t(OnClick);

// Class code -> row, and per class code -> property row, built once.
struct Index {
    // With 256 entries any uint8_t is a valid index, and the braces set all entries to nullptr,
    // which then stands for an unassigned code.
    std::array<const ClassInfo*, 256> classes{};
    // One row of 256 pointers for each code from 30 to 86, thus 57 rows, including those for
    // unassigned class codes, which stay null.
    std::array<std::array<const PropertyInfo*, 256>, kLastClass - kFirstClass + 1> rows{};

    // Stores pointers into the constant tables and copies nothing, so the results of lookups stay
    // valid for the whole run of the program.
    Index() {
        for (const ClassInfo& c : kClasses) {
            classes[c.code] = &c;
            // The subtraction needs a code between kFirstClass and kLastClass: 32 goes to row 2
            // and 74 to row 44. A class added outside that range would write beyond the array
            // unless the constants move too.
            auto& own = rows[c.code - kFirstClass];
            // If a table held the same code twice, the later row would silently win here, while
            // the search by name would still stop at the first.
            for (size_t i = 0; i < c.propertyCount; ++i) own[c.properties[i].code] = &c.properties[i];
            // The font rows go in after the class's own, so they would replace any own code from
            // 200 to 213. The stored pointer leads to the shared row, whose code member has no
            // base added: entry 210 holds Bold, and its code reads 10.
            if (c.hasFont)
                for (const PropertyInfo& f : kFontRows) own[kFontCodeBase + f.code] = &f;
        }
    }
};

const Index& TheIndex() {
    // Built on the first call, and the language guarantees that concurrent first calls wait for a
    // single construction. As the object is const afterwards, lookups need no lock.
    static const Index index;
    return index;
}

} // namespace

const char* PropertyName(P p) {
    size_t i = size_t(p);
    // EOF is a macro in the C standard I/O header, so the identity has another spelling and the
    // source name is put in here.
    if (i == size_t(EndOfFile)) return "EOF";
    return i < sizeof(kPropertyNames) / sizeof(kPropertyNames[0]) ? kPropertyNames[i] : "";
}

Event EventOf(P p) {
    size_t i = size_t(p);
    // Reserved lies just past the event run, so without this line it would fall through and come
    // out as None.
    if (p == P::Reserved) return Event::Reserved;
    // The upper bound leaves out Reserved itself. OnDblClick lies two places after OnClick, so the
    // subtraction gives 2, which is Event::DblClick.
    if (i >= kFirstEventProperty && i < kFirstEventProperty + size_t(Event::Reserved))
        return Event(i - kFirstEventProperty);
    // Ordinary properties such as Caption end here, so a caller can pass any identity and test for
    // None.
    return Event::None;
}

// There is no bounds check: a value cast from a number beyond None would read past the table.
const char* EventName(Event e) { return kEventNames[size_t(e)]; }

const ClassInfo* FindClass(uint8_t code) { return TheIndex().classes[code]; }

// The name must not be null, since strcasecmp reads it at once. Matching goes by the source name,
// so "button" finds code 32 and "TBitBtns" finds nothing.
const ClassInfo* FindClassByName(const char* name) {
    for (const ClassInfo& c : kClasses)
        if (strcasecmp(c.sourceName, name) == 0) return &c;
    return nullptr;
}

// cls has to be one of the table's classes, because its code is used as an index without a check.
// Any property code is allowed, and for a class without rows the result is nullptr throughout.
const PropertyInfo* FindProperty(const ClassInfo& cls, uint8_t code) {
    return TheIndex().rows[cls.code - kFirstClass][code];
}

const PropertyInfo* FindPropertyByName(const ClassInfo& cls, const char* name, bool forRead) {
    // The same name can pass for one direction and fail for the other: a form's Handle can be read
    // but not assigned, and its ModalResult the reverse.
    auto wanted = [forRead](const PropertyInfo& p) { return forRead ? p.IsRead() : p.IsStatement(); };
    // The dot is part of the test, so plain "Font" goes on to the search below and finds the
    // object property, while "font.bold" leaves "bold" to look up.
    if (strncasecmp(name, "Font.", 5) == 0) {
        const char* sub = name + 5;
        if (cls.code == kClsFont) return nullptr;  // a font object names its rows directly
        if (!cls.hasFont) return nullptr;
        // The match is by the font's own names, then the code is shifted into the control's range.
        // "Font.Bold" on a label has code 10, looks up 210 and gets the shared row back. A caller
        // that needs the code for the stream must therefore add kFontCodeBase to the code in the
        // result.
        for (const PropertyInfo& f : kFontRows)
            if (strcasecmp(f.Name(), sub) == 0 && wanted(f))
                return FindProperty(cls, uint8_t(kFontCodeBase + f.code));
        // A name with the prefix ends here and does not fall back to the class's own rows.
        return nullptr;
    }
    // Table order decides between rows of the same name, so moving rows can change which code a
    // name is compiled to.
    for (size_t i = 0; i < cls.propertyCount; ++i) {
        const PropertyInfo& p = cls.properties[i];
        if (strcasecmp(p.Name(), name) == 0 && wanted(p)) return &p;
    }
    return nullptr;
}

// count is written without a test, so it must point to a variable. It receives 14, the same number
// as kFontCodeCount.
const PropertyInfo* FontRows(size_t* count) {
    *count = sizeof(kFontRows) / sizeof(kFontRows[0]);
    return kFontRows;
}

// The codes have gaps, so a class's index is not its code minus 30: FileListBox has code 56 and
// index 25. Classes without rows are included, so callers should ask Built() before using
// properties.
const ClassInfo* AllClasses(size_t* count) {
    *count = sizeof(kClasses) / sizeof(kClasses[0]);
    return kClasses;
}

} // namespace tarn
