// WebP through libwebp's incremental decoder, fed a block of the file at a time, turned upright as
// its EXIF chunk says. A picture of up to kWebpWholePixels is decoded whole and sampled like every
// other; a larger lossy one without alpha is scaled by libwebp, while it decodes, straight to the
// kept size; any other larger one is refused, as libwebp would hold all of its pixels.
#include "Limits.h"
#include "Readers.h"
#include "Refusal.h"

#include "vunt/picture_plugin.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>
#include <webp/decode.h>

namespace vuntpic {

namespace {

// Whole, a picture costs 4 bytes a pixel of output (and as much again inside libwebp when it is
// lossless): 6 megapixels stay under 48 MiB.
constexpr std::int64_t kWebpWholePixels = std::int64_t{6} << 20;
constexpr std::size_t kBlock = 64 * 1024;
// libwebp's incremental decoder keeps every byte it is given until the picture is done: a file
// whose picture has not ended within this much data is refused.
constexpr std::size_t kWebpDataBytes = std::size_t{96} << 20;

// Feeds the file to the decoder; the pixels are in config.output afterwards.
int DecodeFile(std::FILE* file, WebPDecoderConfig& config) {
    WebPIDecoder* decoder = WebPIDecode(nullptr, 0, &config);
    if (decoder == nullptr) return Refuse(VUNT_PICTURE_NO_MEMORY, "no memory for libwebp");
    std::vector<std::uint8_t> block(kBlock);
    VP8StatusCode status = VP8_STATUS_SUSPENDED;
    std::size_t fed = 0;
    while (status == VP8_STATUS_SUSPENDED && fed < kWebpDataBytes) {
        const std::size_t got = std::fread(block.data(), 1, block.size(), file);
        if (got == 0) break;
        fed += got;
        status = WebPIAppend(decoder, block.data(), got);
    }
    WebPIDelete(decoder);
    if (status == VP8_STATUS_SUSPENDED && fed >= kWebpDataBytes)
        return Refuse(VUNT_PICTURE_NO_MEMORY,
                      "WebP data of more than " + Mebibytes(kWebpDataBytes) + ": over the limit");
    switch (status) {
    case VP8_STATUS_OK:
        return VUNT_PICTURE_OK;
    case VP8_STATUS_OUT_OF_MEMORY:
        return Refuse(VUNT_PICTURE_NO_MEMORY, "WebP over libwebp's memory");
    case VP8_STATUS_SUSPENDED:
        return Refuse(VUNT_PICTURE_BROKEN_DATA, "WebP data ends early");
    default:
        return Refuse(VUNT_PICTURE_BROKEN_DATA,
                      "broken WebP data (libwebp status " + std::to_string(int(status)) + ")");
    }
}

std::uint32_t Le32(const unsigned char* p) {
    return std::uint32_t{p[0]} | std::uint32_t{p[1]} << 8 | std::uint32_t{p[2]} << 16 |
           std::uint32_t{p[3]} << 24;
}

// The orientation in the file's EXIF chunk, which the container puts after the image data: the
// chunk headers are walked with seeks, and only the start of the EXIF chunk, where its first
// directory lies, is read. Leaves the file back at its start.
int OrientationOfWebpFile(std::FILE* file) {
    constexpr int kMaxChunks = 64;
    constexpr std::size_t kMaxExif = 64 * 1024;
    int orientation = kUpright;
    unsigned char header[12];
    if (std::fread(header, 1, 12, file) == 12) {
        for (int chunk = 0; chunk < kMaxChunks && std::fread(header, 1, 8, file) == 8; ++chunk) {
            const std::uint32_t size = Le32(header + 4);
            if (std::memcmp(header, "EXIF", 4) == 0) {
                std::vector<std::uint8_t> exif(std::min<std::size_t>(size, kMaxExif));
                exif.resize(std::fread(exif.data(), 1, exif.size(), file));
                orientation = OrientationOfExif(exif.data(), exif.size());
                break;
            }
            // Payloads are padded to an even size.
            const std::uint32_t skip = size + (size & 1);
            if (skip < size || skip > 0x7fffffffu ||
                std::fseek(file, static_cast<long>(skip), SEEK_CUR) != 0)
                break;
        }
    }
    std::rewind(file);
    return orientation;
}

} // namespace

int ReadWebp(std::FILE* file, SampledPicture& picture) {
    std::vector<std::uint8_t> head(kBlock);
    head.resize(std::fread(head.data(), 1, head.size(), file));
    std::rewind(file);
    WebPDecoderConfig config;
    if (!WebPInitDecoderConfig(&config))
        return Refuse(VUNT_PICTURE_INTERNAL_ERROR, "libwebp of another version");
    if (WebPGetFeatures(head.data(), head.size(), &config.input) != VP8_STATUS_OK)
        return Refuse(VUNT_PICTURE_BROKEN_DATA, "broken WebP header");
    const WebPBitstreamFeatures& features = config.input;
    if (features.has_animation)
        return Refuse(VUNT_PICTURE_BROKEN_DATA, "animated WebP: not a picture this reader takes");
    const int started = StartPicture(picture, "WebP", features.width, features.height,
                                     VUNT_PICTURE_NO_MEMORY, OrientationOfWebpFile(file));
    if (started != VUNT_PICTURE_OK) return started;
    const std::int64_t pixels = std::int64_t{features.width} * features.height;
    const bool whole = pixels <= kWebpWholePixels;
    // Scaled, the decoded picture is the kept one as it is stored.
    const bool swaps = SwapsSides(picture.Orientation());
    const int scaledWidth = swaps ? picture.KeptHeight() : picture.KeptWidth();
    const int scaledHeight = swaps ? picture.KeptWidth() : picture.KeptHeight();
    if (!whole) {
        if (features.format != 1 || features.has_alpha)
            return Refuse(VUNT_PICTURE_NO_MEMORY,
                          std::string(features.format == 1 ? "WebP with alpha" : "lossless WebP") +
                              " of " + Megapixels(static_cast<std::uint64_t>(pixels)) +
                              ": over the " + Megapixels(kWebpWholePixels) + " limit");
        config.options.use_scaling = 1;
        config.options.scaled_width = scaledWidth;
        config.options.scaled_height = scaledHeight;
    }
    config.output.colorspace = MODE_RGBA;
    int result = DecodeFile(file, config);
    if (result == VUNT_PICTURE_OK) {
        const WebPRGBABuffer& rgba = config.output.u.RGBA;
        for (int kept = 0; kept < picture.KeptHeight(); ++kept) {
            for (int column = 0; column < picture.KeptWidth(); ++column) {
                const StoredPixel at = whole ? picture.StoredPixelOfKept(kept, column)
                                             : StoredPixelOf(picture.Orientation(), scaledWidth,
                                                             scaledHeight, column, kept);
                const std::uint8_t* p =
                    rgba.rgba +
                    static_cast<std::size_t>(at.y) * static_cast<std::size_t>(rgba.stride) +
                    4 * static_cast<std::size_t>(at.x);
                picture.Put(kept, column, {p[0], p[1], p[2], p[3]});
            }
        }
    }
    WebPFreeDecBuffer(&config.output);
    return result;
}

} // namespace vuntpic
