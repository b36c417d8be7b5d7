// The gamma-ramp fades, flashes and noise, and the random-dot mosaic of the opening and closing.
// The presenter maps every frame through WorkingGammaRamp, so changing the ramp applies it.
#include "display/Gamma.h"

#include "common/Random.h"
#include "display/Blit.h"
#include "display/Display.h"

#include <algorithm>

namespace vunt {

void GammaGreenBoost(std::uint16_t step) {
    for (std::uint16_t& e : Display.WorkingGammaRamp.green)
        e = static_cast<std::uint16_t>(std::min(e + step, 65535));
}

void GammaDarken(std::uint16_t step) {
    GammaRamp& w = Display.WorkingGammaRamp;
    for (int i = 0; i < 256; ++i) {
        for (std::uint16_t* e : {&w.red[i], &w.green[i], &w.blue[i]})
            *e = static_cast<std::uint16_t>(std::max(*e - step, 0));
    }
}

namespace {
std::uint16_t StepToward(int w, int s, int step) {
    if (w < s) return static_cast<std::uint16_t>(w + step > s ? s : w + step);
    return static_cast<std::uint16_t>(w - step < s ? s : w - step);
}
} // namespace

void GammaRestoreStep(std::uint16_t step) {
    GammaRamp& w = Display.WorkingGammaRamp;
    const GammaRamp& s = Display.SavedGammaRamp;
    for (int i = 0; i < 256; ++i) {
        w.red[i] = StepToward(w.red[i], s.red[i], step);
        w.green[i] = StepToward(w.green[i], s.green[i], step);
        w.blue[i] = StepToward(w.blue[i], s.blue[i], step);
    }
}

void GammaNoise(std::uint32_t mask) {
    GammaRamp& w = Display.WorkingGammaRamp;
    for (int i = 0; i < 256; ++i) {
        for (std::uint16_t* e : {&w.red[i], &w.green[i], &w.blue[i]})
            *e = static_cast<std::uint16_t>(*e + (NextRandom() & mask));
    }
}

namespace {

constexpr int TileWidth = 32;
constexpr int TileHeight = 24;

// Draws one random value per tile pixel, 768 in all, also when the tile is missing, so that the
// random sequence seen by later callers never depends on the tile.
void DrawNoiseTile(Surface* tile, int divisor, std::uint16_t color) {
    const LockedPixels locked = Lock(tile);
    const int stride = locked.pitchBytes / 2;
    const bool usable =
        locked.pixels != nullptr && tile->width >= TileWidth && tile->height >= TileHeight;
    for (int y = 0; y < TileHeight; ++y) {
        for (int x = 0; x < TileWidth; ++x) {
            const bool set = NextRandom() % static_cast<unsigned>(divisor) < 2;
            if (set && usable) locked.pixels[y * stride + x] = color;
        }
    }
    if (locked.pixels != nullptr) Unlock(tile);
}

} // namespace

void NoiseMosaic(Surface* destination, int divisor, std::uint16_t color) {
    divisor = std::max(divisor, 1);
    Surface* tile = Display.NoiseTileSurface.get();
    FillSurface(tile, Display.ColorKey);
    DrawNoiseTile(tile, divisor, color);
    for (int y = 0; y < 240; y += TileHeight) {
        for (int i = 0; i < 10; ++i)
            BlitClipped(destination, TileWidth * i, y, TileWidth, TileHeight, tile, 0, 0,
                        CopyKeyed);
    }
}

} // namespace vunt
