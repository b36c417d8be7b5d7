// The logo flashes ROGO1 and ROGO2 and the gamma noise storm MOTYAP: their records and steps.
#pragma once

#include <cstdint>

namespace vunt {

// The two flashes. Lifetime: the whole process; false at start, never reset by a phase change.
struct RogoState {
    bool RogoActive1 = false; // ROGO1: the title picture over the frame
    bool RogoActive2 = false; // ROGO2: the title picture on black
};
extern RogoState Rogo;
void ResetRogo();

// The noise storm. Lifetime: the whole process; zero at start, never reset by a phase change.
struct MotyapState {
    bool active = false;
    std::uint8_t MotyapFrames = 0; // frames run; the storm ends when it wraps to 0
};
extern MotyapState Motyap;
void ResetMotyap();

// Runs or tests ROGO1, then ROGO2.
void RogoStep();
// Runs or tests MOTYAP.
void MotyapStep();

} // namespace vunt
