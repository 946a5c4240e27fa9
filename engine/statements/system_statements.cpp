// Process and system statements: sleeping, reseeding, running programs,
// sounds, environment and locale settings, the argument list, raw memory and
// I/O ports.
#include "engine/codes/opcodes.h"
#include "engine/console/crt.h"
#include "engine/errors.h"
#include "engine/expressions/evaluator.h"
#include "engine/expressions/format.h"
#include "engine/expressions/values.h"
#include "engine/os/processes.h"
#include "engine/os/sound.h"
#include "engine/os/system_state.h"
#include "engine/sandbox.h"
#include "engine/statements/keyword_operands.h"
#include "engine/statements/statements.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

namespace tarn {

// RunSystemStatement picks a routine by sub-opcode, and the routine pulls its operands from the
// cursor, so the order of the reads is the order of the operands in the image. What must outlast a
// statement is kept in the Runtime: the random seed, the argument list, the format settings, and a
// SystemState holding the sound player, the last run status and a scratch buffer. Faults leave by
// exceptions, usually after the operands have been read.
SystemState::SystemState() = default;
SystemState::~SystemState() = default;

namespace {

// nanosleep writes the unslept time back into its second argument, so a sleep cut short by a
// signal resumes with the rest instead of starting again. 1500 ms becomes 1 s and 500000000 ns.
void SleepMilliseconds(int64_t ms) {
    if (ms <= 0) return;
    struct timespec left {
        time_t(ms / 1000), long(ms % 1000) * 1000000L
    };
    while (nanosleep(&left, &left) != 0 && errno == EINTR) {
    }
}

[[noreturn]] void PrivilegedInstruction() { ThrowError(ErrorKind::Platform, "Privileged instruction"); }

// A raw address, as the address built-ins give it. No check is made on it
// beyond refusing the null page, which no program can own.
uintptr_t CheckedAddress(double value, const char* access) {
    double x = std::trunc(value);
    // Written as a negated range so that NaN fails too; the upper bound is 2^64, beyond which the
    // cast to an integer would be undefined. 4095.9 truncates to 4095 and is refused, 4096 passes.
    if (!(x >= 4096 && x < 18446744073709551616.0)) {
        char text[32];
        snprintf(text, sizeof text, "%08llX", x >= 0 && x < 18446744073709551616.0 ? (unsigned long long)x : 0ULL);
        ThrowError(ErrorKind::Platform, std::string("Access violation: ") + access + " of address " + text);
    }
    return uintptr_t(x);
}

// Splits at the first '=', and at the first space only when there is no '=': "A=B=C" sets A to
// "B=C", "A B" sets A to "B". An existing variable is overwritten.
void SetEnv(const std::string& text) {
    std::string_view t(text.c_str());  // the platform sees the text up to a NUL
    size_t split = t.find('=');
    if (split == std::string_view::npos) split = t.find(' ');
    if (split == std::string_view::npos || split == 0) return;  // no name: refused
    std::string name(t.substr(0, split));
    std::string value(t.substr(split + 1));
    setenv(name.c_str(), value.c_str(), 1);
}

void SetArg(OperandCursor& ops) {
    Runtime& rt = ops.rt;
    int32_t index = Truncated(ops.Number());
    std::string text = ops.Text();
    if (index < 0) ThrowListIndex(index);
    // Checked before the resize, so a huge index faults instead of allocating.
    if (int64_t(index) >= rt.storeLimit) ThrowLimit("SETARG: index " + std::to_string(index) + " is too large");
    // Growing leaves empty entries in the gap: with 3 arguments, index 5 makes 6, and entries 3
    // and 4 are empty.
    if (size_t(index) >= rt.args.size()) rt.args.resize(size_t(index) + 1);
    rt.args[size_t(index)] = std::move(text);
}

void Randomize(OperandCursor& ops) {
    Runtime& rt = ops.rt;
    struct timespec now;
    clock_gettime(CLOCK_REALTIME, &now);
    // The clock seed is in place before any operand is evaluated, and stays when the leading byte
    // is kEnd.
    rt.randomSeed = uint32_t(now.tv_sec) * 1000003u ^ uint32_t(now.tv_nsec);
    if (ops.U8() != kEnd) rt.randomSeed = uint32_t(Truncated(ops.Number()));
}

SoundPlayer& Player(Runtime& rt) {
    SystemState& s = rt.System();
    if (!s.sound) s.sound = std::make_unique<SoundPlayer>();
    return *s.sound;
}

void PlaySound(OperandCursor& ops) {
    Runtime& rt = ops.rt;
    std::string name = ops.Text();
    uint32_t flags = uint32_t(Truncated(ops.Number())) | kSoundFileName;
    name.resize(strlen(name.c_str()));
    if (name.empty()) {
        // An empty name means stop. It goes through the existing player only, so none is created
        // just to be silenced.
        if (rt.system && rt.system->sound) rt.system->sound->Stop();
        return;
    }
    Player(rt).PlayFile(name, flags);
}

void PlayResource(OperandCursor& ops) {
    Runtime& rt = ops.rt;
    int32_t number = ops.I16();
    if (number < 0 || size_t(number) >= rt.resources.size())
        ThrowLimit("PLAYRESOURCE: resource " + std::to_string(number) + " does not exist");
    // The sound lies in the image itself, so the read position visits it and must be back before
    // the flags operand is read or a fault is thrown.
    int32_t saved = rt.pos;
    rt.MoveTo(rt.resources[size_t(number)]);
    int32_t length = rt.I32();
    // Compared by subtraction in 64 bits, so a large length cannot overflow: with size 1000 and
    // position 900, at most 100 bytes fit.
    bool fits = length >= 0 && int64_t(length) <= int64_t(rt.size) - rt.pos;
    std::vector<uint8_t>& scratch = rt.System().scratchBytes;
    if (fits) scratch.assign(rt.code + rt.pos, rt.code + rt.pos + length);
    rt.pos = saved;
    if (!fits) ThrowLimit("PLAYRESOURCE: resource " + std::to_string(number) + " is damaged");
    uint32_t flags = uint32_t(Truncated(ops.Number())) | kSoundMemory;
    Player(rt).Play(scratch, flags);
}

void Sound(OperandCursor& ops) {
    // Only the low 16 bits count: 65536 becomes 0 and takes the pause, -1 becomes 65535 and faults
    // at once.
    int32_t frequency = Truncated(ops.Number()) & 0xFFFF;
    int32_t duration = Truncated(ops.Number());
    // The speaker is driven through the timer ports, which user programs
    // cannot reach here: above 18 Hz the first port write fails at once;
    // otherwise the pause runs and switching the speaker off fails.
    if (frequency > 18) PrivilegedInstruction();
    // The duration counts eighteenths of a second: 9 gives 500 ms.
    SleepMilliseconds(int64_t(duration) * 1000 / 18);
    PrivilegedInstruction();
}

} // namespace

void RunSystemStatement(OperandCursor& ops, uint8_t sub) {
    Runtime& rt = ops.rt;
    switch (sub) {
        // The operand is in seconds, scaled before truncation so that fractions count: 0.25 sleeps
        // 250 ms.
        case kSubSleep: SleepMilliseconds(Truncated(ops.Number() * 1000)); break;
        case kSubRandomize: Randomize(ops); break;
        case kSubRunWait: {
            std::string command = ops.Text();
            if (rt.crt) rt.crt->ReleaseKeyboard();
            rt.System().runStatus = RunCommandAndWait(command);
            break;
        }
        case kSubRun: RunCommand(ops.Text()); break;
        case kSubPlaySound: PlaySound(ops); break;
        case kSubPlayResource: PlayResource(ops); break;
        case kSubSetEnv: SetEnv(ops.Text()); break;
        case kSubSetDecimal:
            if (ops.Value() == Kind::String) {
                // Only the first byte of a text is used, and an empty text leaves the separator as
                // it was; a number is taken as a character code, 44 giving a comma.
                if (!rt.evalString.empty()) rt.Format().decimalSeparator = rt.evalString[0];
            } else {
                rt.Format().decimalSeparator = char(uint8_t(Truncated(rt.evalNumber)));
            }
            break;
        case kSubSetArg: SetArg(ops); break;
        case kSubMemCopy: {
            double destination = ops.Number();
            double source = ops.Number();
            int32_t count = Truncated(ops.Number());
            // A count of zero or less ends here, before either address is checked.
            if (count <= 0) break;
            const void* from = reinterpret_cast<const void*>(CheckedAddress(source, "read"));
            void* to = reinterpret_cast<void*>(CheckedAddress(destination, "write"));
            // memmove, because the two ranges may overlap.
            std::memmove(to, from, size_t(count));
            break;
        }
        case kSubMemFill: {
            double address = ops.Number();
            int32_t value = Truncated(ops.Number());
            int32_t count = Truncated(ops.Number());
            if (count <= 0) break;
            std::memset(reinterpret_cast<void*>(CheckedAddress(address, "write")), value & 0xFF, size_t(count));
            break;
        }
        case kSubOutWord:
        case kSubOutByte:
            // Both operands are still evaluated, so a fault in one of them comes before the
            // privileged instruction fault. No break is needed, as that call does not return.
            Truncated(ops.Number());
            Truncated(ops.Number());
            PrivilegedInstruction();
        case kSubSound: Sound(ops); break;
        default: break;
    }
}

} // namespace tarn
