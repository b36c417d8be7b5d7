// Row-at-a-time nearest-neighbour scaling: one source row is expanded once and copied down.
#include "backends/sdl/Scaler.h"

#include <algorithm>
#include <cstring>

namespace vunt {

// Scales a picture of three bytes a pixel into a rectangle of a 32-bit screen and zeroes what
// surrounds it. ScaleNearest picks source pixels by integer division and does not clip, so target
// must lie inside the screen buffer; ClearOutside clamps the rectangle's sides to the row.
void ScaleNearest(const std::uint8_t* rgb, int width, int height, std::uint32_t* screen,
                  int pitchPixels, const SDL_Rect& target, const ScreenFormat& format) {
    if (width <= 0 || height <= 0 || target.w <= 0 || target.h <= 0) return;
    std::vector<std::uint32_t> row(static_cast<std::size_t>(width));
    std::vector<int> columns(static_cast<std::size_t>(target.w));
    // The source column for each target column, worked out once for all rows. Rounding down keeps
    // it below width: 320 scaled to 800 maps x 799 to 319. The product is 64-bit so it cannot
    // overflow int.
    for (int x = 0; x < target.w; ++x)
        columns[static_cast<std::size_t>(x)] =
            static_cast<int>(static_cast<long long>(x) * width / target.w);
    // No source row is -1, so the first line is expanded and last is set before any copy reads it.
    int previous = -1;
    const std::uint32_t* last = nullptr;
    for (int y = 0; y < target.h; ++y) {
        const int sy = static_cast<int>(static_cast<long long>(y) * height / target.h);
        std::uint32_t* out =
            screen + static_cast<std::ptrdiff_t>(target.y + y) * pitchPixels + target.x;
        // sy never decreases, so repeats are adjacent: 200 rows scaled to 400 use each source row
        // twice.
        if (sy == previous) {
            std::memcpy(out, last, static_cast<std::size_t>(target.w) * 4);
            continue;
        }
        const std::uint8_t* in = rgb + static_cast<std::size_t>(sy) * width * 3;
        for (int x = 0; x < width; ++x, in += 3)
            row[static_cast<std::size_t>(x)] = (std::uint32_t{in[0]} << format.redShift) |
                                               (std::uint32_t{in[1]} << format.greenShift) |
                                               (std::uint32_t{in[2]} << format.blueShift);
        for (int x = 0; x < target.w; ++x)
            out[x] = row[static_cast<std::size_t>(columns[static_cast<std::size_t>(x)])];
        previous = sy;
        last = out;
    }
}

void ClearOutside(std::uint32_t* screen, int pitchPixels, int w, int h, const SDL_Rect& target) {
    for (int y = 0; y < h; ++y) {
        std::uint32_t* row = screen + static_cast<std::ptrdiff_t>(y) * pitchPixels;
        if (y < target.y || y >= target.y + target.h) {
            std::fill(row, row + w, 0u);
            continue;
        }
        // A side beyond the screen clamps to its edge, so neither fill leaves the row.
        std::fill(row, row + std::clamp(target.x, 0, w), 0u);
        std::fill(row + std::clamp(target.x + target.w, 0, w), row + w, 0u);
    }
}

} // namespace vunt
