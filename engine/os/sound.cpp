#include "engine/os/sound.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <system_error>

#if __has_include(<sndfile.h>) && __has_include(<alsa/asoundlib.h>)
#define TARN_HAVE_SOUND 1
#include <alsa/asoundlib.h>
#include <dlfcn.h>
#include <sndfile.h>
#endif

namespace tarn {

#ifdef TARN_HAVE_SOUND

// The entry points of libsndfile and libasound that the player uses,
// resolved with dlopen. The libraries stay loaded for the rest of the
// process: libasound keeps plugins of its own loaded and is not safe to
// unload.
struct SoundPlayer::Api {
    decltype(&sf_open_virtual) open = nullptr;
    decltype(&sf_readf_short) readShort = nullptr;
    decltype(&sf_seek) seek = nullptr;
    decltype(&sf_close) close = nullptr;
    decltype(&snd_pcm_open) pcmOpen = nullptr;
    decltype(&snd_pcm_nonblock) pcmNonblock = nullptr;
    decltype(&snd_pcm_set_params) pcmSetParams = nullptr;
    decltype(&snd_pcm_writei) pcmWrite = nullptr;
    decltype(&snd_pcm_recover) pcmRecover = nullptr;
    decltype(&snd_pcm_drain) pcmDrain = nullptr;
    decltype(&snd_pcm_drop) pcmDrop = nullptr;
    decltype(&snd_pcm_close) pcmClose = nullptr;

    bool Load() {
        void* sf = dlopen("libsndfile.so.1", RTLD_NOW | RTLD_LOCAL);
        void* pcm = dlopen("libasound.so.2", RTLD_NOW | RTLD_LOCAL);
        if (!sf || !pcm) return false;
        bool ok = Bind(sf, "sf_open_virtual", open) && Bind(sf, "sf_readf_short", readShort) &&
                  Bind(sf, "sf_seek", seek) && Bind(sf, "sf_close", close) &&
                  Bind(pcm, "snd_pcm_open", pcmOpen) && Bind(pcm, "snd_pcm_nonblock", pcmNonblock) &&
                  Bind(pcm, "snd_pcm_set_params", pcmSetParams) && Bind(pcm, "snd_pcm_writei", pcmWrite) &&
                  Bind(pcm, "snd_pcm_recover", pcmRecover) && Bind(pcm, "snd_pcm_drain", pcmDrain) &&
                  Bind(pcm, "snd_pcm_drop", pcmDrop) && Bind(pcm, "snd_pcm_close", pcmClose);
        if (!ok) return false;
        // The library reports a missing device on standard error by default;
        // here a sound that cannot play is silent.
        decltype(&snd_lib_error_set_handler) setHandler = nullptr;
        if (Bind(pcm, "snd_lib_error_set_handler", setHandler)) setHandler(&QuietAlsa);
        return true;
    }

private:
    template <typename F>
    static bool Bind(void* lib, const char* name, F& fn) {
        fn = reinterpret_cast<F>(dlsym(lib, name));
        return fn != nullptr;
    }
    static void QuietAlsa(const char*, int, const char*, int, const char*, ...) {}
};

// One sound: the wave bytes, the read position the decoder works with, and
// the decoder.
struct SoundPlayer::Job {
    std::vector<uint8_t> bytes;
    sf_count_t position = 0;
    SNDFILE* file = nullptr;
    SF_INFO info{};
    bool loop = false;
    const Api* api = nullptr;

    ~Job() {
        if (file) api->close(file);
    }

