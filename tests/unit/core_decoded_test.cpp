// Statements are decoded where the executor arrives: jump targets inside
// other statements' bytes, code that is only reached late, and malformed
// code that must fail when it is reached and not before.
#include "engine/codes/builtins.h"
#include "engine/codes/classes.h"
#include "engine/codes/format.h"
#include "engine/codes/opcodes.h"
#include "engine/codes/tokens.h"
#include "engine/codes/types.h"
#include "engine/expressions/numbers.h"
#include "engine/image.h"
#include "support/run_image.h"
#include "tools/imagewriter/imagewriter.h"

#include <gtest/gtest.h>

namespace tarn {
namespace {

using iw::CodeStream;
using iw::ImageWriter;

std::vector<uint8_t> Build(ImageWriter& w) {
    std::string error;
    auto image = w.Finish(&error);
    EXPECT_TRUE(error.empty()) << error;
    return image;
}

void Print(CodeStream& m, const std::string& text) {
    m.Sub(kSubPrint);
    m.LitString(text);
    m.End();
    m.U8(1);
}

// The image offset of a main-stream offset.
int32_t MainOffset(const std::vector<uint8_t>& image, size_t inMain) {
    Runtime rt;
    rt.SetImage(image);
    WalkBlocks(rt);
    return rt.mainStart + int32_t(inMain);
}

// DIM of the global DOUBLE 0, d below.
void DeclareCounter(CodeStream& m) {
    m.Sub(kSubDim);
    m.U8(0);
    m.U8(1);
    m.U8(kDouble);
    m.I16(0);
}

// d = d + 1.
void Count(CodeStream& m) {
    m.Op(kOpAssign);
    m.U8(kDouble);
    m.I16(0);
    m.Var(kDouble, 0);
    m.LitTyped(kByte, 1);
    m.U8(kTokAdd);
    m.End();
}

// DIM of the LONG array 0 with `count` dimensions of 0 TO 2.
void DimOfDimensions(CodeStream& m, int count) {
    m.Sub(kSubDim);
    m.U8(0);
    m.U8(kDimArray);
    for (int k = 0; k < count; ++k) {
        m.LitTyped(kByte, 2);
        m.End();
        m.U8(kDimUpperOnly);
        m.U8(k + 1 < count ? 1 : kEnd);
    }
    m.U8(kLong);
    m.I16(0);
}

TEST(DecodedCode, AJumpIntoAStatementsBytesRunsWhatItFindsThere) {
    // The text of a PRINT holds a statement of its own: the outer PRINT runs
    // first, then a jump lands on the inner one, which counts and prints.
    CodeStream inner;
    Count(inner);
    Print(inner, "inner");
    inner.Sub(kSubEnd);
    const std::string innerBytes(inner.bytes().begin(), inner.bytes().end());

    ImageWriter w;
    CodeStream& m = w.Main();
    DeclareCounter(m);
    iw::Label loop = m.NewLabel(), again = m.NewLabel();
    m.Bind(loop);
    const size_t outer = m.size();
    Print(m, innerBytes);
    // Twice through the outer PRINT, then into its bytes.
    m.Sub(kSubJumpIfFalse);
    m.Var(kDouble, 0);
    m.End();
    m.Off32(again);
    // PRINT (two bytes), the LIT token, its type and length: the text
    // starts 6 bytes in; the distance counts from after the jump.
    const int32_t into = int32_t(outer + 6) - int32_t(m.size() + 6);
    m.Sub(kSubJump);
    m.I32(into);
    m.Bind(again);
    Count(m);
    m.Sub(kSubJump);
    m.Off32(loop);
    auto r = test::RunImage(Build(w));
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.out, innerBytes + "\n" + innerBytes + "\ninner\n");
}

// IF p < 2, on the DOUBLE parameter in `slot`, jumping to the next statement.
void JumpUnlessParam(CodeStream& m, uint8_t slot) {
    iw::Label after = m.NewLabel();
    m.Sub(kSubJumpIfFalse);
    m.U8(kTokParam);
    m.U8(kDouble);
    m.U8(slot);
    m.LitTyped(kByte, 2);
    m.U8(kTokLt);
    m.End();
    m.Off32(after);
    m.Bind(after);
}

TEST(DecodedCode, MalformedCodeFailsWhenReachedWithItsOffset) {
    struct Case {
        const char* what;
        std::function<void(CodeStream&)> bad;
        const char* message;
        int into = 0;  // where the failing statement starts, after the bad code's start
    } cases[] = {
        {"operator without operands",
         [](CodeStream& m) {
             m.Op(kOpAssign);
             m.U8(kDouble);
             m.I16(0);
             m.U8(kTokAdd);
             m.End();
         },
         "Malformed expression: + without its operands"},
        {"nine numbers on one stack",
         [](CodeStream& m) {
             m.Op(kOpAssign);
             m.U8(kDouble);
             m.I16(0);
             for (int k = 0; k < 9; ++k) m.LitTyped(kByte, k);
             m.End();
         },
         "Expression too complex"},
        {"undeclared variable",
         [](CodeStream& m) {
             m.Op(kOpAssign);
             m.U8(kLong);
             m.I16(7);
             m.LitTyped(kByte, 1);
             m.End();
         },
         "Variable 7 of type LONG is not declared"},
        {"text join without operands, after a built-in code without a row",
         [](CodeStream& m) {
             m.Sub(kSubPrint);
             m.LitString("a");
             m.Builtin(200);
             m.U8(kTokAdd);
             m.End();
             m.U8(1);
         },
         "Malformed expression: + without its operands"},
        {"nine texts on one stack",
         [](CodeStream& m) {
             m.Sub(kSubPrint);
             for (int k = 0; k < 9; ++k) m.LitString("t");
             m.End();
             m.U8(1);
         },
         "Expression too complex"},
        {"a text variable of a type that ends the token early",
         [](CodeStream& m) {
             // VAR with type 20 is read as a token of four bytes; the two
             // index bytes here are an ADD and a no-operation byte.
             m.Sub(kSubPrint);
             m.LitString("a");
             m.U8(kTokVar);
             m.U8(20);
             m.U8(kTokAdd);
             m.U8(4);
             m.U8(kTokAdd);
             m.End();
             m.U8(1);
         },
         "Malformed expression: + without its operands"},
        {"record field store of an unknown field kind",
         [](CodeStream& m) {
             m.Op(kOpAssignField);
             m.U8(kFieldStore);
             m.I16(0);
             m.U8(30);
             m.I16(0);
             m.LitTyped(kByte, 1);
             m.End();
         },
         "Invalid record field kind 30 in a field store"},
        {"field of a record that does not exist",
         [](CodeStream& m) {
             m.Op(kOpAssign);
             m.U8(kDouble);
             m.I16(0);
             m.U8(kTokField);
             m.I16(60);
             m.U8(kFieldReadMarker);
             m.U8(kLong);
             m.I16(0);
             m.End();
         },
         "Record 60 does not exist"},
        {"record copy from a parameter outside a procedure",
         [](CodeStream& m) {
             m.Op(kOpCopyRecord);
             m.I16(0);
             m.U8(kRecordSourceParameter);
             m.U8(0);
         },
         "Parameter used outside a procedure"},
        {"field store through a record parameter outside a procedure",
         [](CodeStream& m) {
             m.Op(kOpAssignParam);
             m.U8(kRecordKind);
             m.U8(0);
             m.U8(kOpAssignField);
             m.U8(kFieldStore);
             m.U8(kDouble);
             m.I16(0);
             m.LitTyped(kByte, 1);
             m.End();
         },
         "Parameter used outside a procedure"},
        // A comparison or a function result on a DOUBLE parameter has codes
        // of its own, for a slot of the procedure's own frame and for any other.
        {"comparison of a parameter of the own frame outside a procedure",
         [](CodeStream& m) { JumpUnlessParam(m, 0); }, "Parameter read outside a procedure"},
        {"comparison of a parameter beyond the own frame outside a procedure",
         [](CodeStream& m) { JumpUnlessParam(m, 20); }, "Parameter read outside a procedure"},
        {"function result set to a parameter outside a procedure",
         [](CodeStream& m) {
             m.Op(kOpSetResult);
             m.U8(kTokParam);
             m.U8(kDouble);
             m.U8(3);
             m.End();
         },
         "Parameter read outside a procedure"},
        {"field of a record parameter read outside a procedure",
         [](CodeStream& m) {
             m.Op(kOpAssign);
             m.U8(kDouble);
             m.I16(0);
             m.U8(kTokParam);
             m.U8(kRecordKind);
             m.U8(0);
             m.U8(kTokField);
             m.U8(kDouble);
             m.I16(0);
             m.End();
         },
         "Parameter read outside a procedure"},
        {"jump before the image",
         [](CodeStream& m) {
             m.Sub(kSubJumpIfFalse);
             m.LitTyped(kByte, 0);
             m.End();
             m.I32(-100000);
         },
         "Jump to offset"},
        {"GOSUB before the image",
         [](CodeStream& m) {
             m.Sub(kSubGosub);
             m.I32(-100000);
         },
         "Jump to offset"},
        {"NEXT without a loop",
         [](CodeStream& m) {
             m.Sub(kSubNext);
             m.I32(0);
         },
         "NEXT without a running FOR loop"},
        {"RETURN without GOSUB", [](CodeStream& m) { m.Sub(kSubReturn); }, "RETURN without GOSUB"},
        {"FOR over an undeclared counter",
         [](CodeStream& m) {
             m.Sub(kSubFor);
             m.U8(1);
             m.U8(kLong);
             m.I16(9);
             for (int k = 0; k < 3; ++k) {
                 m.LitTyped(kByte, 1);
                 m.End();
             }
             m.I32(0);
         },
         "Variable 9 of type LONG is not declared"},
        {"FOR whose step has an operator without operands",
         [](CodeStream& m) {
             m.Sub(kSubFor);
             m.U8(1);
             m.U8(kDouble);
             m.I16(0);
             m.LitTyped(kByte, 1);
             m.End();
             m.LitTyped(kByte, 2);
             m.End();
             m.U8(kTokAdd);
             m.End();
             m.I32(0);
         },
         "Malformed expression: + without its operands"},
        // Stores of values of any kind: the value is evaluated first, the
        // target checked after it, as for numbers.
        {"text join without operands stored to an undeclared text",
         [](CodeStream& m) {
             m.Op(kOpAssign);
             m.U8(kString);
             m.I16(7);
             m.LitString("a");
             m.U8(kTokAdd);
             m.End();
         },
         "Malformed expression: + without its operands"},
        {"text stored to an undeclared text",
         [](CodeStream& m) {
             m.Op(kOpAssign);
             m.U8(kString);
             m.I16(7);
             m.LitString("a");
             m.End();
         },
         "Variable 7 of type STRING is not declared"},
        {"length of a text stored to an undeclared LONG",
         [](CodeStream& m) {
             m.Op(kOpAssign);
             m.U8(kLong);
             m.I16(7);
             m.LitString("abc");
             m.Builtin(kFnLen);
             m.End();
         },
         "Variable 7 of type LONG is not declared"},
        {"text stored to a local outside a procedure",
         [](CodeStream& m) {
             m.Op(kOpAssignLocal);
             m.U8(kString);
             m.I16(0);
             m.LitString("a");
             m.End();
         },
         "Local variable assigned outside a procedure"},
        {"text stored through a parameter outside a procedure",
         [](CodeStream& m) {
             m.Op(kOpAssignParam);
             m.U8(kString);
             m.U8(0);
             m.LitString("a");
             m.End();
         },
         "Parameter used outside a procedure"},
        {"text stored to an element of a text array that does not exist",
         [](CodeStream& m) {
             m.Op(kOpAssignElement);
             m.U8(kString);
             m.I16(3);
             m.U8(1);
             m.LitTyped(kByte, 1);
             m.End();
             m.LitString("a");
             m.End();
         },
         "Array 3 of type STRING is not declared"},
        {"EXITPROC outside a procedure",
         [](CodeStream& m) { m.Sub(kSubExitProc); }, "EXIT from a procedure outside a procedure"},
        {"CALL outside the image, after its argument",
         [](CodeStream& m) {
             m.Sub(kSubCall);
             m.U8(1);
             m.I32(1 << 30);
             m.U8(kDouble);
             m.LitTyped(kByte, 4);
             m.End();
         },
         "Call to address 1073741824, outside the image"},
        // CALL with arguments of every kind, decoded once: a fault is
        // raised by the argument that has it, in the routine's order.
        {"CALL whose text argument joins without a second text",
         [](CodeStream& m) {
             m.Sub(kSubCall);
             m.U8(2);
             m.I32(1 << 30);
             m.U8(kString);
             m.LitString("a");
             m.End();
             m.U8(kString);
             m.LitString("b");
             m.U8(kTokAdd);
             m.End();
         },
         "Malformed expression: + without its operands"},
        {"CALL passing on a reference parameter outside a procedure",
         [](CodeStream& m) {
             m.Sub(kSubCall);
             m.U8(2);
             m.I32(1 << 30);
             m.U8(kString);
             m.LitString("a");
             m.End();
             m.U8(kArrayKindBase + kLong);
             m.I16(-1);
             m.U8(0);
         },
         "Parameter used outside a procedure"},
        {"CALL with an element of a VARIANT array never declared, its subscript a call",
         [](CodeStream& m) {
             m.Sub(kSubCall);
             m.U8(1);
             m.I32(1 << 30);
             m.U8(kVariant);
             m.I16(4);
             m.U8(kRefArrayElement);
             m.U8(1);
             m.U8(kTokCallFn);  // would run first if the array were not checked before
             m.U8(kDouble);
             m.U8(0);
             m.I32(1 << 29);
             m.End();
         },
         "Array 4 of type VARIANT"},
        {"CALL of an address outside the image, after a VARIANT and a text",
         [](CodeStream& m) {
             m.Sub(kSubCall);
             m.U8(2);
             m.I32(-5);
             m.U8(kVariant);
             m.I16(0);
             m.U8(kRefVariable);
             m.U8(kString);
             m.LitString("t");
             m.End();
         },
         "Call to address -5, outside the image"},
        {"computed CALL with a variable list whose second value is malformed",
         [](CodeStream& m) {
             m.Sub(kSubCallAddressVarArgs);
             m.U8(0);
             m.LitTyped(kByte, 1);
             m.End();
             m.U8(1);
             m.LitString("a");
             m.End();
             m.U8(1);
             m.U8(kTokAdd);
             m.End();
             m.U8(kEnd);
         },
         "Malformed expression: + without its operands"},
        {"CASE item with an operator without operands",
         [](CodeStream& m) {
             m.Sub(kSubSelect);
             m.U8(0);
             m.LitTyped(kByte, 1);
             m.End();
             m.Sub(kSubCase);
             m.U8(1);
             m.U8(kCaseEquals);
             m.U8(kTokAdd);
             m.End();
             m.I32(0);
         },
         "Malformed expression: + without its operands", 7},
        {"text SELECT whose value joins without a second text",
         [](CodeStream& m) {
             m.Sub(kSubSelect);
             m.U8(0);
             m.LitString("a");
             m.U8(kTokAdd);
             m.End();
         },
         "Malformed expression: + without its operands"},
        {"text CASE whose second item joins without a second text",
         [](CodeStream& m) {
             m.Sub(kSubSelect);
             m.U8(0);
             m.LitString("a");
             m.End();
             m.Sub(kSubCase);
             m.U8(2);
             m.U8(kCaseEquals);
             m.LitString("b");
             m.End();
             m.U8(kCaseEquals);
             m.LitString("c");
             m.U8(kTokAdd);
             m.End();
             m.I32(0);
         },
         "Malformed expression: + without its operands", 9},
        {"text CASE range whose upper bound joins without a second text",
         [](CodeStream& m) {
             m.Sub(kSubSelect);
             m.U8(0);
             m.LitString("a");
             m.End();
             m.Sub(kSubCase);
             m.U8(2);
             m.U8(kCaseRange);
             m.LitString("a");
             m.End();
             m.U8(kCaseRangeTo);
             m.LitString("c");
             m.U8(kTokAdd);
             m.End();
             m.I32(0);
         },
         "Malformed expression: + without its operands", 9},
        {"FOR whose limit joins a text without a second one",
         [](CodeStream& m) {
             m.Sub(kSubFor);
             m.U8(1);
             m.U8(kDouble);
             m.I16(0);
             m.LitTyped(kByte, 1);
             m.End();
             m.LitString("a");
             m.U8(kTokAdd);
             m.End();
             m.LitTyped(kByte, 1);
             m.End();
             m.I32(0);
         },
         "Malformed expression: + without its operands"},
        {"text field of a record that does not exist",
         [](CodeStream& m) {
             m.Sub(kSubPrint);
             m.LitString("a");
             m.U8(kTokField);
             m.I16(60);
             m.U8(kFieldReadMarker);
             m.U8(kFixedString);
             m.I16(0);
             m.U8(kTokAdd);
             m.End();
             m.U8(1);
         },
         "Record 60 does not exist"},
        {"text field of an element of a record array never declared, its subscript a call",
         [](CodeStream& m) {
             m.Sub(kSubPrint);
             m.LitString("a");
             m.U8(kTokElemField);
             m.I16(3);
             m.U8(1);
             m.U8(kTokCallFn);  // would run first if the array were not checked before
             m.U8(kDouble);
             m.U8(0);
             m.I32(1 << 30);
             m.End();
             m.U8(kFixedString);
             m.I16(0);
             m.U8(kTokAdd);
             m.End();
             m.U8(1);
         },
         "Record array 3"},
        {"text field of a record parameter read outside a procedure",
         [](CodeStream& m) {
             m.Sub(kSubPrint);
             m.LitString("a");
             m.U8(kTokParam);
             m.U8(kRecordKind);
             m.U8(0);
             m.U8(kTokField);
             m.U8(kFixedString);
             m.I16(0);
             m.U8(kTokAdd);
             m.End();
             m.U8(1);
         },
         "Parameter read outside a procedure"},
        // Object statements, decoded when first run: a fault in an operand,
        // an element subscript or an array operand is raised by that operand.
        {"object statement whose value is malformed",
         [](CodeStream& m) {
             m.Op(kOpObject);
             m.U8(kClsMemoryStream);
             m.I16(0);
             m.U8(8);  // Position
             m.U8(kTokAdd);
             m.End();
         },
         "Malformed expression: + without its operands"},
        {"object-array element whose subscript is malformed",
         [](CodeStream& m) {
             m.Op(kOpObjectElement);
             m.U8(kClsStringList);
             m.I16(0);
             m.U8(1);
             m.U8(kTokAdd);
             m.End();
             m.U8(0);
         },
         "Malformed expression: + without its operands"},
        {"stream transfer into an undeclared array, after a good value",
         [](CodeStream& m) {
             m.Op(kOpObject);
             m.U8(kClsMemoryStream);
             m.I16(0);
             m.U8(8);  // Position = 0: runs on no object
             m.LitTyped(kByte, 0);
             m.End();
             m.Op(kOpObject);
             m.U8(kClsMemoryStream);
             m.I16(0);
             m.U8(21);  // ReadArray a(1), 1 with BYTE array 9 undeclared
             m.U8(kRefArrayElement);
             m.U8(kByte);
             m.I16(9);
             m.U8(1);
             m.LitTyped(kByte, 1);
             m.End();
             m.LitTyped(kByte, 1);
             m.End();
         },
         "Array 9 of type BYTE is not declared", 9},
        {"property read whose argument is malformed",
         [](CodeStream& m) {
             m.Sub(kSubPrint);
             m.U8(kTokProp);
             m.U8(kClsMemoryStream);
             m.I16(0);
             m.U8(3);  // ReadString(count)
             m.U8(kTokAdd);
             m.End();
             m.End();
             m.U8(1);
         },
         "Malformed expression: + without its operands"},
        {"object-array element read whose subscript is malformed",
         [](CodeStream& m) {
             m.Sub(kSubPrint);
             m.U8(kTokObjRef);
             m.U8(kClsStringList);
             m.I16(0);
             m.U8(1);
             m.U8(kTokAdd);
             m.End();
             m.U8(0);  // Count
             m.End();
             m.U8(1);
         },
         "Malformed expression: + without its operands"},
        {"SELECT of a level out of range",
         [](CodeStream& m) {
             m.Sub(kSubSelect);
             m.U8(11);  // levels 0 to 10 are kept
             m.LitTyped(kByte, 1);
             m.End();
         },
         "SELECT nested deeper than 10 levels"},
        {"SELECT of a level out of range, checked before its malformed value",
         [](CodeStream& m) {
             m.Sub(kSubSelect);
             m.U8(200);
             m.U8(kTokAdd);
             m.End();
         },
         "SELECT nested deeper than 10 levels"},
        {"JUMP to before the image",
         [](CodeStream& m) {
             m.Sub(kSubJump);
             m.I32(-100000);
         },
         "Jump to offset -"},
        {"GOSUB to before the image",
         [](CodeStream& m) {
             m.Sub(kSubGosub);
             m.I32(-100000);
         },
         "Jump to offset -"},
        {"text IF jumping to before the image",
         [](CodeStream& m) {
             m.Sub(kSubJumpIfFalse);
             m.LitString("a");
             m.LitString("b");
             m.U8(kTokEq);
             m.End();
             m.I32(-100000);
         },
         "Jump to offset -"},
        {"CASE not matched jumping to before the image",
         [](CodeStream& m) {
             m.Sub(kSubSelect);
             m.U8(0);
             m.LitTyped(kByte, 1);
             m.End();
             m.Sub(kSubCase);
             m.U8(1);
             m.U8(kCaseEquals);
             m.LitTyped(kByte, 2);
             m.End();
             m.I32(-100000);
         },
         "Jump to offset -", 7},
        {"NEXT of a loop going on, jumping to before the image",
         [](CodeStream& m) {
             m.Sub(kSubFor);
             m.U8(kForGlobal);
             m.U8(kDouble);
             m.I16(0);
             m.LitTyped(kByte, 1);
             m.End();
             m.LitTyped(kByte, 2);
             m.End();
             m.LitTyped(kByte, 1);
             m.End();
             m.I32(0);
             m.Sub(kSubNext);
             m.I32(-100000);
         },
         "Jump to offset -", 22},
        {"FOR on a text counter type, whose NEXT ends the loop",
         [](CodeStream& m) {
             m.Sub(kSubFor);
             m.U8(kForGlobal);
             m.U8(kString);
             m.I16(0);
             m.LitTyped(kByte, 1);
             m.End();
             m.LitTyped(kByte, 2);
             m.End();
             m.LitTyped(kByte, 1);
             m.End();
             m.I32(0);
             m.Sub(kSubNext);
             m.I32(-100000);
             m.Sub(kSubNext);  // no loop runs any more
             m.I32(0);
         },
         "NEXT without a running FOR loop", 28},
        {"LOCATE whose row is malformed",
         [](CodeStream& m) {
             m.Sub(kSubLocate);
             m.U8(1);
             m.U8(kTokAdd);
             m.End();
             m.End();
         },
         "Malformed expression: + without its operands"},
        {"DIM of six dimensions (decoded with its operands)",
         [](CodeStream& m) { DimOfDimensions(m, 6); },
         "More than 5 dimensions"},
        {"DIM of nine dimensions (bytes the code tables refuse)",
         [](CodeStream& m) { DimOfDimensions(m, 9); },
         "More than 5 dimensions"},
        {"SORT whose last element has too many subscripts",
         [](CodeStream& m) {
             DimOfDimensions(m, 1);
             m.Sub(kSubSort);
             m.U8(kLong);
             m.I16(0);
             m.U8(1);
             m.LitTyped(kByte, 0);
             m.End();
             m.U8(kLong);
             m.I16(0);
             m.U8(6);
             for (int k = 0; k < 6; ++k) {
                 m.LitTyped(kByte, 0);
                 m.End();
             }
             m.LitTyped(kByte, 0);
             m.End();
         },
         "More than 5 subscripts", 13},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The bad statement is reached on the third time through the loop,
        // long after the statements around it have run.
        ImageWriter w;
        CodeStream& m = w.Main();
        DeclareCounter(m);
        iw::Label loop = m.NewLabel(), skip = m.NewLabel();
        m.Bind(loop);
        Count(m);
        Print(m, "x");
        // Round again while d < 3.
        m.Sub(kSubJumpIfFalse);
        m.Var(kDouble, 0);
        m.LitTyped(kByte, 3);
        m.U8(kTokLt);
        m.End();
        m.Off32(skip);
        m.Sub(kSubJump);
        m.Off32(loop);
        m.Bind(skip);
        const size_t bad = m.size();
        c.bad(m);
        Print(m, "not reached");
        auto image = Build(w);
        auto r = test::RunImage(image);
        EXPECT_EQ(r.exitCode, 1);
        EXPECT_EQ(r.out, "x\nx\nx\n");
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
        EXPECT_NE(r.err.find("image offset " + std::to_string(MainOffset(image, bad) + c.into) + ":"), std::string::npos)
            << r.err;
    }
}

// Control statements cut short by the image's end, reached after a jump:
// the missing bytes read as zeros and nothing after them is run, as the
// statements' routines read them; what they have of their operands still
// runs (a call in a bound, a counter checked, a loop stepped).
TEST(DecodedCode, ControlStatementsCutShortByTheImagesEnd) {
    struct Case {
        const char* what;
        std::function<void(CodeStream&, iw::ProcId)> cut;
        const char* out;
        const char* message = nullptr;  // the error, at the cut statement
        int into = 0;                   // where that starts, after the cut code's start
    } cases[] = {
        {"CASE ending after its first item, which calls",
         [](CodeStream& m, iw::ProcId f) {
             m.Sub(kSubSelect);
             m.U8(0);
             m.LitTyped(kByte, 1);
             m.End();
             m.Sub(kSubCase);
             m.U8(2);
             m.U8(kCaseEquals);
             m.U8(kTokCallFn);
             m.U8(kDouble);
             m.U8(0);
             m.Addr32(f);
             m.End();
         },
         "f\n"},
        {"CASE ending inside a range, after its lower bound calls",
         [](CodeStream& m, iw::ProcId f) {
             m.Sub(kSubSelect);
             m.U8(0);
             m.LitString("a");
             m.End();
             m.Sub(kSubCase);
             m.U8(2);
             m.U8(3);
             m.U8(kTokCallFn);
             m.U8(kDouble);
             m.U8(0);
             m.Addr32(f);
             m.End();
         },
         "f\n"},
        {"FOR ending after its counter type",
         [](CodeStream& m, iw::ProcId) {
             m.Sub(kSubFor);
             m.U8(kForGlobal);
             m.U8(kLong);
         },
         "", "Variable 0 of type LONG is not declared"},
        {"FOR ending inside its limit, which calls",
         [](CodeStream& m, iw::ProcId f) {
             m.Sub(kSubFor);
             m.U8(kForGlobal);
             m.U8(kDouble);
             m.I16(0);
             m.LitTyped(kByte, 1);
             m.End();
             m.U8(kTokCallFn);
             m.U8(kDouble);
             m.U8(0);
             m.Addr32(f);
         },
         "f\n"},
        {"text IF ending inside its distance",
         [](CodeStream& m, iw::ProcId f) {
             m.Sub(kSubJumpIfFalse);
             m.U8(kTokCallFn);
             m.U8(kString);
             m.U8(0);
             m.Addr32(f);
             m.End();
             m.U8(0);
             m.U8(0);
         },
         "f\n"},
        {"NEXT ending inside its distance, its loop going on",
         [](CodeStream& m, iw::ProcId) {
             m.Sub(kSubFor);
             m.U8(kForGlobal);
             m.U8(kDouble);
             m.I16(0);
             m.LitTyped(kByte, 1);
             m.End();
             m.LitTyped(kByte, 2);
             m.End();
             m.LitTyped(kByte, 1);
             m.End();
             m.I32(0);
             Print(m, "body");
             m.Sub(kSubNext);
             m.U8(0);
         },
         "body\n"},
        {"SELECT ending after a level out of range",
         [](CodeStream& m, iw::ProcId) {
             m.Sub(kSubSelect);
             m.U8(11);
         },
         "", "SELECT nested deeper than 10 levels"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ImageWriter w;
        // f prints "f" and gives nothing.
        iw::ProcId f = w.DeclareProc();
        CodeStream& body = w.BeginProc(f);
        Print(body, "f");
        body.Op(kOpEndProc);
        CodeStream& m = w.Main();
        DeclareCounter(m);
        iw::Label loop = m.NewLabel(), skip = m.NewLabel();
        m.Bind(loop);
        Count(m);
        Print(m, "x");
        m.Sub(kSubJumpIfFalse);
        m.Var(kDouble, 0);
        m.LitTyped(kByte, 3);
        m.U8(kTokLt);
        m.End();
        m.Off32(skip);
        m.Sub(kSubJump);
        m.Off32(loop);
        m.Bind(skip);
        const size_t cut = m.size();
        c.cut(m, f);
        auto image = Build(w);
        ASSERT_EQ(image.size(), size_t(MainOffset(image, m.size())));  // the cut code ends the image
        auto r = test::RunImage(image);
        EXPECT_EQ(r.out, std::string("x\nx\nx\n") + c.out);
        if (c.message == nullptr) {
            EXPECT_EQ(r.exitCode, 0) << r.err;
            continue;
        }
        EXPECT_EQ(r.exitCode, 1);
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
        EXPECT_NE(r.err.find("image offset " + std::to_string(MainOffset(image, cut) + c.into) + ":"), std::string::npos)
            << r.err;
    }
}

// A CASE item whose evaluation stops reading elsewhere than the end the
// table decoder finds: a function call followed by a block, in which an
// end byte closes the item early for the decoder. The rest of the CASE is
// read from where the evaluation stopped, as the walk reads it.
TEST(DecodedCode, CaseItemEndingAfterACallsBlock) {
    ImageWriter w;
    iw::ProcId f = w.DeclareProc();
    CodeStream& body = w.BeginProc(f);
    body.Op(kOpSetResult);
    body.LitString("y");
    body.End();
    body.Op(kOpEndProc);
    CodeStream& m = w.Main();
    for (int round = 0; round < 3; ++round) {
        m.Sub(kSubSelect);
        m.U8(0);
        m.LitString(round == 0 ? "y" : round == 1 ? "z" : "q");
        m.End();
        m.Sub(kSubCase);
        m.U8(2);
        m.U8(kCaseEquals);
        m.U8(kTokCallFn);
        m.U8(kString);
        m.U8(0);
        m.Addr32(f);
        m.U8(kCallContinuation);
        m.Op(kOpSetResult);  // the block: a result of nothing
        m.End();
        m.Op(kOpEndBlock);
        m.End();             // the item's own end
        m.U8(kCaseEquals);
        m.LitString("z");
        m.End();
        iw::Label next = m.NewLabel();
        m.Off32(next);
        Print(m, "matched");
        m.Bind(next);
    }
    Print(m, "end");
    auto r = test::RunImage(Build(w));
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.out, "matched\nmatched\nend\n");
}

// The same for the lower bound of a range: its upper bound is evaluated
// from where the lower one's evaluation stopped, and decides the match.
TEST(DecodedCode, CaseRangeEndingAfterACallsBlock) {
    ImageWriter w;
    iw::ProcId f = w.DeclareProc();
    CodeStream& body = w.BeginProc(f);
    body.Op(kOpSetResult);
    body.LitString("b");
    body.End();
    body.Op(kOpEndProc);
    CodeStream& m = w.Main();
    for (const char* selected : {"b", "c", "d", "a"}) {
        m.Sub(kSubSelect);
        m.U8(0);
        m.LitString(selected);
        m.End();
        m.Sub(kSubCase);
        m.U8(2);
        m.U8(3);  // a range: "b" TO "c"
        m.U8(kTokCallFn);
        m.U8(kString);
        m.U8(0);
        m.Addr32(f);
        m.U8(kCallContinuation);
        m.Op(kOpSetResult);  // the block: a result of nothing
        m.End();
        m.Op(kOpEndBlock);
        m.End();  // the lower bound's own end
        m.U8(0);
        m.LitString("c");
        m.End();
        iw::Label next = m.NewLabel();
        m.Off32(next);
        Print(m, std::string("in ") + selected);
        m.Bind(next);
    }
    Print(m, "end");
    auto r = test::RunImage(Build(w));
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.out, "in b\nin c\nend\n");
}

