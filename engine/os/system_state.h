// State of the process and system statements and built-ins.
#pragma once

#include <cstdint>
#include <ctime>
#include <memory>
#include <string>
#include <vector>

namespace tarn {

class SoundPlayer;

// Attribute bits of found files, as programs test them.
inline constexpr uint32_t kAttrReadOnly = 1;
inline constexpr uint32_t kAttrHidden = 2;
inline constexpr uint32_t kAttrSystem = 4;
inline constexpr uint32_t kAttrVolume = 8;
inline constexpr uint32_t kAttrDirectory = 16;

// One directory entry found by a file search.
struct FoundFile {
    std::string name;
    uint64_t size = 0;
    uint32_t attributes = 0;
    struct timespec modified {};  // last-write time
};

// The file search of DIRFIRST$ and DIRNEXT$: the matches of the running
// search (taken when it starts) and the last file found.
struct FileSearch {
    bool running = false;
    std::vector<FoundFile> matches;
    size_t next = 0;
    FoundFile found;
};

struct SystemState {
    SystemState();
    ~SystemState();

    FileSearch search;
    // How the last RUNWAIT ended: the command's exit status (0 to 255), 128
    // plus the signal that ended it, or -1 when it could not be started (or
    // no RUNWAIT has run).
    int32_t runStatus = -1;
    // The scratch byte buffer of resource extraction and resource sounds.
    std::vector<uint8_t> scratchBytes;
    // Created by the first sound statement.
    std::unique_ptr<SoundPlayer> sound;
};

} // namespace tarn
