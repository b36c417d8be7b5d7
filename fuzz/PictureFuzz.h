// What every fuzz target of a picture plug-in reader does with one input: the bytes as a file,
// read by the reader, and the plug-in's promises checked on the outcome.
#pragma once

#include "Readers.h"
#include "Refusal.h"
#include "vunt/picture_plugin.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

namespace vuntpic {

// A file of this process for the inputs, named with `extension` (a TGA is known by its name).
inline std::string FuzzFile(const char* extension) {
    return "/tmp/vunt-fuzz-" + std::to_string(getpid()) + extension;
}

// Writes the input, runs `read` on it, and traps when a refusal gives no reason or a picture
// handed back is not the size its header says (24-bit, or 32-bit with alpha).
template <typename Reader>
int FuzzReader(const std::uint8_t* data, std::size_t size, const char* extension, Reader read) {
    const std::string path = FuzzFile(extension);
    std::FILE* out = std::fopen(path.c_str(), "wb");
    if (out == nullptr) return 0;
    const bool written = std::fwrite(data, 1, size, out) == size;
    if (std::fclose(out) != 0 || !written) return 0;
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr) return 0;
    ClearRefusal();
    SampledPicture picture;
    int result = read(path.c_str(), file, picture);
    std::fclose(file);
    std::remove(path.c_str());
    if (result == VUNT_PICTURE_OK) {
        void *info = nullptr, *bits = nullptr;
        result = picture.Finish(&info, &bits);
        if (result == VUNT_PICTURE_OK) {
            const auto* header = static_cast<const VuntBitmapInfoHeader*>(info);
            // 24-bit rows are padded to 4 bytes; a 32-bit picture with alpha has no padding.
            const std::size_t pixelBytes = header->biBitCount / 8;
            const std::size_t stride =
                (std::size_t(header->biWidth) * pixelBytes + 3) & ~std::size_t{3};
            if (header->biWidth < 1 || header->biHeight > -1 ||
                (header->biBitCount != 24 && header->biBitCount != 32) ||
                header->biSizeImage != stride * std::size_t(-header->biHeight))
                __builtin_trap();
            // Reading every byte handed back lets ASan see a block shorter than its header says.
            unsigned sum = 0;
            for (std::size_t i = 0; i < header->biSizeImage; ++i)
                sum += static_cast<const std::uint8_t*>(bits)[i];
            asm volatile("" : : "r"(sum));
        }
        std::free(info);
        std::free(bits);
    } else if (LastRefusal().empty()) {
        __builtin_trap();
    }
    return 0;
}

} // namespace vuntpic