// The same for the value of an IF on texts: the comparison and the jump
// distance are read from where the call's block ended.
TEST(DecodedCode, IfValueEndingAfterACallsBlock) {
    ImageWriter w;
    iw::ProcId f = w.DeclareProc();
    CodeStream& body = w.BeginProc(f);
    body.Op(kOpSetResult);
    body.LitString("b");
    body.End();
    body.Op(kOpEndProc);
    CodeStream& m = w.Main();
    for (const char* compared : {"b", "c", "b"}) {
        m.Sub(kSubJumpIfFalse);
        m.U8(kTokCallFn);
        m.U8(kString);
        m.U8(0);
        m.Addr32(f);
        m.U8(kCallContinuation);
        m.Op(kOpSetResult);  // the block: a result of nothing
        m.End();
        m.Op(kOpEndBlock);
        m.LitString(compared);
        m.U8(kTokEq);
        m.End();
        iw::Label next = m.NewLabel();
        m.Off32(next);
        Print(m, std::string("is ") + compared);
        m.Bind(next);
    }
    Print(m, "end");
    auto r = test::RunImage(Build(w));
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.out, "is b\nis b\nend\n");
}

// A keyword statement's first operand whose evaluation stops reading
// elsewhere than the end the table decoder finds (a function call followed
// by a block with an end byte of its own): the operands after it are read
// from where the evaluation stopped, as the walk reads them. PRINTPAGE to
// page 0 writes its item as PRINT does.
TEST(DecodedCode, KeywordOperandEndingAfterACallsBlock) {
    ImageWriter w;
    iw::ProcId f = w.DeclareProc();
    CodeStream& body = w.BeginProc(f);
    body.Op(kOpSetResult);
    body.LitTyped(kByte, 0);
    body.End();
    body.Op(kOpEndProc);
    CodeStream& m = w.Main();
    DeclareCounter(m);
    iw::Label loop = m.NewLabel(), done = m.NewLabel();
    m.Bind(loop);
    Count(m);
    m.Sub(kSubPrintPage);
    m.U8(kTokCallFn);
    m.U8(kDouble);
    m.U8(0);
    m.Addr32(f);
    m.U8(kCallContinuation);
    m.Op(kOpSetResult);  // the block: a result of nothing
    m.End();
    m.Op(kOpEndBlock);
    m.End();  // the page's own end
    m.Var(kDouble, 0);
    m.End();
    m.U8(1);
    m.Sub(kSubJumpIfFalse);
    m.Var(kDouble, 0);
    m.LitTyped(kByte, 3);
    m.U8(kTokLt);
    m.End();
    m.Off32(done);
    m.Sub(kSubJump);
    m.Off32(loop);
    m.Bind(done);
    Print(m, "end");
    auto r = test::RunImage(Build(w));
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.out, "1\n2\n3\nend\n");
}

