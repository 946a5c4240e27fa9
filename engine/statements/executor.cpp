#include "engine/statements/executor.h"

#include "engine/codes/opcodes.h"
#include "engine/codes/tokens.h"
#include "engine/errors.h"
#include "engine/expressions/arithmetic.h"
#include "engine/expressions/evaluator.h"
#include "engine/expressions/values.h"
#include "engine/objects/object_hooks.h"
#include "engine/sandbox.h"
#include "engine/source_lines.h"
#include "engine/statements/decoded.h"
#include "engine/statements/loops.h"
#include "engine/statements/keyword_operands.h"
#include "engine/statements/statements.h"

namespace tarn {

namespace {

// Gives back the nested level that the executor's caller has counted
// (EnterLevel or CountLevel), however the level ends.
struct ExecLevel {
    Runtime& rt;
    explicit ExecLevel(Runtime& r) : rt(r) {}
    ~ExecLevel() { --rt.nesting; }
};

enum class Flow { Continue, EndLevel };

// A keyword statement of the long tail run over its bytes.
void RunOverBytes(Runtime& rt, KeywordRoutine routine, uint8_t sub) {
    OperandCursor ops(rt);
    routine(ops, sub);
}

// Apart from RunStatement, so that the common statements do not pay for its frame.
[[gnu::noinline]] Flow RunKeyword(Runtime& rt, uint8_t sub) {
    if (__builtin_expect(rt.sandbox, 0) && SandboxRefusesStatement(sub)) {
        const StatementInfo* info = FindSubOpcode(sub);
        SandboxRefusal(info ? info->name : "statement");
    }
    switch (sub) {
        case kSubPrint: PrintStatement(rt); break;
        case kSubCall: CallStatement(rt, false); break;
        // The control statements (jumps, FOR, NEXT, GOSUB, RETURN, SELECT,
        // CASE) never come here: they are always decoded (decoded.cpp).
        case kSubExitProc: ExitProcStatement(rt); return Flow::EndLevel;
        case kSubEnd: rt.host.endProcess(0); break;
        case kSubCallVarArgs: CallVarArgsStatement(rt, false); break;
        case kSubCallAddress: CallStatement(rt, true); break;
        case kSubCallAddressVarArgs: CallVarArgsStatement(rt, true); break;
        case kSubSetScratch1: SetScratchStatement(rt, 1); break;
        case kSubSetScratch2: SetScratchStatement(rt, 2); break;

        default:
            // The long tail's families; no-operation sub-opcodes consume
            // only their byte.
            if (const KeywordRoutine routine = KeywordRoutineOf(sub)) RunOverBytes(rt, routine, sub);
            break;
    }
    return Flow::Continue;
}

// Runs the statement whose opcode byte has been read, from the image bytes.
Flow RunStatement(Runtime& rt, uint8_t op) {
    switch (op) {
        case kOpKeyword: return RunKeyword(rt, rt.U8());
        case kOpAssign: AssignStatement(rt); break;
        case kOpAssignElement: AssignElementStatement(rt); break;
        case kOpObject:
            if (rt.sandbox) SandboxRefusal("Objects");
            ObjectStatement(rt);
            break;
        case kOpEndProc: EndProcStatement(rt); return Flow::EndLevel;
        case kOpAssignParam: AssignParamStatement(rt); break;
        case kOpSetResult: SetResultStatement(rt); break;
        case kOpObjectElement:
            if (rt.sandbox) SandboxRefusal("Objects");
            ObjectElementStatement(rt);
            break;
        case kOpEndBlock: return Flow::EndLevel;
        case kOpAssignField:
        case kOpAssignElementField:
        case kOpCopyRecord:
        case kOpCopyRecordElement: RunRecordStatement(rt, op); break;
        case kOpAssignLocal: AssignLocalStatement(rt); break;
        default: break;  // bytes that are no statement are skipped
    }
    return Flow::Continue;
}

} // namespace

namespace {

// Faults raised apart, so that no executor level's frame holds their texts.
[[noreturn, gnu::noinline, gnu::cold]] void Outside(const char* what) { ThrowLimit(what); }

// The typed stores of the decoded instructions, as the statements' routines
// store: the value evaluated first, the variable or element checked after.
template <uint8_t T>
inline void StoreTyped(NumericStores& s, int32_t index, double v) {
    auto& cells = s.Of<T>();
    if (__builtin_expect(uint32_t(index) >= cells.size(), 0)) UndeclaredVariable(T, index);
    cells[size_t(index)] = Narrowed<T>(v);
}

// The value of a decoded expression, left where an evaluation leaves it.
inline double Value(Runtime& rt, const NExpr& e) {
    rt.evalString.clear();
    const double v = RunNumbers(rt, e);
    rt.evalNumber = v;
    return v;
}

template <uint8_t T>
inline double LoadCell(NumericStores& s, int32_t index) {
    const auto& cells = s.Of<T>();
    if (__builtin_expect(uint32_t(index) >= cells.size(), 0)) UndeclaredVariable(T, index);
    return double(cells[size_t(index)]);
}

#if TARN_COMPUTED_GOTO
[[gnu::always_inline]]
#endif
inline double ParamSlot(Runtime& rt, int32_t slot) {
    if (__builtin_expect(rt.callDepth < 1, 0)) Outside("Parameter read outside a procedure");
    const int64_t i = rt.OwnSlotIndex(slot);
    if (__builtin_expect(i >= rt.frames.SlotCount(), 0)) ThrowListIndex(i);
    return rt.frames.numbers[size_t(i)];
}

[[noreturn, gnu::noinline, gnu::cold]] void FrameParamFault(const Runtime& rt, int64_t i) {
    if (rt.callDepth < 1) Outside("Parameter read outside a procedure");
    ThrowListIndex(i);
}

// ParamSlot for a slot of the procedure's own frame (below kSlotsPerFrame):
// outside a procedure its index is negative, so one comparison finds both
// faults, told apart as ParamSlot tells them.
#if TARN_COMPUTED_GOTO
[[gnu::always_inline]]
#endif
inline double FrameParam(Runtime& rt, int32_t slot) {
    const int64_t i = rt.OwnSlotIndex(slot);
    if (__builtin_expect(uint64_t(i) >= uint64_t(rt.frames.SlotCount()), 0)) FrameParamFault(rt, i);
    return rt.frames.numbers[size_t(i)];
}

inline NumericStores& LocalCells(Runtime& rt) {
    if (__builtin_expect(rt.callDepth < 1, 0)) Outside("Local variable read outside a procedure");
    return rt.Locals().numbers;
}

// One value of a short expression, read as the number loop reads it.
#if TARN_COMPUTED_GOTO
[[gnu::always_inline]]
#endif
inline double QuickLoad(Runtime& rt, const QuickValue& v) {
    switch (v.kind) {
        case kQLiteral: return v.value;
        case kQParamAsIs: return ParamSlot(rt, v.index);
        case kQGlobal + 0: return LoadCell<kByte>(rt.globals.numbers, v.index);
        case kQGlobal + 1: return LoadCell<kShort>(rt.globals.numbers, v.index);
        case kQGlobal + 2: return LoadCell<kInteger>(rt.globals.numbers, v.index);
        case kQGlobal + 3: return LoadCell<kWord>(rt.globals.numbers, v.index);
        case kQGlobal + 4: return LoadCell<kLong>(rt.globals.numbers, v.index);
        case kQGlobal + 5: return LoadCell<kSingle>(rt.globals.numbers, v.index);
        case kQGlobal + 6: return LoadCell<kDouble>(rt.globals.numbers, v.index);
        case kQLocal + 0: return LoadCell<kByte>(LocalCells(rt), v.index);
        case kQLocal + 1: return LoadCell<kShort>(LocalCells(rt), v.index);
        case kQLocal + 2: return LoadCell<kInteger>(LocalCells(rt), v.index);
        case kQLocal + 3: return LoadCell<kWord>(LocalCells(rt), v.index);
        case kQLocal + 4: return LoadCell<kLong>(LocalCells(rt), v.index);
        case kQLocal + 5: return LoadCell<kSingle>(LocalCells(rt), v.index);
        case kQLocal + 6: return LoadCell<kDouble>(LocalCells(rt), v.index);
        default: return ReadParameterNumber(v.type, ParamSlot(rt, v.index));
    }
}

// A short expression: its left value, then its right one, then the operator.
#if TARN_COMPUTED_GOTO
[[gnu::always_inline]]
#endif
inline double QuickRun(Runtime& rt, const Quick& q) {
    double t = QuickLoad(rt, q.left);
    if (q.form == kQOne) return t;
    if (q.op == kNModWhole) {
        const int32_t x = Whole(t);
        return q.right.index == -1 ? 0 : x % q.right.index;
    }
    const double b = QuickLoad(rt, q.right);
    switch (q.op) {
        case kNAdd: return Checked(t + b, t, b);
        case kNSub: return Checked(t - b, t, b);
        case kNMul: return Checked(t * b, t, b);
        case kNDiv: return Divided(t, b);
        case kNMod: {
            const int32_t x = Whole(t);
            return WholeModulo(x, Whole(b));
        }
        case kNCompare:
            // Each comparison by its own token, which the compiler folds in.
            switch (q.token) {
                case kTokEq: return CompareNumbers(kTokEq, t, b);
                case kTokNe: return CompareNumbers(kTokNe, t, b);
                case kTokGt: return CompareNumbers(kTokGt, t, b);
                case kTokLt: return CompareNumbers(kTokLt, t, b);
                case kTokGe: return CompareNumbers(kTokGe, t, b);
                default: return CompareNumbers(q.token, t, b);
            }
        default: return NumberBinary(q.token, t, b);
    }
}

// A short expression, left where an evaluation leaves it.
#if TARN_COMPUTED_GOTO
[[gnu::always_inline]]
#endif
inline double QuickValueOf(Runtime& rt, const Quick& q) {
    rt.evalString.clear();
    const double v = QuickRun(rt, q);
    rt.evalNumber = v;
    return v;
}
[[gnu::noinline]] double QuickApart(Runtime& rt, const Quick& q) { return QuickValueOf(rt, q); }

// The value of an instruction's expression: short ones in place (in the
// instruction itself where it is hot, apart from it where it is one of many).
template <bool InPlace = false>
#if TARN_COMPUTED_GOTO
[[gnu::always_inline]]
#endif
inline double Eval(Runtime& rt, const Instr& in) {
    if (in.quick.form != kQNone) return InPlace ? QuickValueOf(rt, in.quick) : QuickApart(rt, in.quick);
    return Value(rt, *in.value);
}

// A conditional jump on a value and a literal compared by one operator: true
// when the jump is taken. The comparison's value is left where an
// evaluation leaves it.
// Param: the value is a parameter of the procedure's own frame, read as it is.
template <uint8_t Token, bool Param = false>
#if TARN_COMPUTED_GOTO
[[gnu::always_inline]]
#endif
inline bool CompareFails(Runtime& rt, const Instr& in) {
    rt.evalString.clear();
    const double left = Param ? FrameParam(rt, in.quick.left.index) : QuickLoad(rt, in.quick.left);
    const double v = CompareNumbers(Token, left, in.quick.right.value);
    rt.evalNumber = v;
    return v == 0;
}

#if !TARN_COMPUTED_GOTO
[[gnu::noinline]] bool CompareJumpTaken(Runtime& rt, const Instr& in) {
    switch (in.code) {
        case kIJumpUnlessEq: return CompareFails<kTokEq>(rt, in);
        case kIJumpUnlessNe: return CompareFails<kTokNe>(rt, in);
        case kIJumpUnlessGt: return CompareFails<kTokGt>(rt, in);
        case kIJumpUnlessLt: return CompareFails<kTokLt>(rt, in);
        case kIJumpUnlessGe: return CompareFails<kTokGe>(rt, in);
        case kIJumpUnlessLe: return CompareFails<kTokLe>(rt, in);
        case kIJumpUnlessEqParam: return CompareFails<kTokEq, true>(rt, in);
        case kIJumpUnlessNeParam: return CompareFails<kTokNe, true>(rt, in);
        case kIJumpUnlessGtParam: return CompareFails<kTokGt, true>(rt, in);
        case kIJumpUnlessLtParam: return CompareFails<kTokLt, true>(rt, in);
        case kIJumpUnlessGeParam: return CompareFails<kTokGe, true>(rt, in);
        default: return CompareFails<kTokLe, true>(rt, in);
    }
}
#endif

template <uint8_t T>
#if TARN_COMPUTED_GOTO
[[gnu::always_inline]]
#endif
inline void AssignGlobal(Runtime& rt, const Instr& in) {
    const double v = Eval(rt, in);
    StoreTyped<T>(rt.globals.numbers, in.a, v);
}

template <uint8_t T>
#if TARN_COMPUTED_GOTO
[[gnu::always_inline]]
#endif
inline void AssignLocal(Runtime& rt, const Instr& in) {
    const double v = Eval(rt, in);
    if (__builtin_expect(rt.callDepth < 1, 0)) Outside("Local variable assigned outside a procedure");
    StoreTyped<T>(rt.Locals().numbers, in.a, v);
}

// Apart from the loop, so that its stack of subscripts is not part of every
// executor level's frame.
template <uint8_t T>
[[gnu::noinline]] void AssignElement(Runtime& rt, const Instr& in) {
    double stack[kDecodedStack];
    rt.evalString.clear();
    const double* subscripts;
    if (in.index.form != kQNone) {
        stack[0] = QuickRun(rt, in.index);
        subscripts = stack;
    } else {
        subscripts = RunSubscripts(rt, *in.subscripts, in.n, stack);
    }
    rt.evalNumber = subscripts[in.n - 1];
    const size_t entry = ElementEntry(rt, T, in.a, subscripts, in.n);
    const double v = in.quick.form != kQNone ? QuickValueOf(rt, in.quick) : Value(rt, *in.value);
    // By entry, not by reference: a call in the value may have grown the store.
    rt.arrays.numbers.Of<T>()[entry] = Narrowed<T>(v);
}

void AssignParam(Runtime& rt, const Instr& in) {
    const double v = Eval(rt, in);
    if (rt.callDepth < 1) Outside("Parameter used outside a procedure");
    const int64_t i = CallFrames::SlotIndex(rt.callDepth, in.a);
    if (size_t(i) >= rt.frames.numbers.size()) ThrowListIndex(i);
    double& target = rt.frames.numbers[size_t(i)];
    switch (in.type) {
        case kByte: target = uint8_t(Truncated(v)); break;
        case kShort: target = int16_t(Truncated(v)); break;
        case kWord: target = uint16_t(Truncated(v)); break;
        case kInteger:
        case kLong: target = Truncated(v); break;
        default: target = v; break;
    }
}

// The statements below are part of the loop where it is optimised, and
// apart from it in an unoptimised build (whose loop frame stays small).
#if TARN_COMPUTED_GOTO
#define TARN_APART inline
#else
#define TARN_APART [[gnu::noinline]]
#endif

// FOR: the start is evaluated, the loop recorded and the counter set, then
// the limit and the step are evaluated; a loop that does not run at all
// goes past its NEXT.
TARN_APART bool ForSkips(Runtime& rt, const Instr& in) {
    const double start = Value(rt, *in.value);
    const size_t record = rt.forStack.size();
    rt.forStack.push_back(ForRecord{in.n, in.type, int16_t(in.a), 0, 0});
    rt.forStackUsed = true;
    ScalarStore& store = CounterStore(rt, in.n);
    StoreNumber(store.numbers, in.type, NumericVar(store, in.type, in.a), start);
    const double limit = Value(rt, *in.limit);
    const double step = Value(rt, *in.step);
    rt.forStack[record].limit = limit;
    rt.forStack[record].step = step;
    if ((step < 0 && start < limit) || (step > 0 && start > limit)) {
        rt.forStack.pop_back();
        return true;
    }
    return false;
}

TARN_APART void SelectNumber(Runtime& rt, const Instr& in) {
    rt.selectLevel = in.n;
    SelectLevel& s = rt.selectStack[in.n];
    const double v = Eval(rt, in);
    s.isString = false;
    s.number = v;
}

// CASE against the running selection: every item is evaluated, in order,
// whether or not an earlier one matched.
TARN_APART bool CaseMatches(Runtime& rt, const Instr& in) {
    const SelectLevel& s = rt.selectStack[size_t(rt.selectLevel)];
    bool matched = false;
    for (int k = 0; k < in.count; ++k) {
        const CaseItem& item = in.cases[k];
        Value(rt, *item.value);
        if (item.kind == kCaseEquals) {
            if (!matched) matched = s.isString ? rt.evalString == s.text : rt.evalNumber == s.number;
        } else if (item.kind == kCaseIs) {
            if (!matched) matched = rt.evalNumber != 0;
        } else {
            const double lowNumber = rt.evalNumber;
            const std::string lowText = s.isString ? rt.evalString : std::string();
            Value(rt, *item.upper);
            if (!matched) {
                if (s.isString)
                    matched = CompareText(s.text, lowText) >= 0 && CompareText(s.text, rt.evalString) <= 0;
                else
                    matched = lowNumber <= s.number && s.number <= rt.evalNumber;
            }
        }
    }
    return matched;
}

} // namespace


namespace {

// CALL with arguments of any kind (call_args.h), apart from the loop; goes on
// after a block that followed the call, or where the walk of the
// statement's rest left off.
[[gnu::noinline, gnu::cold]] Instr* CallArgsStep(Runtime& rt, Instr* in) {
    BeginStatement(rt, in->at);
    RunCallArgs(rt, *in);
    if (rt.pos != in->next || in->follow == nullptr) {
        in->next = rt.pos;
        in->follow = rt.decoded.At(rt, rt.pos);
    }
    return in->follow;
}

// CALL of a procedure with value arguments: each argument stored in its
// slot of the next depth as soon as it is known, then the procedure run
// from its first instruction, found once.
TARN_APART void CallProcedure(Runtime& rt, Instr& in) {
    const int32_t depth = rt.callDepth + 1;
    for (int k = 0; k < in.count; ++k) {
        const double v = Value(rt, *in.args[k]);
        rt.frames.numbers[ArgumentSlot(rt, depth, k)] = v;
    }
    CheckCallAddress(rt, in.a);
    const int32_t returnTo = in.next;
    rt.returnStack.push_back(returnTo);
    rt.PushCallFrame();
    const int32_t statement = rt.statementStart;
    rt.pos = in.a + 4;
    if (in.entry == nullptr) in.entry = rt.decoded.At(rt, in.a + 4);
    rt.EnterLevel();
    RunLevel(rt, in.entry);
    rt.pos = returnTo;
    rt.statementStart = statement;
}

#if !TARN_COMPUTED_GOTO
// The typed stores, for the switch of an unoptimised build: one case in its
// loop keeps the loop's frame small.
[[gnu::noinline]] void RunTypedStore(Runtime& rt, const Instr& in) {
    switch (in.code) {
        case kIAssignGlobal + 0: AssignGlobal<kByte>(rt, in); break;
        case kIAssignGlobal + 1: AssignGlobal<kShort>(rt, in); break;
        case kIAssignGlobal + 2: AssignGlobal<kInteger>(rt, in); break;
        case kIAssignGlobal + 3: AssignGlobal<kWord>(rt, in); break;
        case kIAssignGlobal + 4: AssignGlobal<kLong>(rt, in); break;
        case kIAssignGlobal + 5: AssignGlobal<kSingle>(rt, in); break;
        case kIAssignGlobal + 6: AssignGlobal<kDouble>(rt, in); break;
        case kIAssignLocal + 0: AssignLocal<kByte>(rt, in); break;
        case kIAssignLocal + 1: AssignLocal<kShort>(rt, in); break;
        case kIAssignLocal + 2: AssignLocal<kInteger>(rt, in); break;
        case kIAssignLocal + 3: AssignLocal<kWord>(rt, in); break;
        case kIAssignLocal + 4: AssignLocal<kLong>(rt, in); break;
        case kIAssignLocal + 5: AssignLocal<kSingle>(rt, in); break;
        case kIAssignLocal + 6: AssignLocal<kDouble>(rt, in); break;
        case kIAssignElement + 0: AssignElement<kByte>(rt, in); break;
        case kIAssignElement + 1: AssignElement<kShort>(rt, in); break;
        case kIAssignElement + 2: AssignElement<kInteger>(rt, in); break;
        case kIAssignElement + 3: AssignElement<kWord>(rt, in); break;
        case kIAssignElement + 4: AssignElement<kLong>(rt, in); break;
        case kIAssignElement + 5: AssignElement<kSingle>(rt, in); break;
        default: AssignElement<kDouble>(rt, in); break;
    }
}
#endif

} // namespace

[[noreturn, gnu::noinline, gnu::cold]] void StepBudgetExhausted() { ThrowLimit("Step budget exhausted"); }

void BeginHookedStatement(Runtime& rt, int32_t at) {
    if (rt.trace != nullptr) TraceStatement(rt, at);
    rt.statementStart = at;
    const bool exhausted = rt.stepBudget != 0 && --rt.stepBudget == 0;
    rt.UpdateStatementHooks();  // the trace or the budget may just have ended
    if (exhausted) StepBudgetExhausted();
}

// Every statement starts the same way: traced, reported and counted. In
// the dispatch loop itself where it is optimised.
#if TARN_COMPUTED_GOTO
[[gnu::always_inline]]
#endif
static inline void Begin(Runtime& rt, const Instr& in) {
    BeginStatement(rt, in.at);
}

// The instruction after this one, and the one a jump lands on.
#if TARN_COMPUTED_GOTO
[[gnu::always_inline]]
#endif
static inline Instr* Follow(const Runtime& rt, DecodedCode& code, Instr* in) {
    return in->follow ? in->follow : (in->follow = code.At(rt, in->next));
}
#if TARN_COMPUTED_GOTO
[[gnu::always_inline]]
#endif
static inline Instr* Jump(const Runtime& rt, DecodedCode& code, Instr* in) {
    return in->jump ? in->jump : (in->jump = code.At(rt, in->target));
}

// A NEXT whose body runs as one stream (kINextLoop), or one not run yet
// (kINextFirst). The first time a NEXT goes back to its body, the body is
// looked at: when it can run as one stream the NEXT becomes a kINextLoop,
// otherwise a kINext (a loop that ends at once leaves it as it is). A
// kINextLoop runs, while the loop goes on, its body and itself again,
// until the loop ends. Returns the instruction to go on with.
[[gnu::noinline]] static Instr* LoopNext(Runtime& rt, DecodedCode& code, Instr& in) {
    Begin(rt, in);
    if (StepLoop(rt)) {
        if (in.code == kINextFirst) {
            Jump(rt, code, &in);
            code.FuseLoop(rt, in);
            if (in.code != kINextLoop) return in.jump;
        }
        RunLoop(rt, *in.value);
    }
    return Follow(rt, code, &in);
}

// The statements that read on from where an evaluation stopped, and the
// rarer ones: in the loop where it is optimised, apart from it in an
// unoptimised build, so that the loop's frame (which every nested call
// holds) stays small.
#if TARN_COMPUTED_GOTO
#define TARN_STEP [[gnu::always_inline]] static inline
#else
#define TARN_STEP [[gnu::noinline]] static
#endif

// The instruction where the last statement stopped reading: as last time,
// or found anew.
TARN_STEP Instr* Resume(const Runtime& rt, DecodedCode& code, Instr* in) {
    if (rt.pos != in->next || in->follow == nullptr) {
        in->next = rt.pos;
        in->follow = code.At(rt, rt.pos);
    }
    return in->follow;
}
// The statement's routine over the image bytes; null when the level ends.
TARN_STEP Instr* GenericStep(Runtime& rt, DecodedCode& code, Instr* in) {
    rt.pos = in->at + 1;
    if (RunStatement(rt, rt.code[in->at]) == Flow::EndLevel) return nullptr;
    return Resume(rt, code, in);
}
TARN_STEP Instr* RecordStep(Runtime& rt, DecodedCode& code, Instr* in) {
    RunRecordInstruction(rt, *in);
    return Resume(rt, code, in);
}
TARN_STEP Instr* ObjectStep(Runtime& rt, DecodedCode& code, Instr* in) {
    RunObjectInstruction(rt, *in);
    return Resume(rt, code, in);
}
TARN_STEP Instr* SelectValueStep(Runtime& rt, DecodedCode& code, Instr* in) {
    SelectByValue(rt, *in);
    return Resume(rt, code, in);
}
TARN_STEP Instr* CaseValueStep(Runtime& rt, DecodedCode& code, Instr* in) {
    const ByValue r = CaseByValue(rt, in);
    return r.yes ? Follow(rt, code, r.in) : Jump(rt, code, r.in);
}
TARN_STEP Instr* ForValueStep(Runtime& rt, DecodedCode& code, Instr* in) {
    const ByValue r = ForByValue(rt, in);
    return r.yes ? Jump(rt, code, r.in) : Follow(rt, code, r.in);
}
// A conditional jump on a value of any kind; the distance read from where
// the evaluation stopped when that is elsewhere than the value's end. Apart
// from the loop, which keeps its frame as small as the calls need it.
[[gnu::noinline]] static Instr* JumpIfFalseValueStep(Runtime& rt, DecodedCode& code, Instr* in) {
    rt.pos = in->a;
    Evaluate(rt);
    if (rt.pos != in->b) in = code.JumpTail(rt, rt.pos);
    return rt.evalNumber == 0 ? Jump(rt, code, in) : Follow(rt, code, in);
}
TARN_STEP Instr* GosubStep(Runtime& rt, DecodedCode& code, Instr* in) {
    if (rt.gosubCount >= kGosubLevels) Outside("GOSUB nested deeper than 101 levels");
    rt.gosubStack[size_t(rt.gosubCount++)] = in->next;
    return Jump(rt, code, in);
}
TARN_STEP Instr* ReturnStep(Runtime& rt, DecodedCode& code) {
    if (rt.gosubCount == 0) Outside("RETURN without GOSUB");
    return code.At(rt, rt.gosubStack[size_t(--rt.gosubCount)]);
}
#undef TARN_STEP

[[noreturn, gnu::noinline, gnu::cold]] static void JumpOutsideAt(const Instr& in) { Runtime::JumpOutside(in.at); }

// One dispatch loop over the decoded instructions, from `start`. An
// instruction whose successor is not known yet has it decoded when it is
// first needed. The level's local variables exist: a call makes them when it
// raises the depth (PushCallFrame), the other entries through Execute.
void RunLevel(Runtime& rt, Instr* start) {
    ExecLevel level(rt);
    DecodedCode& code = rt.decoded;
    Instr* in = start;

#if TARN_COMPUTED_GOTO
#define TARN_TYPED(name) &&name##1, &&name##2, &&name##3, &&name##4, &&name##5, &&name##6, &&name##7
    static void* const kLabels[kICodeCount] = {
        &&stop, &&stopAfterByte, &&generic, &&endProc, &&jump, &&jumpIfFalse, &&next, &&setResult,
        &&assignParam, &&for_, &&exitFor, &&gosub, &&return_, &&select, &&case_, &&endSelect, &&call,
        TARN_TYPED(assignGlobal), TARN_TYPED(assignLocal), TARN_TYPED(assignElement), &&record,
        &&unlessEq, &&unlessNe, &&unlessGt, &&unlessLt, &&unlessGe, &&unlessLe,
        &&selectValue, &&caseValue, &&forValue, &&object, &&nextFirst, &&nextLoop, &&print, &&keyword,
        &&jumpIfFalseValue, &&jumpOutside,
        &&unlessEqParam, &&unlessNeParam, &&unlessGtParam, &&unlessLtParam, &&unlessGeParam, &&unlessLeParam,
        &&setResultParam,
        &&callArgs, &&valueStore, &&exitProc, &&end,
    };
#undef TARN_TYPED
#define CASE(label, code) label
#define DISPATCH() goto* kLabels[in->code]
#else
#define CASE(label, code) case code
#define DISPATCH() continue
#endif
#define BEGIN() Begin(rt, *in)
#define FOLLOW() in = Follow(rt, code, in)
#define JUMP() in = Jump(rt, code, in)
#define TYPED(label, base, routine)                              \
    CASE(label##1, base + 0) : BEGIN(); routine<kByte>(rt, *in); FOLLOW(); DISPATCH(); \
    CASE(label##2, base + 1) : BEGIN(); routine<kShort>(rt, *in); FOLLOW(); DISPATCH(); \
    CASE(label##3, base + 2) : BEGIN(); routine<kInteger>(rt, *in); FOLLOW(); DISPATCH(); \
    CASE(label##4, base + 3) : BEGIN(); routine<kWord>(rt, *in); FOLLOW(); DISPATCH(); \
    CASE(label##5, base + 4) : BEGIN(); routine<kLong>(rt, *in); FOLLOW(); DISPATCH(); \
    CASE(label##6, base + 5) : BEGIN(); routine<kSingle>(rt, *in); FOLLOW(); DISPATCH(); \
    CASE(label##7, base + 6) : BEGIN(); routine<kDouble>(rt, *in); FOLLOW(); DISPATCH()

    for (;;) {
#if !TARN_COMPUTED_GOTO
        switch (in->code) {
#else
        DISPATCH();
        {
#endif
            CASE(stop, kIStop) : return;
            CASE(stopAfterByte, kIStopAfterByte) :
                // The last byte of the image is never run on its own.
                if (__builtin_expect(rt.trace != nullptr, 0)) TraceStatement(rt, in->at);
                rt.pos = in->at + 1;
                return;
            CASE(generic, kIGeneric) :
                BEGIN();
                in = GenericStep(rt, code, in);
                if (in == nullptr) return;
                DISPATCH();
            CASE(record, kIRecord) :
                // Goes on where a store whose value is evaluated from its bytes ended.
                BEGIN();
                in = RecordStep(rt, code, in);
                DISPATCH();
            CASE(object, kIObject) :
                BEGIN();
                in = ObjectStep(rt, code, in);
                DISPATCH();
            CASE(print, kIPrint) :
            CASE(keyword, kIKeyword) :
                BEGIN();
                RunKeywordInstruction(rt, *in);
                if (rt.pos != in->next || in->follow == nullptr) {
                    in->next = rt.pos;
                    in->follow = code.At(rt, rt.pos);
                }
                in = in->follow;
                DISPATCH();
            CASE(valueStore, kIValueStore) :
                // Goes on where the value's evaluation stopped reading.
                BEGIN();
                RunValueStore(rt, *in);
                if (rt.pos != in->next || in->follow == nullptr) {
                    in->next = rt.pos;
                    in->follow = code.At(rt, rt.pos);
                }
                in = in->follow;
                DISPATCH();
            CASE(exitProc, kIExitProc) :
                BEGIN();
                RunExitProcInstruction(rt, *in);
                return;
            CASE(end, kIEnd) :
                BEGIN();
                RunEndInstruction(rt, *in);
                in = Resume(rt, code, in);
                DISPATCH();
            CASE(endProc, kIEndProc) :
                BEGIN();
                rt.pos = in->at + 1;
                if (__builtin_expect(rt.callDepth < 1 || rt.returnStack.empty(), 0)) EndProcStatement(rt);
                rt.PopCallFrame();
                rt.returnStack.pop_back();
                return;
            CASE(jump, kIJump) :
                BEGIN();
                JUMP();
                DISPATCH();
            CASE(jumpIfFalse, kIJumpIfFalse) :
                BEGIN();
                if (Eval<true>(rt, *in) == 0) JUMP();
                else FOLLOW();
                DISPATCH();
            CASE(next, kINext) :
                BEGIN();
                if (StepLoop(rt)) JUMP();
                else FOLLOW();
                DISPATCH();

            CASE(nextFirst, kINextFirst) :
            CASE(nextLoop, kINextLoop) :
                in = LoopNext(rt, code, *in);
                DISPATCH();
            CASE(setResult, kISetResult) : {
                BEGIN();
                const double v = Eval<true>(rt, *in);
                rt.functionResult.isString = false;
                rt.functionResult.number = v;
                FOLLOW();
                DISPATCH();
            }
            CASE(setResultParam, kISetResultParam) : {
                // As kISetResult, on a value that is a parameter read as it is.
                BEGIN();
                rt.evalString.clear();
                const double v = FrameParam(rt, in->quick.left.index);
                rt.evalNumber = v;
                rt.functionResult.isString = false;
                rt.functionResult.number = v;
                FOLLOW();
                DISPATCH();
            }
            CASE(for_, kIFor) :
                BEGIN();
                if (ForSkips(rt, *in)) JUMP();
                else FOLLOW();
                DISPATCH();
            CASE(exitFor, kIExitFor) :
                BEGIN();
                JUMP();
                if (!rt.forStack.empty()) rt.forStack.pop_back();
                DISPATCH();
            CASE(gosub, kIGosub) :
                BEGIN();
                in = GosubStep(rt, code, in);
                DISPATCH();
            CASE(return_, kIReturn) :
                BEGIN();
                in = ReturnStep(rt, code);
                DISPATCH();
            CASE(select, kISelect) :
                BEGIN();
                SelectNumber(rt, *in);
                FOLLOW();
                DISPATCH();
            CASE(case_, kICase) :
                BEGIN();
                if (CaseMatches(rt, *in)) FOLLOW();
                else JUMP();
                DISPATCH();
            CASE(selectValue, kISelectValue) :
                // Goes on where the value's evaluation stopped reading.
                BEGIN();
                in = SelectValueStep(rt, code, in);
                DISPATCH();
            CASE(caseValue, kICaseValue) :
                BEGIN();
                in = CaseValueStep(rt, code, in);
                DISPATCH();
            CASE(forValue, kIForValue) :
                BEGIN();
                in = ForValueStep(rt, code, in);
                DISPATCH();
            CASE(jumpIfFalseValue, kIJumpIfFalseValue) :
                BEGIN();
                in = JumpIfFalseValueStep(rt, code, in);
                DISPATCH();
            CASE(jumpOutside, kIJumpOutside) :
                // Reached by a jump to before the image: the jump fails.
                JumpOutsideAt(*in);
            CASE(endSelect, kIEndSelect) :
                BEGIN();
                if (rt.selectLevel > 0) --rt.selectLevel;
                FOLLOW();
                DISPATCH();
            CASE(call, kICall) :
                BEGIN();
                CallProcedure(rt, *in);
                FOLLOW();
                DISPATCH();
            CASE(assignParam, kIAssignParam) :
                BEGIN();
                AssignParam(rt, *in);
                FOLLOW();
                DISPATCH();
#if TARN_COMPUTED_GOTO
#define UNLESS(label, code, token)                                                                   \
    CASE(label, code) : BEGIN(); if (CompareFails<token>(rt, *in)) JUMP(); else FOLLOW(); DISPATCH(); \
    CASE(label##Param, code##Param) : BEGIN(); if (CompareFails<token, true>(rt, *in)) JUMP(); else FOLLOW(); DISPATCH();
            UNLESS(unlessEq, kIJumpUnlessEq, kTokEq)
            UNLESS(unlessNe, kIJumpUnlessNe, kTokNe)
            UNLESS(unlessGt, kIJumpUnlessGt, kTokGt)
            UNLESS(unlessLt, kIJumpUnlessLt, kTokLt)
            UNLESS(unlessGe, kIJumpUnlessGe, kTokGe)
            UNLESS(unlessLe, kIJumpUnlessLe, kTokLe)
#undef UNLESS
#else
            case kIJumpUnlessEq:
            case kIJumpUnlessNe:
            case kIJumpUnlessGt:
            case kIJumpUnlessLt:
            case kIJumpUnlessGe:
            case kIJumpUnlessLe:
            case kIJumpUnlessEqParam:
            case kIJumpUnlessNeParam:
            case kIJumpUnlessGtParam:
            case kIJumpUnlessLtParam:
            case kIJumpUnlessGeParam:
            case kIJumpUnlessLeParam:
                BEGIN();
                if (CompareJumpTaken(rt, *in)) JUMP();
                else FOLLOW();
                DISPATCH();
#endif
#if TARN_COMPUTED_GOTO
            TYPED(assignGlobal, kIAssignGlobal, AssignGlobal);
            TYPED(assignLocal, kIAssignLocal, AssignLocal);
            TYPED(assignElement, kIAssignElement, AssignElement);
#endif
            CASE(callArgs, kICallArgs) :
                in = CallArgsStep(rt, in);
                DISPATCH();
#if !TARN_COMPUTED_GOTO
            default:
                BEGIN();
                RunTypedStore(rt, *in);
                FOLLOW();
                DISPATCH();
#endif
        }
    }
#undef CASE
#undef DISPATCH
#undef BEGIN
#undef FOLLOW
#undef JUMP
#undef TYPED
}

void Execute(Runtime& rt) {
    rt.EnsureLocalStores();
    Instr* start = rt.decoded.At(rt, rt.pos);
    rt.EnterLevel();
    RunLevel(rt, start);
}

void RunHandler(Runtime& rt, int32_t address) {
    int32_t saved = rt.pos;
    rt.returnStack.push_back(saved);
    rt.PushCallFrame();
    EnterProcedure(rt, address, saved);
}

} // namespace tarn
