// The run loop: messages first, then one frame of the current phase, the frame wait, the copy
// to the PrimarySurface.
#pragma once

#include "platform/Platform.h"

#include <cstdint>

namespace vunt {

// Lifetime: the whole process; FramePeriod is set by start-up, the deadline by the first wait.
struct PacingState {
    std::uint32_t FramePeriod = 266; // 1/16 ms: 16.625 ms a frame
    std::uint32_t FrameDeadline = 0; // 1/16 ms
    bool DeadlineSet = false;
};
extern PacingState Pacing;
void ResetPacing();

// Lifetime: the whole process, never reset by a phase change: FadeIn lasts 255 frames once a run.
struct FadeInState {
    std::uint8_t FadeInCount = 0;
};
extern FadeInState FadeIn;
void ResetFadeIn();

// Runs until the quit message; returns its code.
int RunLoop();
// Takes the next message: the shell's own posted ones first, then the platform's.
bool TakeMessage(Message& out);
// One frame: the phase's step, FrameWait, the copy to the PrimarySurface and its presentation.
void RunFrame();
// The FadeIn frame: gamma restore step, ComposeFrame, then the fade-in count.
void FadeInStep();
// Blocks until the next frame deadline, then moves it on by period (1/16 ms).
void FrameWait(std::uint32_t period);
// Shows the PrimarySurface through the working gamma ramp.
void PresentPrimary();

} // namespace vunt
