// The random effects' shared masks, busy flags, trigger test, trace events and screen copies.
#include "effects/EffectRun.h"

#include "common/Random.h"
#include "display/Blit.h"
#include "display/Display.h"
#include "platform/Platform.h"

#include <string>

namespace vunt {

EffectRunState EffectRuns;

void ResetEffectRuns() {
    EffectRuns = EffectRunState{};
}

void ApplyEffectMasks(const Settings& settings) {
    for (const EffectInfo& effect : EffectTable()) {
        EffectRuns.EffectMask[EffectIndex(effect.id)] =
            MakeEffectMask(static_cast<std::int8_t>(EffectProbability(settings, effect.id)));
    }
}

std::int32_t MakeEffectMask(std::int8_t n) {
    if (n <= 0) return 0;
    std::uint32_t power = 1;
    for (int i = 0; i < n; ++i) power *= 2;
    // For n = 3 this gives 7. From n = 16 on the low 16 bits are 0, so the result is -1, a mask
    // with all bits set.
    return static_cast<std::int32_t>(power & 0xFFFFu) - 1;
}

bool EffectTriggered(std::int32_t mask) {
    // The draw is made even for mask 0, which can never match, so a disabled effect still advances
    // the random sequence when tested. Mask 7 passes when the low three bits are 001; mask -1
    // needs the whole value to be 1.
    return (static_cast<std::int32_t>(NextRandom()) & mask) == 1;
}

bool EffectTestPasses(EffectId id) {
    return EffectTriggered(EffectRuns.EffectMask[EffectIndex(id)]);
}

void TraceEffectStart(EffectId id) {
    Host().Trace("effect", std::string(EffectName(id)) + "+");
}

void TraceEffectEnd(EffectId id) {
    Host().Trace("effect", std::string(EffectName(id)) + "-");
}

void CopyScreen() {
    BlitFast(Display.WorkSurface.get(), 0, 0, 320, 240, Display.BackBuffer.get(), 0, 0, CopyAll);
}

void ShowTitlePicture(bool onBlack) {
    Surface* back = Display.BackBuffer.get();
    // The keyed copy skips key-coloured pixels, so without this fill the frame drawn so far stays
    // visible there.
    if (onBlack) FillSurface(back, 0);
    BlitFast(back, 0, 0, 320, 240, Display.VuntPictureSurface.get(), 0, 0, CopyKeyed);
}

} // namespace vunt
