// The window effects SubWindow and WindowRotation: their records, SubWindowStep and
// WindowRotationStep.
#pragma once

#include <array>
#include <cstdint>

namespace vunt {

// Up to four framed windows opening over the screen and closing again. Lifetime: the whole
// process; zero at start, never reset by a phase change.
struct SubWindowState {
    bool active = false;
    std::uint16_t frameCounter = 0;        // running frames; 500 and above close the windows
    std::uint8_t extraWindows = 0;         // how many of windows 1, 2, 3 take part besides window 0
    std::array<std::int16_t, 4> size{};    // drawn at scale 2 * size / 512
    std::array<std::int16_t, 4> largest{}; // size at which a window stops growing
    std::array<std::int16_t, 4> x{};
    std::array<std::int16_t, 4> y{};
};
extern SubWindowState SubWindows;
void ResetSubWindow();

// The card flip of the whole screen. Lifetime: as SubWindows.
struct WindowRotationState {
    bool active = false;
    std::uint8_t angle = 0;       // 1/256 turn; 64 at start
    std::uint8_t speed = 0;       // 1 to 4
    std::uint8_t orientation = 0; // 0 about the vertical middle line, 1 about the horizontal one
};
extern WindowRotationState Rotation;
void ResetWindowRotation();

// Runs or tests SubWindow.
void SubWindowStep();
// Runs or tests WindowRotation.
void WindowRotationStep();

} // namespace vunt
