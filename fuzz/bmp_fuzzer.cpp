// libFuzzer target for the BMP reader: whole files, and the same bytes taken as an in-memory DIB.
#include "pictures/BmpReader.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::span<const std::uint8_t> bytes(data, size);
    vunt::RgbPicture picture;
    if (vunt::DecodeBmp(bytes, picture)) {
        if (picture.rgb.size() != static_cast<std::size_t>(picture.width) * picture.height * 3) {
            __builtin_trap();
        }
    }
    std::size_t split = size > 14 ? 14 : size;
    vunt::DecodeDib(bytes.subspan(split), bytes, picture);
    return 0;
}
