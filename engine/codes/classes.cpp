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
    return {c, p, layout, conv, read, readArgs, readConv};
}
constexpr PropertyInfo Int(uint8_t c, P p) { return Row(c, p, "E", "i", 'N'); }        // value, N
constexpr PropertyInfo Bool(uint8_t c, P p) { return Row(c, p, "E", "b", 'N'); }       // Boolean, N
constexpr PropertyInfo Enum(uint8_t c, P p) { return Row(c, p, "E", "e", 'N'); }       // enumeration, N
constexpr PropertyInfo Txt(uint8_t c, P p) { return Row(c, p, "E", "t", 'T'); }       // text, T
constexpr PropertyInfo SetInt(uint8_t c, P p) { return Row(c, p, "E", "i", 0); }       // value, no read
constexpr PropertyInfo Handler(uint8_t c, P p) { return Row(c, p, "H", "", 0); }
constexpr PropertyInfo Obj(uint8_t c, P p) { return Row(c, p, "O", "", 0); }
constexpr PropertyInfo Action(uint8_t c, P p) { return Row(c, p, "", "", 0); }         // no operands
constexpr PropertyInfo Term(uint8_t c, P p) { return Row(c, p, "T", "", 0); }          // terminator
constexpr PropertyInfo ReadN(uint8_t c, P p) { return Row(c, p, nullptr, "", 'N'); }   // read only
constexpr PropertyInfo ObjList(uint8_t c, P p) { return Row(c, p, "OL", "", 0); }
constexpr PropertyInfo InsertItemRow(uint8_t c) { return Row(c, InsertItem, "b E OI b", "i", 0); }

// ---- the canvas operations, one shape per operation; each host lists them
// under its own codes with TARN_CANVAS_ROWS ----

constexpr PropertyInfo TextOutRow(uint8_t c) { return Row(c, TextOut, "E E E E E", "iitii", 0); }
constexpr PropertyInfo LineRow(uint8_t c) { return Row(c, Line, "E E E E E", "iiiii", 0); }
constexpr PropertyInfo FloodFillRow(uint8_t c) { return Row(c, FloodFill, "E E E E", "iiii", 0); }
constexpr PropertyInfo EllipseRow(uint8_t c) { return Row(c, Ellipse, "E E E E E E", "iiiiii", 0); }
constexpr PropertyInfo FrameRectRow(uint8_t c) { return Row(c, FrameRect, "E E E E E", "iiiii", 0); }
constexpr PropertyInfo PsetRow(uint8_t c) { return Row(c, Pset, "E E E", "nni", 0); }
constexpr PropertyInfo PixelRow(uint8_t c) { return Row(c, Pixel, "E E E", "iii", 'N', "E E", "ww"); }
constexpr PropertyInfo FillRectRow(uint8_t c) { return Row(c, FillRect, "E E E E E", "iiiii", 0); }
constexpr PropertyInfo DrawRow(uint8_t c) { return Row(c, Draw, "E E E", "iiv", 0); }
constexpr PropertyInfo CopyRectRow(uint8_t c) { return Row(c, CopyRect, "R O R", "", 0); }
constexpr PropertyInfo StretchDrawRow(uint8_t c) { return Row(c, StretchDraw, "b R b E b", "v", 0); }
constexpr PropertyInfo TextRectRow(uint8_t c) {
    return Row(c, TextRect, "b R b E b E b E b E b E b", "iitii", 0);
}
constexpr PropertyInfo RoundRectRow(uint8_t c) { return Row(c, RoundRect, "E E E E E E E", "iiiiiii", 0); }
constexpr PropertyInfo CopyModeRow(uint8_t c) { return Int(c, CopyMode); }
constexpr PropertyInfo TextHeightRow(uint8_t c) { return Row(c, TextHeight, nullptr, "", 'N', "E", "t"); }
constexpr PropertyInfo TextWidthRow(uint8_t c) { return Row(c, TextWidth, nullptr, "", 'N', "E", "t"); }
constexpr PropertyInfo RotateRow(uint8_t c) { return Row(c, Rotate, "E E E", "nnn", 0); }
constexpr PropertyInfo CanvasFontRow(uint8_t c) { return Obj(c, CanvasFont); }

// A host's canvas operations in one line: the codes of TextOut, Line,
// FloodFill, Ellipse, FrameRect, Pset, Pixel, FillRect, Draw, CopyRect,
// StretchDraw, TextRect, RoundRect, CopyMode, TextHeight and TextWidth.
#define TARN_CANVAS_ROWS(to, li, ff, el, fr, ps, px, fi, dr, cr, sd, tr, rr, cm, th, tw)                  \
    TextOutRow(to), LineRow(li), FloodFillRow(ff), EllipseRow(el), FrameRectRow(fr), PsetRow(ps),        \
        PixelRow(px), FillRectRow(fi), DrawRow(dr), CopyRectRow(cr), StretchDrawRow(sd), TextRectRow(tr), \
        RoundRectRow(rr), CopyModeRow(cm), TextHeightRow(th), TextWidthRow(tw)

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
    Handler(61, OnKeyUp), Bool(66, KeyPreview), Handler(67, OnHint), Obj(68, Font),
    Row(70, ShapeFromBitmap, "PIC E", "ti", 0),
    TARN_CANVAS_ROWS(14, 15, 52, 53, 54, 55, 56, 57, 58, 60, 62, 63, 69, 59, 64, 65),
};

constexpr PropertyInfo kMainMenu[] = {
    Obj(0, AttachTo), ObjList(1, AddItems), InsertItemRow(2), ReadN(3, Handle), ObjList(4, RemoveItems),
    SetInt(5, DeleteItem),
};

