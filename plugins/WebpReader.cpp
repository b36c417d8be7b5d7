// WebP through libwebp's incremental decoder, fed a block of the file at a time. A picture of up
// to kWebpWholePixels is decoded whole and sampled like every other; a larger lossy one without
// alpha is scaled by libwebp, while it decodes, straight to the kept size; any other larger one
// is refused, as libwebp would hold all of its pixels.
#include "Readers.h"

#include "vunt/picture_plugin.h"

#include <vector>
#include <webp/decode.h>

namespace vuntpic {

namespace {

// Whole, a picture costs 4 bytes a pixel of output (and as much again inside libwebp when it is
// lossless): 6 megapixels stay under 48 MiB.
constexpr std::int64_t kWebpWholePixels = std::int64_t{6} << 20;
constexpr std::size_t kBlock = 64 * 1024;

// Feeds the file to the decoder; the pixels are in config.output afterwards.
int DecodeFile(std::FILE* file, WebPDecoderConfig& config) {
    WebPIDecoder* decoder = WebPIDecode(nullptr, 0, &config);
    if (decoder == nullptr) return VUNT_PICTURE_NO_MEMORY;
    std::vector<std::uint8_t> block(kBlock);
    VP8StatusCode status = VP8_STATUS_SUSPENDED;
    while (status == VP8_STATUS_SUSPENDED) {
        const std::size_t got = std::fread(block.data(), 1, block.size(), file);
        if (got == 0) break;
        status = WebPIAppend(decoder, block.data(), got);
    }
    WebPIDelete(decoder);
    if (status == VP8_STATUS_OUT_OF_MEMORY) return VUNT_PICTURE_NO_MEMORY;
    return status == VP8_STATUS_OK ? VUNT_PICTURE_OK : VUNT_PICTURE_BROKEN_DATA;
}

} // namespace

int ReadWebp(std::FILE* file, SampledPicture& picture) {
    std::vector<std::uint8_t> head(kBlock);
    head.resize(std::fread(head.data(), 1, head.size(), file));
    std::rewind(file);
    WebPDecoderConfig config;
    if (!WebPInitDecoderConfig(&config) ||
        WebPGetFeatures(head.data(), head.size(), &config.input) != VP8_STATUS_OK ||
        config.input.has_animation)
        return VUNT_PICTURE_BROKEN_DATA;
    const WebPBitstreamFeatures& features = config.input;
    if (!picture.Start(features.width, features.height)) return VUNT_PICTURE_NO_MEMORY;
    const bool whole = std::int64_t{features.width} * features.height <= kWebpWholePixels;
    if (!whole) {
        if (features.format != 1 || features.has_alpha) return VUNT_PICTURE_NO_MEMORY;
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
