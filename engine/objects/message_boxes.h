// Message boxes, message dialogs and the simple message: shown by the window
// layer, or, when no user can answer (no display), written to standard error
// and answered with their default button.
#pragma once

#include <cstdint>
#include <string>

namespace tarn {

class Runtime;

// MESSAGE and the simple message dialog: the text's CR characters break lines.
void ShowMessageText(Runtime& rt, const std::string& text);
// The message box: the platform's style bits in flags; answers the button code.
int32_t ShowMessageBox(Runtime& rt, const std::string& text, const std::string& caption, int32_t flags);
// The message dialog: type 0..4, a button set; answers the modal result.
int32_t ShowMessageDialog(Runtime& rt, const std::string& text, int32_t type, int32_t buttons, int32_t help);

// The answer of a box or dialog that nobody can answer: its default button.
int32_t DefaultBoxAnswer(int32_t flags);
int32_t DefaultDialogAnswer(int32_t buttons);
// The dialog's title for its type ("Warning", "Error", ...), or the program's
// title for a custom dialog.
std::string DialogTitle(Runtime& rt, int32_t type);
// The program's title: its file name without directory and extension.
std::string ProgramTitle(Runtime& rt);
// What an unattended box writes to standard error.
void WriteUnattended(Runtime& rt, const std::string& caption, const std::string& text);

// True when no display is available for a window layer.
bool NoDisplay();

} // namespace tarn