constexpr PropertyInfo kMenuItem[] = {
    Txt(0, Caption), Handler(1, OnClick), ObjList(2, AddItems), InsertItemRow(3), Bool(4, Enabled),
    Bool(5, Visible), Bool(6, RadioItem), Bool(7, Checked), Txt(8, ShortCut), ReadN(9, Handle),
    Txt(10, Hint), ReadN(11, Command), ReadN(12, Count), Int(13, MenuIndex), Int(14, UserValue),
    ObjList(15, RemoveItems), SetInt(16, DeleteItem),
};

constexpr PropertyInfo kPopupMenu[] = {
    Enum(0, Alignment), ObjList(1, AddItems), InsertItemRow(2), Row(3, Popup, "E E", "ii", 0),
    ReadN(4, Handle), Handler(5, OnPopup), Bool(6, AutoPopup), Int(7, WindowHandle), Int(8, UserValue),
    ObjList(9, RemoveItems), SetInt(10, DeleteItem),
};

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

constexpr PropertyInfo kStatusBar[] = {
    Enum(0, Align), Int(1, Left), Int(2, Height), Int(3, Top), Int(4, Width), Obj(5, Parent), Int(6, Cursor),
    Bool(7, Enabled), Bool(8, Visible), Bool(9, ShowHint), Txt(10, Hint), Bool(11, SimplePanel),
    Txt(12, SimpleText), Bool(13, SizeGrip), Int(14, TabOrder), Row(15, AddPanels, "VL", "t", 0),
    Action(16, ClearPanels), Row(17, Panel, "E u8 E", "iv", 'V', "E u8", "w"), Obj(18, PopupMenu),
    Handler(19, OnResize), ReadN(20, Handle),
};

constexpr PropertyInfo kGauge[] = {
    Enum(0, Align), Int(1, Left), Int(2, Height), Int(3, Top), Int(4, Width), Obj(5, Parent), Int(6, Cursor),
    Enum(7, Kind), Int(8, MinValue), Int(9, MaxValue), Int(10, Progress), Bool(11, Enabled),
    Bool(12, Visible), Bool(13, ShowHint), Txt(14, Hint), Int(16, Color), Int(17, BackColor),
    Int(18, ForeColor), Bool(19, ShowText), Enum(20, BorderStyle), Obj(21, PopupMenu), Obj(22, Font),
};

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

// ---- graphics ----

constexpr PropertyInfo kImage[] = {
    Bool(0, AutoSize), Bool(1, Center), Int(2, Left), Int(3, Height), Int(4, Top), Int(5, Width),
    Row(6, Icon, "E", "v", 'N'), Row(7, Bitmap, "E", "v", 'N'), Bool(8, Transparent), Handler(9, OnClick),
    Handler(10, OnDblClick), Obj(13, Parent), Bool(17, Enabled), Bool(18, Visible),
    Row(19, BitmapResource, "u8", "", 0), Row(20, IconResource, "u8", "", 0), Handler(21, OnMouseDown),
    Handler(22, OnMouseMove), Handler(23, OnMouseUp), Int(24, Cursor), Bool(25, ShowHint), Txt(26, Hint),
    Obj(27, PopupMenu), Bool(31, Stretch), Bool(32, IncrementalDisplay), Int(33, BitmapHandle),
    Term(35, Repaint), Enum(39, Align), Int(45, UserValue), RotateRow(44), CanvasFontRow(38),
    TARN_CANVAS_ROWS(11, 12, 14, 15, 16, 28, 29, 30, 34, 37, 40, 41, 46, 36, 42, 43),
};

constexpr PropertyInfo kPaintBox[] = {
    Int(0, Left), Int(1, Height), Int(2, Top), Int(3, Width), Obj(4, Font), Handler(5, OnPaint),
    Handler(6, OnClick), Handler(7, OnDblClick), Obj(10, Parent), Bool(14, Enabled), Bool(15, Visible),
    Int(16, Color), Txt(17, Hint), Bool(18, ShowHint), Handler(19, OnMouseDown), Handler(20, OnMouseMove),
    Handler(21, OnMouseUp), Int(22, Cursor), Obj(26, PopupMenu), Int(29, CanvasHandle), Enum(34, Align),
    Int(35, ClientHeight), Int(36, ClientWidth), Int(42, UserValue), RotateRow(41),
    TARN_CANVAS_ROWS(8, 9, 11, 12, 13, 27, 28, 25, 30, 33, 37, 38, 43, 32, 39, 40),
};

constexpr PropertyInfo kBitmap[] = {
    Int(0, Height), Int(1, Width), CanvasFontRow(2), Int(11, CanvasHandle), ReadN(13, Empty),
    Bool(14, Monochrome), Int(15, TransparentColor), Enum(16, TransparentMode),
    Row(17, LoadFromFile, "b E b", "t", 0), Row(18, SaveToFile, "b E b", "t", 0),
    Row(19, LoadFromStream, "O b", "", 0), Row(20, SaveToStream, "O b", "", 0), Row(21, Assign, "E", "v", 'N'),
    Row(22, LoadResource, "u8", "", 0), Bool(23, Transparent), Enum(26, PixelFormat), RotateRow(31),
    TARN_CANVAS_ROWS(3, 4, 5, 6, 7, 9, 10, 8, 12, 25, 27, 28, 32, 24, 29, 30),
};

constexpr PropertyInfo kImageList[] = {
    Int(0, BkColor), Int(1, BlendColor), ReadN(2, Count), Enum(3, DrawingStyle), Int(4, Height),
    Int(5, Width), Enum(6, ImageType), Bool(7, Masked), Bool(8, ShareImages),
    Row(9, AddResource, "b u8 b E b", "i", 0), Row(10, AddIconResource, "b u8 b", "", 0),
    Row(11, AddFile, "b E b E b", "ti", 0), Row(12, AddIconFile, "b E b", "t", 0), Action(13, Clear),
    SetInt(14, Delete), Row(15, InsertResource, "b E b b u8 b E b", "ii", 0),
    Row(16, InsertIconResource, "b E b b u8 b", "i", 0), Row(17, InsertFile, "b E b E b E b", "iti", 0),
    Row(18, InsertIconFile, "b E b E b", "it", 0), Row(19, GetBitmap, nullptr, "", 'N', "E", "w"),
    Row(20, GetIcon, nullptr, "", 'N', "E", "w"), Int(21, Handle), Row(22, DrawImage, "O E E E", "iii", 0),
};

