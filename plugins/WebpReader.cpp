// WebP through libwebp's incremental decoder, fed a block of the file at a time. A picture of up
// to kWebpWholePixels is decoded whole and sampled like every other; a larger lossy one without
// alpha is scaled by libwebp, while it decodes, straight to the kept size; any other larger one
// is refused, as libwebp would hold all of its pixels.
#include "Limits.h"
#include "Readers.h"
#include "Refusal.h"

#include "vunt/picture_plugin.h"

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
    const int started =
        StartPicture(picture, "WebP", features.width, features.height, VUNT_PICTURE_NO_MEMORY);
    if (started != VUNT_PICTURE_OK) return started;
    const std::int64_t pixels = std::int64_t{features.width} * features.height;
    const bool whole = pixels <= kWebpWholePixels;
    if (!whole) {
        if (features.format != 1 || features.has_alpha)
            return Refuse(VUNT_PICTURE_NO_MEMORY,
                          std::string(features.format == 1 ? "WebP with alpha" : "lossless WebP") +
                              " of " + Megapixels(static_cast<std::uint64_t>(pixels)) +
                              ": over the " + Megapixels(kWebpWholePixels) + " limit");
        config.options.use_scaling = 1;
        config.options.scaled_width = picture.KeptWidth();
        config.options.scaled_height = picture.KeptHeight();
    }
    config.output.colorspace = MODE_RGBA;
    int result = DecodeFile(file, config);
    if (result == VUNT_PICTURE_OK) {
        const WebPRGBABuffer& rgba = config.output.u.RGBA;
        for (int kept = 0; kept < picture.KeptHeight(); ++kept) {
            const std::uint8_t* row =
                rgba.rgba + static_cast<std::size_t>(whole ? picture.SourceRow(kept) : kept) *
                                static_cast<std::size_t>(rgba.stride);
            for (int column = 0; column < picture.KeptWidth(); ++column) {
                const std::uint8_t* p =
                    row +
                    4 * static_cast<std::size_t>(whole ? picture.SourceColumn(column) : column);
                picture.Put(kept, column, {p[0], p[1], p[2], p[3]});
            }
        }
    }
    WebPFreeDecBuffer(&config.output);
    return result;
}

} // namespace vuntpic
