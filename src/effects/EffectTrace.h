// The random effects' trace events and names: effect=NAME+ on a start, effect=NAME- on an end.
#pragma once

#include "effects/Compose.h"

namespace vunt {

// The effect's name as the settings file spells it ("SpreadA1", ..., "MOTYAP").
const char* EffectName(EffectId id);
// The effect of a name; EffectCount when the name is none of the sixteen.
EffectId FindEffect(const char* name);

// The trace event of the frame on which the effect starts (state prepared, nothing drawn yet).
void TraceEffectStart(EffectId id);
// The trace event of the frame whose step ends the effect.
void TraceEffectEnd(EffectId id);

} // namespace vunt
