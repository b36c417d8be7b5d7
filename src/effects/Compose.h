// One frame of the show: ComposeFrame's fixed order of steps, the random trigger rule and what
// the loading pass sets for them.
#pragma once

#include "effects/EffectTable.h"
#include "settings/SettingsFields.h"

#include <array>
#include <cstdint>

namespace vunt {

// What ComposeFrame needs from the loading pass, and the two family busy flags. Lifetime: the
// whole process; filled by the loading pass, never reset by a phase change.
struct ComposeState {
    std::array<std::int32_t, kEffectCount> EffectMask{}; // in EffectId order
    bool PartitionBusy = false;
    bool WindowBusy = false;
    bool Auto_Word = false; // typewriter and the text-window effects
    bool Polygon3D = false; // "3D Polygon": the wire-frame model
};
extern ComposeState Compose;
void ResetCompose();

// The loading pass's values: the typewriter (only with a text to type), the model and every
// effect's mask from its probability field.
void ApplyComposeSettings(const Settings& settings, bool haveText);

// The mask of a probability byte n (signed 8-bit): 0 for n <= 0, else (2^n mod 65536) - 1.
std::int32_t MakeEffectMask(std::int8_t n);
// The trigger test of an idle effect: draws one NextRandom and compares it masked with 1.
bool EffectTriggered(std::int32_t mask);

// Draws one frame of the show into the BackBuffer; never waits or presents.
void ComposeFrame();

} // namespace vunt
