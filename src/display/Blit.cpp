// Fill and rectangle copies with the all-or-nothing rules of a hardware blitter.
#include "display/Blit.h"

#include "display/Display.h"

#include <algorithm>
#include <cstring>

namespace vunt {

Pen LinePen;

void FillSurface(Surface* surface, std::uint16_t color) {
    if (surface == nullptr) return;
    std::fill(surface->pixels.begin(), surface->pixels.end(), color);
}

namespace {

bool Inside(const Surface& s, int x, int y, int w, int h) {
    return w > 0 && h > 0 && x >= 0 && y >= 0 && x <= s.width - w && y <= s.height - h;
}

void CopyRowKeyed(std::uint16_t* d, const std::uint16_t* s, int w, std::uint16_t key) {
    for (int i = 0; i < w; ++i) {
        const std::uint16_t p = s[i];
        if (p != key) d[i] = p;
    }
}

void CopyRowKeyedBackward(std::uint16_t* d, const std::uint16_t* s, int w, std::uint16_t key) {
    for (int i = w - 1; i >= 0; --i) {
        const std::uint16_t p = s[i];
        if (p != key) d[i] = p;
    }
}

} // namespace

void BlitFast(Surface* destination, int x, int y, int width, int height, const Surface* source,
              int sx, int sy, int flags) {
    if (destination == nullptr || source == nullptr) return;
    if (!Inside(*source, sx, sy, width, height) || !Inside(*destination, x, y, width, height))
        return;
    const bool keyed = (flags & 1) != 0 && source->hasColorKey;
    const std::uint16_t key = source->colorKey;
    // Within one surface, walk rows and columns so that no source pixel is overwritten before it
    // is read.
    const bool same = destination == source;
    const bool upward = same && y > sy;
    const bool backward = same && y == sy && x > sx;
    for (int r = 0; r < height; ++r) {
        const int row = upward ? height - 1 - r : r;
        std::uint16_t* d = destination->Row(y + row) + x;
        const std::uint16_t* s = source->Row(sy + row) + sx;
        if (!keyed) {
            std::memmove(d, s, static_cast<std::size_t>(width) * 2);
        } else if (backward) {
            CopyRowKeyedBackward(d, s, width, key);
        } else {
            CopyRowKeyed(d, s, width, key);
        }
    }
}

void BlitClipped(Surface* destination, int x, int y, int width, int height, const Surface* source,
                 int sx, int sy, int flags) {
    if (destination == nullptr) return;
    const int W = destination->width;
    const int H = destination->height;
    if (x < 0) {
        width += x;
        sx -= x;
        x = 0;
    }
    if (x + width > W) width = W - x;
    if (y < 0) {
        height += y;
        sy -= y;
        y = 0;
    }
    if (y + height > H) height = H - y;
    BlitFast(destination, x, y, width, height, source, sx, sy, flags);
}

void DrawGlyphs(Surface* surface, int x, int y, const char* text, int count) {
    const auto n = static_cast<std::uint8_t>(count);
    const auto x16 = static_cast<std::int16_t>(x);
    const auto y16 = static_cast<std::int16_t>(y);
    for (int i = 0; i < n; ++i) {
        const auto code = static_cast<unsigned char>(text[i]);
        BlitClipped(surface, x16 + 8 * i, y16, 8, 16, Display.FontSurface.get(), 8 * code, 0,
                    CopyKeyed);
    }
}

} // namespace vunt
