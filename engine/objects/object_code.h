// Object statements decoded once, the first time they run: the head (class,
// object number or the subscripts of an object-array element), the row and
// member code, and the operands whose bytes are fixed (values, bytes,
// handler addresses, array elements) with their expression streams found,
// kept in the statement's instruction.
//
// Every step is taken only while the read position is where the decoding
// put it; wherever a stream ended elsewhere (a block run inside it, a jump
// into its bytes), or a form has no fixed bytes, the rest of the statement
// is read from the image as the walk reads it. A statement whose head does
// not decode plainly (the image ends in it, an unassigned class, a class
// not built, an undefined member) always runs as the walk.
#pragma once

#include "engine/codes/classes.h"
#include "engine/expressions/evaluator.h"
#include "engine/objects/object_layer.h"
#include "engine/objects/operand_forms.h"
#include "engine/state/stores.h"

#include <cstdint>
#include <vector>

namespace tarn {

class Runtime;
struct ClassObjects;
struct ExprCode;
struct Instr;

// An expression stream and the offset it starts at.
struct StreamAt {
    int32_t at = 0;
    const ExprCode* code = nullptr;
};

// One operand of a decoded statement.
struct ObjectStep {
    RowForm form = kFEnd;
    char conv = 'x';        // kFValue: its conversion letter
    uint8_t byte = 0;       // kFByte: the byte; kFArray: the element form
    uint8_t type = 0;       // kFArray: the element type
    uint8_t count = 0;      // kFArray: subscripts read (the count byte, at least 1)
    int32_t at = 0;         // where its bytes start
    int32_t value = 0;      // kFHandler: the address; kFArray: the array number or slot
    const char* letters = nullptr;  // the row's conversion letters from this form on
    StreamAt stream;        // kFValue: the expression
    StreamAt subscripts[kMaxDims];  // kFArray
};

struct ObjectCode {
    bool walk = true;       // run from the image bytes, as the walk
    uint8_t cls = 0;
    uint8_t property = 0;
    int32_t number = 0;     // the object number, or an element's array number
    const ClassInfo* info = nullptr;
    const PropertyInfo* row = nullptr;
    const RowForm* forms = nullptr;
    int32_t propertyAt = 0;  // where the member code stands
    uint8_t headCount = 0;   // an element's subscripts (0: the head has none)
    StreamAt head[kMaxDims];
    // Delivered without the walk's special cases: not a font row, not a
    // font copy, not a glass frame's parent; byteConversion: the row's
    // single value is also kept as a byte (ByteConversion).
    bool plain = false;
    char byteConversion = 0;
    ClassObjects* objects = nullptr;  // the class's objects in the runtime's layer
    std::vector<ObjectStep> steps;  // the operands decoded, in order
    const char* restConv = nullptr;  // the conversion letters of the forms after them
};

// The kinds of object code kept by offset (DecodedCode::FindObjectCode).
enum : uint8_t { kObjectReadCode, kObjectStatementCode, kObjectElementHeadCode };

// The stream at pos, when its end is known before it runs.
bool FindStream(Runtime& rt, int32_t pos, StreamAt& out);

// Decodes a statement's operands, from its member code (c.info and
// c.property set) and `pos`, where its operands start.
void DecodeOperands(Runtime& rt, int32_t pos, ObjectCode& c);
// Runs a decoded statement's operands from the read position (after its
// member code) on the object with that number, and delivers it.
void RunOperands(Runtime& rt, const ObjectCode& c, int32_t number);

// ObjectLayer::Lookup, for the decoded code's class (assigned).
inline Component* Addressed(const ObjectCode& c, int32_t number) {
    const ClassObjects& objects = *c.objects;
    Component* object = nullptr;
    switch (c.info->storage) {
        case Storage::List:
            if (number >= 0 && size_t(number) < objects.list.size()) object = objects.list[size_t(number)];
            break;
        case Storage::Table:
            if (number >= 0 && number < kTableEntries) object = objects.table[size_t(number)];
            break;
        case Storage::Single: object = objects.single; break;
        case Storage::None: break;
    }
    return object && object->Addressable() ? object : nullptr;
}

// Decodes the head of an object-array element read (OBJREF) whose class
// byte is at `at`: class, array, subscripts and member code.
void DecodeElementHead(Runtime& rt, int32_t at, ObjectCode& c);

// The number of a stream, found anew when the read position is elsewhere
// than where it was decoded: EvaluateNumber, without the search.
inline double StreamNumber(Runtime& rt, const StreamAt& s) {
    const ExprCode* code = s.at == rt.pos ? s.code : rt.expressions.Find(rt, rt.pos);
    EvaluateCode(rt, code, rt.evalNumber, rt.evalString);
    return rt.evalNumber;
}

// Runs the object statement (opcode 8 or 29) of an instruction, decoding it
// on its first run.
void RunObjectInstruction(Runtime& rt, Instr& in);

} // namespace tarn
