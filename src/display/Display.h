// The display: its surfaces, pixel layout, colour key, gamma ramps and sine table.
#pragma once

#include "display/Surface.h"

#include <array>
#include <cstdint>

namespace vunt {

// Channel shifts and maxima of the display's 16-bit pixels.
struct PixelLayout {
    std::uint16_t RedShift = 11;
    std::uint8_t RedMax = 31;
    std::uint16_t GreenShift = 5;
    std::uint8_t GreenMax = 63;
    std::uint16_t BlueShift = 0;
    std::uint8_t BlueMax = 31;
};

// Three arrays of 256 entries mapping a channel's level to an output intensity 0-65535.
struct GammaRamp {
    std::array<std::uint16_t, 256> red{}, green{}, blue{};
    bool operator==(const GammaRamp&) const = default;
};

// The ramp a display has when nothing has changed it: entry i = i * 257.
GammaRamp IdentityGammaRamp();

// Process-wide display state: created by InitDisplay and start-up, released by ReleaseDisplay.
struct DisplayState {
    PixelLayout Layout;
    std::uint16_t ColorKey = 0xF81F;
    SurfaceSlot PrimarySurface;
    SurfaceSlot BackBuffer;
    SurfaceSlot ZoomWorkSurface;
    SurfaceSlot NoiseTileSurface;
    SurfaceSlot WorkSurface;
    SurfaceSlot VuntPictureSurface;
    SurfaceSlot TextSurface;
    SurfaceSlot NextPictureSurface;
    SurfaceSlot TitleStripSurface;
    SurfaceSlot BackPictureSurface;
    SurfaceSlot FontSurface;
    GammaRamp SavedGammaRamp;
    GammaRamp WorkingGammaRamp;
    bool HasGammaRamp = false; // false: the gamma effects change WorkingGammaRamp only
    bool Ready = false;        // InitDisplay succeeded and ReleaseDisplay has not run
};
extern DisplayState Display;

// Puts the display state back to its program-start value (tests, and the end of ReleaseDisplay).
void ResetDisplay();

// Sets up the display: 0 ready; 1-5 the step that failed (the backend offered no display: 3).
int InitDisplay();
// Releases every surface and the display, in the shutdown order; safe to call twice.
void ReleaseDisplay();
// Fills Display.Layout from the backend's pixel masks.
void ReadPixelFormat();
// Layout of the masks: each channel's shift is its count of low zero bits (32 for a mask of 0) and
// its maximum the low 8 bits of the shifted mask.
PixelLayout LayoutFromMasks(std::uint32_t red, std::uint32_t green, std::uint32_t blue);

std::uint16_t PackColor(unsigned r, unsigned g, unsigned b);
struct Rgb {
    std::uint8_t r, g, b;
};
// 8-bit components reduced to the display's ranges.
Rgb ReduceColor(std::uint8_t r8, std::uint8_t g8, std::uint8_t b8);

// Empties the slot (releasing its surface), then creates a width x height surface into it with
// the colour key set. A failed creation leaves the slot empty.
void CreateOffscreenSurface(SurfaceSlot& slot, int width, int height);

// 513 fixed-point sines scaled by 65535; a byte angle a reads entry 2a.
extern const std::array<std::int32_t, 513> SineTable;

} // namespace vunt
