/*
 * Keeps a tree of registry keys in a text file and guards it with a lock file. Load takes a shared
 * lock and parses the file; Change takes an exclusive one, parses, runs the caller's function on
 * the tree and lets Save replace the file. The file has a header line, then a K line for a key
 * followed by a V line for each of its values, with names and data in hex. No tree is cached
 * between calls, so each call sees what other programs have written.
 */
#include "engine/objects/system/registry_store.h"

#include "engine/errors.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <sstream>

namespace tarn {

namespace {

constexpr const char* kHeader = "TARN-REGISTRY 1";

// "AB" becomes ".4142". In hex, spaces and line feeds inside names or data cannot break the format
// of lines and fields. The unsigned char keeps the digit index from going negative.
std::string Hex(const std::string& bytes) {
    static const char digits[] = "0123456789abcdef";
    std::string out;
    out.reserve(bytes.size() * 2 + 1);
    out += '.';  // keeps an empty field visible
    for (unsigned char c : bytes) {
        out += digits[c >> 4];
        out += digits[c & 15];
    }
    return out;
}

bool Unhex(const std::string& field, std::string& out) {
    // A good field is the dot plus pairs of digits, hence of odd length. "." alone is an empty
    // text, while a field missing from the line arrives empty and is refused.
    if (field.empty() || field[0] != '.' || field.size() % 2 == 0) return false;
    out.clear();
    auto nibble = [](char c) -> int {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        return -1;
    };
    for (size_t i = 1; i + 1 < field.size(); i += 2) {
        int hi = nibble(field[i]), lo = nibble(field[i + 1]);
        if (hi < 0 || lo < 0) return false;
        out += char(hi * 16 + lo);
    }
    return true;
}

[[noreturn]] void StoreError(const std::string& what, int error) {
    ThrowError(ErrorKind::Platform, what + ": " + std::strerror(error));
}

// Makes each leading part in turn: "/a", then "/a/b". Results are ignored because the folders
// usually exist; a real failure shows when the lock file is opened.
void MakeFolders(const std::string& folder) {
    for (size_t i = 1; i <= folder.size(); ++i)
        if (i == folder.size() || folder[i] == '/') mkdir(folder.substr(0, i).c_str(), 0700);
}

// Holds the lock for as long as the object lives. The lock sits on a separate file because Save
// replaces the store by renaming: a lock on the store itself would stay with the old file.
class FileLock {
public:
    FileLock(const std::string& file, int how) {
        fd_ = ::open((file + ".lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        if (fd_ < 0) StoreError("Cannot lock the registry store " + file, errno);
        // A signal can interrupt the wait for the lock; the loop then waits again.
        while (flock(fd_, how) != 0)
            if (errno != EINTR) StoreError("Cannot lock the registry store " + file, errno);
    }
    ~FileLock() { ::close(fd_); }
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;

private:
    int fd_;
};

} // namespace

// Folds ASCII letters only and keeps the length, which callers rely on when they cut an original
// path at a position found in the lower-case one.
std::string RegLower(const std::string& text) {
    std::string out = text;
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
    return out;
}

// With base "A", "B" gives "A\B", while "\B\\C\" gives "B\C": a leading '\' drops the base. The
// loop runs one step past the end to flush the last segment.
std::string RegJoin(const std::string& base, const std::string& path) {
    std::string out;
    auto add = [&out](const std::string& text) {
        std::string segment;
        for (size_t i = 0; i <= text.size(); ++i) {
            if (i == text.size() || text[i] == '\\') {
                if (!segment.empty()) out += (out.empty() ? "" : "\\") + segment;
                segment.clear();
            } else {
                segment += text[i];
            }
        }
    };
    if (path.empty() || path[0] != '\\') add(base);
    add(path);
    return out;
}

const char* RegistryStore::RootName(int32_t root) {
    switch (uint32_t(root)) {
        case 0x80000000u: return "HKEY_CLASSES_ROOT";
        case 0x80000001u: return "HKEY_CURRENT_USER";
        case 0x80000002u: return "HKEY_LOCAL_MACHINE";
        case 0x80000003u: return "HKEY_USERS";
        case 0x80000004u: return "HKEY_PERFORMANCE_DATA";
        case 0x80000005u: return "HKEY_CURRENT_CONFIG";
        default: return nullptr;
    }
}

std::string RegistryStore::Folder() {
    const char* config = getenv("XDG_CONFIG_HOME");
    std::string base;
    // A relative XDG_CONFIG_HOME is ignored. Without HOME the folder is placed under the current
    // directory.
    if (config && *config == '/') {
        base = config;
    } else {
        const char* home = getenv("HOME");
        base = std::string(home && *home ? home : ".") + "/.config";
    }
    return base + "/tarn/registry";
}

RegistryStore::RegistryStore(std::string file) : file_(std::move(file)) {}

std::function<void()>& RegistryStore::HalfWrittenHook() {
    static std::function<void()> hook;
    return hook;
}

RegTree RegistryStore::Parse(const std::string& text) const {
    RegTree tree;
    tree[""].path = "";
    std::istringstream in(text);
    std::string line;
    int number = 0;
    // V lines belong to the latest K line, or to the root before the first one. The pointer stays
    // valid as keys are added, because std::map does not move its entries.
    RegKey* key = &tree[""];
    auto damaged = [&]() {
        ThrowError(ErrorKind::Platform,
                   "The registry store " + file_ + " is damaged at line " + std::to_string(number));
    };
    while (std::getline(in, line)) {
        ++number;
        if (number == 1) {
            if (line != kHeader) damaged();
            continue;
        }
        if (line.empty()) continue;
        std::istringstream fields(line);
        std::string tag, a, b, c, extra;
        fields >> tag >> a;
        if (tag == "K") {
            std::string path;
            if (!Unhex(a, path) || (fields >> extra)) damaged();
            key = &tree[RegLower(path)];
            key->path = path;
        } else if (tag == "V") {
            RegValue v;
            fields >> b >> c;
            char* end = nullptr;
            unsigned long type = std::strtoul(b.c_str(), &end, 10);
            // The type must be a whole decimal number up to 65535 and the line must hold nothing
            // more. Any deviation raises an error instead of skipping the line, as the next Save
            // would drop whatever had been skipped.
            if (!Unhex(a, v.name) || b.empty() || *end != 0 || type > 0xFFFF || !Unhex(c, v.data) || (fields >> extra))
                damaged();
            v.type = uint32_t(type);
            key->values.push_back(std::move(v));
        } else {
            damaged();
        }
    }
    return tree;  // an empty file is an empty store
}

std::string RegistryStore::Serialize(const RegTree& tree) const {
    std::string out = std::string(kHeader) + "\n";
    for (const auto& [lower, key] : tree) {
        // The root gets a line only when it has values; other keys are written even when empty, or
        // they would be lost.
        if (!lower.empty() || !key.values.empty()) out += "K " + Hex(key.path) + "\n";
        for (const RegValue& v : key.values)
            out += "V " + Hex(v.name) + " " + std::to_string(v.type) + " " + Hex(v.data) + "\n";
    }
    return out;
}

// The whole file, or "" when it does not exist yet.
static std::string ReadStore(const std::string& file) {
    int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        if (errno == ENOENT) return {};
        StoreError("Cannot read the registry store " + file, errno);
    }
    std::string text;
    char buffer[65536];
    for (;;) {
        ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            int e = errno;
            ::close(fd);
            StoreError("Cannot read the registry store " + file, e);
        }
        if (n == 0) break;
        text.append(buffer, size_t(n));
    }
    ::close(fd);
    return text;
}

RegTree RegistryStore::Load() {
    MakeFolders(file_.substr(0, file_.rfind('/')));
    FileLock lock(file_, LOCK_SH);
    return Parse(ReadStore(file_));
}

// The caller must hold the exclusive lock, since all writers of a store share the one ".new" name.
void RegistryStore::Save(const RegTree& tree) {
    std::string text = Serialize(tree);
    std::string temp = file_ + ".new";
    int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) StoreError("Cannot write the registry store " + file_, errno);
    auto fail = [&](int e) {
        ::close(fd);
        ::unlink(temp.c_str());
        StoreError("Cannot write the registry store " + file_, e);
    };
    // The first writes stop exactly at the midpoint so that the hook can run there: 101 bytes go
    // out as 50 and then 51, unless the system accepts fewer at a time.
    size_t half = text.size() / 2, done = 0;
    while (done < text.size()) {
        size_t chunk = done < half ? half - done : text.size() - done;
        ssize_t n = ::write(fd, text.data() + done, chunk);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) fail(errno);
        done += size_t(n);
        if (done == half && HalfWrittenHook()) HalfWrittenHook()();
    }
    // The data must reach the disk before the rename, or a crash could leave the store's name on
    // an incomplete file.
    if (fsync(fd) != 0) fail(errno);
    if (::close(fd) != 0) {
        ::unlink(temp.c_str());
        StoreError("Cannot write the registry store " + file_, errno);
    }
    if (::rename(temp.c_str(), file_.c_str()) != 0) {
        int e = errno;
        ::unlink(temp.c_str());
        StoreError("Cannot write the registry store " + file_, e);
    }
    std::string folder = file_.substr(0, file_.rfind('/'));
    // Syncing the folder makes the rename itself last through a crash. Failure is ignored because
    // the new store is already in place.
    int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        fsync(dir);
        ::close(dir);
    }
}

// If the callback answers false or throws, the file stays untouched and the lock is released. The
// callback must not call Load or Change on the same store: it would open the lock file again and
// wait for the lock held here.
bool RegistryStore::Change(const std::function<bool(RegTree&)>& change) {
    MakeFolders(file_.substr(0, file_.rfind('/')));
    FileLock lock(file_, LOCK_EX);
    RegTree tree = Parse(ReadStore(file_));
    if (!change(tree)) return false;
    Save(tree);
    return true;
}

} // namespace tarn
