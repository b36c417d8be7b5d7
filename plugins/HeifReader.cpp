// HEIF pictures (HEIC, AVIF and the other brands libheif decodes) through libheif: the primary
// image with its rotation, mirroring and crop, decoded whole within a pixel budget and sampled.
#include "HeifBoxes.h"
#include "Readers.h"
#include "Refusal.h"

#include "vunt/picture_plugin.h"

#include <libheif/heif.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace vuntpic {

namespace {

// Decoded whole, a picture costs its coded planes inside the decoder, libheif's copy of them and
// the interleaved result (and a canvas more when a grid crops it): measured at worst, 10 bytes a
// pixel at 8 bits, 14 with alpha, 18 at 10 or 12 bits, 26 with both. 200 MiB of them keep the
// helper's peak under 256 MiB.
constexpr std::int64_t kHeifBudget = std::int64_t{200} << 20;
// The widest or tallest image libheif reads at all (tiles, thumbnails and alpha planes too).
constexpr int kHeifMaxSide = 1 << 15;
// The ftyp box read for its brands.
constexpr std::size_t kHeadBytes = 256;

// Brands are exactly four characters and are compared without a terminator, because those in the
// file have none.
constexpr const char* kBrands[] = {"heic", "heix", "hevc", "hevx", "heim", "heis", "hevm",
                                   "hevs", "mif1", "mif2", "msf1", "avif", "avis", "avio"};

bool IsHeifBrand(const unsigned char* brand) {
    for (const char* known : kBrands)
        if (std::memcmp(brand, known, 4) == 0) return true;
    return false;
}

std::uint32_t BigEndian32(const unsigned char* p) {
    return std::uint32_t{p[0]} << 24 | std::uint32_t{p[1]} << 16 | std::uint32_t{p[2]} << 8 | p[3];
}

// What libheif hands back to the callbacks as their source pointer. The file is borrowed, and size
// has to be set before libheif reads, as WaitForSize relies on it.
struct FileSource {
    std::FILE* file;
    std::int64_t size;
};

int64_t Position(void* source) {
    return std::ftell(static_cast<FileSource*>(source)->file);
}

// libheif expects 0 for success, so a short read has to give a nonzero value.
int Read(void* data, size_t size, void* source) {
    return std::fread(data, 1, size, static_cast<FileSource*>(source)->file) == size ? 0 : 1;
}

int Seek(int64_t position, void* source) {
    return std::fseek(static_cast<FileSource*>(source)->file, static_cast<long>(position),
                      SEEK_SET);
}

// The file is already complete, so there is nothing to wait for: a target up to and including the
// size is reached, and one beyond it never will be.
heif_reader_grow_status WaitForSize(int64_t target, void* source) {
    return target <= static_cast<FileSource*>(source)->size
               ? heif_reader_grow_status_size_reached
               : heif_reader_grow_status_size_beyond_eof;
}

// The leading 1 is the version of libheif's reader interface; the callbacks follow in the order in
// which the struct declares them.
constexpr heif_reader kFileReader = {1, Position, Read, Seek, WaitForSize};

// The deleters let the early returns in ReadHeif release what libheif allocated; unique_ptr does
// not call them for a null pointer.
struct ContextFree {
    void operator()(heif_context* c) const { heif_context_free(c); }
};
struct HandleFree {
    void operator()(heif_image_handle* h) const { heif_image_handle_release(h); }
};
struct ImageFree {
    void operator()(heif_image* i) const { heif_image_release(i); }
};
struct OptionsFree {
    void operator()(heif_decoding_options* o) const { heif_decoding_options_free(o); }
};

// Turns a libheif error into a refusal. Memory is tested first, so an exceeded security limit is
// reported as a lack of memory even when the main code names another kind of error.
int Refused(const heif_error& error, const char* what) {
    const bool memory = error.code == heif_error_Memory_allocation_error ||
                        error.subcode == heif_suberror_Security_limit_exceeded;
    const bool unsupported = error.code == heif_error_Unsupported_feature ||
                             error.code == heif_error_Unsupported_filetype;
    const int code = memory        ? VUNT_PICTURE_NO_MEMORY
                     : unsupported ? VUNT_PICTURE_UNKNOWN_FORMAT
                                   : VUNT_PICTURE_BROKEN_DATA;
    return Refuse(code, std::string("HEIF ") + what + ": " +
                            (error.message != nullptr ? error.message : "unknown error"));
}

std::string Megapixels(std::int64_t pixels) {
    // The comparison adds 1 from half a megapixel up: 12500000 gives "13 MP" and 12499999 gives
    // "12 MP".
    return std::to_string(pixels / 1000000 + (pixels % 1000000 >= 500000)) + " MP";
}

// Hands the kept rows of the decoded image to the picture, as RGBA.
int Sample(const heif_image* image, bool alpha, SampledPicture& picture) {
    int stride = 0;
    // The plane belongs to the image, so the image has to stay alive until the last row is handed
    // over.
    const std::uint8_t* pixels =
        heif_image_get_plane_readonly(image, heif_channel_interleaved, &stride);
    if (pixels == nullptr) return Refuse(VUNT_PICTURE_BROKEN_DATA, "HEIF without pixels");
    const std::size_t width = static_cast<std::size_t>(picture.SourceWidth());
    // Filled with 255 once and reused for each row: the copy below overwrites three bytes of every
    // four, so alpha stays opaque. With alpha the decoded rows are RGBA already and the buffer
    // stays empty.
    std::vector<std::uint8_t> rgba(alpha ? 0 : width * 4, 255);
    for (int kept = 0; kept < picture.KeptHeight(); ++kept) {
        // Rows are stride bytes apart, which can be more than the width needs; the cast to size_t
        // keeps the product from overflowing an int in a large picture.
        const std::uint8_t* row =
            pixels + static_cast<std::size_t>(picture.SourceRow(kept)) * std::size_t(stride);
        if (!alpha) {
            for (std::size_t x = 0; x < width; ++x) std::memcpy(&rgba[4 * x], row + 3 * x, 3);
            row = rgba.data();
        }
        picture.PutRgbaRow(kept, row);
    }
    return VUNT_PICTURE_OK;
}

} // namespace

