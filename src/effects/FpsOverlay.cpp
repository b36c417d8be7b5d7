// FpsOverlayStep: frames counted over each second of the millisecond clock, drawn top right.
#include "effects/FpsOverlay.h"

#include "display/Blit.h"
#include "display/Display.h"
#include "platform/Platform.h"

#include <cstdio>
#include <cstring>
#include <string>

namespace vunt {

// Measures the frame rate over periods of at least a second and draws the last finished rate on
// each frame while switched on.
FpsOverlayState FpsOverlay;

void ResetFpsOverlay() {
    FpsOverlay = FpsOverlayState{};
}

void FpsOverlayStep() {
    if (!FpsOverlay.on) return;
    FpsOverlayState& f = FpsOverlay;
    const std::uint32_t now = Host().ClockMs();
    if (!f.started) {
        f = {true, now, 0, 0, true};
    } else if (now - f.secondStart >= 1000) {
        const std::uint32_t rate =
            static_cast<std::uint32_t>(std::uint64_t{f.frames} * 1000u / (now - f.secondStart));
        if (rate != f.shown) Host().Trace("fps", std::to_string(rate));
        f.shown = rate;
        f.frames = 0;
        f.secondStart = now;
    }
    ++f.frames;
    // The typewriter's window is 288 pixels wide: the 32 beside it at the top are no one's, room
    // for four digits (the pacing holds the rate at 60 or below).
    char text[16];
    std::snprintf(text, sizeof text, "%u", static_cast<unsigned>(f.shown > 9999 ? 9999 : f.shown));
    const int length = static_cast<int>(std::strlen(text));
    DrawGlyphs(Display.BackBuffer.get(), 320 - 8 * length, 0, text, length);
}

} // namespace vunt
