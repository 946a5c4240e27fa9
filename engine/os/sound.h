// Wave playback for PLAYSOUND and PLAYRESOURCE.
//
// A sound is decoded with libsndfile and played on the default ALSA device
// by a thread of the player, never on the interpreter's thread. Both
// libraries are loaded when the first sound plays, so the engine runs (and
// plays nothing) on a machine without them; as on the platform the language
// comes from, a sound that cannot play fails silently.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace tarn {

// Flags of the sound statements.
inline constexpr uint32_t kSoundAsync = 0x1;     // return at once, play in the background
inline constexpr uint32_t kSoundMemory = 0x4;    // the sound is a wave in memory
inline constexpr uint32_t kSoundLoop = 0x8;      // repeat until stopped (with kSoundAsync)
inline constexpr uint32_t kSoundNoStop = 0x10;   // do not interrupt a sound that is playing
inline constexpr uint32_t kSoundFileName = 0x20000;  // the sound is a file name

class SoundPlayer {
public:
    SoundPlayer();
    ~SoundPlayer();
    SoundPlayer(const SoundPlayer&) = delete;
    SoundPlayer& operator=(const SoundPlayer&) = delete;

    // Plays a wave (any format libsndfile reads) held in memory. Without
    // kSoundAsync the call returns when the sound has played; kSoundLoop
    // repeats it (only with kSoundAsync) until Stop or the next sound. A new
    // sound stops the one playing, unless kSoundNoStop is given, in which case
    // the new one is dropped. Returns false when nothing plays.
    bool Play(std::vector<uint8_t> wave, uint32_t flags);
    // Reads the file and plays it; false when it cannot be read or played.
    bool PlayFile(const std::string& path, uint32_t flags);
    // Stops the sound playing, if any, and waits for the player thread.
    void Stop();
    bool Playing() const { return playing_.load(); }

    struct Api;
    struct Job;

private:
    void Run(std::unique_ptr<Job> job);

    std::unique_ptr<Api> api_;
    bool apiTried_ = false;
    std::thread worker_;
    std::atomic<bool> stop_{false};
    std::atomic<bool> playing_{false};
};

} // namespace tarn
