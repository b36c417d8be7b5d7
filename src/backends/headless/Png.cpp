// PNG files through libpng: the simplified API, and row-by-row reading of pictures too big to hold.
#include "backends/headless/Png.h"

#include <png.h>

#include <csetjmp>
#include <cstdio>
#include <cstring>

namespace vunt {

namespace {

// Decodes PNG files to packed 8-bit RGB and encodes such pixels back. ReadPng opens a picture with
// libpng's simplified API and decodes it in one go when both sides fit maxSide; otherwise it frees
// that reader and ReadPngStepped opens the file again for ReadSteppedRows, which keeps a grid of
// pixels. On that second path OnPngError jumps to the setjmp in ReadSteppedRows, so a broken file
// ends as a plain false and ReadPngStepped still releases libpng's structures and the file.
extern "C" void OnPngError(png_structp png, png_const_charp) {
    png_longjmp(png, 1);
}
extern "C" void OnPngWarning(png_structp, png_const_charp) {}

// The reading transformations: 8-bit RGB, alpha composed over black.
void RequestRgb(png_structp png) {
    png_set_expand(png);
    png_set_strip_16(png);
    png_set_gray_to_rgb(png);
    png_color_16 black{};
    // The 0 says black is already in the output's RGB form and needs no expanding. Composing also
    // removes the alpha channel.
    png_set_background(png, &black, PNG_BACKGROUND_GAMMA_SCREEN, 0, 1.0);
}

// Every step-th pixel of every step-th row. libpng's errors jump back here; no object with a
// destructor is made between the setjmp and a jump (row and rgb belong to the caller).
bool ReadSteppedRows(png_structp png, png_infop info, int maxSide, std::vector<png_byte>& row,
                     int& width, int& height, std::vector<std::uint8_t>& rgb) {
    if (setjmp(png_jmpbuf(png))) return false;
    png_read_info(png, info);
    const png_uint_32 w = png_get_image_width(png, info), h = png_get_image_height(png, info);
    // An interlaced file delivers its rows over several passes, so one run of png_read_row would
    // not give finished rows.
    if (w == 0 || h == 0 || png_get_interlace_type(png, info) != PNG_INTERLACE_NONE) return false;
    RequestRgb(png);
    // Must follow the transformations and precede the channel and row-size queries, which then
    // describe the converted rows.
    png_read_update_info(png, info);
    const png_uint_32 side = static_cast<png_uint_32>(maxSide);
    // Rounded up so that neither side exceeds maxSide, which must be positive as the divisor:
    // 40000 x 10000 with 16384 gives step 3 and a result of 13334 x 3334.
    const png_uint_32 step = ((w > h ? w : h) + side - 1) / side;
    const png_byte channels = png_get_channels(png, info);
    width = static_cast<int>((w + step - 1) / step);
    height = static_cast<int>((h + step - 1) / step);
    row.resize(png_get_rowbytes(png, info));
    rgb.resize(static_cast<std::size_t>(width) * height * 3);
    for (png_uint_32 y = 0; y < h; ++y) {
        // Skipped rows are decoded too, since PNG data can only be unpacked in order; all share
        // the one row buffer.
        png_read_row(png, row.data(), nullptr);
        if (y % step != 0) continue;
        std::uint8_t* out = rgb.data() + static_cast<std::size_t>(y / step) * width * 3;
        for (png_uint_32 x = 0; x < w; x += step, out += 3)
            std::memcpy(out, row.data() + static_cast<std::size_t>(x) * channels, 3);
    }
    return true;
}

bool ReadPngStepped(const std::string& path, int maxSide, int& width, int& height,
                    std::vector<std::uint8_t>& rgb) {
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr) return false;
    png_structp png =
        png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, OnPngError, OnPngWarning);
    png_infop info = png != nullptr ? png_create_info_struct(png) : nullptr;
    std::vector<png_byte> row;
    bool ok = false;
    if (info != nullptr) {
        png_init_io(png, file);
        ok = ReadSteppedRows(png, info, maxSide, row, width, height, rgb);
    }
    png_destroy_read_struct(&png, &info, nullptr);
    std::fclose(file);
    // An error partway can leave the size and some pixels already set.
    if (!ok) {
        width = height = 0;
        rgb.clear();
    }
    return ok;
}

} // namespace

bool WritePng(const std::string& path, int width, int height, const std::uint8_t* rgb) {
    if (width < 1 || height < 1 || rgb == nullptr) return false;
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(width);
    image.height = static_cast<png_uint_32>(height);
    image.format = PNG_FORMAT_RGB;
    const int ok = png_image_write_to_file(&image, path.c_str(), 0, rgb, width * 3, nullptr);
    png_image_free(&image);
    return ok != 0;
}

bool ReadPng(const std::string& path, int& width, int& height, std::vector<std::uint8_t>& rgb,
             int maxSide) {
    width = height = 0;
    rgb.clear();
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    if (png_image_begin_read_from_file(&image, path.c_str()) == 0) return false;
    // Set after the header is read, because that call stores the file's own format here;
    // PNG_IMAGE_SIZE and the decoding both use this value.
    image.format = PNG_FORMAT_RGB;
    const auto side = static_cast<png_uint_32>(maxSide);
    if (image.width > side || image.height > side) {
        png_image_free(&image);
        return ReadPngStepped(path, maxSide, width, height, rgb);
    }
    if (image.width == 0 || image.height == 0) {
        png_image_free(&image);
        return false;
    }
    std::vector<std::uint8_t> pixels(PNG_IMAGE_SIZE(image));
    png_color black{0, 0, 0};
    if (png_image_finish_read(&image, &black, pixels.data(), 0, nullptr) == 0) {
        png_image_free(&image);
        return false;
    }
    width = static_cast<int>(image.width);
    height = static_cast<int>(image.height);
    rgb = std::move(pixels);
    return true;
}

} // namespace vunt
