// What every random effect shares: the trigger masks and the two family busy flags, the trigger
// test with its own mask, its start and end trace events (effect=NAME+ and effect=NAME-), and the
// screen copies their frames start from.
#pragma once

#include "effects/EffectTable.h"

#include <array>
#include <cstdint>

namespace vunt {

// The effects' run record, read by the composer. Lifetime: the whole process; the masks filled
// by the loading pass (and the command line's choice), the busy flags written by the effects of
// their family; never reset by a phase change.
struct EffectRunState {
    std::array<std::int32_t, kEffectCount> EffectMask{}; // in EffectId order
    bool PartitionBusy = false; // one of the four tile partition effects runs
    bool WindowBusy = false;    // a zoom, orbit, sub-window or rotation effect ran this frame
};
extern EffectRunState EffectRuns;
void ResetEffectRuns();

// Every effect's mask from its probability field.
void ApplyEffectMasks(const Settings& settings);

// The mask of a probability byte n (signed 8-bit): 0 for n <= 0, else (2^n mod 65536) - 1.
std::int32_t MakeEffectMask(std::int8_t n);
// The trigger test of an idle effect: draws one NextRandom and compares it masked with 1.
bool EffectTriggered(std::int32_t mask);

// The idle effect's trigger test: one NextRandom masked with the effect's EffectMask equals 1.
bool EffectTestPasses(EffectId id);

// The trace event of the frame on which the effect starts (state prepared, nothing drawn yet).
void TraceEffectStart(EffectId id);
// The trace event of the frame whose step ends the effect.
void TraceEffectEnd(EffectId id);

// The frame drawn so far into WorkSurface, the source of a distorted redraw.
void CopyScreen();
// The title picture keyed over the frame, or over black with onBlack.
void ShowTitlePicture(bool onBlack);

} // namespace vunt
