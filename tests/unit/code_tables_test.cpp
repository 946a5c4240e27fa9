// The statement, token and built-in tables and the decoder driven by them.
// The code streams have no length fields, so for every row of every table
// the decoder must consume exactly the operands the row names, must report
// cut-off bytes as an error at an offset inside them, and must never read
// past the bounds it is given. For the built-ins the engine runs the same
// bytes too, so a row that names other operands than the engine reads shows.
#include "engine/codes/builtins.h"
#include "engine/codes/classes.h"
#include "engine/codes/format.h"
#include "engine/codes/layout.h"
#include "engine/codes/opcodes.h"
#include "engine/codes/operands.h"
#include "engine/codes/tokens.h"
#include "engine/codes/types.h"
#include "support/run_image.h"
#include "tools/disassembler/disasm.h"
#include "tools/imagewriter/imagewriter.h"

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>

namespace tarn {
namespace {

using iw::CodeStream;

// A value expression that itself holds a nested expression: ELEM DOUBLE#0(1).
void Value(CodeStream& c) {
    c.U8(kTokElem);
    c.U8(kDouble);
    c.U16(0);
    c.U8(1);
    c.LitNumber(1);
    c.End();
    c.End();
}

void Subscripts(CodeStream& c) {
    c.U8(2);
    Value(c);
    Value(c);
}

void Dimensions(CodeStream& c) {  // (1 TO 1, 1)
    Value(c);
    c.U8(kBoundForm);
    Value(c);
    c.U8(1);
    Value(c);
    c.U8(0);
    c.U8(kEnd);
}

// An array field of INTEGER with its subscripts.
void FieldRef(CodeStream& c) {
    c.U8(kArrayKindBase + kInteger);
    c.U16(1);
    Subscripts(c);
}

// Writes the operands one layout word names, in the form that reads the
// most bytes.
void Write(CodeStream& c, Form form, bool builtinArgs) {
    switch (form) {
        case Form::U8: c.U8(kDouble); break;
        case Form::VarType:
        case Form::LocalType:
            c.U8(kDouble);
            c.U16(0);
            break;
        case Form::U16: c.U16(0); break;
        case Form::O32:
        case Form::A32:
        case Form::D32: c.I32(0); break;
        case Form::Expr: Value(c); break;
        case Form::Subscripts: Subscripts(c); break;
        case Form::Sep: c.U8(0); break;
        case Form::List:
            c.U8(0);
            Value(c);
            c.U8(1);
            Value(c);
            c.U8(kEnd);
            break;
        case Form::DimList: Dimensions(c); break;
        case Form::Count: c.U8(3); break;
        case Form::Args:  // three: a value, a VARIANT element, a passed-on array
            c.U8(kDouble);
            Value(c);
            c.U8(kVariant);
            c.U16(0);
            c.U8(kRefArrayElement);
            Subscripts(c);
            c.U8(kArrayKindBase + kDouble);
            c.U16(kPassedOnRef);
            c.U8(0);
            break;
        case Form::Name:
            c.U16(3);
            c.Bytes("lib");
            break;
        case Form::DllCount: c.U8(253); break;  // two arguments
        case Form::DllArgs:
            c.U8(kDouble);
            Value(c);
            c.U8(kClsRect);
            c.U16(kPassedOnRef);
            c.U8(0);
            break;
        case Form::Declaration:
            c.U8(kDimArray);
            Dimensions(c);
            [[fallthrough]];
        case Form::TypedVar:
            c.U8(kFixedString);
            c.U16(0);
            Value(c);
            break;
        case Form::CaseItems:  // = v, v TO v
            c.U8(3);
            c.U8(kCaseEquals);
            Value(c);
            c.U8(kCaseRange);
            Value(c);
            c.U8(0);
            Value(c);
            break;
        case Form::Color:
        case Form::Locate:
            for (int i = 0; i < (form == Form::Color ? 2 : 3); ++i) {
                c.U8(0);
                Value(c);
            }
            break;
        case Form::OptExpr:
            c.U8(0);
            Value(c);
            break;
        case Form::Class: c.U8(kClsLabel); break;
        case Form::ClassSubscripts:
            if (FindClass(kClsLabel)->hasArrays) Subscripts(c);
            break;
        case Form::ObjectStatement:  // Label.Caption = v
        case Form::PropertyRead:     // Label.Caption
            c.U8(0);
            if (form == Form::ObjectStatement) Value(c);
            break;
        case Form::ParamStore:  // a record parameter's array field
            c.U8(kRecordKind);
            c.U8(0);
            c.U8(kOpAssignField);
            c.U8(kFieldStore);
            FieldRef(c);
            Value(c);
            break;
        case Form::ParamRead:
            c.U8(kRecordKind);
            c.U8(0);
            c.U8(kTokField);
            FieldRef(c);
            break;
        case Form::RecordStatement:  // a record array declaration with every field kind
            c.U8(kRecordDeclaration);
            c.U8(0);
            c.U8(kDimArray);
            Dimensions(c);
            c.U16(0);
            c.U8(kFieldArray);
            Dimensions(c);
            c.U8(kArrayKindBase + kFixedString);
            c.U16(0);
            Value(c);
            c.U8(kFixedString);
            Value(c);
            c.U8(kDouble);
            c.U8(kEnd);
            break;
        case Form::FieldMarker: c.U8(kFieldStore); break;
        case Form::FieldStore:
            FieldRef(c);
            Value(c);
            break;
        case Form::FieldRef: FieldRef(c); break;
        case Form::FieldOne: c.U8(kFieldReadMarker); break;
        case Form::RecordSource:
        case Form::RecordSize:
            c.U8(kRecordSourceElement);
            c.U16(0);
            Subscripts(c);
            break;
        case Form::Literal:
            c.U8(kDouble);
            c.F64(0.5);
            break;
        case Form::Builtin:
            c.U8(kFnMid);
            for (int i = 0; i < 3; ++i) Value(c);
            break;
        case Form::FnResult:
        case Form::DllResult: c.U8(kDouble); break;
        case Form::ArrayBound:
            c.U8(kRefArrayElement);
            c.U8(kDouble);
            c.U16(0);
            break;
        case Form::VarKind:
            c.U8(kRefArrayElement);
            c.U16(0);
            Subscripts(c);
            break;
        case Form::AddrOf:
            c.U8(kRefArrayElement);
            c.U16(0);
            c.U8(kDouble);
            Subscripts(c);
            break;
        default: ADD_FAILURE() << "no writer for form " << int(form) << (builtinArgs ? " (built-in)" : "");
    }
}

void WriteLayout(CodeStream& c, const char* layout, bool builtinArgs) {
    for (std::string_view w : LayoutWords(layout)) Write(c, builtinArgs ? ArgumentFormOfWord(w) : FormOfWord(w), builtinArgs);
}

// Decodes bytes as one statement (or token): the whole of them must be
// taken, and every shorter cut must fail inside the cut, from a buffer of
// exactly that size (the sanitizer build catches a read beyond it).
void ExpectExactDecoding(const std::vector<uint8_t>& bytes, bool token, const std::string& what) {
    auto decode = [&](const uint8_t* code, size_t n, Decoded* d) {
        const CodeSpan span{code, 0, n};
        return token ? DecodeToken(span, 0, d) : DecodeStatement(span, 0, d);
    };
    Decoded d;
    ASSERT_TRUE(decode(bytes.data(), bytes.size(), &d)) << what << ": " << d.error << " at " << d.errorAt;
    EXPECT_EQ(d.end, bytes.size()) << what;
    EXPECT_FALSE(d.operands.empty() && bytes.size() > (token ? 1u : 2u)) << what << ": no fields yielded";
    for (const Operand& o : d.operands) EXPECT_LE(o.end, bytes.size()) << what;
    for (size_t n = 1; n < bytes.size(); ++n) {
        auto cut = std::make_unique<uint8_t[]>(n);
        std::copy(bytes.begin(), bytes.begin() + std::ptrdiff_t(n), cut.get());
        Decoded c;
        EXPECT_FALSE(decode(cut.get(), n, &c)) << what << " cut to " << n << " bytes";
        EXPECT_LE(c.errorAt, n) << what << " cut to " << n << " bytes";
        EXPECT_NE(c.error.find("unexpected end"), std::string::npos) << what << ": " << c.error;
    }
}

template <typename Row, size_t N>
void ExpectWellFormed(const Row (&rows)[N], const char* Row::*layout, bool builtinArgs,
                      const Row* (*find)(uint8_t)) {
    std::set<int> codes;
    std::set<std::string> names;
    for (const Row& r : rows) {
        EXPECT_TRUE(codes.insert(r.code).second) << r.name << ": code " << int(r.code) << " twice";
        EXPECT_TRUE(names.insert(r.name).second) << r.name << " twice";
        EXPECT_EQ(find(r.code), &r) << r.name;
        for (std::string_view w : LayoutWords(r.*layout)) {
            const Form f = builtinArgs ? ArgumentFormOfWord(w) : FormOfWord(w);
            EXPECT_NE(f, Form::Invalid) << r.name << ": unknown layout word " << w;
        }
    }
}

TEST(CodeTables, RowsAreWellFormed) {
    ExpectWellFormed(kOpcodes, &StatementInfo::layout, false, FindOpcode);
    ExpectWellFormed(kSubOpcodes, &StatementInfo::layout, false, FindSubOpcode);
    ExpectWellFormed(kTokens, &TokenInfo::layout, false, FindToken);
    ExpectWellFormed(kBuiltins, &BuiltinInfo::args, true, FindBuiltin);
    for (const StatementInfo& s : kOpcodes) EXPECT_LT(s.code, kOpcodeLimit) << s.name;
    for (const StatementInfo& s : kSubOpcodes) EXPECT_LT(s.code, kSubOpcodeLimit) << s.name;
    for (const TokenInfo& t : kTokens) EXPECT_LT(t.code, kTokenLimit) << t.name;
    for (const BuiltinInfo& b : kBuiltins) EXPECT_LT(b.code, kBuiltinLimit) << b.name;
    EXPECT_EQ(FindOpcode(kOpKeyword), nullptr);
    EXPECT_EQ(FindOpcode(kOpBlockOpen), nullptr);
}

TEST(OpcodeDecoding, EveryOpcodeConsumesExactlyItsOperands) {
    for (const StatementInfo& s : kOpcodes) {
        CodeStream c;
        c.Op(s.code);
        WriteLayout(c, s.layout, false);
        ExpectExactDecoding(c.bytes(), false, s.name);
    }
}

TEST(SubOpcodeDecoding, EveryKeywordStatementConsumesExactlyItsOperands) {
    for (const StatementInfo& s : kSubOpcodes) {
        CodeStream c;
        c.Sub(s.code);
        WriteLayout(c, s.layout, false);
        ExpectExactDecoding(c.bytes(), false, s.name);
    }
}

TEST(TokenDecoding, EveryTokenConsumesExactlyItsOperands) {
    for (const TokenInfo& t : kTokens) {
        CodeStream c;
        c.U8(t.code);
        WriteLayout(c, t.layout, false);
        ExpectExactDecoding(c.bytes(), true, t.name);
    }
}

TEST(BuiltinDecoding, EveryBuiltinConsumesExactlyItsOperands) {
    for (const BuiltinInfo& b : kBuiltins) {
        CodeStream c;
        c.Builtin(b.code);
        WriteLayout(c, b.args, true);
        ExpectExactDecoding(c.bytes(), true, b.name);
    }
}

} // namespace
} // namespace tarn

