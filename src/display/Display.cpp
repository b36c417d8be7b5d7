// Display set-up and release, the pixel layout, colour packing and off-screen surface creation.
#include "display/Display.h"

#include "platform/Platform.h"

namespace vunt {

// Holds the one process-wide display state and the functions that fill, use and empty it.
// InitDisplay makes the window, the two 320 x 240 surfaces and the ramps, but not the pixel
// layout. ReadPixelFormat sets that separately, and until it runs PackColor and ReduceColor work
// with the default 5-6-5 layout.
DisplayState Display;

GammaRamp IdentityGammaRamp() {
    GammaRamp ramp;
    for (int i = 0; i < 256; ++i) {
        // 257 stretches 0-255 exactly over 0-65535: 255 * 257 = 65535.
        auto v = static_cast<std::uint16_t>(i * 257);
        ramp.red[i] = ramp.green[i] = ramp.blue[i] = v;
    }
    return ramp;
}

void ResetDisplay() {
    Display = DisplayState{};
}

int InitDisplay() {
    if (!Host().OpenWindow()) return 3;
    Display.PrimarySurface = MakeSurface(320, 240);
    if (!Display.PrimarySurface) return 4;
    Display.BackBuffer = MakeSurface(320, 240);
    if (!Display.BackBuffer) return 5;
    // Without a ramp of its own the display behaves as if it had the identity ramp.
    Display.HasGammaRamp = Host().HasGammaRamp();
    Display.SavedGammaRamp = IdentityGammaRamp();
    // The saved ramp stays untouched as the target that GammaRestoreStep moves the working ramp
    // back to.
    Display.WorkingGammaRamp = Display.SavedGammaRamp;
    Host().HideCursor();
    Display.Ready = true;
    return 0;
}

void ReleaseDisplay() {
    Display.ZoomWorkSurface.reset();
    Display.NoiseTileSurface.reset();
    Display.WorkSurface.reset();
    Display.VuntPictureSurface.reset();
    Display.TextSurface.reset();
    Display.NextPictureSurface.reset();
    Display.TitleStripSurface.reset();
    Display.BackPictureSurface.reset();
    Display.FontSurface.reset();
    Display.BackBuffer.reset();
    Display.PrimarySurface.reset();
    // The layout, colour key and ramps keep their values; only the surfaces and Ready are cleared.
    Display.Ready = false;
}

namespace {
void ChannelFromMask(std::uint32_t mask, std::uint16_t& shift, std::uint8_t& max) {
    unsigned n = 0;
    // The bound ends the loop for a zero mask, giving shift 32 and maximum 0. Mask 0x07E0 gives
    // shift 5 and maximum 63.
    while (n < 32 && (mask & 1u) == 0) {
        mask >>= 1;
        ++n;
    }
    shift = static_cast<std::uint16_t>(n);
    max = static_cast<std::uint8_t>(mask & 0xFFu);
}
} // namespace

PixelLayout LayoutFromMasks(std::uint32_t red, std::uint32_t green, std::uint32_t blue) {
    PixelLayout l;
    ChannelFromMask(red, l.RedShift, l.RedMax);
    ChannelFromMask(green, l.GreenShift, l.GreenMax);
    ChannelFromMask(blue, l.BlueShift, l.BlueMax);
    return l;
}

void ReadPixelFormat() {
    PixelMasks m = Host().DisplayMasks();
    Display.Layout = LayoutFromMasks(m.red, m.green, m.blue);
}

namespace {
// A shift of 32 or more (a channel the display lacks) contributes nothing.
std::uint32_t ShiftIn(unsigned v, unsigned shift) {
    // Shifting a 32-bit value by 32 or more is undefined in C++, hence the test.
    return shift >= 32 ? 0u : v << shift;
}
} // namespace

std::uint16_t PackColor(unsigned r, unsigned g, unsigned b) {
    const PixelLayout& l = Display.Layout;
    // Components are masked, not clamped: with RedMax 31, a red of 32 becomes 0. Pass values
    // already in range, as ReduceColor gives for 5-6-5.
    return static_cast<std::uint16_t>(ShiftIn(r & l.RedMax, l.RedShift) |
                                      ShiftIn(g & l.GreenMax, l.GreenShift) |
                                      ShiftIn(b & l.BlueMax, l.BlueShift));
}

Rgb ReduceColor(std::uint8_t r8, std::uint8_t g8, std::uint8_t b8) {
    // Five-bit green drops three bits, otherwise two: 200 becomes 25 or 50.
    const int greenShift = Display.Layout.GreenMax == 31 ? 3 : 2;
    return {static_cast<std::uint8_t>(r8 >> 3), static_cast<std::uint8_t>(g8 >> greenShift),
            static_cast<std::uint8_t>(b8 >> 3)};
}

void CreateOffscreenSurface(SurfaceSlot& slot, int width, int height) {
    slot.reset();
    slot = MakeSurface(width, height);
    if (!slot) return;
    // The key is taken as it stands now, so Display.ColorKey must be set beforehand.
    slot->colorKey = Display.ColorKey;
    slot->hasColorKey = true;
}

} // namespace vunt
