// A reference picture plug-in for the tests: decodes the whole picture with SDL2_image and hands
// all of it back, as the saver's own plug-in did before it read pictures in bounded memory.
#include "vunt/picture_plugin.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <strings.h>

namespace {

bool IsTga(const char* name) {
    // The length test keeps name + n - 4 from pointing before the start of a short name. Case is
    // ignored, so "A.TGA" matches too.
    const std::size_t n = std::strlen(name);
    return n >= 4 && strcasecmp(name + n - 4, ".tga") == 0;
}

// A 24-bit top-down DIB of the surface; alpha below one half becomes the transparent magenta.
int MakeDib(SDL_Surface* picture, void** info, void** bits) {
    // RGBA32 means the bytes R, G, B, A in memory on either byte order, so the loop below can
    // index them directly.
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(picture, SDL_PIXELFORMAT_RGBA32, 0);
    if (rgba == nullptr) return VUNT_PICTURE_NO_MEMORY;
    const int w = rgba->w, h = rgba->h;
    // DIB rows are padded to 4 bytes: a width of 5 takes 15 bytes, stored as 16.
    const std::size_t stride = (static_cast<std::size_t>(w) * 3 + 3) & ~std::size_t{3};
    const std::size_t size = stride * static_cast<std::size_t>(h);
    auto* header = static_cast<VuntBitmapInfoHeader*>(std::calloc(1, sizeof(VuntBitmapInfoHeader)));
    auto* out = static_cast<std::uint8_t*>(std::malloc(size));
    // One check after both allocations, so a single path frees whichever succeeded; free accepts
    // null. The size must also fit the header's 32-bit field.
    if (size > UINT32_MAX || header == nullptr || out == nullptr) {
        std::free(header);
        std::free(out);
        SDL_FreeSurface(rgba);
        return VUNT_PICTURE_NO_MEMORY;
    }
    for (int y = 0; y < h; ++y) {
        const auto* src = static_cast<const std::uint8_t*>(rgba->pixels) +
                          static_cast<std::size_t>(y) * static_cast<std::size_t>(rgba->pitch);
        std::uint8_t* dst = out + static_cast<std::size_t>(y) * stride;
        for (int x = 0; x < w; ++x, src += 4, dst += 3) {
            // Alpha 127 becomes magenta, 128 keeps its colour. The output order is blue, green,
            // red.
            const bool clear = src[3] < 128;
            dst[0] = clear ? 255 : src[2];
            dst[1] = clear ? 0 : src[1];
            dst[2] = clear ? 255 : src[0];
        }
    }
    // From here the two blocks belong to the caller; they come from calloc and malloc.
    SDL_FreeSurface(rgba);
    *header = {sizeof(VuntBitmapInfoHeader),     w,    -h,   1, 24, VUNT_BI_RGB,
               static_cast<std::uint32_t>(size), 2835, 2835, 0, 0};
    *info = header;
    *bits = out;
    return VUNT_PICTURE_OK;
}

} // namespace

extern "C" {

// Accepts every file that was opened; whether it really is a picture shows when GetPicture decodes
// it.
__attribute__((visibility("default"))) int IsSupported(const char*, FILE* file) {
    return file != nullptr;
}

__attribute__((visibility("default"))) int GetPicture(const char* fileName, intptr_t, unsigned,
                                                      void** info, void** bits,
                                                      VuntProgressFunction, intptr_t) {
    // TGA has no signature at its start to be recognised by, so the type is given from the file
    // name. The 1 lets SDL_image close the stream.
    SDL_Surface* picture = IsTga(fileName)
                               ? IMG_LoadTyped_RW(SDL_RWFromFile(fileName, "rb"), 1, "TGA")
                               : IMG_Load(fileName);
    // Each load failure, a missing file included, is reported as an unknown format.
    if (picture == nullptr) return VUNT_PICTURE_UNKNOWN_FORMAT;
    const int result = MakeDib(picture, info, bits);
    // MakeDib frees just its own converted copy, so the loaded surface is released here whether it
    // succeeded or not.
    SDL_FreeSurface(picture);
    return result;
}

} // extern "C"
