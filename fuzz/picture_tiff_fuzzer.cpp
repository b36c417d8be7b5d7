// libFuzzer target for the picture plug-in's TIFF reader.
#include "PictureFuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    return vuntpic::FuzzReader(data, size, ".tif", [](const char* name, std::FILE*, auto& picture) {
        return vuntpic::ReadTiff(name, picture);
    });
}
