#include "engine/objects/system/shell_routines.h"

#include "engine/codes/classes.h"
#include "engine/errors.h"
#include "engine/objects/object_layer.h"
#include "engine/objects/platform.h"
#include "engine/objects/system/tray_icon.h"
#include "engine/runtime.h"

#include <cctype>
#include <cmath>

namespace tarn {

namespace {

std::string Lower(std::string s) {
    for (char& c : s) c = char(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// (message, record): the record travels by reference, as the routine's
// only way to learn which icon is meant.
int32_t NotifyIcon(Runtime& rt, const std::vector<ProvidedArgument>& args) {
    if (args.size() != 2 || args[0].type == 0 || args[0].type >= 30 || args[1].type != kClsTrayIcon)
        ThrowLimit("Shell_NotifyIconA takes two arguments: a message number and a TrayIcon record");
    double m = std::nearbyint(args[0].number);
    if (!(m >= kNotifyAdd && m <= kNotifyDelete)) return 0;  // other requests are not known for this record
    TrayIconRecord& record = TrayRecordAt(rt, int32_t(args[1].number));
    return Objects(rt).Gui().NotifyIcon(int32_t(m), record.Bytes(), kTrayRecordSize);
}

} // namespace

bool IsProvidedLibrary(const std::string& name) {
    std::string n = Lower(name);
    return n == "shell32" || n == "shell32.dll";
}

ProvidedRoutine FindProvidedRoutine(const std::string& routine) {
    if (routine == "Shell_NotifyIconA" || routine == "Shell_NotifyIcon") return &NotifyIcon;
    return nullptr;
}

} // namespace tarn
