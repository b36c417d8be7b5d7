// A bounded reader of Windows bitmaps (BMP files and in-memory DIBs) into 8-bit RGB pictures.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <span>
#include <vector>

namespace vunt {

// A decoded picture: 3 bytes (R, G, B) a pixel, top row first, rows width * 3 bytes apart.
// alpha holds one byte a pixel (straight, not premultiplied) in the same order when the bitmap
// carries transparency: its header declares an alpha mask (a V3, V4 or V5 header with a non-zero
// one, or BI_ALPHABITFIELDS) and not every pixel read has alpha 0 (many writers leave the fourth
// byte 0) or 255. Otherwise alpha is empty and the picture is opaque.
struct RgbPicture {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgb;
    std::vector<std::uint8_t> alpha;
};

// Largest picture the reader accepts in each direction, and in pixels when it keeps them all.
inline constexpr int kMaxBmpSide = 65535;
inline constexpr std::int64_t kMaxBmpPixels = std::int64_t{1} << 26;

// Decodes a whole BMP file (file header, info header, palette or masks, bits). Every size, offset
// and count is checked against the bytes given; false (and out empty) for anything it cannot read.
bool DecodeBmp(std::span<const std::uint8_t> file, RgbPicture& out);

// Decodes a DIB held as a BITMAPINFO (header, then masks or colour table) and separate bits.
bool DecodeDib(std::span<const std::uint8_t> info, std::span<const std::uint8_t> bits,
               RgbPicture& out);
// The same, straight into a width x height picture by the nearest-pixel rule of DecodeBmpSampled.
bool DecodeDibSampled(std::span<const std::uint8_t> info, std::span<const std::uint8_t> bits,
                      int width, int height, RgbPicture& out);

// Decodes a BMP file straight into a width x height picture by the nearest-pixel rule (output
// pixel (i, j) is source pixel (i * w / width, j * h / height)), reading only the rows it keeps
// (all of an RLE file, a window at a time): memory is bounded by the output, not the file.
bool DecodeBmpSampled(std::FILE* file, int width, int height, RgbPicture& out);

} // namespace vunt
