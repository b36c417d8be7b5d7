// BMP files made in memory for the picture tests, and the colour of a pixel over black.
#include "support/TestPictures.h"

namespace vunt {

// Writes whole BMP files into a byte vector, header first and then pixels, with Put giving every
// field its little-endian order. The colour callback is asked once for each pixel, from the bottom
// row up.
void Put(std::vector<std::uint8_t>& b, std::uint32_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) b.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

std::vector<std::uint8_t> Bmp24(int w, int h,
                                const std::function<std::uint32_t(int, int)>& colour) {
    // Rounds up to a multiple of 4: w = 3 gives 9 bytes and a stride of 12.
    const int stride = (w * 3 + 3) & ~3;
    std::vector<std::uint8_t> b = {'B', 'M'};
    Put(b, 54 + stride * h, 4);
    Put(b, 0, 4);
    Put(b, 54, 4);
    for (std::uint32_t v : {40u, std::uint32_t(w), std::uint32_t(h)}) Put(b, v, 4);
    Put(b, 1, 2);
    Put(b, 24, 2);
    for (int i = 0; i < 6; ++i) Put(b, 0, 4);
    for (int y = h - 1; y >= 0; --y) {
        // The low three bytes go out as blue, green, red.
        for (int x = 0; x < w; ++x) Put(b, colour(x, y), 3);
        b.resize(b.size() + stride - w * 3, 0);
    }
    return b;
}

std::vector<std::uint8_t> BmpV5(int w, int h,
                                const std::function<std::uint32_t(int, int)>& colour) {
    const std::uint32_t offset = 14 + 124;
    std::vector<std::uint8_t> b = {'B', 'M'};
    Put(b, offset + 4 * w * h, 4);
    Put(b, 0, 4);
    Put(b, offset, 4);
    for (std::uint32_t v : {124u, std::uint32_t(w), std::uint32_t(h)}) Put(b, v, 4);
    Put(b, 1, 2);
    Put(b, 32, 2);
    Put(b, 3, 4); // BI_BITFIELDS
    Put(b, 4 * w * h, 4);
    for (int i = 0; i < 4; ++i) Put(b, 0, 4);
    for (std::uint32_t mask : {0x00FF0000u, 0x0000FF00u, 0x000000FFu, 0xFF000000u}) Put(b, mask, 4);
    Put(b, 0x73524742, 4); // sRGB
    // Zeroes the rest of the V5 header, so the pixels start exactly at the offset written above.
    b.resize(14 + 124, 0);
    for (int y = h - 1; y >= 0; --y)
        for (int x = 0; x < w; ++x) Put(b, colour(x, y), 4);
    return b;
}

std::uint32_t OverBlack(std::uint32_t argb) {
    const std::uint32_t a = argb >> 24;
    std::uint32_t rgb = 0;
    // Adding 127 rounds to nearest: 0x80FF0000 gives (255 * 128 + 127) / 255 = 128, so 0x800000.
    for (int shift = 0; shift < 24; shift += 8)
        rgb |= (((argb >> shift & 0xFF) * a + 127) / 255) << shift;
    return rgb;
}

} // namespace vunt
