/*
 * Carries out a program's registry reads and writes against a file-backed store. Apply and Read
 * turn a property id into one of the key or value operations, which join the given path to the
 * open key and look it up in lower case. Changes run as a callback inside the store's Change,
 * where answering false means that nothing is written. Reads work on a snapshot from Load, and
 * pointers found in it stay good just as long as that snapshot does. The open key is remembered as
 * a path, not as a pointer, so it can vanish between two calls and each operation has to look it
 * up again.
 */
#include "engine/objects/system/registry.h"

#include "engine/errors.h"
#include "engine/objects/system/system_shared.h"
#include "engine/runtime.h"

#include <algorithm>
#include <cstring>
#include <set>

namespace tarn {

namespace {

// Data types as programs read them.
enum : int32_t { kTypeUnknown = 0, kTypeString = 1, kTypeExpandString = 2, kTypeInteger = 3, kTypeBinary = 4 };

// Throws a platform error such as: Failed to get data for 'Width'. Because it does not return,
// callers can use the value they checked without another branch.
[[noreturn]] void RegistryError(const char* what, const std::string& name) {
    ThrowError(ErrorKind::Platform, std::string(what) + " '" + name + "'");
}

// Compares names without regard to ASCII case. The result points into key.values, so adding or
// erasing a value there invalidates it.
RegValue* FindValue(RegKey& key, const std::string& name) {
    std::string lower = RegLower(name);
    for (RegValue& v : key.values)
        if (RegLower(v.name) == lower) return &v;
    return nullptr;
}

// Accepts the null that Current gives for a vanished key and answers null in turn. The const_cast
// just lets the search above be reused; nothing is modified and the result is const again.
const RegValue* FindValue(const RegKey* key, const std::string& name) {
    return key ? FindValue(const_cast<RegKey&>(*key), name) : nullptr;
}

// Creates the key and every key above it that is missing.
void Ensure(RegTree& tree, const std::string& path) {
    // Walks the path from the top: for "A\B" it makes "A", then "A\B". In the last round bar is
    // npos, so substr takes the whole path.
    size_t at = 0;
    for (;;) {
        size_t bar = path.find('\\', at);
        std::string prefix = path.substr(0, bar);
        RegKey& k = tree[RegLower(prefix)];
        // A key that already exists keeps the spelling it was first created with, even if this
        // path uses other capitals.
        if (k.path.empty()) k.path = prefix;
        if (bar == std::string::npos) break;
        at = bar + 1;
    }
}

// True for keys strictly under the base, at whatever depth. The check for the separator keeps
// "software" from counting as a key under "soft". Under the empty base lies everything except the
// root itself.
bool Below(const std::string& lowerKey, const std::string& lowerBase) {
    if (lowerBase.empty()) return !lowerKey.empty();
    return lowerKey.size() > lowerBase.size() && lowerKey.compare(0, lowerBase.size(), lowerBase) == 0 &&
           lowerKey[lowerBase.size()] == '\\';
}

// Lowest byte first, whatever the machine's own order: 258 becomes the bytes 2, 1, 0, 0.
std::string Integer(int32_t v) {
    std::string d(4, '\0');
    for (int i = 0; i < 4; ++i) d[size_t(i)] = char((uint32_t(v) >> (8 * i)) & 0xFF);
    return d;
}

// Missing high bytes count as zero and bytes after the fourth are ignored. The cast to uint8_t
// stops a byte of 0x80 or more from spreading its sign over the higher bits.
int32_t IntegerOf(const std::string& d) {
    uint32_t v = 0;
    for (size_t i = 0; i < 4 && i < d.size(); ++i) v |= uint32_t(uint8_t(d[i])) << (8 * i);
    return int32_t(v);
}

} // namespace

// Created at first use and kept until the root key changes. A root number without a name gives
// null, which each caller has to handle.
RegistryStore* RegistryObject::Store() {
    const char* name = RegistryStore::RootName(root_);
    if (!name) return nullptr;
    if (!store_) store_ = std::make_unique<RegistryStore>(RegistryStore::Folder() + "/" + name + ".reg");
    return store_.get();
}

// With no key open this is the root entry "". The pointer leads into the tree passed in, so the
// caller must keep that tree alive.
const RegKey* RegistryObject::Current(const RegTree& tree) const {
    auto it = tree.find(RegLower(open_ ? path_ : std::string()));
    return it == tree.end() ? nullptr : &it->second;
}

// Throws when the value is missing or has neither of the accepted types, so a returned reference
// can be used at once. It refers into the tree passed in.
const RegValue& RegistryObject::Value(const RegTree& tree, const std::string& name, uint32_t type1, uint32_t type2) {
    const RegValue* v = FindValue(Current(tree), name);
    if (!v) RegistryError("Failed to get data for", name);
    if (v->type != type1 && v->type != type2) RegistryError("Invalid data type for", name);
    return *v;
}

// The path is relative to the open key unless it begins with '\'. On failure the key that was open
// before stays open.
bool RegistryObject::OpenKey(const std::string& path, bool create) {
    RegistryStore* store = Store();
    if (!store) return false;
    std::string full = RegJoin(open_ ? path_ : std::string(), path);
    bool ok;
    if (create) {
        ok = store->Change([&](RegTree& tree) {
            // Answering false for an existing key saves rewriting the file. Change then reports
            // false too, which is why the lookup after it decides whether the key is there.
            if (tree.count(RegLower(full))) return false;
            Ensure(tree, full);
            return true;
        });
        ok = ok || store->Load().count(RegLower(full)) != 0;
    } else {
        ok = store->Load().count(RegLower(full)) != 0;
    }
    if (!ok) return false;
    open_ = true;
    path_ = full;
    // One counter serves all registry objects, so each successful open gets a new number, even for
    // the same key. Nothing here looks a key up by it.
    static int32_t next = 0x2000;
    keyHandle_ = next++;
    return true;
}

void RegistryObject::CloseKey() {
    open_ = false;
    path_.clear();
    keyHandle_ = 0;
}

// Makes the key without opening it. An existing key also counts as success; an unknown root or a
// path that joins to nothing gives false.
bool RegistryObject::CreateKey(const std::string& path) {
    RegistryStore* store = Store();
    if (!store) return false;
    std::string full = RegJoin(open_ ? path_ : std::string(), path);
    if (full.empty()) return false;
    store->Change([&](RegTree& tree) {
        if (tree.count(RegLower(full))) return false;
        Ensure(tree, full);
        return true;
    });
    return true;
}

// Removes the key with everything below it. The object's own open path is left as it is, so
// deleting the open key makes Current answer null from then on.
bool RegistryObject::DeleteKey(const std::string& path) {
    RegistryStore* store = Store();
    if (!store) return false;
    std::string full = RegJoin(open_ ? path_ : std::string(), path);
    if (full.empty()) return false;  // the root stays
    std::string lower = RegLower(full);
    return store->Change([&](RegTree& tree) {
        if (!tree.count(lower)) return false;
        // The whole tree is scanned because a key's descendants need not follow it directly: "a b"
        // sorts between "a" and "a\b". erase hands back the next iterator, so the loop advances
        // itself only when it keeps an entry.
        for (auto it = tree.begin(); it != tree.end();) {
            if (it->first == lower || Below(it->first, lower)) it = tree.erase(it);
            else ++it;
        }
        return true;
    });
}

bool RegistryObject::KeyExists(const std::string& path) {
    RegistryStore* store = Store();
    return store && store->Load().count(RegLower(RegJoin(open_ ? path_ : std::string(), path))) != 0;
}

// Copies a key with its subtree to another path and, with remove, drops the source in the same
// change, so the file gets both steps in one save.
void RegistryObject::MoveKey(const std::string& from, const std::string& to, bool remove) {
    RegistryStore* store = Store();
    if (!store) return;
    std::string base = open_ ? path_ : std::string();
    std::string src = RegJoin(base, from), dst = RegJoin(base, to);
    std::string lowerSrc = RegLower(src), lowerDst = RegLower(dst);
    // Does nothing for the root, for a target equal to the source, or for a target inside it such
    // as "a" to "a\b".
    if (src.empty() || dst.empty() || lowerDst == lowerSrc || Below(lowerDst, lowerSrc)) return;
    store->Change([&](RegTree& tree) {
        if (!tree.count(lowerSrc)) return false;
        // Copied out first, because adding targets to the map while walking it could bring new
        // keys into the same walk.
        std::vector<RegKey> copies;
        for (const auto& [lower, key] : tree)
            if (lower == lowerSrc || Below(lower, lowerSrc)) copies.push_back(key);
        for (RegKey& key : copies) {
            // Swaps the leading part of the path: with src "A" and dst "C", "A\B" becomes "C\B".
            // Cutting by length works because RegLower does not change the length of a path.
            std::string path = dst + key.path.substr(src.size());
            Ensure(tree, path);
            RegKey& target = tree[RegLower(path)];
            for (RegValue& v : key.values) {
                // The target is merged, not replaced: values of the same name are overwritten and
                // its other values stay.
                if (RegValue* old = FindValue(target, v.name)) *old = v;
                else target.values.push_back(v);
            }
        }
        if (remove)
            for (auto it = tree.begin(); it != tree.end();) {
                if (it->first == lowerSrc || Below(it->first, lowerSrc)) it = tree.erase(it);
                else ++it;
            }
        return true;
    });
}

// Creates or replaces a value in the open key, or in the root when none is open. Throws if the
// root number names no store or the open key has vanished.
void RegistryObject::WriteValue(const std::string& name, uint32_t type, std::string data) {
    RegistryStore* store = Store();
    if (!store) RegistryError("Failed to set data for", name);
    std::string lower = RegLower(open_ ? path_ : std::string());
    bool written = store->Change([&](RegTree& tree) {
        auto it = tree.find(lower);
        if (it == tree.end()) {
            if (!lower.empty()) return false;  // the open key was deleted
            it = tree.emplace(lower, RegKey{}).first;
        }
        // Replacing changes type and data but keeps the spelling of the existing name.
        if (RegValue* v = FindValue(it->second, name)) {
            v->type = type;
            v->data = std::move(data);
        } else {
            it->second.values.push_back(RegValue{name, type, std::move(data)});
        }
        return true;
    });
    if (!written) RegistryError("Failed to set data for", name);
}

bool RegistryObject::DeleteValue(const std::string& name) {
    RegistryStore* store = Store();
    if (!store) return false;
    std::string lower = RegLower(open_ ? path_ : std::string());
    return store->Change([&](RegTree& tree) {
        auto it = tree.find(lower);
        if (it == tree.end()) return false;
        auto& values = it->second.values;
        std::string wanted = RegLower(name);
        // Searches by iterator instead of through FindValue, because erase needs one.
        auto v = std::find_if(values.begin(), values.end(), [&](const RegValue& x) { return RegLower(x.name) == wanted; });
        if (v == values.end()) return false;
        values.erase(v);
        return true;
    });
}

void RegistryObject::RenameValue(const std::string& from, const std::string& to) {
    RegistryStore* store = Store();
    if (!store) return;
    std::string lower = RegLower(open_ ? path_ : std::string());
    store->Change([&](RegTree& tree) {
        auto it = tree.find(lower);
        if (it == tree.end()) return false;
        RegValue* v = FindValue(it->second, from);
        // A new name that is already taken, ignoring case, leaves everything as it was, so a
        // rename does not overwrite another value.
        if (!v || FindValue(it->second, to)) return false;
        v->name = to;
        return true;
    });
}

// Lists the direct children by their last segment, in their first spelling but sorted by
// lower-case path. KeyName indexes into this list, so adding or deleting keys shifts the indexes.
std::vector<std::string> RegistryObject::SubKeys(const RegTree& tree) const {
    std::vector<std::string> names;
    std::set<std::string> seen;
    std::string base = RegLower(open_ ? path_ : std::string());
    for (const auto& [lower, key] : tree) {
        if (!Below(lower, base)) continue;
        // Skips the base and its separator. For base "a" the start is 2, so "a\b" yields "b",
        // while "a\b\c" has another '\' after that point and is passed over.
        size_t start = base.empty() ? 0 : base.size() + 1;
        if (lower.find('\\', start) != std::string::npos) continue;  // deeper
        if (seen.insert(lower).second) names.push_back(key.path.substr(start));
    }
    return names;
}

// Statement forms of the operations. Their true or false answers are dropped here; Read offers the
// same operations with the answer as a number.
void RegistryObject::Apply(Runtime& rt, const PropertyInfo& p, const Operands& ops) {
    switch (p.id) {
        case P::RootKey:
            // Both the open path and the store belong to the old root. Dropping them makes the
            // next Store() call open the file of the new one.
            CloseKey();
            root_ = ops.I(0);
            store_.reset();
            break;
        case P::OpenKey: OpenKey(ops.S(0), ops.I(1) != 0); break;
        case P::CloseKey: CloseKey(); break;
        case P::CreateKey: CreateKey(ops.S(0)); break;
        case P::DeleteKey: DeleteKey(ops.S(0)); break;
        case P::DeleteValue: DeleteValue(ops.S(0)); break;
        case P::MoveKey: MoveKey(ops.S(0), ops.S(1), ops.I(2) != 0); break;
        case P::RegistryConnect: break;  // only this machine's registry exists
        case P::RenameValue: RenameValue(ops.S(0), ops.S(1)); break;
        case P::WriteInteger: WriteValue(ops.S(0), kRegInteger, Integer(ops.I(1))); break;
        case P::WriteString: WriteValue(ops.S(0), kRegString, ops.S(1)); break;
        case P::WriteFloat: {
            std::string d(sizeof(double), '\0');
            double x = ops.N(1);
            // Stored as the eight raw bytes of the double in the machine's own order, which
            // ReadFloat copies back.
            std::memcpy(d.data(), &x, sizeof x);
            WriteValue(ops.S(0), kRegBinary, d);
            break;
        }
        case P::WriteBinaryData: {
            const ArrayElementRef& a = ops.array;
            if (!a.valid) ThrowLimit("WriteBinaryData needs a declared Byte array");
            // Bounded by what the array still holds from this element and by the buffer: asking
            // for 25 with 10 available writes 10, and a negative count writes an empty value.
            int64_t n = std::clamp<int64_t>(ops.I(1), 0, std::min<int64_t>(a.available, kTransferBufferSize));
            auto& buffer = SharedSystem(rt).transfer;
            const auto* bytes = static_cast<const char*>(rt.arrays.numbers.Address(kByte, a.entry));
            std::memcpy(buffer.data(), bytes, size_t(n));
            WriteValue(ops.S(0), kRegBinary, std::string(buffer.data(), size_t(n)));
            break;
        }
        default: Component::Apply(rt, p, ops); break;
    }
}

// Some reads also act: OpenKey, CreateKey, DeleteKey and DeleteValue do their work and return 1 or
// 0.
void RegistryObject::Read(Runtime& rt, const PropertyInfo& p, const Operands& args, ReadResult& out) {
    // Returns the tree by value. Cases that use a pointer or reference into it must first keep it
    // in a local variable, or the tree would be gone before the value is read.
    auto tree = [this]() {
        RegistryStore* store = Store();
        return store ? store->Load() : RegTree{};
    };
    switch (p.id) {
        case P::RootKey: out.Number(root_); break;
        case P::CurrentKey: out.Number(keyHandle_); break;
        case P::CurrentPath: out.Text(open_ ? path_ : std::string()); break;
        case P::OpenKey: out.Number(OpenKey(args.S(0), args.I(1) != 0) ? 1 : 0); break;
        case P::KeyName: {
            auto names = SubKeys(tree());
            int32_t i = args.I(0);
            // Indexes start at 0; one outside the list gives an empty text, not an error.
            out.Text(i >= 0 && size_t(i) < names.size() ? names[size_t(i)] : std::string());
            break;
        }
        case P::ValueName: {
            RegTree t = tree();
            const RegKey* key = Current(t);
            int32_t i = args.I(0);
            out.Text(key && i >= 0 && size_t(i) < key->values.size() ? key->values[size_t(i)].name : std::string());
            break;
        }
        case P::KeyCount: out.Number(double(SubKeys(tree()).size())); break;
        case P::ValueCount: {
            RegTree t = tree();
            const RegKey* key = Current(t);
            out.Number(key ? double(key->values.size()) : 0);
            break;
        }
        case P::HasSubKeys: out.Number(SubKeys(tree()).empty() ? 0 : 1); break;
        case P::ReadInteger: {
            RegTree t = tree();
            out.Number(IntegerOf(Value(t, args.S(0), kRegInteger).data));
            break;
        }
        case P::ReadString: {
            RegTree t = tree();
            out.Text(Value(t, args.S(0), kRegString, kRegExpandString).data);
            break;
        }
        case P::ReadFloat: {
            RegTree t = tree();  // the value lives in it
            const RegValue& v = Value(t, args.S(0), kRegBinary);
            // Other binary data can have a different length, so the size is checked before eight
            // bytes are copied out.
            if (v.data.size() != sizeof(double)) RegistryError("Invalid data type for", args.S(0));
            double x;
            std::memcpy(&x, v.data.data(), sizeof x);
            out.Number(x);
            break;
        }
        case P::ReadBinaryByte: {
            RegTree t = tree();
            const RegValue& v = Value(t, args.S(0), kRegBinary);
            auto& buffer = SharedSystem(rt).transfer;
            size_t n = std::min<size_t>(v.data.size(), 32000);
            std::memcpy(buffer.data(), v.data.data(), n);
            // The byte after index i; nothing outside the buffer is read.
            int64_t at = int64_t(args.I(1)) + 1;
            // Index -1 therefore gives the first byte and index 0 the second. The sum is made in
            // 64 bits so that the largest index cannot overflow.
            out.Number(at >= 0 && at < int64_t(kTransferBufferSize) ? uint8_t(buffer[size_t(at)]) : 0);
            break;
        }
        case P::CreateKey: out.Number(CreateKey(args.S(0)) ? 1 : 0); break;
        case P::DeleteKey: out.Number(DeleteKey(args.S(0)) ? 1 : 0); break;
        case P::DeleteValue: out.Number(DeleteValue(args.S(0)) ? 1 : 0); break;
        case P::KeyExists: out.Number(KeyExists(args.S(0)) ? 1 : 0); break;
        case P::RegistryConnect: out.Number(args.S(0).empty() ? 1 : 0); break;
        case P::ValueExists: {
            RegTree t = tree();
            out.Number(FindValue(Current(t), args.S(0)) ? 1 : 0);
            break;
        }
        case P::DataSize: {
            RegTree t = tree();
            const RegValue* v = FindValue(Current(t), args.S(0));
            // -1 marks a missing value, since 0 is the size of empty binary data. Texts are stored
            // without their end byte but reported with it, so "abc" has size 4.
            if (!v) out.Number(-1);
            else out.Number(double(v->data.size() + (v->type == kRegString || v->type == kRegExpandString ? 1 : 0)));
            break;
        }
        case P::DataType: {
            RegTree t = tree();
            const RegValue* v = FindValue(Current(t), args.S(0));
            int32_t type = kTypeUnknown;
            if (v) {
                // Programs see other numbers than the store uses: binary is 3 in the store and
                // reads as 4, an integer is 4 there and reads as 3. A missing value or another
                // type reads as 0.
                switch (v->type) {
                    case kRegString: type = kTypeString; break;
                    case kRegExpandString: type = kTypeExpandString; break;
                    case kRegInteger: type = kTypeInteger; break;
                    case kRegBinary: type = kTypeBinary; break;
                    default: break;
                }
            }
            out.Number(type);
            break;
        }
        default: Component::Read(rt, p, args, out); break;
    }
}

} // namespace tarn
