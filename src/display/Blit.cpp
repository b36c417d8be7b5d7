// Fill and rectangle copies with the all-or-nothing rules of a hardware blitter.
#include "display/Blit.h"

#include "display/Display.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

// The hot pixel loops are compiled for the widest vectors the processor has, chosen at load time.
#if defined(__x86_64__) && defined(__ELF__)
#define VUNT_VECTOR_CLONES __attribute__((target_clones("arch=x86-64-v4", "avx2", "default")))
#else
#define VUNT_VECTOR_CLONES
#endif

namespace vunt {

Pen LinePen;

void CreateLinePen(std::uint16_t color) {
    LinePen.color = color;
    LinePen.created = true;
}

void ResetLinePen() {
    LinePen = Pen{};
}

void FillRect(Surface* s, int x, int y, int w, int h, std::uint16_t color) {
    if (s == nullptr) return;
    const int x0 = std::max(x, 0), y0 = std::max(y, 0);
    const int x1 = std::min(x + w, s->width), y1 = std::min(y + h, s->height);
    for (int row = y0; row < y1; ++row)
        std::fill(s->Row(row) + x0, s->Row(row) + std::max(x0, x1), color);
}

void FrameRect(Surface* s, int x, int y, int w, int h, std::uint16_t color) {
    FillRect(s, x, y, w, 1, color);
    FillRect(s, x, y + h - 1, w, 1, color);
    FillRect(s, x, y, 1, h, color);
    FillRect(s, x + w - 1, y, 1, h, color);
}

namespace {

VUNT_VECTOR_CLONES void FillRun(std::uint16_t* p, std::size_t n, std::uint16_t color) {
    for (std::size_t i = 0; i < n; ++i) p[i] = color;
}

} // namespace

void FillSurface(Surface* surface, std::uint16_t color) {
    if (surface == nullptr) return;
    FillRun(surface->pixels.data(), surface->pixels.size(), color);
}

namespace {

bool Inside(const Surface& s, int x, int y, int w, int h) {
    return w > 0 && h > 0 && x >= 0 && y >= 0 && x <= s.width - w && y <= s.height - h;
}

// A branch-free select over rows that do not overlap; the compiler turns it into vector code.
VUNT_VECTOR_CLONES void CopyRowKeyed(std::uint16_t* __restrict d, const std::uint16_t* __restrict s,
                                     int w, std::uint16_t key) {
    for (int i = 0; i < w; ++i) {
        const std::uint16_t from = s[i], to = d[i];
        d[i] = from == key ? to : from;
    }
}

// The same for short rows (glyphs, tiles), inline: a call through the dispatcher costs more there.
inline void CopyShortRowKeyed(std::uint16_t* __restrict d, const std::uint16_t* __restrict s, int w,
                              std::uint16_t key) {
    for (int i = 0; i < w; ++i) {
        const std::uint16_t from = s[i], to = d[i];
        d[i] = from == key ? to : from;
    }
}

// Keyed copy within one row where the rectangles overlap: walk away from the destination.
void CopyRowKeyedOverlapping(std::uint16_t* d, const std::uint16_t* s, int w, std::uint16_t key) {
    if (d < s) {
        for (int i = 0; i < w; ++i)
            if (s[i] != key) d[i] = s[i];
    } else {
        for (int i = w - 1; i >= 0; --i)
            if (s[i] != key) d[i] = s[i];
    }
}

// One-pixel-wide columns, the strips of the zoom and the column waves.
void CopyColumn(std::uint16_t* d, int dPitch, const std::uint16_t* s, int sPitch, int h, bool keyed,
                std::uint16_t key) {
    if (keyed) {
        for (int r = 0; r < h; ++r, d += dPitch, s += sPitch)
            if (*s != key) *d = *s;
    } else {
        for (int r = 0; r < h; ++r, d += dPitch, s += sPitch) *d = *s;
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
    // Within one surface, walk the rows bottom-up when the destination lies below the source, so
    // that no source pixel is overwritten before it is read.
    const bool same = destination == source;
    const bool upward = same && y > sy;
    const int dPitch = upward ? -destination->pitch : destination->pitch;
    const int sPitch = upward ? -source->pitch : source->pitch;
    const int first = upward ? height - 1 : 0;
    std::uint16_t* d = destination->Row(y + first) + x;
    const std::uint16_t* s = source->Row(sy + first) + sx;
    if (width == 1) {
        CopyColumn(d, dPitch, s, sPitch, height, keyed, key);
        return;
    }
    // Whole-width rectangles of packed surfaces are one run of pixels.
    if (width == destination->pitch && width == source->pitch && (!keyed || !same)) {
        if (keyed)
            CopyRowKeyed(destination->Row(y), source->Row(sy), width * height, key);
        else
            std::memmove(destination->Row(y), source->Row(sy),
                         static_cast<std::size_t>(width) * height * 2);
        return;
    }
    const bool overlapping = same && y == sy;
    for (int r = 0; r < height; ++r, d += dPitch, s += sPitch) {
        if (!keyed)
            std::memmove(d, s, static_cast<std::size_t>(width) * 2);
        else if (overlapping)
            CopyRowKeyedOverlapping(d, s, width, key);
        else if (width <= 64)
            CopyShortRowKeyed(d, s, width, key);
        else
            CopyRowKeyed(d, s, width, key);
    }
}

void BlitClipped(Surface* destination, int x, int y, int width, int height, const Surface* source,
                 int sx, int sy, int flags) {
    if (destination == nullptr) return;
    // Wide arithmetic, so that callers' far-off positions clip instead of overflowing.
    std::int64_t X = x, Y = y, w = width, h = height, SX = sx, SY = sy;
    const std::int64_t W = destination->width, H = destination->height;
    if (X < 0) {
        w += X;
        SX -= X;
        X = 0;
    }
    if (X + w > W) w = W - X;
    if (Y < 0) {
        h += Y;
        SY -= Y;
        Y = 0;
    }
    if (Y + h > H) h = H - Y;
    if (w < 1 || h < 1 || SX > INT32_MAX || SY > INT32_MAX) return;
    BlitFast(destination, static_cast<int>(X), static_cast<int>(Y), static_cast<int>(w),
             static_cast<int>(h), source, static_cast<int>(SX), static_cast<int>(SY), flags);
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

void DrawTextBitmap(Surface* surface, int x, int y, const TextBitmap& text, std::uint16_t color) {
    if (surface == nullptr) return;
    if (text.coverage.size() < static_cast<std::size_t>(text.width) * text.height) return;
    for (int row = 0; row < text.height; ++row) {
        const int sy = y + row;
        if (sy < 0 || sy >= surface->height) continue;
        const std::uint8_t* line =
            text.coverage.data() + static_cast<std::size_t>(row) * text.width;
        for (int col = 0; col < text.width; ++col) {
            const int sx = x + col;
            if (sx >= 0 && sx < surface->width && line[col] != 0) surface->At(sx, sy) = color;
        }
    }
}

} // namespace vunt
