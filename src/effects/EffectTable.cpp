// The effect table: the one list the masks, the trace names, the tests and the dialog follow.
#include "effects/EffectTable.h"

namespace vunt {
namespace {

using F = EffectFamily;
using E = EffectId;

// Holds one fixed row per effect and answers lookups by id or by name from it. Lookup by id is a
// plain array index, so the row order has to match EffectId: MOTYAP, with the value 15, is the
// sixteenth row.
constexpr EffectInfo kEffects[kEffectCount] = {
    {E::SpreadA1, "SpreadA1", 24, F::Spread},
    {E::SpreadA2, "SpreadA2", 25, F::Spread},
    {E::SpreadA3, "SpreadA3", 26, F::Spread},
    {E::SpreadA4, "SpreadA4", 27, F::Spread},
    {E::ROGO1, "ROGO1", 28, F::Rogo},
    {E::ROGO2, "ROGO2", 29, F::Rogo},
    {E::Partition, "Partition", 30, F::Partition},
    {E::Partition2, "Partition2", 31, F::Partition},
    {E::TPartition, "TPartition", 32, F::Partition},
    {E::TPartition2, "TPartition2", 33, F::Partition},
    {E::SubWindow, "SubWindow", 34, F::SubWindow},
    {E::expansion, "expansion", 35, F::Expansion},
    {E::expansion2, "expansion2", 36, F::Expansion},
    {E::GURUGURU, "GURUGURU", 37, F::Guruguru},
    {E::WindowRotation, "WindowRotation", 38, F::WindowRotation},
    {E::MOTYAP, "MOTYAP", 39, F::Motyap},
};

} // namespace

std::span<const EffectInfo> EffectTable() {
    return kEffects;
}

const EffectInfo& EffectEntry(EffectId id) {
    return kEffects[EffectIndex(id)];
}

const char* EffectName(EffectId id) {
    return EffectEntry(id).name;
}

const EffectInfo* EffectNamed(std::string_view name) {
    // The match is exact and case-sensitive, so "rogo1" does not find ROGO1.
    for (const EffectInfo& effect : kEffects)
        if (name == effect.name) return &effect;
    return nullptr;
}

std::uint8_t EffectProbability(const Settings& settings, EffectId id) {
    // The field's byte is a pointer to member, applied here to settings. The lookup result is
    // dereferenced directly, so each row's number must belong to a known field.
    return settings.*FindSettingsField(EffectEntry(id).fieldNumber)->byte;
}

} // namespace vunt