// Stores whose value's evaluation stops reading elsewhere than the end the
// table decoder finds (a function call followed by a block): the rest of
// the value, and the statement after it, are read from where the
// evaluation stopped. Here a text store and a LONG store of a text's
// length, both of F() & "!" with the block in between.
TEST(DecodedCode, ValueStoreEndingAfterACallsBlock) {
    ImageWriter w;
    iw::ProcId f = w.DeclareProc();
    CodeStream& fb = w.BeginProc(f);
    fb.Op(kOpSetResult);
    fb.LitString("ab");
    fb.End();
    fb.Op(kOpEndProc);
    CodeStream& m = w.Main();
    auto store = [&](uint8_t type, const char* block, bool length) {
        m.Sub(kSubDim);
        m.U8(0);
        m.U8(1);
        m.U8(type);
        m.I16(0);
        m.Op(kOpAssign);
        m.U8(type);
        m.I16(0);
        if (length) m.Builtin(kFnLen);  // of the stream that follows
        m.U8(kTokCallFn);
        m.U8(kString);
        m.U8(0);
        m.Addr32(f);
        m.U8(kCallContinuation);
        Print(m, block);
        m.Op(kOpSetResult);  // and a result of nothing
        m.End();
        m.Op(kOpEndBlock);
        m.LitString("!");
        m.U8(kTokAdd);
        m.End();
        if (length) m.End();
    };
    store(kString, "block 1", false);
    store(kLong, "block 2", true);
    m.Sub(kSubPrint);
    m.Var(kString, 0);
    m.End();
    m.U8(1);
    m.Sub(kSubPrint);
    m.Var(kLong, 0);
    m.End();
    m.U8(1);
    auto r = test::RunImage(Build(w));
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.out, "block 1\nblock 2\nab!\n3\n");
}

