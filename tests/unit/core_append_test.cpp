// Texts that grow by `s = s + ...` are appended in place; these tests check
// that the results are those of an ordinary evaluation, including when an
// error stops the assignment half way.
#include "engine/console/crt.h"
#include "engine/run.h"
#include "support/run_image.h"
#include "tools/tarnc/compiler.h"

#include <gtest/gtest.h>

namespace tarn {
namespace {

std::vector<uint8_t> CompileOk(const std::string& src) {
    tarnc::CompileResult r = tarnc::Compile(src, "t.bas");
    EXPECT_TRUE(r.ok()) << r.errors;
    return r.image;
}

TEST(TextAppend, GivesTheResultsOfAnOrdinaryEvaluation) {
    auto r = test::RunImage(CompileOk(R"(
DIM s AS STRING, t AS STRING, i AS LONG
FOR i = 1 TO 4
  s = s + STR$(i) + ","
NEXT
PRINT s
s = s + s                    ' reads the variable twice: copied
PRINT s
t = "ab"
t = t + MID$(t, 2, 1) + t    ' reads it inside a built-in and again at the end
PRINT t
t = t - "b" + "z"            ' removal is no append
PRINT t
SUB Grow(n AS LONG)
  DIM a AS STRING, k AS LONG
  FOR k = 1 TO n
    a = a + CHR$(64 + k)
  NEXT
  PRINT a
END SUB
Grow 3
Grow 2
)"));
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.out, "1,2,3,4,\n1,2,3,4,1,2,3,4,\nabbab\naaz\nABC\nAB\n");
}

TEST(TextAppend, AnErrorLeavesTheVariableAsItWas) {
    std::vector<uint8_t> image = CompileOk(R"(
DIM s AS STRING, p AS DOUBLE, i AS LONG
s = "keep"
p = 2
FOR i = 1 TO 2
  s = s + "+" + MID$("abc", p)   ' the second time p cannot be made whole
  p = 1E12
NEXT
)");
    Runtime rt;
    rt.host.writeOut = [](const char*, size_t) {};
    std::string err;
    rt.host.writeErr = [&](const char* d, size_t n) { err.append(d, n); };
    rt.SetImage(image);
    rt.crt = std::make_unique<Crt>(rt, CrtSetup{});
    RunOptions options;
    options.args = {"t"};
    EXPECT_EQ(RunProgram(rt, options), 1);
    EXPECT_NE(err.find("Invalid floating point operation"), std::string::npos) << err;
    ASSERT_FALSE(rt.globals.strings.empty());
    EXPECT_EQ(rt.globals.strings[0], "keep+bc");
    // The failing assignment took the appending path.
    bool appended = false;
    for (int32_t at = 0; at < rt.size; ++at)
        if (const ExprCode* c = rt.expressions.Find(rt, at)) appended |= c->append == ExprCode::Append::Global;
    EXPECT_TRUE(appended);
}

} // namespace
} // namespace tarn
