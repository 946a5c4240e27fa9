// CALL statements with arguments of every kind, decoded once (kICallArgs):
// CALL and CALLADDRESS with text, number, VARIANT and reference arguments,
// and the variable argument forms of both.
//
// Each argument is decoded from the call's operands (the code tables'
// call-argument form) into what running it needs: a value's expression
// stream, found once and kept; a reference's marker and index, the caller's
// slot of a reference passed on, or an element reference's subscript
// streams. Running the call reads no image bytes and looks nothing up by
// offset. The order of the routine is kept: a computed address first, each
// argument in turn (evaluated and stored in its slot of the next depth),
// the address checked, then the procedure, then a block after the call.
//
// An evaluation may stop reading elsewhere than its decoded end (a block
// run after a function call in it): the rest of the call is then read from
// the bytes where it stopped, exactly as the routine reads it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace tarn {

class Runtime;
struct Decoded;
struct ExprCode;
struct Instr;
enum class Kind : uint8_t;

// An expression operand: where it starts and ends, and its decoded code,
// found when the call first runs.
struct CallStream {
    int32_t at = 0;
    int32_t end = 0;
    const ExprCode* code = nullptr;
};

enum : uint8_t {
    kArgValue,           // stream: a text, number or VARIANT value
    kArgReference,       // marker, index: a variable or array passed by reference
    kArgPassedOn,        // marker, slot: the caller's own reference parameter passed on
    kArgVariantElement,  // marker, index, subscripts: an element of a VARIANT array
    kArgRecordElement,   // marker, index, subscripts: an element of a record array
    kArgWalked,          // another reference form (object elements): read from its bytes
};

struct CallArg {
    uint8_t kind = kArgValue;
    uint8_t marker = 0;
    uint8_t slot = 0;
    uint8_t subscriptCount = 0;  // the count byte as read
    int32_t index = 0;
    int32_t at = 0;              // the marker byte
    int32_t end = 0;             // after the argument
    uint32_t firstStream = 0;    // value: its stream; elements: the first subscript
    uint32_t streamCount = 0;
};

struct CallArgs {
    bool computed = false;  // the address is an expression (streams[0])
    bool varArgs = false;   // the arguments are a variable list (one stream each)
    int32_t address = 0;
    int32_t end = 0;        // after the last argument (a variable list: after its end byte)
    std::vector<CallArg> args;
    std::vector<CallStream> streams;
};

// Reads a call's fields as the code tables' decoder gave them: the count
// byte at operand countAt, then the address (computed: its expression), then
// the arguments or the variable list. False when they are not as expected.
bool DecodeCallOperands(const Decoded& d, size_t countAt, bool computed, bool varArgs, CallArgs& c);

// Evaluates a stream from its start, as an evaluation at that read position
// does; false when it stopped reading elsewhere than its end.
bool CallStreamEvaluated(Runtime& rt, CallStream& s, Kind& kind);

// Fills the next depth's slots from the arguments, in order (from the read
// position, as the routine reads them, once one stops elsewhere or when
// walk is set); the read position is after the arguments.
void FillCallArguments(Runtime& rt, CallArgs& c, bool walk);

// Runs a kICallArgs instruction; the read position is where the walk of the
// statement would leave it (after a block that followed the call).
void RunCallArgs(Runtime& rt, Instr& in);

} // namespace tarn
