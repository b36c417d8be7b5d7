// The scaling copy about an anchor point, built from strip copies through ZoomWorkSurface.
#pragma once

#include "display/Surface.h"

#include <cstdint>

namespace vunt {

// Positions, sizes and anchors are taken as signed 16-bit values; scales in 1/512 (512 is actual
// size); flags (16 or 17) apply to the final copies onto destination.
void ZoomBlit(Surface* destination, int x, int y, int width, int height, const Surface* source,
              int sx, int sy, int anchorX, int anchorY, std::uint32_t scaleX, std::uint32_t scaleY,
              int flags);

} // namespace vunt
