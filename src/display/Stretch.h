// Stretch copies of 8-bit RGB pictures into 16-bit surfaces, and the desktop snapshot record.
#pragma once

#include "display/Surface.h"

#include <cstdint>
#include <vector>

namespace vunt {

// ColorOnColor keeps one source pixel for each destination pixel (nearest); AndCombine is the
// platform's default mode, which combines the colours of the dropped pixels by AND.
enum class StretchMode { ColorOnColor, AndCombine };

// Stretches an RGB picture (3 bytes a pixel, rows strideBytes apart, top row first) over the
// whole destination, converting each pixel with ReduceColor and PackColor.
void StretchRgb(Surface* destination, const std::uint8_t* rgb, int width, int height,
                int strideBytes, StretchMode mode);

// The desktop snapshot: a 16-bit top-down bitmap (5-5-5 pixels, as a 16-bit DIB holds them).
struct SnapshotDib {
    int width = 0, height = 0, stride = 0, bitsPerPixel = 0;
    std::vector<std::uint16_t> pixels; // empty when creation failed
};
// Rows are stride bytes apart: (bitsPerPixel / 8) * width rounded up to a multiple of 4. Only 16
// bits per pixel are kept in software; another depth, or a size outside 1-8192, gives the
// all-empty record, which the copies below leave alone.
SnapshotDib CreateSnapshotDib(int width, int height, int bitsPerPixel);
// Stretches the part of the desktop (RGB) that the 4:3 show covers, its centre on a wide or tall
// desktop, into the snapshot with the default (AND) mode.
void StretchDesktopIntoSnapshot(SnapshotDib& dib, const std::uint8_t* rgb, int width, int height,
                                int strideBytes);
// Copies the snapshot unscaled into the surface at (0, 0), converting to the display's pixels.
void CopySnapshotToSurface(const SnapshotDib& dib, Surface* destination);

} // namespace vunt
