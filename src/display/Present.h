// The conversion of a finished 16-bit frame to 8-bit RGB through the gamma ramp; every backend
// presents through it, so the same frame gives the same pixels everywhere.
#pragma once

#include "display/Display.h"
#include "display/Surface.h"

#include <cstdint>

namespace vunt {

// Writes frame.width x frame.height pixels as RGB (3 bytes each, rows 3 * width apart) to out.
// Each channel of b bits is widened to 8 bits as (v << (8 - b)) | (v >> (2b - 8)), then mapped
// through the ramp as ramp[level] >> 8; a null ramp maps each level to itself.
void ConvertFrameToRgb(const Surface& frame, const PixelLayout& layout, const GammaRamp* ramp,
                       std::uint8_t* out);

} // namespace vunt