// In the sandbox a refused statement stops before any of its operands
// runs, decoded or not: the function in MKDIR's operand never prints.
TEST(DecodedCode, SandboxRefusesAKeywordStatementBeforeItsOperands) {
    ImageWriter w;
    iw::ProcId f = w.DeclareProc();
    CodeStream& body = w.BeginProc(f);
    Print(body, "operand ran");
    body.Op(kOpSetResult);
    body.LitString("dir");
    body.End();
    body.Op(kOpEndProc);
    CodeStream& m = w.Main();
    Print(m, "before");
    m.Sub(kSubMkdir);
    m.U8(kTokCallFn);
    m.U8(kString);
    m.U8(0);
    m.Addr32(f);
    m.End();
    Print(m, "not reached");
    auto r = test::RunImage(Build(w), {}, [](Runtime& rt) { rt.sandbox = true; });
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.out, "before\n");
    EXPECT_NE(r.err.find("MKDIR"), std::string::npos) << r.err;
}

// A CALL whose first text argument is a function call followed by a block,
// in which an end byte closes the argument early for the table decoder:
// the rest of the call is read from where the evaluation stopped, as the
// walk reads it, and the statement after the call follows from there.
TEST(DecodedCode, CallArgumentEndingAfterACallsBlock) {
    ImageWriter w;
    iw::ProcId f = w.DeclareProc();
    CodeStream& body = w.BeginProc(f);
    body.Op(kOpSetResult);
    body.LitString("y");
    body.End();
    body.Op(kOpEndProc);
    iw::ProcId show = w.DeclareProc();
    CodeStream& s = w.BeginProc(show);
    for (int slot = 0; slot < 2; ++slot) {
        s.Sub(kSubPrint);
        s.U8(kTokParam);
        s.U8(kString);
        s.U8(uint8_t(slot));
        s.End();
        s.U8(1);
    }
    s.Op(kOpEndProc);
    CodeStream& m = w.Main();
    for (int round = 0; round < 3; ++round) {
        m.Sub(kSubCall);
        m.U8(2);
        m.Addr32(show);
        m.U8(kString);
        m.U8(kTokCallFn);
        m.U8(kString);
        m.U8(0);
        m.Addr32(f);
        m.U8(kCallContinuation);
        m.Op(kOpSetResult);  // the block: a result of nothing
        m.End();
        m.Op(kOpEndBlock);
        m.End();  // the argument's own end
        m.U8(kString);
        m.LitString(round == 0 ? "a" : round == 1 ? "b" : "c");
        m.End();
    }
    Print(m, "end");
    auto r = test::RunImage(Build(w));
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.out, "y\na\ny\nb\ny\nc\nend\n");
}