// Looks at the start of the file and rewinds it, so that a reader can begin from the first byte
// whatever the answer.
bool IsHeif(std::FILE* file) {
    unsigned char head[kHeadBytes] = {};
    const std::size_t got = std::fread(head, 1, sizeof head, file);
    std::rewind(file);
    // 16 bytes cover the box size, "ftyp", the major brand and the minor version.
    if (got < 16 || std::memcmp(head + 4, "ftyp", 4) != 0) return false;
    // The stated box size is cut to the bytes read, so the loop stays within head. A box of 24
    // bytes has compatible brands at 16 and 20; the minor version at 12 is not a brand and is
    // passed over.
    const std::size_t box = std::min<std::size_t>(BigEndian32(head), got);
    if (IsHeifBrand(head + 8)) return true;
    for (std::size_t at = 16; at + 4 <= box; at += 4)
        if (IsHeifBrand(head + at)) return true;
    return false;
}

// The checks go from cheap to costly: the declared sizes are tested before libheif opens the file,
// and the pixel limits before it decodes. Locals are destroyed in reverse order, so the image and
// the handle are released before the context, and source outlives them all.
int ReadHeif(std::FILE* file, SampledPicture& picture) {
    FileSource source{file, 0};
    if (std::fseek(file, 0, SEEK_END) != 0 || (source.size = std::ftell(file)) < 0 ||
        std::fseek(file, 0, SEEK_SET) != 0)
        return Refuse(VUNT_PICTURE_READ_ERROR, "HEIF file that cannot be read");
    std::unique_ptr<heif_context, ContextFree> context(heif_context_alloc());
    if (context == nullptr) return Refuse(VUNT_PICTURE_NO_MEMORY, "no memory for a HEIF reader");
    // Set before the file is read, so that the limit already holds while libheif parses it.
    heif_context_set_maximum_image_size_limit(context.get(), kHeifMaxSide);
    // One tile at a time: each decoding thread holds a decoder's frames.
    heif_context_set_max_decoding_threads(context.get(), 0);
    std::int64_t largestItem = 0, largestCanvas = 0;
    if (!LargestHeifImages(file, largestItem, largestCanvas))
        return Refuse(VUNT_PICTURE_BROKEN_DATA, "HEIF whose item boxes cannot be read");
    heif_error error = heif_context_read_from_reader(context.get(), &kFileReader, &source, nullptr);
    if (error.code != heif_error_Ok) return Refused(error, "file that libheif cannot read");
    heif_image_handle* primary = nullptr;
    error = heif_context_get_primary_image_handle(context.get(), &primary);
    // Ownership is taken before the error is tested, so a handle is released on either path.
    std::unique_ptr<heif_image_handle, HandleFree> handle(primary);
    if (error.code != heif_error_Ok) return Refused(error, "without a primary image");
    // The size after the picture's rotation and crop.
    const std::int64_t width = heif_image_handle_get_width(primary);
    const std::int64_t height = heif_image_handle_get_height(primary);
    const bool alpha = heif_image_handle_has_alpha_channel(primary) != 0;
    const bool deep = heif_image_handle_get_luma_bits_per_pixel(primary) > 8 ||
                      heif_image_handle_get_chroma_bits_per_pixel(primary) > 8;
    // In pixels the limits are 20971520 for plain 8-bit pictures, 14979657 with alpha, 11650844
    // for deep colour and 8065969 for both.
    const std::int64_t limit = kHeifBudget / (deep ? (alpha ? 26 : 18) : (alpha ? 14 : 10));
    const char* kind = deep ? (alpha ? " (deep colour, with alpha)" : " (deep colour)")
                            : (alpha ? " (with alpha)" : "");
    // Both sides come from int values, so their 64-bit product cannot overflow.
    if (width * height > limit)
        return Refuse(VUNT_PICTURE_NO_MEMORY, "HEIF of " + Megapixels(width * height) + kind +
                                                  ": over the " + Megapixels(limit) + " limit");
    // Tiles, alpha planes and the canvases libheif builds the picture on cost as much.
    const std::int64_t inside = std::max(largestItem, largestCanvas);
    // The primary image can be small and still be cut from a far larger canvas, so its own size
    // passing the test above is not enough. The primary's depth and alpha set the limit here too.
    if (inside > limit)
        return Refuse(VUNT_PICTURE_NO_MEMORY, "HEIF with an image of " + Megapixels(inside) +
                                                  " inside" + kind + ": over the " +
                                                  Megapixels(limit) + " limit");
    std::unique_ptr<heif_decoding_options, OptionsFree> options(heif_decoding_options_alloc());
    if (options == nullptr) return Refuse(VUNT_PICTURE_NO_MEMORY, "no memory for a HEIF reader");
    // Sample copies one byte for each channel, so deep colour has to arrive as 8-bit samples.
    options->convert_hdr_to_8bit = 1;
    heif_image* decoded = nullptr;
    // The layout has to match the alpha flag passed to Sample, which reads 4 bytes a pixel with
    // alpha and 3 without.
    error = heif_decode_image(primary, &decoded, heif_colorspace_RGB,
                              alpha ? heif_chroma_interleaved_RGBA : heif_chroma_interleaved_RGB,
                              options.get());
    std::unique_ptr<heif_image, ImageFree> image(decoded);
    if (error.code != heif_error_Ok) return Refused(error, "image that cannot be decoded");
    // The picture is started with the size of the decoded image and not the one the handle stated,
    // as the rows Sample reads are those of this image.
    const int decodedWidth = heif_image_get_width(decoded, heif_channel_interleaved);
    const int decodedHeight = heif_image_get_height(decoded, heif_channel_interleaved);
    if (!picture.Start(decodedWidth, decodedHeight))
        return Refuse(VUNT_PICTURE_NO_MEMORY, "HEIF of " + std::to_string(decodedWidth) + " x " +
                                                  std::to_string(decodedHeight) +
                                                  " pixels: no room for its kept pixels");
    return Sample(decoded, alpha, picture);
}

} // namespace vuntpic
