// The object layer as the executor and the evaluator see it.
#pragma once

#include "engine/expressions/evaluator.h"
#include "engine/runtime.h"

namespace tarn {

class Component;

// Statements: opcode 8 (class, number, property, operands) and opcode 29
// (class, array, subscripts, property, operands); the opcode has been read.
void ObjectStatement(Runtime& rt);
void ObjectElementStatement(Runtime& rt);
// Reads the operands the property needs and applies them to the object.
void RunObjectStatement(Runtime& rt, uint8_t cls, int32_t number, uint8_t property);
// The same statement as a decoded instruction (object_code.h).
struct Instr;
void RunObjectInstruction(Runtime& rt, Instr& in);

// Reads: PROP, OBJREF and object parameters push exactly one value.
void ReadObjectProperty(Runtime& rt, uint8_t cls, int32_t number, uint8_t property, EvalStacks& st);
void ReadObjectElementProperty(Runtime& rt, EvalStacks& st);  // OBJREF; the token has been read

// Declarations.
void CreateObjects(Runtime& rt, uint8_t cls, int32_t number);
void CreateObjectArray(Runtime& rt, uint8_t cls, int32_t arrayNo, const Bounds& bounds);
void ResizeObjectArray(Runtime& rt, uint8_t cls, int32_t arrayNo, const Bounds& bounds);
// Glass frames come into existence through their parent statement: one more
// frame is appended to the list (the owner may be null).
void AppendGlassFrame(Runtime& rt, Component* owner);

// Reference element location for object arrays: reads the subscript list of
// an array of class cls and returns the element's object number (0 with
// nothing read for classes without arrays).
int32_t LocateObjectReference(Runtime& rt, uint8_t cls, int32_t arrayNo);

} // namespace tarn
