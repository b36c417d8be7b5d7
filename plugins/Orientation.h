// The orientation a picture carries (the EXIF Orientation tag, 1 to 8): where to find it in a
// file's metadata, and which stored pixel each upright pixel is.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>

namespace vuntpic {

// 1 upright, 2 mirrored left-right, 3 turned half round, 4 mirrored top-bottom, 5 mirrored along
// the main diagonal, 6 stored turned a quarter anticlockwise (shown turned clockwise), 7 mirrored
// along the other diagonal, 8 stored turned a quarter clockwise. Anything else counts as 1.
enum Orientation : int { kUpright = 1 };

// The orientation in a TIFF-structured block ("II*\0" or "MM\0*" first), as EXIF, PNG's eXIf
// chunk and WebP's EXIF chunk hold it; a leading "Exif\0\0" is passed over. 1 when the block has
// no valid Orientation entry in its first directory; every offset is checked against the block.
int OrientationOfExif(const std::uint8_t* block, std::size_t size);

// The orientation of a JPEG file, from its first APP1 "Exif" segment before the frame's pixels;
// reads from the file's current position and leaves it back at the start. 1 without one.
int OrientationOfJpegFile(std::FILE* file);

// True for 5 to 8: the upright picture is the stored one with width and height exchanged.
inline bool SwapsSides(int orientation) {
    return orientation >= 5 && orientation <= 8;
}

// The stored pixel (x, y) of a W x H stored picture that upright pixel (u, v) shows.
struct StoredPixel {
    std::int64_t x, y;
};
StoredPixel StoredPixelOf(int orientation, std::int64_t width, std::int64_t height, std::int64_t u,
                          std::int64_t v);

} // namespace vuntpic
