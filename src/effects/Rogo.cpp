// The logo flashes (the title picture for a few frames under darkened gamma ramps) and the gamma
// noise storm of exactly 256 frames.
#include "effects/Rogo.h"

#include "common/Random.h"
#include "display/Gamma.h"
#include "effects/EffectRun.h"

namespace vunt {

RogoState Rogo;
MotyapState Motyap;

void ResetRogo() {
    Rogo = RogoState{};
}
void ResetMotyap() {
    Motyap = MotyapState{};
}

namespace {

// One flash's frame, or its trigger test while idle; onBlack fills the frame black first.
void RunFlash(bool& active, EffectId id, bool onBlack) {
    if (!active) {
        if (!EffectTestPasses(id)) return;
        active = true;
        GammaDarken(30000);
        TraceEffectStart(id);
        return;
    }
    ShowTitlePicture(onBlack);
    if ((NextRandom() & 3) != 0) return;
    active = false;
    GammaRestoreStep(65535);
    TraceEffectEnd(id);
}

} // namespace

void RogoStep() {
    RunFlash(Rogo.RogoActive1, EffectId::ROGO1, false);
    RunFlash(Rogo.RogoActive2, EffectId::ROGO2, true);
}

void MotyapStep() {
    if (!Motyap.active) {
        if (!EffectTestPasses(EffectId::MOTYAP)) return;
        Motyap.MotyapFrames = 0;
        Motyap.active = true;
        TraceEffectStart(EffectId::MOTYAP);
        return;
    }
    GammaNoise(0x0FFF);
    Motyap.MotyapFrames = static_cast<std::uint8_t>(Motyap.MotyapFrames + 1);
    if (Motyap.MotyapFrames != 0) return;
    Motyap.active = false;
    GammaRestoreStep(65535);
    TraceEffectEnd(EffectId::MOTYAP);
}

} // namespace vunt
