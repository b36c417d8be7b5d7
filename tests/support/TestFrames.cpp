// Reference frames for the picture tests and the measures of how far two frames differ.
#include "support/TestFrames.h"

#include "display/Display.h"
#include "display/Stretch.h"

#include <cstdlib>

namespace vunt {

// Builds reference frames through the project's own CreateOffscreenSurface and StretchRgb, then
// scores two frames pixel by pixel. An RGBA picture is first flattened to RGB and then takes the
// same path, so both kinds are stretched alike.
SurfaceSlot StretchedFrame(const std::uint8_t* rgb, int width, int height, int w, int h) {
    SurfaceSlot slot;
    CreateOffscreenSurface(slot, w, h);
    StretchRgb(slot.get(), rgb, width, height, width * 3, StretchMode::ColorOnColor);
    return slot;
}

SurfaceSlot StretchedRgbaFrame(const std::vector<std::uint8_t>& rgba, int width, int height, int w,
                               int h) {
    std::vector<std::uint8_t> rgb;
    for (std::size_t i = 0; i < rgba.size(); i += 4) {
        // The cut comes before the stretch: alpha 127 becomes 255, 0, 255 and alpha 128 keeps its
        // own colour.
        const bool clear = rgba[i + 3] < 128;
        rgb.insert(rgb.end(),
                   {clear ? std::uint8_t(255) : rgba[i], clear ? std::uint8_t(0) : rgba[i + 1],
                    clear ? std::uint8_t(255) : rgba[i + 2]});
    }
    return StretchedFrame(rgb.data(), width, height, w, h);
}

// The loops run over a's size, so b must be at least as large.
int Differing(const Surface& a, const Surface& b) {
    int differing = 0;
    for (int y = 0; y < a.height; ++y)
        for (int x = 0; x < a.width; ++x) differing += a.At(x, y) != b.At(x, y);
    return differing;
}

double MeanDifference(const Surface& a, const Surface& b) {
    double total = 0;
    for (int y = 0; y < a.height; ++y)
        for (int x = 0; x < a.width; ++x) {
            const unsigned p = a.At(x, y), q = b.At(x, y);
            // Shifts bind tighter than &, so 0xF800 against 0 adds 31 + 0 + 0.
            total += std::abs(int(p >> 11) - int(q >> 11)) +
                     std::abs(int(p >> 5 & 63) - int(q >> 5 & 63)) +
                     std::abs(int(p & 31) - int(q & 31));
        }
    return total / (a.width * a.height * 3.0);
}

} // namespace vunt