constexpr PropertyInfo kRect[] = {
    Int(0, Left), Int(1, Top), Int(2, Right), Int(3, Bottom),
};

// ---- other controls: lists, choices, timers, ranges, containers ----

// Items of lists: append texts, delete by index list, set or read one item.
constexpr PropertyInfo ListItemRow(uint8_t c) { return Row(c, Item, "E E", "it", 'T', "E", "w"); }
constexpr PropertyInfo ListTextsRow(uint8_t c, P p) { return Row(c, p, "VL", "t", 0); }
constexpr PropertyInfo ListIndexesRow(uint8_t c, P p) { return Row(c, p, "VL", "i", 0); }

constexpr PropertyInfo kPanel[] = {
    Txt(0, Caption), Int(1, Left), Int(2, Height), Obj(3, Parent), Int(4, Top), Int(5, Width),
    Int(6, ClientHeight), Int(7, ClientWidth), Handler(8, OnClick), Enum(9, BevelInner), Enum(10, BevelOuter),
    Int(11, BevelWidth), Enum(12, BorderStyle), Obj(13, Font), Bool(14, Enabled), Bool(15, Visible),
    Handler(16, OnMouseDown), Handler(17, OnMouseMove), Handler(18, OnMouseUp), Int(19, Cursor), Int(20, Color),
    Enum(21, Alignment), Handler(22, OnDblClick), Bool(23, ShowHint), Txt(24, Hint), Obj(25, PopupMenu),
    ReadN(26, Handle), Handler(27, Reserved), Enum(28, Align), Term(29, Repaint), Int(30, TabOrder),
    Int(31, UserValue),
};

constexpr PropertyInfo kListBox[] = {
    Int(0, Left), Int(1, Height), Obj(2, Parent), Int(3, Top), Int(4, Width), Int(5, ItemIndex), Obj(6, Font),
    Handler(7, OnClick), Handler(8, OnDblClick), ListTextsRow(10, AddItems), Row(11, ItemCount, "E", "x", 'N'),
    ListItemRow(12), ListIndexesRow(13, DeleteItems), Action(14, Clear), Int(15, Columns), Bool(16, Sorted),
    Bool(17, Enabled), Bool(18, Visible), Row(19, InsertItem, "E E", "it", 0), Bool(20, MultiSelect),
    Int(21, TabOrder), Bool(22, ExtendedSelect), Int(23, TabWidth),
    Row(24, Selected, "E E", "ib", 'N', "E", "w"), Int(25, ItemHeight), Enum(26, BorderStyle),
    Int(27, TopIndex), Int(28, Color), Bool(29, ShowHint), Txt(30, Hint), Enum(31, Align), Obj(32, PopupMenu),
    ReadN(33, Handle), Handler(34, Reserved), Handler(35, OnDrawItem), Handler(36, OnMeasureItem),
    Enum(37, Style), Action(47, Repaint), Int(50, Cursor), Row(55, LoadFromFile, "E", "t", 0),
    Row(56, SaveToFile, "E", "t", 0), Txt(57, Text), Int(58, UserValue), ReadN(60, SelCount),
    TARN_CANVAS_ROWS(38, 39, 40, 41, 42, 43, 44, 45, 46, 49, 51, 52, 59, 48, 53, 54),
};

constexpr PropertyInfo kComboBox[] = {
    Int(0, Left), Int(1, Height), Obj(2, Parent), Int(3, Top), Int(4, Width), Int(5, ItemIndex), Obj(6, Font),
    Handler(7, OnChange), ListTextsRow(8, AddItems), ReadN(9, ItemCount), ListItemRow(10),
    ListIndexesRow(11, DeleteItems), Action(12, Clear), Int(13, DropDownCount), Bool(14, Enabled),
    Bool(15, Visible), Obj(16, PopupMenu), Enum(17, Align), Int(18, Color), Int(19, Cursor), Int(20, MaxLength),
    Bool(21, Sorted), Enum(22, Style), Bool(23, ShowHint), Txt(24, Hint), Int(25, TabOrder), ReadN(26, Handle),
    Handler(27, Reserved), Handler(28, OnDrawItem), Handler(29, OnMeasureItem), ReadN(30, Style),
    Term(40, Repaint), Int(43, ItemHeight), Row(44, InsertItem, "E E", "it", 0), Txt(45, Text),
    Int(50, UserValue),
    TARN_CANVAS_ROWS(31, 32, 33, 34, 35, 36, 37, 38, 39, 42, 46, 47, 51, 41, 48, 49),
};

constexpr PropertyInfo kTimer[] = {
    Int(0, Interval), Bool(1, Enabled), Handler(2, OnTimer), Int(3, UserValue),
};

constexpr PropertyInfo kFlatButton[] = {
    Txt(0, Caption), Int(1, Left), Int(2, Height), Handler(3, OnClick), Obj(4, Parent), Int(5, Top),
    Int(6, Width), Obj(7, Font), Bool(8, AllowAllUp), Bool(9, Down), Bool(10, Flat), Handler(11, OnMouseDown),
    Action(12, DragMove), Bool(13, Enabled), Bool(14, Visible), Bool(15, ShowHint), Txt(16, Hint),
    Int(17, Spacing), Enum(18, Layout), Int(19, NumGlyphs), Row(20, Glyph, "E", "v", 'N'),
    Row(21, GlyphResource, "u8", "", 0), Int(22, GroupIndex), Handler(23, OnMouseMove), Handler(24, OnMouseUp),
    Int(25, Cursor), ReadN(26, Handle), Enum(27, Align), Int(28, UserValue),
};

