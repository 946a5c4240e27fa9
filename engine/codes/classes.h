// Object classes and their property codes: the one table of the object layer.
//
// The engine decodes object statements and property reads from it, the
// compiler compiles `obj.Prop = v`, `x = obj.Prop`, `obj.Method a, b` and
// `obj.OnClick = SubName` from it, and the disassembler prints from it.
//
// Statement operand layout (space separated, in stream order):
//   E    a value expression, converted by the next letter of `conv`
//   T    terminator byte (read and ignored)
//   b    an ignored byte
//   u8   a byte operand
//   H    handler: 32-bit procedure address
//   O    object operand: kind, class, locator
//   OI   one object-list item: class, kind, locator
//   OL   object list: items up to a 0x0B byte in place of a class code
//   VL   value list: (separator, E) pairs up to a 0x0B separator; every
//        value is converted by the next letter of `conv` and applied before
//        the next separator is read
//   BR   button reference: kind, then a slot (kind 12) or a number, then the
//        subscripts for kind 29; always names a button
//   AR   array element reference: k; for k = 3 type and array number, else
//        type and a parameter slot; then the subscripts of the first element
//   RF   record array-field reference: 37 and a record number, or 38, a
//        record array number and subscripts; then field kind and field number
//   BA   Byte array: array number u16, or 0xFFFF and a parameter slot u8
//   KR   object by kind: kind u8, then a parameter slot u8 (kind 12) or an
//        object number u16; no subscripts
//   AL   argument list: (separator, value) pairs up to a 0x0B separator;
//        every value is a number or a text, as evaluated; also a read argument
//   PV   put flag u8: when it is 1, one more value (number or text) follows
//   R    rectangle: class (68), kind, locator, as an object-list item;
//        names one of the rectangle objects
//   PIC  a picture: 18 and a resource byte k, or a separator byte and a
//        value (the file name, converted by the next letter of `conv`,
//        which the resource form skips)
//
// Value conversion letters (`conv`, one per value):
//   i  integer: truncated toward zero to 32 bits
//   b  Boolean: the low 8 bits, read back as a signed byte
//   e  enumeration: the low 8 bits, read back as a signed byte
//   c  character: the first byte of the text, 0 for the empty text
//   t  text
//   n  number, unchanged
//   v  number or text, as evaluated
//   x  evaluated and discarded
//
// Reads: `read` is 'N' (number), 'T' (text), 'V' (decided by a byte
// operand), 'D' (number or text, decided at run time) or 0 (no read).
// `readArgs` lists the arguments in the same language (E, u8, b and AL);
// `readConv` converts them: w whole (rounded, halves to even), k truncated,
// t text.
#pragma once

#include <cstddef>
#include <cstdint>

