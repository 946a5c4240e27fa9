// File-system statements, resource extraction and printer output.
#include "engine/os/filesystem.h"

#include "system_test_support.h"

#include <cerrno>

namespace tarn {
namespace {

using namespace tarn::test;

// Builds small programs statement by statement with Program, runs them with Exec and judges them
// by exit code, captured output, error text and the files they leave behind. Tests using the
// fixture get a fresh temporary directory as working directory, so the relative paths inside a
// program and the dir / "name" paths in the checks mean the same files. Extract and Lprint emit
// the two statements whose operands need more than one plain call. Environment variables steer the
// printer tests, so they must be set before Exec runs.
class FileSystemTest : public ::testing::Test {
protected:
    TempDir dir;
    // Optional because the path is handed over only in SetUp. Declared after dir, so it is
    // destroyed first, while the directory object still exists.
    std::optional<ScopedCwd> cwd;
    void SetUp() override { cwd.emplace(dir.path()); }
};

TEST_F(FileSystemTest, DirectoryAndFileStatementsFailSilently) {
    WriteText(dir / "a.txt", "A");
    WriteText(dir / "c.txt", "C");
    WriteText(dir / "gone.txt", "G");
    std::filesystem::create_directories(dir / "full/inner");
    std::filesystem::create_directory(dir / "sub");

    // One program runs all the statements in order, and later ones rely on earlier ones: "made"
    // must exist before "sub" can move into it, and that move must work before CHDIR.
    Program p;
    p.Sub(kSubMkdir).Str("made");
    p.Sub(kSubMkdir).Str("made");            // exists
    p.Sub(kSubMkdir).Str("no/such/parent");  // cannot be made
    p.Sub(kSubRmdir).Str("full");            // not empty
    p.Sub(kSubRmdir).Str("missing");
    p.Sub(kSubDeleteFile).Str("gone.txt");
    p.Sub(kSubDeleteFile).Str("gone.txt");   // no longer there
    p.Sub(kSubDeleteFile).Str("sub");        // a directory is no file
    p.Sub(kSubRename).Str("a.txt").Str("b.txt");
    // b.txt came from a.txt one statement earlier, so b.txt must keep "A" and c.txt must keep "C".
    p.Sub(kSubRename).Str("c.txt").Str("b.txt");  // the target exists: nothing moves
    p.Sub(kSubRename).Str("sub").Str("made/moved");
    p.Sub(kSubChdir).Str("made/moved");
    p.PrintCall(kFnCurDir);
    p.Sub(kSubChdrive).Str("D:\\elsewhere");  // no drives here: no change
    p.PrintCall(kFnCurDir);
    Outcome r = Exec(p);
    // Resolved only after the run, since canonical fails on a path that does not exist yet. It
    // also removes symbolic links, which the temporary path may contain.
    std::string moved = std::filesystem::canonical(dir / "made/moved").string();
    EXPECT_EQ(r.exitCode, 0) << r.err;
    // Two equal lines: the second CURDIR shows that CHDRIVE left the directory alone.
    EXPECT_EQ(r.out, moved + "\n" + moved + "\n");
    EXPECT_FALSE(Exists(dir / "no"));
    EXPECT_TRUE(Exists(dir / "full/inner"));
    EXPECT_FALSE(Exists(dir / "gone.txt"));
    EXPECT_FALSE(Exists(dir / "a.txt"));
    EXPECT_EQ(ReadText(dir / "b.txt"), "A");
    EXPECT_EQ(ReadText(dir / "c.txt"), "C");
    EXPECT_FALSE(Exists(dir / "sub"));
}

TEST_F(FileSystemTest, ChdirFailuresRaiseTheIoError) {
    WriteText(dir / "file.txt", "x");
    // The message depends on which part of the path fails. A missing last name under an existing
    // parent gives "File not found"; a missing parent, or a plain file where a directory is
    // needed, gives "Path not found".
    struct Case {
        const char* path;
        const char* message;
    } cases[] = {
        {"missing", "File not found"},
        {"missing/deeper", "Path not found"},
        {"file.txt", "Path not found"},
        {"file.txt/x", "Path not found"},
        {"", "File not found"},
    };
    for (const Case& c : cases) {
        Program p;
        p.Sub(kSubChdir).Str(c.path);
        // Output must stay empty, which proves the error stops the program instead of being
        // skipped as with MKDIR or RENAME.
        p.PrintText("not reached");
        Outcome r = Exec(p);
        EXPECT_EQ(r.exitCode, 1) << c.path;
        EXPECT_EQ(r.out, "");
        // The leading ": " and the closing newline pin the whole message, so extra text after it
        // would fail the test.
        EXPECT_NE(r.err.find(std::string(": ") + c.message + "\n"), std::string::npos) << c.path << ": " << r.err;
        EXPECT_EQ(std::filesystem::current_path(), std::filesystem::path(dir.path()));
    }
}

TEST(IoErrors, MessagesFollowTheErrorCode) {
    EXPECT_EQ(IoErrorMessage(EACCES), "Access denied");
    EXPECT_EQ(IoErrorMessage(EROFS), "Access denied");
    EXPECT_EQ(IoErrorMessage(EMFILE), "Too many open files");
    EXPECT_EQ(IoErrorMessage(ENOSPC), "Disk full");
    // A code without wording of its own falls back to its number; EIO is 5 on Linux.
    EXPECT_EQ(IoErrorMessage(EIO), "I/O error 5");
    EXPECT_EQ(IoErrorMessage(ENOENT), "File not found");
    // With a path given, ENOENT is split by whether the parent directory exists: /no/such/dir does
    // not, /tmp does.
    EXPECT_EQ(IoErrorMessage(ENOENT, "/no/such/dir/file"), "Path not found");
    EXPECT_EQ(IoErrorMessage(ENOENT, "/tmp/no-such-file"), "File not found");
}

// EXTRACTRESOURCE RESOURCEPOS(n), file
void Extract(Program& p, int resource, const std::string& file) {
    p.Sub(kSubExtractResource);
    p.m().Builtin(kFnResourcePos);
    p.m().LitTyped(kDouble, resource);
    // The first End closes the argument of RESOURCEPOS, the second the position operand as a
    // whole.
    p.m().End();
    p.m().End();
    p.Str(file);
}

TEST_F(FileSystemTest, ExtractResourceWritesExactlyTheResourceBytes) {
    std::vector<uint8_t> first = {'R', '0'};
    // Zero bytes at the start and end catch any handling of the data as a C string, and 0xFF
    // catches sign or text conversion.
    std::vector<uint8_t> second = {0, 1, 2, 0xFF, 0x0B, 'x', 0};
    // The old content is 25 bytes and the resource 7, so a file that is not truncated would keep a
    // visible tail.
    WriteText(dir / "second.bin", "a much longer old content");
    Program p;
    p.writer.AddResource(first);
    p.writer.AddResource(second);
    p.writer.AddResource({});
    // Extracted out of order, so the index has to select the resource, not the order of calls.
    Extract(p, 1, "second.bin");
    Extract(p, 0, "first.bin");
    Extract(p, 2, "empty.bin");
    p.PrintCall(kFnResourceCount);
    Outcome r = Exec(p);
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.out, "3\n");
    EXPECT_EQ(ReadText(dir / "second.bin"), std::string(second.begin(), second.end()));
    EXPECT_EQ(ReadText(dir / "first.bin"), "R0");
    EXPECT_TRUE(Exists(dir / "empty.bin"));
    EXPECT_EQ(ReadText(dir / "empty.bin"), "");
}

TEST_F(FileSystemTest, ExtractResourceFailures) {
    struct Case {
        double position;  // < 0: resource 0's position
        const char* file;
        const char* message;
    } cases[] = {
        {-1, "no/such/dir/out.bin", "Cannot create file no/such/dir/out.bin"},
        {1e6, "out.bin", "EXTRACTRESOURCE: position 1000000 is outside the image"},
        {-2, "out.bin", "outside the image"},
    };
    for (const Case& c : cases) {
        Program p;
        p.writer.AddResource({1, 2, 3});
        // Only exactly -1 stands for the real position of resource 0. The -2 case goes into the
        // program as a literal and must be rejected as a position.
        if (c.position == -1) Extract(p, 0, c.file);
        else p.Sub(kSubExtractResource).Num(c.position).Str(c.file);
        Outcome r = Exec(p);
        EXPECT_EQ(r.exitCode, 1);
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    }
    // A length field that claims more than the image holds.
    Program p;
    // These payload bytes are meant to be read as a length: little-endian 0x7FFFFFF0, or
    // 2147483632, just 15 below the largest signed 32-bit value.
    p.writer.AddResource({0xF0, 0xFF, 0xFF, 0x7F});
    p.Sub(kSubExtractResource);
    p.m().Builtin(kFnResourcePos);
    p.m().LitTyped(kDouble, 0);
    p.m().End();
    // Adding 4 steps over the resource's own four-byte length, so the payload is taken for the
    // length field. Operands come before the operator, hence the add token last.
    p.m().LitTyped(kDouble, 4);
    p.m().U8(kTokAdd);
    p.m().End();
    p.Str("out.bin");
    Outcome r = Exec(p);
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_NE(r.err.find("more than the image holds"), std::string::npos) << r.err;
    EXPECT_FALSE(Exists(dir / "out.bin"));
}

void Lprint(Program& p, const std::function<void(Program&)>& item, bool newLine) {
    p.Sub(kSubLprint);
    item(p);
    // The byte after the item decides the line end: 0 finishes the line, kEnd leaves it open for
    // the next LPRINT.
    p.m().U8(newLine ? 0 : kEnd);
}

TEST_F(FileSystemTest, PrintJobsGoToTheConfiguredFile) {
    ScopedEnv to("TARN_PRINT_TO", dir / "printed.txt");
    Program p;
    p.Sub(kSubEndPrint);  // nothing to end
    // No newline here, so the 12 that follows lands on the same line as "a12".
    Lprint(p, [](Program& q) { q.Str("a"); }, false);
    Lprint(p, [](Program& q) { q.Num(12); }, true);
    Lprint(p, [](Program& q) { q.Num(2.5); }, true);
    p.Sub(kSubEndPrint);
    p.Sub(kSubEndPrint);
    Lprint(p, [](Program& q) { q.Str("second job"); }, true);  // ended by the shutdown step
    Outcome r = Exec(p);
    EXPECT_EQ(r.exitCode, 0) << r.err;
    // The second job is added after the first instead of replacing it. Whole numbers print
    // plainly, while 2.5 gets nine decimals.
    EXPECT_EQ(ReadText(dir / "printed.txt"), "a12\n2.500000000\nsecond job\n");

    Program none;
    none.Sub(kSubEndPrint);
    ScopedEnv other("TARN_PRINT_TO", dir / "never.txt");
    r = Exec(none);
    EXPECT_EQ(r.exitCode, 0) << r.err;
    // ENDPRINT without an open job must not create the output file.
    EXPECT_FALSE(Exists(dir / "never.txt"));

    ScopedEnv bad("TARN_PRINT_TO", dir / "missing/printed.txt");
    Program q;
    Lprint(q, [](Program& x) { x.Str("x"); }, true);
    r = Exec(q);
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_NE(r.err.find("Path not found"), std::string::npos) << r.err;
}

TEST_F(FileSystemTest, PrintJobsGoToTheSpooler) {
    ScopedEnv to("TARN_PRINT_TO", std::nullopt);
    TempDir bin;
    // PATH holds only this empty directory, so a real lp on the machine cannot be picked up. The
    // scripts below therefore call /bin/cat by its full path.
    ScopedEnv path("PATH", bin.path());
    Program p;
    Lprint(p, [](Program& q) { q.Str("line"); }, true);
    Outcome r = Exec(p);
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_NE(r.err.find("Cannot print: the print spooler command lp was not found"), std::string::npos) << r.err;

    // A spooler that takes the job, and one that refuses it.
    WriteText(bin / "lp", "#!/bin/sh\necho \"$@\" > " + dir / "lp-args.txt" + "\n/bin/cat > " + dir / "job.txt\n",
              true);
    Program ok;
    Lprint(ok, [](Program& q) { q.Str("first"); }, true);
    Lprint(ok, [](Program& q) { q.Num(-7); }, true);
    ok.Sub(kSubEndPrint);
    ok.PrintText("after");
    r = Exec(ok);
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.out, "after\n");
    EXPECT_EQ(ReadText(dir / "lp-args.txt"), "-s\n");
    // Both LPRINT lines arrive in one lp run; a run per line would overwrite job.txt and leave
    // only "-7".
    EXPECT_EQ(ReadText(dir / "job.txt"), "first\n-7\n");