constexpr PropertyInfo kOvalButton[] = {
    Txt(0, Caption), Int(1, Left), Int(2, Height), Handler(3, OnClick), Obj(4, Parent), Int(5, Top),
    Int(6, Width), Obj(7, Font), Int(8, Color), Bool(9, Down), Bool(10, Flat), Handler(11, OnMouseDown),
    Action(12, DragMove), Bool(13, Enabled), Bool(14, Visible), Bool(15, ShowHint), Txt(16, Hint),
    Int(17, Spacing), Enum(18, Layout), Int(19, NumGlyphs), Row(20, Glyph, "E", "v", 'N'),
    Row(21, GlyphResource, "u8", "", 0), Int(22, GroupIndex), Handler(23, OnMouseMove), Handler(24, OnMouseUp),
    Int(25, Cursor), Int(26, ColorHighlight), Int(27, ColorShadow), Bool(28, Transparent),
    Int(29, TransparentColor), Term(30, Repaint), Enum(33, Align), Int(34, UserValue),
};

constexpr PropertyInfo kTabControl[] = {
    Enum(0, Align), Int(1, ClientHeight), Int(2, ClientWidth), Int(3, Cursor), Obj(4, Parent), Int(5, Left),
    Int(6, Height), Int(7, Top), Int(8, Width), Obj(9, Font), Handler(10, OnChange), Bool(11, HotTrack),
    Bool(12, Enabled), Bool(13, Visible), Bool(14, ShowHint), Txt(15, Hint), Bool(16, MultiLine),
    Int(17, TabHeight), Int(18, TabIndex), Enum(19, TabPosition), Int(20, TabOrder), Bool(21, ScrollOpposite),
    Enum(22, ButtonStyle), Bool(23, FlatButtons), Bool(24, FlatSeperators), Bool(25, FocusButtons),
    Int(26, Color), Int(27, TabInactiveColor), Obj(28, TabInactiveFont), Int(29, TabWidth),
    Bool(30, VerticalTabs), ListTextsRow(31, AddTabs), Row(32, InsertTab, "E E", "it", 0),
    ListIndexesRow(33, DeleteTabs), Row(34, Tab, "E E", "it", 'T', "E", "w"), Obj(35, PopupMenu),
    Int(36, UserValue),
};

constexpr PropertyInfo kScrollBar[] = {
    Enum(0, Align), Int(1, Left), Int(2, Height), Int(3, Top), Int(4, Width), Obj(5, Parent), Int(6, Cursor),
    Enum(7, Kind), Int(8, LargeChange), Int(9, SmallChange), Int(10, Min), Int(11, Max), Int(12, Position),
    Bool(13, Enabled), Bool(14, Visible), Bool(15, ShowHint), Txt(16, Hint), Int(17, TabOrder),
    Handler(18, OnChange), Handler(19, OnScroll), Obj(20, PopupMenu), Handler(21, OnKeyDown),
    Handler(22, OnKeyPress), Handler(23, OnKeyUp), ReadN(24, Handle), Int(25, PageSize), Int(26, UserValue),
};

constexpr PropertyInfo kFileListBox[] = {
    Enum(0, Align), Int(1, Left), Int(2, Height), Int(3, Top), Int(4, Width), Obj(5, Parent), Int(6, Cursor),
    ListIndexesRow(7, FileType), Bool(8, ExtendedSelect), Bool(9, MultiSelect), Bool(10, Enabled),
    Bool(11, Visible), Bool(12, ShowHint), Txt(13, Hint), Int(14, Color), Int(15, ItemHeight),
    Int(16, ItemIndex), Obj(17, Font), Txt(18, Directory), Row(19, Item, nullptr, "", 'T', "E", "w"),
    Txt(20, Mask), Txt(21, Drive), Txt(22, FileName), Int(23, TopIndex), Int(24, TabOrder),
    ReadN(25, ItemCount), Row(26, Selected, "E E", "ib", 'N', "E", "w"), Handler(27, OnChange),
    Handler(28, OnClick), Handler(29, OnDblClick), Handler(30, Reserved), Obj(31, PopupMenu),
    Bool(32, ShowGlyphs), ListIndexesRow(33, RemoveFileType), Int(34, UserValue), Action(35, Update),
    ReadN(36, SelCount),
};

constexpr PropertyInfo kTrackBar[] = {
    Enum(0, Align), Int(1, Left), Int(2, Height), Int(3, Top), Int(4, Width), Obj(5, Parent), Int(6, Cursor),
    Int(7, UserValue), Bool(8, Enabled), Bool(9, Visible), Bool(10, ShowHint), Txt(11, Hint),
    Int(12, Frequency), Int(13, LineSize), Int(14, PageSize), Int(15, Max), Int(16, Min), Int(17, Position),
    Int(18, SelEnd), Int(19, SelStart), Enum(20, Orientation), Enum(21, TickMarks), Enum(22, TickStyle),
    Int(23, TabOrder), Handler(24, OnChange), SetInt(25, SetTick), Obj(26, PopupMenu), ReadN(27, Handle),
};

