// The Closing phase (the 35-frame squeeze to a dot), the clean-exit mark and Shutdown.
#pragma once

#include <cstdint>

namespace vunt {

// Lifetime: the whole process; both scales go back to 800 before a password prompt in the
// blank state, so every closing sequence starts from full size.
struct ClosingState {
    std::int16_t ClosingZoomX = 800;
    std::int16_t ClosingZoomY = 800;
};
extern ClosingState ClosingZoom;
void ResetClosing();

// Both scales back to full size (before a password prompt in the blank state).
void RestoreClosingScales();
// One Closing frame; at its end the blank screen (countdown) or the clean exit.
void ClosingStep();
// The clean-exit run marker with the playlist position.
void WriteCleanExit();
// Releases everything in its fixed order and posts the quit; a second call releases nothing.
void Shutdown();
void ReleaseSnapshot();

} // namespace vunt
