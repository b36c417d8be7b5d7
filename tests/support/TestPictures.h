// Small BMP files made in memory for the picture tests, and the colour of a pixel over black.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

namespace vunt {

// Appends the low `bytes` bytes of v, least significant first.
void Put(std::vector<std::uint8_t>& b, std::uint32_t v, int bytes);
// A bottom-up 24-bit BMP whose pixel (x, y) is colour(x, y) as 0xRRGGBB, rows padded to 4 bytes.
std::vector<std::uint8_t> Bmp24(int w, int h, const std::function<std::uint32_t(int, int)>& colour);
// A bottom-up 32-bit BMP with a V5 header and bit fields (alpha mask 0xFF000000) whose pixel
// (x, y) is colour(x, y) as 0xAARRGGBB.
std::vector<std::uint8_t> BmpV5(int w, int h, const std::function<std::uint32_t(int, int)>& colour);
// The colour 0xAARRGGBB composited over black, as 0xRRGGBB: each channel c * a / 255, rounded.
std::uint32_t OverBlack(std::uint32_t argb);

} // namespace vunt
