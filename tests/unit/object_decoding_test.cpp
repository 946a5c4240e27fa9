// The class table and the decoding driven by it. The statement stream has no
// length fields, so for every statement and read code of every class the
// decoder must consume exactly the operands its row names: each case runs
// the code on an object that does not exist (nothing is applied) and checks
// that the statement after it still runs.
#include "object_images.h"

#include "engine/objects/object_layer.h"

#include <cstring>
#include <set>
#include <sstream>

namespace tarn::objtest {
namespace {

// Checks the class table against itself, then uses it to generate one small program for each
// statement and read code of the built classes. RowsOf lists a class's codes, Operands writes the
// bytes a row's layout asks for, and a text printed afterwards shows whether the decoder stopped
// at the right byte. The objects addressed do not exist, so only decoding is exercised. The
// layouts must be well formed for this to work, because Operands writes nothing for a token it
// does not know.
constexpr int16_t kAbsentListObject = 30000;
// Classes kept in a table get this smaller number, the others the one above; AbsentNumber makes
// the choice.
constexpr int16_t kAbsentTableObject = 60;

std::vector<std::string> Tokens(const char* layout) {
    std::vector<std::string> out;
    // A row without a layout has a null pointer here, which is read as an empty layout and gives
    // no tokens.
    std::istringstream in(layout ? layout : "");
    for (std::string t; in >> t;) out.push_back(t);
    return out;
}

// Every row of a class, with the font rows at 200 + code.
std::vector<std::pair<uint8_t, const PropertyInfo*>> RowsOf(const ClassInfo& c) {
    std::vector<std::pair<uint8_t, const PropertyInfo*>> rows;
    for (size_t i = 0; i < c.propertyCount; ++i) rows.emplace_back(c.properties[i].code, &c.properties[i]);
    if (c.hasFont) {
        size_t n;
        const PropertyInfo* font = FontRows(&n);
        // Font rows are shared by the classes that have a font, so their codes are shifted to keep
        // them apart from the class's own. Font.Bold has the code 10 in the font rows and is
        // reached as 210.
        for (size_t i = 0; i < n; ++i) rows.emplace_back(uint8_t(kFontCodeBase + font[i].code), &font[i]);
    }
    return rows;
}

TEST(ClassTable, RowsAreWellFormed) {
    const std::set<std::string> statementTokens = {"E",  "T",  "b",  "u8", "H",  "O",  "OI", "OL", "VL",
                                                   "BR", "AR", "RF", "R",  "PIC", "BA", "KR", "AL", "PV"};
    const std::string valueLetters = "ibectnvx", argumentLetters = "wkt";
    size_t count;
    const ClassInfo* classes = AllClasses(&count);
    std::set<int> codes;
    for (size_t k = 0; k < count; ++k) {
        const ClassInfo& c = classes[k];
        EXPECT_TRUE(codes.insert(c.code).second) << "class code " << int(c.code) << " twice";
        EXPECT_EQ(FindClass(c.code), &c);
        EXPECT_EQ(FindClassByName(c.sourceName), &c);
        std::set<int> seen;
        for (auto row : RowsOf(c)) {
            const auto code = row.first;
            const auto p = row.second;
            std::string where = std::string(c.sourceName) + "." + p->Name() + " (" + std::to_string(code) + ")";
            EXPECT_TRUE(seen.insert(code).second) << where << ": code defined twice";
            EXPECT_EQ(FindProperty(c, code), p) << where;
            EXPECT_TRUE(p->IsStatement() || p->IsRead()) << where << ": neither statement nor read";
            size_t values = 0;
            for (const std::string& t : Tokens(p->layout)) {
                EXPECT_TRUE(statementTokens.count(t)) << where << ": unknown token " << t;
                if (t == "E" || t == "VL" || t == "PIC") ++values;
            }
            EXPECT_EQ(std::strlen(p->conv), values) << where << ": conversions do not match the values";
            for (const char* l = p->conv; *l; ++l)
                EXPECT_NE(valueLetters.find(*l), std::string::npos) << where << ": conversion " << *l;
            size_t arguments = 0;
            for (const std::string& t : Tokens(p->readArgs)) {
                EXPECT_TRUE(t == "E" || t == "u8" || t == "b" || t == "AL") << where << ": unknown argument token " << t;
                arguments += t == "E";
            }
            EXPECT_EQ(std::strlen(p->readConv), arguments) << where << ": argument conversions";
            for (const char* l = p->readConv; *l; ++l)
                EXPECT_NE(argumentLetters.find(*l), std::string::npos) << where << ": argument conversion " << *l;
            if (EventOf(p->id) != Event::None) {
                EXPECT_STREQ(p->layout, "H") << where;
            }
            EXPECT_TRUE(p->read == 0 || p->read == 'N' || p->read == 'T' || p->read == 'V' || p->read == 'D') << where;
        }
    }
}

TEST(ClassTable, NamesFindTheirRows) {
    const ClassInfo* label = FindClassByName("label");
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->code, kClsLabel);
    const PropertyInfo* bold = FindPropertyByName(*label, "Font.Bold", false);
    ASSERT_NE(bold, nullptr);
    // The search by name and the search by code must meet in the same row.
    EXPECT_EQ(FindProperty(*label, 210), bold);
    const PropertyInfo* caption = FindPropertyByName(*label, "caption", true);
    // Caption has the code 0, so a code of 0 is valid and a failed search can be told only by the
    // null pointer.
    ASSERT_NE(caption, nullptr);
    EXPECT_EQ(caption->code, 0);
    // Two rows of one name: the read side finds the first that reads.
    const ClassInfo* file = FindClass(kClsFile);
    EXPECT_EQ(FindPropertyByName(*file, "ReadString", true)->code, 3);
    EXPECT_EQ(FindPropertyByName(*file, "WriteString", false)->code, 5);
    // The last argument picks the side to search, true for reading and false for statements, so a
    // row that can only be read is not found here.
    EXPECT_EQ(FindPropertyByName(*file, "ReadLine", false), nullptr);  // read only
    EXPECT_STREQ(FindProperty(*file, 21)->Name(), "EOF");
    EXPECT_EQ(EventOf(FindProperty(*label, 17)->id), Event::Click);
}

void Value(CodeStream& c, char letter) {
    // The conversion letter decides the kind of value, since a text where a number is expected
    // would test something other than the operand count.
    if (letter == 't' || letter == 'c' || letter == 'v') Str(c, "x");
    else Num(c, 1);
}

// Writes the operands a layout names, using forms that read as many bytes
// as possible (array elements with subscripts).
void Operands(CodeStream& c, const char* layout, const char* conv) {
    for (const std::string& t : Tokens(layout)) {
        if (t == "E") {
            Value(c, *conv++);
        } else if (t == "T") {
            c.U8(0x0B);
        } else if (t == "b" || t == "u8") {
            c.U8(0);
        } else if (t == "H") {
            c.I32(0);
        } else if (t == "O") {
            c.U8(kRefElement);
            c.U8(kClsFont);
            c.U16(5);
            c.U8(1);
            Num(c, 0);
        } else if (t == "OI" || t == "OL") {
            c.U8(kClsMenuItem);
            c.U8(kRefElement);
            c.U16(5);
            c.U8(2);  // two subscripts
            Num(c, 0);
            Num(c, 1);
            if (t == "OL") c.U8(0x0B);
        } else if (t == "VL") {
            c.U8(0);
            Value(c, *conv);
            c.U8(1);
            Value(c, *conv);
            c.U8(0x0B);
        } else if (t == "BR") {
            c.U8(kRefElement);
            c.U16(0);
            c.U8(1);
            Num(c, 0);
        } else if (t == "AR") {
            c.U8(3);
            c.U8(kDouble);
            c.U16(0);
            c.U8(1);
            Num(c, 0);
        } else if (t == "BA") {
            c.U16(0);  // Byte array 0
        } else if (t == "KR") {
            c.U8(kRefDirect);
            c.U16(3);
        } else if (t == "AL") {
            c.U8(0);
            Str(c, "x");
            c.U8(0);
            Num(c, 2.5);
            c.U8(0x0B);
        } else if (t == "PV") {
            c.U8(1);  // the put form: one more value
            Str(c, "x");
        } else if (t == "R") {
            c.U8(kClsRect);
            c.U8(kRefDirect);
            c.U16(3);
        } else if (t == "PIC") {
            c.U8(0);  // a separator: a file name follows
            Value(c, *conv++);
        } else if (t == "RF") {
            c.U8(37);
            c.U16(0);
            c.U8(14);
            c.U16(0);
        }
    }
}

int16_t AbsentNumber(const ClassInfo& c) {
    return c.storage == Storage::Table ? kAbsentTableObject : kAbsentListObject;
}

// A single class always has its object: a plain one that applies nothing
// stands in for the platform's, so only the decoding runs.
std::function<void(Runtime&)> InertSingle(const ClassInfo& c) {
    if (c.storage != Storage::Single) return nullptr;
    return [code = c.code](Runtime& rt) {
        ObjectLayer& layer = Objects(rt);
        layer.Of(code).single = layer.Adopt(std::make_unique<Component>(code));
    };
}

TEST(ObjectDecoding, EveryStatementCodeConsumesExactlyItsOperands) {
    size_t count;
    const ClassInfo* classes = AllClasses(&count);
    int cases = 0;
    for (size_t k = 0; k < count; ++k) {
        const ClassInfo& c = classes[k];
        if (!c.Built()) continue;
        for (auto row : RowsOf(c)) {
            const auto code = row.first;
            const auto p = row.second;
            if (!p->IsStatement()) continue;
            iw::ImageWriter w;
            CodeStream& m = w.Main();
            DimArray(m, kDouble, 0, {3});
            DimArray(m, kByte, 0, {3});
            Stmt(m, c.code, AbsentNumber(c), code);
            Operands(m, p->layout, p->conv);
            PrintText(m, "next");
            RunResult r = RunWriter(w, InertSingle(c));
            EXPECT_EQ(r.out, "next\n") << c.sourceName << "." << p->Name() << " (" << int(code) << "): " << r.err;
            ++cases;
        }
    }
    EXPECT_GT(cases, 0);
}

TEST(ObjectDecoding, EveryReadCodeConsumesItsArgumentsAndPushesNothingButItsValue) {
    size_t count;
    const ClassInfo* classes = AllClasses(&count);
    for (size_t k = 0; k < count; ++k) {
        const ClassInfo& c = classes[k];
        if (!c.Built()) continue;
        for (auto row : RowsOf(c)) {
            const auto code = row.first;
            const auto p = row.second;
            if (!p->IsRead()) continue;
            iw::ImageWriter w;
            CodeStream& m = w.Main();
            // The read's value is concatenated with a text (or added to 5),
            // so a second pushed value or a lost argument shows.
            bool text = p->read == 'T' || p->read == 'V';
            Print(m, [&](CodeStream& e) {
                if (text) e.LitString("<");
                else e.LitNumber(5);
                Prop(e, c.code, AbsentNumber(c), code);
                Operands(e, p->readArgs, p->readConv);
                e.U8(kTokAdd);
            });
            PrintText(m, "next");
            RunResult r = RunWriter(w, InertSingle(c));
            EXPECT_EQ(r.out, text ? "<\nnext\n" : "5\nnext\n")
                << c.sourceName << "." << p->Name() << " (" << int(code) << "): " << r.err;
        }
    }
}

} // namespace
} // namespace tarn::objtest

