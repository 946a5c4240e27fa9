// Starting programs: command-line splitting, the cmd and notepad layer, and
// RUNWAIT, RUN and SPAWN as programs use them.
#include "engine/os/processes.h"

#include "system_test_support.h"

#include <fcntl.h>

#include <chrono>

namespace tarn {
namespace {

using namespace tarn::test;
using Args = std::vector<std::string>;

TEST(CommandLineSplit, FollowsTheChildRuntimeRules) {
    struct Case {
        const char* line;
        Args args;
    } cases[] = {
        {R"(prog "abc" d e)", {"prog", "abc", "d", "e"}},
        {R"(prog a\\\b d"e f"g h)", {"prog", R"(a\\\b)", "de fg", "h"}},
        {R"(prog a\\\"b c d)", {"prog", R"(a\"b)", "c", "d"}},
        {R"(prog a\\\\"b c" d e)", {"prog", R"(a\\b c)", "d", "e"}},
        {R"(prog a"b"" c d)", {"prog", R"(ab" c d)"}},
        {R"(prog "" x)", {"prog", "", "x"}},
        {"prog\targ1  \t arg2   ", {"prog", "arg1", "arg2"}},
        // The program name takes no escapes and ends at its closing quote.
        {R"("C:\Program Files\x.exe"arg "q\"")", {R"(C:\Program Files\x.exe)", "arg", R"(q")"}},
        {R"(C:\dir\tool.exe /c)", {R"(C:\dir\tool.exe)", "/c"}},
        {"", {}},
    };
    for (const Case& c : cases) EXPECT_EQ(SplitCommandLine(c.line), c.args) << c.line;
}

TEST(ShellTranslation, KeepsTheMeaningOfInterpreterCommands) {
    struct Case {
        const char* command;
        const char* script;
    } cases[] = {
        // The converter's BRAMLING run: ECHO writes its text as it stands,
        // quotes included; the path separator turned.
        {R"(echo i="tarnwick.out" l="bramling.out" | ".\bramling")",
         R"(printf '%s\n' 'i="tarnwick.out" l="bramling.out"' | "./bramling")"},
        {R"(a & echo it's $HOME ^> "x | y" > out.txt)", R"(a ; printf '%s\n' 'it'\''s $HOME > "x | y"' > out.txt)"},
        {"echo \"a & b\" ^& ^| ^^", "printf '%s\\n' '\"a & b\" & | ^'"},
        {R"(type C:\data\in.txt >> "out dir\log.txt")", R"(type C:/data/in.txt >> "out dir/log.txt")"},
        // Backslashes that escape a quote mean the same to both: kept.
        {R"(prog "say \"hi\"" "dir\\")", R"(prog "say \"hi\"" "dir\\")"},
        // Nothing in the text may expand or run a command.
        {"prog $HOME `id` \"$x `y`\"", "prog \\$HOME \\`id\\` \"\\$x \\`y\\`\""},
        {"prog it's ~ a;b #c [d] {e} (f)", "prog it\\'s \\~ a\\;b \\#c \\[d] \\{e\\} \\(f\\)"},
        {"prog \"it's; #1 [x] (y)\"", "prog \"it's; #1 [x] (y)\""},
        // Command separators and redirections.
        {"a & b && c || d | e", "a ; b && c || d | e"},
        {"prog > nul 2>&1", "prog > /dev/null 2>&1"},
        {"prog 2>NUL <nul", "prog 2>/dev/null </dev/null"},
        {"prog >null.txt", "prog >null.txt"},
        {"prog \"a & b\" ^& ^| ^^", "prog \"a & b\" \\& \\| \\^"},
        {"dir *.txt ?.log", "dir *.txt ?.log"},
    };
    for (const Case& c : cases) EXPECT_EQ(TranslateShellCommand(c.command), c.script) << c.command;
}

TEST(ShellTranslation, ExpandsPercentVariablesThatAreSet) {
    ScopedEnv set("TARN_PT_DIR", std::string(R"(C:\Work)"));
    ScopedEnv unset("TARN_PT_UNSET", std::nullopt);
    EXPECT_EQ(ExpandPercentVariables(R"(%TARN_PT_DIR%\x %tarn_pt_dir% %TARN_PT_UNSET% 100% %% %a b%)"),
              R"(C:\Work\x C:\Work %TARN_PT_UNSET% 100% %% %a b%)");
}

