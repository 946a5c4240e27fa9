// File objects, memory streams and string lists: the line rules, line
// counting, typed values, texts, copies, file errors, and the string list's
// splitting, joining, searching and sorting.
#include "object_images.h"

#include "engine/errors.h"
#include "engine/objects/files/file_object.h"
#include "engine/objects/files/string_list.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <unistd.h>

namespace tarn::objtest {
namespace {

// The static is filled by the first call, so later calls return the same directory. mkdtemp
// overwrites the X characters in place, which is why the pattern is a writable array; if it fails
// and returns null, the files go straight into /tmp.
std::string TempDir() {
    static std::string dir = [] {
        char pattern[] = "/tmp/tarn_files_XXXXXX";
        const char* made = mkdtemp(pattern);
        return std::string(made ? made : "/tmp");
    }();
    return dir;
}

// The stream is a temporary, so it is flushed and closed at the end of the statement, before a
// caller opens the path.
void WriteFile(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

// istreambuf_iterator takes raw characters without skipping white space, so CR, LF and blanks
// survive for the comparison. A file that cannot be opened reads as an empty string.
std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The same stream contents as a memory stream and as an open file.
struct Streams {
    MemoryStream memory;
    FileObject file;
    explicit Streams(const std::string& bytes) {
        memory.Write(bytes.data(), bytes.size());
        // Writing moved the position to the end; without this rewind the memory stream would start
        // with nothing to read, while the file starts at 0.
        memory.SetPosition(0);
        // The counter gives each instance its own path, so a new instance does not overwrite a
        // file that another still has open.
        static int n = 0;
        std::string path = TempDir() + "/stream" + std::to_string(n++);
        WriteFile(path, bytes);
        file.Open(path, kOpenRead);
    }
    // The pointers lead into this object, so they must not outlive it.
    std::vector<ByteStream*> Both() { return {&memory, &file}; }
};

// The loop goes by position, not by an empty result, so blank lines are kept: "a\rb\n\n" gives
// "a\rb" and "". It ends because ReadLine moves past what it returns.
std::vector<std::string> AllLines(ByteStream& s) {
    std::vector<std::string> lines;
    while (s.Position() < s.Size()) lines.push_back(s.ReadLine());
    return lines;
}

TEST(FileObjects, LinesEndAtLineFeedsWithOrWithoutCarriageReturn) {
    const std::string longLine(600, 'x');
    // The 254 letters fill bytes 0 to 253. A reader that takes 255 bytes at a time would find the
    // CR last in one piece and the LF first in the next, and must still drop the CR.
    const std::string straddle(254, 'y');  // its CR is byte 254, its LF byte 255
    struct Case {
        std::string bytes;
        std::vector<std::string> lines;
        // This counts LF bytes, not lines: "a\r\nb" has two lines but one line feed, and "last\r"
        // has one line and none.
        int64_t lineFeeds;
    };
    // A CR is dropped just when an LF follows it; elsewhere it is part of the line. The text with
    // a zero byte needs its explicit length 5, since a plain literal would end at that byte.
    const std::vector<Case> cases = {
        {"a\r\nb", {"a", "b"}, 1},
        {longLine + "\nz", {longLine, "z"}, 1},
        {std::string("a\0b\nc", 5), {std::string("a\0b", 3), "c"}, 1},
        {straddle + "\r\nz", {straddle, "z"}, 1},
        {"a\rb\n\n", {"a\rb", ""}, 2},
        {"last\r", {"last\r"}, 0},
        {"", {}, 0},
    };
    for (const Case& c : cases) {
        Streams s(c.bytes);
        for (ByteStream* stream : s.Both()) {
            const char* kind = stream == &s.memory ? "memory" : "file";
            // The count comes before the reading on purpose: if LineCount moved the position,
            // AllLines would miss lines and the next check would fail.
            EXPECT_EQ(stream->LineCount(), c.lineFeeds) << kind;
            EXPECT_EQ(AllLines(*stream), c.lines) << kind << " " << c.bytes.size() << " bytes";
            EXPECT_EQ(stream->ReadLine(), "") << kind;  // at the end: empty, no error
        }
    }
}

TEST(FileObjects, LineCountReadsWholeBlocksAndKeepsThePosition) {
    std::string bytes;
    for (int i = 0; i < 1000; ++i) bytes += std::string(69, 'q') + "\n";  // 70000 bytes, 3 blocks
    Streams s(bytes);
    for (ByteStream* stream : s.Both()) {
        // 12345 lies inside a line (176 lines of 70 bytes make 12320, plus 25). The count must
        // still be 1000, so it covers the whole stream and not just the part after the position.
        stream->SetPosition(12345);
        EXPECT_EQ(stream->LineCount(), 1000);
        EXPECT_EQ(stream->Position(), 12345);
    }
}

TEST(FileObjects, TypedValuesUseTheirWidthsAndMissingBytesAreZero) {
    MemoryStream m;
    m.WriteNumber(300, kValueByte);    // 44
    m.WriteNumber(300, kValueShort);   // 2C 01
    m.WriteNumber(-1, kValueWord);     // FF FF
    m.WriteNumber(-2.9, kValueLong);   // truncated: -2
    m.WriteNumber(0.5, kValueSingle);
    m.WriteNumber(0.1, kValueDouble);
    m.WriteNumber(1, 7);               // not a value code: nothing
    m.WriteNumber(1, 0);
    const std::vector<uint8_t> head = {44, 0x2C, 0x01, 0xFF, 0xFF, 0xFE, 0xFF, 0xFF, 0xFF};
    // The head takes 1 + 2 + 2 + 4 = 9 bytes, the single 4 and the double 8. The exact size also
    // proves that the calls with codes 7 and 0 wrote nothing.
    ASSERT_EQ(m.Size(), 9 + 4 + 8);
    EXPECT_EQ(std::vector<uint8_t>(m.Bytes().begin(), m.Bytes().begin() + 9), head);
    // Offset 3 is the word FF FF. It is read twice, as unsigned 65535 and as signed -1; the later
    // reads then run on from offset 5 without another seek.
    m.SetPosition(3);
    EXPECT_EQ(m.ReadNumber(kValueWord), 65535);
    m.SetPosition(3);
    EXPECT_EQ(m.ReadNumber(kValueShort), -1);
    EXPECT_EQ(m.ReadNumber(kValueInteger), -2);
    EXPECT_EQ(m.ReadNumber(kValueSingle), 0.5);
    EXPECT_EQ(m.ReadNumber(kValueDouble), 0.1);
    // The last byte of the double 0.1 is 3F, low byte first. The short becomes 3F 00, which is
    // 0x3F, and the position is then at the end, so the next byte reads as 0.
    m.SetPosition(m.Size() - 1);  // one byte left: the rest reads as zero
    EXPECT_EQ(m.ReadNumber(kValueShort), 0x3F);
    EXPECT_EQ(m.ReadNumber(kValueByte), 0);
    // 3e9 is above 2147483647 and raises an error, whereas 300 written as a byte is cut to its low
    // eight bits.
    EXPECT_THROW(m.WriteNumber(3e9, kValueLong), RuntimeError);
}

TEST(FileObjects, TextsCopiesAndPositions) {
    Runtime rt;
    MemoryStream m;
    m.WriteString("abcdef", 3);
    m.WriteString("xy", 10);  // never past the text
    m.WriteString("zz", 0);
    ASSERT_EQ(std::string(m.Bytes().begin(), m.Bytes().end()), "abcxy");
    m.SetPosition(3);
    EXPECT_EQ(m.ReadString(rt, 4), "xy  ");  // missing bytes stay blanks
    // The second argument picks the origin: 2 is the end (5 - 2 = 3), 1 the current position (3 +
    // 1 = 4) and 0 the start.
    m.Seek(-2, 2);
    EXPECT_EQ(m.Position(), 3);
    m.Seek(1, 1);
    EXPECT_EQ(m.Position(), 4);
    m.Seek(-10, 0);  // before the start: the position stays
    EXPECT_EQ(m.Position(), 4);

    MemoryStream copy;
    copy.CopyFrom(m, 0);  // the whole source, from its start
    EXPECT_EQ(std::string(copy.Bytes().begin(), copy.Bytes().end()), "abcxy");
    // A count other than 0 copies from the source's current position, here "bc" from offset 1, and
    // appends because the first copy left the target at its end.
    m.SetPosition(1);
    copy.CopyFrom(m, 2);
    EXPECT_EQ(std::string(copy.Bytes().begin(), copy.Bytes().end()), "abcxybc");
    // One byte is left and five are asked for: CopyFrom raises an error instead of copying less,
    // unlike ReadString, which fills up with blanks.
    m.SetPosition(4);
    EXPECT_THROW(copy.CopyFrom(m, 5), RuntimeError);
}

// These numbers go into the image and select the member, so they must match the engine's own
// codes. One code can serve as a statement and as a property, as kOpen does below.
constexpr uint8_t kOpen = 0, kClose = 1, kReadLine = 10, kWriteLine = 11, kLineCount = 12, kEof = 21,
                  kReadNumber = 2;

// Emits the statement form of opening, in which a failure ends the program. The operands must
// follow the code in this order: name, then mode.
void OpenFile(CodeStream& m, int16_t number, const std::string& name, int mode) {
    Stmt(m, kClsFile, number, kOpen);
    Str(m, name);
    Num(m, mode);
}

TEST(FileObjects, WrittenLinesEndWithCarriageReturnAndLineFeed) {
    std::string path = TempDir() + "/written.txt";
    iw::ImageWriter w;
    CodeStream& m = w.Main();
    OpenFile(m, 1, path, kOpenCreate);
    for (const char* line : {"first", "", "third"}) {
        Stmt(m, kClsFile, 1, kWriteLine);
        Str(m, line);
    }
    Stmt(m, kClsFile, 1, kClose);
    Stmt(m, kClsFile, 1, kClose);  // closing again does nothing
    OpenFile(m, 1, path, kOpenRead);
    PrintProp(m, kClsFile, 1, kLineCount);
    for (int i = 0; i < 3; ++i) PrintProp(m, kClsFile, 1, kReadLine);
    PrintProp(m, kClsFile, 1, kEof);
    // The three reads have used up the file, so no byte is left and the number is 0, the last line
    // of the expected output.
    Print(m, [](CodeStream& e) {  // a negative code reads as its absolute value
        Prop(e, kClsFile, 1, kReadNumber);
        Num(e, -1);
    });
    RunResult r = RunWriter(w);
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(ReadFile(path), "first\r\n\r\nthird\r\n");
    EXPECT_EQ(r.out, "3\nfirst\n\nthird\n-1\n0\n");
}

TEST(FileObjects, OpeningAMissingFile) {
    std::string missing = TempDir() + "/no/such/file";
    // The read form yields 0 and leaves the entry empty; the entry then
    // addresses no object.
    iw::ImageWriter w;
    CodeStream& m = w.Main();
    Print(m, [&](CodeStream& e) {
        Prop(e, kClsFile, 2, kOpen);
        Str(e, missing);
        Num(e, kOpenRead);
    });
    // Operands come before their operator in the image, so the add token is emitted last. Reading
    // a line through the empty entry adds an empty text to "[" and raises no error.
    Print(m, [](CodeStream& e) {
        e.LitString("[");
        Prop(e, kClsFile, 2, kReadLine);
        e.U8(kTokAdd);
    });
    // Closing the empty entry must pass quietly; an error here would end the run before the
    // statement that is meant to fail.
    Stmt(m, kClsFile, 2, kClose);
    OpenFile(m, 3, missing, kOpenRead);  // the statement form raises the file error
    PrintText(m, "not reached");
    RunResult r = RunWriter(w);
    EXPECT_EQ(r.out, "0\n[\n");
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_NE(r.err.find("Cannot open file \"" + missing + "\""), std::string::npos) << r.err;
}

TEST(FileObjects, MemoryStreamSizeSetByEitherCode) {
    // Codes 0 and 7 both set the size from a value; the statement after
    // either one is read as a statement of its own.
    constexpr uint8_t kSize = 0, kSizeToo = 7, kWriteNumber = 4;
    iw::ImageWriter w;
    CodeStream& m = w.Main();
    DimObject(m, kClsMemoryStream, 1);
    Stmt(m, kClsMemoryStream, 1, kSizeToo);
    Num(m, 6);
    PrintProp(m, kClsMemoryStream, 1, kSizeToo);
    // The operands are the value 7 and then the value code 1, the same order as in WriteNumber.
    Stmt(m, kClsMemoryStream, 1, kWriteNumber);
    Num(m, 7);
    Num(m, 1);  // one byte at the position (0): the size stays 6
    PrintProp(m, kClsMemoryStream, 1, kSizeToo);
    Stmt(m, kClsMemoryStream, 1, kSize);
    Num(m, 2);
    PrintProp(m, kClsMemoryStream, 1, kSizeToo);
    // This text appears only if the size statements consumed exactly their own operands; otherwise
    // the bytes that follow would be read out of step.
    PrintText(m, "end");
    RunResult r = RunWriter(w);
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.out, "6\n6\n2\nend\n");
}

// ---- string lists ----

TEST(StringLists, SplitAppendsThePiecesAndCountsThem) {
    struct Case {
        const char* text;
        const char* separator;
        std::vector<std::string> items;
    };
    // A separator at the end adds no empty piece, but one at the start or two in a row do. An
    // empty separator or an empty text gives no pieces at all.
    const Case cases[] = {
        {"a,b,", ",", {"a", "b"}},
        {",a", ",", {"", "a"}},
        {"a::b::::c", "::", {"a", "b", "", "c"}},
        {"abc", "", {}},
        {"", ",", {}},
    };
    for (const Case& c : cases) {
        StringList list;
        EXPECT_EQ(list.Split(c.text, c.separator), int32_t(c.items.size())) << c.text;
        EXPECT_EQ(list.Items(), c.items) << c.text;
    }
}

TEST(StringLists, JoinClampsTheLastIndex) {
    StringList list;
    // SetText also breaks at a lone CR, which the streams' ReadLine keeps in the line. Text then
    // ends every item with CR LF, so it need not return what was set.
    list.SetText("a\r\nb\nc\rd");
    ASSERT_EQ(list.Items(), (std::vector<std::string>{"a", "b", "c", "d"}));
    EXPECT_EQ(list.Join(1, 2, "-"), "b-c");
    EXPECT_EQ(list.Join(0, 99, ", "), "a, b, c, d");
    EXPECT_EQ(list.Join(3, 3, "-"), "d");
    EXPECT_EQ(list.Text(), "a\r\nb\r\nc\r\nd\r\n");
    // Only the last index is clamped; a negative first index is an error. On an empty list,
    // though, Join(0, 5) gives an empty text.
    EXPECT_THROW(list.Join(-1, 2, "-"), RuntimeError);
    EXPECT_EQ(StringList().Join(0, 5, "-"), "");
}

TEST(StringLists, SortedListsKeepOrderAndApplyTheDuplicatesRule) {
    StringList list;
    for (const char* s : {"pear", "Apple", "fig"}) list.Add(s);
    EXPECT_EQ(list.IndexOf("FIG"), 2);  // letter case is ignored
    EXPECT_EQ(list.IndexOf("kiwi"), -1);
    Runtime rt;
    Operands ops;
    // Apply takes the assigned value from the first operand, so the property is set here without
    // building an image. Switching Sorted on also reorders the items already present.
    ops.v[0].i = 1;
    list.Apply(rt, *FindProperty(*FindClass(kClsStringList), 2), ops);  // Sorted := 1
    EXPECT_EQ(list.Items(), (std::vector<std::string>{"Apple", "fig", "pear"}));
    list.Add("FIG");  // duplicates ignored by default
    EXPECT_EQ(list.Items().size(), 3u);
    ops.v[0].i = StringList::kError;
    list.Apply(rt, *FindProperty(*FindClass(kClsStringList), 0), ops);  // Duplicates := error
    // The refused item leaves the list unchanged, as the final comparison shows, and "banana" then
    // goes to its sorted place at index 1.
    EXPECT_THROW(list.Add("pear"), RuntimeError);
    list.Add("banana");
    EXPECT_EQ(list.Items(), (std::vector<std::string>{"Apple", "banana", "fig", "pear"}));
}

constexpr uint8_t kAddItems = 4, kItem = 10, kJoin = 18;

TEST(StringLists, ItemIndexesRoundAndJoinIndexesTruncate) {
    iw::ImageWriter w;
    CodeStream& m = w.Main();
    DimObject(m, kClsStringList, 0);
    // A zero byte precedes each item, and the byte 0x0B after the loop ends the run of items.
    Stmt(m, kClsStringList, 0, kAddItems);
    for (const char* s : {"i0", "i1", "i2", "i3", "i4"}) {
        m.U8(0);
        Str(m, s);
    }
    m.U8(0x0B);
    // Halves go to the even index: 2.5 gives 2, 3.5 gives 4 and 0.5 gives 0. Rounding up would
    // fail on 2.5, and truncating on 3.5.
    for (double i : {2.5, 3.5, 0.5}) {
        Print(m, [&](CodeStream& e) {
            Prop(e, kClsStringList, 0, kItem);
            Num(e, i);
        });
    }
    // Truncated, 0.9 and 2.9 give items 0 to 2; rounded, they would give 1 to 3.
    Print(m, [](CodeStream& e) {
        Prop(e, kClsStringList, 0, kJoin);
        Num(e, 0.9);
        Num(e, 2.9);
        Str(e, "+");
    });
    // This must stay last, because the error ends the program and nothing after it would print.
    Print(m, [](CodeStream& e) {  // beyond the items: the list index error
        Prop(e, kClsStringList, 0, kItem);
        Num(e, 5);
    });
    RunResult r = RunWriter(w);
    EXPECT_EQ(r.out, "i2\ni4\ni0\ni0+i1+i2\n");
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_NE(r.err.find("List index out of bounds (5)"), std::string::npos) << r.err;
}

} // namespace
} // namespace tarn::objtest
