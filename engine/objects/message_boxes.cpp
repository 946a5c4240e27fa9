/*
 * Shows messages through the window layer, or writes them to standard error and computes an answer
 * when there is no display. The three Show functions share one path: ask LayerForWait for a layer,
 * let it run the box, then raise whatever exception was parked while it ran. Without a layer they
 * call WriteUnattended, and the box and the dialog then derive their answer from the same flags or
 * button set the layer would have received.
 */
#include "engine/objects/message_boxes.h"

#include "engine/objects/object_layer.h"
#include "engine/runtime.h"

#include <cstdlib>
#include <cstring>

namespace tarn {

namespace {

// The window layer when one is loaded or can be; null without a display.
Platform* LayerForWait(Runtime& rt) {
    // A layer that is already loaded wins over the environment test, so an installed one is used
    // even where NoDisplay is true. Gui comes last because it loads the layer and raises if that
    // fails.
    ObjectLayer& layer = Objects(rt);
    if (Platform* p = layer.LoadedGui()) return p;
    if (NoDisplay()) return nullptr;
    return &layer.Gui();
}

std::string Lines(std::string text) {
    for (char& c : text)
        if (c == '\r') c = '\n';
    return text;
}

} // namespace

bool NoDisplay() {
    const char* forced = std::getenv("QT_QPA_PLATFORM");
    // A non-empty QT_QPA_PLATFORM decides alone, and the display variables are not consulted. Only
    // the start of the value is compared, so a name followed by options still matches.
    if (forced && *forced) return std::strncmp(forced, "offscreen", 9) == 0 || std::strncmp(forced, "minimal", 7) == 0;
    const char* x = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    return !(x && *x) && !(wayland && *wayland);
}

std::string ProgramTitle(Runtime& rt) {
    std::string name = rt.args.empty() ? std::string("tarn") : rt.args[0];
    size_t slash = name.find_last_of("/\\");
    if (slash != std::string::npos) name.erase(0, slash + 1);
    size_t dot = name.find_last_of('.');
    // Only the last extension goes, and a leading dot is kept: "/opt/demo/report.v2.bin" gives
    // "report.v2", and ".tool" stays ".tool".
    if (dot != std::string::npos && dot > 0) name.erase(dot);
    return name;
}

std::string DialogTitle(Runtime& rt, int32_t type) {
    switch (type) {
        case 0: return "Warning";
        case 1: return "Error";
        case 2: return "Information";
        case 3: return "Confirmation";
        default: return ProgramTitle(rt);
    }
}

void WriteUnattended(Runtime& rt, const std::string& caption, const std::string& text) {
    std::string out = caption.empty() ? Lines(text) : caption + ": " + Lines(text);
    out += '\n';
    rt.host.writeErr(out.data(), out.size());
}

int32_t DefaultBoxAnswer(int32_t flags) {
    static const int32_t kSets[][3] = {
        {kAnswerOk, 0, 0},                          // OK
        {kAnswerOk, kAnswerCancel, 0},              // OK, Cancel
        {kAnswerAbort, kAnswerRetry, kAnswerIgnore},  // Abort, Retry, Ignore
        {kAnswerYes, kAnswerNo, kAnswerCancel},     // Yes, No, Cancel
        {kAnswerYes, kAnswerNo, 0},                 // Yes, No
        {kAnswerRetry, kAnswerCancel, 0},           // Retry, Cancel
        {kAnswerCancel, 10, 11},                    // Cancel, Try Again, Continue
    };
    // The low four bits choose the button set and bits 8..11 the default button. Flags 0x104 mean
    // set 4, index 1, so No; 0x204 asks for a third button that set 4 lacks, so it falls back to
    // the first, Yes.
    int set = flags & 0xF;
    if (set > 6) set = 0;
    int index = (flags >> 8) & 0xF;
    if (index > 2 || kSets[set][index] == 0) index = 0;
    return kSets[set][index];
}

int32_t DefaultDialogAnswer(int32_t buttons) {
    // OK wins over any other button and also answers an empty set; then come Yes and Retry.
    if (buttons == 0 || (buttons & 4)) return kAnswerOk;
    if (buttons & 1) return kAnswerYes;
    if (buttons & 64) return kAnswerRetry;
    static const std::pair<int32_t, int32_t> kOrder[] = {
        {2, kAnswerNo}, {8, kAnswerCancel}, {32, kAnswerAbort}, {128, kAnswerIgnore}, {256, kAnswerAll},
    };
    // The first match in table order decides, not the lowest risk or position on screen: 8 + 32 =
    // 40 gives Cancel.
    for (const auto& [bit, answer] : kOrder)
        if (buttons & bit) return answer;
    return kAnswerNone;
}

void ShowMessageText(Runtime& rt, const std::string& text) {
    if (Platform* p = LayerForWait(rt)) {
        p->ShowMessage(text);
        Objects(rt).RethrowPending();
    } else {
        WriteUnattended(rt, "", text);
    }
}

int32_t ShowMessageBox(Runtime& rt, const std::string& text, const std::string& caption, int32_t flags) {
    if (Platform* p = LayerForWait(rt)) {
        int32_t answer = p->MessageBox(text, caption, flags);
        // An exception caught while the box was open must surface before the answer is used, or
        // the program would run on past it.
        Objects(rt).RethrowPending();
        return answer;
    }
    WriteUnattended(rt, caption, text);
    return DefaultBoxAnswer(flags);
}

int32_t ShowMessageDialog(Runtime& rt, const std::string& text, int32_t type, int32_t buttons, int32_t help) {
    if (Platform* p = LayerForWait(rt)) {
        int32_t answer = p->MessageDialog(text, type, buttons, help);
        Objects(rt).RethrowPending();
        return answer;
    }
    WriteUnattended(rt, DialogTitle(rt, type), text);
    return DefaultDialogAnswer(buttons);
}

} // namespace tarn