constexpr PropertyInfo kScrollBox[] = {
    Enum(0, Align), Int(1, Left), Int(2, Height), Int(3, Top), Int(4, Width), Obj(5, Parent), Int(6, Cursor),
    Bool(7, Enabled), Bool(8, Visible), Bool(9, ShowHint), Txt(10, Hint), Txt(11, Caption), Int(12, Color),
    Int(13, TabOrder), Obj(14, Font), Obj(15, PopupMenu), ReadN(16, Handle), Handler(17, OnClick),
    Handler(18, OnDblClick), Handler(19, OnMouseDown), Handler(20, OnMouseMove), Handler(21, OnMouseUp),
    Handler(22, OnResize), Term(23, Refresh), Enum(24, BorderStyle), Int(25, HorzIncrement),
    Int(26, HorzMargin), Int(27, HorzPosition), Int(28, HorzRange), Bool(29, HorzTracking),
    Bool(30, HorzVisible), Int(31, VertIncrement), Int(32, VertMargin), Int(33, VertPosition),
    Int(34, VertRange), Bool(35, VertTracking), Bool(36, VertVisible), Int(37, UserValue),
};

constexpr PropertyInfo kFontDialog[] = {
    Int(0, Color), Txt(1, Name), Int(2, Size), Row(3, AddStyle, "VL", "i", 0), Row(4, RemoveStyle, "VL", "i", 0),
    Row(5, FontCount, "E", "x", 'N'), Row(6, FontNames, "E E", "xx", 'T', "E", "w"), Obj(7, Font),
    Obj(8, GetFont), Int(9, MaxFontSize), Int(10, MinFontSize), Row(11, AddOptions, "VL", "e", 0),
    Row(12, RemoveOptions, "VL", "e", 0), Row(13, Execute, "", "", 'N'), Handler(14, OnApply),
};

constexpr PropertyInfo kGlassFrame[] = {
    Int(0, Left), Int(1, Height), Int(2, Top), Int(3, Width), Int(4, ClientHeight), Int(5, ClientWidth),
    Int(6, Color), Bool(7, Enabled), Bool(8, Visible), Bool(9, ShowHint), Txt(10, Hint), Obj(11, PopupMenu),
    Int(12, Cursor), Int(13, CanvasHandle), Enum(14, Align), Bool(15, Moveable), Int(16, Transparency),
    Int(17, TranspColor), Handler(18, OnClick), Handler(19, OnDblClick), Handler(20, OnMouseDown),
    Handler(21, OnMouseMove), Handler(22, OnMouseUp), Obj(23, Parent),
};

constexpr PropertyInfo kSplitter[] = {
    Int(0, Left), Int(1, Height), Int(2, Top), Int(3, Width), Int(4, ClientHeight), Int(5, ClientWidth),
    Enum(6, Align), Bool(7, Beveled), Int(8, Color), Bool(9, Enabled), Bool(10, Visible), Int(11, Cursor),
    Int(12, MinSize), Txt(13, Hint), Bool(14, ShowHint), Handler(15, OnMoved), Obj(16, Parent),
    Int(17, UserValue),
};

