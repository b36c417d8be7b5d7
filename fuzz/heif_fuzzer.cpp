// libFuzzer target for the plug-in's HEIF reader: recognition, then the whole read of the bytes
// as a file: a refusal always gives its reason, a success hands its picture over.
#include "Readers.h"
#include "Refusal.h"

#include "vunt/picture_plugin.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    std::vector<std::uint8_t> copy(data, data + size);
    std::FILE* file = fmemopen(copy.data(), copy.size(), "rb");
    if (file == nullptr) return 0;
    vuntpic::IsHeif(file);
    vuntpic::SampledPicture picture;
    const int result = vuntpic::ReadHeif(file, picture);
    std::fclose(file);
    if (result != VUNT_PICTURE_OK && vuntpic::LastRefusal().empty()) __builtin_trap();
    if (result == VUNT_PICTURE_OK) {
        void *info = nullptr, *bits = nullptr;
        if (picture.Finish(&info, &bits) != VUNT_PICTURE_OK) __builtin_trap();
        std::free(info);
        std::free(bits);
    }
    vuntpic::ClearRefusal();
    return 0;
}
