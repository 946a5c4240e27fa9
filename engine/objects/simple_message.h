// The simple message dialog: a text shown to the user with an OK button.
#pragma once

#include "engine/runtime.h"

#include <string>

namespace tarn {

// Shows text in the simple message dialog. Without a windowing layer the
// text goes to standard error as one line, a carriage return inside it
// (the dialog's line break) written as a line end.
void ShowSimpleMessage(Runtime& rt, const std::string& text);

} // namespace tarn
