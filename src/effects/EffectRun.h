// What every random effect shares: the trigger test with its own mask, and its start and end
// trace events (effect=NAME+ and effect=NAME-), and the screen copies their frames start from.
#pragma once

#include "effects/EffectTable.h"

namespace vunt {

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
