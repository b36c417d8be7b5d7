// The effects chosen for one run on the command line (--effect NAME): each at probability 1,
// every other one at 0, whatever the settings file says.
#pragma once

#include "effects/EffectTable.h"

#include <array>
#include <string>

namespace vunt {

// Lifetime: the whole process; filled from the command line before the saver starts, read by
// the loading pass.
struct EffectChoiceState {
    std::array<bool, kEffectCount> chosen{}; // in EffectId order
    bool any = false;
};
extern EffectChoiceState EffectChoice;
void ResetEffectChoice();

// Adds the effect named as in the settings file; false (nothing chosen) for an unknown name.
bool ChooseEffect(const std::string& name);
// With a choice made, sets the masks: probability 1 for the chosen effects, 0 for the rest.
void ApplyEffectChoice();

} // namespace vunt
