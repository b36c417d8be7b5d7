// The command line's choice of effects, applied to the trigger masks after the settings file's.
#include "effects/EffectChoice.h"

#include "effects/EffectTrace.h"

namespace vunt {

EffectChoiceState EffectChoice;

void ResetEffectChoice() {
    EffectChoice = EffectChoiceState{};
}

bool ChooseEffect(const std::string& name) {
    const EffectId id = FindEffect(name.c_str());
    if (id == EffectCount) return false;
    EffectChoice.chosen[id] = true;
    EffectChoice.any = true;
    return true;
}

void ApplyEffectChoice() {
    if (!EffectChoice.any) return;
    for (int id = 0; id < EffectCount; ++id)
        Compose.EffectMask[id] = MakeEffectMask(EffectChoice.chosen[id] ? 1 : 0);
}

} // namespace vunt