constexpr PropertyInfo kHeader[] = {
    Int(0, Left), Int(1, Height), Int(2, Top), Int(3, Width), Int(4, ClientHeight), Int(5, ClientWidth),
    Enum(6, Align), Bool(7, Enabled), Bool(8, Visible), Int(9, Cursor), Txt(10, Hint), Bool(11, ShowHint),
    Obj(12, Parent), Bool(13, HotTrack), Obj(14, Font), ReadN(15, SectionCount),
    Row(16, Section, "E E", "it", 'T', "E", "w"), Handler(17, OnDrawSection), Handler(18, OnResize),
    Handler(19, OnSectionClick), Handler(20, OnSectionResize), Handler(21, OnSectionTrack),
    Handler(22, OnMouseDown), Handler(23, OnMouseMove), Handler(24, OnMouseUp), Obj(25, PopupMenu),
    ListTextsRow(26, AddSections), Action(27, Clear), Action(41, Repaint), ReadN(44, Handle),
    Int(45, UserValue),
    TARN_CANVAS_ROWS(28, 29, 30, 31, 32, 34, 35, 33, 36, 38, 39, 40, 46, 37, 42, 43),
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

constexpr PropertyInfo kStringList[] = {
    Enum(0, Duplicates), ReadN(1, Count), Bool(2, Sorted), Term(3, Clear), Row(4, AddItems, "VL", "t", 0),
    Row(5, DeleteItems, "VL", "i", 0), Row(6, Exchange, "b E b E b", "ii", 0),
    Row(7, IndexOf, "E", "x", 'N', "E", "t"), Row(8, InsertItem, "b E b E b", "it", 0), Term(9, Sort),
    Row(10, Item, "E E", "it", 'T', "E", "w"), Txt(11, Text), Row(12, LoadFromFile, "b E b", "t", 0),
    Row(13, LoadFromStream, "O b", "", 0), Row(14, SaveToFile, "b E b", "t", 0),
    Row(15, LoadFromStream, "O b", "", 0), Row(16, AddStrings, "O b", "", 0),
    Row(17, Split, "E E", "tt", 'N', "E E", "tt"), Row(18, Join, "E E E", "xxx", 'T', "E E E", "kkt"),
};

// ---- system objects ----

constexpr PropertyInfo kSocket[] = {
    Row(0, Listen, "E", "i", 'N', "E", "w"), Row(1, CloseSocket, "b E b", "i", 0), Int(2, SocketType),
    Int(3, Protocol), Row(5, ReadyCount, nullptr, "", 'N', "E E", "ww"),
    Row(6, IsReadable, nullptr, "", 'N', "E", "w"), Row(7, Accept, "E", "i", 'N', "E", "k"), ReadN(8, LastCount),
    Row(9, Receive, "E E", "ii", 'T', "E E", "ww"), Row(10, SendBytes, "b E b E b E b", "iti", 0),
    Row(11, Connect, "E E", "ti", 'N', "E E", "tw"), Row(12, IsReadable, nullptr, "", 'N', "E", "w"),
    Row(13, ReceiveLine, "E", "i", 'T', "E", "w"), Row(14, SendLine, "E E", "it", 'N', "E E", "wt"),
    Row(15, LocalHostName, nullptr, "", 'T'), Row(16, PeerAddress, nullptr, "", 'T', "E", "w"),
    Row(17, LocalAddress, nullptr, "", 'T'), Row(18, Peek, "E E", "ii", 'T', "E E", "ww"), Int(19, Family),
    ReadN(20, Handle), Int(21, NotifyMessage), Int(22, NotifyEvents), Obj(23, NotifyForm), Int(24, UserValue),
    Row(25, ReceiveByte, "E E", "xx", 'N', "E", "k"), Row(26, SendByte, "E E", "ii", 0),
};

constexpr PropertyInfo kTrayIcon[] = {
    ReadN(0, StructureSize), Int(1, WindowHandle), Int(2, Identifier), Int(3, Flags), Int(4, CallbackMessage),
    Int(5, IconHandle), Txt(6, Tip),
};

constexpr PropertyInfo kRegistry[] = {
    Int(0, RootKey), ReadN(1, CurrentKey), Row(2, CurrentPath, nullptr, "", 'T'),
    Row(3, OpenKey, "E E", "ti", 'N', "E E", "tw"), Action(4, CloseKey),
    Row(5, KeyName, "E", "x", 'T', "E", "w"), Row(6, ValueName, "E", "x", 'T', "E", "w"), ReadN(7, KeyCount),
    ReadN(8, ValueCount), Row(9, ReadInteger, "E", "x", 'N', "E", "t"),
    Row(10, ReadBinaryByte, "E E", "xx", 'N', "E E", "tw"), Row(11, ReadString, "E", "x", 'T', "E", "t"),
    Row(12, CreateKey, "E", "t", 'N', "E", "t"), Row(13, DeleteKey, "E", "t", 'N', "E", "t"),
    Row(14, DeleteValue, "E", "t", 'N', "E", "t"), ReadN(15, HasSubKeys),
    Row(16, KeyExists, "E", "x", 'N', "E", "t"), Row(17, MoveKey, "E E E", "tti", 0),
    Row(18, RegistryConnect, "E", "t", 'N', "E", "t"), Row(19, ReadFloat, "E", "x", 'N', "E", "t"),
    Row(20, RenameValue, "E E", "tt", 0), Row(21, ValueExists, "E", "x", 'N', "E", "t"),
    Row(22, WriteInteger, "E E", "ti", 0), Row(23, WriteBinaryData, "b E b BA b E b", "ti", 0),
    Row(24, WriteString, "E E", "tt", 0), Row(25, WriteFloat, "E E", "tn", 0),
    Row(26, DataSize, "E", "x", 'N', "E", "t"), Row(27, DataType, "E", "x", 'N', "E", "t"),
};

constexpr PropertyInfo kPrinter[] = {
    ReadN(0, Aborted), ReadN(1, CanCopy), ReadN(2, CanOrient), ReadN(3, CanCollate), Int(4, Copies),
    ReadN(5, Handle), Int(6, Orientation), ReadN(7, PageHeight), ReadN(8, PageNumber), ReadN(9, PageWidth),
    Int(10, PrinterIndex), Txt(11, Title), ReadN(12, Printing),
    Row(13, PrinterName, "E E", "xx", 'T', "E", "w"), Row(14, PrinterFontName, "E E", "xx", 'T', "E", "w"),
    Action(15, Abort), Action(16, BeginDoc), Action(17, EndDoc), Action(18, NewPage),
    ReadN(19, PrinterFontCount), ReadN(20, PrinterCount), CanvasFontRow(21),
    TARN_CANVAS_ROWS(22, 23, 24, 25, 26, 28, 29, 27, 30, 32, 33, 34, 37, 31, 35, 36),
};

// Code 7 comes before code 5 so that the statement `AsHandle` finds the
// one that places a handle.
constexpr PropertyInfo kClipboard[] = {
    Txt(0, Text), Action(1, Clear), Action(2, Close), Action(3, Open),
    Row(4, HasFormat, "E", "x", 'N', "E", "w"), Row(7, AsHandle, "E E", "ii", 0),
    Row(5, AsHandle, "E", "x", 'N', "E", "w"), Row(6, TextPart, "E", "x", 'T', "E", "w"),
    Row(8, Text, "E", "t", 0), Row(9, Format, nullptr, "", 'N', "E", "k"), ReadN(10, FormatCount),
};

constexpr PropertyInfo kOleObject[] = {
    Row(0, CreateObject, "E", "t", 'N', "E", "t"), Row(1, Invoke, "b E AL PV", "t", 'D', "b E AL", "t"),
    Row(2, DispId, "E", "x", 'N', "E", "t"), Action(3, Release), Row(4, SetObjectProperty, "b E b KR b", "t", 0),
    Row(5, CreateRemoteObject, "E E", "tt", 'N', "E E", "tt"), Row(6, GetActiveObject, "E", "t", 'N', "E", "t"),
    Row(7, GetObjectProperty, "OI b E b", "t", 0), Obj(8, AttachContainer),
};

constexpr PropertyInfo kApplication[] = {
    Row(0, Icon, "E", "v", 'N'), Row(1, IconResource, "u8", "", 0), ReadN(2, Handle),
    Row(3, ExeName, nullptr, "", 'T'), Txt(4, Title), Int(5, HintColor), Int(6, HintHidePause),
    Int(7, HintPause), Int(8, HintShortPause), Txt(9, HelpFile), Action(10, ExitNow), Action(11, Minimize),
    Row(12, HelpCommand, "E E", "ii", 0), SetInt(13, HelpContext), Row(14, HelpJump, "E", "t", 0),
    Bool(15, ShowHint),
};

constexpr PropertyInfo kOleContainer[] = {
    Row(0, CreateObject, "E", "t", 'N', "E", "t"), Row(1, Invoke, "b E AL PV", "t", 'D', "b E AL", "t"),
    Action(2, Close), Obj(3, Parent), Enum(4, Align), Int(5, Left), Int(6, Height), Int(7, Top), Int(8, Width),
    Action(9, Show), Enum(10, BorderStyle), Int(11, Color), Int(12, Cursor), Bool(13, Enabled),
    Enum(14, ContainerSetting), Txt(15, Hint), Bool(16, ShowHint), Enum(17, SizeMode), ReadN(18, ContainerState),
    Int(19, TabOrder), Bool(20, Visible), Action(21, Copy), Action(22, Paste), Action(23, UpdateObject),
    ReadN(24, Handle), Bool(25, AutoShow), Bool(26, AllowInPlace), Handler(27, OnObjectMove),
    Handler(28, OnResize), Handler(29, OnKeyDown), Handler(30, OnKeyPress), Handler(31, OnKeyUp),
    Handler(32, OnMouseDown), Handler(33, OnMouseMove), Handler(34, OnMouseUp), Int(35, ContainerValue),
};

template <size_t N>
constexpr const PropertyInfo* Rows(const PropertyInfo (&rows)[N]) { return rows; }

#define TARN_ROWS(table) Rows(table), sizeof(table) / sizeof(table[0])
#define TARN_NO_ROWS nullptr, 0

// code, runtime class, source name, storage, arrays, resolvable, tagged, font, gui, rows
constexpr ClassInfo kClasses[] = {
    {30, "TForm", "Form", Storage::List, true, true, true, true, true, TARN_ROWS(kForm)},
    {31, "TLabels", "Label", Storage::List, true, false, true, true, true, TARN_ROWS(kLabel)},
    {32, "TBitBtns", "Button", Storage::List, true, false, true, true, true, TARN_ROWS(kButton)},
    {33, "TPanels", "Panel", Storage::List, true, true, true, true, true, TARN_ROWS(kPanel)},
    {34, "TFont", "Font", Storage::List, true, true, false, false, false, TARN_ROWS(kFontRows)},
    {35, "TEdits", "Edit", Storage::List, true, false, true, true, true, TARN_ROWS(kEdit)},
    {36, "TMainMenu", "MainMenu", Storage::Table, false, false, false, false, true, TARN_ROWS(kMainMenu)},
    {37, "TMenuItems", "MenuItem", Storage::List, true, true, true, false, true, TARN_ROWS(kMenuItem)},
    {38, "TPopupMenus", "PopupMenu", Storage::List, true, true, true, false, true, TARN_ROWS(kPopupMenu)},
    {39, "TListBoxs", "ListBox", Storage::List, true, false, true, true, true, TARN_ROWS(kListBox)},
    {40, "TCheckBoxs", "CheckBox", Storage::List, true, false, true, true, true, TARN_ROWS(kCheckRadio)},
    {41, "TRadioButtons", "RadioButton", Storage::List, true, false, true, true, true, TARN_ROWS(kCheckRadio)},
    {42, "TComboBoxs", "ComboBox", Storage::List, true, false, true, true, true, TARN_ROWS(kComboBox)},
    {43, "TImages", "Image", Storage::List, true, true, true, true, true, TARN_ROWS(kImage)},
    {44, "TOpenDialog", "OpenDialog", Storage::List, true, false, false, false, true, TARN_ROWS(kFileDialog)},
    {45, "TSaveDialog", "SaveDialog", Storage::List, true, false, false, false, true, TARN_ROWS(kFileDialog)},
    {46, "FileObject", "File", Storage::Table, false, false, false, false, false, TARN_ROWS(kFile)},
    {47, "TMemoryStream", "MemoryStream", Storage::List, true, false, false, false, false,
     TARN_ROWS(kMemoryStream)},
    {48, "TRichEdits", "RichEdit", Storage::List, true, false, true, true, true, TARN_ROWS(kRichEdit)},
    {49, "TTimers", "Timer", Storage::List, true, false, true, false, true, TARN_ROWS(kTimer)},
    {50, "TPaintBoxs", "PaintBox", Storage::List, true, true, true, true, true, TARN_ROWS(kPaintBox)},
    {51, "TCoolBtns", "FlatButton", Storage::List, true, false, true, true, true, TARN_ROWS(kFlatButton)},
    {52, "SocketObject", "Socket", Storage::Table, false, false, false, false, false, TARN_ROWS(kSocket)},
    {53, "TTabControls", "TabControl", Storage::List, true, true, true, true, true, TARN_ROWS(kTabControl)},
    {54, "TScrollBars", "ScrollBar", Storage::List, true, false, true, false, true, TARN_ROWS(kScrollBar)},
    {56, "TFileListBoxs", "FileListBox", Storage::List, true, false, true, true, true, TARN_ROWS(kFileListBox)},
    {57, "TImageList", "ImageList", Storage::List, true, true, false, false, true, TARN_ROWS(kImageList)},
    {59, "TTrackBars", "TrackBar", Storage::List, true, false, true, false, true, TARN_ROWS(kTrackBar)},
    {60, "TStatusBar", "StatusBar", Storage::List, true, false, true, false, true, TARN_ROWS(kStatusBar)},
    {63, "TGauge", "Gauge", Storage::List, true, false, false, true, true, TARN_ROWS(kGauge)},
    {64, "TOvalBtns", "OvalButton", Storage::List, true, false, true, true, true, TARN_ROWS(kOvalButton)},
    {66, "TBitmap", "Bitmap", Storage::List, true, true, false, true, true, TARN_ROWS(kBitmap)},
    {68, "RectObject", "Rect", Storage::Table, false, false, false, false, false, TARN_ROWS(kRect)},
    {69, "TGroupBoxs", "GroupBox", Storage::List, true, true, true, true, true, TARN_ROWS(kGroupBox)},
    {70, "TScrollBoxs", "ScrollBox", Storage::List, true, true, true, true, true, TARN_ROWS(kScrollBox)},
    {71, "TrayIconRecord", "TrayIcon", Storage::Table, false, false, false, false, false, TARN_ROWS(kTrayIcon)},
    {72, "TRegistry", "Registry", Storage::List, false, false, false, false, false, TARN_ROWS(kRegistry)},
    {73, "PrinterObject", "Printer", Storage::Single, false, false, false, false, true, TARN_ROWS(kPrinter)},
    {74, "TStringList", "StringList", Storage::List, true, true, false, false, false, TARN_ROWS(kStringList)},
    {75, "TFontDialogs", "FontDialog", Storage::List, true, false, true, true, true, TARN_ROWS(kFontDialog)},
    {76, "TGlassFrames", "GlassFrame", Storage::List, true, false, true, false, true, TARN_ROWS(kGlassFrame)},
    {78, "ClipboardObject", "Clipboard", Storage::Single, false, false, false, false, true, TARN_ROWS(kClipboard)},
    {79, "TSplitters", "Splitter", Storage::List, true, false, true, false, true, TARN_ROWS(kSplitter)},
    {80, "THeaders", "Header", Storage::List, true, false, true, true, true, TARN_ROWS(kHeader)},
    {84, "TOLEObject", "OleObject", Storage::List, true, true, false, false, true, TARN_ROWS(kOleObject)},
    {85, "ApplicationObject", "Application", Storage::Single, false, false, false, false, true, TARN_ROWS(kApplication)},
    {86, "TOLEContainers", "OleContainer", Storage::List, true, true, true, false, true, TARN_ROWS(kOleContainer)},
};

#undef TARN_ROWS
#undef TARN_NO_ROWS
#undef TARN_CANVAS_ROWS

constexpr const char* kPropertyNames[] = {
#define TARN_PROPERTY_NAME(p) #p,
    TARN_PROPERTIES(TARN_PROPERTY_NAME)
    TARN_CONTROL_PROPERTIES(TARN_PROPERTY_NAME)
#undef TARN_PROPERTY_NAME
#define TARN_EVENT_PROPERTY_NAME(e) "On" #e,
    TARN_EVENTS(TARN_EVENT_PROPERTY_NAME)
#undef TARN_EVENT_PROPERTY_NAME
    "Reserved",
};

constexpr const char* kEventNames[] = {
#define TARN_EVENT_NAME(e) #e,
    TARN_EVENTS(TARN_EVENT_NAME)
#undef TARN_EVENT_NAME
    "Reserved",
    "",
};

constexpr size_t kFirstEventProperty = size_t(OnClick);

// Class code -> row, and per class code -> property row, built once.
struct Index {
    std::array<const ClassInfo*, 256> classes{};
    std::array<std::array<const PropertyInfo*, 256>, kLastClass - kFirstClass + 1> rows{};

    Index() {
        for (const ClassInfo& c : kClasses) {
            classes[c.code] = &c;
            auto& own = rows[c.code - kFirstClass];
            for (size_t i = 0; i < c.propertyCount; ++i) own[c.properties[i].code] = &c.properties[i];
            if (c.hasFont)
                for (const PropertyInfo& f : kFontRows) own[kFontCodeBase + f.code] = &f;
        }
    }
};

const Index& TheIndex() {
    static const Index index;
    return index;
}

} // namespace

