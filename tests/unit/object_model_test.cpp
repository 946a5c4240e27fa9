// The object model without a window layer: declarations and numbering,
// object arrays and their re-declaration, the reference forms, "no object",
// value conversions and the font codes (on font objects).
#include "object_images.h"

namespace tarn::objtest {
namespace {

constexpr uint8_t kSize = 2, kAddStyle = 3, kBold = 10, kItalic = 11, kUnderline = 12;

TEST(ObjectModel, DeclaringAnObjectCreatesEveryLowerNumberAndKeepsExistingOnes) {
    iw::ImageWriter w;
    CodeStream& m = w.Main();
    DimObject(m, kClsFont, 3);
    Stmt(m, kClsFont, 2, kSize);
    Num(m, 20);
    DimObject(m, kClsFont, 2);  // declared again: keeps its settings
    for (int i = 0; i <= 4; ++i) PrintProp(m, kClsFont, int16_t(i), kSize);
    RunResult r = RunWriter(w);
    EXPECT_EQ(r.exitCode, 0) << r.err;
    // Objects 0..3 exist with the default size; 2 kept its size; 4 is none.
    EXPECT_EQ(r.out, "8\n8\n20\n8\n0\n");
}

// Reads the size of element `i` of font array 0 (OBJREF).
void PrintElementSize(CodeStream& m, uint16_t arrayNo, double i) {
    Print(m, [&](CodeStream& e) {
        e.U8(kTokObjRef);
        e.U8(kClsFont);
        e.U16(arrayNo);
        e.U8(1);
        e.LitNumber(i);
        e.End();
        e.U8(kSize);
    });
}

TEST(ObjectModel, ArraysStartAfterTheReserveAndFollowEachOther) {
    iw::ImageWriter w;
    CodeStream& m = w.Main();
    DimArray(m, kClsFont, 0, {3});  // 4 elements: 51..54
    DimArray(m, kClsFont, 1, {1});  // 2 elements: 55, 56
    ElementStmt(m, kClsFont, 0, 0, kSize);
    Num(m, 30);
    ElementStmt(m, kClsFont, 1, 1.9, kSize);  // subscripts are truncated
    Num(m, 31);
    ElementStmt(m, kClsFont, 0, 4, kSize);  // outside the array: no object
    Num(m, 32);
    for (int n : {50, 51, 54, 55, 56, 57}) PrintProp(m, kClsFont, int16_t(n), kSize);
    PrintElementSize(m, 0, 4);
    RunResult r = RunWriter(w);
    EXPECT_EQ(r.exitCode, 0) << r.err;
    // 50 is a reserved scalar object; 57 does not exist; element 4 is none.
    EXPECT_EQ(r.out, "8\n30\n8\n8\n31\n0\n0\n");
}

TEST(ObjectModel, RedeclaringAnArrayKeepsItsObjects) {
    iw::ImageWriter w;
    CodeStream& m = w.Main();
    DimArray(m, kClsFont, 0, {2});  // 51..53
    for (int i = 0; i < 3; ++i) {
        ElementStmt(m, kClsFont, 0, i, kSize);
        Num(m, 10 + i);
    }
    RedimArray(m, kClsFont, 0, {4});  // 54..58: 54..56 are the old three objects
    ElementStmt(m, kClsFont, 0, 1, kSize);
    Num(m, 21);  // changes the object that is also number 52
    for (int i = 0; i < 5; ++i) PrintElementSize(m, 0, i);
    PrintProp(m, kClsFont, 52, kSize);
    RedimArray(m, kClsFont, 0, {1});  // shrinks to the first two
    for (int i = 0; i < 3; ++i) PrintElementSize(m, 0, i);
    RunResult r = RunWriter(w);
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.out, "10\n21\n12\n8\n8\n21\n10\n21\n0\n");
}

// A Boolean statement stores the low byte; a read gives it back signed.
TEST(ObjectModel, BooleanAndIntegerConversions) {
    struct Case {
        uint8_t code;
        double set;
        const char* read;
    };
    const Case cases[] = {
        {kBold, -1, "-1"}, {kBold, 255, "-1"}, {kBold, 256, "0"}, {kBold, 1, "1"},
        {kBold, 0.9, "0"}, {kBold, 2.7, "2"},  {kSize, 10.9, "10"}, {kSize, -10.9, "-10"},
    };
    for (const Case& c : cases) {
        iw::ImageWriter w;
        CodeStream& m = w.Main();
        DimObject(m, kClsFont, 0);
        Stmt(m, kClsFont, 0, c.code);
        Num(m, c.set);
        PrintProp(m, kClsFont, 0, c.code);
        RunResult r = RunWriter(w);
        EXPECT_EQ(r.out, std::string(c.read) + "\n") << "code " << int(c.code) << " set " << c.set;
    }
}

TEST(ObjectModel, ValuesOutsideThirtyTwoBitsAreAnInvalidOperation) {
    iw::ImageWriter w;
    CodeStream& m = w.Main();
    DimObject(m, kClsFont, 0);
    Stmt(m, kClsFont, 0, kSize);
    Num(m, 3e9);
    RunResult r = RunWriter(w);
    EXPECT_NE(r.exitCode, 0);
    EXPECT_NE(r.err.find("Invalid floating point operation"), std::string::npos) << r.err;
}

TEST(ObjectModel, StyleValueListAddsEachStyle) {
    iw::ImageWriter w;
    CodeStream& m = w.Main();
    DimObject(m, kClsFont, 0);
    Stmt(m, kClsFont, 0, kItalic);
    Num(m, 1);
    Stmt(m, kClsFont, 0, kAddStyle);  // (0, 2): bold and underline
    m.U8(0);
    Num(m, 0);
    m.U8(0);
    Num(m, 2);
    m.U8(0x0B);
    Stmt(m, kClsFont, 0, kAddStyle);  // an empty list changes nothing
    m.U8(0x0B);
    for (uint8_t code : {kBold, kItalic, kUnderline, uint8_t(13)}) PrintProp(m, kClsFont, 0, code);
    RunResult r = RunWriter(w);
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.out, "1\n1\n1\n0\n");
}

