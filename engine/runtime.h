// The runtime context: everything a running program owns. There are no engine
// globals; several programs can run side by side, each in its own Runtime.
#pragma once

#include "engine/expressions/expr_code.h"
#include "engine/statements/decoded.h"
#include "engine/state/frames.h"
#include "engine/state/stores.h"

#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace tarn {

class Crt;
struct FormatSettings;
struct SystemState;
struct DllState;
struct RecordStore;
class ObjectLayer;
struct PrinterState;
struct TextBuiltinState;
struct LineTable;
struct TraceState;

static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__, "the image format is little-endian");

// Where a run's output goes and how it ends; tests replace these.
struct RuntimeHost {
    // END: the process ends at once with this code (tests throw instead).
    std::function<void(int)> endProcess;
    // Standard output and error writers; default to the process's streams.
    std::function<void(const char*, size_t)> writeOut;
    std::function<void(const char*, size_t)> writeErr;
};

class Runtime {
public:
    Runtime();
    ~Runtime();
    Runtime(const Runtime&) = delete;
    Runtime& operator=(const Runtime&) = delete;

    // ---- program image and read position (the program counter) ----
    std::vector<uint8_t> image;
    const uint8_t* code = nullptr;
    int32_t size = 0;
    int32_t pos = 0;
    int32_t statementStart = 0;  // offset of the statement being run, for reports

    std::vector<int32_t> resources;  // image offsets of resource length fields
    int32_t dataStart = 0;
    int32_t dataPointer = 0;
    int32_t dataEnd = 0;  // first byte after the DATA items
    int32_t mainStart = 0;
    std::unique_ptr<LineTable> lines;  // where statements came from, when the image has a line table

    void SetImage(std::vector<uint8_t> bytes);
    ExprStore expressions;  // expression streams decoded once, kept by the offsets reached
    DecodedCode decoded;    // statements decoded once, as they are reached

    // Reads at the read position. A read at the end of the image yields no
    // byte: missing bytes read as zero and the position stays at the end.
    uint8_t U8() { return pos < size ? code[pos++] : ReadPastEnd8(); }
    int16_t I16() { return int16_t(Fixed<uint16_t>()); }
    uint16_t U16() { return Fixed<uint16_t>(); }
    int32_t I32() { return int32_t(Fixed<uint32_t>()); }
    uint32_t U32() { return Fixed<uint32_t>(); }
    float F32() { return Fixed<float>(); }
    double F64() { return Fixed<double>(); }
    bool AtEnd() const { return pos >= size; }
    void Jump(int32_t distance) { MoveTo(int64_t(pos) + distance); }  // relative to the current position
    void MoveTo(int64_t position) {
        if (__builtin_expect(position < 0, 0)) JumpOutside(position);
        pos = position > size ? size : int32_t(position);
    }
    [[noreturn]] static void JumpOutside(int64_t position);

    // ---- stores ----
    ScalarStore globals;
    std::vector<VariantCell> variants;               // scalar variants and variant arrays
    std::vector<std::unique_ptr<ScalarStore>> locals;  // entry d - 1 for depth d
    int32_t localsMade = 0;  // the size of locals, which only grows
    ArrayStore arrays;

    ScalarStore& Locals() { return *locals[size_t(callDepth - 1)]; }
    void EnsureLocalStores() {
        if (callDepth > localsMade) AddLocalStores();
    }
    void AddLocalStores();

    // ---- calls and control state ----
    // Only SetCallDepth, PushCallFrame and PopCallFrame change callDepth, so
    // that frameBase stays the first slot index of the current depth.
    int32_t callDepth = 0;
    int64_t frameBase = -kSlotsPerFrame;  // CallFrames::SlotIndex(callDepth, 0)
    void SetCallDepth(int32_t depth) {
        callDepth = depth;
        frameBase = CallFrames::SlotIndex(depth, 0);
    }
    void PopCallFrame() {
        --callDepth;
        frameBase -= kSlotsPerFrame;
    }
    // Slot indices of the current depth and of the next one (the callee's).
    int64_t OwnSlotIndex(int slot) const { return frameBase + slot; }
    int64_t NextSlotIndex(int slot) const { return frameBase + kSlotsPerFrame + slot; }
    std::vector<int32_t> returnStack;
    CallFrames frames;
    std::vector<ForRecord> forStack;
    bool forStackUsed = false;
    std::array<int32_t, kGosubLevels> gosubStack{};
    int32_t gosubCount = 0;
    std::array<SelectLevel, kSelectLevels> selectStack{};
    int32_t selectLevel = 0;
    FunctionResultHolder functionResult;
    ScratchValues scratch;
    VarArgList varArgs;
    double evalNumber = 0;
    std::string evalString;

