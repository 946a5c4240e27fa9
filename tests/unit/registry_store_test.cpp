// The registry store on disk: a write that dies half-way leaves the old
// store, two processes writing at once keep both their values, and a
// damaged file is reported with its name and line.
#include "engine/errors.h"
#include "engine/objects/system/registry_store.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>

namespace tarn {
namespace {

// Exercises the registry store through real files and forked processes, and the joining of key
// paths. The fixture names a directory after the process id and clears it before and after each
// test; forked children inherit the finished path and so work on the parent's file. Tests write
// through Change, mostly by way of Put, and then load through a newly built store, so the result
// does not depend on the writer's own state. The damage test writes the file directly.
class RegistryStoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = std::filesystem::temp_directory_path() / ("tarn-registry-" + std::to_string(getpid()));
        // An earlier run with the same process id may have left files behind. The directory is not
        // created again here, so the first write through the store has to do that.
        std::filesystem::remove_all(dir_);
        file_ = (dir_ / "HKEY_CURRENT_USER.reg").string();
    }
    void TearDown() override { std::filesystem::remove_all(dir_); }

    // Adds (or replaces) a value under key.
    static bool Put(RegistryStore& store, const std::string& key, const std::string& name, const std::string& data) {
        // The tree is indexed by the lower-cased key while path keeps the given spelling, so
        // "Settings" is found under "settings". Value names are compared exactly: a match is
        // replaced in place, anything else is appended.
        return store.Change([&](RegTree& tree) {
            RegKey& k = tree[RegLower(key)];
            k.path = key;
            for (RegValue& v : k.values)
                if (v.name == name) {
                    v.data = data;
                    return true;
                }
            k.values.push_back(RegValue{name, kRegString, data});
            return true;
        });
    }

    std::filesystem::path dir_;
    std::string file_;
};

TEST_F(RegistryStoreTest, ValuesOfEveryTypeAndOddBytesReadBackFromAFreshStore) {
    {
        RegistryStore store(file_);
        ASSERT_TRUE(store.Change([](RegTree& tree) {
            RegKey& k = tree["a\\b c"];
            k.path = "A\\B C";
            // The line break and the empty name would upset a line-based file if written as they
            // are. Data containing a NUL byte needs its explicit length, or the string would end
            // there.
            k.values = {{"text", kRegString, "line\nwith # and spaces"},
                        {"", kRegExpandString, "%HOME%/x"},
                        {"n", kRegInteger, std::string("\xD6\xFF\xFF\xFF", 4)},
                        {"bin", kRegBinary, std::string("\0\x01\xFF", 3)}};
            return true;
        }));
    }
    RegistryStore fresh(file_);
    RegTree tree = fresh.Load();
    // The count is checked first because operator[] would insert a missing key.
    ASSERT_EQ(tree.count("a\\b c"), 1u);
    const RegKey& k = tree["a\\b c"];
    EXPECT_EQ(k.path, "A\\B C");
    ASSERT_EQ(k.values.size(), 4u);
    EXPECT_EQ(k.values[0].data, "line\nwith # and spaces");
    EXPECT_EQ(k.values[1].name, "");
    EXPECT_EQ(k.values[1].type, uint32_t(kRegExpandString));
    EXPECT_EQ(k.values[2].data, std::string("\xD6\xFF\xFF\xFF", 4));
    EXPECT_EQ(k.values[3].data, std::string("\0\x01\xFF", 3));
}

TEST_F(RegistryStoreTest, AWriteThatDiesHalfWayLeavesTheOldStore) {
    RegistryStore store(file_);
    ASSERT_TRUE(Put(store, "Settings", "kept", "old value"));
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // The hook is set in the child's memory only, so the parent's later write runs through.
        // _exit skips destructors, as a sudden death would, and the 9 differs from the 0 below,
        // which is reached only if the write returns.
        RegistryStore::HalfWrittenHook() = [] { _exit(9); };
        RegistryStore again(file_);
        Put(again, "Settings", "kept", std::string(100000, 'x'));
        _exit(0);
    }
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    ASSERT_EQ(WEXITSTATUS(status), 9);  // it died inside the write
    RegTree tree = RegistryStore(file_).Load();
    ASSERT_EQ(tree["settings"].values.size(), 1u);
    EXPECT_EQ(tree["settings"].values[0].data, "old value");
    // The next write goes through, and the lock was released by the death.
    EXPECT_TRUE(Put(store, "Settings", "later", "v"));
    EXPECT_EQ(RegistryStore(file_).Load()["settings"].values.size(), 2u);
}

TEST_F(RegistryStoreTest, TwoProcessesWritingAtOnceKeepEachOthersValues) {
    constexpr int kEach = 150;
    pid_t children[2];
    for (int c = 0; c < 2; ++c) {
        children[c] = fork();
        ASSERT_GE(children[c], 0);
        if (children[c] == 0) {
            RegistryStore mine(file_);
            // Each Put updates the shared tree to add one value, so without exclusion one child
            // could write back a tree that lacks the other's latest value. The names a0 to a149
            // and b0 to b149 do not collide, so 300 must remain.
            for (int i = 0; i < kEach; ++i) Put(mine, "Shared", std::string(1, char('a' + c)) + std::to_string(i), "x");
            _exit(0);
        }
    }
    for (pid_t child : children) {
        int status = 0;
        waitpid(child, &status, 0);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    EXPECT_EQ(RegistryStore(file_).Load()["shared"].values.size(), size_t(2 * kEach));
}

TEST_F(RegistryStoreTest, ADamagedStoreIsReportedWithItsNameAndLine) {
    RegistryStore store(file_);
    // This write also creates the directory, which the direct file writes below depend on.
    ASSERT_TRUE(Put(store, "K", "v", "1"));
    const std::pair<std::string, int> cases[] = {
        {"TARN-REGISTRY 1\nK .4b\nV .76 1 .3\n", 3},     // odd hex
        {"TARN-REGISTRY 1\nX whatever\n", 2},            // unknown line
        {std::string("\x7f" "ELF\0\x01", 6), 1},          // not a store at all
    };
    for (const auto& [text, line] : cases) {
        // The temporary stream closes at the end of this statement, so the text is on file before
        // Load opens it.
        std::ofstream(file_, std::ios::binary | std::ios::trunc) << text;
        try {
            RegistryStore(file_).Load();
            // Reached only if Load accepts the damaged text.
            ADD_FAILURE() << "no error for line " << line;
        } catch (const RuntimeError& e) {
            EXPECT_NE(std::string(e.what()).find(file_ + " is damaged at line " + std::to_string(line)),
                      std::string::npos)
                << e.what();
        }
    }
    // An empty file is an empty store.
    std::ofstream(file_, std::ios::trunc).close();
    // The tree of an empty store still has one entry, so the expected size is 1 and not 0.
    EXPECT_EQ(RegistryStore(file_).Load().size(), 1u);
}

TEST(RegistryPaths, JoinDropsEmptySegmentsAndALeadingBarMeansFromTheRoot) {
    EXPECT_EQ(RegJoin("A\\B", "C"), "A\\B\\C");
    // The leading bar discards "A\B"; the doubled and trailing bars add no segments.
    EXPECT_EQ(RegJoin("A\\B", "\\C\\\\D\\"), "C\\D");
    EXPECT_EQ(RegJoin("", ""), "");
}

} // namespace
} // namespace tarn
