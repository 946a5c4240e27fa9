// System built-ins: time, date, environment, file tests, file search and
// resources.
#include "engine/os/file_search.h"

#include "system_test_support.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <ctime>
#include <regex>

namespace tarn {
namespace {

using namespace tarn::test;

// Splits printed output into lines. The newline that closes the last line adds no empty entry, so
// three PRINTs give three lines, while a blank printed line in the middle is kept as an empty
// string.
std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::stringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

TEST(ClockBuiltins, TimerDateAndTimeFollowTheSystemClocks) {
    auto local = [](const char* format) {
        time_t now = time(nullptr);
        struct tm t;
        localtime_r(&now, &t);
        char text[32];
        strftime(text, sizeof text, format, &t);
        return std::string(text);
    };
    // The expected timer value is milliseconds since boot cut to 32 bits and read as signed, then
    // scaled to seconds. It therefore turns negative once the uptime passes 2147483647 ms, a
    // little under 25 days.
    auto ticks = [] {
        struct timespec t;
        clock_gettime(CLOCK_BOOTTIME, &t);
        return int32_t(uint32_t(uint64_t(t.tv_sec) * 1000 + uint64_t(t.tv_nsec) / 1000000)) * 0.001;
    };
    // Clock and calendar are read on both sides of the run because a second, or midnight, may pass
    // while it executes. The printed value has to equal one of the two readings.
    std::string dateBefore = local("%m-%d-%Y"), timeBefore = local("%H:%M:%S");
    double before = ticks();
    Program p;
    p.PrintCall(kFnTimer).PrintCall(kFnDate).PrintCall(kFnTime);
    Outcome r = Exec(p);
    double after = ticks();
    std::string dateAfter = local("%m-%d-%Y"), timeAfter = local("%H:%M:%S");
    auto lines = Lines(r.out);
    // A fatal check, because the lines are indexed 0 to 2 below.
    ASSERT_EQ(lines.size(), 3u) << r.out << r.err;
    double timer = std::stod(lines[0]);
    EXPECT_GE(timer, before - 0.001);
    EXPECT_LE(timer, after + 0.001);
    EXPECT_TRUE(lines[1] == dateBefore || lines[1] == dateAfter) << lines[1];
    EXPECT_TRUE(lines[2] == timeBefore || lines[2] == timeAfter) << lines[2];
    EXPECT_TRUE(std::regex_match(lines[1], std::regex(R"(\d\d-\d\d-\d{4})"))) << lines[1];
    EXPECT_TRUE(std::regex_match(lines[2], std::regex(R"(\d\d:\d\d:\d\d)"))) << lines[2];
}

TEST(EnvironmentBuiltins, EnvironAndFileTests) {
    TempDir dir;
    ScopedCwd cwd(dir.path());
    WriteText(dir / "file.txt", "x");
    std::filesystem::create_directory(dir / "sub");
    ScopedEnv set("TARN_EB_SET", std::string("some value"));
    ScopedEnv unset("TARN_EB_UNSET", std::nullopt);

    // Set in mixed case and asked for below in capitals, so it is found only when names are
    // compared without regard to case.
    ScopedEnv mixed("Tarn_Eb_Mixed", std::string("mixed"));
    Program p;
    p.PrintCall(kFnEnviron, "TARN_EB_SET").PrintCall(kFnEnviron, "TARN_EB_UNSET").PrintCall(kFnEnviron, "");
    // TARN_EB is a mere prefix of the names that are set and must give an empty line.
    p.PrintCall(kFnEnviron, "tarn_eb_set").PrintCall(kFnEnviron, "TARN_EB_MIXED").PrintCall(kFnEnviron, "TARN_EB");
    // Two answers per name, file first and then directory: "file.txt" gives 1 0, "sub" and "sub/"
    // give 0 1, the missing and the empty name give 0 0.
    for (const char* name : {"file.txt", "sub", "missing", "", "sub/"}) {
        p.PrintCall(kFnFileExists, name);
        p.PrintCall(kFnDirExists, name);
    }
    Outcome r = Exec(p);
    EXPECT_EQ(r.out, "some value\n\n\nsome value\nmixed\n\n1\n0\n0\n1\n0\n0\n0\n0\n0\n1\n") << r.err;
}

TEST(FileSearch, WildcardsMatchLikeFileSearchesDo) {
    // Case is ignored, "*.*" also takes names without a dot, a final "*." takes just those,
    // "data.*" accepts a bare "data", and square brackets stand for themselves instead of a
    // character set.
    struct Case {
        const char* pattern;
        const char* name;
        bool match;
    } cases[] = {
        {"*.txt", "a.TXT", true}, {"*.txt", "a.txt.bak", false}, {"*", "anything", true},
        {"*.*", "noext", true},   {"*.*", "a.b", true},           {"a?c", "abc", true},
        {"a?c", "ac", false},     {"*.", "noext", true},          {"*.", "a.b", false},
        {"data.*", "data", true}, {"data.*", "data.1", true},     {"[ab]", "a", false},
        {"[ab]", "[AB]", true},   {"*a*b*", "xaxxbx", true},      {"*a*b*", "xbxa", false},
    };
    for (const Case& c : cases) EXPECT_EQ(WildcardMatch(c.pattern, c.name), c.match) << c.pattern << " " << c.name;
}

class FileSearchTest : public ::testing::Test {
protected:
    TempDir dir;
    // Declared after dir, so it is destroyed first and the process leaves the directory before
    // that is removed.
    std::optional<ScopedCwd> cwd;
    void SetUp() override {
        cwd.emplace(dir.path());
        WriteText(dir / "b.txt", "12345");
        WriteText(dir / "A.TXT", "");
        WriteText(dir / ".hidden.txt", "h");
        WriteText(dir / "readonly.txt", "ro");
        // Without write permission the file is reported with attribute 1 in the tests below.
        chmod((dir / "readonly.txt").c_str(), 0444);
        // The directory's name fits "*.txt" as well, so the attribute mask alone decides whether a
        // search returns it.
        std::filesystem::create_directory(dir / "sub.txt");
        WriteText(dir / "sub.txt/c.log", "log");
    }
};

TEST_F(FileSearchTest, FindsMatchesInNameOrderWithTheirAttributes) {
    Program p;
    p.PrintCall(kFnDirNext);  // no search running
    p.PrintCall(kFnDirFirst, "*.txt", 0);
    p.PrintCall(kFnFoundSize).PrintCall(kFnFoundAttr);
    p.PrintCall(kFnDirNext).PrintCall(kFnFoundName).PrintCall(kFnFoundSize);
    // The short name of readonly.txt prints as an empty line, the first of the three blanks in the
    // expected text.
    p.PrintCall(kFnDirNext).PrintCall(kFnFoundAttr).PrintCall(kFnFoundShort);
    p.PrintCall(kFnDirNext).PrintCall(kFnDirNext);  // the end, then no search
    p.PrintCall(kFnFoundName);                      // the last file found stays
    Outcome r = Exec(p);
    EXPECT_EQ(r.out, "\nA.TXT\n0\n0\nb.txt\nb.txt\n5\nreadonly.txt\n1\n\n\n\nreadonly.txt\n") << r.err;
}

TEST_F(FileSearchTest, TheMaskAddsHiddenFilesAndDirectories) {
    std::string all;
    Program p;
    // In the mask 2 admits hidden entries and 16 directories; the same values come back as the
    // attributes of .hidden.txt and sub.txt.
    p.PrintCall(kFnDirFirst, "*.txt", 16 + 2).PrintCall(kFnFoundAttr);
    // Five entries match, so the fifth of these steps runs off the end and prints an empty name,
    // followed by the attribute 16 left from sub.txt.
    for (int i = 0; i < 5; ++i) p.PrintCall(kFnDirNext).PrintCall(kFnFoundAttr);
    // The mask lacks 2, yet "." and ".." come first: they count as directories and not as hidden
    // files.
    p.PrintCall(kFnDirFirst, "*", 16);
    p.PrintCall(kFnDirNext);
    // The directory part of the pattern selects where to look, and the name found comes back
    // without it.
    p.PrintCall(kFnDirFirst, dir / "sub.txt/*.LOG", 0).PrintCall(kFnFoundSize);
    // A search that finds nothing returns an empty name and leaves the earlier record, c.log, in
    // place.
    p.PrintCall(kFnDirFirst, "nothing*", 0).PrintCall(kFnFoundName);
    // Nothing follows the slash, so no entry matches even though directories are admitted.
    p.PrintCall(kFnDirFirst, "sub.txt/", 16);
    Outcome r = Exec(p);
    EXPECT_EQ(r.out,
              ".hidden.txt\n2\nA.TXT\n0\nb.txt\n0\nreadonly.txt\n1\nsub.txt\n16\n\n16\n"  // the end keeps the record
              ".\n..\n"
              "c.log\n3\n"
              "\nc.log\n"
              "\n")
        << r.err;
}

TEST_F(FileSearchTest, FoundTimesAreLocalAndTheDateUniversal) {
    ScopedEnv tz("TZ", std::string("EST5"));
    // The C library keeps the zone it last read, so changing TZ must be followed by tzset.
    tzset();
    // 2004-09-28 14:05:31 UTC is 09:05:31 in EST5; 02:30 UTC is the day before there.
    struct Case {
        time_t when;
        const char* time;
        const char* date;
        // Packed local time: years since 1980, month and day in the high word; hour, minute and
        // half seconds in the low word. For 2004 the year field is 24, and 31 seconds become 15.
        int32_t stamp;
    } cases[] = {
        {1096380331, "9:05", "9-28-2004", int32_t((24 << 9 | 9 << 5 | 28) << 16 | (9 << 11 | 5 << 5 | 15))},
        {1096338600, "21:30", "9-28-2004", int32_t((24 << 9 | 9 << 5 | 27) << 16 | (21 << 11 | 30 << 5 | 0))},
        {315550000, "23:46", "1-1-1980", 0},  // locally 1979: before packed dates begin
    };
    for (const Case& c : cases) {
        // Access and modification time are set alike.
        struct timespec times[2] = {{c.when, 0}, {c.when, 0}};
        ASSERT_EQ(utimensat(AT_FDCWD, (dir / "b.txt").c_str(), times, 0), 0);
        Program p;
        p.PrintCall(kFnDirFirst, "b.txt", 0).PrintCall(kFnFoundTime).PrintCall(kFnFoundDate).PrintCall(kFnFoundStamp);
        Outcome r = Exec(p);
        EXPECT_EQ(r.out, std::string("b.txt\n") + c.time + "\n" + c.date + "\n" + std::to_string(c.stamp) + "\n")
            << r.err;
    }
    unsetenv("TZ");
    tzset();
}

TEST(ResourceBuiltins, GiveTheResourceTableEntries) {
    Program none;
    none.PrintCall(kFnResourcePos, 0).PrintCall(kFnResourceCount);
    EXPECT_EQ(Exec(none).out, "0\n0\n");

    Program p;
    p.writer.AddResource({1, 2, 3});
    p.writer.AddResource({4});
    p.PrintCall(kFnResourceCount);
    // Halves round to even, so 0.5 becomes 0 and finds the first entry at 1, while 1.5 becomes 2,
    // which is past the end and gives 0. The first block takes a tag byte, four length bytes and
    // three data bytes, which puts the second tag at 8 and its length at 9.
    for (double n : {0.0, 1.0, 0.5, 1.5, 2.0, -1.0}) p.PrintCall(kFnResourcePos, n);
    Outcome r = Exec(p);
    // Entries are the offsets of the length fields: the first block's tag is
    // byte 0; n is made whole, halves to even.
    EXPECT_EQ(r.out, "2\n1\n9\n1\n0\n0\n0\n") << r.err;
}

} // namespace
} // namespace tarn
