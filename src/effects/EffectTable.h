// The sixteen random effects as one table: each effect's id, name, settings field and family.
#pragma once

#include "settings/SettingsFields.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

namespace vunt {

// The effects in settings-file order (fields 24 to 39).
enum class EffectId : std::uint8_t {
    SpreadA1,
    SpreadA2,
    SpreadA3,
    SpreadA4,
    ROGO1,
    ROGO2,
    Partition,
    Partition2,
    TPartition,
    TPartition2,
    SubWindow,
    expansion,
    expansion2,
    GURUGURU,
    WindowRotation,
    MOTYAP,
};
inline constexpr std::size_t kEffectCount = 16;

// The frame step that runs an effect; Partition's family shares PartitionBusy, and SubWindow,
// Expansion, Guruguru and WindowRotation share WindowBusy.
enum class EffectFamily : std::uint8_t {
    Spread,
    Rogo,
    Partition,
    SubWindow,
    Expansion,
    Guruguru,
    WindowRotation,
    Motyap,
};

struct EffectInfo {
    EffectId id;
    const char* name; // the settings label and the trace name
    int fieldNumber;  // its probability field in the settings file, 24 to 39
    EffectFamily family;
};

// All sixteen, in EffectId order.
std::span<const EffectInfo> EffectTable();
const EffectInfo& EffectEntry(EffectId id);
const char* EffectName(EffectId id);
// The effect of that name, or nullptr.
const EffectInfo* EffectNamed(std::string_view name);
// The effect's probability byte in a settings record.
std::uint8_t EffectProbability(const Settings& settings, EffectId id);
// The index of an effect in EffectId order (for arrays of kEffectCount entries).
constexpr std::size_t EffectIndex(EffectId id) {
    return static_cast<std::size_t>(id);
}

} // namespace vunt
