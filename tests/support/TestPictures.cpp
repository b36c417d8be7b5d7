// BMP files made in memory for the picture tests.
#include "support/TestPictures.h"

namespace vunt {

void Put(std::vector<std::uint8_t>& b, std::uint32_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) b.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

std::vector<std::uint8_t> Bmp24(int w, int h,
                                const std::function<std::uint32_t(int, int)>& colour) {
    // Rounds the row up to a multiple of 4: 7 pixels take 21 bytes, stored as 24.
    const int stride = (w * 3 + 3) & ~3;
    std::vector<std::uint8_t> b = {'B', 'M'};
    // 54 is the 14-byte file header plus the 40-byte info header; the pixels start right after
    // them.
    Put(b, 54 + stride * h, 4);
    Put(b, 0, 4);
    Put(b, 54, 4);
    for (std::uint32_t v : {40u, std::uint32_t(w), std::uint32_t(h)}) Put(b, v, 4);
    Put(b, 1, 2);
    Put(b, 24, 2);
    for (int i = 0; i < 6; ++i) Put(b, 0, 4);
    for (int y = h - 1; y >= 0; --y) {
        // Low byte first turns 0xRRGGBB into the blue, green, red order of a BMP.
        for (int x = 0; x < w; ++x) Put(b, colour(x, y), 3);
        b.resize(b.size() + stride - w * 3, 0);
    }
    return b;
}

} // namespace vunt