const char* PropertyName(P p) {
    size_t i = size_t(p);
    if (i == size_t(EndOfFile)) return "EOF";
    return i < sizeof(kPropertyNames) / sizeof(kPropertyNames[0]) ? kPropertyNames[i] : "";
}

Event EventOf(P p) {
    size_t i = size_t(p);
    if (p == P::Reserved) return Event::Reserved;
    if (i >= kFirstEventProperty && i < kFirstEventProperty + size_t(Event::Reserved))
        return Event(i - kFirstEventProperty);
    return Event::None;
}

const char* EventName(Event e) { return kEventNames[size_t(e)]; }

const ClassInfo* FindClass(uint8_t code) { return TheIndex().classes[code]; }

const ClassInfo* FindClassByName(const char* name) {
    for (const ClassInfo& c : kClasses)
        if (strcasecmp(c.sourceName, name) == 0) return &c;
    return nullptr;
}

const PropertyInfo* FindProperty(const ClassInfo& cls, uint8_t code) {
    return TheIndex().rows[cls.code - kFirstClass][code];
}

const PropertyInfo* FindPropertyByName(const ClassInfo& cls, const char* name, bool forRead) {
    auto wanted = [forRead](const PropertyInfo& p) { return forRead ? p.IsRead() : p.IsStatement(); };
    if (strncasecmp(name, "Font.", 5) == 0) {
        const char* sub = name + 5;
        if (cls.code == kClsFont) return nullptr;  // a font object names its rows directly
        if (!cls.hasFont) return nullptr;
        for (const PropertyInfo& f : kFontRows)
            if (strcasecmp(f.Name(), sub) == 0 && wanted(f))
                return FindProperty(cls, uint8_t(kFontCodeBase + f.code));
        return nullptr;
    }
    for (size_t i = 0; i < cls.propertyCount; ++i) {
        const PropertyInfo& p = cls.properties[i];
        if (strcasecmp(p.Name(), name) == 0 && wanted(p)) return &p;
    }
    return nullptr;
}

const PropertyInfo* FontRows(size_t* count) {
    *count = sizeof(kFontRows) / sizeof(kFontRows[0]);
    return kFontRows;
}

const ClassInfo* AllClasses(size_t* count) {
    *count = sizeof(kClasses) / sizeof(kClasses[0]);
    return kClasses;
}

} // namespace tarn
