/*
 * Turns a call statement's bytes into a prepared argument list once, then runs the call from that
 * list. CallArgsDecoded checks the statement, has DecodeCallOperands build the list and hangs it
 * on the instruction for RunCallArgs. Running evaluates the address and arguments, fills the
 * callee's slots or the variable list, then enters the procedure. The read position rt.pos links
 * the steps: whenever an evaluation stops somewhere other than the decoded end, the remaining
 * arguments are read from the bytes instead of the prepared list.
 */
#include "engine/statements/call_args.h"

#include "engine/codes/format.h"
#include "engine/codes/opcodes.h"
#include "engine/codes/operands.h"
#include "engine/codes/tokens.h"
#include "engine/codes/types.h"
#include "engine/errors.h"
#include "engine/expressions/evaluator.h"
#include "engine/expressions/expr_code.h"
#include "engine/expressions/values.h"
#include "engine/runtime.h"
#include "engine/state/records.h"
#include "engine/statements/decoded.h"
#include "engine/statements/statements.h"

#include <memory>
#include <string>
#include <vector>

namespace tarn {

// Reads a call's operands from the code tables' fields: the count (or an
// unused byte), the address or its expression, then each argument by the
// call-argument form, or the variable list. Anything the form does not give
// as expected is refused.
bool DecodeCallOperands(const Decoded& d, size_t countAt, bool computed, bool varArgs, CallArgs& c) {
    const std::vector<Operand>& o = d.operands;
    // Checked before c is reset, so a stopped decode leaves the caller's list untouched.
    for (const Operand& x : o)
        if (x.part == Part::Stop) return false;
    // Guarantees both the count at countAt and the address at countAt + 1; later operands are
    // bounds-checked one by one.
    if (o.size() < countAt + 2) return false;
    c = CallArgs{};
    c.computed = computed;
    c.varArgs = varArgs;
    // Returns an index rather than a pointer, since the vector may move as it grows. The code
    // stays null until the stream is first evaluated.
    auto stream = [&](const Operand& x) {
        c.streams.push_back(CallStream{int32_t(x.at), int32_t(x.end), nullptr});
        return uint32_t(c.streams.size() - 1);
    };
    const Operand& address = o[countAt + 1];
    if (c.computed) {
        if (address.part != Part::Expr) return false;
        stream(address);
    } else {
        if (address.part != Part::Address) return false;
        c.address = address.value;
    }
    size_t i = countAt + 2;
    if (c.varArgs) {
        // Operands come in pairs, separator then expression, until a separator holding kEnd. With
        // countAt 0 and one argument, i goes from 2 to 4, and the five operands are used up when i
        // + 1 is 5.
        for (;;) {
            if (i >= o.size() || o[i].part != Part::Sep) return false;
            if (o[i].value == kEnd) break;
            if (i + 1 >= o.size() || o[i + 1].part != Part::Expr) return false;
            CallArg a;
            // The argument starts at its separator, while its stream starts at the expression
            // itself.
            a.at = int32_t(o[i].at);
            a.end = int32_t(o[i + 1].end);
            a.firstStream = stream(o[i + 1]);
            a.streamCount = 1;
            c.args.push_back(a);
            i += 2;
        }
        if (i + 1 != o.size()) return false;
    } else {
        const int argc = o[countAt].value;
        for (int k = 0; k < argc; ++k) {
            if (i >= o.size() || o[i].part != Part::Byte) return false;
            CallArg a;
            a.marker = uint8_t(o[i].value);
            a.at = int32_t(o[i].at);
            ++i;
            if (i >= o.size()) return false;
            // Low markers pass a value and carry one expression; kVariant lies outside that group
            // and is handled as a reference.
            if (a.marker <= kLastValueMarker && a.marker != kVariant) {
                if (o[i].part != Part::Expr) return false;
                a.kind = kArgValue;
                a.firstStream = stream(o[i]);
                a.streamCount = 1;
                ++i;
            } else {
                if (o[i].part != Part::Index) return false;
                const uint16_t index = uint16_t(o[i].value);
                // Kept signed, so 65535 becomes -1; the test for a passed-on reference below uses
                // the unsigned form.
                a.index = int32_t(int16_t(index));
                ++i;
                a.kind = kArgReference;
                if (index == kPassedOnRef) {
                    if (i >= o.size() || o[i].part != Part::Byte) return false;
                    a.kind = kArgPassedOn;
                    a.slot = uint8_t(o[i].value);
                    ++i;
                } else if (a.marker == kVariant || a.marker >= kRecordKind) {
                    if (i >= o.size() || o[i].part != Part::Byte) return false;
                    const uint8_t form = uint8_t(o[i].value);
                    ++i;
                    // Without an element form the argument stays a plain reference by index, and
                    // the form byte needs no further storage.
                    if (IsElementReference(form)) {
                        if (i >= o.size() || o[i].part != Part::Count) return false;
                        a.subscriptCount = uint8_t(o[i].value);
                        ++i;
                        // A count of 0 still has one expression behind it, so at least one stream
                        // is read; streamCount holds this adjusted number, subscriptCount the byte
                        // as written.
                        const int n = a.subscriptCount < 1 ? 1 : a.subscriptCount;
                        a.firstStream = uint32_t(c.streams.size());
                        for (int j = 0; j < n; ++j, ++i) {
                            if (i >= o.size() || o[i].part != Part::Expr) return false;
                            stream(o[i]);
                        }
                        a.streamCount = uint32_t(n);
                        // Markers above kRecordKind are not located here: their streams only serve
                        // to find the argument's end, and the run reads them again from a.at.
                        a.kind = a.marker == kVariant      ? kArgVariantElement
                                 : a.marker == kRecordKind ? kArgRecordElement
                                                           : kArgWalked;
                    }
                }
            }
            a.end = int32_t(o[i - 1].end);
            c.args.push_back(a);
        }
        // Leftover operands mean the form was misread, so the whole list is refused.
        if (i != o.size()) return false;
    }
    c.end = int32_t(d.end);
    return true;
}

// The call statements, read through the statement table.
bool DecodedCode::CallArgsDecoded(const Runtime& rt, Instr& in) {
    const uint8_t* code = rt.code;
    const int32_t size = rt.size;
    if (in.at < 0 || in.at + 1 >= size || code[in.at] != kOpKeyword) return false;
    const uint8_t sub = code[in.at + 1];
    if (sub != kSubCall && sub != kSubCallAddress && sub != kSubCallVarArgs && sub != kSubCallAddressVarArgs)
        return false;
    // The scratch result is reused between decodes. The list copies positions and values out of
    // it, so it keeps no link to it.
    Decoded& d = scratch_;
    if (!DecodeStatement(CodeSpan{code, 0, size_t(size)}, size_t(in.at), &d) || d.statement == nullptr) return false;
    CallArgs c;
    const bool computed = sub == kSubCallAddress || sub == kSubCallAddressVarArgs;
    const bool varArgs = sub == kSubCallVarArgs || sub == kSubCallAddressVarArgs;
    if (!DecodeCallOperands(d, 0, computed, varArgs, c)) return false;
    // The instruction is changed only from here on; a refusal above leaves it as it was.
    in.next = c.end;
    in.a = c.address;
    in.code = kICallArgs;
    // Each list is held through its own pointer, so in.call stays valid when callArgs_ grows.
    callArgs_.push_back(std::make_unique<CallArgs>(std::move(c)));
    in.call = callArgs_.back().get();
    return true;
}

namespace {

// The running procedure's slot, as the routine finds it for a reference
// passed on.
size_t CallerSlot(Runtime& rt, int slot) {
    if (rt.callDepth < 1) ThrowLimit("Parameter used outside a procedure");
    const int64_t i = CallFrames::SlotIndex(rt.callDepth, slot);
    // The cast turns a negative index into a huge one, so this single test covers both ends.
    if (size_t(i) >= rt.frames.numbers.size()) ThrowListIndex(i);
    return size_t(i);
}


// The subscripts of an element reference, each evaluated in turn (the rest
// read from the bytes once one stops elsewhere), then the count checked.
void ReferenceSubscripts(Runtime& rt, CallArgs& c, const CallArg& a, double* value, int& count) {
    // Subscripts beyond kMaxDims are still evaluated but not stored, so the limit is raised only
    // after all of them have run.
    count = int(a.streamCount);
    int j = 0;
    for (; j < count; ++j) {
        Kind kind;
        const bool atEnd = CallStreamEvaluated(rt, c.streams[a.firstStream + uint32_t(j)], kind);
        if (j < kMaxDims) value[j] = rt.evalNumber;
        if (!atEnd) break;
    }
    // Skips the subscript that stopped elsewhere, as its value is already stored. With three
    // subscripts and a stop at j = 1, only j = 2 is read from the bytes; after a full first loop
    // nothing is left.
    for (++j; j < count; ++j) {
        const double v = EvaluateNumber(rt);
        if (j < kMaxDims) value[j] = v;
    }
    if (count > kMaxDims) ThrowLimit("More than 5 subscripts");
}

// One argument into slot k of depth; false when the read position is not
// at the argument's end afterwards (the rest is then read from the bytes).
bool StoreArgument(Runtime& rt, CallArgs& c, const CallArg& a, int32_t depth, int k) {
    switch (a.kind) {
        case kArgValue: {
            Kind kind;
            const bool atEnd = CallStreamEvaluated(rt, c.streams[a.firstStream], kind);
            // The slot is looked up after the evaluation, so no index or reference into the frames
            // is held while the expression runs.
            const size_t i = ArgumentSlot(rt, depth, k);
            if (kind == Kind::String) rt.frames.strings[i] = rt.evalString;
            else rt.frames.numbers[i] = rt.evalNumber;
            return atEnd;
        }
        case kArgReference: rt.frames.refs[ArgumentSlot(rt, depth, k)] = RefSlot{a.marker, a.index}; break;
        case kArgPassedOn: {
            // Only the index comes from the caller's slot; the marker is the one written in this
            // call. The index is copied out before the new slot is requested.
            const int32_t index = rt.frames.refs[CallerSlot(rt, a.slot)].index;
            rt.frames.refs[ArgumentSlot(rt, depth, k)] = RefSlot{a.marker, index};
            break;
        }
        case kArgVariantElement:
        case kArgRecordElement: {
            const bool variant = a.kind == kArgVariantElement;
            // Looked up before the subscripts, so an undeclared record array raises before any of
            // them is evaluated.
            const ArrayDescriptor& d =
                variant ? TypedDescriptor(rt, kVariant, a.index) : RecordArrayDescriptor(rt, a.index);
            double value[kMaxDims] = {};
            int count = 0;
            ReferenceSubscripts(rt, c, a, value, count);
            const bool atEnd = rt.pos == a.end;
            const int64_t entry = LocateReferenceAt(d, a.index, value, count, false);
            // Raises for an entry with no record before the reference is stored.
            if (!variant) RecordAt(rt, entry);
            rt.frames.refs[ArgumentSlot(rt, depth, k)] = RefSlot{a.marker, int32_t(entry)};
            return atEnd;
        }
        default:  // kArgWalked
            // Back to the marker byte, because ReadCallArgument takes the argument from its start.
            rt.pos = a.at;
            ReadCallArgument(rt, depth, k);
            return rt.pos == a.end;
    }
    rt.pos = a.end;
    return true;
}

// The variable list, as the routine gathers it: every value first, then
// the list's slots filled. walk: the list is read from the read position.
void GatherVarArgs(Runtime& rt, CallArgs& c, bool walk) {
    // Values are gathered locally, so rt.varArgs keeps its old contents while arguments are
    // evaluated and when one of them raises.
    std::vector<double> numbers;
    std::vector<std::string> strings;
    auto keep = [&](Kind kind) {
        if (kind == Kind::String) strings.push_back(rt.evalString);
        else numbers.push_back(rt.evalNumber);
        // Numbers and strings are limited separately. Slots are filled from 1, so stopping at
        // kVarArgSlots values keeps the highest slot at kVarArgSlots - 1.
        if (numbers.size() >= kVarArgSlots || strings.size() >= kVarArgSlots)
            ThrowLimit("More than 255 arguments in a variable argument list");
    };
    for (size_t k = 0; !walk && k < c.args.size(); ++k) {
        Kind kind;
        walk = !CallStreamEvaluated(rt, c.streams[c.args[k].firstStream], kind);
        // Kept even when the stream stopped elsewhere: the value is valid, and reading resumes
        // with the separator after it.
        keep(kind);
    }
    if (walk) {
        for (;;) {
            if (rt.AtEnd() || rt.U8() == kEnd) break;
            keep(Evaluate(rt));
        }
    } else {
        rt.pos = c.end;
    }
    for (size_t i = 0; i < numbers.size(); ++i) rt.varArgs.numbers[i + 1] = numbers[i];
    for (size_t i = 0; i < strings.size(); ++i) rt.varArgs.strings[i + 1] = std::move(strings[i]);
    rt.varArgs.numberCount = int(numbers.size());
    rt.varArgs.stringCount = int(strings.size());
}

} // namespace

// Evaluates one prepared expression, leaving its result in rt.evalNumber or rt.evalString as kind
// tells. The compiled code is looked up by start position on first use and remembered in the
// stream. False means the read position did not land on the decoded end, so the caller must not
// rely on later prepared positions.
bool CallStreamEvaluated(Runtime& rt, CallStream& s, Kind& kind) {
    if (s.code == nullptr) s.code = rt.expressions.Find(rt, s.at);
    rt.pos = s.at;
    kind = EvaluateCode(rt, s.code, rt.evalNumber, rt.evalString);
    return rt.pos == s.end;
}

// Fills the slots one depth below the caller, before the frame is pushed, so passed-on references
// still resolve against the caller. The argument that stopped elsewhere is already stored: if
// argument 1 of 4 does so, k is 2 when ReadCallArgument takes over. With walk set on entry, all
// arguments are read from the bytes.
void FillCallArguments(Runtime& rt, CallArgs& c, bool walk) {
    const int32_t depth = rt.callDepth + 1;
    const int count = int(c.args.size());
    int k = 0;
    for (; !walk && k < count; ++k) walk = !StoreArgument(rt, c, c.args[size_t(k)], depth, k);
    if (walk)
        for (; k < count; ++k) ReadCallArgument(rt, depth, k);
    else rt.pos = c.end;
}

// Runs the whole call: address, arguments, frame, body, return. A computed address is evaluated
// before the arguments but checked after them, so a fault in an argument is raised first.
void RunCallArgs(Runtime& rt, Instr& in) {
    CallArgs& c = *in.call;
    int64_t address = c.address;
    bool walk = false;
    if (c.computed) {
        Kind kind;
        walk = !CallStreamEvaluated(rt, c.streams[0], kind);
        address = Truncated(rt.evalNumber);
    }
    if (c.varArgs) {
        GatherVarArgs(rt, c, walk);
    } else {
        FillCallArguments(rt, c, walk);
    }
    CheckCallAddress(rt, address);
    // Taken after the arguments, where the caller continues; on the walked path this may differ
    // from c.end.
    const int32_t returnTo = rt.pos;
    rt.returnStack.push_back(returnTo);
    rt.PushCallFrame();
    const int32_t statement = rt.statementStart;
    rt.pos = int32_t(address) + 4;
    Instr* entry;
    if (!c.computed) {
        // A fixed address leads to the same entry each time, so it is remembered on the
        // instruction; a computed one may change and is looked up on each call.
        if (in.entry == nullptr) in.entry = rt.decoded.At(rt, int32_t(address) + 4);
        entry = in.entry;
    } else {
        entry = rt.decoded.At(rt, int32_t(address) + 4);
    }
    rt.EnterLevel();
    RunLevel(rt, entry);
    // Position and statement start are put back, so the caller goes on in its own statement
    // whatever the body left there.
    rt.pos = returnTo;
    rt.statementStart = statement;
    if (!c.computed && !c.varArgs) RunCallContinuation(rt);
}

} // namespace tarn
