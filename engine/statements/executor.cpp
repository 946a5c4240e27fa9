#include "engine/statements/executor.h"

#include "engine/codes/opcodes.h"
#include "engine/errors.h"
#include "engine/expressions/evaluator.h"
#include "engine/expressions/values.h"
#include "engine/objects/object_hooks.h"
#include "engine/sandbox.h"
#include "engine/source_lines.h"
#include "engine/statements/decoded.h"
#include "engine/statements/statements.h"

namespace tarn {

namespace {

// Counts a nested executor level and keeps the native stack in bounds.
struct ExecLevel {
    Runtime& rt;
    explicit ExecLevel(Runtime& r) : rt(r) { rt.EnterLevel(); }
    ~ExecLevel() { --rt.nesting; }
};

enum class Flow { Continue, EndLevel };

Flow RunKeyword(Runtime& rt, uint8_t sub) {
    if (__builtin_expect(rt.sandbox, 0) && SandboxRefusesStatement(sub)) {
        const StatementInfo* info = FindSubOpcode(sub);
        SandboxRefusal(info ? info->name : "statement");
    }
    switch (sub) {
        case kSubDim: DimStatement(rt); break;
        case kSubPrint: PrintStatement(rt); break;
        case kSubCall: CallStatement(rt, false); break;
        case kSubJumpIfFalse: JumpIfFalseStatement(rt); break;
        case kSubJump: rt.Jump(rt.I32()); break;
        case kSubExitProc: ExitProcStatement(rt); return Flow::EndLevel;
        case kSubFor: ForStatement(rt); break;
        case kSubNext: NextStatement(rt); break;
        case kSubEnd: rt.host.endProcess(0); break;
        case kSubCallVarArgs: CallVarArgsStatement(rt, false); break;
        case kSubExitFor: ExitForStatement(rt); break;
        case kSubGosub: GosubStatement(rt); break;
        case kSubReturn: ReturnStatement(rt); break;
        case kSubSelect: SelectStatement(rt); break;
        case kSubCase: CaseStatement(rt); break;
        case kSubEndSelect:
            if (rt.selectLevel > 0) --rt.selectLevel;
            break;
        case kSubCallAddress: CallStatement(rt, true); break;
        case kSubCallAddressVarArgs: CallVarArgsStatement(rt, true); break;
        case kSubRedim: RedimStatement(rt); break;
        case kSubRestore: RestoreStatement(rt); break;
        case kSubSetScratch1: SetScratchStatement(rt, 1); break;
        case kSubSetScratch2: SetScratchStatement(rt, 2); break;
        case kSubSort: SortStatement(rt); break;
        case kSubFillArray: FillArrayStatement(rt); break;

        case kSubColor:
        case kSubLocate:
        case kSubCls:
        case kSubConsoleTitle:
        case kSubCopyPage:
        case kSubPokeScreen:
        case kSubPrintPage:
        case kSubPokePage:
        case kSubStdout:
        case kSubRawKeys: RunConsoleStatement(rt, sub); break;

        case kSubChdir:
        case kSubChdrive:
        case kSubMkdir:
        case kSubRmdir:
        case kSubDeleteFile:
        case kSubRename:
        case kSubLprint:
        case kSubEndPrint:
        case kSubExtractResource: RunFileStatement(rt, sub); break;

        case kSubCallDll:
        case kSubCallDllFunction:
        case kSubForgetLibrary: RunDllStatement(rt, sub); break;

        case kSubMessage:
        case kSubMouseCursor:
        case kSubProcessEvents:
        case kSubMessageBox:
        case kSubRemoveMessage:
        case kSubMessageDialog:
        case kSubSendMessage:
        case kSubPostMessage:
        case kSubSetCursorImage: RunScreenStatement(rt, sub); break;

        case kSubSleep:
        case kSubRandomize:
        case kSubRunWait:
        case kSubRun:
        case kSubPlaySound:
        case kSubMemCopy:
        case kSubOutWord:
        case kSubSetEnv:
        case kSubSetDecimal:
        case kSubSetArg:
        case kSubOutByte:
        case kSubSound:
        case kSubPlayResource:
        case kSubMemFill: RunSystemStatement(rt, sub); break;

        default: break;  // no-operation sub-opcodes: only the byte is consumed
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
inline void AssignGlobal(Runtime& rt, const Instr& in) {
    const double v = Value(rt, *in.value);
    StoreTyped<T>(rt.globals.numbers, in.a, v);
}

template <uint8_t T>
inline void AssignLocal(Runtime& rt, const Instr& in) {
    const double v = Value(rt, *in.value);
    if (__builtin_expect(rt.callDepth < 1, 0)) Outside("Local variable assigned outside a procedure");
    StoreTyped<T>(rt.Locals().numbers, in.a, v);
}

// Apart from the loop, so that its stack of subscripts is not part of every
// executor level's frame.
template <uint8_t T>
[[gnu::noinline]] void AssignElement(Runtime& rt, const Instr& in) {
    double stack[kDecodedStack];
    rt.evalString.clear();
    const double* subscripts = RunSubscripts(rt, *in.subscripts, in.n, stack);
    rt.evalNumber = subscripts[in.n - 1];
    const size_t entry = ElementEntry(rt, T, in.a, subscripts, in.n);
    const double v = Value(rt, *in.value);
    // By entry, not by reference: a call in the value may have grown the store.
    rt.arrays.numbers.Of<T>()[entry] = Narrowed<T>(v);
}

// NEXT on a DOUBLE or LONG counter, global or local, stepped as NextStep
// steps it. Returns 1 when the loop goes on, 0 when it ends, -1 for every
// other counter (and every fault), which NextStep steps and reports.
inline int QuickNext(Runtime& rt) {
    if (rt.forStack.empty()) return -1;
    ForRecord& r = rt.forStack.back();
    if (r.scope != 1 && rt.callDepth < 1) return -1;
    NumericStores& n = r.scope == 1 ? rt.globals.numbers : rt.Locals().numbers;
    double value;
    if (r.type == kDouble) {
        if (uint32_t(r.index) >= n.doubles.size()) return -1;
        value = n.doubles[size_t(r.index)] += r.step;
    } else if (r.type == kLong) {
        if (uint32_t(r.index) >= n.longs.size() || !(r.step > -2147483649.0 && r.step < 2147483648.0)) return -1;
        int32_t& c = n.longs[size_t(r.index)];
        c = int32_t(uint32_t(c) + uint32_t(int32_t(r.step)));
        value = c;
    } else {
        return -1;
    }
    if ((r.step < 0 && value >= r.limit) || (r.step > 0 && value <= r.limit)) return 1;
    rt.forStack.pop_back();
    return 0;
}

void AssignParam(Runtime& rt, const Instr& in) {
    const double v = Value(rt, *in.value);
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

[[noreturn, gnu::noinline, gnu::cold]] static void StepBudgetExhausted() { ThrowLimit("Step budget exhausted"); }

// Every statement starts the same way: traced, reported and counted. In
// the dispatch loop itself where it is optimised.
#if TARN_COMPUTED_GOTO
[[gnu::always_inline]]
#endif
static inline void Begin(Runtime& rt, const Instr& in) {
    if (__builtin_expect(rt.trace != nullptr, 0)) TraceStatement(rt, in.at);
    rt.statementStart = in.at;
    if (rt.stepBudget != 0 && --rt.stepBudget == 0) StepBudgetExhausted();
}

// The instruction after this one, and the one a jump lands on.
static inline Instr* Follow(const Runtime& rt, DecodedCode& code, Instr* in) {
    return in->follow ? in->follow : (in->follow = code.At(rt, in->next));
}
static inline Instr* Jump(const Runtime& rt, DecodedCode& code, Instr* in) {
    return in->jump ? in->jump : (in->jump = code.At(rt, in->target));
}

// One dispatch loop over the decoded instructions. An instruction whose
// successor is not known yet has it decoded when it is first needed.
void Execute(Runtime& rt) {
    ExecLevel level(rt);
    rt.EnsureLocalStores();
    DecodedCode& code = rt.decoded;
    Instr* in = code.At(rt, rt.pos);

#if TARN_COMPUTED_GOTO
#define TARN_TYPED(name) &&name##1, &&name##2, &&name##3, &&name##4, &&name##5, &&name##6, &&name##7
    static void* const kLabels[kICodeCount] = {
        &&stop, &&stopAfterByte, &&generic, &&endProc, &&jump, &&jumpIfFalse, &&next, &&setResult,
        &&assignParam, TARN_TYPED(assignGlobal), TARN_TYPED(assignLocal), TARN_TYPED(assignElement),
        &&record,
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
            CASE(generic, kIGeneric) : {
                BEGIN();
                rt.pos = in->at + 1;
                if (RunStatement(rt, rt.code[in->at]) == Flow::EndLevel) return;
                // Where the statement ended: as last time, or found anew.
                if (rt.pos != in->next || in->follow == nullptr) {
                    in->next = rt.pos;
                    in->follow = code.At(rt, rt.pos);
                }
                in = in->follow;
                DISPATCH();
            }
            CASE(record, kIRecord) :
                BEGIN();
                RunRecordInstruction(rt, *in);
                // Where a store whose value is evaluated from its bytes ended.
                if (rt.pos != in->next || in->follow == nullptr) {
                    in->next = rt.pos;
                    in->follow = code.At(rt, rt.pos);
                }
                in = in->follow;
                DISPATCH();
            CASE(endProc, kIEndProc) :
                BEGIN();
                rt.pos = in->at + 1;
                EndProcStatement(rt);
                return;
            CASE(jump, kIJump) :
                BEGIN();
                JUMP();
                DISPATCH();
            CASE(jumpIfFalse, kIJumpIfFalse) :
                BEGIN();
                if (Value(rt, *in->value) == 0) JUMP();
                else FOLLOW();
                DISPATCH();
            CASE(next, kINext) : {
                BEGIN();
                int on = QuickNext(rt);
                if (on < 0) {
                    // NextStep moves the read position when the loop goes on.
                    rt.pos = in->next;
                    NextStep(rt, in->target);
                    on = rt.pos == in->target && in->target != in->next;
                }
                if (on) JUMP();
                else FOLLOW();
                DISPATCH();
            }
            CASE(setResult, kISetResult) : {
                BEGIN();
                const double v = Value(rt, *in->value);
                rt.functionResult.isString = false;
                rt.functionResult.number = v;
                FOLLOW();
                DISPATCH();
            }
            CASE(assignParam, kIAssignParam) :
                BEGIN();
                AssignParam(rt, *in);
                FOLLOW();
                DISPATCH();
#if TARN_COMPUTED_GOTO
            TYPED(assignGlobal, kIAssignGlobal, AssignGlobal);
            TYPED(assignLocal, kIAssignLocal, AssignLocal);
            TYPED(assignElement, kIAssignElement, AssignElement);
#else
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

void RunHandler(Runtime& rt, int32_t address) {
    int32_t saved = rt.pos;
    rt.returnStack.push_back(saved);
    rt.PushCallFrame();
    EnterProcedure(rt, address, saved);
}

} // namespace tarn
