// Printer output of LPRINT and ENDPRINT.
#pragma once

namespace tarn {

struct PrinterState {};

} // namespace tarn
