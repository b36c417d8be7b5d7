// libFuzzer target for the plug-in's SVG reader: recognition by content, then the whole read of
// the bytes as a file.
#include "PictureFuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    return vuntpic::FuzzReader(data, size, ".svg", [](const char*, std::FILE* file, auto& picture) {
        vuntpic::IsSvg(nullptr, file);
        return vuntpic::ReadSvg(file, picture);
    });
}
