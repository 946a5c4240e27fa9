// The image behind the executable, the block walk, and how a run ends on
// well-formed and on damaged images.
#include "engine/codes/opcodes.h"
#include "engine/codes/tokens.h"
#include "engine/codes/types.h"
#include "engine/errors.h"
#include "engine/image.h"
#include "support/run_image.h"
#include "tools/imagewriter/imagewriter.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <unistd.h>

namespace tarn {
namespace {

using iw::CodeStream;
using iw::ImageWriter;

// Uses EXPECT because ASSERT cannot be used in a function that returns a value. After a writer
// error the image is still returned and the test goes on.
std::vector<uint8_t> Build(ImageWriter& w) {
    std::string error;
    auto image = w.Finish(&error);
    EXPECT_TRUE(error.empty()) << error;
    return image;
}


// Appends one complete PRINT statement: the text expression with its end marker, then the byte 1
// that asks for a line end.
void Print(CodeStream& m, const std::string& text) {
    m.Sub(kSubPrint);
    m.LitString(text);
    m.End();
    m.U8(1);
}

TEST(ImageFile, TrailerFindsTheImageAndRejectsAClaimBeyondTheFile) {
    char path[] = "/tmp/tarn_image_XXXXXX";
    // mkstemp fills in the name in place, hence the writable array. The descriptor is not needed,
    // as the file is reopened by name below.
    int fd = mkstemp(path);
    ASSERT_GE(fd, 0);
    close(fd);
    // Each call replaces the whole file. The temporary stream is destroyed at the end of the
    // statement, so the bytes are on file before the image is read back.
    auto write = [&](const std::vector<uint8_t>& bytes) {
        std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    };
    // Stub bytes, 4 bytes that are not read, the image, its length.
    write({'s', 't', 'u', 'b', 0, 0, 0, 0, 7, 8, 9, 3, 0, 0, 0});
    // The last four bytes are the length, low byte first: 3, so the image is the three bytes just
    // before them.
    EXPECT_EQ(ReadAttachedImage(path), (std::vector<uint8_t>{7, 8, 9}));
    write({'s', 't', 'u', 'b', 0, 0, 0, 0});  // a bare stub: trailer 0
    EXPECT_TRUE(ReadAttachedImage(path).empty());
    // The trailer claims 200 bytes in a file of 8, which must raise an error rather than pass for
    // a bare stub.
    write({'s', 't', 'u', 'b', 200, 0, 0, 0});
    try {
        ReadAttachedImage(path);
        ADD_FAILURE() << "a trailer beyond the file was accepted";
    } catch (const RuntimeError& e) {
        EXPECT_NE(std::string(e.what()).find("is damaged"), std::string::npos) << e.what();
    }
    unlink(path);
}

TEST(BlockWalk, ProceduresResourcesAndData) {
    ImageWriter w;
    iw::ProcId p = w.DeclareProc();
    w.BeginProc(p).Op(kOpEndProc);
    w.AddResource({1, 2, 3});
    // An empty resource still takes an entry. Dropping it would shift the numbers of those after
    // it.
    w.AddResource({});
    w.Data().U8(2);  // one DATA item
    w.Data().U16(1);
    w.Data().U8('x');
    Print(w.Main(), "main");
    auto image = Build(w);
    Runtime rt;
    rt.SetImage(image);
    WalkBlocks(rt);
    ASSERT_EQ(rt.resources.size(), 2u);
    // The address is that of the length field behind the tag. Offset 0 is the tag, 1 to 4 the
    // length, 5 ENDPROC and 6 the resource's tag, so the first resource is expected at 7.
    int32_t proc = w.AddressOf(p);
    EXPECT_EQ(proc, 1);
    EXPECT_EQ(rt.resources[0], proc + 5 + 1);  // after the 5-byte procedure block (length, ENDPROC) and tag
    // One byte, a 16-bit value and the "x" make four bytes, so the range covers the items without
    // tag or length.
    EXPECT_EQ(rt.dataEnd - rt.dataStart, 4);
    // The walk must leave the position on the first statement, ready for the executor.
    EXPECT_EQ(rt.pos, rt.mainStart);
    EXPECT_EQ(rt.code[rt.pos], kOpKeyword);
}

TEST(BlockWalk, ResourcesRightAtTheStartAndTooManyForAFixedTable) {
    ImageWriter w;
    for (int i = 0; i < 250; ++i) w.AddResource({uint8_t(i)});
    Print(w.Main(), "ok");
    auto image = Build(w);
    // Without procedures the image opens with a resource block, so the walk must not expect a
    // procedure tag first.
    ASSERT_EQ(image[0], kTagResource);
    Runtime rt;
    rt.SetImage(image);
    WalkBlocks(rt);
    ASSERT_EQ(rt.resources.size(), 250u);  // no limit of 201
    EXPECT_EQ(rt.resources[0], 1);
    // Runs the same image from the beginning, to show that the main stream is still found behind
    // 250 blocks.
    EXPECT_EQ(test::RunImage(image).out, "ok\n");
}

// The length 0x7FFFFFFF is the largest signed 32-bit value, so adding an offset to it in 32 bits
// would overflow and could seem to fit. The image {0x1E, 4, 0} holds only two of the four length
// bytes.
TEST(BlockWalk, DamagedHeadersAreReportedNotFollowed) {
    struct Case {
        std::vector<uint8_t> image;
        const char* message;
    } cases[] = {
        {{}, "no DATA block"},
        {{kTagProcedure, 0x50, 0, 0, 0, 0x1E, 4, 0, 0, 0}, "runs past the image"},
        {{kTagProcedure, 2, 0, 0, 0, 0x1E, 4, 0, 0, 0}, "runs past the image"},
        {{kTagResource, 0xFF, 0xFF, 0xFF, 0x7F, 0x1E}, "runs past the image"},
        {{0x1E, 4, 0}, "ends inside the length"},
        {{0x1E, 40, 0, 0, 0, 0}, "DATA block of length 40"},
    };
    for (const Case& c : cases) {
        auto r = test::RunImage(c.image);
        EXPECT_EQ(r.exitCode, 1);
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    }
}

TEST(Executor, WhatEndsALevelAndWhatIsSkipped) {
    {
        // The last byte of the image is never run on its own.
        ImageWriter w;
        Print(w.Main(), "a");
        w.Main().U8(kOpSetResult);
        auto r = test::RunImage(Build(w));
        EXPECT_EQ(r.exitCode, 0);
        EXPECT_EQ(r.out, "a\n");
    }
    {
        // Sub-opcode 200 and opcode 99 are skipped; ENDBLOCK ends the main stream.
        ImageWriter w;
        CodeStream& m = w.Main();
        // Neither unknown code is given operands here, so the next statement starts directly
        // behind them.
        m.Sub(200);
        m.U8(99);
        Print(m, "b");
        m.Op(kOpEndBlock);
        Print(m, "not run");
        auto r = test::RunImage(Build(w));
        EXPECT_EQ(r.exitCode, 0);
        EXPECT_EQ(r.out, "b\n");
    }
    {
        // END ends at once with status 0.
        ImageWriter w;
        Print(w.Main(), "c");
        w.Main().Sub(kSubEnd);
        Print(w.Main(), "not run");
        auto r = test::RunImage(Build(w));
        EXPECT_EQ(r.exitCode, 0);
        EXPECT_EQ(r.out, "c\n");
    }
}

// Each body is placed between two PRINT statements. Output of exactly "x" shows that the code
// before the fault ran and that nothing after it did.
TEST(Executor, MalformedControlIsReportedWithItsOffset) {
    struct Case {
        std::function<void(CodeStream&)> body;
        const char* message;
    } cases[] = {
        {[](CodeStream& m) { m.Sub(kSubReturn); }, "RETURN without GOSUB"},
        {[](CodeStream& m) { m.Sub(kSubNext); m.I32(0); }, "NEXT without a running FOR loop"},
        {[](CodeStream& m) { m.Op(kOpEndProc); }, "outside a procedure"},
        {[](CodeStream& m) { m.Sub(kSubJump); m.I32(-1000); }, "outside the image"},
        {[](CodeStream& m) { m.Sub(kSubSelect); m.U8(11); m.LitTyped(kByte, 1); m.End(); }, "deeper than 10 levels"},
        {[](CodeStream& m) { m.Sub(kSubCall); m.U8(0); m.I32(1 << 20); }, "outside the image"},
        {[](CodeStream& m) { m.Sub(kSubPrint); m.U8(kTokParam); m.U8(kDouble); m.U8(0); m.End(); m.U8(1); },
         "outside a procedure"},
    };
    for (const Case& c : cases) {
        ImageWriter w;
        Print(w.Main(), "x");
        c.body(w.Main());
        Print(w.Main(), "y");
        auto r = test::RunImage(Build(w));
        EXPECT_EQ(r.exitCode, 1);
        EXPECT_EQ(r.out, "x\n");
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
        // The offset is the only hint to the place of the fault, so every one of these errors has
        // to carry it.
        EXPECT_NE(r.err.find("image offset"), std::string::npos) << r.err;
    }
}

TEST(Executor, GosubDeeperThan101LevelsIsAnError) {
    ImageWriter w;
    CodeStream& m = w.Main();
    iw::Label top = m.NewLabel();
    // The label stands in front of the GOSUB that jumps to it, so each pass adds a return address
    // and none is ever taken off. The 102nd level is the one refused.
    m.Bind(top);
    m.Sub(kSubGosub);
    m.Off32(top);
    auto r = test::RunImage(Build(w));
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_NE(r.err.find("GOSUB nested deeper than 101 levels"), std::string::npos) << r.err;
}

TEST(Executor, EndlessRecursionStopsWithANestingErrorNotACrash) {
    ImageWriter w;
    // Declaring the procedure before its body is written gives it an id that the body can use to
    // call itself.
    iw::ProcId p = w.DeclareProc();
    CodeStream& body = w.BeginProc(p);
    body.Sub(kSubCall);
    body.U8(0);
    body.Addr32(p);
    body.Op(kOpEndProc);
    CodeStream& m = w.Main();
    m.Sub(kSubCall);
    m.U8(0);
    m.Addr32(p);
    Print(m, "never");
    auto r = test::RunImage(Build(w));
    EXPECT_EQ(r.exitCode, 1);
    // The limit must act before the native stack runs out, since a real overflow would end the
    // process without this message.
    EXPECT_NE(r.err.find("Nesting too deep"), std::string::npos) << r.err;
}

} // namespace
} // namespace tarn