TEST(ObjectModel, ObjectParametersNameTheObjectInTheirSlot) {
    iw::ImageWriter w;
    iw::ProcId proc = w.DeclareProc();
    CodeStream& body = w.BeginProc(proc);
    // Parameter 0 := size 40, then print its size through the parameter.
    body.Op(kOpAssignParam);
    body.U8(kClsFont);
    body.U8(0);
    body.U8(kSize);
    Num(body, 40);
    Print(body, [](CodeStream& e) {
        e.U8(kTokParam);
        e.U8(kClsFont);
        e.U8(0);
        e.U8(kSize);
    });
    body.Op(kOpEndProc);
    CodeStream& m = w.Main();
    DimObject(m, kClsFont, 2);
    m.Sub(kSubCall);
    m.U8(1);
    m.Addr32(proc);
    m.U8(kClsFont);  // reference argument: font 2
    m.U16(2);
    m.U8(kRefDirect);  // sub-kind: the object itself
    PrintProp(m, kClsFont, 2, kSize);
    PrintProp(m, kClsFont, 1, kSize);
    RunResult r = RunWriter(w);
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.out, "40\n40\n8\n");
}

TEST(ObjectModel, UnassignedClassCodesDoNothing) {
    iw::ImageWriter w;
    CodeStream& m = w.Main();
    DimObject(m, 55, 0);
    Stmt(m, 55, 0, 0);  // ends at once: the next byte is the next statement
    PrintText(m, "after");
    Print(m, [](CodeStream& e) {  // a read pushes nothing: the empty text
        Prop(e, 55, 0, 0);
    });
    RunResult r = RunWriter(w);
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.out, "after\n\n");
}

TEST(ObjectModel, ClassesNotBuiltYetSaySo) {
    size_t count = 0;
    const ClassInfo* classes = AllClasses(&count);
    const ClassInfo* missing = nullptr;
    for (size_t k = 0; k < count && !missing; ++k)
        if (!classes[k].Built() && classes[k].storage == Storage::List) missing = &classes[k];
    if (!missing) GTEST_SKIP() << "every list class is built";
    iw::ImageWriter w;
    DimObject(w.Main(), missing->code, 0);
    RunResult r = RunWriter(w);
    EXPECT_NE(r.exitCode, 0);
    EXPECT_NE(r.err.find(std::string(missing->sourceName) + " objects are not available in this build"), std::string::npos)
        << r.err;
}

} // namespace
} // namespace tarn::objtest
