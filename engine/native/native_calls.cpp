#include "engine/native/native_calls.h"

#include "engine/codes/format.h"
#include "engine/codes/classes.h"
#include "engine/codes/tokens.h"
#include "engine/errors.h"
#include "engine/expressions/calls.h"
#include "engine/expressions/evaluator.h"
#include "engine/expressions/values.h"
#include "engine/objects/object_layer.h"
#include "engine/objects/object_references.h"
#include "engine/objects/simple_message.h"
#include "engine/objects/system/shell_routines.h"
#include "engine/objects/system/tray_icon.h"
#include "engine/statements/keyword_operands.h"
#include "engine/statements/statements.h"

#include <dlfcn.h>
#include <ffi.h>

#include <cctype>
#include <cmath>

namespace tarn {

namespace {

constexpr uint8_t kObjectArgument = kFirstClassCode;  // argument types 30 and above are objects
constexpr uint8_t kRectangleClass = kClsRect;
constexpr uint8_t kTrayIconClass = kClsTrayIcon;
constexpr uint8_t kNoResult = 0xFF;       // CALLDLL: the result is ignored

std::string Upper(std::string s) {
    for (char& c : s) c = char(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

// The handle of a library whose routines the runtime provides itself
// (shell_routines.h); never passed to dlsym or dlclose.
char providedLibrary;
void* const kProvidedHandle = &providedLibrary;

void* OpenLibrary(const std::string& name) {
    if (IsProvidedLibrary(name)) return kProvidedHandle;
    void* h = dlopen(name.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!h && name.find('/') == std::string::npos) h = dlopen(("lib" + name + ".so").c_str(), RTLD_NOW | RTLD_LOCAL);
    return h;
}

LoadedLibrary* Find(DllState& dll, const std::string& upper) {
    for (LoadedLibrary& l : dll.libraries)
        if (l.name == upper) return &l;
    return nullptr;
}

std::string ReadName(Runtime& rt) {
    uint16_t n = rt.U16();
    int32_t available = rt.size - rt.pos;
    int32_t take = n < available ? int32_t(n) : (available > 0 ? available : 0);
    std::string s(reinterpret_cast<const char*>(rt.code + rt.pos), size_t(take));
    rt.pos += take;
    return s;
}

// The argument count byte: 201 and above stand for 255 - a arguments passed
// the general way (as with three or more), whatever their number.
struct ArgumentCount {
    int count = 0;
    bool general = false;
};

ArgumentCount ReadCount(Runtime& rt) {
    int a = rt.U8();
    if (a >= kDllCountFlip) return {DllArgumentCount(uint8_t(a)), true};
    return {a, a >= 3};
}

struct Argument {
    uint8_t type = 0;
    bool isString = false;
    double number = 0;    // for objects: the object number (a parameter slot s as -s - 1 until resolved)
    std::string text;
    void* address = nullptr;  // objects passed by reference: their bytes
};

// Reads one argument: its type byte and its operand (an expression for
// types below 30, an object index otherwise).
Argument ReadArgument(OperandCursor& ops) {
    Runtime& rt = ops.rt;
    Argument a;
    a.type = rt.U8();
    if (a.type < kObjectArgument) {
        a.isString = ops.Value() == Kind::String;
        a.number = rt.evalNumber;
        a.text = rt.evalString;
    } else {
        int32_t index = rt.I16();
        if (index == -1) index = -int32_t(rt.U8()) - 1;  // a parameter slot, resolved before the call
        a.number = index;
    }
    return a;
}

// Object arguments of a call that is made: the object number (taken from
// the parameter slot where one names it) and the address of the bytes that
// the routine receives.
void ResolveObjects(Runtime& rt, std::vector<Argument>& args) {
    for (Argument& a : args) {
        if (a.type < kObjectArgument) continue;
        int32_t number = int32_t(a.number);
        if (number < 0) number = ObjectNumberInSlot(rt, uint8_t(-number - 1));
        a.number = number;
        if (a.type == kTrayIconClass) {
            a.address = TrayRecordAt(rt, number).Bytes();
        } else if (a.type == kRectangleClass) {
            if (number < 0 || number >= kTableEntries)
                ThrowLimit("Rect object " + std::to_string(number) + " does not exist (objects are numbered 0 to " +
                           std::to_string(kTableEntries - 1) + ")");
            a.address = Objects(rt).rects[size_t(number)].data();
        }
    }
}

void SkipArguments(OperandCursor& ops, int count) {
    for (int k = 0; k < count; ++k) ReadArgument(ops);
}

void MissingLibrary(Runtime& rt, const std::string& name) {
    ShowSimpleMessage(rt, "Can't find library \r" + name);
}

void MissingRoutine(Runtime& rt, const std::string& name) {
    ShowSimpleMessage(rt, "Can't find function \r" + name);
}

// Integers travel in 64-bit argument registers (and 8-byte stack slots):
// a routine that takes an int, short or char reads the low bits, and one
// that takes a pointer receives an address made by ADDROF or RECADDR whole.
int64_t WholeWide(double x) {
    double r = std::nearbyint(x);
    if (!(r >= -9223372036854775808.0 && r < 9223372036854775808.0)) ThrowArithmetic(kMsgInvalidOp);
    return int64_t(r);
}

union NativeValue {
    int64_t i;
    float f;
    double d;
    void* p;
};

[[noreturn]] void Unsupported(const Argument& a, bool general) {
    std::string what = "Argument type " + std::to_string(a.type);
    if (a.type >= kObjectArgument)
        ThrowLimit(what + " (an object of class " + std::to_string(a.type) +
                   ") cannot be passed to a native routine; only Rect and TrayIcon objects can");
    if ((a.type == kByte || a.type == kSingle) && !general)
        ThrowLimit(what + " needs a native call with three or more arguments");
    ThrowLimit(what + " is not supported in native calls");
}

// Converts the arguments: with one or two, strings are passed in place (the
// routine may write into them) and doubles as doubles; the general way (three
// or more), strings are passed as copies and doubles as floats.
void Convert(std::vector<Argument>& args, bool general, std::vector<std::string>& copies,
             std::vector<NativeValue>& values, std::vector<ffi_type*>& types) {
    bool few = !general;
    copies.resize(args.size());
    values.resize(args.size());
    types.resize(args.size());
    for (size_t k = 0; k < args.size(); ++k) {
        Argument& a = args[k];
        NativeValue& v = values[k];
        ffi_type*& t = types[k];
        switch (a.type) {
            case kString:
                if (few) {
                    v.p = a.text.data();
                } else {
                    copies[k] = a.text;
                    v.p = copies[k].data();
                }
                t = &ffi_type_pointer;
                break;
            case kByte:
                if (few) Unsupported(a, general);
                v.i = uint8_t(Whole(a.number));
                t = &ffi_type_sint64;
                break;
            case kShort:
                v.i = few ? Whole(a.number) : int16_t(Whole(a.number));
                t = &ffi_type_sint64;
                break;
            case kWord:
                v.i = few ? Whole(a.number) : uint16_t(Whole(a.number));
                t = &ffi_type_sint64;
                break;
            case kInteger:
            case kLong:
                v.i = WholeWide(a.number);
                t = &ffi_type_sint64;
                break;
            case kSingle:
                if (few) Unsupported(a, general);
                v.f = float(NarrowForStore(kSingle, a.number));
                t = &ffi_type_float;
                break;
            case kDouble:
                if (few) {
                    v.d = a.number;
                    t = &ffi_type_double;
                } else {
                    v.f = float(NarrowForStore(kSingle, a.number));
                    t = &ffi_type_float;
                }
                break;
            case kRectangleClass:
            case kTrayIconClass:
                v.p = a.address;
                t = &ffi_type_pointer;
                break;
            default: Unsupported(a, general);
        }
    }
}

ffi_type* ResultType(uint8_t r) {
    switch (r) {
        case kNoResult: return &ffi_type_void;
        case kString: return &ffi_type_pointer;
        case kShort:
        case kInteger:
        case kWord:
        case kLong: return &ffi_type_sint32;
        case kDouble: return &ffi_type_double;
        default: ThrowLimit("Result type " + std::to_string(r) + " is not supported in native calls");
    }
}

// Marks a native call in progress: callbacks find this Runtime, and an error
// raised inside one is rethrown once the routine has returned.
struct NativeCallScope {
    Runtime& rt;
    DllState& dll;
    Runtime* saved;
    explicit NativeCallScope(Runtime& r) : rt(r), dll(Dll(r)), saved(CallbackRuntime()) {
        SetCallbackRuntime(&rt);
        ++dll.nativeDepth;
    }
    ~NativeCallScope() {
        --dll.nativeDepth;
        SetCallbackRuntime(saved);
    }
    void RethrowCallbackError() {
        if (dll.callbackError) {
            std::exception_ptr e = dll.callbackError;
            dll.callbackError = nullptr;
            std::rethrow_exception(e);
        }
    }
};

// Writes the arguments into the parameter slots of depth CallDepth + 1,
// argument k into slot k; `both` writes the string and the numeric slot.
void CopyToSlots(Runtime& rt, const std::vector<Argument>& args, bool both) {
    int32_t depth = rt.callDepth + 1;
    for (size_t k = 0; k < args.size(); ++k) {
        int64_t i = CallFrames::SlotIndex(depth, int(k));
        if (size_t(i) >= rt.frames.numbers.size()) rt.frames.EnsureDepth(int32_t(i / kSlotsPerFrame) + 1);
        const Argument& a = args[k];
        if (both || a.isString) rt.frames.strings[size_t(i)] = a.text;
        if (both || !a.isString) rt.frames.numbers[size_t(i)] = a.number;
    }
}

// A routine of a library: its address, or for a library the runtime
// provides, its provided routine; null when the library has no such routine.
struct Routine {
    void* fn = nullptr;
    ProvidedRoutine provided = nullptr;
    explicit operator bool() const { return fn || provided; }
};

Routine FindRoutine(void* library, const std::string& name) {
    if (library == kProvidedHandle) return {nullptr, FindProvidedRoutine(name)};
    return {dlsym(library, name.c_str()), nullptr};
}

// A provided routine takes the arguments as the program gave them; its
// result is the 32-bit integer of every call.
void InvokeProvided(Runtime& rt, ProvidedRoutine routine, std::vector<Argument>& args, bool general) {
    std::vector<ProvidedArgument> given;
    for (const Argument& a : args) given.push_back({a.type, a.number, a.text});
    int32_t result = routine(rt, given);
    rt.evalNumber = result;
    rt.evalString.clear();
    CopyToSlots(rt, args, general);
}

// Calls the routine with the arguments and takes the result by its type: a
// string into EvalString, a number into EvalNumber.
void Invoke(Runtime& rt, Routine routine, std::vector<Argument>& args, bool general, uint8_t resultType) {
    if (args.size() > size_t(kMaxNativeArguments))
        ThrowLimit("A native call takes at most " + std::to_string(kMaxNativeArguments) + " arguments, not " +
                   std::to_string(args.size()));
    ResolveObjects(rt, args);
    if (routine.provided) {
        InvokeProvided(rt, routine.provided, args, general);
        return;
    }
    void* fn = routine.fn;
    std::vector<std::string> copies;
    std::vector<NativeValue> values;
    std::vector<ffi_type*> types;
    Convert(args, general, copies, values, types);
    ffi_type* rtype = ResultType(resultType);

    std::vector<void*> pointers(values.size());
    for (size_t k = 0; k < values.size(); ++k) pointers[k] = &values[k];
    ffi_cif cif;
    if (ffi_prep_cif(&cif, FFI_DEFAULT_ABI, unsigned(args.size()), rtype, types.data()) != FFI_OK)
        ThrowLimit("The native call could not be prepared");
    union {
        ffi_arg integer;
        double real;
        void* pointer;
    } result{};
    {
        NativeCallScope scope(rt);
        ffi_call(&cif, FFI_FN(fn), &result, pointers.data());
        scope.RethrowCallbackError();
    }

    rt.evalNumber = 0;
    rt.evalString.clear();
    switch (resultType) {
        case kString:
            if (result.pointer) rt.evalString = static_cast<const char*>(result.pointer);
            break;
        case kDouble: rt.evalNumber = result.real; break;
        case kNoResult: break;
        default: rt.evalNumber = int32_t(result.integer); break;
    }
    CopyToSlots(rt, args, general);
}

std::vector<Argument> ReadArguments(OperandCursor& ops, int count) {
    std::vector<Argument> args;
    args.reserve(size_t(count));
    for (int k = 0; k < count; ++k) args.push_back(ReadArgument(ops));
    return args;
}

} // namespace

DllState::~DllState() {
    for (LoadedLibrary& l : libraries)
        if (l.handle && l.handle != kProvidedHandle) dlclose(l.handle);
    if (CallbackRuntime() == owner) SetCallbackRuntime(nullptr);
}

DllState& Dll(Runtime& rt) {
    if (!rt.dll) rt.dll = std::make_unique<DllState>(rt);
    return *rt.dll;
}

void* LoadListedLibrary(Runtime& rt, const std::string& name) {
    DllState& dll = Dll(rt);
    std::string upper = Upper(name);
    if (LoadedLibrary* l = Find(dll, upper)) return l->handle;
    void* handle = OpenLibrary(name);
    dll.libraries.push_back(LoadedLibrary{upper, handle});
    return handle;
}

void* ListedLibrary(Runtime& rt, const std::string& name) {
    if (!rt.dll) return nullptr;
    LoadedLibrary* l = Find(*rt.dll, Upper(name));
    return l ? l->handle : nullptr;
}

void ForgetLibrary(Runtime& rt, const std::string& name) {
    if (!rt.dll) return;
    std::string upper = Upper(name);
    auto& list = rt.dll->libraries;
    for (auto it = list.begin(); it != list.end(); ++it) {
        if (it->name == upper) {
            list.erase(it);  // the module stays loaded
            return;
        }
    }
}

void UnloadLibraries(Runtime& rt) {
    if (!rt.dll) return;
    for (LoadedLibrary& l : rt.dll->libraries)
        if (l.handle && l.handle != kProvidedHandle) dlclose(l.handle);
    rt.dll->libraries.clear();
}

void CallNativeFunction(OperandCursor& ops) {
    Runtime& rt = ops.rt;
    std::string library = ReadName(rt);
    void* handle = LoadListedLibrary(rt, library);
    std::string routine = ReadName(rt);
    ArgumentCount argc = ReadCount(rt);
    uint8_t resultType = rt.U8();
    Routine fn;
    if (!handle) {
        MissingLibrary(rt, library);
    } else if (!(fn = FindRoutine(handle, routine))) {
        MissingRoutine(rt, routine);
    }
    if (!fn) {
        SkipArguments(ops, argc.count);
        rt.evalNumber = 0;
        rt.evalString.clear();
        return;
    }
    std::vector<Argument> args = ReadArguments(ops, argc.count);
    Invoke(rt, fn, args, argc.general, resultType);
}

void CallNativeRoutine(OperandCursor& ops) {
    Runtime& rt = ops.rt;
    std::string library = ReadName(rt);
    void* handle = LoadListedLibrary(rt, library);
    if (!handle) {
        MissingLibrary(rt, library);
        ReadName(rt);
        SkipArguments(ops, ReadCount(rt).count);
        return;
    }
    std::string routine = ReadName(rt);
    Routine fn = FindRoutine(handle, routine);
    if (!fn) {
        MissingRoutine(rt, routine);
        SkipArguments(ops, ReadCount(rt).count);
        return;
    }
    ArgumentCount argc = ReadCount(rt);
    std::vector<Argument> args = ReadArguments(ops, argc.count);
    Invoke(rt, fn, args, argc.general, kNoResult);
}

void CallDllFunctionToken(Runtime& rt, EvalStacks& st) {
    uint8_t type = rt.U8();
    if (type == kByte || type > kDouble) {
        RunCallContinuation(rt);
        return;
    }
    OperandCursor ops(rt);
    CallNativeFunction(ops);
    double n = rt.evalNumber;
    switch (type) {
        case kString: st.PushString(rt.evalString); break;
        case kShort: st.PushNumber(int16_t(Whole(n))); break;
        case kWord: st.PushNumber(uint16_t(Whole(n))); break;
        case kInteger:
        case kLong: st.PushNumber(Whole(n)); break;
        default: st.PushNumber(n); break;
    }
    RunCallContinuation(rt);
}

} // namespace tarn
