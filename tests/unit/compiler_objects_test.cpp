// Compiler: object declarations, object statements, property reads and
// object references, as exact bytes; the errors of object syntax; and the
// disassembler's listing of them.
#include "tools/disassembler/disasm.h"
#include "tools/tarnc/classdoc.h"
#include "tools/tarnc/compiler.h"

#include "engine/codes/classes.h"
#include "engine/codes/opcodes.h"
#include "engine/codes/tokens.h"
#include "engine/codes/types.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace {

using namespace tarn;
using Bytes = std::vector<uint8_t>;

Bytes CompileOk(const std::string& src) {
    tarnc::CompileResult r = tarnc::Compile(src, "t.bas");
    EXPECT_TRUE(r.ok()) << r.errors;
    return r.image;
}

uint32_t Le32(const Bytes& b, size_t at) {
    uint32_t v = 0;
    for (int i = 0; i < 4; ++i) v |= static_cast<uint32_t>(b[at + i]) << (8 * i);
    return v;
}

// Everything after the DATA block.
Bytes MainStream(const Bytes& img) {
    size_t pos = 0;
    while (pos < img.size() && img[pos] == kTagProcedure) pos = pos + 1 + Le32(img, pos + 1);
    pos = pos + 1 + Le32(img, pos + 1);
    return Bytes(img.begin() + static_cast<std::ptrdiff_t>(pos), img.end());
}

// Address of procedure block n (the offset of its length field).
uint32_t ProcAddress(const Bytes& img, int n) {
    size_t pos = 0;
    for (int i = 0; i < n; ++i) pos = pos + 1 + Le32(img, pos + 1);
    return static_cast<uint32_t>(pos + 1);
}

bool Contains(const Bytes& hay, const Bytes& needle) {
    return std::search(hay.begin(), hay.end(), needle.begin(), needle.end()) != hay.end();
}

std::string Hex(const Bytes& b) {
    std::string s;
    char buf[4];
    for (uint8_t v : b) {
        std::snprintf(buf, sizeof buf, "%02X ", v);
        s += buf;
    }
    return s;
}

