// PLAYSOUND and PLAYRESOURCE, played into an ALSA file sink so the samples
// that reach the device can be checked.
#include "engine/os/sound.h"

#include "system_test_support.h"

#include <dlfcn.h>

#include <chrono>

namespace tarn {
namespace {

using namespace tarn::test;

// A mono 16-bit wave of `frames` samples at 8000 Hz, and its sample bytes.
struct Wave {
    // The complete RIFF file, header and samples.
    std::vector<uint8_t> file;
    // The bare little-endian sample bytes, which is what the raw sink should hold after playing.
    std::string samples;
};

Wave MakeWave(int frames) {
    Wave w;
    for (int i = 0; i < frames; ++i) {
        // The ramp starts at -9000 and wraps in 16 bits. As 37 is odd, no value recurs within
        // 65536 frames, so lost, doubled or shifted samples show up in a comparison.
        int16_t v = int16_t(i * 37 - 9000);
        w.samples.push_back(char(v & 0xFF));
        w.samples.push_back(char((v >> 8) & 0xFF));
    }
    auto u32 = [&](uint32_t v) {
        for (int i = 0; i < 4; ++i) w.file.push_back(uint8_t(v >> (8 * i)));
    };
    auto u16 = [&](uint16_t v) {
        w.file.push_back(uint8_t(v));
        w.file.push_back(uint8_t(v >> 8));
    };
    auto tag = [&](const char* t) { w.file.insert(w.file.end(), t, t + 4); };
    tag("RIFF");
    // The RIFF size leaves out its own 8-byte header: 4 bytes for WAVE, 24 for the format chunk
    // and 8 for the data header make 36. With 8000 frames the field holds 16036.
    u32(uint32_t(36 + w.samples.size()));
    tag("WAVE");
    tag("fmt ");
    u32(16);
    u16(1);     // PCM
    u16(1);     // mono
    u32(8000);  // frames per second
    // Bytes per second: 8000 frames of 2 bytes. The next two fields are the bytes per frame and
    // the bits per sample.
    u32(16000);
    u16(2);
    u16(16);
    tag("data");
    u32(uint32_t(w.samples.size()));
    w.file.insert(w.file.end(), w.samples.begin(), w.samples.end());
    return w;
}

class SoundTest : public ::testing::Test {
protected:
    TempDir dir;
    std::optional<ScopedCwd> cwd;
    std::optional<ScopedEnv> alsa;
    std::string played;

    void SetUp() override {
        // A sound that cannot play is silent, so a missing library would otherwise surface merely
        // as missing samples. A fatal failure here also keeps the test body from running.
        ASSERT_TRUE(dlopen("libsndfile.so.1", RTLD_NOW) && dlopen("libasound.so.2", RTLD_NOW))
            << "sound needs libsndfile1 and libasound2 (and their -dev packages to build)";
        cwd.emplace(dir.path());
        played = dir / "played.raw";
        // The default device becomes a file plugin that writes raw samples to played and passes
        // them on to a null device, so no sound hardware is needed.
        WriteText(dir / "alsa.conf", "pcm.!default {\n  type file\n  slave.pcm { type null }\n  file \"" + played +
                                         "\"\n  format \"raw\"\n}\n");
        alsa.emplace("ALSA_CONFIG_PATH", dir / "alsa.conf");
    }
    void WriteWave(const std::string& name, const Wave& w) {
        WriteText(dir / name, std::string(w.file.begin(), w.file.end()));
    }
    // Gives 0 while nothing has been played, where file_size would throw for a missing file.
    size_t PlayedSize() { return Exists(played) ? std::filesystem::file_size(played) : 0; }
};

Program PlaySound(const std::string& file, double flags) {
    Program p;
    p.Sub(kSubPlaySound).Str(file).Num(flags);
    return p;
}

TEST_F(SoundTest, ASoundWithoutTheAsyncFlagHasPlayedWhenTheStatementEnds) {
    Wave w = MakeWave(8000);  // one second
    WriteWave("one.wav", w);
    Program p = PlaySound("one.wav", 0);
    p.PrintText("after");
    auto start = std::chrono::steady_clock::now();
    Outcome r = Exec(p);
    // The wave lasts a second; 600 ms is enough to tell waiting from returning at once and leaves
    // room for timing differences.
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(600));
    EXPECT_EQ(r.out, "after\n") << r.err;
    // Compared as a bool so that a failure prints the size and not 16000 raw bytes.
    EXPECT_TRUE(ReadText(played) == w.samples) << PlayedSize();
}

TEST_F(SoundTest, AnAsyncSoundPlaysInTheBackgroundUntilTheRunEnds) {
    WriteWave("one.wav", MakeWave(8000));
    auto start = std::chrono::steady_clock::now();
    Outcome r = Exec(PlaySound("one.wav", kSoundAsync));
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(500));
    EXPECT_EQ(r.exitCode, 0) << r.err;
    // The whole wave would be 8000 frames of 2 bytes, 16000 in all.
    EXPECT_LT(PlayedSize(), 16000u);  // stopped at the end of the run
}

