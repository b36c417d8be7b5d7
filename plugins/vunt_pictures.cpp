// The saver's own picture plug-in: decodes PNG, JPEG, GIF, TGA, TIFF, WebP and more via SDL2_image.
#include "vunt/picture_plugin.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <strings.h>

namespace {

using Detector = int (*)(SDL_RWops*);

// Formats recognised by their first bytes; TGA has no signature and is known by its extension.
constexpr Detector kDetectors[] = {IMG_isPNG, IMG_isJPG, IMG_isGIF, IMG_isTIF,  IMG_isWEBP,
                                   IMG_isBMP, IMG_isPCX, IMG_isPNM, IMG_isXPM,  IMG_isXCF,
                                   IMG_isLBM, IMG_isQOI, IMG_isICO, IMG_isAVIF, IMG_isJXL};

bool HasExtension(const char* name, const char* extension) {
    std::size_t n = std::strlen(name), e = std::strlen(extension);
    return n >= e && strcasecmp(name + n - e, extension) == 0;
}

bool Detect(SDL_RWops* rw) {
    for (Detector isType : kDetectors) {
        if (isType(rw)) return true;
    }
    return false;
}

// A 24-bit top-down DIB of the surface; pixels with alpha below one half become the transparent
// magenta of the saver's pictures.
int MakeDib(SDL_Surface* picture, void** info, void** bits) {
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(picture, SDL_PIXELFORMAT_RGBA32, 0);
    if (rgba == nullptr) return VUNT_PICTURE_NO_MEMORY;
    const int w = rgba->w, h = rgba->h;
    const std::size_t stride = (static_cast<std::size_t>(w) * 3 + 3) & ~std::size_t{3};
    // biSizeImage is 32 bits: a picture whose rows do not fit in it cannot be handed over.
    const std::size_t size = stride * static_cast<std::size_t>(h);
    if (size > UINT32_MAX) {
        SDL_FreeSurface(rgba);
        return VUNT_PICTURE_NO_MEMORY;
    }
    auto* header = static_cast<VuntBitmapInfoHeader*>(std::calloc(1, sizeof(VuntBitmapInfoHeader)));
    auto* out = static_cast<std::uint8_t*>(std::calloc(stride, static_cast<std::size_t>(h)));
    if (header == nullptr || out == nullptr) {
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
            bool clear = src[3] < 128;
            dst[0] = clear ? 255 : src[2];
            dst[1] = clear ? 0 : src[1];
            dst[2] = clear ? 255 : src[0];
        }
    }
    SDL_FreeSurface(rgba);
    *header = {sizeof(VuntBitmapInfoHeader),     w,    -h,   1, 24, VUNT_BI_RGB,
               static_cast<std::uint32_t>(size), 2835, 2835, 0, 0};
    *info = header;
    *bits = out;
    return VUNT_PICTURE_OK;
}

} // namespace

extern "C" {

__attribute__((visibility("default"))) int IsSupported(const char* fileName, FILE* file) {
    if (file == nullptr) return 0;
    if (fileName != nullptr && HasExtension(fileName, ".tga")) return 1;
    SDL_RWops* rw = SDL_RWFromFP(file, SDL_FALSE);
    if (rw == nullptr) return 0;
    bool known = Detect(rw);
    SDL_RWclose(rw);
    return known ? 1 : 0;
}

__attribute__((visibility("default"))) int GetPicture(const char* fileName, intptr_t offset,
                                                      unsigned int flag, void** info, void** bits,
                                                      VuntProgressFunction progress,
                                                      intptr_t userData) {
    (void)progress;
    (void)userData;
    if ((flag & 7) != 0) return VUNT_PICTURE_NOT_IMPLEMENTED;
    if (fileName == nullptr || info == nullptr || bits == nullptr)
        return VUNT_PICTURE_INTERNAL_ERROR;
    SDL_RWops* rw = SDL_RWFromFile(fileName, "rb");
    if (rw == nullptr) return VUNT_PICTURE_READ_ERROR;
    if (offset != 0 && SDL_RWseek(rw, offset, RW_SEEK_SET) < 0) {
        SDL_RWclose(rw);
        return VUNT_PICTURE_READ_ERROR;
    }
    SDL_Surface* picture =
        HasExtension(fileName, ".tga") ? IMG_LoadTyped_RW(rw, 1, "TGA") : IMG_Load_RW(rw, 1);
    if (picture == nullptr) return VUNT_PICTURE_UNKNOWN_FORMAT;
    int result = MakeDib(picture, info, bits);
    SDL_FreeSurface(picture);
    return result;
}

} // extern "C"