namespace tarn {
namespace {

// The engine runs the operands a row names, written as the decoding tests
// write them, between declarations of the DOUBLE array and variable they read
// and a PRINT that must still run: a row that names more or fewer operands
// than the engine reads leaves the PRINT unreached or misread.
test::RunResult RunBetween(const std::function<void(CodeStream&)>& body) {
    iw::ImageWriter w;
    CodeStream& m = w.Main();
    m.Sub(kSubDim);  // DOUBLE()#0 (3, 3)
    m.U8(0);
    m.U8(kDimArray);
    for (int i = 0; i < 2; ++i) {
        m.LitNumber(3);
        m.End();
        m.U8(0);
        m.U8(i == 0 ? 1 : kEnd);
    }
    m.U8(kDouble);
    m.U16(0);
    m.Sub(kSubDim);  // DOUBLE#0
    m.U8(0);
    m.U8(kDimScalar);
    m.U8(kDouble);
    m.U16(0);
    body(m);
    m.Sub(kSubPrint);
    m.LitString("next");
    m.End();
    m.U8(0);
    std::string error;
    std::vector<uint8_t> image = w.Finish(&error);
    EXPECT_TRUE(error.empty()) << error;
    return test::RunImage(image);
}

bool EndsWithNext(const std::string& out) { return out.size() >= 5 && out.compare(out.size() - 5, 5, "next\n") == 0; }

TEST(BuiltinDecoding, TheEngineReadsTheOperandsEveryRowNames) {
    // Functions that wait for input, show dialogs, start processes or read
    // raw memory are left out; their operands are decoded above.
    const std::set<uint8_t> skipped = {kFnInkey, kFnStdinLine, kFnStdinRead, kFnMessageBox, kFnMessageDialog,
                                       kFnSpawn, kFnReadData, kFnStrAt, kFnMemEqual, kFnCallbackAddr,
                                       kFnPortIn, kFnPortInW, kFnLibHandle, kFnFixedLen, kFnVarKind};
    for (const BuiltinInfo& b : kBuiltins) {
        if (skipped.count(b.code)) continue;
        test::RunResult r = RunBetween([&](CodeStream& m) {
            m.Sub(kSubPrint);
            m.Builtin(b.code);
            for (std::string_view w : LayoutWords(b.args)) {
                if (w[0] == 'S') {  // a text argument
                    m.LitString("1");
                    m.End();
                } else if (w[0] == 'N' || w[0] == 'X') {
                    m.LitNumber(1);
                    m.End();
                } else {
                    Write(m, ArgumentFormOfWord(w), true);
                }
            }
            m.End();
            m.U8(0);
        });
        EXPECT_TRUE(EndsWithNext(r.out)) << b.name << ": " << r.out << r.err;
    }
}

TEST(SubOpcodeDecoding, TheEngineReadsTheOperandsOfEveryStatementItCanRunHere) {
    // Statements that touch the file system, processes, windows, the
    // printer, native libraries, ports or raw memory, end the program or
    // jump out of the way are left out; their operands are decoded above.
    const std::set<uint8_t> run = {kSubDim, kSubPrint, kSubJumpIfFalse, kSubJump, kSubColor, kSubLocate,
                                   kSubCls, kSubSelect, kSubEndSelect, kSubRandomize, kSubConsoleTitle,
                                   kSubCopyPage, kSubPokeScreen, kSubSetScratch1, kSubSetScratch2,
                                   kSubPrintPage, kSubPokePage, kSubRedim, kSubRestore, kSubStdout,
                                   kSubSetArg, kSubSort, kSubFillArray, kSubRawKeys};
    for (const StatementInfo& s : kSubOpcodes) {
        if (!run.count(s.code)) continue;
        test::RunResult r = RunBetween([&](CodeStream& m) {
            m.Sub(s.code);
            WriteLayout(m, s.layout, false);
        });
        EXPECT_TRUE(EndsWithNext(r.out)) << s.name << ": " << r.out << r.err;
    }
    // CASE reads its items and its distance inside a selection.
    test::RunResult r = RunBetween([&](CodeStream& m) {
        m.Sub(kSubSelect);
        m.U8(0);
        Value(m);
        m.Sub(kSubCase);
        Write(m, Form::CaseItems, false);
        m.I32(0);
        m.Sub(kSubEndSelect);
    });
    EXPECT_TRUE(EndsWithNext(r.out)) << "CASE: " << r.out << r.err;
}

TEST(OpcodeDecoding, TheEngineReadsTheOperandsOfTheStoresAndRecordStatements) {
    for (uint8_t op : {kOpAssign, kOpAssignElement, kOpSetResult, kOpAssignField}) {
        const StatementInfo& s = *FindOpcode(op);
        test::RunResult r = RunBetween([&](CodeStream& m) {
            m.Op(s.code);
            WriteLayout(m, s.layout, false);
        });
        EXPECT_TRUE(EndsWithNext(r.out)) << s.name << ": " << r.out << r.err;
    }
}

} // namespace
} // namespace tarn

