#include "engine/objects/events.h"

#include "engine/errors.h"
#include "engine/objects/object_layer.h"
#include "engine/run.h"
#include "engine/runtime.h"
#include "engine/statements/executor.h"

#include <cmath>

namespace tarn {

HandlerCall::HandlerCall(Runtime& rt) : rt_(rt), depth_(rt.callDepth + 1) { rt.frames.EnsureDepth(depth_); }

size_t HandlerCall::SlotIndex(int slot) const { return size_t(CallFrames::SlotIndex(depth_, slot)); }

HandlerCall& HandlerCall::Number(int slot, double value) {
    rt_.frames.numbers[SlotIndex(slot)] = value;
    return *this;
}

HandlerCall& HandlerCall::Object(int slot, uint8_t cls, int32_t number) {
    rt_.frames.refs[SlotIndex(slot)] = RefSlot{cls, number};
    return *this;
}

HandlerCall& HandlerCall::Text(int slot, const std::string& text) {
    rt_.frames.strings[SlotIndex(slot)] = text;
    return *this;
}

double HandlerCall::Result(int slot) const { return rt_.frames.numbers[SlotIndex(slot)]; }

bool HandlerCall::Run(int32_t address, Errors errors) {
    if (address <= 0) return false;
    ObjectLayer& layer = Objects(rt_);
    if (layer.HasPending()) return false;  // the run is ending; nothing more runs
    const int32_t pos = rt_.pos, depth = rt_.callDepth, statement = rt_.statementStart;
    const size_t returns = rt_.returnStack.size();
    auto restore = [&] {
        rt_.pos = pos;
        rt_.SetCallDepth(depth);
        rt_.returnStack.resize(returns);
        rt_.statementStart = statement;
    };
    try {
        if (int64_t(address) + 4 > rt_.size)
            ThrowLimit("Handler at address " + std::to_string(address) + " lies outside the image");
        RunHandler(rt_, address);
        restore();
        return true;
    } catch (const RuntimeError& e) {
        if (errors == Errors::Swallow) {
            std::string line = ErrorReport(rt_, e.what(), address) + "\n";
            restore();
            rt_.host.writeErr(line.data(), line.size());
        } else {
            restore();
            layer.SetPending(std::current_exception());
        }
    } catch (...) {
        // END, and faults that end the run: carried out of the platform's
        // frames and raised again in engine code.
        restore();
        layer.SetPending(std::current_exception());
    }
    return false;
}

void FireEvent(Runtime& rt, Component& sender, Event e) {
    int32_t address = sender.HandlerOf(e);
    if (address <= 0) return;
    HandlerCall(rt).Sender(0, sender).Run(address);
}

void FireKeyPress(Runtime& rt, Component& sender, int32_t charCode) {
    int32_t address = sender.HandlerOf(Event::KeyPress);
    if (address <= 0) return;
    HandlerCall(rt).Number(0, charCode).Sender(1, sender).Run(address);
}

void FireKey(Runtime& rt, Component& sender, Event e, int32_t key, int32_t shift) {
    int32_t address = sender.HandlerOf(e);
    if (address <= 0) return;
    HandlerCall(rt).Number(0, key).Number(1, shift).Sender(2, sender).Run(address);
}

namespace {

// Sets the handler-busy flag while a handler runs, whatever way it ends.
struct BusyScope {
    Runtime& rt;
    explicit BusyScope(Runtime& r) : rt(r) { rt.handlerBusy = true; }
    ~BusyScope() { rt.handlerBusy = false; }
};

void RunMouse(Runtime& rt, Component& sender, int32_t address, int32_t button, int32_t x, int32_t y,
              int32_t shift) {
    HandlerCall(rt).Number(0, button).Number(1, x).Number(2, y).Number(3, shift).Sender(4, sender).Run(address);
}

} // namespace

void FireMouseDown(Runtime& rt, Component& sender, int32_t button, int32_t x, int32_t y, int32_t shift) {
    if (rt.handlerBusy) return;
    int32_t address = sender.HandlerOf(Event::MouseDown);
    if (address <= 0) return;
    RunMouse(rt, sender, address, button, x, y, shift);
}

void FireMouseUp(Runtime& rt, Component& sender, int32_t button, int32_t x, int32_t y, int32_t shift) {
    int32_t address = sender.HandlerOf(Event::MouseUp);
    if (address <= 0) return;
    rt.mouseEventX = x;
    rt.mouseEventY = y;
    RunMouse(rt, sender, address, button, x, y, shift);
}

void FireMouseMove(Runtime& rt, Component& sender, int32_t x, int32_t y, int32_t shift) {
    rt.mouseEventX = x;
    rt.mouseEventY = y;
    if (rt.handlerBusy) return;
    int32_t address = sender.HandlerOf(Event::MouseMove);
    if (address <= 0) return;
    BusyScope busy(rt);
    HandlerCall(rt).Number(0, x).Number(1, y).Number(2, shift).Sender(3, sender).Run(address);
}

void FireEndDrag(Runtime& rt, Component& sender, int32_t x, int32_t y) {
    int32_t address = sender.HandlerOf(Event::EndDrag);
    if (address <= 0) return;
    rt.mouseEventX = x;
    rt.mouseEventY = y;
    HandlerCall(rt).Sender(0, sender).Run(address);
}

int32_t FireFormClose(Runtime& rt, Component& form, int32_t proposed) {
    int32_t address = form.HandlerOf(Event::Close);
    if (address <= 0) {
        rt.eventSuppression = true;
        return proposed;
    }
    HandlerCall call(rt);
    call.Number(0, proposed).Sender(1, form);
    if (!call.Run(address) && Objects(rt).HasPending()) return proposed;
    double action = call.Result(0);
    int32_t result = std::isfinite(action) && action >= -2147483648.0 && action <= 2147483647.0
                         ? int32_t(action)
                         : proposed;
    if (result == kCloseFree) rt.eventSuppression = true;
    return result;
}

void FireFormResize(Runtime& rt, Component& form) {
    int32_t address = form.HandlerOf(Event::Resize);
    if (address <= 0) {
        rt.eventSuppression = false;
        return;
    }
    if (rt.eventSuppression) {
        rt.eventSuppression = false;
        return;
    }
    BusyScope busy(rt);
    HandlerCall(rt).Sender(0, form).Run(address);
}

void FireHint(Runtime& rt, const std::string& hint) {
    int32_t address = Objects(rt).hintHandler;
    if (address <= 0) return;
    size_t bar = hint.find('|');
    HandlerCall(rt).Text(0, bar == std::string::npos ? hint : hint.substr(bar + 1)).Run(address);
}

int32_t DispatchWindowMessage(Runtime& rt, int32_t window, int32_t message, int32_t wParam, int32_t lParam,
                              const std::function<int32_t()>& passOn) {
    if (rt.eventSuppression) return 0;
    ObjectLayer& layer = Objects(rt);
    Component* form = layer.hookedForm >= 0 ? layer.Lookup(kClsForm, layer.hookedForm) : nullptr;
    if (form) {
        int32_t address = form->HandlerOf(Event::Message);
        if (address > 0) {
            HandlerCall(rt)
                .Number(0, window)
                .Number(1, message)
                .Number(2, wParam)
                .Number(3, lParam)
                .Run(address, HandlerCall::Errors::Pending);
        }
    }
    // A system command to minimise goes on to the window like any other
    // message: this engine always runs as a console program.
    return passOn();
}

} // namespace tarn
