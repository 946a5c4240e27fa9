// Events: handler entry with parameters, results flowing back, the rules of
// the form events and the mouse, and the window-message hook. The window
// layer calls these from its event callbacks; everything here is free of the
// platform, so the rules can be tested without a display.
#pragma once

#include "engine/objects/component.h"

#include <functional>
#include <string>

namespace tarn {

class Runtime;

// Shift code of the modifier keys as handlers receive it.
inline constexpr int32_t kShiftDown = 256, kAltDown = 16, kCtrlDown = 1;

// One handler run: parameters go into the slots of depth CallDepth + 1, the
// handler runs there, and result slots can be read back afterwards.
class HandlerCall {
public:
    explicit HandlerCall(Runtime& rt);
    HandlerCall& Number(int slot, double value);
    HandlerCall& Object(int slot, uint8_t cls, int32_t number);
    HandlerCall& Sender(int slot, const Component& sender) { return Object(slot, sender.Class(), sender.Tag()); }
    HandlerCall& Text(int slot, const std::string& text);

    // How an error inside the handler is treated.
    enum class Errors {
        Swallow,  // component events: a diagnostic line, the event counts as handled
        Pending,  // the window-message hook: the error ends the run
    };
    // Runs the handler at address; nothing happens for an address <= 0 or
    // while the run is ending. Returns whether the handler ran to its end.
    bool Run(int32_t address, Errors errors = Errors::Swallow);
    // A numeric slot as the handler left it.
    double Result(int slot) const;

private:
    size_t SlotIndex(int slot) const;
    Runtime& rt_;
    int32_t depth_;
};

// The common dispatch: the sender's handler for the event, sender in slot 0.
void FireEvent(Runtime& rt, Component& sender, Event e);
void FireKeyPress(Runtime& rt, Component& sender, int32_t charCode);
// KeyDown and KeyUp: virtual key code, shift code, sender.
void FireKey(Runtime& rt, Component& sender, Event e, int32_t key, int32_t shift);
// Mouse buttons: 0 left, 1 right, 2 middle.
void FireMouseDown(Runtime& rt, Component& sender, int32_t button, int32_t x, int32_t y, int32_t shift);
void FireMouseUp(Runtime& rt, Component& sender, int32_t button, int32_t x, int32_t y, int32_t shift);
void FireMouseMove(Runtime& rt, Component& sender, int32_t x, int32_t y, int32_t shift);
void FireEndDrag(Runtime& rt, Component& sender, int32_t x, int32_t y);

// Close actions of a form.
enum CloseAction : int32_t { kCloseNone = 0, kCloseHide = 1, kCloseFree = 2, kCloseMinimize = 3 };
// A form is closing with the platform's proposed action; answers the action
// to take (the handler may change it).
int32_t FireFormClose(Runtime& rt, Component& form, int32_t proposed);
void FireFormResize(Runtime& rt, Component& form);
// The application's hint changed: the hint handler gets its long part.
void FireHint(Runtime& rt, const std::string& hint);

// A message for the hooked form's window: the hook handler runs (unless the
// event-suppression flag is set, when the answer is 0 at once), then the
// message goes on to `passOn`, whose answer is returned.
int32_t DispatchWindowMessage(Runtime& rt, int32_t window, int32_t message, int32_t wParam, int32_t lParam,
                              const std::function<int32_t()>& passOn);

} // namespace tarn