namespace tarn::objtest {
namespace {

// A statement that fails while its operands are read leaves nothing of
// them to the next statement run on the same thread.
TEST(ObjectDecoding, AStatementFailingInItsOperandsLeavesNoneBehind) {
    iw::ImageWriter bad;
    CodeStream& b = bad.Main();
    DimObject(b, kClsMemoryStream, 0);
    Stmt(b, kClsMemoryStream, 0, 5);  // WriteString text, count
    Str(b, "abc");
    Num(b, 1e12);  // a count no whole number holds
    RunResult failed = RunWriter(bad);
    EXPECT_NE(failed.err, "");

    iw::ImageWriter good;
    CodeStream& g = good.Main();
    DimObject(g, kClsMemoryStream, 0);
    Stmt(g, kClsMemoryStream, 0, 5);
    Str(g, "xy");
    Num(g, 2);
    Stmt(g, kClsMemoryStream, 0, 8);  // Position = 0
    Num(g, 0);
    Print(g, [](CodeStream& e) {
        Prop(e, kClsMemoryStream, 0, 3);  // ReadString(2)
        Num(e, 2);
    });
    RunResult r = RunWriter(good);
    EXPECT_EQ(r.out, "xy\n") << r.err;
}

} // namespace
} // namespace tarn::objtest