namespace tarn {

// Events a handler can be bound to (the handler rows name them).
#define TARN_EVENTS(X)                                                                            \
    X(Click) X(Popup) X(DblClick) X(Change) X(Timer) X(Show) X(Paint) X(Resize) X(Moved)          \
    X(StartDrag) X(EndDrag) X(Apply) X(KeyPress) X(KeyDown) X(KeyUp) X(MouseDown) X(MouseUp)      \
    X(MouseMove) X(Close) X(MeasureItem) X(DrawItem) X(DrawSection) X(SectionClick)              \
    X(SectionResize) X(SectionTrack) X(Scroll) X(ObjectMove) X(Hint) X(Message)

enum class Event : uint8_t {
#define TARN_EVENT_ENUM(e) e,
    TARN_EVENTS(TARN_EVENT_ENUM)
#undef TARN_EVENT_ENUM
    Reserved,  // a handler that is kept and never called
    None,
};
inline constexpr int kEventCount = int(Event::Reserved) + 1;

// Property identities. Different classes give the same property different
// codes; the identity names it once.
#define TARN_PROPERTIES(X)                                                                        \
    X(Caption) X(Text) X(Left) X(Top) X(Width) X(Height) X(ClientWidth) X(ClientHeight) X(Parent) \
    X(Font) X(PopupMenu) X(Enabled) X(Visible) X(ShowHint) X(Hint) X(Color) X(Cursor) X(Align)    \
    X(TabOrder) X(UserValue) X(Handle) X(Show) X(ShowModal) X(Icon) X(Center) X(Close)            \
    X(BorderStyle) X(FormStyle) X(WindowState) X(TileMode) X(MDIChildCount) X(ArrangeIcons)       \
    X(Cascade) X(Next) X(Previous) X(Tile) X(OwnerForm) X(IconResource) X(ModalResult)            \
    X(AutoScroll) X(HideTitleBar) X(ShowTitleBar) X(AddBorderIcons) X(RemoveBorderIcons)          \
    X(Repaint) X(Pixel) X(CopyMode) X(TextHeight) X(TextWidth) X(KeyPreview) X(ShapeFromBitmap)   \
    X(WordWrap) X(Alignment) X(Transparent) X(AutoSize) X(Layout) X(CanvasHandle) X(Escapement)   \
    X(TextStyle) X(UpperColor) X(LowerColor) X(MaxLength) X(EditMask) X(IsMasked) X(EditText)     \
    X(SelLength) X(SelStart) X(SelText) X(ReadOnly) X(CharCase) X(Modified) X(PasswordChar)       \
    X(Checked) X(Refresh) X(ScrollBars) X(PlainText) X(Clear) X(CutToClipboard)                   \
    X(CopyToClipboard) X(PasteFromClipboard) X(SelectAll) X(AddLine) X(LoadFromFile)              \
    X(LoadFromStream) X(SaveToFile) X(SaveToStream) X(LineCount) X(Line) X(HideScrollBars)        \
    X(HideSelection) X(SelFont) X(CaretLine) X(CaretColumn) X(AddLines) X(WantTabs) X(SelColor)   \
    X(SelName) X(SelSize) X(SelAddStyle) X(SelRemoveStyle) X(SelCharset) X(SelPitch) X(SelBold)   \
    X(SelItalic) X(SelUnderline) X(SelStrikeOut) X(SimplePanel) X(SimpleText) X(SizeGrip)         \
    X(AddPanels) X(ClearPanels) X(Panel) X(Kind) X(MinValue) X(MaxValue) X(Progress) X(BackColor) \
    X(ForeColor) X(ShowText) X(DragMove) X(Spacing) X(NumGlyphs) X(Glyph) X(GlyphResource)        \
    X(Cancel) X(Default) X(CopyCaption) X(AttachTo) X(AddItems) X(InsertItem) X(RemoveItems)      \
    X(DeleteItem) X(RadioItem) X(ShortCut) X(Command) X(Count) X(MenuIndex) X(Popup) X(AutoPopup) \
    X(WindowHandle) X(Title) X(Filter) X(FilterIndex) X(InitialDir) X(Execute) X(FileName)        \
    X(Open) X(ReadNumber) X(ReadString) X(WriteNumber) X(WriteString) X(Seek) X(Size) X(Position) \
    X(CopyFrom) X(ReadLine) X(WriteLine) X(WriteArray) X(ReadArray) X(EndOfFile)                  \
    X(WriteRecordField) X(ReadRecordField) X(WriteResource) X(ReadByte) X(WriteByte) X(Memory)    \
    X(WriteMemory) X(ReadMemory) X(Duplicates) X(Sorted) X(DeleteItems) X(Exchange) X(IndexOf)    \
    X(Sort) X(Item) X(AddStrings) X(Split) X(Join) X(Name) X(AddStyle) X(RemoveStyle)            \
    X(FontCount) X(FontNames) X(Charset) X(Pitch) X(Bold) X(Italic) X(Underline) X(StrikeOut)       \
    X(TextOut) X(TextRect) X(FloodFill) X(Ellipse) X(FrameRect) X(FillRect) X(RoundRect) X(Pset)    \
    X(Draw) X(StretchDraw) X(CopyRect) X(Rotate) X(CanvasFont) X(Stretch) X(IncrementalDisplay)    \
    X(BitmapHandle) X(Bitmap) X(BitmapResource) X(Empty) X(Monochrome) X(TransparentColor)         \
    X(TransparentMode) X(Assign) X(LoadResource) X(PixelFormat) X(BkColor) X(BlendColor)           \
    X(DrawingStyle) X(ImageType) X(Masked) X(ShareImages) X(Delete) X(DrawImage) X(AddResource)    \
    X(AddIconResource) X(AddFile) X(AddIconFile) X(InsertResource) X(InsertIconResource)          \
    X(InsertFile) X(InsertIconFile) X(GetBitmap) X(GetIcon) X(Right) X(Bottom)   \
    X(Listen) X(CloseSocket) X(SocketType) X(Protocol) X(ReadyCount) X(IsReadable) X(Accept)        \
    X(LastCount) X(Receive) X(SendBytes) X(Connect) X(ReceiveLine) X(SendLine) X(LocalHostName)    \
    X(PeerAddress) X(LocalAddress) X(Peek) X(Family) X(NotifyMessage) X(NotifyEvents)             \
    X(NotifyForm) X(ReceiveByte) X(SendByte) X(StructureSize) X(Identifier) X(Flags)              \
    X(CallbackMessage) X(IconHandle) X(Tip) X(RootKey) X(CurrentKey) X(CurrentPath) X(OpenKey)    \
    X(CloseKey) X(KeyName) X(ValueName) X(KeyCount) X(ValueCount) X(ReadInteger)                  \
    X(ReadBinaryByte) X(CreateKey) X(DeleteKey) X(DeleteValue) X(HasSubKeys) X(KeyExists)         \
    X(MoveKey) X(RegistryConnect) X(ReadFloat) X(RenameValue) X(ValueExists) X(WriteInteger)      \
    X(WriteBinaryData) X(WriteFloat) X(DataSize) X(DataType) X(ExeName) X(HintColor)              \
    X(HintHidePause) X(HintPause) X(HintShortPause) X(HelpFile) X(ExitNow) X(Minimize)            \
    X(HelpCommand) X(HelpContext) X(HelpJump) X(Aborted) X(CanCopy) X(CanOrient) X(CanCollate)    \
    X(Copies) X(Orientation) X(PageHeight) X(PageNumber) X(PageWidth) X(PrinterIndex)             \
    X(Printing) X(PrinterName) X(PrinterFontName) X(Abort) X(BeginDoc) X(EndDoc) X(NewPage)       \
    X(PrinterFontCount) X(PrinterCount) X(HasFormat) X(AsHandle) X(TextPart)        \
    X(Format) X(FormatCount) X(CreateObject) X(Invoke) X(DispId) X(Release) X(SetObjectProperty)  \
    X(CreateRemoteObject) X(GetActiveObject) X(GetObjectProperty) X(AttachContainer) X(SizeMode)  \
    X(ContainerState) X(ContainerSetting) X(AutoShow) X(AllowInPlace) X(Copy) X(Paste)            \
    X(UpdateObject) X(ContainerValue)

// Properties of the list, choice, range and container controls.
#define TARN_CONTROL_PROPERTIES(X)                                                                \
    X(BevelInner) X(BevelOuter) X(BevelWidth) X(ItemIndex) X(ItemCount) X(Columns) X(MultiSelect)  \
    X(ExtendedSelect) X(TabWidth) X(Selected) X(ItemHeight) X(TopIndex) X(Style) X(SelCount)       \
    X(DropDownCount) X(Interval) X(AllowAllUp) X(Down) X(Flat) X(GroupIndex) X(HotTrack)           \
    X(MultiLine) X(TabHeight) X(TabIndex) X(TabPosition) X(ScrollOpposite) X(ButtonStyle)          \
    X(FlatButtons) X(FlatSeperators) X(FocusButtons) X(TabInactiveColor) X(TabInactiveFont)        \
    X(VerticalTabs) X(AddTabs) X(InsertTab) X(DeleteTabs) X(Tab) X(LargeChange) X(SmallChange)     \
    X(Min) X(Max) X(PageSize) X(FileType) X(RemoveFileType) X(Directory) X(Mask) X(Drive) X(Update) \
    X(ShowGlyphs) X(Frequency) X(LineSize) X(SelEnd) X(TickMarks) X(TickStyle)      \
    X(SetTick) X(ColorHighlight) X(ColorShadow) X(HorzIncrement) X(HorzMargin)                     \
    X(HorzPosition) X(HorzRange) X(HorzTracking) X(HorzVisible) X(VertIncrement) X(VertMargin)     \
    X(VertPosition) X(VertRange) X(VertTracking) X(VertVisible) X(GetFont) X(MaxFontSize)          \
    X(MinFontSize) X(AddOptions) X(RemoveOptions) X(Moveable) X(Transparency) X(TranspColor)       \
    X(Beveled) X(MinSize) X(SectionCount) X(Section) X(AddSections)

enum class P : uint16_t {
#define TARN_PROPERTY_ENUM(p) p,
    TARN_PROPERTIES(TARN_PROPERTY_ENUM)
    TARN_CONTROL_PROPERTIES(TARN_PROPERTY_ENUM)
#undef TARN_PROPERTY_ENUM
#define TARN_EVENT_PROPERTY(e) On##e,
    TARN_EVENTS(TARN_EVENT_PROPERTY)
#undef TARN_EVENT_PROPERTY
    Reserved,  // handler row kept and never called
};

// The name of a property identity as programs and listings spell it.
const char* PropertyName(P p);
// The event a handler row binds (Event::None for other rows).
Event EventOf(P p);
const char* EventName(Event e);

struct PropertyInfo {
    uint8_t code;
    P id;
    const char* layout;    // statement operands; nullptr: not a statement
    const char* conv;      // conversion letter per statement value
    char read;             // 'N', 'T', 'V' or 0
    const char* readArgs;  // arguments of a read
    const char* readConv;  // conversion letter per read argument

