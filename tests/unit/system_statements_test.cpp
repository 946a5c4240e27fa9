// Process and system statements: SLEEP, RANDOMIZE, SETENV, SETARG,
// SETDECIMAL, MEMCOPY, MEMFILL and the port statements.
#include "engine/expressions/format.h"

#include "system_test_support.h"

#include <chrono>
#include <cstring>

namespace tarn {
namespace {

using namespace tarn::test;

// Runs system statements in small in-process programs and checks what they leave behind: captured
// output, elapsed time, the process environment, or the Runtime that Exec passes to a callback
// after the run. Because the engine shares this process, getenv sees what SETENV did, and the
// memory statements can work on a local buffer whose address is passed as a double, exact below
// 2^53. Printing "after" shows that execution went on past the statement; where a statement must
// fail, the test looks for the message in the error output instead.
double Address(const void* p) { return double(reinterpret_cast<uintptr_t>(p)); }

TEST(SleepStatement, SleepsTheTruncatedMilliseconds) {
    struct Case {
        double seconds;
        // The lower bound is inclusive and the upper one exclusive; the room between them is for
        // building and running the program.
        int atLeastMs, belowMs;
    } cases[] = {{0.25, 250, 700}, {0.0004, 0, 100}, {-3, 0, 100}};
    // 0.25 becomes 250 ms. 0.0004 is 0.4 ms and is cut to 0, and a negative time does not wait at
    // all.
    for (const Case& c : cases) {
        Program p;
        p.Sub(kSubSleep).Num(c.seconds);
        p.PrintText("after");
        auto start = std::chrono::steady_clock::now();
        Outcome r = Exec(p);
        auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
        EXPECT_EQ(r.out, "after\n") << r.err;
        EXPECT_GE(ms.count(), c.atLeastMs) << c.seconds;
        EXPECT_LT(ms.count(), c.belowMs) << c.seconds;
    }
}

TEST(RandomizeStatement, SeedsFromTheClockThenFromTheOperand) {
    // Exec's Runtime is gone when it returns, so the callback copies the seed out to this
    // variable.
    uint32_t seed = 0;
    Program clock;
    // The end code in the operand's place means that no seed is given, and the clock is used.
    clock.Sub(kSubRandomize).m().U8(kEnd);
    clock.PrintText("after");
    Outcome r = Exec(clock, [&](Runtime& rt) { seed = rt.randomSeed; });
    EXPECT_EQ(r.out, "after\n") << r.err;
    EXPECT_NE(seed, 0u);

    for (double given : {42.0, -1.0, 7.9}) {
        Program p;
        // The byte 0x2C announces that a seed expression follows.
        p.Sub(kSubRandomize).m().U8(0x2C);
        p.Num(given).PrintText("after");
        r = Exec(p, [&](Runtime& rt) { seed = rt.randomSeed; });
        EXPECT_EQ(r.out, "after\n") << r.err;
        // The seed is cut toward zero and kept as 32 bits: 7.9 gives 7 and -1 gives 4294967295.
        // The step through int32_t is needed because converting a negative double straight to an
        // unsigned type is undefined.
        EXPECT_EQ(seed, uint32_t(int32_t(given))) << given;
    }
}

TEST(SetEnvStatement, SplitsAtTheFirstEqualsSignElseTheFirstBlank) {
    // The program changes the environment of the test process itself, so the guards restore these
    // names even if a check fails.
    ScopedEnv a("TARN_SE_A", std::nullopt), b("TARN_SE_B", std::nullopt), c("TARN_SE_C", std::nullopt);
    ScopedEnv d("TARN_SE_D", std::string("kept"));
    Program p;
    p.Sub(kSubSetEnv).Str("TARN_SE_A=1");
    p.Sub(kSubSetEnv).Str("TARN_SE_B 2 and more");
    // The first equals sign ends the name; the second one and the blank belong to the value.
    p.Sub(kSubSetEnv).Str("TARN_SE_C=x=y z");
    p.Sub(kSubSetEnv).Str("TARN_SE_Dnothing");  // no name: refused
    p.Sub(kSubSetEnv).Str("=TARN_SE_D");        // empty name: refused
    // The length is given because a plain literal would end at the zero byte: 13 characters, the
    // zero and 7 more make 21. The value set ends at that zero.
    p.Sub(kSubSetEnv).Str(std::string("TARN_SE_D=new\0ignored", 21));
    p.PrintText("after");
    Outcome r = Exec(p);
    EXPECT_EQ(r.out, "after\n") << r.err;
    EXPECT_STREQ(getenv("TARN_SE_A"), "1");
    EXPECT_STREQ(getenv("TARN_SE_B"), "2 and more");
    EXPECT_STREQ(getenv("TARN_SE_C"), "x=y z");
    EXPECT_STREQ(getenv("TARN_SE_D"), "new");
}

TEST(SetArgStatement, ExtendsTheArgumentListWithEmptyEntries) {
    std::vector<std::string> args;
    Program p;
    // The highest index comes first, so the list must grow to six entries at once; the later
    // statements fill places inside it, with 2.9 cut to 2.
    p.Sub(kSubSetArg).Num(5).Str("five");
    p.Sub(kSubSetArg).Num(0).Str("prog");
    p.Sub(kSubSetArg).Num(2.9).Str("two");
    p.PrintCall(kFnArgCount).PrintCall(kFnArg, 5);
    Outcome r = Exec(p, [&](Runtime& rt) { args = rt.args; });
    // The count is 5 for six entries, because entry 0, the program's name, is not counted.
    EXPECT_EQ(r.out, "5\nfive\n") << r.err;
    EXPECT_EQ(args, (std::vector<std::string>{"prog", "", "two", "", "", "five"}));

    // A negative index cannot extend the list and ends the program with an error.
    Program bad;
    bad.Sub(kSubSetArg).Num(-1).Str("x");
    r = Exec(bad);
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_NE(r.err.find("List index out of bounds (-1)"), std::string::npos) << r.err;
}

TEST(SetDecimalStatement, TakesTheFirstCharacterOrTheCharacterCode) {
    struct Case {
        // A function instead of a value, since the operand may be text or a number and each is
        // encoded by a different call.
        std::function<void(Program&)> operand;
        char separator;
    } cases[] = {
        {[](Program& p) { p.Str(",;"); }, ','},
        {[](Program& p) { p.Num(59); }, ';'},
        {[](Program& p) { p.Num(300.7); }, ','},  // the low 8 bits of 300
        {[](Program& p) { p.Str(""); }, '.'},      // nothing to take: unchanged
    };
    for (const Case& c : cases) {
        Program p;
        p.Sub(kSubSetDecimal);
        c.operand(p);
        p.PrintText("after");
        char separator = 0;
        // The separator is read after the run. 300.7 is cut to 300, and 300 - 256 = 44 is the code
        // of the comma.
        Outcome r = Exec(p, [&](Runtime& rt) { separator = rt.Format().decimalSeparator; });
        EXPECT_EQ(r.out, "after\n") << r.err;
        EXPECT_EQ(separator, c.separator);
    }
}

TEST(RawMemoryStatements, CopyAndFillAtAddresses) {
    char buffer[16] = "abcdefghij";
    Program p;
    // The operands are target, source and count. The five bytes "abcde" must arrive unchanged at
    // offset 2, giving "ababcdehij"; copying byte by byte from the front would reread bytes
    // already overwritten and give "abababahij".
    p.Sub(kSubMemCopy).Num(Address(buffer + 2)).Num(Address(buffer)).Num(5);  // overlapping
    // Only the low byte of 0x141 is used, 0x41 or "A", which replaces the last two letters.
    p.Sub(kSubMemFill).Num(Address(buffer + 8)).Num(0x141).Num(2);
    p.Sub(kSubMemFill).Num(0).Num(1).Num(0);  // nothing to touch, nothing checked
    // A negative count copies nothing, so the buffer keeps the result of the earlier statements.
    p.Sub(kSubMemCopy).Num(Address(buffer)).Num(Address(buffer + 1)).Num(-4);
    p.PrintText("after");
    Outcome r = Exec(p);
    EXPECT_EQ(r.out, "after\n") << r.err;
    EXPECT_STREQ(buffer, "ababcdehAA");

    struct Bad {
        uint8_t sub;
        // The first operand is the address written to; the second is the source address for a copy
        // but the byte value for a fill.
        double a, b;
        const char* message;
    } bad[] = {
        {kSubMemFill, 0, 65, "Access violation: write of address 00000000"},
        {kSubMemCopy, Address(buffer), 0, "Access violation: read of address 00000000"},
        {kSubMemCopy, 16, Address(buffer), "Access violation: write of address 00000010"},
        {kSubMemCopy, -5, Address(buffer), "Access violation: write of address 00000000"},
    };
    for (const Bad& b : bad) {
        Program q;
        // A count of 1 is enough to make the addresses matter. The message gives the address in
        // hexadecimal, so 16 appears as 00000010, and -5 is reported as address 0.
        q.Sub(b.sub).Num(b.a).Num(b.b).Num(1);
        r = Exec(q);
        EXPECT_EQ(r.exitCode, 1);
        EXPECT_NE(r.err.find(b.message), std::string::npos) << r.err;
    }
}

TEST(PortStatements, RaiseThePrivilegedInstructionError) {
    // One program for each statement or function, because the first error ends a run and would
    // hide the others.
    std::vector<std::function<void(Program&)>> programs = {
        [](Program& p) { p.Sub(kSubOutByte).Num(0x61).Num(3); },
        [](Program& p) { p.Sub(kSubOutWord).Num(0x378).Num(1); },
        [](Program& p) { p.PrintCall(kFnPortIn, 0x60); },
        [](Program& p) { p.PrintCall(kFnPortInW, 0x60); },
        [](Program& p) { p.Sub(kSubSound).Num(440).Num(100); },
    };
    for (auto& build : programs) {
        Program p;
        build(p);
        p.PrintText("not reached");
        auto start = std::chrono::steady_clock::now();
        Outcome r = Exec(p);
        // The speaker case would pause for 100 / 18, about 5.6 seconds, if it waited before
        // failing; the bound shows that it fails at once.
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(500));
        EXPECT_EQ(r.exitCode, 1);
        EXPECT_EQ(r.out, "");
        EXPECT_NE(r.err.find("Privileged instruction"), std::string::npos) << r.err;
    }

    // A frequency the speaker ignores still pauses for duration / 18 s before
    // switching it off fails.
    Program p;
    // The duration of 9 gives 9 / 18 = 0.5 seconds, which is the lower bound checked below.
    p.Sub(kSubSound).Num(65536 + 18).Num(9);
    auto start = std::chrono::steady_clock::now();
    Outcome r = Exec(p);
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(500));
    EXPECT_NE(r.err.find("Privileged instruction"), std::string::npos) << r.err;
}

} // namespace
} // namespace tarn
