#include "engine/state/records.h"

#include "engine/errors.h"
#include "engine/statements/statements.h"

namespace tarn {

namespace {

[[noreturn]] void NoRecords() { ThrowLimit("Records are not available in this build"); }

} // namespace

void ReadRecordToken(Runtime&, uint8_t, EvalStacks&) { NoRecords(); }
void ReadRecordParameter(Runtime&, int32_t, EvalStacks&) { NoRecords(); }
void AssignRecordParameter(Runtime&, int32_t) { NoRecords(); }
int32_t LocateRecordReference(Runtime&, int32_t, bool) { NoRecords(); }
void RunRecordStatement(Runtime&, uint8_t) { NoRecords(); }

} // namespace tarn