// DATA items the compiler does not write: an expression item (any stream,
// here a text join) and a text whose length runs past the image's end,
// which takes the bytes up to the end; a READ after it is past the items.
TEST(DecodedCode, DataItemsOfEveryForm) {
    ImageWriter w;
    CodeStream& data = w.Data();
    data.U8(kDataText + 1);  // an expression item
    data.LitString("ab");
    data.LitString("c");
    data.U8(kTokAdd);
    data.End();
    data.U8(kDataText);
    data.U16(0xFFFF);
    data.U8('z');
    CodeStream& m = w.Main();
    m.Sub(kSubDim);
    m.U8(0);
    m.U8(1);
    m.U8(kString);
    m.I16(0);
    for (int k = 0; k < 3; ++k) {
        m.Op(kOpAssign);
        m.U8(kString);
        m.I16(0);
        m.Builtin(kFnReadData);
        m.End();
        m.Sub(kSubPrint);
        m.Var(kString, 0);
        m.End();
        m.U8(1);
    }
    auto image = Build(w);
    Runtime rt;
    rt.SetImage(image);
    WalkBlocks(rt);
    const int32_t text = rt.dataEnd - 1;  // the 'z', and every byte after it
    auto r = test::RunImage(image);
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.out, "abc\n" + std::string(image.begin() + text, image.end()) + "\n");
    EXPECT_NE(r.err.find("Out of DATA items"), std::string::npos) << r.err;
}