    // The script reads all its input before failing, so the error comes from the exit status and
    // not from a broken pipe.
    WriteText(bin / "lp", "#!/bin/sh\n/bin/cat > /dev/null\nexit 1\n", true);
    Program refused;
    Lprint(refused, [](Program& q) { q.Str("x"); }, true);
    refused.Sub(kSubEndPrint);
    r = Exec(refused);
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_NE(r.err.find("Printing failed: the print spooler refused the job (lp exit status 1)"), std::string::npos)
        << r.err;

    // A spooler that is gone before the job is written: an I/O error, not a signal.
    WriteText(bin / "lp", "#!/bin/sh\nexit 0\n", true);
    Program gone;
    Lprint(gone, [](Program& q) { q.Str("x"); }, true);
    // The pause gives lp time to exit, so the large write that follows meets a pipe without a
    // reader.
    gone.Sub(kSubSleep).Num(0.3);
    Lprint(gone, [](Program& q) { q.Str(std::string(200000, 'y')); }, true);
    r = Exec(gone);
    EXPECT_EQ(r.exitCode, 1);
    // 32 is EPIPE on Linux. Without handling of SIGPIPE the write would kill the process before it
    // could report anything.
    EXPECT_NE(r.err.find("I/O error 32"), std::string::npos) << r.err;
}

} // namespace
} // namespace tarn