// A directory on PATH holding only the programs a test puts there, plus the
// few that /bin/sh scripts need.
class ProcessTest : public ::testing::Test {
protected:
    TempDir dir;
    TempDir bin;
    std::optional<ScopedEnv> path;
    std::optional<ScopedCwd> cwd;
    ScopedEnv visual{"VISUAL", std::nullopt};
    ScopedEnv editor{"EDITOR", std::nullopt};
    ScopedEnv terminal{"TERMINAL", std::nullopt};

    void SetUp() override {
        for (const char* tool : {"sh", "cat", "sleep", "readlink", "ls", "echo", "printf"}) {
            std::string target = "/bin/" + std::string(tool);
            if (!Exists(target)) target = "/usr/bin/" + std::string(tool);
            ASSERT_EQ(symlink(target.c_str(), (bin / tool).c_str()), 0) << tool;
        }
        path.emplace("PATH", bin.path());
        cwd.emplace(dir.path());
    }
    std::string Script(const std::string& name, const std::string& body) {
        std::string p = bin / name;
        WriteText(p, "#!/bin/sh\n" + body + "\n", true);
        return p;
    }
};

TEST_F(ProcessTest, InterpreterLinesRunThroughSh) {
    auto plan = PlanCommand(R"(cmd /c echo i="tarnwick.out" l="bramling.out" | ".\bramling")");
    ASSERT_TRUE(plan);
    EXPECT_EQ(plan->path, "/bin/sh");
    EXPECT_EQ(plan->argv, (Args{"sh", "-c", R"(printf '%s\n' 'i="tarnwick.out" l="bramling.out"' | "./bramling")"}));

    Script("my tool", "exit 0");
    struct Case {
        const char* line;
        const char* script;  // nullptr: not started at all
    } cases[] = {
        {"COMMAND.COM /C dir", "dir"},
        {R"(C:\Windows\System32\cmd.exe /q /d /c del x.tmp)", "del x.tmp"},
        {"cmd /cecho hi", "printf '%s\\n' 'hi'"},
        // The interpreter drops the outer quotes of a quoted command...
        {R"(cmd /c "echo "a b" > "c d"")", R"(printf '%s\n' '"a b"' > "c d")"},
        {R"(cmd /c "type hi")", "type hi"},
        // ...but keeps them around a program name with a blank.
        {R"(cmd /c "my tool")", R"("my tool")"},
        {"cmd", nullptr},
        {"cmd /k dir", nullptr},
    };
    for (const Case& c : cases) {
        auto p = PlanCommand(c.line);
        if (!c.script) {
            EXPECT_FALSE(p) << c.line;
            continue;
        }
        ASSERT_TRUE(p) << c.line;
        EXPECT_EQ(p->argv, (Args{"sh", "-c", c.script})) << c.line;
    }

    // A real program of that name is started as it is.
    std::string cmd = Script("cmd", "exit 0");
    plan = PlanCommand("cmd /c echo hi");
    ASSERT_TRUE(plan);
    EXPECT_EQ(plan->path, cmd);
    EXPECT_EQ(plan->argv, (Args{"cmd", "/c", "echo", "hi"}));
}

TEST_F(ProcessTest, ProgramsAreFoundAsTheyAreNamed) {
    std::string tool = Script("tool", "exit 0");
    WriteText(dir / "local", "#!/bin/sh\n", true);
    WriteText(bin / "notexec", "#!/bin/sh\n");

    auto plan = PlanCommand(R"(  tool.EXE "a b" c)");
    ASSERT_TRUE(plan);
    EXPECT_EQ(plan->path, tool);
    EXPECT_EQ(plan->argv, (Args{"tool.EXE", "a b", "c"}));

    plan = PlanCommand(R"(.\local x\y)");
    ASSERT_TRUE(plan);
    EXPECT_EQ(plan->path, "./local");
    EXPECT_EQ(plan->argv, (Args{"./local", R"(x\y)"}));  // arguments are left alone

    EXPECT_FALSE(PlanCommand("local"));     // the current directory is not searched
    EXPECT_FALSE(PlanCommand("notexec"));   // not executable
    EXPECT_FALSE(PlanCommand("missing"));
    EXPECT_FALSE(PlanCommand(""));
    EXPECT_FALSE(PlanCommand(std::string_view("\0tool", 5)));  // the text ends at a NUL
}

