// Writes a photo-like JPEG or BMP of any size for tests and benchmarks, one row at a time.
//
//   make-test-photo OUT.jpg|OUT.bmp WIDTH HEIGHT [SEED [QUALITY]]
//
// The picture: colour gradients across the frame, a soft sine texture and fine noise, so that it
// compresses and decodes like a photograph. The same arguments always give the same picture, in
// either format (a 24-bit bottom-up BMP, or a JPEG of the quality, 90 by default).
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <jpeglib.h>
#include <vector>

namespace {

std::uint32_t Next(std::uint32_t& seed) {
    seed = seed * 214013u + 2531011u;
    return (seed >> 16) & 0x7FFF;
}

// The colours of a picture: three phases drawn from the seed, so that seeds differ at a glance.
struct Palette {
    double red, green, blue;
};

Palette PaletteOf(std::uint32_t seed) {
    std::uint32_t s = seed;
    return {Next(s) / 5215.0, Next(s) / 5215.0, Next(s) / 5215.0};
}

void FillRow(std::vector<JSAMPLE>& row, int width, int height, int y, const Palette& palette,
             std::uint32_t& seed) {
    for (int x = 0; x < width; ++x) {
        const double u = static_cast<double>(x) / width, v = static_cast<double>(y) / height;
        const double texture = 24 * std::sin(x * 0.013 + y * 0.007) * std::cos(y * 0.011);
        const int noise = static_cast<int>(Next(seed) % 17) - 8;
        const double c[3] = {128 + 100 * std::sin(3 * u + 2 * v + palette.red) + texture,
                             128 + 100 * std::sin(2 * u - 3 * v + palette.green) - texture,
                             128 + 100 * std::sin(4 * v - u + palette.blue)};
        for (int k = 0; k < 3; ++k) {
            row[static_cast<std::size_t>(3 * x + k)] =
                static_cast<JSAMPLE>(std::clamp(static_cast<int>(c[k]) + noise, 0, 255));
        }
    }
}

void Put32(std::FILE* out, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) std::fputc(static_cast<int>((v >> (8 * i)) & 0xFF), out);
}

void Put16(std::FILE* out, std::uint32_t v) {
    std::fputc(static_cast<int>(v & 0xFF), out);
    std::fputc(static_cast<int>((v >> 8) & 0xFF), out);
}

// A 24-bit BMP: the rows are made top first and stored bottom-up, each at its own offset.
int WriteBmp(std::FILE* out, int width, int height, std::uint32_t seed) {
    const Palette palette = PaletteOf(seed);
    const std::uint64_t stride = (static_cast<std::uint64_t>(width) * 3 + 3) & ~std::uint64_t{3};
    const std::uint64_t size = 54 + stride * static_cast<std::uint64_t>(height);
    if (size > 0xFFFFFFFFu) return 2;
    std::fputs("BM", out);
    Put32(out, static_cast<std::uint32_t>(size));
    Put32(out, 0);
    Put32(out, 54);
    Put32(out, 40);
    Put32(out, static_cast<std::uint32_t>(width));
    Put32(out, static_cast<std::uint32_t>(height));
    Put16(out, 1);
    Put16(out, 24);
    for (int i = 0; i < 6; ++i) Put32(out, 0);
    std::vector<JSAMPLE> row(static_cast<std::size_t>(width) * 3);
    std::vector<unsigned char> stored(static_cast<std::size_t>(stride), 0);
    for (int y = 0; y < height; ++y) {
        FillRow(row, width, height, y, palette, seed);
        for (std::size_t x = 0; x < static_cast<std::size_t>(width); ++x)
            for (std::size_t k = 0; k < 3; ++k) stored[3 * x + k] = row[3 * x + 2 - k];
        std::fseek(out, static_cast<long>(54 + stride * static_cast<std::uint64_t>(height - 1 - y)),
                   SEEK_SET);
        std::fwrite(stored.data(), 1, stored.size(), out);
    }
    return 0;
}

bool EndsWith(const char* text, const char* tail) {
    const std::size_t n = std::strlen(text), t = std::strlen(tail);
    return n >= t && std::strcmp(text + n - t, tail) == 0;
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 4) {
        std::fprintf(stderr,
                     "usage: make-test-photo OUT.jpg|OUT.bmp WIDTH HEIGHT [SEED [QUALITY]]\n");
        return 2;
    }
    const int width = std::atoi(argv[2]), height = std::atoi(argv[3]);
    std::uint32_t seed = argc > 4 ? static_cast<std::uint32_t>(std::atoi(argv[4])) : 1;
    const int quality = argc > 5 ? std::atoi(argv[5]) : 90;
    if (width < 1 || height < 1 || width > 65500 || height > 65500) return 2;
    std::FILE* out = std::fopen(argv[1], "wb");
    if (out == nullptr) return 1;
    if (EndsWith(argv[1], ".bmp")) {
        const int result = WriteBmp(out, width, height, seed);
        return std::fclose(out) == 0 ? result : 1;
    }
    jpeg_compress_struct cinfo;
    jpeg_error_mgr error;
    cinfo.err = jpeg_std_error(&error);
    jpeg_create_compress(&cinfo);
    jpeg_stdio_dest(&cinfo, out);
    cinfo.image_width = static_cast<JDIMENSION>(width);
    cinfo.image_height = static_cast<JDIMENSION>(height);
    cinfo.input_components = 3;
    cinfo.in_color_space = JCS_RGB;
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, quality, TRUE);
    jpeg_start_compress(&cinfo, TRUE);
    const Palette palette = PaletteOf(seed);
    std::vector<JSAMPLE> row(static_cast<std::size_t>(width) * 3);
    while (cinfo.next_scanline < cinfo.image_height) {
        FillRow(row, width, height, static_cast<int>(cinfo.next_scanline), palette, seed);
        JSAMPROW rows[1] = {row.data()};
        jpeg_write_scanlines(&cinfo, rows, 1);
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    return std::fclose(out) == 0 ? 0 : 1;
}
