// libFuzzer target for the plug-in's HEIF reader: recognition, then the whole read of the bytes
// as a file.
#include "PictureFuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    return vuntpic::FuzzReader(data, size, ".heic",
                               [](const char*, std::FILE* file, auto& picture) {
                                   vuntpic::IsHeif(file);
                                   return vuntpic::ReadHeif(file, picture);
                               });
}
