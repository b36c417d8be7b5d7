// The frames-per-second overlay a screen-saver host's users ask for with -fps.
#pragma once

#include <cstdint>

namespace vunt {

// Lifetime: the whole process; switched on from the command line before the saver starts.
struct FpsOverlayState {
    bool on = false;
    std::uint32_t secondStart = 0; // the millisecond clock when the counted second began
    std::uint32_t frames = 0;      // frames composed since then
    std::uint32_t shown = 0;       // the rate on screen: frames a second over the last count
    bool started = false;
};
extern FpsOverlayState FpsOverlay;
void ResetFpsOverlay();

// Counts the frame and, when on, draws the rate's digits right-aligned in the top-right corner,
// beside the typewriter's window, where no text of the show goes; each new rate is traced
// (fps=N).
void FpsOverlayStep();

} // namespace vunt