    const char* Name() const { return PropertyName(id); }
    bool IsStatement() const { return layout != nullptr; }
    bool IsRead() const { return read != 0; }
};

enum class Storage : uint8_t {
    None,    // unassigned code: declarations create nothing, operations do nothing
    List,    // object list, numbered from 0
    Table,   // 51 entries, numbers 0..50
    Single,  // one platform object; the number is ignored
};

struct ClassInfo {
    uint8_t code;
    const char* runtimeName;  // e.g. TLabels
    const char* sourceName;   // e.g. Label
    Storage storage;
    bool hasArrays;           // object arrays exist (reference element location)
    bool resolvable;          // an object operand of this class names an object
    bool tagged;              // new objects carry their number in Tag
    bool hasFont;             // codes 200..213 address the object's font
    bool gui;                 // objects live in the window layer
    const PropertyInfo* properties;  // nullptr: the class is not available in this build
    size_t propertyCount;

    bool Built() const { return properties != nullptr; }
};

inline constexpr uint8_t kFirstClass = 30;
inline constexpr uint8_t kLastClass = 86;
inline constexpr int kTableEntries = 51;       // table classes: numbers 0..50
inline constexpr int kScalarReserve = 51;      // array elements start after these
inline constexpr int kMenuItemReserve = 101;   // menu entries reserve 0..100
inline constexpr uint8_t kFontCodeBase = 200;  // 200 + f: font code f of the object's font
inline constexpr uint8_t kFontCodeCount = 14;

// Object reference kinds in operands and tokens.
inline constexpr uint8_t kRefDirect = 8;
inline constexpr uint8_t kRefParameter = 12;
inline constexpr uint8_t kRefElement = 29;

// Class codes named by the engine.
enum ClassCode : uint8_t {
    kClsForm = 30, kClsLabel = 31, kClsButton = 32, kClsPanel = 33, kClsFont = 34, kClsEdit = 35,
    kClsMainMenu = 36, kClsMenuItem = 37, kClsPopupMenu = 38, kClsListBox = 39, kClsCheckBox = 40,
    kClsRadioButton = 41, kClsComboBox = 42, kClsImage = 43, kClsOpenDialog = 44, kClsSaveDialog = 45,
    kClsFile = 46, kClsMemoryStream = 47, kClsRichEdit = 48, kClsTimer = 49, kClsPaintBox = 50,
    kClsFlatButton = 51, kClsSocket = 52, kClsTabControl = 53, kClsScrollBar = 54, kClsFileListBox = 56,
    kClsImageList = 57, kClsTrackBar = 59, kClsStatusBar = 60, kClsGauge = 63, kClsOvalButton = 64,
    kClsBitmap = 66, kClsRect = 68, kClsGroupBox = 69, kClsScrollBox = 70, kClsTrayIcon = 71,
    kClsRegistry = 72, kClsPrinter = 73, kClsStringList = 74, kClsFontDialog = 75, kClsGlassFrame = 76,
    kClsClipboard = 78, kClsSplitter = 79, kClsHeader = 80, kClsOleObject = 84, kClsApplication = 85,
    kClsOleContainer = 86,
};

// nullptr for codes outside 30..86 and for unassigned codes.
const ClassInfo* FindClass(uint8_t code);
// By source-language name, ignoring letter case.
const ClassInfo* FindClassByName(const char* name);
// The row of a property code, including the shared font rows (200..213) of
// classes with a font; nullptr when the class does not define the code.
const PropertyInfo* FindProperty(const ClassInfo& cls, uint8_t code);
// By name, ignoring letter case; "Font.Bold" names a font row. With
// `forRead` the first row that reads, otherwise the first that is a statement.
const PropertyInfo* FindPropertyByName(const ClassInfo& cls, const char* name, bool forRead);

// The rows of a font (a font object's own codes 0..13, or a control's font
// at 200 + code).
const PropertyInfo* FontRows(size_t* count);

// All class rows, in code order.
const ClassInfo* AllClasses(size_t* count);

} // namespace tarn
