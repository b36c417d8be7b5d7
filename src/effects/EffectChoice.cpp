// The command line's choice of effects, applied to the trigger masks after the settings file's.
#include "effects/EffectChoice.h"

#include "effects/EffectRun.h"

#include <cstring>

namespace vunt {

EffectChoiceState EffectChoice;

void ResetEffectChoice() {
    EffectChoice = EffectChoiceState{};
}

bool ChooseEffect(const std::string& name) {
    const EffectInfo* effect = EffectNamed(name);
    if (effect == nullptr) return false;
    EffectChoice.chosen[EffectIndex(effect->id)] = true;
    EffectChoice.any = true;
    return true;
}

void ApplyEffectChoice() {
    if (!EffectChoice.any) return;
    for (std::size_t i = 0; i < kEffectCount; ++i)
        EffectRuns.EffectMask[i] = MakeEffectMask(EffectChoice.chosen[i] ? 1 : 0);
}

} // namespace vunt
