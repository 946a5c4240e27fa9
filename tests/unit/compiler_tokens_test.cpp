// Compiler: every expression token, every built-in operand form and every
// object head the code generator writes. The generator decodes each item as
// it writes it (an item that decodes differently is an internal fault and
// no image); these programs make it write each of them, so that a writer
// that drifts from its row fails here by name.
#include "tools/tarnc/compiler.h"

#include "engine/codes/builtins.h"
#include "engine/codes/format.h"
#include "engine/codes/opcodes.h"
#include "engine/codes/operands.h"
#include "engine/codes/tokens.h"
#include "engine/codes/types.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace {

using namespace tarn;

// The codes met when decoding a whole image by the tables.
struct Met {
    std::set<uint8_t> tokens, builtins, statements;
    bool objectParameterStatement = false;  // ASSIGNPARAM of an object parameter
    int dataItems = 0;
};

void WalkExpression(const CodeSpan& span, size_t pos, size_t end, Met* met);

// The expressions among an item's fields, token by token.
void WalkFields(const CodeSpan& span, const Decoded& d, Met* met) {
    for (const Operand& f : d.operands)
        if (f.part == Part::Expr) WalkExpression(span, f.at, f.end, met);
}

void WalkExpression(const CodeSpan& span, size_t pos, size_t end, Met* met) {
    Decoded d;
    while (pos + 1 < end) {  // the last byte is the end of the expression
        ASSERT_TRUE(DecodeToken(span, pos, &d)) << d.error << " at " << d.errorAt;
        if (d.token) met->tokens.insert(d.code);
        if (d.builtin) met->builtins.insert(d.sub);
        WalkFields(span, d, met);
        pos = d.end;
    }
}

Met Decode(const std::vector<uint8_t>& image) {
    Met met;
    ImageStreams streams;
    uint32_t at = 0;
    std::string error;
    EXPECT_TRUE(FindStreams(image.data(), image.size(), &streams, &at, &error)) << error;
    std::vector<ImageStreams::Range> ranges = streams.procedures;
    ranges.push_back(streams.main);
    Decoded d;
    for (const ImageStreams::Range& r : ranges) {
        const CodeSpan span{image.data(), r.begin, r.end};
        for (size_t pos = r.begin; pos < r.end; pos = d.end) {
            EXPECT_TRUE(DecodeStatement(span, pos, &d)) << d.error << " at " << d.errorAt;
            if (!d.ok) return met;
            if (d.statement && d.code != 0) met.statements.insert(d.code);
            if (d.code == kOpAssignParam && d.operands.front().value >= kFirstClassCode) met.objectParameterStatement = true;
            WalkFields(span, d, &met);
        }
    }
    const CodeSpan data{image.data(), streams.data.begin, streams.data.end};
    for (size_t pos = data.begin; pos < data.end; pos = d.end) {
        EXPECT_TRUE(DecodeDataItem(data, pos, &d)) << d.error;
        if (!d.ok) break;
        ++met.dataItems;
        WalkFields(data, d, &met);
    }
    return met;
}


// Reaches every token row: variables, elements, fields and parameters of
// each kind, literals of each form, calls of every kind, record sizes and
// addresses, property reads and object statements in all three heads, the
// built-ins with operand forms of their own, every operator, DATA items.
const char* const kEveryToken = R"(TYPE T
  a AS BYTE
  s AS STRING * 3
  v(1 TO 4) AS INTEGER
END TYPE
DIM r AS T, rs(2) AS T
DIM g AS DOUBLE, k AS LONG, t AS STRING, e(3) AS DOUBLE, w AS VARIANT
DIM names AS StringList, shelf(1 TO 2) AS StringList
DECLARE FUNCTION Tick LIB "libc.so.6" ALIAS "clock" () AS LONG

FUNCTION Twice(x AS DOUBLE) AS DOUBLE
  Twice = x * 2
  Twice = Twice + 1
END FUNCTION

FUNCTION Sum(...) AS DOUBLE
  Sum = VARGNUMCOUNT
END FUNCTION

SUB Locals(p AS T, q() AS DOUBLE, l AS StringList, pv AS VARIANT)
  DIM y AS LONG
  y = p.a + p.v(2) + q(1) + LEN(p) + l.Count + VARKIND(pv)
  PRINT y; LBOUND(q)
  l.AddItems "p"
END SUB

g = 1.5 + k - 2 * 3 / 4 ^ 2 \ 1 MOD 3
k = (1 SHL 2) + (8 SHR 1) + (7 INVMOD 3) + -k
k = (1 AND 2) OR (3 XOR 4) OR NOT 0
k = (g = 1) + (g <> 1) + (g > 1) + (g < 1) + (g >= 1) + (g <= 1)
t = "text" + t[1]
e(1) = Twice(g) + Sum(1, 2) + Tick() + e(2)
k = ADDRESSOF Twice
g = CALLFUNC(k, 2) + CALLFUNCV(ADDRESSOF Sum, 1, 2)
r.a = 1: rs(1).v(2) = 5
PRINT r.s; rs(1).v(2); LEN(r); LEN(rs(1)); ADDROF(r); ADDROF(rs(1)); ADDROF(g); ADDROF(e(1))
PRINT names.Count; shelf(1).Count; UBOUND(e, 1); VARKIND(w)
PRINT INSTR(t, "x"); RND; RND(1); FMT$("{0}", 1); CALLBACKADDR(Twice); LEFT$(t, 1)
names.AddItems "a"
shelf(2).AddItems "b"
Locals r, e(), names, w
DATA 1, "two", 3.5
)";

TEST(CompilerTokens, EveryTokenTheGeneratorWritesDecodesAsWritten) {
    const tarnc::CompileResult r = tarnc::Compile(kEveryToken, "t.bas");
    ASSERT_TRUE(r.ok()) << r.errors;
    const Met met = Decode(r.image);
    for (const TokenInfo& t : kTokens)
        EXPECT_TRUE(met.tokens.count(t.code)) << t.name << " was not written";
    for (uint8_t code : {kFnInstr, kFnRnd, kFnFmt, kFnLbound, kFnUbound, kFnVarKind, kFnAddrOf, kFnCallbackAddr,
                         kFnResultValue, kFnLeft})
        EXPECT_TRUE(met.builtins.count(code)) << FindBuiltin(code)->name << " was not written";
    // object statements in all three heads: a variable, an element, a parameter
    EXPECT_TRUE(met.statements.count(kOpObject));
    EXPECT_TRUE(met.statements.count(kOpObjectElement));
    EXPECT_TRUE(met.objectParameterStatement);
    EXPECT_EQ(met.dataItems, 3);
}

}  // namespace
