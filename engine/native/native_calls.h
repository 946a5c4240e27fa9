// Native library calls: the loaded-library list, the call machinery and the
// native callback entry points.
//
// Libraries are opened with dlopen and routines found with dlsym; calls are
// made through libffi with the platform's C calling convention. A library
// name is tried as written, then as lib<name>.so. The list keeps names in
// upper case, so lookups ignore letter case; the file itself is opened by the
// name as written, since file names are case-sensitive here.
#pragma once

#include "engine/runtime.h"

#include <array>
#include <exception>
#include <string>
#include <vector>

namespace tarn {

struct LoadedLibrary {
    std::string name;       // upper case
    void* handle = nullptr; // null when loading failed
};

inline constexpr int kCallbackArities = 7;  // entry points for 0..6 arguments
inline constexpr int kMaxNativeArguments = 20;

struct DllState {
    explicit DllState(Runtime& rt) : owner(&rt) {}
    ~DllState();  // unloads what is still listed
    DllState(const DllState&) = delete;
    DllState& operator=(const DllState&) = delete;

    Runtime* owner;
    std::vector<LoadedLibrary> libraries;  // in load order
    std::array<std::vector<int32_t>, kCallbackArities> callbacks;  // procedure addresses per arity
    int nativeDepth = 0;                   // native calls in progress
    std::exception_ptr callbackError;      // raised by a callback; rethrown when the native call returns
};

DllState& Dll(Runtime& rt);

// Looks the name up ignoring case; when absent, opens the library and lists
// it (with a null handle when that fails). Returns the handle.
void* LoadListedLibrary(Runtime& rt, const std::string& name);
// The handle of a listed library (null when not listed or not loaded).
void* ListedLibrary(Runtime& rt, const std::string& name);
// Removes the library from the list without unloading it.
void ForgetLibrary(Runtime& rt, const std::string& name);
// Unloads every listed library in load order and empties the list (shutdown).
void UnloadLibraries(Runtime& rt);

// The call routine of the expression form (after DLLFN's own result type):
// reads library, routine, argument count, result type and arguments, calls
// the routine and leaves its result in EvalNumber or EvalString.
class OperandCursor;  // its operands, read through the cursor (keyword_operands.h)
void CallNativeFunction(OperandCursor& ops);
// CALLDLL: reads library, routine, argument count and arguments and calls
// the routine for its effect.
void CallNativeRoutine(OperandCursor& ops);

// ---- callbacks ----
// The native entry point for n int arguments (n = 0..6).
void* CallbackEntry(int arity);
// Native callbacks carry no context, so the entry points find the Runtime
// through one per-thread pointer: set when a program registers a callback
// and around every native call, cleared when that Runtime's native state
// goes. This is the only process-wide state of the engine. A callback that
// arrives on another thread runs nothing and answers 0.
void SetCallbackRuntime(Runtime* rt);
Runtime* CallbackRuntime();

} // namespace tarn
