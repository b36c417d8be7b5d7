// The random effects' shared trigger test and their start and end trace events.
#include "effects/EffectRun.h"

#include "effects/Compose.h"
#include "platform/Platform.h"

#include <string>

namespace vunt {

bool EffectTestPasses(EffectId id) {
    return EffectTriggered(Compose.EffectMask[EffectIndex(id)]);
}

void TraceEffectStart(EffectId id) {
    Host().Trace("effect", std::string(EffectName(id)) + "+");
}

void TraceEffectEnd(EffectId id) {
    Host().Trace("effect", std::string(EffectName(id)) + "-");
}

} // namespace vunt
