// Expression streams with built-in calls, built with the image writer and
// evaluated by the engine's evaluator in a fresh Runtime.
#pragma once

#include "engine/codes/builtins.h"
#include "engine/codes/tokens.h"
#include "engine/codes/types.h"
#include "engine/errors.h"
#include "engine/expressions/evaluator.h"
#include "engine/runtime.h"
#include "tools/imagewriter/imagewriter.h"

#include <gtest/gtest.h>

#include <functional>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

namespace tarn::test {

// The tokens of an expression, without its end byte.
struct Expr {
    std::vector<uint8_t> bytes;
};

inline Expr Str(std::string_view s) {
    iw::CodeStream c;
    c.LitString(s);
    return {c.bytes()};
}

inline Expr Num(double v) {
    iw::CodeStream c;
    c.LitTyped(kDouble, v);
    return {c.bytes()};
}

inline Expr Raw(std::vector<uint8_t> bytes) { return {std::move(bytes)}; }

// Tokens one after another (operands and an operator, postfix).
inline Expr Seq(std::initializer_list<Expr> parts) {
    Expr e;
    for (const Expr& p : parts) e.bytes.insert(e.bytes.end(), p.bytes.begin(), p.bytes.end());
    return e;
}

inline Expr Op(uint8_t token) { return {{token}}; }

// BUILTIN code, then each argument as a stream of its own.
inline Expr Call(uint8_t code, std::initializer_list<Expr> args) {
    Expr e{{kTokBuiltin, code}};
    for (const Expr& a : args) {
        e.bytes.insert(e.bytes.end(), a.bytes.begin(), a.bytes.end());
        e.bytes.push_back(kTokEnd);
    }
    return e;
}

// The stream the compiler writes as the third INSTR / LASTPOS operand of the
// two-argument form: the Short literal 32.
inline Expr Dummy32() { return Raw({kTokLit, kShort, 0x20, 0x00}); }

struct Value {
    Kind kind = Kind::String;
    double number = 0;
    std::string text;
};

// Evaluates the expression as one stream and checks that the evaluator read
// it exactly to its end byte (a following guard byte stays unread).
inline Value Eval(const Expr& e, const std::function<void(Runtime&)>& prepare = nullptr) {
    std::vector<uint8_t> image = e.bytes;
    image.push_back(kTokEnd);
    const size_t end = image.size();
    image.push_back(0xEE);  // guard
    Runtime rt;
    rt.host.writeOut = [](const char*, size_t) {};
    rt.SetImage(std::move(image));
    if (prepare) prepare(rt);
    Value v;
    v.kind = Evaluate(rt, v.number, v.text);
    EXPECT_EQ(size_t(rt.pos), end) << "the stream was not read exactly to its end";
    return v;
}

inline std::string EvalText(const Expr& e, const std::function<void(Runtime&)>& prepare = nullptr) {
    Value v = Eval(e, prepare);
    EXPECT_EQ(v.kind, Kind::String);
    return v.text;
}

inline double EvalNumber(const Expr& e, const std::function<void(Runtime&)>& prepare = nullptr) {
    Value v = Eval(e, prepare);
    EXPECT_EQ(v.kind, Kind::Number);
    return v.number;
}

// The message of the RuntimeError the evaluation raises ("" and a failure
// when it raises none), and its kind.
inline std::string EvalError(const Expr& e, ErrorKind* kind = nullptr,
                             const std::function<void(Runtime&)>& prepare = nullptr) {
    try {
        Eval(e, prepare);
    } catch (const RuntimeError& err) {
        if (kind) *kind = err.kind();
        return err.what();
    }
    ADD_FAILURE() << "no error raised";
    return {};
}

} // namespace tarn::test
