// Statement and expression bytes for engine tests that build images by hand,
// and a runner that keeps the Runtime so a test can look at the stores after
// the program ended. Kept in a namespace of its own: other test helpers use
// the same short names.
#pragma once

#include "engine/codes/opcodes.h"
#include "engine/codes/tokens.h"
#include "engine/codes/types.h"
#include "engine/run.h"
#include "engine/runtime.h"
#include "tools/imagewriter/imagewriter.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace tarn::test::statement_builder {

using Bytes = std::vector<uint8_t>;

inline Bytes Cat(std::initializer_list<Bytes> parts) {
    Bytes out;
    for (const Bytes& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}

inline Bytes U16(uint16_t v) { return {uint8_t(v), uint8_t(v >> 8)}; }
inline Bytes I32(int32_t v) {
    Bytes b(4);
    std::memcpy(b.data(), &v, 4);
    return b;
}

// ---- expression tokens (without the end byte) ----
inline Bytes Num(double v) {
    Bytes b{kTokLit, kDouble};
    b.resize(10);
    std::memcpy(b.data() + 2, &v, 8);
    return b;
}
inline Bytes Str(std::string_view s) { return Cat({{kTokLit, kString}, U16(uint16_t(s.size())), Bytes(s.begin(), s.end())}); }
inline Bytes Var(uint8_t type, uint16_t index) { return Cat({{kTokVar, type}, U16(index)}); }
inline Bytes Op(uint8_t token) { return {token}; }
inline Bytes Builtin(uint8_t code) { return {kTokBuiltin, code}; }
// A whole expression stream: tokens and the end byte.
inline Bytes E(const Bytes& tokens) { return Cat({tokens, {kTokEnd}}); }
// A subscript list of one expression per subscript.
inline Bytes Subs(std::initializer_list<Bytes> subscripts) {
    Bytes out{uint8_t(subscripts.size())};
    for (const Bytes& s : subscripts) out = Cat({out, E(s)});
    return out;
}
// A dimension list of upper bounds only (lower bound 0).
inline Bytes Dims(std::initializer_list<double> uppers) {
    Bytes out;
    size_t k = 0;
    for (double u : uppers) out = Cat({out, E(Num(u)), {0}, {uint8_t(++k == uppers.size() ? kEnd : 1)}});
    return out;
}

// ---- statements ----
inline Bytes DimScalar(uint8_t type, uint16_t index) { return Cat({{kOpKeyword, kSubDim, 0, 1, type}, U16(index)}); }
inline Bytes DimArray(uint8_t type, uint16_t arrayNo, std::initializer_list<double> uppers) {
    return Cat({{kOpKeyword, kSubDim, 0, 3}, Dims(uppers), {type}, U16(arrayNo)});
}
inline Bytes Assign(uint8_t type, uint16_t index, const Bytes& value) {
    return Cat({{kOpAssign, type}, U16(index), E(value)});
}
inline Bytes Print(const Bytes& value) { return Cat({{kOpKeyword, kSubPrint}, E(value), {1}}); }

// A program run whose Runtime stays alive for inspection.
struct Outcome {
    std::unique_ptr<Runtime> rt = std::make_unique<Runtime>();
    int exitCode = 0;
    std::string out, err;

    double Double(int index) const { return rt->globals.numbers.doubles.at(size_t(index)); }
    const std::string& Text(int index) const { return rt->globals.strings.at(size_t(index)); }
};

// Lays the image out (main stream and procedures written into w) and runs
// it; `prepare` may adjust the runtime first.
inline std::unique_ptr<Outcome> RunWriter(iw::ImageWriter& w, const std::function<void(Runtime&)>& prepare = nullptr) {
    std::string error;
    std::vector<uint8_t> image = w.Finish(&error);
    EXPECT_TRUE(error.empty()) << error;
    auto o = std::make_unique<Outcome>();
    Outcome* p = o.get();
    o->rt->host.writeOut = [p](const char* d, size_t n) { p->out.append(d, n); };
    o->rt->host.writeErr = [p](const char* d, size_t n) { p->err.append(d, n); };
    o->rt->SetImage(std::move(image));
    if (prepare) prepare(*o->rt);
    RunOptions options;
    options.args = {"/test/prog"};
    o->exitCode = RunProgram(*o->rt, options);
    return o;
}

inline std::unique_ptr<Outcome> RunMain(const Bytes& main, const std::function<void(Runtime&)>& prepare = nullptr) {
    iw::ImageWriter w;
    w.Main().Bytes(main);
    w.Main().Bytes(Bytes{2, 2, 2, 2, 2});  // bytes that are no statement: the stream ends normally
    return RunWriter(w, prepare);
}

} // namespace tarn::test::statement_builder
