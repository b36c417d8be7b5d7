// Test plug-in that accepts files starting "TESTPIC w h" and decodes them into a known pattern.
#include "vunt/picture_plugin.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// The field widths leave room for the terminating zero: 7 characters in magic[8], 15 in mode, so
// the caller's buffer must hold at least 16. Sizes are tested only once all four items were read,
// and the 4096 limit keeps GetPicture's int stride at 12288 or less.
bool ReadHead(FILE* file, int& width, int& height, char* mode) {
    char magic[8] = {};
    return std::fscanf(file, "%7s %d %d %15s", magic, &width, &height, mode) == 4 &&
           std::strcmp(magic, "TESTPIC") == 0 && width > 0 && height > 0 && width <= 4096 &&
           height <= 4096;
}

// Pixel (x, y): red x * 40, green y * 40, blue 128; pixel (0, 0) is the transparent magenta.
void Fill(std::uint8_t* bits, int width, int height, int stride) {
    for (int y = 0; y < height; ++y) {
        // Rows are stored bottom-up, as a positive height in the header means: with height 2 and
        // stride 8, y = 0 starts at byte 8.
        std::uint8_t* row = bits + static_cast<std::size_t>(height - 1 - y) * stride;
        for (int x = 0; x < width; ++x) {
            bool key = x == 0 && y == 0;
            row[3 * x] = key ? 255 : 128;
            // The cast wraps from 7 on: 7 * 40 = 280 is stored as 24.
            row[3 * x + 1] = key ? 0 : static_cast<std::uint8_t>(y * 40);
            row[3 * x + 2] = key ? 255 : static_cast<std::uint8_t>(x * 40);
        }
    }
}

} // namespace

extern "C" {

__attribute__((visibility("default"))) int IsSupported(const char* fileName, FILE* file) {
    (void)fileName;
    char magic[8] = {};
    // Seven bytes are read into eight, so the last zero ends the string. Sizes and mode are left
    // to GetPicture, so an accepted file can still fail to decode.
    return file != nullptr && std::fread(magic, 1, 7, file) == 7 &&
           std::strcmp(magic, "TESTPIC") == 0;
}

__attribute__((visibility("default"))) int GetPicture(const char* fileName, intptr_t offset,
                                                      unsigned int flag, void** info, void** bits,
                                                      VuntProgressFunction progress,
                                                      intptr_t userData) {
    (void)offset;
    (void)flag;
    (void)progress;
    (void)userData;
    FILE* file = std::fopen(fileName, "rb");
    if (file == nullptr) return VUNT_PICTURE_READ_ERROR;
    int width = 0, height = 0;
    char mode[16] = {};
    bool ok = ReadHead(file, width, height, mode);
    std::fclose(file);
    if (!ok || std::strcmp(mode, "ok") != 0) return VUNT_PICTURE_BROKEN_DATA;
    // Each row is padded to a multiple of 4 bytes: width 2 needs 6 and gets 8.
    int stride = (width * 3 + 3) & ~3;
    auto* header = static_cast<VuntBitmapInfoHeader*>(std::calloc(1, sizeof(VuntBitmapInfoHeader)));
    // Fill writes no padding bytes, so they keep calloc's zeros.
    auto* pixels =
        static_cast<std::uint8_t*>(std::calloc(static_cast<std::size_t>(stride), height));
    *header = {40, width, height, 1, 24, VUNT_BI_RGB, 0, 0, 0, 0, 0};
    Fill(pixels, width, height, stride);
    *info = header;
    *bits = pixels;
    return VUNT_PICTURE_OK;
}

} // extern "C"
