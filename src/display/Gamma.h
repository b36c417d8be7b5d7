// Whole-screen fades, flashes and colour noise on the gamma ramp, and the random-dot mosaic.
#pragma once

#include "display/Surface.h"

#include <cstdint>

namespace vunt {

// Each changes Display.WorkingGammaRamp and hands it to the display (when it has a ramp).
void GammaGreenBoost(std::uint16_t step);
void GammaDarken(std::uint16_t step);
void GammaRestoreStep(std::uint16_t step);
void GammaNoise(std::uint32_t mask);

// Sprinkles dots of colour over destination through the 32 x 24 NoiseTileSurface; a pixel is set
// with a chance of about 2 / divisor. Draws exactly 768 NextRandom values.
void NoiseMosaic(Surface* destination, int divisor, std::uint16_t color);

} // namespace vunt
