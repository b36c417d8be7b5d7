// The frames the picture tests compare: a reference picture stretched as the saver stretches a
// plug-in's picture, and how far two frames differ.
#pragma once

#include "display/Surface.h"

#include <cstdint>
#include <vector>

namespace vunt {

// A w x h frame of an RGB picture (3 bytes a pixel, rows width * 3 apart, top row first),
// stretched as the saver stretches a plug-in's picture.
SurfaceSlot StretchedFrame(const std::uint8_t* rgb, int width, int height, int w, int h);
// The same of an RGBA picture whose pixels under alpha 128 are the plug-in's magenta key.
SurfaceSlot StretchedRgbaFrame(const std::vector<std::uint8_t>& rgba, int width, int height, int w,
                               int h);
// The pixels that differ between two frames of one size.
int Differing(const Surface& a, const Surface& b);
// The mean difference of two frames of one size, per channel, in the display's 5- and 6-bit
// levels.
double MeanDifference(const Surface& a, const Surface& b);

} // namespace vunt
