// The random effects' names, taken from the settings fields that carry their probabilities, and
// their start and end trace events.
#include "effects/EffectTrace.h"

#include "platform/Platform.h"
#include "settings/SettingsFields.h"

#include <cstring>

namespace vunt {

const char* EffectName(EffectId id) {
    const SettingsField* field = FindSettingsField(kProbabilityFirstField + id);
    return field != nullptr ? field->name : "";
}

EffectId FindEffect(const char* name) {
    for (int id = 0; id < EffectCount; ++id)
        if (std::strcmp(EffectName(static_cast<EffectId>(id)), name) == 0)
            return static_cast<EffectId>(id);
    return EffectCount;
}

void TraceEffectStart(EffectId id) {
    Host().Trace("effect", std::string(EffectName(id)) + "+");
}

void TraceEffectEnd(EffectId id) {
    Host().Trace("effect", std::string(EffectName(id)) + "-");
}

} // namespace vunt
