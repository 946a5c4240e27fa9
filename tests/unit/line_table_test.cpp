// The line table: its encoding, damaged tables, how the block walk takes it
// out of the resource list, and what compiled programs report with and
// without it.
#include "engine/codes/line_table.h"
#include "engine/image.h"
#include "engine/source_lines.h"
#include "support/run_image.h"
#include "tools/imagewriter/imagewriter.h"
#include "tools/tarnc/compiler.h"

#include <gtest/gtest.h>

namespace tarn {
namespace {

LineTable Sample() {
    LineTable t;
    t.files = {"z.bas"};
    t.procs = {"Boom", "Half"};
    t.entries = {{5, 2, 5, 0, 0}, {12, 3, 5, 0, 0}, {20, 3, 12, 0, 0}, {40, 9, 5, 0, 1}, {80, 12, 1, 0, kMainProgram}};
    return t;
}

TEST(LineTable, EncodesAndFindsTheStatementCoveringAnOffset) {
    std::vector<uint8_t> bytes = EncodeLineTable(Sample());
    EXPECT_EQ(bytes.size(), LineTableSize({"z.bas"}, {"Boom", "Half"}, 5));
    std::optional<LineTable> t = DecodeLineTable(bytes.data(), bytes.size());
    ASSERT_TRUE(t);
    EXPECT_EQ(t->procs, (std::vector<std::string>{"Boom", "Half"}));
    ASSERT_EQ(t->entries.size(), 5u);

    EXPECT_EQ(t->Find(4), nullptr);  // before the first statement
    EXPECT_EQ(t->Find(5)->line, 2u);
    EXPECT_EQ(t->Find(25)->column, 12u);  // inside the second statement of line 3
    EXPECT_EQ(t->ProcOf(*t->Find(45)), "Half");
    EXPECT_EQ(t->ProcOf(*t->Find(1000)), "");  // the main program
    EXPECT_EQ(t->At(25), nullptr);
    ASSERT_NE(t->At(20), nullptr);
    EXPECT_FALSE(t->StartsLine(*t->At(20)));  // line 3 began at 12
    EXPECT_TRUE(t->StartsLine(*t->At(12)));
}

TEST(LineTable, DamagedTablesAreRefusedWithoutReadingPastThem) {
    const std::vector<uint8_t> good = EncodeLineTable(Sample());
    for (size_t n = 0; n < good.size(); ++n) {
        std::vector<uint8_t> cut(good.begin(), good.begin() + ptrdiff_t(n));  // exact size: ASan sees overreads
        EXPECT_FALSE(DecodeLineTable(cut.data(), cut.size())) << "cut to " << n << " bytes";
    }
    struct Case {
        const char* what;
        LineTable table;
    } cases[] = {
        {"file index", Sample()}, {"procedure index", Sample()}, {"order", Sample()},
    };
    cases[0].table.entries[1].file = 1;
    cases[1].table.entries[1].proc = 2;
    std::swap(cases[2].table.entries[1], cases[2].table.entries[2]);
    for (const Case& c : cases) {
        std::vector<uint8_t> bytes = EncodeLineTable(c.table);
        std::string why;
        EXPECT_FALSE(DecodeLineTable(bytes.data(), bytes.size(), &why)) << c.what;
        EXPECT_FALSE(why.empty()) << c.what;
    }
    // A count that claims more entries than the bytes hold.
    std::vector<uint8_t> huge = good;
    const size_t countAt = 8 + 2 + 2 + 5 + 2 + 2 + 4 + 2 + 4;
    huge[countAt + 3] = 0x7F;
    EXPECT_FALSE(DecodeLineTable(huge.data(), huge.size()));
}

// The walk takes the table out of the resource list only when it is the last
// resource and sound; the program's own resources keep their numbers.
TEST(LineTable, TheWalkTakesOnlyASoundTableInTheLastResourceBlock) {
    const std::vector<uint8_t> table = EncodeLineTable(Sample());
    std::vector<uint8_t> damaged = table;
    damaged.resize(table.size() - 3);
    struct Case {
        const char* what;
        std::vector<std::vector<uint8_t>> resources;
        size_t kept;
        bool taken;
    } cases[] = {
        {"table last", {{1, 2, 3}, table}, 1, true},
        {"table alone", {table}, 0, true},
        {"table not last", {table, {1, 2, 3}}, 2, false},
        {"damaged table", {{1, 2, 3}, damaged}, 2, false},
        {"no table", {{1, 2, 3}}, 1, false},
    };
    for (const Case& c : cases) {
        iw::ImageWriter w;
        for (const auto& r : c.resources) w.AddResource(r);
        w.Main().Op(0);
        std::string error;
        Runtime rt;
        rt.SetImage(w.Finish(&error));
        WalkBlocks(rt);
        EXPECT_EQ(rt.resources.size(), c.kept) << c.what;
        EXPECT_EQ(rt.lines != nullptr, c.taken) << c.what;
        if (!c.resources.empty() && c.kept > 0) {
            EXPECT_EQ(rt.resources[0], 1) << c.what;
        }
    }
}

// A compiled program runs the same with and without its table; only the
// report of a fault differs.
TEST(LineTable, CompiledProgramsRunAlikeAndReportThePlaceWhenTheTableIsThere) {
    const std::string source =
        "DIM i AS LONG, n AS LONG\n"
        "DATA 4, 2, 0\n"
        "FUNCTION Quarter(x AS LONG) AS LONG\n"
        "  Quarter = 100 \\ x\n"
        "END FUNCTION\n"
        "FOR i = 1 TO 3\n"
        "  READ n\n"
        "  PRINT Quarter(n)\n"
        "NEXT\n";
    tarnc::CompileOptions with, without;
    with.lineTable = true;
    tarnc::CompileResult a = tarnc::Compile(source, "q.bas", with);
    tarnc::CompileResult b = tarnc::Compile(source, "q.bas", without);
    ASSERT_TRUE(a.ok()) << a.errors;
    ASSERT_TRUE(b.ok()) << b.errors;
    EXPECT_GT(a.image.size(), b.image.size());
    test::RunResult ra = test::RunImage(a.image), rb = test::RunImage(b.image);
    EXPECT_EQ(ra.out, "25\n50\n");
    EXPECT_EQ(ra.out, rb.out);
    EXPECT_EQ(ra.exitCode, 1);
    EXPECT_EQ(rb.exitCode, 1);
    EXPECT_EQ(ra.err.rfind("q.bas:4:3: run-time error in Quarter: Division by zero (image offset ", 0), 0u) << ra.err;
    EXPECT_EQ(rb.err.rfind("prog: run-time error at image offset ", 0), 0u) << rb.err;
}

} // namespace
} // namespace tarn
