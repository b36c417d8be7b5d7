// libFuzzer target for the picture plug-in's WebP reader.
#include "PictureFuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    return vuntpic::FuzzReader(data, size, ".webp",
                               [](const char*, std::FILE* file, auto& picture) {
                                   return vuntpic::ReadWebp(file, picture);
                               });
}
