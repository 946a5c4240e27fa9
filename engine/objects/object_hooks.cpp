/*
 * Defines the object hooks for a build without object support: statements, reads and declarations
 * end in a "not available" report and touch no object. Several of these functions also have
 * working definitions in object_model.cpp and object_references.cpp, so one program can link only
 * one of the two sets.
 */
#include "engine/objects/object_hooks.h"

#include "engine/expressions/builtins.h"
#include "engine/pending.h"
#include "engine/statements/statements.h"

namespace tarn {

namespace {

[[noreturn]] void NoObjects() { NotAvailable("Objects"); }

} // namespace

void ObjectStatement(Runtime&) { NoObjects(); }
void ObjectElementStatement(Runtime&) { NoObjects(); }
void RunObjectStatement(Runtime&, uint8_t, int32_t, uint8_t) { NoObjects(); }
void ReadObjectProperty(Runtime&, uint8_t, int32_t, uint8_t, EvalStacks&) { NoObjects(); }
void ReadObjectElementProperty(Runtime&, EvalStacks&) { NoObjects(); }
void CreateObjects(Runtime&, uint8_t, int32_t) { NoObjects(); }
void CreateObjectArray(Runtime&, uint8_t, int32_t, const Bounds&) { NoObjects(); }
void ResizeObjectArray(Runtime&, uint8_t, int32_t, const Bounds&) { NoObjects(); }
// No return value is needed because NoObjects is declared noreturn.
int32_t LocateObjectReference(Runtime&, uint8_t, int32_t) { NoObjects(); }
void RunScreenStatement(Runtime&, uint8_t sub) { StatementNotAvailable(sub); }
void RunScreenBuiltin(Runtime&, uint8_t code, EvalStacks&) { BuiltinNotAvailable(code); }

} // namespace tarn
