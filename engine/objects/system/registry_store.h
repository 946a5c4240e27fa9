// The registry: keys and typed values kept in one file per root key under
// the user's configuration folder ($XDG_CONFIG_HOME, else ~/.config, then
// tarn/registry/<ROOT NAME>.reg). Every change reads the file again, applies
// itself and writes the whole store to a new file that then replaces the old
// one, all under an exclusive lock of <ROOT NAME>.lock, so a crash leaves the
// old store or the new one and two programs never lose each other's writes.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace tarn {

// Value types as the registry numbers them.
enum RegType : uint32_t { kRegString = 1, kRegExpandString = 2, kRegBinary = 3, kRegInteger = 4 };

struct RegValue {
    std::string name;
    uint32_t type = kRegString;
    std::string data;  // texts without an end byte; integers as 4 bytes little-endian
};

struct RegKey {
    std::string path;  // as first written, segments joined by '\'
    std::vector<RegValue> values;
};

// The keys of one root, by lower-case path ("" is the root itself).
using RegTree = std::map<std::string, RegKey>;

// Paths: segments separated by '\'; empty segments are dropped.
std::string RegJoin(const std::string& base, const std::string& path);
std::string RegLower(const std::string& text);

class RegistryStore {
public:
    // The store of a root key handle (0x80000000..0x80000005); null name
    // for a handle that names no root.
    static const char* RootName(int32_t root);
    // The folder the stores live in.
    static std::string Folder();

    explicit RegistryStore(std::string file);

    // A snapshot of the tree as the file holds it now.
    RegTree Load();
    // Runs change on the current tree under the lock and writes the result
    // when change answers true; answers what change answered.
    bool Change(const std::function<bool(RegTree&)>& change);

    const std::string& File() const { return file_; }

    // Tests: called after half of the new file is written.
    static std::function<void()>& HalfWrittenHook();

private:
    RegTree Parse(const std::string& text) const;
    std::string Serialize(const RegTree& tree) const;
    void Save(const RegTree& tree);

    std::string file_;
};

} // namespace tarn
