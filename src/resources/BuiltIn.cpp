// Lookup of the embedded built-in assets.
#include "resources/BuiltIn.h"

#include <cstring>

namespace vunt {

extern const BuiltInEntry kBuiltInEntries[];

std::span<const std::uint8_t> BuiltInResource(const char* kind, int id) {
    for (const BuiltInEntry* e = kBuiltInEntries; e->kind != nullptr; ++e) {
        if (e->id == id && std::strcmp(e->kind, kind) == 0) return {e->data, e->size};
    }
    return {};
}

} // namespace vunt
