// Registry objects (class 72): a root key, an open key and the operations
// on them, over the registry store.
#pragma once

#include "engine/objects/component.h"
#include "engine/objects/system/registry_store.h"

#include <memory>

namespace tarn {

class RegistryObject : public Component {
public:
    RegistryObject() : Component(kClsRegistry) {}

    void Apply(Runtime& rt, const PropertyInfo& p, const Operands& ops) override;
    void Read(Runtime& rt, const PropertyInfo& p, const Operands& args, ReadResult& out) override;

private:
    // The store of the root key; null when the root names none.
    RegistryStore* Store();
    // The open key as the store holds it now (null when it is gone).
    const RegKey* Current(const RegTree& tree) const;
    const RegValue& Value(const RegTree& tree, const std::string& name, uint32_t type1, uint32_t type2 = 0);

    bool OpenKey(const std::string& path, bool create);
    void CloseKey();
    bool CreateKey(const std::string& path);
    bool DeleteKey(const std::string& path);
    bool KeyExists(const std::string& path);
    void MoveKey(const std::string& from, const std::string& to, bool remove);
    void WriteValue(const std::string& name, uint32_t type, std::string data);
    bool DeleteValue(const std::string& name);
    void RenameValue(const std::string& from, const std::string& to);
    std::vector<std::string> SubKeys(const RegTree& tree) const;

    int32_t root_ = int32_t(0x80000001u);  // the current user's hive
    std::unique_ptr<RegistryStore> store_;
    bool open_ = false;
    std::string path_;  // of the open key, without a leading '\'
    int32_t keyHandle_ = 0;
};

} // namespace tarn
