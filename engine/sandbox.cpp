/*
 * Decides which statements and built-ins a sandboxed run must refuse, and words the error. The two
 * predicates just classify a code; they neither look at the runtime's sandbox flag nor throw, so
 * callers combine the flag, the predicate and SandboxRefusal.
 */
#include "engine/sandbox.h"

#include "engine/codes/builtins.h"
#include "engine/codes/opcodes.h"
#include "engine/errors.h"

namespace tarn {

// This is a deny list: a code not named here is permitted, so a new statement that reaches outside
// the process has to be added.
bool SandboxRefusesStatement(uint8_t sub) {
    switch (sub) {
        case kSubMessage: case kSubSleep: case kSubMouseCursor: case kSubChdir: case kSubChdrive:
        case kSubMkdir: case kSubRmdir: case kSubDeleteFile: case kSubRunWait: case kSubRun:
        case kSubRename: case kSubPlaySound: case kSubProcessEvents: case kSubMessageBox:
        case kSubRemoveMessage: case kSubMemCopy: case kSubMessageDialog: case kSubSendMessage:
        case kSubPostMessage: case kSubOutWord: case kSubLprint: case kSubEndPrint: case kSubSetEnv:
        case kSubExtractResource: case kSubOutByte: case kSubSetCursorImage: case kSubSound:
        case kSubForgetLibrary: case kSubPlayResource: case kSubMemFill: case kSubCallDll:
        case kSubCallDllFunction: case kSubRawKeys: case kSubConsoleTitle:
            return true;
        default:
            return false;
    }
}

// Built-in codes are numbered separately from statement codes, so the same number can get
// different answers from the two predicates.
bool SandboxRefusesBuiltin(uint8_t code) {
    switch (code) {
        case kFnInkey: case kFnStdinLine: case kFnStdinRead: case kFnSpawn: case kFnDirFirst:
        case kFnDirNext: case kFnStrAt: case kFnMemEqual: case kFnCallbackAddr: case kFnPortIn:
        case kFnPortInW: case kFnMessageBox: case kFnMessageDialog: case kFnScreenWidth:
        case kFnScreenHeight: case kFnScreenCursor: case kFnCursorHandle: case kFnMouseX:
        case kFnMouseY:
            return true;
        default:
            return false;
    }
}

void SandboxRefusal(const char* what) {
    ThrowLimit(std::string(what) + " is not permitted in a sandboxed run");
}

} // namespace tarn
