// Built-ins of the native interface: LIBHANDLE, CALLBACKADDR, ADDROF, and
// STRAT$ and MEMEQUAL on raw addresses.
#include "engine/builtins/builtins.h"
#include "engine/codes/builtins.h"
#include "engine/codes/tokens.h"
#include "engine/errors.h"
#include "engine/expressions/values.h"
#include "engine/native/native_calls.h"

#include <cerrno>
#include <cmath>
#include <cstring>
#include <sys/uio.h>
#include <unistd.h>

namespace tarn {

namespace {

constexpr uint8_t kAddrGlobal = kTokVar;
constexpr uint8_t kAddrLocal = kTokLocal;
constexpr size_t kPage = 4096;

double AddressOf(const void* p) { return double(reinterpret_cast<uintptr_t>(p)); }

// Raw memory is read through the kernel, which reports an unreadable
// address instead of faulting; where that service is refused the bytes are
// read directly.
bool ReadMemory(uintptr_t address, void* buffer, size_t n) {
    struct iovec local{buffer, n};
    struct iovec remote{reinterpret_cast<void*>(address), n};
    ssize_t got = process_vm_readv(getpid(), &local, 1, &remote, 1, 0);
    if (got == ssize_t(n)) return true;
    if (got < 0 && (errno == ENOSYS || errno == EPERM)) {
        std::memcpy(buffer, reinterpret_cast<const void*>(address), n);
        return true;
    }
    return false;
}

uintptr_t AddressArg(Runtime& rt, const char* function, bool truncate) {
    double x = NumberArg(rt);
    double r = truncate ? std::trunc(x) : std::nearbyint(x);
    if (!(r >= 0 && r < 18446744073709551616.0))
        ThrowLimit(std::string(function) + ": invalid address " + std::to_string(x));
    return uintptr_t(r);
}

[[noreturn]] void Unreadable(const char* function, uintptr_t address) {
    ThrowLimit(std::string(function) + ": memory at address " + std::to_string(address) + " is not readable");
}

std::string TextAt(Runtime& rt, uintptr_t address) {
    std::string out;
    if (address == 0) return out;
    char chunk[kPage];
    for (;;) {
        size_t n = kPage - address % kPage;  // never cross into the next page in one read
        if (!ReadMemory(address, chunk, n)) Unreadable("STRAT$", address);
        const void* nul = std::memchr(chunk, 0, n);
        size_t take = nul ? size_t(static_cast<const char*>(nul) - chunk) : n;
        out.append(chunk, take);
        if (nul) return out;
        if (int64_t(out.size()) > rt.storeLimit) ThrowLimit("STRAT$: text too long");
        address += n;
    }
}

bool MemoryEqual(uintptr_t a, uintptr_t b, int64_t length) {
    if (length < 0) ThrowLimit("MEMEQUAL: negative length " + std::to_string(length));
    if (length == 0) return true;
    if (a == 0 || b == 0) ThrowLimit("MEMEQUAL: address 0");
    char x[kPage], y[kPage];
    while (length > 0) {
        size_t n = size_t(std::min<int64_t>(length, int64_t(kPage)));
        if (!ReadMemory(a, x, n)) Unreadable("MEMEQUAL", a);
        if (!ReadMemory(b, y, n)) Unreadable("MEMEQUAL", b);
        if (std::memcmp(x, y, n) != 0) return false;
        a += n;
        b += n;
        length -= int64_t(n);
    }
    return true;
}

// The bytes of a fixed-length string, padded to its length first so that
// native code sees all of them.
double FixedAddress(FixedStringCell& cell) {
    if (cell.length > 0 && cell.text.size() < size_t(cell.length)) cell.text.resize(size_t(cell.length), ' ');
    return cell.text.empty() ? 0 : AddressOf(cell.text.data());
}

double ScalarAddress(ScalarStore& s, uint8_t type, int index) {
    if (type == kString) {
        std::string& text = StringVar(s, index);
        return text.empty() ? 0 : AddressOf(text.data());
    }
    if (IsNumericType(type)) return AddressOf(s.numbers.Address(type, NumericVar(s, type, index)));
    if (type == kFixedString) return FixedAddress(FixedVar(s, index));
    return -1;
}

double AddrOf(Runtime& rt) {
    uint8_t marker = rt.U8();
    int16_t index = rt.I16();
    uint8_t type = rt.U8();
    if (marker == kAddrGlobal) return ScalarAddress(rt.globals, type, index);
    if (marker == kAddrLocal) {
        if (rt.callDepth < 1) ThrowLimit("ADDROF of a local variable outside a procedure");
        return ScalarAddress(rt.Locals(), type, index);
    }
    if (type > kFixedString) {
        SkipSubscripts(rt);
        return 0;
    }
    size_t entry = LocateElement(rt, type, index);
    if (type == kString) {
        std::string& text = rt.arrays.strings[entry];
        return text.empty() ? 0 : AddressOf(text.data());
    }
    if (type == kFixedString) return FixedAddress(rt.arrays.fixed[entry]);
    return AddressOf(rt.arrays.numbers.Address(type, entry));
}

double CallbackAddress(Runtime& rt) {
    int32_t address = rt.I32();
    int arity = rt.U8();
    if (arity >= kCallbackArities) return 0;
    Dll(rt).callbacks[size_t(arity)].push_back(address);
    SetCallbackRuntime(&rt);
    return AddressOf(CallbackEntry(arity));
}

} // namespace

void RunNativeBuiltin(Runtime& rt, uint8_t code, EvalStacks& st) {
    switch (code) {
        case kFnLibHandle: st.PushNumber(AddressOf(ListedLibrary(rt, TextArg(rt)))); break;
        case kFnCallbackAddr: st.PushNumber(CallbackAddress(rt)); break;
        case kFnAddrOf: st.PushNumber(AddrOf(rt)); break;
        case kFnStrAt: st.PushString(TextAt(rt, AddressArg(rt, "STRAT$", false))); break;
        case kFnMemEqual: {
            uintptr_t a = AddressArg(rt, "MEMEQUAL", true);
            uintptr_t b = AddressArg(rt, "MEMEQUAL", true);
            double length = std::trunc(NumberArg(rt));
            if (!(std::fabs(length) < 9.0e18)) ThrowArithmetic(kMsgInvalidOp);
            st.PushNumber(MemoryEqual(a, b, int64_t(length)) ? -1 : 0);
            break;
        }
        default: break;
    }
}

} // namespace tarn