// A CASE bound that is one text literal counts its evaluation as a nesting
// level, as every other bound does: with the main stream at the limit, the
// numeric selection runs and the CASE fails, whether the literal is an
// item of its own or the upper bound of a range.
TEST(DecodedCode, CaseLiteralsCountANestingLevel) {
    for (bool range : {false, true}) {
        SCOPED_TRACE(range ? "range" : "item");
        ImageWriter w;
        CodeStream& m = w.Main();
        m.Sub(kSubSelect);
        m.U8(0);
        m.LitTyped(kByte, 1);
        m.End();
        const size_t at = m.size();
        m.Sub(kSubCase);
        m.U8(range ? 2 : 1);
        m.U8(range ? kCaseRange : kCaseEquals);
        if (range) {
            m.LitTyped(kByte, 0);
            m.End();
            m.U8(kCaseRangeTo);
        }
        m.LitString("a");
        m.End();
        iw::Label next = m.NewLabel();
        m.Off32(next);
        m.Bind(next);
        Print(m, "not reached");
        auto image = Build(w);
        auto r = test::RunImage(image, {}, [](Runtime& rt) { rt.maxNesting = 1; });
        EXPECT_EQ(r.exitCode, 1);
        EXPECT_EQ(r.out, "");
        EXPECT_NE(r.err.find("Nesting too deep"), std::string::npos) << r.err;
        EXPECT_NE(r.err.find("image offset " + std::to_string(MainOffset(image, at)) + ":"), std::string::npos)
            << r.err;
    }
}