TEST_F(ProcessTest, NotepadOpensTheUsersEditor) {
    EXPECT_FALSE(PlanCommand("notepad x.txt"));  // no editor setting, no xdg-open
    {
        ScopedEnv v("VISUAL", std::string("gedit --new-window"));
        ScopedEnv e("EDITOR", std::string("vi"));  // VISUAL comes first
        auto plan = PlanCommand(R"(notepad "data dir\my file.txt")");
        ASSERT_TRUE(plan);
        EXPECT_EQ(plan->path, "/bin/sh");
        EXPECT_EQ(plan->argv,
                  (Args{"/bin/sh", "-c", "gedit --new-window \"$@\"", "sh", "data dir/my file.txt"}));
        plan = PlanCommand("NOTEPAD.EXE -rf");
        ASSERT_TRUE(plan);
        EXPECT_EQ(plan->argv.back(), "./-rf");  // a file name, never an option
    }
    {
        // A terminal editor gets a terminal window of its own.
        ScopedEnv e("EDITOR", std::string("vi"));
        EXPECT_FALSE(PlanCommand("notepad x.txt"));  // no terminal, no xdg-open
        Script("xdg-open", "exit 0");
        auto plan = PlanCommand("notepad x.txt");
        ASSERT_TRUE(plan);
        EXPECT_EQ(plan->argv, (Args{"xdg-open", "x.txt"}));

        std::string xterm = Script("x-terminal-emulator", "exit 0");
        plan = PlanCommand("notepad x.txt");
        ASSERT_TRUE(plan);
        EXPECT_EQ(plan->path, xterm);
        EXPECT_EQ(plan->argv, (Args{xterm, "-e", "/bin/sh", "-c", "vi \"$@\"", "sh", "x.txt"}));

        std::string mine = Script("myterm", "exit 0");
        ScopedEnv t("TERMINAL", std::string("myterm"));
        plan = PlanCommand("notepad x.txt");
        ASSERT_TRUE(plan);
        EXPECT_EQ(plan->path, mine);
    }
    // Without an editor setting the file goes to the desktop's opener.
    auto plan = PlanCommand("notepad x.txt");
    ASSERT_TRUE(plan);
    EXPECT_EQ(plan->argv, (Args{"xdg-open", "x.txt"}));
}

Program OneStatement(uint8_t sub, const std::string& commandLine) {
    Program p;
    p.Sub(sub).Str(commandLine);
    return p;
}

TEST_F(ProcessTest, RunWaitRunsTheConverterCommandAndWaits) {
    // BRAMLING stands in as a script that takes its time, then keeps its input.
    WriteText(dir / "bramling", "#!/bin/sh\nsleep 0.3\ncat > received.txt\n", true);
    Program p = OneStatement(kSubRunWait, R"(cmd /c echo i="tarnwick.out" l="bramling.out" | ".\bramling")");
    Outcome r = Exec(p);
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(ReadText(dir / "received.txt"), "i=\"tarnwick.out\" l=\"bramling.out\"\n");
}

TEST_F(ProcessTest, InterpreterTextCannotRunCommands) {
    ScopedEnv v("TARN_PT_VALUE", std::string("$(touch injected) `touch injected2`"));
    Outcome r = Exec(OneStatement(kSubRunWait, "cmd /c echo %TARN_PT_VALUE% (it's)> out.txt"));
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(ReadText(dir / "out.txt"), "$(touch injected) `touch injected2` (it's)\n");
    EXPECT_FALSE(Exists(dir / "injected"));
    EXPECT_FALSE(Exists(dir / "injected2"));
}

