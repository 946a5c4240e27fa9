#include "engine/objects/simple_message.h"

#include "engine/objects/message_boxes.h"

namespace tarn {

// The simple message dialog; without a window layer (or a display) the
// message boxes unit writes the text to standard error.
void ShowSimpleMessage(Runtime& rt, const std::string& text) { ShowMessageText(rt, text); }

} // namespace tarn
