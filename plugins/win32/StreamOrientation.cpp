// Finds the EXIF block of a JPEG (APP1), PNG (eXIf), TIFF (its first directory) or WebP (EXIF
// chunk) through a COM stream and reads its Orientation tag, so that the plug-in reads one source
// for files and memory blocks alike.
#include "StreamOrientation.h"

#include "Orientation.h"

#include <cstdint>
#include <cstring>
#include <vector>

namespace vuntwic {

namespace {

// The most of an EXIF block read: the first directory, where the tag lives, comes first.
constexpr ULONG kMaxExifBytes = 65535;
// Walks over the segments or chunks before the pixels end after this many.
constexpr int kMaxSegments = 4096;
// The directory entries of a TIFF read: the tags are sorted and Orientation (274) comes early.
constexpr std::uint32_t kMaxTiffEntries = 256;

bool ReadAt(IStream* stream, std::uint64_t at, void* data, ULONG size) {
    LARGE_INTEGER to{};
    to.QuadPart = static_cast<LONGLONG>(at);
    ULONG got = 0;
    return at <= static_cast<std::uint64_t>(INT64_MAX) &&
           SUCCEEDED(stream->Seek(to, STREAM_SEEK_SET, nullptr)) &&
           SUCCEEDED(stream->Read(data, size, &got)) && got == size;
}

int OrientationOfBlock(IStream* stream, std::uint64_t at, std::uint32_t size) {
    std::vector<std::uint8_t> block(size < kMaxExifBytes ? size : kMaxExifBytes);
    if (block.empty() || !ReadAt(stream, at, block.data(), static_cast<ULONG>(block.size()))) {
        return vuntpic::kUpright;
    }
    return vuntpic::OrientationOfExif(block.data(), block.size());
}

std::uint32_t Big16(const std::uint8_t* p) {
    return std::uint32_t{p[0]} << 8 | p[1];
}
std::uint32_t Big32(const std::uint8_t* p) {
    return Big16(p) << 16 | Big16(p + 2);
}
std::uint32_t Little32(const std::uint8_t* p) {
    return std::uint32_t{p[3]} << 24 | std::uint32_t{p[2]} << 16 | std::uint32_t{p[1]} << 8 | p[0];
}

// The first APP1 "Exif" segment among the markers before the frame header, as a JPEG reader meets
// them.
int OrientationOfJpeg(IStream* stream) {
    std::uint64_t at = 2;
    std::uint8_t head[10];
    for (int i = 0; i < kMaxSegments && ReadAt(stream, at, head, 4) && head[0] == 0xFF; ++i) {
        const int marker = head[1];
        const std::uint32_t length = Big16(head + 2);
        if (length < 2 || marker == 0xDA ||
            (marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 &&
             marker != 0xCC))
            break;
        if (marker == 0xE1 && length >= 8 && ReadAt(stream, at + 4, head, 6) &&
            std::memcmp(head, "Exif\0\0", 6) == 0) {
            return OrientationOfBlock(stream, at + 4, length - 2);
        }
        at += 2 + length;
    }
    return vuntpic::kUpright;
}

// The eXIf chunk, which stands before the first IDAT.
int OrientationOfPng(IStream* stream) {
    std::uint64_t at = 8;
    std::uint8_t head[8];
    for (int i = 0; i < kMaxSegments && ReadAt(stream, at, head, 8); ++i) {
        const std::uint32_t length = Big32(head);
        if (std::memcmp(head + 4, "eXIf", 4) == 0)
            return OrientationOfBlock(stream, at + 8, length);
        if (std::memcmp(head + 4, "IDAT", 4) == 0 || std::memcmp(head + 4, "IEND", 4) == 0) break;
        at += std::uint64_t{12} + length;
    }
    return vuntpic::kUpright;
}

// The first directory of a TIFF, copied into a small TIFF block of its own (header, then the
// directory at offset 8) for OrientationOfExif; the Orientation entry holds its value inline.
int OrientationOfTiff(IStream* stream, const std::uint8_t* header) {
    const bool big = header[0] == 'M';
    const std::uint32_t directory = big ? Big32(header + 4) : Little32(header + 4);
    std::uint8_t count[2];
    if (!ReadAt(stream, directory, count, 2)) return vuntpic::kUpright;
    std::uint32_t entries = big ? Big16(count) : (std::uint32_t{count[1]} << 8 | count[0]);
    if (entries > kMaxTiffEntries) entries = kMaxTiffEntries;
    std::vector<std::uint8_t> block(8 + 2 + 12 * entries + 4, 0);
    std::memcpy(block.data(), header, 4);
    block[big ? 7 : 4] = 8;
    block[big ? 8 : 9] = static_cast<std::uint8_t>(entries >> 8);
    block[big ? 9 : 8] = static_cast<std::uint8_t>(entries & 0xFF);
    if (entries > 0 &&
        !ReadAt(stream, std::uint64_t{directory} + 2, block.data() + 10, 12 * entries)) {
        return vuntpic::kUpright;
    }
    return vuntpic::OrientationOfExif(block.data(), block.size());
}

// The EXIF chunk of a RIFF WebP file.
int OrientationOfWebp(IStream* stream) {
    std::uint64_t at = 12;
    std::uint8_t head[8];
    for (int i = 0; i < kMaxSegments && ReadAt(stream, at, head, 8); ++i) {
        const std::uint32_t size = Little32(head + 4);
        if (std::memcmp(head, "EXIF", 4) == 0) return OrientationOfBlock(stream, at + 8, size);
        at += std::uint64_t{8} + size + (size & 1);
    }
    return vuntpic::kUpright;
}

int OrientationBySignature(IStream* stream) {
    std::uint8_t head[12];
    if (!ReadAt(stream, 0, head, sizeof head)) return vuntpic::kUpright;
    static const std::uint8_t png[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    if (head[0] == 0xFF && head[1] == 0xD8 && head[2] == 0xFF) return OrientationOfJpeg(stream);
    if (std::memcmp(head, png, 8) == 0) return OrientationOfPng(stream);
    if (std::memcmp(head, "II*\0", 4) == 0 || std::memcmp(head, "MM\0*", 4) == 0) {
        return OrientationOfTiff(stream, head);
    }
    if (std::memcmp(head, "RIFF", 4) == 0 && std::memcmp(head + 8, "WEBP", 4) == 0) {
        return OrientationOfWebp(stream);
    }
    return vuntpic::kUpright;
}

} // namespace

int OrientationOfStream(IStream* stream) {
    const int orientation = OrientationBySignature(stream);
    LARGE_INTEGER start{};
    stream->Seek(start, STREAM_SEEK_SET, nullptr);
    return orientation;
}

} // namespace vuntwic