TEST_F(SoundTest, ALoopingSoundStopsAtAnEmptyName) {
    Wave w = MakeWave(800);  // a tenth of a second
    WriteWave("short.wav", w);
    Program p = PlaySound("short.wav", kSoundAsync | kSoundLoop);
    // Time for about six passes of the 0.1 second wave, of which the check below asks for three.
    p.Sub(kSubSleep).Num(0.6);
    p.Sub(kSubPlaySound).Str("").Num(0);
    // The size is taken by a child process while the program still runs, just after the stop. The
    // sleep that follows gives a loop that had not stopped time to write more, which would break
    // the equality with atStop.
    p.Sub(kSubRunWait).Str(R"(sh -c "stat -c %s played.raw > stopped.txt")");
    p.Sub(kSubSleep).Num(0.3);
    Outcome r = Exec(p);
    EXPECT_EQ(r.exitCode, 0) << r.err;
    size_t atStop = std::stoul(ReadText(dir / "stopped.txt"));
    EXPECT_GE(atStop, 3 * w.samples.size());
    EXPECT_EQ(PlayedSize(), atStop);
    // Two passes in a row must join without a gap or a lost sample.
    EXPECT_EQ(ReadText(played).substr(0, 2 * w.samples.size()), w.samples + w.samples);
}

TEST_F(SoundTest, PlayResourcePlaysTheEmbeddedWave) {
    Wave w = MakeWave(400);
    Program p;
    // A different wave at index 0 shows that the index in the statement is used.
    p.writer.AddResource(MakeWave(10).file);
    p.writer.AddResource(w.file);
    p.Sub(kSubPlayResource);
    // The resource number is a plain 16-bit operand in the code stream, while the flags after it
    // are an expression.
    p.m().U16(1);
    p.Num(0);
    p.PrintText("after");
    Outcome r = Exec(p);
    EXPECT_EQ(r.out, "after\n") << r.err;
    EXPECT_TRUE(ReadText(played) == w.samples) << PlayedSize();

    // Unlike an unreadable sound, a resource number outside the table ends the run with an error.
    Program bad;
    bad.Sub(kSubPlayResource);
    bad.m().U16(3);
    bad.Num(0);
    r = Exec(bad);
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_NE(r.err.find("PLAYRESOURCE: resource 3 does not exist"), std::string::npos) << r.err;
}

TEST_F(SoundTest, SoundsThatCannotPlayAreSilent) {
    WriteText(dir / "not-a-wave.wav", "just text");
    // A playable file, so that the silence in the second part comes from the device.
    WriteWave("one.wav", MakeWave(100));
    Program p = PlaySound("missing.wav", 0);
    p.Sub(kSubPlaySound).Str("not-a-wave.wav").Num(0);
    p.PrintText("after");
    Outcome r = Exec(p);
    EXPECT_EQ(r.out, "after\n") << r.err;
    // The sink file is not even created, so the device was not opened for either name.
    EXPECT_FALSE(Exists(played));

    // No sound device at all.
    WriteText(dir / "alsa.conf", "pcm.!default { type hw card 99 }\n");
    r = Exec(PlaySound("one.wav", 0));
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.err, "");
    EXPECT_FALSE(Exists(played));
}

} // namespace
} // namespace tarn
