// Building images that drive objects: declarations, object statements with
// their operands, property reads inside PRINT, and running them.
#pragma once

#include "engine/codes/classes.h"
#include "engine/codes/opcodes.h"
#include "engine/codes/tokens.h"
#include "engine/codes/types.h"
#include "support/run_image.h"
#include "tools/imagewriter/imagewriter.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace tarn::objtest {

using test::RunImage;
using test::RunResult;

using iw::CodeStream;

// DIM of a scalar (form 1) of a type or class.
inline void DimObject(CodeStream& c, uint8_t cls, uint16_t number) {
    c.Sub(kSubDim);
    c.U8(0);
    c.U8(1);
    c.U8(cls);
    c.U16(number);
}

// A dimension list of upper bounds.
inline void DimensionList(CodeStream& c, const std::vector<int>& uppers) {
    for (size_t i = 0; i < uppers.size(); ++i) {
        c.LitNumber(uppers[i]);
        c.End();
        c.U8(0);                                  // upper bound only
        c.U8(i + 1 < uppers.size() ? 1 : 0x0B);  // continuation
    }
}

// DIM of an array (form 3) of a type or class.
inline void DimArray(CodeStream& c, uint8_t type, uint16_t arrayNo, const std::vector<int>& uppers) {
    c.Sub(kSubDim);
    c.U8(0);
    c.U8(3);
    DimensionList(c, uppers);
    c.U8(type);
    c.U16(arrayNo);
}

// REDIM of an array, keeping its contents.
inline void RedimArray(CodeStream& c, uint8_t type, uint16_t arrayNo, const std::vector<int>& uppers) {
    c.Sub(kSubRedim);
    c.U8(3);
    DimensionList(c, uppers);
    c.U8(1);  // keep
    c.U8(type);
    c.U16(arrayNo);
}

// OBJECTSTATEMENT header; the operands follow.
inline void Stmt(CodeStream& c, uint8_t cls, int16_t number, uint8_t code) {
    c.Op(kOpObject);
    c.U8(cls);
    c.I16(number);
    c.U8(code);
}

// OBJECTELEMENTSTATEMENT header with one subscript.
inline void ElementStmt(CodeStream& c, uint8_t cls, uint16_t arrayNo, double subscript, uint8_t code) {
    c.Op(kOpObjectElement);
    c.U8(cls);
    c.U16(arrayNo);
    c.U8(1);
    c.LitNumber(subscript);
    c.End();
    c.U8(code);
}

// One value operand.
inline void Num(CodeStream& c, double v) {
    c.LitNumber(v);
    c.End();
}
inline void Str(CodeStream& c, const std::string& s) {
    c.LitString(s);
    c.End();
}

// A PROP token (inside an expression); arguments follow.
inline void Prop(CodeStream& c, uint8_t cls, int16_t number, uint8_t code) {
    c.U8(kTokProp);
    c.U8(cls);
    c.I16(number);
    c.U8(code);
}

// PRINT of an expression written by `expr`, with a new line.
inline void Print(CodeStream& c, const std::function<void(CodeStream&)>& expr) {
    c.Sub(kSubPrint);
    expr(c);
    c.End();
    c.U8(0);
}
inline void PrintText(CodeStream& c, const std::string& s) {
    Print(c, [&](CodeStream& e) { e.LitString(s); });
}

// PRINT of a property read without arguments.
inline void PrintProp(CodeStream& c, uint8_t cls, int16_t number, uint8_t code) {
    Print(c, [&](CodeStream& e) { Prop(e, cls, number, code); });
}

// Finishes the image and runs it.
inline RunResult RunWriter(iw::ImageWriter& w, const std::function<void(Runtime&)>& prepare = nullptr) {
    std::string error;
    std::vector<uint8_t> image = w.Finish(&error);
    EXPECT_TRUE(error.empty()) << error;
    return RunImage(image, {}, prepare);
}

} // namespace tarn::objtest
