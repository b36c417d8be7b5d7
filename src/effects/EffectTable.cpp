// The effect table: the one list the masks, the trace names, the tests and the dialog follow.
#include "effects/EffectTable.h"

namespace vunt {
namespace {

using S = Settings;
using F = EffectFamily;
using E = EffectId;

constexpr EffectInfo kEffects[kEffectCount] = {
    {E::SpreadA1, "SpreadA1", 24, &S::SpreadA1, F::Spread},
    {E::SpreadA2, "SpreadA2", 25, &S::SpreadA2, F::Spread},
    {E::SpreadA3, "SpreadA3", 26, &S::SpreadA3, F::Spread},
    {E::SpreadA4, "SpreadA4", 27, &S::SpreadA4, F::Spread},
    {E::ROGO1, "ROGO1", 28, &S::ROGO1, F::Rogo},
    {E::ROGO2, "ROGO2", 29, &S::ROGO2, F::Rogo},
    {E::Partition, "Partition", 30, &S::Partition, F::Partition},
    {E::Partition2, "Partition2", 31, &S::Partition2, F::Partition},
    {E::TPartition, "TPartition", 32, &S::TPartition, F::Partition},
    {E::TPartition2, "TPartition2", 33, &S::TPartition2, F::Partition},
    {E::SubWindow, "SubWindow", 34, &S::SubWindow, F::SubWindow},
    {E::expansion, "expansion", 35, &S::expansion, F::Expansion},
    {E::expansion2, "expansion2", 36, &S::expansion2, F::Expansion},
    {E::GURUGURU, "GURUGURU", 37, &S::GURUGURU, F::Guruguru},
    {E::WindowRotation, "WindowRotation", 38, &S::WindowRotation, F::WindowRotation},
    {E::MOTYAP, "MOTYAP", 39, &S::MOTYAP, F::Motyap},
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

} // namespace vunt
