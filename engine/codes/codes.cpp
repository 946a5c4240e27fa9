// Lookup helpers over the shared code tables.
#include "engine/codes/builtins.h"
#include "engine/codes/opcodes.h"
#include "engine/codes/tokens.h"

#include <array>
#include <strings.h>

namespace tarn {
namespace {

// Builds a dense code -> entry index once, so lookups are a single load.
template <typename T, size_t N>
std::array<const T*, 256> Index(const T (&table)[N]) {
    std::array<const T*, 256> index{};
    for (const T& entry : table) index[entry.code] = &entry;
    return index;
}

} // namespace

const StatementInfo* FindOpcode(uint8_t code) {
    static const auto index = Index(kOpcodes);
    return index[code];
}

const StatementInfo* FindSubOpcode(uint8_t code) {
    static const auto index = Index(kSubOpcodes);
    return index[code];
}

const TokenInfo* FindToken(uint8_t code) {
    static const auto index = Index(kTokens);
    return index[code];
}

const BuiltinInfo* FindBuiltin(uint8_t code) {
    static const auto index = Index(kBuiltins);
    return index[code];
}

const BuiltinInfo* FindBuiltinByName(const char* name) {
    for (const BuiltinInfo& b : kBuiltins)
        if (strcasecmp(b.name, name) == 0) return &b;
    return nullptr;
}

} // namespace tarn