Bytes Cat(std::initializer_list<Bytes> parts) {
    Bytes out;
    for (const Bytes& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}

Bytes Dim(uint8_t cls, uint16_t n) { return {0, kSubDim, 0, 1, cls, uint8_t(n), uint8_t(n >> 8)}; }
Bytes Addr(uint32_t a) { return {uint8_t(a), uint8_t(a >> 8), uint8_t(a >> 16), uint8_t(a >> 24)}; }

// The statements that a menu is built with, byte for byte as the converter's
// image has them.
TEST(CompilerObjects, MenuStatementsAsTheConverterWritesThem) {
    Bytes img = CompileOk(
        "SUB MenuCommand(Sender AS MenuItem)\nEND SUB\n"
        "DIM FileMenu AS MenuItem, OpenItem AS MenuItem\n"
        "DIM MainForm AS Form\nDIM Bar AS MainMenu\n"
        "FileMenu.Caption = \"File\"\n"
        "OpenItem.OnClick = MenuCommand\n"
        "FileMenu.AddItems OpenItem\n"
        "Bar.AttachTo MainForm\n"
        "MainForm.ShowModal\n");
    const uint32_t handler = ProcAddress(img, 0);
    Bytes expected = Cat({Dim(kClsMenuItem, 0), Dim(kClsMenuItem, 1), Dim(kClsForm, 0), Dim(kClsMainMenu, 0),
                          {0x08, 0x25, 0x00, 0x00, 0x00, 0x02, 0x00, 0x04, 0x00, 0x46, 0x69, 0x6C, 0x65, 0x0B},
                          {0x08, 0x25, 0x01, 0x00, 0x01}, Addr(handler),
                          {0x08, 0x25, 0x00, 0x00, 0x02, 0x25, 0x08, 0x01, 0x00, 0x0B},
                          {0x08, 0x24, 0x00, 0x00, 0x00, 0x08, 0x1E, 0x00, 0x00},
                          {0x08, 0x1E, 0x00, 0x00, 0x04, 0x0B}});
    EXPECT_EQ(Hex(MainStream(img)), Hex(expected));
}

TEST(CompilerObjects, ValueListOfALocalStringAndReadsWithArguments) {
    // AddLines with a local string, inside a procedure.
    Bytes img = CompileOk(
        "DIM Preview AS RichEdit, View AS RichEdit\n"
        "SUB Show\n  DIM s AS STRING\n  View.AddLines s\nEND SUB\n");
    EXPECT_TRUE(Contains(img, {0x08, 0x30, 0x01, 0x00, 0x30, 0x00, 0x2A, 0x00, 0x00, 0x00, 0x0B, 0x0B})) << Hex(img);

    // A read without arguments, and Open with two argument streams: the
    // dialog's FileName and numeric variable 139.
    std::string src = "DIM e0 AS Edit, e1 AS Edit, e2 AS Edit, Codes AS Edit\n"
                      "DIM InputFile AS File, Dlg AS OpenDialog\nDIM v0";
    for (int i = 1; i <= 139; ++i) src += ", v" + std::to_string(i);
    src += "\nPRINT Codes.Text\nv0 = InputFile.Open(Dlg.FileName, v139)\n";
    Bytes main = MainStream(CompileOk(src));
    EXPECT_TRUE(Contains(main, {0, kSubPrint, 0x08, 0x23, 0x03, 0x00, 0x00, 0x0B, 0})) << Hex(main);
    EXPECT_TRUE(Contains(main, {kOpAssign, kDouble, 0, 0, 0x08, 0x2E, 0x00, 0x00, 0x00, 0x08, 0x2C, 0x00, 0x00, 0x05,
                                0x0B, 0x01, 0x07, 0x8B, 0x00, 0x0B, 0x0B}))
        << Hex(main);
}

// Statements and reads through each reference form and each special operand.
TEST(CompilerObjects, OperandFormsAndReferenceForms) {
    const std::string decl =
        "DIM f AS Form, b(1 TO 4) AS Label, lbl AS Label, fnt AS Font, sb AS StatusBar, btn(2) AS Button\n"
        "DIM ok AS Button, m AS MainMenu, it AS MenuItem, fo AS File, a(9) AS LONG, sl AS StringList\n"
        "DIM ms AS MemoryStream, n AS DOUBLE, t$\n"
        "TYPE R\n  k AS BYTE\n  vals(3) AS INTEGER\nEND TYPE\nDIM rec AS R, recs(5) AS R\n";
    // The statement under test is the last one of the main stream.
    struct Case {
        const char* line;
        Bytes tail;
    } cases[] = {
        // array element: opcode 29, class, array number, subscripts, code
        {"b(2).Caption = \"x\"", {kOpObjectElement, kClsLabel, 0, 0, 1, 2, 1, 2, 0x0B, 0, 2, 0, 1, 0, 'x', 0x0B}},
        // an object operand and a Boolean
        {"lbl.Parent = f", {kOpObject, kClsLabel, 0, 0, 3, kRefDirect, kClsForm, 0, 0}},
        {"b(3).Visible = -1", {kOpObjectElement, kClsLabel, 0, 0, 1, 2, 1, 3, 0x0B, 10, 2, 1, 1, kTokNeg, 0x0B}},
        {"lbl.Font = fnt", {kOpObject, kClsLabel, 0, 0, 8, kRefDirect, kClsFont, 0, 0}},
        // font sub-property of a control, and a font object's own code
        {"lbl.Font.Bold = 1", {kOpObject, kClsLabel, 0, 0, 210, 2, 1, 1, 0x0B}},
        {"fnt.Size = 12", {kOpObject, kClsFont, 0, 0, 2, 2, 1, 12, 0x0B}},
        {"fnt.AddStyle 0, 2", {kOpObject, kClsFont, 0, 0, 3, 0, 2, 1, 0, 0x0B, 0, 2, 1, 2, 0x0B, 0x0B}},
        // Panel: value, byte, value
        {"sb.Panel(1, 0) = \"ab\"", {kOpObject, kClsStatusBar, 0, 0, 17, 2, 1, 1, 0x0B, 0, 2, 0, 2, 0, 'a', 'b', 0x0B}},
        // CopyCaption: a button reference without class code
        {"ok.CopyCaption btn(1)", {kOpObject, kClsButton, 0, 0, 255, kRefElement, 0, 0, 1, 2, 1, 1, 0x0B}},
        // InsertItem: ignored byte, position, one list item, ignored byte
        {"m.InsertItem 2, it", {kOpObject, kClsMainMenu, 0, 0, 2, 0, 2, 1, 2, 0x0B, kClsMenuItem, kRefDirect, 0, 0, 0}},
        // array element reference and count; record array-field references
        {"fo.WriteArray a(1), 5",
         {kOpObject, kClsFile, 0, 0, 19, 3, kLong, 0, 0, 1, 2, 1, 1, 0x0B, 2, 1, 5, 0x0B}},
        {"fo.ReadRecordField rec.vals", {kOpObject, kClsFile, 0, 0, 23, kTokField, 0, 0, 13 + kInteger, 1, 0}},
        {"ms.WriteRecordField recs(2).vals",
         {kOpObject, kClsMemoryStream, 0, 0, 24, kTokElemField, 0, 0, 1, 2, 1, 2, 0x0B, 13 + kInteger, 1, 0}},
        // ignored bytes around values; a stream given as an object operand
        {"sl.Exchange 1, 2", {kOpObject, kClsStringList, 0, 0, 6, 0, 2, 1, 1, 0x0B, 0, 2, 1, 2, 0x0B, 0}},
        {"sl.LoadFromStream ms", {kOpObject, kClsStringList, 0, 0, 13, kRefDirect, kClsMemoryStream, 0, 0, 0}},
        // two values through an assignment with arguments
        {"sl.Item(0) = t$", {kOpObject, kClsStringList, 0, 0, 10, 2, 1, 0, 0x0B, kTokVar, kString, 0, 0, 0x0B}},
        // reads: element (OBJREF), Panel with its byte deciding the kind, font
        {"t$ = b(1).Caption", {kOpAssign, kString, 0, 0, kTokObjRef, kClsLabel, 0, 0, 1, 2, 1, 1, 0x0B, 0, 0x0B}},
        {"n = sb.Panel(0, 3)", {kOpAssign, kDouble, 0, 0, kTokProp, kClsStatusBar, 0, 0, 17, 2, 1, 0, 0x0B, 3, 0x0B}},
        {"t$ = sb.Panel(0, 0)", {kOpAssign, kString, 0, 0, kTokProp, kClsStatusBar, 0, 0, 17, 2, 1, 0, 0x0B, 0, 0x0B}},
        {"n = lbl.Font.Italic", {kOpAssign, kDouble, 0, 0, kTokProp, kClsLabel, 0, 0, 211, 0x0B}},
        {"n = f.ShowModal", {kOpAssign, kDouble, 0, 0, kTokProp, kClsForm, 0, 0, 4, 0x0B}},
        {"t$ = fo.ReadLine", {kOpAssign, kString, 0, 0, kTokProp, kClsFile, 0, 0, 10, 0x0B}},
    };
    for (const Case& c : cases) {
        Bytes main = MainStream(CompileOk(decl + c.line + "\n"));
        ASSERT_GE(main.size(), c.tail.size()) << c.line;
        Bytes tail(main.end() - static_cast<std::ptrdiff_t>(c.tail.size()), main.end());
        EXPECT_EQ(Hex(tail), Hex(c.tail)) << c.line;
    }
}

TEST(CompilerObjects, ObjectParametersAndPassingObjects) {
    Bytes img = CompileOk(
        "SUB Touch(x AS Label, y AS Label)\n"
        "  x.Caption = y.Caption\n"
        "END SUB\n"
        "SUB Pass(x AS Label)\n"
        "  Touch x, x\n"
        "END SUB\n"
        "DIM l0 AS Label, b(3) AS Label\n"
        "Touch l0, b(2)\n"
        "Pass b(1)\n");
    // x.Caption = y.Caption: ASSIGNPARAM with the class as kind, PARAM in the value
    EXPECT_TRUE(Contains(img, {kOpAssignParam, kClsLabel, 0, 0, kTokParam, kClsLabel, 1, 0, 0x0B})) << Hex(img);
    // passed on: marker = class, 0xFFFF, the caller's slot
    EXPECT_TRUE(Contains(img, {kSubCall, 2})) << Hex(img);
    EXPECT_TRUE(Contains(img, {kClsLabel, 0xFF, 0xFF, 0, kClsLabel, 0xFF, 0xFF, 0})) << Hex(img);
    // direct (number, kind 8) and element (array number, kind 29, subscripts)
    EXPECT_TRUE(Contains(MainStream(img), {kClsLabel, 0, 0, kRefDirect, kClsLabel, 0, 0, kRefElement, 1, 2, 1, 2, 0x0B}))
        << Hex(img);
}

TEST(CompilerObjects, DeclarationsNumberObjectsPerClass) {
    Bytes main = MainStream(CompileOk(
        "DIM a AS Label, f AS Form, b AS Label\n"
        "DIM c(1 TO 4) AS Label, d(2) AS Label\n"
        "REDIM PRESERVE c(6)\nREDIM d(1)\n"
        "DIM fo AS File, fo2 AS File\n"
        "SUB Make\n  DIM x AS Label, y(2) AS Label\nEND SUB\n"));
    Bytes expected = Cat({Dim(kClsLabel, 0), Dim(kClsForm, 0), Dim(kClsLabel, 1),
                          {0, kSubDim, 0, 3, 2, 1, 1, 0x0B, 9, 2, 1, 4, 0x0B, 0x0B, kClsLabel, 0, 0},
                          {0, kSubDim, 0, 3, 2, 1, 2, 0x0B, 0, 0x0B, kClsLabel, 1, 0},
                          {0, kSubRedim, 3, 2, 1, 6, 0x0B, 0, 0x0B, 1, kClsLabel, 0, 0},
                          {0, kSubRedim, 3, 2, 1, 1, 0x0B, 0, 0x0B, 0x0B, kClsLabel, 1, 0},
                          // table classes count from 0 as well
                          Dim(kClsFile, 0), Dim(kClsFile, 1)});
    EXPECT_EQ(Hex(main), Hex(expected));
    // The procedure's objects are global and numbered after the module's.
    Bytes img = CompileOk(
        "DIM a AS Label\nSUB Make\n  DIM x AS Label, y(2) AS Label\nEND SUB\nDIM c(1) AS Label\n");
    EXPECT_TRUE(Contains(img, Cat({Dim(kClsLabel, 1), {0, kSubDim, 0, 3, 2, 1, 2, 0x0B, 0, 0x0B, kClsLabel, 1, 0}})))
        << Hex(img);
}

TEST(CompilerObjects, ErrorsNameTheClassAndTheProperty) {
    struct Case {
        const char* src;
        const char* message;
    } cases[] = {
        {"DIM f AS Widget\n", "t.bas:1:10: error: unknown type 'WIDGET'"},
        {"DIM f AS Form\nf.Colour = 1\n", "2:3: error: class Form has no property 'COLOUR'"},
        {"DIM f AS Form\nf.Caption = 1\n", "2:13: error: the value of Form.Caption must be a string, not a number"},
        {"DIM f AS Form\nf.Left = \"x\"\n", "2:10: error: the value of Form.Left must be a number, not a string"},
        {"DIM f AS Form\nPRINT f.Handle + f.Show\n", "Form.Show cannot be read"},
        {"DIM fo AS File\nfo.ReadLine\n", "File.ReadLine gives a value and is not a statement"},
        {"DIM f AS Form\nf.Caption\n", "Form.Caption takes 1 operand, not 0"},
        {"DIM v AS RichEdit\nv.AddLines\n", "RichEdit.AddLines takes 1 or more operands, not 0"},
        {"DIM v AS RichEdit\nPRINT v.Line\n", "RichEdit.Line takes 1 argument, not 0"},
        {"DIM l AS Label, k AS Label\nl.Parent = k\n", "a Label object cannot be given as an object operand"},
        {"DIM l AS Label\nl.Parent = 3\n", "the operand of Label.Parent must be an object, not a number"},
        {"DIM b AS Button, l AS Label\nb.CopyCaption l\n", "Button.CopyCaption takes a Button"},
        {"DIM s AS StatusBar, k\ns.Panel(0, k) = 1\n", "must be a whole constant from 0 to 255"},
        {"DIM s AS StatusBar\ns.Panel(0, 0) = 5\n", "the value of StatusBar.Panel must be a string, not a number"},
        {"DIM i AS MenuItem\ni.OnClick = Nowhere\n", "MenuItem.OnClick takes the name of a SUB"},
        {"SUB H(x AS DOUBLE)\nEND SUB\nDIM i AS MenuItem\ni.OnClick = H\n",
         "OnClick passes a MenuItem object (the sender) as parameter 1 of H, which is declared AS DOUBLE"},
        {"SUB H(k AS DOUBLE, s AS Edit, z AS DOUBLE)\nEND SUB\nDIM e AS Edit\ne.OnKeyPress = H\n",
         "OnKeyPress passes 2 parameters, but H takes 3"},
        {"FUNCTION H() AS DOUBLE\nEND FUNCTION\nDIM i AS MenuItem\ni.OnClick = H\n",
         "an event handler is a SUB with a fixed parameter list"},
        {"DIM f AS Form, g AS Form\nf = g\n", "'F' is an object: an assignment cannot store into it"},
        {"DIM f AS Form\nPRINT f\n", "cannot print an object"},
        {"DIM f AS Form\nPRINT f + 1\n", "an operator cannot take an object"},
        {"SUB S(x AS Label)\nEND SUB\nDIM f AS Form\nS f\n", "argument 1 must be a Label object"},
        {"SUB S(x() AS Label)\nEND SUB\n", "an object array cannot be passed; pass one element"},
        {"DIM i AS MenuItem\ni.Font.Bold = 1\n", "MenuItem objects have no font"},
        {"DIM k AS Font\nk.Font.Bold = 1\n", "a Font object names its attributes directly: write .BOLD"},
        {"DIM b(2) AS Label\nb.Caption = \"x\"\n", "'B' is an array: name one element"},
        {"DIM x(3) AS File\n", "there are no arrays of File objects"},
        {"TYPE T\n  f AS Form\nEND TYPE\n", "an object cannot be used here"},
        {"DIM fo AS File\nfo.WriteArray 3, 1\n", "expected an element of an array of numbers or strings"},
        {"DIM fo AS File, a AS DOUBLE\nfo.WriteRecordField a\n", "expected an array field of a record variable"},
    };
    for (const Case& c : cases) {
        tarnc::CompileResult r = tarnc::Compile(c.src, "t.bas");
        EXPECT_FALSE(r.ok()) << c.src;
        EXPECT_NE(r.errors.find(c.message), std::string::npos) << c.src << "\n--- got:\n" << r.errors;
    }
}

// A class that the runtime does not provide yet cannot be declared.
TEST(CompilerObjects, ClassesWithoutATableAreRefused) {
    size_t n = 0;
    const ClassInfo* classes = AllClasses(&n);
    const ClassInfo* missing = nullptr;
    for (size_t i = 0; i < n && !missing; ++i)
        if (!classes[i].Built()) missing = &classes[i];
    if (!missing) GTEST_SKIP() << "every class has its table";
    tarnc::CompileResult r = tarnc::Compile(std::string("DIM x AS ") + missing->sourceName + "\n", "t.bas");
    EXPECT_NE(r.errors.find(std::string("class ") + missing->sourceName + " is not available in this runtime yet"),
              std::string::npos)
        << r.errors;
}

TEST(CompilerObjects, TooManyScalarsForAClassWithArrays) {
    std::string src = "DIM b(2) AS Label\nDIM l0 AS Label";
    for (int i = 1; i <= 51; ++i) src += ", l" + std::to_string(i) + " AS Label";
    src += "\n";
    tarnc::CompileResult r = tarnc::Compile(src, "t.bas");
    EXPECT_NE(r.errors.find("has at most 51 single Label objects"), std::string::npos) << r.errors;
    // Without arrays of the class the numbers may go on.
    src.erase(0, src.find('\n') + 1);
    EXPECT_TRUE(tarnc::Compile(src, "t.bas").ok());
    // Menu entries reserve 101 numbers.
    std::string menu = "DIM b(2) AS MenuItem\nDIM m0 AS MenuItem";
    for (int i = 1; i <= 100; ++i) menu += ", m" + std::to_string(i) + " AS MenuItem";
    EXPECT_TRUE(tarnc::Compile(menu + "\n", "t.bas").ok());
    EXPECT_FALSE(tarnc::Compile(menu + ", m101 AS MenuItem\n", "t.bas").ok());
}

TEST(CompilerObjects, DisassemblerListsObjectStatementsAndReads) {
    Bytes img = CompileOk(
        "SUB Clicked(Sender AS MenuItem)\n"
        "  PRINT Sender.Caption\n"
        "  Sender.Enabled = 0\n"
        "END SUB\n"
        "DIM f AS Form, m AS MainMenu, it AS MenuItem, v AS RichEdit, b(2) AS Label, sb AS StatusBar\n"
        "m.AttachTo f\nm.AddItems it, it\nit.OnClick = Clicked\n"
        "v.AddLines \"a\", \"b\"\nb(1).Font.Bold = 1\nPRINT b(0).Caption; sb.Panel(0, 3)\n"
        "PRINT v.Line(2)\n");
    iw::DisasmResult d = iw::Disassemble(img);
    EXPECT_EQ(d.problems, 0) << d.listing;
    const char* lines[] = {
        "PRINT {PARAM MenuItem@0.Caption(0)}",
        "ASSIGNPARAM PARAM MenuItem@0.Enabled(4) {0}",
        "DIM keep=0 Label()#0({2})",
        "OBJECTSTATEMENT MainMenu#0.AttachTo(0) Form#0",
        "OBJECTSTATEMENT MainMenu#0.AddItems(1) [MenuItem#0, MenuItem#0]",
        "OBJECTSTATEMENT MenuItem#0.OnClick(1) @",
        "OBJECTSTATEMENT RichEdit#0.AddLines(48) [{\"a\"}, {\"b\"}]",
        "OBJECTELEMENTSTATEMENT Label()#0({1}).Font.Bold(210) {1}",
        "PRINT {OBJREF Label()#0({0}).Caption(0)}",
        "PRINT {PROP StatusBar#0.Panel(17)({0}, 3)}",
        "PRINT {PROP RichEdit#0.Line(26)({2})}",
    };
    for (const char* l : lines) EXPECT_NE(d.listing.find(l), std::string::npos) << l << "\n" << d.listing;
}

// Rectangle operands (class, kind, locator) and picture operands (18 and a
// resource number, or a separator and a file name), as compiled and listed,
// and the errors for operands of the wrong kind.
TEST(CompilerObjects, RectangleAndPictureOperands) {
    Bytes img = CompileOk(
        "DIM f AS Form, bmp AS Bitmap, pic AS Bitmap, r AS Rect, r2 AS Rect\n"
        "bmp.CopyRect r, pic, r2\n"
        "f.ShapeFromBitmap \"s.bmp\", 5\n"
        "f.ShapeFromBitmap 3, 5\n"
        "bmp.TextRect r2, 1, 2, \"t\", 0, -1\n"
        "bmp.StretchDraw r, 0\n");
    Bytes main = MainStream(img);
    EXPECT_TRUE(Contains(main, {kOpObject, kClsBitmap, 0, 0, 25, kClsRect, kRefDirect, 0, 0, kRefDirect, kClsBitmap, 1,
                                0, kClsRect, kRefDirect, 1, 0}))
        << Hex(main);
    EXPECT_TRUE(Contains(main, {kOpObject, kClsForm, 0, 0, 70, 18, 3, 2, 1, 5, 0x0B})) << Hex(main);
    iw::DisasmResult d = iw::Disassemble(img);
    EXPECT_EQ(d.problems, 0) << d.listing;
    const char* lines[] = {
        "OBJECTSTATEMENT Bitmap#0.CopyRect(25) Rect#0 Bitmap#1 Rect#1",
        "OBJECTSTATEMENT Form#0.ShapeFromBitmap(70) {\"s.bmp\"} {5}",
        "OBJECTSTATEMENT Form#0.ShapeFromBitmap(70) RESOURCE 3 {5}",
        "OBJECTSTATEMENT Bitmap#0.TextRect(28) Rect#1 {1} {2} {\"t\"} {0} {1 NEG}",
        "OBJECTSTATEMENT Bitmap#0.StretchDraw(27) Rect#0 {0}",
    };
    for (const char* l : lines) EXPECT_NE(d.listing.find(l), std::string::npos) << l << "\n" << d.listing;

    tarnc::CompileResult r = tarnc::Compile(
        "DIM f AS Form, bmp AS Bitmap, pic AS Bitmap, r AS Rect, n AS LONG\n"
        "bmp.CopyRect f, pic, r\n"
        "f.ShapeFromBitmap 300, 1\n"
        "f.ShapeFromBitmap n, 1\n",
        "t.bas");
    for (const char* e : {"the rectangle of Bitmap.CopyRect must be a Rect object",
                          "the resource number of Form.ShapeFromBitmap must be a whole constant from 0 to 255",
                          "the file name of Form.ShapeFromBitmap must be a string"})
        EXPECT_NE(r.errors.find(e), std::string::npos) << e << "\n" << r.errors;
}

// Automation calls in their three forms, objects handed by kind, a whole
// BYTE array, and the operands the compiler refuses for them.
TEST(CompilerObjects, AutomationCallsAndByteArraysCompileAndList) {
    Bytes img = CompileOk(
        "DIM a AS OleObject, b AS OleObject, r AS Registry, v AS VARIANT, bytes(3) AS BYTE\n"
        "v = a.Invoke(\"Get\", 2, \"x\")\n"
        "a.Invoke \"Call\", 2.5\n"
        "a.Invoke(\"Prop\", 1) = \"value\"\n"
        "a.SetObjectProperty \"Partner\", b\n"
        "b.GetObjectProperty a, \"Child\"\n"
        "r.WriteBinaryData \"Blob\", bytes, 2\n");
    iw::DisasmResult d = iw::Disassemble(img);
    EXPECT_EQ(d.problems, 0) << d.listing;
    const char* lines[] = {
        "ASSIGN VARIANT#0 {PROP OleObject#0.Invoke(1)({\"Get\"}, [{2}, {\"x\"}])}",
        "OBJECTSTATEMENT OleObject#0.Invoke(1) {\"Call\"} [{2.5}] CALL",
        "OBJECTSTATEMENT OleObject#0.Invoke(1) {\"Prop\"} [{1}] PUT {\"value\"}",
        "OBJECTSTATEMENT OleObject#0.SetObjectProperty(4) {\"Partner\"} #1",
        "OBJECTSTATEMENT OleObject#1.GetObjectProperty(7) OleObject#0 {\"Child\"}",
        "OBJECTSTATEMENT Registry#0.WriteBinaryData(23) {\"Blob\"} BYTE()#0 {2}",
    };
    for (const char* l : lines) EXPECT_NE(d.listing.find(l), std::string::npos) << l << "\n" << d.listing;

    const std::pair<const char*, const char*> refused[] = {
        {"DIM r AS Registry, n(3) AS LONG\nr.WriteBinaryData \"x\", n, 1\n", "takes a BYTE array"},
        {"DIM r AS Registry, n(3) AS BYTE\nr.WriteBinaryData \"x\", n(1), 1\n", "takes a BYTE array"},
        {"DIM a AS OleObject, f AS Form\na.SetObjectProperty \"x\", f\n", "takes a OleObject object"},
        {"DIM a AS OleObject, c(2) AS OleObject\na.SetObjectProperty \"x\", c(1)\n", "not an array element"},
        {"DIM a AS OleObject, v AS VARIANT\nv = a.Invoke()\n", "takes"},
    };
    for (const auto& [src, message] : refused) {
        tarnc::CompileResult r = tarnc::Compile(src, "t.bas");
        EXPECT_FALSE(r.ok()) << src;
        EXPECT_NE(r.errors.find(message), std::string::npos) << src << r.errors;
    }
}

// The class table of the language documentation is the generated one.
TEST(CompilerObjects, DocumentedClassTableMatchesTheClassTable) {
    // The source tree's own path: __FILE__ is relative to the build
    // directory, and tests run elsewhere.
    const std::filesystem::path doc = std::filesystem::path(TARN_SOURCE_DIR) / "docs" / "language.md";
    std::ifstream in(doc);
    ASSERT_TRUE(in) << doc;
    std::stringstream text;
    text << in.rdbuf();
    const std::string s = text.str();
    const std::string begin = "<!-- class table: generated by tarnc --class-table, do not edit -->\n";
    const size_t from = s.find(begin);
    const size_t to = s.find("<!-- end of class table -->");
    ASSERT_NE(from, std::string::npos);
    ASSERT_NE(to, std::string::npos);
    const std::string table = tarnc::ClassReference();
    EXPECT_EQ(s.substr(from + begin.size(), to - from - begin.size()), table)
        << "regenerate the table in docs/language.md with tarnc --class-table";
    // Every class the runtime provides is there, with its rows.
    EXPECT_NE(table.find("#### MenuItem (class 37)"), std::string::npos);
    EXPECT_NE(table.find("| 210 | `Font.Bold` | = number | number |"), std::string::npos);
}

} // namespace
