// Stretch copies of RGB pictures into 16-bit surfaces, and the desktop snapshot bitmap.
#include "display/Stretch.h"

#include "display/Display.h"
#include "display/Present.h"

#include <algorithm>
#include <cstddef>
#include <vector>

namespace vunt {

namespace {

// The source span [begin, end) behind destination index i of an axis: one pixel (nearest) unless
// the AND mode shrinks, when it is every source pixel that maps to i.
struct Span {
    int begin, end;
};

// Each span's next is the following span's begin, so combined spans cover the source without gap
// or overlap: 5 pixels onto 2 give [0, 2) and [2, 5). Enlarging repeats pixels instead: 2 onto 4
// begin at 0, 0, 1, 1.
std::vector<Span> AxisSpans(int sourceLength, int destLength, StretchMode mode) {
    std::vector<Span> spans(static_cast<std::size_t>(destLength));
    // An axis that doesn't shrink must take the one-pixel form even in AND mode: when enlarging,
    // begin and next can be equal, and an empty span would leave the pixel white.
    const bool combine = mode == StretchMode::AndCombine && sourceLength > destLength;
    for (int i = 0; i < destLength; ++i) {
        // The product is taken in 64 bits so that large lengths can't overflow before the
        // division.
        const auto begin = static_cast<int>(std::int64_t{i} * sourceLength / destLength);
        const auto next = static_cast<int>(std::int64_t{i + 1} * sourceLength / destLength);
        spans[static_cast<std::size_t>(i)] = {begin, combine ? next : begin + 1};
    }
    return spans;
}

std::uint32_t RgbAt(const std::uint8_t* rgb, int strideBytes, int x, int y) {
    const std::uint8_t* p = rgb + static_cast<std::ptrdiff_t>(y) * strideBytes + 3 * x;
    return (std::uint32_t{p[0]} << 16) | (std::uint32_t{p[1]} << 8) | p[2];
}

// Calls put(x, y, rgb) for every destination pixel with the combined colour of its source span.
template <typename Put>
void Stretch(const std::uint8_t* rgb, int width, int height, int strideBytes, int destWidth,
             int destHeight, StretchMode mode, Put put) {
    if (rgb == nullptr || width < 1 || height < 1 || destWidth < 1 || destHeight < 1) return;
    // The axes are decided separately, so a picture shrunk only in width combines columns but
    // still takes a single row for each y.
    const std::vector<Span> columns = AxisSpans(width, destWidth, mode);
    const std::vector<Span> rows = AxisSpans(height, destHeight, mode);
    for (int y = 0; y < destHeight; ++y) {
        const Span r = rows[static_cast<std::size_t>(y)];
        for (int x = 0; x < destWidth; ++x) {
            const Span c = columns[static_cast<std::size_t>(x)];
            // White has every bit set, so it is the neutral start for AND: a span of one pixel
            // comes out unchanged, and a black pixel anywhere in a span turns the result black.
            std::uint32_t color = 0xFFFFFF;
            for (int sy = r.begin; sy < r.end; ++sy)
                for (int sx = c.begin; sx < c.end; ++sx) color &= RgbAt(rgb, strideBytes, sx, sy);
            put(x, y, color);
        }
    }
}

std::uint16_t DisplayPixel(std::uint32_t rgb) {
    const Rgb c = ReduceColor(static_cast<std::uint8_t>(rgb >> 16),
                              static_cast<std::uint8_t>(rgb >> 8), static_cast<std::uint8_t>(rgb));
    return PackColor(c.r, c.g, c.b);
}

std::uint16_t Pixel555(std::uint32_t rgb) {
    // Keeps the top five bits of each channel, with bit 15 left 0: 0xFF8040 gives 31, 16 and 8,
    // packed as 0x7E08.
    return static_cast<std::uint16_t>(((rgb >> 19 & 31) << 10) | ((rgb >> 11 & 31) << 5) |
                                      (rgb >> 3 & 31));
}

std::uint8_t Widen5(unsigned v) {
    // Repeating the top bits at the bottom makes 31 reach 255 rather than 248; 16 becomes 132.
    return static_cast<std::uint8_t>((v << 3) | (v >> 2));
}

} // namespace

void StretchRgb(Surface* destination, const std::uint8_t* rgb, int width, int height,
                int strideBytes, StretchMode mode) {
    if (destination == nullptr) return;
    Stretch(rgb, width, height, strideBytes, destination->width, destination->height, mode,
            [&](int x, int y, std::uint32_t c) { destination->At(x, y) = DisplayPixel(c); });
}

SnapshotDib CreateSnapshotDib(int width, int height, int bitsPerPixel) {
    // Only 16-bit bitmaps are kept in software; any other depth fails like a refused DIB section.
    if (width < 1 || height < 1 || width > 8192 || height > 8192 || bitsPerPixel != 16) return {};
    SnapshotDib dib;
    dib.width = width;
    dib.height = height;
    dib.bitsPerPixel = bitsPerPixel;
    // Five pixels take 10 bytes, rounded up to 12. The stride is thus always even, and halving it
    // gives whole pixels.
    dib.stride = ((bitsPerPixel / 8) * width + 3) / 4 * 4;
    dib.pixels.assign(static_cast<std::size_t>(dib.stride / 2) * height, 0);
    return dib;
}

// Only the part of the desktop that the 4:3 show covers is kept, the centre of a wide or tall one
// inside the bars, so that the opening starts from what that part of the screen held instead of
// the whole desktop squeezed.
void StretchDesktopIntoSnapshot(SnapshotDib& dib, const std::uint8_t* rgb, int width, int height,
                                int strideBytes) {
    if (dib.pixels.empty()) return;
    const FramePart shown = FitFrameOnOutput(width, height, 320, 240);
    if (shown.w <= 0 || shown.h <= 0) return;
    const std::uint8_t* first =
        rgb + static_cast<std::ptrdiff_t>(shown.y) * strideBytes + std::ptrdiff_t{shown.x} * 3;
    const int rowPixels = dib.stride / 2;
    Stretch(first, shown.w, shown.h, strideBytes, dib.width, dib.height, StretchMode::AndCombine,
            [&](int x, int y, std::uint32_t c) {
                dib.pixels[static_cast<std::size_t>(y) * rowPixels + x] = Pixel555(c);
            });
}

void CopySnapshotToSurface(const SnapshotDib& dib, Surface* destination) {
    if (destination == nullptr || dib.pixels.empty()) return;
    const int rowPixels = dib.stride / 2;
    // Only the overlap of the two sizes is copied; surface pixels beyond the snapshot keep their
    // content.
    const int w = std::min(dib.width, destination->width);
    const int h = std::min(dib.height, destination->height);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const unsigned p = dib.pixels[static_cast<std::size_t>(y) * rowPixels + x];
            // ReduceColor is given 8-bit channels, as in DisplayPixel, so the 5-bit values are
            // widened first.
            const Rgb c = ReduceColor(Widen5(p >> 10 & 31), Widen5(p >> 5 & 31), Widen5(p & 31));
            destination->At(x, y) = PackColor(c.r, c.g, c.b);
        }
    }
}

} // namespace vunt