    static sf_count_t Length(void* self) { return sf_count_t(static_cast<Job*>(self)->bytes.size()); }
    static sf_count_t Seek(sf_count_t offset, int whence, void* self) {
        Job* j = static_cast<Job*>(self);
        sf_count_t base = whence == SEEK_CUR ? j->position : whence == SEEK_END ? sf_count_t(j->bytes.size()) : 0;
        sf_count_t to = base + offset;
        if (to < 0 || to > sf_count_t(j->bytes.size())) return -1;
        j->position = to;
        return to;
    }
    static sf_count_t Read(void* out, sf_count_t count, void* self) {
        Job* j = static_cast<Job*>(self);
        sf_count_t left = sf_count_t(j->bytes.size()) - j->position;
        if (count > left) count = left;
        if (count <= 0) return 0;
        std::memcpy(out, j->bytes.data() + j->position, size_t(count));
        j->position += count;
        return count;
    }
    static sf_count_t Write(const void*, sf_count_t, void*) { return 0; }
    static sf_count_t Tell(void* self) { return static_cast<Job*>(self)->position; }
};

bool SoundPlayer::Play(std::vector<uint8_t> wave, uint32_t flags) {
    if ((flags & kSoundNoStop) && Playing()) return false;
    Stop();
    if (!apiTried_) {
        apiTried_ = true;
        auto api = std::make_unique<Api>();
        if (api->Load()) api_ = std::move(api);
    }
    if (!api_) return false;

    auto job = std::make_unique<Job>();
    job->api = api_.get();
    job->bytes = std::move(wave);
    SF_VIRTUAL_IO io{&Job::Length, &Job::Seek, &Job::Read, &Job::Write, &Job::Tell};
    job->file = api_->open(&io, SFM_READ, &job->info, job.get());
    if (!job->file || job->info.channels <= 0 || job->info.samplerate <= 0) return false;
    bool async = flags & kSoundAsync;
    job->loop = async && (flags & kSoundLoop);

    stop_ = false;
    playing_ = true;
    try {
        worker_ = std::thread(&SoundPlayer::Run, this, std::move(job));
    } catch (const std::system_error&) {
        playing_ = false;
        return false;
    }
    if (!async) worker_.join();
    return true;
}

void SoundPlayer::Run(std::unique_ptr<Job> job) {
    const Api& api = *api_;
    snd_pcm_t* pcm = nullptr;
    const unsigned rate = unsigned(job->info.samplerate);
    const unsigned channels = unsigned(job->info.channels);
    // Opened without blocking so a busy device does not hold the player up.
    if (api.pcmOpen(&pcm, "default", SND_PCM_STREAM_PLAYBACK, SND_PCM_NONBLOCK) < 0) {
        playing_ = false;
        return;
    }
    api.pcmNonblock(pcm, 0);
    if (api.pcmSetParams(pcm, SND_PCM_FORMAT_S16, SND_PCM_ACCESS_RW_INTERLEAVED, channels, rate, 1, 100000) < 0) {
        api.pcmClose(pcm);
        playing_ = false;
        return;
    }

    constexpr sf_count_t kChunk = 1024;
    std::vector<short> buffer(size_t(kChunk) * channels);
    auto start = std::chrono::steady_clock::now();
    int64_t framesWritten = 0;
    bool rewound = false;
    while (!stop_) {
        sf_count_t frames = api.readShort(job->file, buffer.data(), kChunk);
        if (frames <= 0) {
            if (!job->loop || rewound || api.seek(job->file, 0, SEEK_SET) < 0) break;
            rewound = true;  // a wave with no frames must not spin
            continue;
        }
        rewound = false;
        const short* data = buffer.data();
        while (frames > 0 && !stop_) {
            snd_pcm_sframes_t n = api.pcmWrite(pcm, data, snd_pcm_uframes_t(frames));
            if (n < 0) {
                if (api.pcmRecover(pcm, int(n), 1) < 0) {
                    stop_ = true;
                    break;
                }
                continue;
            }
            data += size_t(n) * channels;
            frames -= n;
            framesWritten += n;
        }
        // A device that takes data faster than it plays (a null or file sink)
        // is held to the sound's own pace, so a looping sound cannot run away.
        for (;;) {
            double played = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
            double ahead = double(framesWritten) / rate - played;
            if (ahead <= 0.25 || stop_) break;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    }
    if (stop_) api.pcmDrop(pcm);
    else api.pcmDrain(pcm);
    api.pcmClose(pcm);
    playing_ = false;
}

#else  // no sound libraries at build time: nothing plays

struct SoundPlayer::Api {};
struct SoundPlayer::Job {};

bool SoundPlayer::Play(std::vector<uint8_t>, uint32_t) { return false; }
void SoundPlayer::Run(std::unique_ptr<Job>) {}

#endif

SoundPlayer::SoundPlayer() = default;

SoundPlayer::~SoundPlayer() { Stop(); }

void SoundPlayer::Stop() {
    stop_ = true;
    if (worker_.joinable()) worker_.join();
}

bool SoundPlayer::PlayFile(const std::string& path, uint32_t flags) {
    int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        if (!(flags & kSoundNoStop) || !Playing()) Stop();
        return false;
    }
    std::vector<uint8_t> bytes;
    uint8_t chunk[65536];
    for (;;) {
        ssize_t n = read(fd, chunk, sizeof chunk);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        bytes.insert(bytes.end(), chunk, chunk + n);
    }
    close(fd);
    return Play(std::move(bytes), flags);
}

} // namespace tarn