// The same for a FOR whose start is such a call: the limit, the step and
// the distance are read from where the start's evaluation stopped.
TEST(DecodedCode, ForStartEndingAfterACallsBlock) {
    ImageWriter w;
    iw::ProcId f = w.DeclareProc();
    CodeStream& body = w.BeginProc(f);
    body.Op(kOpSetResult);
    body.LitTyped(kByte, 1);
    body.End();
    body.Op(kOpEndProc);
    CodeStream& m = w.Main();
    DeclareCounter(m);
    iw::Label loop = m.NewLabel(), done = m.NewLabel();
    m.Sub(kSubFor);
    m.U8(1);
    m.U8(kDouble);
    m.I16(0);
    m.U8(kTokCallFn);
    m.U8(kDouble);
    m.U8(0);
    m.Addr32(f);
    m.U8(kCallContinuation);
    m.Op(kOpSetResult);  // the block: a result of nothing
    m.End();
    m.Op(kOpEndBlock);
    m.End();  // the start's own end
    m.LitTyped(kByte, 3);
    m.End();
    m.LitTyped(kByte, 1);
    m.End();
    m.Off32(done);
    m.Bind(loop);
    Print(m, "i");
    m.Sub(kSubNext);
    m.Off32(loop);
    m.Bind(done);
    Print(m, "end");
    auto r = test::RunImage(Build(w));
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.out, "i\ni\ni\nend\n");
}