namespace tarn {
namespace {

// A type, kind or first byte a statement or token does not handle ends it
// after the bytes read so far; the decoder ends it at the same byte as the
// engine, which then reads what follows as the next statement or token.
TEST(CodeTables, ItemsEndWhereTheEngineEndsThem) {
    struct Case {
        const char* what;
        std::vector<uint8_t> item;  // a statement, or the tokens of a PRINT after LIT 5
        bool token;
    } cases[] = {
        {"ASSIGN of type 12", {kOpAssign, 12, 0, 0}, false},
        {"ASSIGNLOCAL of a VARIANT", {kOpAssignLocal, kVariant, 0, 0}, false},
        {"ASSIGNELEMENT of type 12", {kOpAssignElement, 12, 0, 0}, false},
        {"ASSIGNFIELD with first byte 5", {kOpAssignField, 5}, false},
        {"ASSIGNELEMENTFIELD with first byte 5", {kOpAssignElementField, 5}, false},
        {"ELEM of type 12", {kTokElem, 12, 0, 0}, true},
        {"CALLFN of result type BYTE", {kTokCallFn, kByte}, true},
        {"FIELD without its marker", {kTokField, 0, 0, 7}, true},
        {"BUILTIN 62 (no function)", {kTokBuiltin, 62}, true},
        {"LIT of type 12", {kTokLit, 12}, true},
    };
    for (const Case& c : cases) {
        Decoded d;
        const CodeSpan span{c.item.data(), 0, c.item.size()};
        ASSERT_TRUE(c.token ? DecodeToken(span, 0, &d) : DecodeStatement(span, 0, &d)) << c.what << ": " << d.error;
        EXPECT_EQ(d.end, c.item.size()) << c.what;
        test::RunResult r = RunBetween([&](CodeStream& m) {
            if (c.token) {
                m.Sub(kSubPrint);
                m.LitNumber(5);
                m.Bytes(c.item);
                m.End();
                m.U8(0);
            } else {
                m.Bytes(c.item);
            }
        });
        EXPECT_EQ(r.out, c.token ? "5\nnext\n" : "next\n") << c.what << ": " << r.err;
    }
}

} // namespace
} // namespace tarn

