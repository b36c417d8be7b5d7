// One frame of the show: ComposeFrame's fixed order of steps and what the loading pass sets for
// them.
#pragma once

#include "settings/SettingsFields.h"

namespace vunt {

// What ComposeFrame needs from the loading pass. Lifetime: the whole process; filled by the
// loading pass, never reset by a phase change.
struct ComposeState {
    bool Auto_Word = false; // typewriter and the text-window effects
    bool Polygon3D = false; // "3D Polygon": the wire-frame model
};
extern ComposeState Compose;
void ResetCompose();

// The loading pass's values: the typewriter (only with a text to type), the model and every
// effect's mask from its probability field.
void ApplyComposeSettings(const Settings& settings, bool haveText);

// Draws one frame of the show into the BackBuffer; never waits or presents.
void ComposeFrame();

} // namespace vunt