TEST_F(ProcessTest, NotepadUnderRunWaitWaitsForTheEditor) {
    std::string editorScript = Script("fake-editor", "sleep 0.3\nprintf '%s|' \"$@\" > edited.txt");
    ScopedEnv v("VISUAL", editorScript);
    Outcome r = Exec(OneStatement(kSubRunWait, R"(notepad sub\bramling.out)"));
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(ReadText(dir / "edited.txt"), "sub/bramling.out|");
}

TEST_F(ProcessTest, RunDoesNotWait) {
    auto start = std::chrono::steady_clock::now();
    Outcome r = Exec(OneStatement(kSubRun, R"(sh -c "sleep 1; echo done > ran.txt")"));
    auto took = std::chrono::steady_clock::now() - start;
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_LT(took, std::chrono::milliseconds(800));
    EXPECT_FALSE(Exists(dir / "ran.txt"));
    EXPECT_TRUE(WaitForFile(dir / "ran.txt"));

    // A program that cannot be started is passed over in silence.
    r = Exec(OneStatement(kSubRun, "no-such-program x"));
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(r.err, "");
}

// PRINT SPAWN(command, show); the handle printed.
long Spawn(const std::string& command, int show) {
    Program p;
    p.PrintCall(kFnSpawn, command, show);
    Outcome r = Exec(p);
    EXPECT_EQ(r.exitCode, 0) << r.err;
    return std::stol(r.out);
}

bool ProcessGone(long pid) {
    for (int i = 0; i < 500; ++i) {
        if (!Exists("/proc/" + std::to_string(pid))) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

TEST_F(ProcessTest, SpawnGivesTheProcessWithoutWaitingAndReapsIt) {
    auto start = std::chrono::steady_clock::now();
    long pid = Spawn(R"(sh -c "sleep 0.5; echo $$ > spawned.txt")", 1);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(400));
    ASSERT_GT(pid, 0);
    EXPECT_FALSE(Exists(dir / "spawned.txt"));
    ASSERT_TRUE(WaitForFile(dir / "spawned.txt"));
    EXPECT_EQ(std::stol(ReadText(dir / "spawned.txt")), pid);
    // Once it has ended it leaves no zombie behind.
    EXPECT_TRUE(ProcessGone(pid));

    EXPECT_EQ(Spawn("no-such-program", 1), 0);
}

TEST_F(ProcessTest, HiddenSpawnHasNoConsole) {
    long pid = Spawn(R"(sh -c "x=$(readlink /proc/$$/fd/0 /proc/$$/fd/1 /proc/$$/fd/2); echo \"$x\" > hidden.txt")", 0);
    ASSERT_GT(pid, 0);
    ASSERT_TRUE(ProcessGone(pid));
    EXPECT_EQ(ReadText(dir / "hidden.txt"), "/dev/null\n/dev/null\n/dev/null\n");

    char own[256] = {};
    ASSERT_GT(readlink("/proc/self/fd/1", own, sizeof own - 1), 0);
    pid = Spawn(R"(sh -c "x=$(readlink /proc/$$/fd/0 /proc/$$/fd/1); echo \"$x\" > shown.txt")", 1);
    ASSERT_GT(pid, 0);
    ASSERT_TRUE(ProcessGone(pid));
    EXPECT_EQ(ReadText(dir / "shown.txt"), "/dev/null\n" + std::string(own) + "\n");
}

TEST_F(ProcessTest, ChildrenInheritNoEngineDescriptors) {
    int leaked = open("/dev/null", O_RDONLY);  // deliberately without O_CLOEXEC
    ASSERT_GE(leaked, 0);
    ASSERT_EQ(dup2(leaked, 100), 100);
    close(leaked);
    Outcome r = Exec(OneStatement(kSubRunWait, R"(sh -c "ls /proc/self/fd > fds.txt")"));
    close(100);
    EXPECT_EQ(r.exitCode, 0) << r.err;
    std::string fds = "\n" + ReadText(dir / "fds.txt");
    EXPECT_NE(fds.find("\n0\n1\n2\n"), std::string::npos) << fds;
    EXPECT_EQ(fds.find("\n100\n"), std::string::npos) << fds;
}

} // namespace
} // namespace tarn
