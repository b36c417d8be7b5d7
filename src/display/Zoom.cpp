// The anchored scaling copy: a horizontal pass of column strips into ZoomWorkSurface, then a
// vertical pass of row strips onto the destination, with the copy rules of BlitFast throughout.
#include "display/Zoom.h"

#include "display/Blit.h"
#include "display/Display.h"

#include <algorithm>
#include <array>

namespace vunt {

namespace {

constexpr int ScreenWidth = 320;
constexpr int ScreenHeight = 240;

// Where the zoomed rectangle starts on one axis (as 16 bits), and how many zoomed pixels lie
// before 0 and are skipped.
struct ZoomAxis {
    int start = 0;
    int skip = 0;
};

ZoomAxis PlaceAxis(int position, int anchor, std::uint32_t scale) {
    const std::int64_t shift = ((static_cast<std::int64_t>(scale) - 512) * anchor) >> 9;
    const auto start = static_cast<std::int16_t>(position - shift);
    if (start < 0) return {0, -start};
    return {start, 0};
}

int ZoomedLength(int length, std::uint32_t scale, int start, int limit) {
    const std::int64_t zoomed = (static_cast<std::int64_t>(length) * scale) >> 9;
    return static_cast<int>(std::min<std::int64_t>(zoomed, limit - start));
}

// The source offset of zoomed pixel j in 16.16 steps of 2^25 / scale.
int SampleOffset(std::uint32_t step, int j, int skip) {
    return static_cast<int>((static_cast<std::uint64_t>(step) * static_cast<unsigned>(j + skip)) >>
                            16);
}

// The column strips BlitFast(work, j, 0, 1, height, source, sx + offset(j), sy, 16) for j below
// zw, done row by row: the strips are independent, and each one is copied whole or not at all.
void HorizontalPass(Surface& work, const Surface* source, int sx, int sy, int height, int zw,
                    std::uint32_t step, int skip) {
    if (source == nullptr || source == &work) {
        for (int j = 0; j < zw; ++j)
            BlitFast(&work, j, 0, 1, height, source, sx + SampleOffset(step, j, skip), sy, CopyAll);
        return;
    }
    if (height < 1 || sy < 0 || height > source->height - sy || height > work.height) return;
    std::array<int, ScreenWidth> column;
    int first = 0, count = 0;
    zw = std::min(zw, work.width);
    for (int j = 0; j < zw; ++j) {
        const int c = sx + SampleOffset(step, j, skip);
        if (c < 0 || c >= source->width) {
            if (count == 0) first = j + 1;
            continue;
        }
        column[static_cast<std::size_t>(count++)] = c;
    }
    for (int r = 0; r < height; ++r) {
        std::uint16_t* d = work.Row(r) + first;
        const std::uint16_t* s = source->Row(sy + r);
        for (int j = 0; j < count; ++j) d[j] = s[column[static_cast<std::size_t>(j)]];
    }
}

} // namespace

void ZoomBlit(Surface* destination, int x, int y, int width, int height, const Surface* source,
              int sx, int sy, int anchorX, int anchorY, std::uint32_t scaleX, std::uint32_t scaleY,
              int flags) {
    Surface* work = Display.ZoomWorkSurface.get();
    if (scaleX == 0 || scaleY == 0 || work == nullptr) return;
    x = static_cast<std::int16_t>(x);
    y = static_cast<std::int16_t>(y);
    width = static_cast<std::int16_t>(width);
    height = static_cast<std::int16_t>(height);
    sx = static_cast<std::int16_t>(sx);
    sy = static_cast<std::int16_t>(sy);
    const ZoomAxis ax = PlaceAxis(x, static_cast<std::int16_t>(anchorX), scaleX);
    const ZoomAxis ay = PlaceAxis(y, static_cast<std::int16_t>(anchorY), scaleY);
    const int zw = ZoomedLength(width, scaleX, ax.start, ScreenWidth);
    const int zh = ZoomedLength(height, scaleY, ay.start, ScreenHeight);

    FillSurface(work, Display.ColorKey);
    if (scaleX == 512)
        BlitFast(work, 0, 0, width, height, source, sx, sy, CopyAll);
    else
        HorizontalPass(*work, source, sx, sy, height, zw, (1u << 25) / scaleX, ax.skip);
    if (scaleY == 512) {
        BlitFast(destination, ax.start, ay.start, zw, height, work, 0, 0, flags);
    } else {
        const std::uint32_t step = (1u << 25) / scaleY;
        for (int j = 0; j < zh; ++j)
            BlitFast(destination, ax.start, ay.start + j, zw, 1, work, 0,
                     SampleOffset(step, j, ay.skip), flags);
    }
}

} // namespace vunt
