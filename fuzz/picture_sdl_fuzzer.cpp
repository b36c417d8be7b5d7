// libFuzzer target for the picture plug-in's SDL_image fallback (BMP, PCX, PNM, XPM, XCF, LBM,
// QOI, ICO, CUR, and TGA, known by its name: an input whose first byte is odd is named .tga).
#include "PictureFuzz.h"

#include <SDL2/SDL.h>

// SDL keeps its per-thread error text in a block it makes on the first error and never frees:
// made here, it is not counted as a leak of the first input that fails.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
    SDL_SetError("%s", "start");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const char* extension = size > 0 && (data[0] & 1) ? ".tga" : ".img";
    return vuntpic::FuzzReader(data, size, extension,
                               [](const char* name, std::FILE* file, auto& picture) {
                                   return vuntpic::ReadWithSdl(name, file, picture);
                               });
}
