// Image writer and disassembler: exact layouts, fixups, program files, and
// a disassembler that survives any input.
#include "tools/disassembler/disasm.h"
#include "tools/imagewriter/imagewriter.h"

#include "engine/codes/builtins.h"
#include "engine/codes/opcodes.h"
#include "engine/codes/tokens.h"
#include "engine/codes/types.h"

#include <gtest/gtest.h>

#include <random>

namespace {

using namespace tarn;
using namespace tarn::iw;
using Bytes = std::vector<uint8_t>;

// Pins the exact bytes ImageWriter produces and checks that Disassemble turns such bytes back into
// a readable listing. Procedures, DATA and the main stream are filled separately; Finish joins
// them and patches in addresses and jump offsets, so a procedure or label may be used before it is
// placed, but must be placed by then. The main stream comes last and has no header. SampleImage
// links the two halves: the writer builds it, and the disassembler tests list it whole or cut
// short.
TEST(ImageWriter, LaysOutProcedureDataAndMainWithForwardCall) {
    ImageWriter w;
    ProcId later = w.DeclareProc();  // called before its body exists
    ProcId first = w.DeclareProc();
    // Blocks are laid out in the order of BeginProc, not DeclareProc, so this one gets the lower
    // address.
    w.BeginProc(first).Op(kOpEndProc);
    CodeStream& body = w.BeginProc(later);
    body.Sub(kSubCall);
    body.U8(0);
    body.Addr32(first);
    body.Op(kOpEndProc);
    w.Data().U8(kTokLit);
    w.Data().U16(1);
    w.Data().Bytes("x");
    CodeStream& m = w.Main();
    m.Sub(kSubCall);
    m.U8(0);
    m.Addr32(later);
    std::string error;
    Bytes img = w.Finish(&error);
    ASSERT_TRUE(error.empty()) << error;
    // A procedure's address is the offset of its length field, one past the tag: 0 + 1 = 1 and 6 +
    // 1 = 7. Its length counts the four length bytes too, so the second is 4 + 8 = 12.
    const Bytes expected = {
        0x0A, 5, 0, 0, 0, 0x0B,                       // first: address 1, body ENDPROC
        0x0A, 12, 0, 0, 0, 0, 3, 0, 1, 0, 0, 0, 0x0B,  // later: address 7, CALL @1, ENDPROC
        0x1E, 8, 0, 0, 0, 2, 1, 0, 'x',               // DATA: length counts itself
        0, 3, 0, 7, 0, 0, 0,                          // main: CALL @7
    };
    EXPECT_EQ(img, expected);
    EXPECT_EQ(w.AddressOf(first), 1);
    EXPECT_EQ(w.AddressOf(later), 7);
}

TEST(ImageWriter, Off32CountsFromTheByteAfterTheField) {
    ImageWriter w;
    CodeStream& m = w.Main();
    Label back = m.NewLabel(), fwd = m.NewLabel();
    m.Bind(back);
    m.Sub(kSubJump);
    m.Off32(fwd);   // field at 2..5, next byte 6, target 12
    m.Sub(kSubJump);
    m.Off32(back);  // field at 8..11, next byte 12, target 0
    m.Bind(fwd);
    std::string error;
    Bytes img = w.Finish(&error);
    // An empty DATA block takes 5 bytes, a tag and the length 4; the two jumps take 6 bytes each.
    ASSERT_EQ(img.size(), 5u + 12u);
    const Bytes main(img.begin() + 5, img.end());
    // Forward: 12 - 6 = 6. Backward: 0 - 12 = -12, stored as F4 FF FF FF.
    EXPECT_EQ(main, (Bytes{0, 5, 6, 0, 0, 0, 0, 5, 0xF4, 0xFF, 0xFF, 0xFF}));
}

TEST(ImageWriter, ReportsUnplacedLabelsAndProceduresWithoutBody) {
    {
        ImageWriter w;
        Label l = w.Main().NewLabel();
        w.Main().Off32(l);
        std::string error;
        // A reference that cannot be resolved yields an empty image and an error text, not an
        // image with an unpatched field.
        EXPECT_TRUE(w.Finish(&error).empty());
        EXPECT_NE(error.find("label"), std::string::npos);
    }
    {
        ImageWriter w;
        ProcId p = w.DeclareProc();
        w.Main().Addr32(p);
        std::string error;
        EXPECT_TRUE(w.Finish(&error).empty());
        EXPECT_NE(error.find("no body"), std::string::npos);
    }
}

TEST(ImageWriter, ResourcesRawHeadersAndDataTag) {
    ImageWriter w;
    w.AddResource({1, 2, 3});
    w.RawHeader({0xAA});
    w.SetDataTag(0x55);
    std::string error;
    Bytes img = w.Finish(&error);
    // The resource length 3 counts the payload alone, unlike the DATA length 4, which counts
    // itself. Raw header bytes are copied as they are, between the resources and DATA, and the
    // chosen tag takes the place of 0x1E.
    EXPECT_EQ(img, (Bytes{0x12, 3, 0, 0, 0, 1, 2, 3, 0xAA, 0x55, 4, 0, 0, 0}));
}

TEST(ImageWriter, LiteralsUseTheSmallestExactType) {
    // A type is chosen only if it holds the value exactly. -2 cannot be a byte, so it becomes a
    // short; 0.5 is exact as a single, 0.1 is not. -0.0 must avoid the integer types, which would
    // lose its sign.
    struct Case {
        double v;
        Bytes bytes;
    } cases[] = {
        {7, {2, kByte, 7}},
        {-2, {2, kShort, 0xFE, 0xFF}},
        {300, {2, kShort, 0x2C, 0x01}},
        {100000, {2, kInteger, 0xA0, 0x86, 0x01, 0x00}},
        {0.5, {2, kSingle, 0, 0, 0, 0x3F}},
        {0.1, {2, kDouble, 0x9A, 0x99, 0x99, 0x99, 0x99, 0x99, 0xB9, 0x3F}},
        {-0.0, {2, kSingle, 0, 0, 0, 0x80}},
    };
    for (const Case& c : cases) {
        CodeStream s;
        s.LitNumber(c.v);
        EXPECT_EQ(s.bytes(), c.bytes) << c.v;
    }
    CodeStream s;
    s.LitString("ab");
    // A string literal is the literal token, type 0, a 16-bit length and the characters, with no
    // terminator.
    EXPECT_EQ(s.bytes(), (Bytes{2, 0, 2, 0, 'a', 'b'}));
}

TEST(ImageWriter, ProgramFileAndTrailer) {
    // Its last four bytes are zero so that the bare stub, read as a program file, has a trailer of
    // 0.
    const Bytes stub = {'S', 'T', 0, 0, 0, 0};
    const Bytes image = {1, 2, 3};
    Bytes prog = MakeProgram(stub, image);
    // The trailer is the image length, 3, as four little-endian bytes. ExtractImage works
    // backwards from it, so the size of the stub need not be stored.
    EXPECT_EQ(prog, (Bytes{'S', 'T', 0, 0, 0, 0, 1, 2, 3, 3, 0, 0, 0}));
    Bytes back;
    ASSERT_TRUE(ExtractImage(prog, &back));
    EXPECT_EQ(back, image);
    EXPECT_FALSE(ExtractImage(stub, &back));                      // trailer 0: no image
    EXPECT_FALSE(ExtractImage(Bytes{1, 2, 9, 0, 0, 0}, &back));   // claims more than the file holds
    // Two bytes are too short even for the trailer.
    EXPECT_FALSE(ExtractImage(Bytes{1, 2}, &back));
}

// A small image with one procedure, DATA, and statements of several layouts.
Bytes SampleImage() {
    ImageWriter w;
    ProcId p = w.DeclareProc();
    CodeStream& b = w.BeginProc(p);
    b.Op(kOpSetResult);
    b.U8(kTokParam);
    b.U8(kDouble);
    b.U8(0);
    // Expressions are in postfix order: parameter, 2, MUL gives the parameter times two.
    b.LitNumber(2);
    b.Op(kTokMul);
    b.End();
    b.Op(kOpEndProc);
    w.Data().U8(1);
    w.Data().LitNumber(42);
    w.Data().End();
    CodeStream& m = w.Main();
    m.Op(kOpAssign);
    m.U8(kDouble);
    m.U16(3);
    m.U8(kTokCallFn);
    m.U8(kDouble);
    m.U8(1);
    m.Addr32(p);
    m.U8(kDouble);
    m.LitNumber(1.5);
    // The Ends close from the inside out: this one the argument 1.5, the next the assigned
    // expression.
    m.End();
    m.End();
    m.Sub(kSubPrint);
    m.Builtin(kFnMid);
    m.LitString("abc");
    m.End();
    m.LitNumber(2);
    m.End();
    m.LitNumber(1);
    m.End();
    // Each of the three MID$ arguments has its own End; this fourth one closes the printed
    // expression. The 0 after it asks for a newline.
    m.End();
    m.U8(0);
    Label top = m.NewLabel();
    // Bound right at the jump, so the statement targets itself with offset -6. That is harmless
    // here because the image is only listed, not run.
    m.Bind(top);
    m.Sub(kSubJump);
    m.Off32(top);
    std::string error;
    return w.Finish(&error);
}

TEST(Disassembler, ListsBlocksDataAndStatements) {
    DisasmResult r = Disassemble(SampleImage());
    // The expected length 14 is the 4-byte length field plus 10 bytes of body: 1 SETRESULT, 3
    // PARAM, 3 literal, 1 MUL, 1 End and 1 ENDPROC. Changing the sample procedure changes this
    // number.
    EXPECT_EQ(r.problems, 0) << r.listing;
    for (const char* line : {
             "procedure  address 1  length 14",
             "+0  {42}",
             "SETRESULT {PARAM DOUBLE@0 2 MUL}",
             "ASSIGN DOUBLE#3 {CALLFN DOUBLE @1({1.5})}",
             "PRINT {MID$({\"abc\"}, {2}, {1})} <newline>",
             "JUMP ->",
         })
        EXPECT_NE(r.listing.find(line), std::string::npos) << line << "\n" << r.listing;
}

TEST(Disassembler, ReportsWhereDecodingFails) {
    Bytes img = {0x1E, 4, 0, 0, 0, 0, 2, 0x01, 0x07, 0x05};  // PRINT with a cut VAR token
    DisasmResult r = Disassemble(img);
    EXPECT_EQ(r.problems, 1);
    // DATA fills offsets 0 to 4 and PRINT starts at 5. The report names offset 9, where the
    // incomplete field begins, not offset 10, where the bytes run out.
    EXPECT_NE(r.listing.find("decoding failed at 000009"), std::string::npos) << r.listing;

    Bytes bad = {0x0A, 0x40, 0, 0, 0, 0x0B};  // procedure length beyond the image
    r = Disassemble(bad);
    // The length 0x40 claims 64 bytes in a 6-byte image. The count is a lower bound because one
    // bad header may lead to further reports.
    EXPECT_GE(r.problems, 1);
    EXPECT_NE(r.listing.find("points outside the image"), std::string::npos) << r.listing;
}

TEST(Disassembler, ObjectStatementsItCannotDecodeAreReported) {
    // Statement codes and read codes are looked up separately, so a member that exists in one use
    // must still be rejected in the other.
    struct Case {
        Bytes main;
        const char* message;
    } cases[] = {
        {{kOpObject, 55, 0, 0, 0}, "class code 55 is not assigned"},
        {{kOpObject, 30, 0, 0, 99, 0x0B}, "class Form has no statement code 99"},
        {{kOpObject, 30, 0, 0, 50}, "class Form has no statement code 50"},  // Handle only reads
        {{0, kSubPrint, kTokProp, 30, 0, 0, 3, 0x0B, 0}, "class Form has no read code 3"},  // Show only acts
        {{kOpAssignParam, 55, 0, 0, 0x0B}, "class code 55 is not assigned"},
    };
    for (const Case& c : cases) {
        Bytes img = {0x1E, 4, 0, 0, 0};  // empty DATA block, then the main stream
        img.insert(img.end(), c.main.begin(), c.main.end());
        DisasmResult r = Disassemble(img);
        // Exactly one problem: the bytes after an undecodable statement must not set off follow-on
        // reports.
        EXPECT_EQ(r.problems, 1) << r.listing;
        EXPECT_NE(r.listing.find(c.message), std::string::npos) << c.message << "\n" << r.listing;
    }
}

TEST(Disassembler, SurvivesTruncatedAndRandomImages) {
    const Bytes good = SampleImage();
    // Runs from the empty image up to the complete one, so cuts fall inside fields as well as
    // between blocks.
    for (size_t n = 0; n <= good.size(); ++n) {
        Bytes cut(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(n));
        EXPECT_NE(Disassemble(cut).listing.find("image:"), std::string::npos);  // no crash, no hang
    }
    // The fixed seed makes a failing input come up again on the next run.
    std::mt19937 rng(7);
    for (int i = 0; i < 2000; ++i) {
        Bytes img(rng() % 64);
        for (uint8_t& b : img) b = static_cast<uint8_t>(rng());
        // Left to chance, only about one image in 256 would start with the DATA tag.
        if (!img.empty() && i % 2) img[0] = 0x1E;  // reach the statement decoder more often
        // Only the heading is required, since random bytes may happen to decode without a problem.
        EXPECT_NE(Disassemble(img).listing.find("image:"), std::string::npos);
    }
}

} // namespace
