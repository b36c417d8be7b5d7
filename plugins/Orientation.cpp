// Reading the EXIF Orientation tag and mapping upright pixels to stored ones.
#include "Orientation.h"

#include <cstring>
#include <vector>

namespace vuntpic {

namespace {

// Finds the orientation in two steps: OrientationOfJpegFile walks the JPEG segments to the Exif
// one, and OrientationOfExif searches the first directory of its TIFF block. Missing or malformed
// data gives kUpright and not an error. StoredPixelOf then applies the value to coordinates.
constexpr std::uint16_t kOrientationTag = 0x0112;
constexpr std::uint16_t kShortType = 3;
// The largest APP1 segment a JPEG holds (its length field is 16 bits).
constexpr std::size_t kMaxSegment = 65535;

struct TiffBlock {
    const std::uint8_t* data;
    std::size_t size;
    bool big;

    // Subtracting from size, and not adding offset and count, keeps a huge offset from wrapping
    // round. U16 and U32 do not check, so Has comes first.
    bool Has(std::size_t offset, std::size_t count) const {
        return offset <= size && count <= size - offset;
    }
    std::uint32_t U16(std::size_t offset) const {
        const std::uint8_t* p = data + offset;
        return big ? (p[0] << 8 | p[1]) : (p[1] << 8 | p[0]);
    }
    std::uint32_t U32(std::size_t offset) const {
        return big ? (U16(offset) << 16 | U16(offset + 2)) : (U16(offset + 2) << 16 | U16(offset));
    }
};

int ValidOrientation(std::uint32_t value) {
    return value >= 1 && value <= 8 ? static_cast<int>(value) : kUpright;
}

} // namespace

int OrientationOfExif(const std::uint8_t* block, std::size_t size) {
    if (block == nullptr) return kUpright;
    if (size >= 6 && std::memcmp(block, "Exif\0\0", 6) == 0) {
        block += 6;
        size -= 6;
    }
    if (size < 8) return kUpright;
    const bool little = std::memcmp(block, "II*\0", 4) == 0;
    const bool big = std::memcmp(block, "MM\0*", 4) == 0;
    if (!little && !big) return kUpright;
    const TiffBlock tiff{block, size, big};
    // Offsets count from the byte-order mark, which is why the Exif prefix was removed first.
    const std::size_t directory = tiff.U32(4);
    if (!tiff.Has(directory, 2)) return kUpright;
    const std::size_t entries = tiff.U16(directory);
    for (std::size_t i = 0; i < entries; ++i) {
        // The directory is a 2-byte count followed by 12-byte entries: tag, type, count and value.
        const std::size_t entry = directory + 2 + 12 * i;
        if (!tiff.Has(entry, 12)) break;
        if (tiff.U16(entry) != kOrientationTag) continue;
        if (tiff.U16(entry + 2) != kShortType || tiff.U32(entry + 4) < 1) return kUpright;
        // A short sits in the first two of the four value bytes in either byte order.
        return ValidOrientation(tiff.U16(entry + 8));
    }
    return kUpright;
}

int OrientationOfJpegFile(std::FILE* file) {
    int orientation = kUpright;
    unsigned char head[4];
    if (std::fread(head, 1, 2, file) == 2 && head[0] == 0xFF && head[1] == 0xD8) {
        // Markers up to the first frame or scan header: APP1 and the other segments before them.
        while (std::fread(head, 1, 4, file) == 4 && head[0] == 0xFF) {
            const int marker = head[1];
            // The length includes its own two bytes, so length - 2 bytes follow.
            const std::size_t length = static_cast<std::size_t>(head[2] << 8 | head[3]);
            if (length < 2 || marker == 0xDA ||
                (marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 &&
                 marker != 0xCC))
                break;
            if (marker == 0xE1 && length - 2 >= 6 && length <= kMaxSegment) {
                std::vector<std::uint8_t> segment(length - 2);
                if (std::fread(segment.data(), 1, segment.size(), file) != segment.size()) break;
                if (std::memcmp(segment.data(), "Exif\0\0", 6) == 0) {
                    orientation = OrientationOfExif(segment.data(), segment.size());
                    break;
                }
                // The read has already moved past this segment, so the seek below must not run.
                continue;
            }
            if (std::fseek(file, static_cast<long>(length - 2), SEEK_CUR) != 0) break;
        }
    }
    std::rewind(file);
    return orientation;
}

// Takes the stored width and height, and u, v in the upright picture. With orientation 6 and 4 x 3
// stored, upright (0, 0) is stored pixel (0, 2), the bottom left.
StoredPixel StoredPixelOf(int orientation, std::int64_t width, std::int64_t height, std::int64_t u,
                          std::int64_t v) {
    switch (orientation) {
    case 2:
        return {width - 1 - u, v};
    case 3:
        return {width - 1 - u, height - 1 - v};
    case 4:
        return {u, height - 1 - v};
    case 5:
        return {v, u};
    case 6:
        return {v, height - 1 - u};
    case 7:
        return {width - 1 - v, height - 1 - u};
    case 8:
        return {width - 1 - v, u};
    default:
        return {u, v};
    }
}

} // namespace vuntpic
