// libFuzzer target for the picture plug-in's GIF reader.
#include "PictureFuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    return vuntpic::FuzzReader(data, size, ".gif", [](const char*, std::FILE* file, auto& picture) {
        return vuntpic::ReadGif(file, picture);
    });
}
