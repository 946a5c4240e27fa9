// Native library calls against libc and the project's test library: argument
// and result conversion, string buffers read back through the parameter
// slots, the loaded-library list, the messages for what is missing, the
// callback entry points, and the raw-memory built-ins.
#include "engine/codes/builtins.h"
#include "engine/native/native_calls.h"
#include "engine/state/records.h"
#include "support/statement_builder.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstring>

namespace tarn::test {
namespace {

using namespace statement_builder;

// Each test assembles a program as raw statement bytes with the small helpers below, runs it
// through RunMain, or through RunWriter when it has procedures, and then inspects the exit code,
// the error text and the variables left in the runtime. The stream carries no lengths for its
// operands, so a helper that writes one byte too many or too few derails what follows it. Tests
// that need a procedure's id write into an ImageWriter stream piece by piece, because the id
// cannot be put into a plain Bytes value. Results are read by variable number, so the declarations
// must come before the assignments that use them.
const std::string kLib = TARN_NATIVE_TESTLIB;
const std::string kLibc = "libc.so.6";

// The name is written as a 16-bit byte count followed by the bytes, with no terminator, so it must
// stay below 65536 bytes or the count wraps.
Bytes Name(std::string_view s) { return Cat({U16(uint16_t(s.size())), Bytes(s.begin(), s.end())}); }
// The type byte comes before the value because it decides how the evaluated value is converted for
// the routine; E closes the expression.
Bytes Arg(uint8_t type, const Bytes& value) { return Cat({{type}, E(value)}); }
Bytes Args(std::initializer_list<Bytes> args) {
    Bytes out;
    for (const Bytes& a : args) out = Cat({out, a});
    return out;
}

// DLLFN: the push type, then library, routine, count, result type, arguments.
Bytes DllFn(uint8_t push, const std::string& lib, const std::string& routine, uint8_t count, uint8_t result,
            const Bytes& args = {}) {
    // The two types do separate work: the result type says how the routine's return value is
    // taken, the push type what it then becomes in the expression. An abs result of 70000 taken as
    // Integer and pushed as Word arrives as 70000 - 65536 = 4464.
    return Cat({{kTokDllFn, push}, Name(lib), Name(routine), {count, result}, args});
}
Bytes CallDll(const std::string& lib, const std::string& routine, uint8_t count, const Bytes& args = {}) {
    // There is no type byte after the count here, since the statement takes no result; the
    // arguments follow at once.
    return Cat({{kOpKeyword, kSubCallDll}, Name(lib), Name(routine), {count}, args});
}
Bytes CallDllFunction(const std::string& lib, const std::string& routine, uint8_t count, uint8_t result,
                      const Bytes& args = {}) {
    // The result type is still written although the statement drops the value, but there is no
    // push type as in DllFn.
    return Cat({{kOpKeyword, kSubCallDllFunction}, Name(lib), Name(routine), {count, result}, args});
}
Bytes Forget(const std::string& lib) { return Cat({{kOpKeyword, kSubForgetLibrary}, E(Str(lib))}); }
Bytes LibHandle(const std::string& lib) { return Cat({Builtin(kFnLibHandle), E(Str(lib))}); }
Bytes StrAt(const Bytes& address) { return Cat({Builtin(kFnStrAt), E(address)}); }
// The result is -1 when the first n bytes at both addresses agree and 0 when they differ.
Bytes MemEqual(const Bytes& a, const Bytes& b, double n) {
    return Cat({Builtin(kFnMemEqual), E(a), E(b), E(Num(n))});
}
// The marker selects the store: 1 is used below for a plain variable, 3 for an array element,
// which also needs its subscripts, and kTokLocal for a local of the running procedure.
Bytes AddrOf(uint8_t marker, uint16_t index, uint8_t type, const Bytes& subs = {}) {
    return Cat({Builtin(kFnAddrOf), {marker}, U16(index), {type}, subs});
}
Bytes Param(uint8_t kind, uint8_t slot) { return {kTokParam, kind, slot}; }
Bytes End() { return {kOpKeyword, kSubEnd}; }

// Declares the Double variables 0 to count - 1, the numbers under which a test reads them back
// with o->Double.
Bytes Doubles(int count) {
    Bytes out;
    for (int i = 0; i < count; ++i) out = Cat({out, DimScalar(kDouble, uint16_t(i))});
    return out;
}
Bytes Strings(int count) {
    Bytes out;
    for (int i = 0; i < count; ++i) out = Cat({out, DimScalar(kString, uint16_t(i))});
    return out;
}

// Programs hold addresses as Double values. A Double is exact for whole numbers up to 2^53, which
// covers user-space addresses on 64-bit Linux, so the tests can compare with plain equality.
double Address(const void* p) { return double(reinterpret_cast<uintptr_t>(p)); }

struct NumberCase {
    const char* name;
    Bytes expr;
    double expected;
};

TEST(NativeCalls, ResultsAreTakenAndPushedByTheirTypes) {
    // The narrowing rows keep the low 16 bits: 70000 - 65536 = 4464, and 40000 read as signed is
    // 40000 - 65536 = -25536. Rounding takes -2.5 to the even -2 before abs sees it. The 2870 is 1
    // + 4 + 9 and so on up to 400, the sum of the squares of 1 to 20, so an argument lost or out
    // of place would change it. Count 254 still has a single argument written after it.
    const NumberCase cases[] = {
        {"no arguments", DllFn(kInteger, kLib, "tl_answer", 0, kInteger), 42},
        {"libc strlen", DllFn(kLong, kLibc, "strlen", 1, kLong, Arg(kString, Str("hello"))), 5},
        {"libc abs", DllFn(kInteger, kLibc, "abs", 1, kInteger, Arg(kInteger, Num(-7))), 7},
        {"double argument and result", DllFn(kDouble, kLib, "tl_half", 1, kDouble, Arg(kDouble, Num(5))), 2.5},
        {"double and integer", DllFn(kDouble, kLib, "tl_scaled", 2, kDouble, Args({Arg(kDouble, Num(1.5)), Arg(kInteger, Num(4))})), 6},
        {"integers are rounded, halves to even", DllFn(kInteger, kLibc, "abs", 1, kInteger, Arg(kInteger, Num(-2.5))), 2},
        {"a short parameter reads the low 16 bits", DllFn(kInteger, kLib, "tl_short", 1, kInteger, Arg(kShort, Num(70000))), 4464},
        {"pushed as Word", DllFn(kWord, kLibc, "abs", 1, kInteger, Arg(kInteger, Num(-70000))), 4464},
        {"pushed as Short", DllFn(kShort, kLibc, "abs", 1, kInteger, Arg(kInteger, Num(40000))), -25536},
        {"count 254: one argument the general way", DllFn(kDouble, kLib, "tl_float", 254, kDouble, Arg(kSingle, Num(0.75))), 0.75},
        {"twenty arguments", DllFn(kInteger, kLib, "tl_sum20", 20, kInteger,
                                   Args({Arg(3, Num(1)), Arg(3, Num(2)), Arg(3, Num(3)), Arg(3, Num(4)), Arg(3, Num(5)),
                                         Arg(3, Num(6)), Arg(3, Num(7)), Arg(3, Num(8)), Arg(3, Num(9)), Arg(3, Num(10)),
                                         Arg(3, Num(11)), Arg(3, Num(12)), Arg(3, Num(13)), Arg(3, Num(14)), Arg(3, Num(15)),
                                         Arg(3, Num(16)), Arg(3, Num(17)), Arg(3, Num(18)), Arg(3, Num(19)), Arg(3, Num(20))})),
         2870},
    };
    for (const NumberCase& c : cases) {
        // A fresh program for each row keeps one result from standing in for another, and the
        // row's name in the messages tells which one failed.
        auto o = RunMain(Cat({Doubles(1), Assign(kDouble, 0, c.expr)}));
        ASSERT_EQ(o->exitCode, 0) << c.name << ": " << o->err;
        EXPECT_EQ(o->Double(0), c.expected) << c.name;
    }
}

TEST(NativeCalls, TextResultsAreCopiedUpToTheirEnd) {
    // The second call is joined to "x" so that an empty result can be told from a variable that
    // was never assigned; it also needs the call to push a text, or the addition would lack an
    // operand.
    auto o = RunMain(Cat({Strings(2), Assign(kString, 0, DllFn(kString, kLib, "tl_greeting", 0, kString)),
                          Assign(kString, 1, Cat({Str("x"), DllFn(kString, kLib, "tl_null_text", 0, kString), Op(kTokAdd)}))}));
    ASSERT_EQ(o->exitCode, 0) << o->err;
    EXPECT_EQ(o->Text(0), "abc");
    EXPECT_EQ(o->Text(1), "x");
}

TEST(NativeCalls, GeneralFormConvertsEachTypeAndFillsBothSlots) {
    Bytes args = Args({Arg(kByte, Num(300)), Arg(kShort, Num(70000)), Arg(kInteger, Num(-5)), Arg(kWord, Num(-1)),
                       Arg(kSingle, Num(0.25)), Arg(kDouble, Num(1.5)), Arg(kString, Str("txt"))});
    auto o = RunMain(Cat({Strings(1), Assign(kString, 0, DllFn(kString, kLib, "tl_describe", 7, kString, args))}));
    ASSERT_EQ(o->exitCode, 0) << o->err;
    // Each value is cut to its type on the way out: 300 - 256 = 44 for the Byte, 70000 - 65536 =
    // 4464 for the Short, and -1 becomes 65535 as a Word.
    EXPECT_EQ(o->Text(0), "44 4464 -5 65535 0.250 1.500 txt");
    // Argument k goes into both slots k of the next depth, as evaluated.
    const CallFrames& f = o->rt->frames;
    // The slot holds 300 and not the 44 the routine received, because slots are filled before the
    // conversion to the argument type.
    EXPECT_EQ(f.numbers[0], 300);
    // A numeric argument leaves an empty text in its text slot, and a text argument leaves 0 in
    // its number slot, so neither slot keeps a value from an earlier call.
    EXPECT_EQ(f.strings[0], "");
    EXPECT_EQ(f.numbers[5], 1.5);
    EXPECT_EQ(f.strings[6], "txt");
    EXPECT_EQ(f.numbers[6], 0);
}

TEST(NativeCalls, RoutinesWriteIntoTextBuffersOfOneOrTwoArgumentsOnly) {
    // The first call has one argument, so what the routine wrote comes back through text slot 0.
    // The second has three, and there the slot must keep the text as it was evaluated.
    auto o = RunMain(Cat({Doubles(2), Assign(kDouble, 0, DllFn(kInteger, kLib, "tl_upcase", 1, kInteger, Arg(kString, Str("hello")))),
                          // Assign the buffer read back before the next call refills the slots.
                          DimScalar(kString, 0), Assign(kString, 0, Cat({Builtin(kFnFrameStr), E(Num(0))})),
                          Assign(kDouble, 1, DllFn(kInteger, kLib, "tl_touch", 3, kInteger,
                                                   Args({Arg(kString, Str("abc")), Arg(kInteger, Num(1)), Arg(kInteger, Num(2))})))}));
    ASSERT_EQ(o->exitCode, 0) << o->err;
    EXPECT_EQ(o->Double(0), 5);
    EXPECT_EQ(o->Text(0), "HELLO");
    EXPECT_EQ(o->Double(1), 3);
    EXPECT_EQ(o->rt->frames.strings[0], "abc");  // the routine wrote into a copy
}

TEST(NativeCalls, StatementsCallForEffectAndRunTheBlockAfterThem) {
    // The counter is read before and after, and only the difference is tested, so its value at the
    // start does not matter. Between the readings the calls add 1, 5, 10 and 1, which makes 17.
    // The block directly after the last bump must be entered like ordinary code, and the
    // statements behind it must still run.
    auto o = RunMain(Cat({
        Doubles(4), Assign(kDouble, 0, DllFn(kInteger, kLib, "tl_count", 0, kInteger)),
        CallDll(kLib, "tl_bump", 0), CallDll(kLib, "tl_add", 1, Arg(kInteger, Num(5))),
        CallDllFunction(kLib, "tl_add", 1, kInteger, Arg(kInteger, Num(10))),
        CallDll(kLib, "tl_bump", 0), {kOpBlockOpen}, Assign(kDouble, 2, Num(1)), {kOpEndBlock},
        Assign(kDouble, 1, DllFn(kInteger, kLib, "tl_count", 0, kInteger)), Assign(kDouble, 3, Num(2)),
    }));
    ASSERT_EQ(o->exitCode, 0) << o->err;
    EXPECT_EQ(o->Double(1) - o->Double(0), 17);
    EXPECT_EQ(o->Double(2), 1);
    EXPECT_EQ(o->Double(3), 2);
    // An unknown library or routine only writes a message and lets the program go on, so the exit
    // code alone would not show that every name was found.
    EXPECT_EQ(o->err, "");
}

std::string Upper(std::string s) {
    // The cast to unsigned char is needed because toupper is undefined for negative values other
    // than EOF, which a plain char can hold.
    for (char& c : s) c = char(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

TEST(NativeCalls, TheLibraryListIgnoresCaseAndForgettingListsAgain) {
    // The order matters for the final list: the test library is listed first and libc second, then
    // the first entry is forgotten, and the next call to it appends it again behind libc.
    auto o = RunMain(Cat({
        Doubles(5),
        CallDll(kLib, "tl_bump", 0),
        CallDll(Upper(kLib), "tl_bump", 0),  // found in the list: not opened by this name
        CallDll(kLibc, "getpid", 0),
        Assign(kDouble, 0, LibHandle(kLib)), Assign(kDouble, 1, LibHandle(Upper(kLib))),
        Assign(kDouble, 2, LibHandle("libnothing.so")),
        Forget(Upper(kLib)), Assign(kDouble, 3, LibHandle(kLib)),
        CallDll(kLib, "tl_bump", 0), Assign(kDouble, 4, LibHandle(kLib)),
        End(),  // END skips the shutdown step: the list stays for inspection
    }));
    ASSERT_EQ(o->exitCode, 0) << o->err;
    EXPECT_EQ(o->err, "");
    EXPECT_NE(o->Double(0), 0);
    // Both spellings must give the same handle, which shows that they share one entry.
    EXPECT_EQ(o->Double(1), o->Double(0));
    // Asking for the handle of a library that is not listed gives 0 and writes no message, as the
    // empty error text above confirms.
    EXPECT_EQ(o->Double(2), 0);
    EXPECT_EQ(o->Double(3), 0);
    EXPECT_NE(o->Double(4), 0);
    const auto& list = o->rt->dll->libraries;
    ASSERT_EQ(list.size(), 2u);
    // Entries are kept under the upper-case form of the name, which is what lets a lookup ignore
    // case.
    EXPECT_EQ(list[0].name, "LIBC.SO.6");
    EXPECT_EQ(list[1].name, Upper(kLib));
}

TEST(NativeCalls, ALibraryNameIsAlsoTriedAsLibNameSo) {
    // "ffi" is found as libffi.so (the library the engine itself calls through).
    auto o = RunMain(Cat({Doubles(1), CallDll("ffi", "no_such_routine", 0), Assign(kDouble, 0, LibHandle("FFI"))}));
    ASSERT_EQ(o->exitCode, 0) << o->err;
    EXPECT_EQ(o->err, "Can't find function \nno_such_routine\n");
    // The entry is listed under the name the program used, not under the file name that was
    // finally opened, so FFI finds it.
    EXPECT_NE(o->Double(0), 0);
}

TEST(NativeCalls, ShutdownUnloadsTheLibraries) {
    // This program runs off its end without END, so the shutdown step does take place.
    auto o = RunMain(Cat({CallDll(kLib, "tl_bump", 0), CallDll(kLibc, "getpid", 0)}));
    ASSERT_EQ(o->exitCode, 0) << o->err;
    // The dll object itself outlives the shutdown; just its list is emptied.
    EXPECT_TRUE(o->rt->dll->libraries.empty());
}

TEST(NativeCalls, AMissingLibraryOrRoutineIsShownAndItsOperandsSkipped) {
    // Variable 0 is set to 5 first, so that the 0 expected later must come from the failed call
    // and not from the declaration. The final assignment of 9 is reached only if the operands of
    // all four failed calls were passed over exactly.
    auto o = RunMain(Cat({
        Doubles(6), Assign(kDouble, 0, Num(5)),
        Assign(kDouble, 0, DllFn(kInteger, "libnothing_here.so", "f", 2, kInteger, Args({Arg(3, Num(1)), Arg(0, Str("x"))}))),
        Assign(kDouble, 1, DllFn(kInteger, kLib, "tl_nothing", 3, kInteger, Args({Arg(3, Num(1)), Arg(3, Num(2)), Arg(3, Num(3))}))),
        CallDll("libnothing_here.so", "g", 1, Arg(kInteger, Num(1))),
        CallDll(kLib, "tl_missing", 2, Args({Arg(kDouble, Num(1)), Arg(kString, Str("y"))})),
        Assign(kDouble, 2, Num(9)),
    }));
    ASSERT_EQ(o->exitCode, 0) << o->err;
    EXPECT_EQ(o->Double(0), 0);
    EXPECT_EQ(o->Double(1), 0);
    EXPECT_EQ(o->Double(2), 9);
    // The dialog's line break (a carriage return) is written as a line end.
    EXPECT_EQ(o->err,
              "Can't find library \nlibnothing_here.so\n"
              "Can't find function \ntl_nothing\n"
              "Can't find library \nlibnothing_here.so\n"
              "Can't find function \ntl_missing\n");
}

// The message is just a part of the expected error text and is searched for, so a case need not
// spell out what surrounds it. The raw-memory tests use this type too.
struct FailingCase {
    const char* name;
    Bytes expr;
    const char* message;
};

TEST(NativeCalls, FormsWithoutADefinedPassingAreRejected) {
    Bytes twentyOne;
    for (int k = 0; k < 21; ++k) twentyOne = Cat({twentyOne, Arg(kInteger, Num(k))});
    const FailingCase cases[] = {
        {"result type 6", DllFn(kDouble, kLib, "tl_half", 1, kSingle, Arg(kDouble, Num(1))), "Result type 6 is not supported"},
        {"byte with one argument", DllFn(kInteger, kLibc, "abs", 1, kInteger, Arg(kByte, Num(1))), "three or more arguments"},
        {"single with two arguments", DllFn(kInteger, kLib, "tl_scaled", 2, kInteger, Args({Arg(kSingle, Num(1)), Arg(3, Num(1))})),
         "three or more arguments"},
        {"fixed-length string", DllFn(kInteger, kLibc, "strlen", 1, kInteger, Arg(kFixedString, Str("a"))),
         "Argument type 8 is not supported"},
        {"form object", DllFn(kInteger, kLib, "tl_sum20", 3, kInteger, Cat({Arg(3, Num(1)), Arg(3, Num(1)), {30}, U16(1)})),
         "cannot be passed to a native routine; only Rect and TrayIcon objects can"},
        {"tray record beyond the table", DllFn(kInteger, kLib, "tl_sum20", 3, kInteger, Cat({Arg(3, Num(1)), Arg(3, Num(1)), {71}, U16(51)})),
         "TrayIcon record 51 does not exist (records are numbered 0 to 50)"},
        {"rect beyond the table", DllFn(kInteger, kLib, "tl_sum20", 2, kInteger, Cat({Arg(3, Num(1)), {68}, U16(60)})),
         "Rect object 60 does not exist"},
        {"21 arguments", DllFn(kInteger, kLib, "tl_sum20", 21, kInteger, twentyOne), "at most 20 arguments"},
    };
    for (const FailingCase& c : cases) {
        auto o = RunMain(Cat({Doubles(1), Assign(kDouble, 0, c.expr)}));
        EXPECT_EQ(o->exitCode, 1) << c.name;
        EXPECT_NE(o->err.find(c.message), std::string::npos) << c.name << ": " << o->err;
    }
}

TEST(NativeCalls, SandboxedRunsRefuseThem) {
    // The hook sets the flag on the runtime before the program starts. The routine exists and
    // works in an ordinary run, so the refusal can only come from the flag.
    auto o = RunMain(Cat({Doubles(1), Assign(kDouble, 0, DllFn(kInteger, kLib, "tl_answer", 0, kInteger))}),
                     [](Runtime& rt) { rt.sandbox = true; });
    EXPECT_EQ(o->exitCode, 1);
    EXPECT_NE(o->err.find("is not permitted in a sandboxed run"), std::string::npos) << o->err;
    EXPECT_EQ(o->rt->dll, nullptr);  // nothing was loaded
}

// ---- callbacks ----

// CALLBACKADDR of a procedure, written where an expression expects a value.
void CallbackAddr(iw::CodeStream& c, iw::ProcId proc, uint8_t arity) {
    // This writes to the stream and returns nothing, because the procedure is given by its id
    // through Addr32 and not as ready bytes.
    c.Bytes(Builtin(kFnCallbackAddr));
    c.Addr32(proc);
    c.U8(arity);
}

// The body is closed with kOpEndProc here, so callers pass only its statements. The returned id is
// what CallbackAddr and Addr32 take.
iw::ProcId Function(iw::ImageWriter& w, const Bytes& body) {
    iw::ProcId p = w.DeclareProc();
    w.BeginProc(p).Bytes(Cat({body, {kOpEndProc}}));
    return p;
}

Bytes SetResult(const Bytes& value) { return Cat({{kOpSetResult}, E(value)}); }

// d[target] = DLLFN Integer routine(callback, then the further arguments).
void CallWithCallback(iw::CodeStream& m, uint16_t target, const std::string& routine, iw::ProcId proc, uint8_t arity,
                      uint8_t count, const Bytes& more = {}) {
    // These are the bytes of an Assign around a DllFn, split so that the callback can be written
    // in the middle. The last kInteger is the type of the first argument, the callback, which the
    // count includes.
    m.Bytes(Cat({{kOpAssign, kDouble}, U16(target), {kTokDllFn, kInteger}, Name(kLib), Name(routine), {count, kInteger},
                 {kInteger}}));
    CallbackAddr(m, proc, arity);
    // The first end token closes the callback argument and the last one closes the assigned
    // expression; the further arguments between them already carry their own.
    m.Bytes(Cat({{kTokEnd}, more, {kTokEnd}}));
}

TEST(NativeCallbacks, EntryPointsRunTheProceduresRegisteredForTheirArity) {
    iw::ImageWriter w;
    iw::ProcId none = Function(w, SetResult(Num(77)));
    // The procedure computes p0 * 10 + p1, which is not symmetric, so swapped arguments would
    // show: 3 and -4 give 30 - 4 = 26.
    iw::ProcId pair = Function(w, SetResult(Cat({Param(kDouble, 0), Num(10), Op(kTokMul), Param(kDouble, 1), Op(kTokAdd)})));
    Bytes weighted = Param(kDouble, 0);
    // The sum built is p0 + 2 * p1 and so on up to 6 * p5. With 1 to 6 arriving in order it is 91,
    // and another order gives less.
    for (uint8_t k = 1; k < 6; ++k)
        weighted = Cat({weighted, Param(kDouble, k), Num(k + 1), Op(kTokMul), Op(kTokAdd)});
    iw::ProcId six = Function(w, SetResult(weighted));
    // Two procedures for one argument: both run, in order; the last one's result counts.
    iw::ProcId first = Function(w, Cat({Assign(kDouble, 5, Cat({Param(kDouble, 0), Num(2), Op(kTokMul)})), SetResult(Num(-1))}));
    iw::ProcId second = Function(w, SetResult(Cat({Param(kDouble, 0), Num(100), Op(kTokMul)})));

    iw::CodeStream& m = w.Main();
    m.Bytes(Doubles(7));
    CallWithCallback(m, 0, "tl_call0", none, 0, 1);
    CallWithCallback(m, 1, "tl_apply2", pair, 2, 3, Cat({Arg(kInteger, Num(3)), Arg(kInteger, Num(-4))}));
    CallWithCallback(m, 2, "tl_call6", six, 6, 1);
    m.Bytes(Cat({Assign(kDouble, 6, Num(0))}));
    m.Bytes(Cat({{kOpAssign, kDouble}, U16(6)}));
    // Evaluating CALLBACKADDR is what registers the procedure. This happens before the call below
    // registers the second one for the same arity, which fixes the order in which they run.
    CallbackAddr(m, first, 1);
    m.Bytes({kTokEnd});
    CallWithCallback(m, 3, "tl_twice1", second, 1, 3, Cat({Arg(kInteger, Num(2)), Arg(kInteger, Num(3))}));
    m.Bytes(Cat({{kOpAssign, kDouble}, U16(4)}));
    CallbackAddr(m, none, 7);  // no entry for seven arguments
    m.Bytes(Cat({{kTokEnd}, {2, 2, 2, 2, 2}}));
    auto o = RunWriter(w);
    ASSERT_EQ(o->exitCode, 0) << o->err;
    EXPECT_EQ(o->Double(0), 77);
    EXPECT_EQ(o->Double(1), 26);
    EXPECT_EQ(o->Double(2), 1 + 4 + 9 + 16 + 25 + 36);
    // The values 300 and 6 both fit a last callback with the argument 3: the second procedure
    // returns 3 * 100, and the first has stored 3 * 2.
    EXPECT_EQ(o->Double(3), 300);
    EXPECT_EQ(o->Double(5), 6);
    EXPECT_EQ(o->Double(4), 0);
    EXPECT_NE(o->Double(6), 0);
    // The depth and the return stack must be back where they started, or each callback would leave
    // the interpreter one level deeper.
    EXPECT_EQ(o->rt->callDepth, 0);
    EXPECT_TRUE(o->rt->returnStack.empty());
}

TEST(NativeCallbacks, LibcQsortSortsThroughAProgramComparison) {
    // Four 3-byte texts in a Byte array, sorted by libc's qsort; the
    // comparison procedure reads both texts at the addresses it is given.
    iw::ImageWriter w;
    Bytes a = StrAt(Param(kDouble, 0)), b = StrAt(Param(kDouble, 1));
    // A true comparison counts as -1, so (a < b) - (a > b) is -1 when a sorts first, 1 when b does
    // and 0 when they are equal, the signs qsort expects.
    iw::ProcId compare = Function(w, SetResult(Cat({a, b, Op(kTokLt), a, b, Op(kTokGt), Op(kTokSub)})));
    iw::CodeStream& m = w.Main();
    Bytes fill{kOpKeyword, kSubFillArray, kByte, 0, 0};
    // The length 12 must be given, because the literal holds zero bytes and a string built without
    // it would end after "dd".
    for (char ch : std::string("dd\0bb\0cc\0aa\0", 12)) fill = Cat({fill, {1}, E(Num(uint8_t(ch)))});
    // The bound 11 gives elements 0 to 11, room for four texts of two letters and a zero byte.
    // qsort gets the address of element 0, the count 4, the size 3 and the comparison.
    m.Bytes(Cat({DimArray(kByte, 0, {11}), fill, {kTokEnd},
                 {kOpKeyword, kSubCallDll}, Name(kLibc), Name("qsort"), {4},
                 Arg(kInteger, AddrOf(3, 0, kByte, Subs({Num(0)}))), Arg(kInteger, Num(4)), Arg(kInteger, Num(3)), {kInteger}}));
    CallbackAddr(m, compare, 2);
    m.Bytes(Cat({{kTokEnd}, {2, 2, 2, 2, 2}}));
    auto o = RunWriter(w);
    ASSERT_EQ(o->exitCode, 0) << o->err;
    const auto& bytes = o->rt->arrays.numbers.bytes;
    EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 12), std::string("aa\0bb\0cc\0dd\0", 12));
}

TEST(NativeCallbacks, AnErrorInACallbackReachesTheProgramWhenTheRoutineReturns) {
    iw::ImageWriter w;
    // The whole-number division 1 by 0 raises the error while the native routine is still on the
    // stack.
    iw::ProcId failing = Function(w, SetResult(Cat({Num(1), Num(0), Op(kTokIDiv)})));
    iw::CodeStream& m = w.Main();
    m.Bytes(Doubles(2));
    CallWithCallback(m, 0, "tl_twice1", failing, 1, 3, Cat({Arg(kInteger, Num(2)), Arg(kInteger, Num(3))}));
    m.Bytes(Cat({Assign(kDouble, 1, Num(1)), {2, 2, 2, 2, 2}}));
    auto o = RunWriter(w);
    EXPECT_EQ(o->exitCode, 1);
    EXPECT_NE(o->err.find("Division by zero"), std::string::npos) << o->err;
    // The assignment after the call was never reached, so the error did stop the program.
    EXPECT_EQ(o->Double(1), 0);
    EXPECT_EQ(o->rt->callDepth, 0);
    EXPECT_TRUE(o->rt->returnStack.empty());
}

// ---- raw memory ----

TEST(NativeMemory, AddressesOfVariablesAndElementsAreTheirStorePlaces) {
    iw::ImageWriter w;
    // The procedure declares a local Integer and stores its address in a global, because the local
    // cannot be named from the main program.
    iw::ProcId proc = Function(w, Cat({{kOpKeyword, kSubDim, 0, 1, kInteger}, U16(0),
                                       Assign(kDouble, 5, AddrOf(kTokLocal, 0, kInteger))}));
    iw::CodeStream& m = w.Main();
    m.Bytes(Cat({
        Doubles(6), Strings(3), DimArray(kInteger, 2, {4}), DimArray(kString, 1, {2}),
        Assign(kString, 0, Str("hello")),
        Assign(kDouble, 0, AddrOf(1, 0, kString)), Assign(kDouble, 1, AddrOf(1, 1, kDouble)),
        Assign(kDouble, 2, AddrOf(3, 2, kInteger, Subs({Num(3)}))),
        Assign(kDouble, 3, AddrOf(1, 2, kString)),               // empty text: 0
        Assign(kDouble, 4, AddrOf(1, 0, kVariant)),               // no address for this type: -1
        {kOpKeyword, kSubCall, 0},
    }));
    m.Addr32(proc);
    m.Bytes({2, 2, 2, 2, 2});
    auto o = RunWriter(w);
    ASSERT_EQ(o->exitCode, 0) << o->err;
    Runtime& rt = *o->rt;
    EXPECT_EQ(o->Double(0), Address(rt.globals.strings[0].data()));
    EXPECT_EQ(o->Double(1), Address(&rt.globals.numbers.doubles[1]));
    // The array's base is divided by 4, the size of an Integer, to turn a byte offset into an
    // index; 3 is then added for the subscript.
    EXPECT_EQ(o->Double(2), Address(&rt.arrays.numbers.integers[size_t(rt.arrays.typed[kInteger][2].base / 4 + 3)]));
    EXPECT_EQ(o->Double(3), 0);
    EXPECT_EQ(o->Double(4), -1);
    // The local store of the first call depth still exists after the procedure has returned, so
    // its address can be compared here.
    EXPECT_EQ(o->Double(5), Address(&rt.locals[0]->numbers.integers[0]));
}

TEST(NativeMemory, TextsAndBlocksAreReadAtAddresses) {
    // "hello" and "help" share "hel" and differ in the fourth byte, so comparing 3 bytes succeeds
    // and 4 fails. With a length of 0 nothing is read, and even address 0 compares as equal.
    auto o = RunMain(Cat({
        Doubles(4), Strings(5), DimScalar(kFixedString, 0), E(Num(5)),
        Assign(kString, 0, Str("hello")), Assign(kString, 1, Str("help")), Assign(kFixedString, 0, Str("ab")),
        Assign(kString, 2, StrAt(AddrOf(1, 0, kString))),
        Assign(kString, 3, StrAt(Num(0))),
        Assign(kString, 4, StrAt(AddrOf(1, 0, kFixedString))),
        Assign(kDouble, 0, MemEqual(AddrOf(1, 0, kString), AddrOf(1, 1, kString), 3)),
        Assign(kDouble, 1, MemEqual(AddrOf(1, 0, kString), AddrOf(1, 1, kString), 4)),
        Assign(kDouble, 2, MemEqual(Num(0), Num(0), 0)),
    }));
    ASSERT_EQ(o->exitCode, 0) << o->err;
    EXPECT_EQ(o->Text(2), "hello");
    // Reading a text at address 0 gives an empty text, which matches the 0 that an empty variable
    // has as its address.
    EXPECT_EQ(o->Text(3), "");
    EXPECT_EQ(o->Text(4), "ab   ");  // a fixed-length string is padded before its address is given
    EXPECT_EQ(o->Double(0), -1);
    EXPECT_EQ(o->Double(1), 0);
    EXPECT_EQ(o->Double(2), -1);
}

TEST(NativeMemory, UnreadableAddressesAreErrorsNotCrashes) {
    // Address 0 is an error for MEMEQUAL once there are bytes to compare, unlike the length 0 case
    // above. The small addresses lie in the lowest page, which Linux normally leaves unmapped.
    const FailingCase cases[] = {
        {"STRAT$ of a low address", StrAt(Num(8)), "STRAT$: memory at address 8 is not readable"},
        {"MEMEQUAL of address 0", MemEqual(Num(0), Num(64), 4), "MEMEQUAL: address 0"},
        {"MEMEQUAL of a low address", MemEqual(Num(16), Num(64), 4), "is not readable"},
        {"negative address", StrAt(Num(-5)), "invalid address"},
    };
    for (const FailingCase& c : cases) {
        // The MEMEQUAL cases yield a number for a text variable, which does not matter because the
        // error comes before the assignment.
        auto o = RunMain(Cat({Strings(1), Assign(kString, 0, c.expr)}));
        EXPECT_EQ(o->exitCode, 1) << c.name;
        EXPECT_NE(o->err.find(c.message), std::string::npos) << c.name << ": " << o->err;
    }
}

TEST(NativeMemory, RoutinesReadAndWriteThroughProgramAddresses) {
    // A record's bytes handed over by RECADDR, and an array filled in place.
    Bytes record = Cat({{kOpAssignField, 0, 0, 1}, U16(0), {kByte, kDouble, kFixedString}, E(Num(3)), {kEnd}});
    // Stores a value into one field of record 0; the field is chosen by its position in the
    // declaration, and the kind must match the type declared there.
    auto store = [](uint8_t kind, uint16_t field, const Bytes& v) {
        return Cat({{kOpAssignField, 63}, U16(0), {kind}, U16(field), E(v)});
    };
    auto o = RunMain(Cat({
        Doubles(1), record, store(kByte, 0, Num(3)), store(kDouble, 1, Num(0.25)), store(kFixedString, 2, Str("x")),
        Assign(kDouble, 0, DllFn(kDouble, kLib, "tl_record", 1, kDouble, Arg(kInteger, Cat({{kTokRecAddr}, U16(0)})))),
        DimArray(kInteger, 0, {3}),
        CallDll(kLib, "tl_fill", 3, Args({Arg(kInteger, AddrOf(3, 0, kInteger, Subs({Num(0)}))), Arg(kInteger, Num(4)),
                                          Arg(kInteger, Num(0))})),
    }));
    ASSERT_EQ(o->exitCode, 0) << o->err;
    EXPECT_EQ(o->Double(0), 3000.75);
    // The routine was given the address of element 0 and the count 4, so its values must appear in
    // the engine's own array store without any copying back.
    const auto& ints = o->rt->arrays.numbers.integers;
    EXPECT_EQ(std::vector<int32_t>(ints.begin(), ints.begin() + 4), (std::vector<int32_t>{10, 20, 30, 40}));
}

} // namespace
} // namespace tarn::test
