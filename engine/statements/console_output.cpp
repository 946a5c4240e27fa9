// Console output statements.
#include "engine/codes/opcodes.h"
#include "engine/console/crt.h"
#include "engine/expressions/evaluator.h"
#include "engine/expressions/format.h"
#include "engine/statements/statements.h"

namespace tarn {

void PrintStatement(Runtime& rt) {
    Crt& crt = rt.Console();
    if (Evaluate(rt) == Kind::String) crt.Write(rt.evalString);
    else crt.Write(FormatPrintNumber(rt.evalNumber, rt.Format()));
    if (rt.U8() != kEnd) crt.NewLine();
}


} // namespace tarn