// The numeric decoder over hand-made streams: the operands it takes from
// each token's bytes, and the streams it leaves to the evaluator.
TEST(DecodedCode, NumericStreamsFromTheirTokenBytes) {
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        bool decodes;
        std::vector<uint8_t> codes;  // the operations, kNEnd left out
        int32_t a = 0, b = 0;        // of the last operation
        double value = 0;            // of the first operation
    };
    const uint8_t kDoubleGlobal = uint8_t(kNGlobal + kDouble - kByte);
    const std::vector<Case> cases = {
        {"global index read signed", {kTokVar, kDouble, 0xFF, 0xFF, kTokEnd}, true, {kDoubleGlobal}, -1},
        {"short literal", {kTokLit, kShort, 0xFE, 0xFF, kTokEnd}, true, {kNLiteral}, 0, 0, -2},
        {"word literal", {kTokLit, kWord, 0xFF, 0xFF, kTokEnd}, true, {kNLiteral}, 0, 0, 65535},
        {"single literal", {kTokLit, kSingle, 0x00, 0x00, 0xC0, 0x3F, kTokEnd}, true, {kNLiteral}, 0, 0, 1.5},
        {"element with a literal subscript",
         {kTokElem, kLong, 3, 0, 1, kTokLit, kByte, 2, kTokEnd, kTokEnd}, true,
         {kNLiteral, uint8_t(kNElement + kLong - kByte)}, 3, 0, 2},
        {"call with no arguments", {kTokCallFn, kDouble, 0, 100, 0, 0, 0, kTokEnd}, true, {kNCall}, 100, 7},
        {"call with one argument",
         {kTokCallFn, kDouble, 1, 100, 0, 0, 0, kInteger, kTokLit, kByte, 4, kTokEnd, kTokEnd}, true,
         {kNLiteral, kNArgumentCall}, 100, 12, 4},
        {"field of a record", {kTokField, 5, 0, kFieldReadMarker, kLong, 2, 0, kTokEnd}, true, {kNField}, 5, 2},
        {"text variable", {kTokVar, kString, 0, 0, kTokEnd}, false, {}},
        {"double literal cut short", {kTokLit, kDouble, 0, 0, 0}, false, {}},
        {"element with no subscripts", {kTokElem, kLong, 3, 0, 0, kTokLit, kByte, 2, kTokEnd, kTokEnd}, false, {}},
        {"call followed by its block", {kTokCallFn, kDouble, 0, 100, 0, 0, 0, kCallContinuation, kTokEnd}, false, {}},
        {"call with a reference argument",
         {kTokCallFn, kDouble, 1, 100, 0, 0, 0, kVariant, 0, 0, 1, kTokEnd}, false, {}},
        {"field without its read marker", {kTokField, 5, 0, 2, kLong, 2, 0, kTokEnd}, false, {}},
        {"a byte that is no token", {4, kTokLit, kByte, 1, kTokEnd}, false, {}},
        {"nothing on the stack", {kTokEnd}, false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        NExpr e;
        int32_t end = -1;
        const bool ok = DecodeNumbers(c.bytes.data(), int32_t(c.bytes.size()), 0, e, end);
        ASSERT_EQ(ok, c.decodes);
        if (!ok) continue;
        EXPECT_EQ(end, int32_t(c.bytes.size()));
        ASSERT_EQ(e.ops.size(), c.codes.size() + 1);
        for (size_t i = 0; i < c.codes.size(); ++i) EXPECT_EQ(e.ops[i].code, c.codes[i]) << i;
        EXPECT_EQ(e.ops.back().code, kNEnd);
        const NOp& last = e.ops[c.codes.size() - 1];
        EXPECT_EQ(last.a, c.a);
        EXPECT_EQ(last.b, c.b);
        EXPECT_EQ(e.ops[0].value, c.value);
    }
}

} // namespace
} // namespace tarn
