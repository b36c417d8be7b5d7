// libFuzzer target for the picture plug-in's PNG reader.
#include "PictureFuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    return vuntpic::FuzzReader(data, size, ".png", [](const char*, std::FILE* file, auto& picture) {
        return vuntpic::ReadPng(file, picture);
    });
}
