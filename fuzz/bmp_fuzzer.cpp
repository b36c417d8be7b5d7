// libFuzzer target for the BMP reader: whole files, sampled files, and the bytes as an in-memory
// DIB.
#include "pictures/BmpReader.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::span<const std::uint8_t> bytes(data, size);
    vunt::RgbPicture picture;
    if (vunt::DecodeBmp(bytes, picture)) {
        if (picture.rgb.size() != static_cast<std::size_t>(picture.width) * picture.height * 3) {
            __builtin_trap();
        }
    }
    // The same file read as a stream and sampled to a size taken from its first byte.
    std::vector<std::uint8_t> copy(data, data + size);
    std::FILE* stream = size > 0 ? fmemopen(copy.data(), copy.size(), "rb") : nullptr;
    const int width = size > 0 ? 1 + data[0] % 64 : 320;
    if (stream != nullptr && vunt::DecodeBmpSampled(stream, width, 240, picture)) {
        if (picture.width != width || picture.rgb.size() != std::size_t(width) * 240 * 3) {
            __builtin_trap();
        }
    }
    if (stream != nullptr) std::fclose(stream);
    std::size_t split = size > 14 ? 14 : size;
    vunt::DecodeDib(bytes.subspan(split), bytes, picture);
    return 0;
}
