// The saver's own picture plug-in: JPEG through libjpeg-turbo, decoded at a reduced scale when the
// photo is large; PNG, GIF, TGA, TIFF, WebP and more via SDL2_image.
#include "vunt/picture_plugin.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>

#include <csetjmp>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <jpeglib.h>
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

// The smallest picture the saver shows a file at: 320 x 240 backgrounds, the 1016 x 16 glyph strip.
constexpr JDIMENSION kKeepWidth = 1016, kKeepHeight = 240;
// What libjpeg may allocate for one picture (a progressive file keeps all its coefficients).
constexpr long kJpegMemoryLimit = 256L << 20;

struct JpegError {
    jpeg_error_mgr manager;
    std::jmp_buf escape;
};

void LeaveJpeg(j_common_ptr cinfo) {
    std::longjmp(reinterpret_cast<JpegError*>(cinfo->err)->escape, 1);
}

// The largest reduction (1/8, 1/4, 1/2) that keeps at least kKeepWidth x kKeepHeight pixels, so
// every pixel the saver's nearest-pixel stretch keeps is the mean of at most one reduced block.
unsigned JpegScale(JDIMENSION width, JDIMENSION height) {
    for (unsigned denom : {8u, 4u, 2u}) {
        if ((width + denom - 1) / denom >= kKeepWidth &&
            (height + denom - 1) / denom >= kKeepHeight)
            return denom;
    }
    return 1;
}

// Decodes a JPEG file into a 24-bit top-down DIB, at a reduced scale when it is large, so memory
// stays bounded by the reduced picture. VUNT_PICTURE_NOT_IMPLEMENTED: a colour space this path
// does not take (CMYK), for SDL2_image to try.
int DecodeJpeg(std::FILE* file, void** info, void** bits) {
    jpeg_decompress_struct cinfo;
    JpegError error;
    // volatile: its value must survive the jump out of libjpeg.
    std::uint8_t* volatile out = nullptr;
    cinfo.err = jpeg_std_error(&error.manager);
    error.manager.error_exit = LeaveJpeg;
    if (setjmp(error.escape)) {
        jpeg_destroy_decompress(&cinfo);
        std::free(out);
        return VUNT_PICTURE_BROKEN_DATA;
    }
    jpeg_create_decompress(&cinfo);
    cinfo.mem->max_memory_to_use = kJpegMemoryLimit;
    jpeg_stdio_src(&cinfo, file);
    jpeg_read_header(&cinfo, TRUE);
    if (cinfo.jpeg_color_space == JCS_CMYK || cinfo.jpeg_color_space == JCS_YCCK) {
        jpeg_destroy_decompress(&cinfo);
        return VUNT_PICTURE_NOT_IMPLEMENTED;
    }
    cinfo.scale_num = 1;
    cinfo.scale_denom = JpegScale(cinfo.image_width, cinfo.image_height);
    cinfo.out_color_space = JCS_EXT_BGR;
    jpeg_start_decompress(&cinfo);
    const std::size_t w = cinfo.output_width, h = cinfo.output_height;
    const std::size_t stride = (w * 3 + 3) & ~std::size_t{3};
    out = static_cast<std::uint8_t*>(std::malloc(stride * h));
    if (out == nullptr) LeaveJpeg(reinterpret_cast<j_common_ptr>(&cinfo));
    while (cinfo.output_scanline < cinfo.output_height) {
        JSAMPROW row = out + stride * cinfo.output_scanline;
        jpeg_read_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_decompress(&cinfo);
    jpeg_destroy_decompress(&cinfo);
    auto* header = static_cast<VuntBitmapInfoHeader*>(std::calloc(1, sizeof(VuntBitmapInfoHeader)));
    if (header == nullptr) {
        std::free(out);
        return VUNT_PICTURE_NO_MEMORY;
    }
    *header = {sizeof(VuntBitmapInfoHeader),
               static_cast<std::int32_t>(w),
               -static_cast<std::int32_t>(h),
               1,
               24,
               VUNT_BI_RGB,
               static_cast<std::uint32_t>(stride * h),
               2835,
               2835,
               0,
               0};
    *info = header;
    *bits = out;
    return VUNT_PICTURE_OK;
}

bool IsJpegFile(std::FILE* file) {
    unsigned char magic[3] = {};
    const bool jpeg = std::fread(magic, 1, 3, file) == 3 && magic[0] == 0xFF && magic[1] == 0xD8 &&
                      magic[2] == 0xFF;
    std::rewind(file);
    return jpeg;
}

int DecodeJpegFile(const char* fileName, void** info, void** bits) {
    std::FILE* file = std::fopen(fileName, "rb");
    if (file == nullptr) return VUNT_PICTURE_READ_ERROR;
    const int result =
        IsJpegFile(file) ? DecodeJpeg(file, info, bits) : VUNT_PICTURE_NOT_IMPLEMENTED;
    std::fclose(file);
    return result;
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
    if (offset == 0) {
        const int jpeg = DecodeJpegFile(fileName, info, bits);
        if (jpeg != VUNT_PICTURE_NOT_IMPLEMENTED) return jpeg;
    }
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
