// Small BMP files made in memory for the picture tests.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

namespace vunt {

// Appends the low `bytes` bytes of v, least significant first.
void Put(std::vector<std::uint8_t>& b, std::uint32_t v, int bytes);
// A bottom-up 24-bit BMP whose pixel (x, y) is colour(x, y) as 0xRRGGBB, rows padded to 4 bytes.
std::vector<std::uint8_t> Bmp24(int w, int h, const std::function<std::uint32_t(int, int)>& colour);

} // namespace vunt
