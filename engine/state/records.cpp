#include "engine/state/records.h"

#include "engine/pending.h"
#include "engine/statements/statements.h"

namespace tarn {

namespace {

[[noreturn]] void NoRecords() { NotAvailable("Records"); }

} // namespace

void ReadRecordToken(Runtime&, uint8_t, EvalStacks&) { NoRecords(); }
void ReadRecordParameter(Runtime&, int32_t, EvalStacks&) { NoRecords(); }
void AssignRecordParameter(Runtime&, int32_t) { NoRecords(); }
int32_t LocateRecordReference(Runtime&, int32_t, bool) { NoRecords(); }
void RunRecordStatement(Runtime&, uint8_t) { NoRecords(); }

} // namespace tarn