    // CallDepth + 1, with the slots of the depth after it and the local
    // variables of the new depth.
    void PushCallFrame() {
        ++callDepth;
        frameBase += kSlotsPerFrame;
        if (__builtin_expect(callDepth > readyDepth, 0)) MakeDepthReady();
    }
    // The deepest depth known to have its local store and its callee's
    // slots (both only grow), so that a call tests one number.
    int32_t readyDepth = 0;
    void MakeDepthReady();

    // ---- nesting guards ----
    int32_t nesting = 0;          // executor levels plus evaluations in progress
    int32_t maxNesting = 10000;   // documented limit of nested levels
    uintptr_t stackBase = 0;      // native stack address at start of the run
    size_t stackBudget = 0;       // bytes of native stack the run may use
    uintptr_t stackLimit = 0;     // lowest native stack address a level may start at
    uint64_t stepBudget = 0;      // statements left before a forced stop (0: no limit)
    std::unique_ptr<TraceState> trace;  // source lines reported as they run, when asked for
    // True whenever a trace or a step budget is active (it may stay true a
    // little longer), so that a statement's start tests one flag. The run
    // sets it from the budget and the trace before its first statement.
    bool statementHooks = false;
    void UpdateStatementHooks() { statementHooks = trace != nullptr || stepBudget != 0; }
    int64_t storeLimit = (int64_t(1) << 31) - 1;  // largest store, array or text, in bytes or entries
    bool sandbox = false;         // refuse what reaches outside the process (fuzzing)
    [[noreturn]] void StackExhausted();
    // Counts one more nested level, with a limit error before the count or
    // the native stack runs out; on an error the count is left as it was.
    void EnterLevel() {
        CountLevel();
        char probe;
        if (__builtin_expect(reinterpret_cast<uintptr_t>(&probe) < stackLimit, 0)) {
            --nesting;
            StackExhausted();
        }
    }
    // The count alone, for a level entered from one that has just checked
    // the native stack and holds little of it: a function called from an
    // expression, whose evaluation has entered a level itself.
    void CountLevel() {
        if (__builtin_expect(++nesting > maxNesting, 0)) {
            --nesting;
            NestingTooDeep();
        }
    }
    [[noreturn]] void NestingTooDeep();

    // Evaluation work areas, one per evaluation nesting level, reused.
    struct EvalFrame {
        double numbers[8];
        std::string strings[8];
    };
    std::vector<std::unique_ptr<EvalFrame>> evalFrames;
    int32_t evalLevel = 0;

    // ---- process-wide program state ----
    std::vector<std::string> args;  // command-line argument list, entry 0 the program path
    uint32_t randomSeed = 0;
    bool eventSuppression = false;
    bool handlerBusy = false;
    int32_t mouseEventX = 0, mouseEventY = 0;

    RuntimeHost host;

    // Subsystems with state of their own, created on first use.
    std::unique_ptr<FormatSettings> format;
    std::unique_ptr<Crt> crt;
    std::unique_ptr<SystemState> system;
    std::unique_ptr<DllState> dll;
    std::unique_ptr<RecordStore> records;
    std::unique_ptr<ObjectLayer> objects;
    std::unique_ptr<PrinterState> printer;
    std::unique_ptr<TextBuiltinState> textBuiltins;

    FormatSettings& Format();
    Crt& Console();
    SystemState& System();

    void WriteOut(const char* data, size_t n) { host.writeOut(data, n); }
    void WriteOut(const std::string& s) { host.writeOut(s.data(), s.size()); }

private:
    uint8_t ReadPastEnd8() { pos = size; return 0; }
    template <typename T>
    T Fixed() {
        T value{};
        if (pos >= 0 && int64_t(pos) + int64_t(sizeof(T)) <= size) {
            std::memcpy(&value, code + pos, sizeof(T));
            pos += int32_t(sizeof(T));
        } else {
            if (pos >= 0 && pos < size) std::memcpy(&value, code + pos, size_t(size - pos));
            pos = size;
        }
        return value;
    }
};

} // namespace tarn
