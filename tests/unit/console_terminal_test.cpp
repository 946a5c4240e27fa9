// Keys and the terminal: decoding what a terminal sends, raw mode on a
// pseudo-terminal, and the guard that restores it when the process dies.
#include "engine/codes/builtins.h"
#include "engine/codes/opcodes.h"
#include "engine/console/crt.h"
#include "engine/console/keys.h"
#include "engine/run.h"
#include "engine/runtime.h"
#include "tools/imagewriter/imagewriter.h"

#include <gtest/gtest.h>

#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <string>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

namespace tarn {
namespace {

// A positive code is a character and a negative one is a negated key number, so Up comes out as
// -72 in each of its spellings. Modifier parameters do not change the code: F12 sent with a 5
// behind the semicolon is still -88.
TEST(ConsoleKeys, TerminalSequencesGiveThePcKeyCodes) {
    struct Case {
        std::string bytes;
        int code;
    };
    const Case cases[] = {
        {"a", 'a'}, {"\x7f", 8}, {"\x08", 8}, {"\r", 13}, {"\t", 9}, {"\x01", 1},
        {"\xe9", 0xe9},
        {"\x1b", 27},                                  // Escape, when nothing follows
        {"\x1b[A", -72}, {"\x1b[B", -80}, {"\x1b[C", -77}, {"\x1b[D", -75},
        {"\x1bOA", -72}, {"\x1b[1;5A", -72},           // application mode; with Ctrl
        {"\x1b[H", -71}, {"\x1b[1~", -71}, {"\x1b[F", -79}, {"\x1b[4~", -79},
        {"\x1b[2~", -82}, {"\x1b[3~", -83}, {"\x1b[5~", -73}, {"\x1b[6~", -81},
        {"\x1bOP", -59}, {"\x1b[11~", -59}, {"\x1b[[A", -59}, {"\x1b[1;2P", -59},
        {"\x1bOS", -62}, {"\x1b[15~", -63}, {"\x1b[17~", -64}, {"\x1b[21~", -68},
        {"\x1b[23~", -87}, {"\x1b[24;5~", -88},
        {"\x1bx", 'x'},                                // Alt+x
        {"\x1b[Z", 9},                                 // Shift+Tab
        {"\x1b[99~", 0}, {"\x1b[200~", 0}, {"\x1b[?1;2c", 0},  // not keys
    };
    for (const Case& k : cases) {
        // A fresh event for each case, so a decoder that leaves fields unset cannot pass on what
        // the previous case stored.
        KeyEvent key;
        // The decoder must consume the whole sequence even when it stands for no key. Bytes left
        // over from "\x1b[99~" would otherwise be read next as typed characters.
        EXPECT_EQ(DecodeKey(k.bytes, true, key), k.bytes.size()) << ::testing::PrintToString(k.bytes);
        EXPECT_EQ(KeyCode(key, false), k.code) << ::testing::PrintToString(k.bytes);
    }
}

// The second argument says whether the input ends here. With false, a result of 0 means that
// nothing was consumed and the caller should try again with more bytes.
TEST(ConsoleKeys, IncompleteAndBrokenSequences) {
    KeyEvent key;
    EXPECT_EQ(DecodeKey("\x1b", false, key), 0u);       // more may follow
    EXPECT_EQ(DecodeKey("\x1b[1;", false, key), 0u);
    EXPECT_EQ(DecodeKey("\x1bO", false, key), 0u);
    EXPECT_EQ(DecodeKey("\x1b[1;", true, key), 4u);     // nothing more: dropped
    EXPECT_EQ(KeyCode(key, false), 0);
    // Only ESC, "[" and "1" are consumed. The stray byte 1 and the "q" stay in the input and can
    // still be decoded as keys of their own.
    EXPECT_EQ(DecodeKey("\x1b[1\x01q", true, key), 3u); // a stray byte ends it
    EXPECT_EQ(KeyCode(key, false), 0);
    // The second ESC is not taken as Alt+Escape, because that would tear the arrow sequence apart
    // and leave "[A" as typed text.
    EXPECT_EQ(DecodeKey("\x1b\x1b[A", true, key), 1u);  // Escape, then an arrow
    EXPECT_EQ(KeyCode(key, false), 27);
    EXPECT_EQ(DecodeKey("\x1b[Aq", false, key), 3u);    // one key at a time
}

// Several rows satisfy more than one test, so they pin the order. Right Ctrl carries the enhanced
// flag and still gives 0, which means the modifier test must come before the one that turned
// keypad Enter into -28.
TEST(ConsoleKeys, KeyCodeTestsInOrder) {
    struct Case {
        KeyEvent key;
        bool rawKeys;
        int code;
    };
    const Case cases[] = {
        {{true, kScanUp, 0, kEnhancedKey}, false, -72},
        {{true, kScanUp, 0, kEnhancedKey | kNumLockOn}, false, -72},
        {{true, 30, 'A', kShiftPressed}, false, 'A'},
        {{true, 28, 13, kEnhancedKey}, false, -28},     // keypad Enter: enhanced comes first
        {{true, kScanF1, 0, 0}, false, -59},
        {{true, kScanF1, 0, kNumLockOn}, false, -59},
        {{true, kScanLeftShift, 0, kShiftPressed}, false, 0},
        {{true, kScanLeftShift, 0, kShiftPressed}, true, -42},
        {{true, kScanCtrl, 0, kRightCtrlPressed | kEnhancedKey}, false, 0},
        {{true, kScanCapsLock, 0, kCapsLockOn}, false, 0},
        {{true, kScanCapsLock, 0, 0}, false, -58},
    };
    for (const Case& k : cases)
        EXPECT_EQ(KeyCode(k.key, k.rawKeys), k.code) << "scan " << k.key.scan << " control " << k.key.control;
}

// A pseudo-terminal: the program reads the slave side, the test types on the master.
struct Pty {
    int master = -1, slave = -1;
    Pty() {
        // O_NOCTTY keeps the pseudo-terminal from becoming the controlling terminal of the test
        // process.
        master = posix_openpt(O_RDWR | O_NOCTTY);
        EXPECT_GE(master, 0);
        // The slave can be opened only after the master has been granted and unlocked, so this
        // order is fixed.
        EXPECT_EQ(grantpt(master), 0);
        EXPECT_EQ(unlockpt(master), 0);
        slave = open(ptsname(master), O_RDWR | O_NOCTTY);
        EXPECT_GE(slave, 0);
    }
    ~Pty() {
        close(slave);
        close(master);
    }
    void Type(const std::string& keys) const {
        EXPECT_EQ(write(master, keys.data(), keys.size()), ssize_t(keys.size()));
    }
    tcflag_t LocalFlags() const {
        termios t{};
        EXPECT_EQ(tcgetattr(slave, &t), 0);
        return t.c_lflag;
    }
    CrtSetup Setup() const {
        CrtSetup s;
        s.inputFd = slave;
        s.inputTerminal = true;
        return s;
    }
    // Waits until the slave side has something to read.
    void AwaitInput() const {
        // The two second limit turns missing input into a failed expectation instead of a hang. In
        // line mode a terminal reports input only once a line is finished, so text typed then
        // needs a newline.
        pollfd p{slave, POLLIN, 0};
        EXPECT_EQ(poll(&p, 1, 2000), 1);
    }
};

TEST(ConsoleTerminal, KeysAreReadInRawModeAndTheTerminalIsRestored) {
    // Declared before the runtime and therefore destroyed after it, so the descriptor stays open
    // as long as the Crt that uses it.
    Pty pty;
    // Without line mode at the start, the check for its return at the end would prove nothing.
    ASSERT_TRUE(pty.LocalFlags() & ICANON);
    std::string out;
    Runtime rt;
    // Keys typed before the program starts are discarded, so they are typed
    // once the program has printed its first line.
    rt.host.writeOut = [&out, &pty](const char* d, size_t n) {
        out.append(d, n);
        // Compares all the output so far, so the keys are typed just once. It relies on the text
        // and its line end arriving in separate calls, since a single call would make this
        // "ready\n".
        if (out == "ready") {
            pty.Type("\x1b[Aq\x1b[15~hello\n");
            // The callback returns only when the keys are readable, so the first INKEY cannot run
            // ahead of them.
            pty.AwaitInput();
        }
    };
    rt.crt = std::make_unique<Crt>(rt, pty.Setup());
    EXPECT_FALSE(rt.crt->KeyWaiting());  // enters raw mode; nothing typed yet
    EXPECT_TRUE(rt.crt->KeyboardIsRaw());
    EXPECT_EQ(pty.LocalFlags() & (ICANON | ECHO), 0u);

    iw::ImageWriter w;
    iw::CodeStream& c = w.Main();
    c.Sub(kSubPrint);
    c.LitString("ready");
    c.End();
    c.U8(1);
    // The first three calls take Up, "q" and F5 one by one, the line read takes "hello", and the
    // last INKEY finds nothing.
    for (uint8_t fn : {kFnInkey, kFnInkey, kFnInkey, kFnStdinLine, kFnInkey}) {
        c.Sub(kSubPrint);
        c.Builtin(fn);
        c.End();
        c.U8(1);
    }
    std::string error;
    rt.SetImage(w.Finish(&error));
    RunOptions options;
    options.args = {"/test/prog"};
    EXPECT_EQ(RunProgram(rt, options), 0);
    // A negative code is returned as ESC plus the character with that number: Up is 72, "H", and
    // F5 is 63, "?". The final empty line is the INKEY without a key.
    EXPECT_EQ(out, "ready\n\x1bH\nq\n\x1b?\nhello\n\n");
    EXPECT_FALSE(rt.crt->KeyboardIsRaw());
    EXPECT_EQ(pty.LocalFlags() & (ICANON | ECHO), tcflag_t(ICANON | ECHO));
}

TEST(ConsoleTerminal, StartDiscardsKeysTypedBefore) {
    Pty pty;
    Runtime rt;
    rt.host.writeOut = [](const char*, size_t) {};
    rt.crt = std::make_unique<Crt>(rt, pty.Setup());
    pty.Type("typed ahead\n");
    // Start must find the bytes already queued. If they arrived after its discard, the check below
    // would fail by chance.
    pty.AwaitInput();
    rt.crt->Start();
    EXPECT_FALSE(rt.crt->KeyWaiting());
    // No newline is needed here, because in raw mode a single byte is readable at once.
    pty.Type("k");
    pty.AwaitInput();
    EXPECT_EQ(rt.crt->ReadKeyCode(), 'k');
    rt.crt->Finish();
}

TEST(ConsoleTerminal, AKilledProgramLeavesTheTerminalSane) {
    Pty pty;
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    // The settings belong to the terminal and not to a process, so the parent can watch through
    // its own descriptor what the child changes.
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        Runtime rt;
        rt.host.writeOut = [](const char*, size_t) {};
        Crt crt(rt, pty.Setup());
        // Called for its side effect of entering raw mode; the answer does not matter.
        crt.KeyWaiting();
        char flag = crt.KeyboardIsRaw() ? 'r' : 'n';
        // Tells the parent that raw mode has been reached. On failure _exit leaves without running
        // the exit handlers inherited from the test program.
        if (write(ready[1], &flag, 1) != 1) _exit(2);
        // The child never leaves this scope, so no destructor can restore the terminal and the
        // signal has to bring that about.
        for (;;) pause();
    }
    // With the parent's copy closed, a child that dies early makes the read below return 0 instead
    // of blocking forever.
    close(ready[1]);
    char flag = 0;
    ASSERT_EQ(read(ready[0], &flag, 1), 1);
    close(ready[0]);
    EXPECT_EQ(flag, 'r');
    EXPECT_EQ(pty.LocalFlags() & ICANON, 0u);
    kill(child, SIGTERM);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    // The child must still die of the signal itself. Restoring the terminal and then exiting with
    // a normal status would hide the cause from whoever waits for it.
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM);
    EXPECT_EQ(pty.LocalFlags() & (ICANON | ECHO), tcflag_t(ICANON | ECHO));
}

} // namespace
} // namespace tarn