namespace tarn {
namespace {

// Call arguments, parameter reads and parameter stores, run by the engine
// inside a procedure called with a number, a VARIANT element and a DOUBLE
// array: every operand the rows name must be read, so the PRINT after them
// in the body still runs.
TEST(CodeTables, TheEngineReadsCallArgumentsAndParameterOperandsAsTheRowsName) {
    struct Case {
        const char* what;
        std::function<void(CodeStream&)> body;
    } cases[] = {
        {"PARAM of a number, a VARIANT and an array element",
         [](CodeStream& b) {
             b.Sub(kSubPrint);
             for (uint8_t kind : {uint8_t(kDouble), uint8_t(kVariant), uint8_t(kArrayKindBase + kDouble)}) {
                 b.U8(kTokParam);
                 b.U8(kind);
                 b.U8(kind == kDouble ? 0 : kind == kVariant ? 1 : 2);
                 if (kind > kVariant) Subscripts(b);
             }
             b.U8(kTokAdd);
             b.U8(kTokAdd);
             b.End();
             b.U8(0);
         }},
        {"ASSIGNPARAM of a number, a VARIANT and an array element",
         [](CodeStream& b) {
             for (uint8_t kind : {uint8_t(kDouble), uint8_t(kVariant), uint8_t(kArrayKindBase + kDouble)}) {
                 b.Op(kOpAssignParam);
                 b.U8(kind);
                 b.U8(kind == kDouble ? 0 : kind == kVariant ? 1 : 2);
                 if (kind > kVariant) Subscripts(b);
                 Value(b);
             }
         }},
    };
    for (const Case& c : cases) {
        iw::ImageWriter w;
        iw::ProcId proc = w.DeclareProc();
        CodeStream& body = w.BeginProc(proc);
        c.body(body);
        body.Sub(kSubPrint);
        body.LitString("next");
        body.End();
        body.U8(0);
        body.Op(kOpEndProc);
        CodeStream& m = w.Main();
        m.Sub(kSubDim);  // DOUBLE()#0 (3, 3)
        m.U8(0);
        m.U8(kDimArray);
        for (int i = 0; i < 2; ++i) {
            m.LitNumber(3);
            m.End();
            m.U8(0);
            m.U8(i == 0 ? 1 : kEnd);
        }
        m.U8(kDouble);
        m.U16(0);
        m.Sub(kSubDim);  // VARIANT()#0 (3)
        m.U8(0);
        m.U8(kDimArray);
        m.LitNumber(3);
        m.End();
        m.U8(0);
        m.U8(kEnd);
        m.U8(kVariant);
        m.U16(0);
        m.Sub(kSubCall);
        m.U8(3);
        m.Addr32(proc);
        m.U8(kDouble);  // a value
        Value(m);
        m.U8(kVariant);  // a VARIANT element
        m.U16(0);
        m.U8(kRefArrayElement);
        m.U8(1);
        m.LitNumber(1);
        m.End();
        m.U8(kArrayKindBase + kDouble);  // a whole DOUBLE array
        m.U16(0);
        std::string error;
        std::vector<uint8_t> image = w.Finish(&error);
        ASSERT_TRUE(error.empty()) << error;
        uint32_t at = 0;
        EXPECT_TRUE(CheckStreams(image.data(), image.size(), &at, &error)) << c.what << ": " << error << " at " << at;
        test::RunResult r = test::RunImage(image);
        EXPECT_EQ(r.out, c.what[0] == 'P' ? "0\nnext\n" : "next\n") << c.what << ": " << r.err << iw::Disassemble(image).listing;
    }
}

} // namespace
} // namespace tarn
