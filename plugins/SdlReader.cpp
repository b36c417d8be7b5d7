// The formats left to SDL2_image (BMP, PCX, PNM, XPM, XCF, LBM, QOI, ICO, CUR, TGA), decoded
// whole only when the size their header gives fits a pixel budget, then sampled a row at a time.
#include "Limits.h"
#include "Readers.h"
#include "Refusal.h"

#include "vunt/picture_plugin.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>

#include <cctype>
#include <cstdint>
#include <cstring>
#include <malloc.h>
#include <string>
#include <vector>

namespace vuntpic {

namespace {

// A whole picture costs up to 4 bytes a pixel here: 8 megapixels stay within 32 MiB.
constexpr std::int64_t kSdlPixelBudget = std::int64_t{8} << 20;

// What SDL_image may hold at once while it decodes: the whole picture within the pixel budget,
// and its loaders' own buffers. Its allocations go through SDL's, counted while it loads.
constexpr std::int64_t kSdlHeldBytes = std::int64_t{128} << 20;

// SDL's allocator while SDL_image decodes: the system's, refusing any block that would take what
// is held past kSdlHeldBytes. Blocks are measured by the system allocator, so a block made before
// or after the count is freed the same way.
struct HeldBytes {
    SDL_malloc_func malloc;
    SDL_calloc_func calloc;
    SDL_realloc_func realloc;
    SDL_free_func free;
    std::int64_t held;
    bool refused;
};
HeldBytes Counted{};

bool Fits(std::size_t size) {
    if (static_cast<std::uint64_t>(size) <=
        static_cast<std::uint64_t>(kSdlHeldBytes - Counted.held))
        return true;
    Counted.refused = true;
    return false;
}

void* Keep(void* block) {
    if (block != nullptr) Counted.held += static_cast<std::int64_t>(malloc_usable_size(block));
    return block;
}

void* CountedMalloc(std::size_t size) {
    return Fits(size) ? Keep(Counted.malloc(size)) : nullptr;
}

void* CountedCalloc(std::size_t count, std::size_t size) {
    if (size != 0 && count > SIZE_MAX / size) return nullptr;
    return Fits(count * size) ? Keep(Counted.calloc(count, size)) : nullptr;
}

void* CountedRealloc(void* block, std::size_t size) {
    const auto before = static_cast<std::int64_t>(malloc_usable_size(block));
    if (size > static_cast<std::size_t>(before) && !Fits(size - static_cast<std::size_t>(before)))
        return nullptr;
    void* moved = Counted.realloc(block, size);
    if (moved != nullptr) Counted.held -= before;
    return Keep(moved);
}

void CountedFree(void* block) {
    Counted.held -= static_cast<std::int64_t>(malloc_usable_size(block));
    Counted.free(block);
}

using Loader = SDL_Surface* (*)(SDL_RWops*);

// SDL_image's decode of the whole file by the loader of the format its header was measured as
// (not by whatever else its bytes look like), its allocations counted; the surface or null, and
// Counted.refused when the budget was the reason.
SDL_Surface* LoadCounted(SDL_RWops* rw, Loader load) {
    SDL_GetMemoryFunctions(&Counted.malloc, &Counted.calloc, &Counted.realloc, &Counted.free);
    Counted.held = 0;
    Counted.refused = false;
    SDL_SetMemoryFunctions(CountedMalloc, CountedCalloc, CountedRealloc, CountedFree);
    SDL_Surface* surface = load(rw);
    SDL_RWclose(rw);
    SDL_SetMemoryFunctions(Counted.malloc, Counted.calloc, Counted.realloc, Counted.free);
    return surface;
}

struct Size {
    std::int64_t width = 0, height = 0;
    Loader load = nullptr;
};

std::uint32_t Le(const unsigned char* p, int bytes) {
    std::uint32_t v = 0;
    for (int i = bytes - 1; i >= 0; --i) v = (v << 8) | p[i];
    return v;
}

std::uint32_t Be(const unsigned char* p, int bytes) {
    std::uint32_t v = 0;
    for (int i = 0; i < bytes; ++i) v = (v << 8) | p[i];
    return v;
}

std::int64_t Magnitude(std::uint32_t v) {
    const auto s = static_cast<std::int32_t>(v);
    return s < 0 ? -static_cast<std::int64_t>(s) : s;
}

// The numbers of a PNM or XPM header: whitespace-separated decimals, '#' comments in PNM.
bool ReadNumbers(const std::vector<unsigned char>& head, std::size_t at, int count,
                 std::int64_t* out) {
    for (int n = 0; n < count; ++n) {
        while (at < head.size() && (std::isspace(head[at]) || head[at] == '#')) {
            if (head[at] == '#') {
                while (at < head.size() && head[at] != '\n') ++at;
            } else {
                ++at;
            }
        }
        if (at >= head.size() || !std::isdigit(head[at])) return false;
        std::int64_t v = 0;
        while (at < head.size() && std::isdigit(head[at]) && v < (std::int64_t{1} << 40))
            v = v * 10 + (head[at++] - '0');
        out[n] = v;
    }
    return true;
}

// The largest image an icon file's entries hold (the bitmap's height counts its mask too).
Size IconSize(std::FILE* file, const std::vector<unsigned char>& head) {
    Size largest;
    const std::uint32_t count = Le(head.data() + 4, 2);
    for (std::uint32_t i = 0; i < count && 6 + 16 * (i + 1) <= head.size(); ++i) {
        const unsigned char* entry = head.data() + 6 + 16 * i;
        unsigned char bitmap[12] = {};
        if (std::fseek(file, static_cast<long>(Le(entry + 12, 4)), SEEK_SET) != 0 ||
            std::fread(bitmap, 1, sizeof bitmap, file) != sizeof bitmap)
            continue;
        const std::int64_t w = Magnitude(Le(bitmap + 4, 4)), h = Magnitude(Le(bitmap + 8, 4));
        if (w * h > largest.width * largest.height) largest = {w, h};
    }
    return largest;
}

} // namespace

bool HasTgaName(const char* name) {
    const std::size_t n = std::strlen(name);
    if (n < 4) return false;
    for (std::size_t i = 0; i < 4; ++i)
        if (std::tolower(static_cast<unsigned char>(name[n - 4 + i])) != ".tga"[i]) return false;
    return true;
}

namespace {

// The size a picture's header gives; 0 x 0 for a header this reader does not know.
Size HeaderSize(const char* fileName, std::FILE* file) {
    std::vector<unsigned char> head(4096, 0);
    head.resize(std::fread(head.data(), 1, head.size(), file));
    const unsigned char* h = head.data();
    const std::size_t n = head.size();
    Size size;
    std::int64_t numbers[2] = {};
    // A TGA is known by its name alone, and SDL2_image reads it as one whatever it holds.
    if (fileName != nullptr && HasTgaName(fileName)) {
        if (n >= 18) size = {Le(h + 12, 2), Le(h + 14, 2), IMG_LoadTGA_RW};
    } else if (n >= 26 && h[0] == 'B' && h[1] == 'M') {
        if (Le(h + 14, 4) == 12) {
            size = {Le(h + 18, 2), Le(h + 20, 2), IMG_LoadBMP_RW};
        } else {
            size = {Magnitude(Le(h + 18, 4)), Magnitude(Le(h + 22, 4)), IMG_LoadBMP_RW};
        }
    } else if (n >= 12 && h[0] == 0x0A) {
        size = {std::int64_t{Le(h + 8, 2)} - Le(h + 4, 2) + 1,
                std::int64_t{Le(h + 10, 2)} - Le(h + 6, 2) + 1, IMG_LoadPCX_RW};
    } else if (n >= 3 && h[0] == 'P' && h[1] >= '1' && h[1] <= '6' &&
               ReadNumbers(head, 2, 2, numbers)) {
        size = {numbers[0], numbers[1], IMG_LoadPNM_RW};
    } else if (n >= 12 && std::memcmp(h, "qoif", 4) == 0) {
        size = {Be(h + 4, 4), Be(h + 8, 4), IMG_LoadQOI_RW};
    } else if (n >= 22 && std::memcmp(h, "gimp xcf", 8) == 0) {
        size = {Be(h + 14, 4), Be(h + 18, 4), IMG_LoadXCF_RW};
    } else if (n >= 24 && std::memcmp(h, "FORM", 4) == 0 && std::memcmp(h + 12, "BMHD", 4) == 0) {
        size = {Be(h + 20, 2), Be(h + 22, 2), IMG_LoadLBM_RW};
    } else if (n >= 6 && Le(h, 2) == 0 && (Le(h + 2, 2) == 1 || Le(h + 2, 2) == 2)) {
        size = IconSize(file, head);
        size.load = Le(h + 2, 2) == 1 ? IMG_LoadICO_RW : IMG_LoadCUR_RW;
    } else if (const void* quote = std::memchr(h, '"', n);
               n >= 9 && std::memcmp(h, "/* XPM */", 9) == 0 && quote != nullptr &&
               ReadNumbers(
                   head, static_cast<std::size_t>(static_cast<const unsigned char*>(quote) - h) + 1,
                   2, numbers)) {
        size = {numbers[0], numbers[1], IMG_LoadXPM_RW};
    }
    std::rewind(file);
    return size;
}

// Samples the kept rows of a whole SDL surface: each kept row is converted alone, through a
// one-row view that shares the surface's palette and colour key, to 8-bit RGBA as SDL converts.
int SampleSurface(SDL_Surface* surface, SampledPicture& picture) {
    const int started =
        StartPicture(picture, "picture", surface->w, surface->h, VUNT_PICTURE_NO_MEMORY);
    if (started != VUNT_PICTURE_OK) return started;
    Uint32 key = 0;
    const bool keyed = SDL_GetColorKey(surface, &key) == 0;
    std::vector<std::uint8_t> rgba(static_cast<std::size_t>(surface->w) * 4);
    for (int kept = 0; kept < picture.KeptHeight(); ++kept) {
        auto* row = static_cast<std::uint8_t*>(surface->pixels) +
                    static_cast<std::size_t>(picture.SourceRow(kept)) *
                        static_cast<std::size_t>(surface->pitch);
        SDL_Surface* view =
            SDL_CreateRGBSurfaceWithFormatFrom(row, surface->w, 1, surface->format->BitsPerPixel,
                                               surface->pitch, surface->format->format);
        if (view == nullptr)
            return Refuse(VUNT_PICTURE_NO_MEMORY, std::string("SDL: ") + SDL_GetError());
        if (surface->format->palette != nullptr)
            SDL_SetSurfacePalette(view, surface->format->palette);
        if (keyed) SDL_SetColorKey(view, SDL_TRUE, key);
        SDL_Surface* converted = SDL_ConvertSurfaceFormat(view, SDL_PIXELFORMAT_RGBA32, 0);
        SDL_FreeSurface(view);
        if (converted == nullptr)
            return Refuse(VUNT_PICTURE_NO_MEMORY, std::string("SDL: ") + SDL_GetError());
        std::memcpy(rgba.data(), converted->pixels, rgba.size());
        SDL_FreeSurface(converted);
        picture.PutRgbaRow(kept, rgba.data());
    }
    return VUNT_PICTURE_OK;
}

} // namespace

int ReadWithSdl(const char* fileName, std::FILE* file, SampledPicture& picture) {
    const Size size = HeaderSize(fileName, file);
    if (size.load == nullptr || size.width < 1 || size.height < 1)
        return Refuse(VUNT_PICTURE_UNKNOWN_FORMAT, "no size in the picture's header");
    // A header's numbers may be far past any size: a side over the budget is over it whatever
    // the other, and the product of two within it cannot overflow.
    const bool over = size.width > kSdlPixelBudget || size.height > kSdlPixelBudget ||
                      size.width * size.height > kSdlPixelBudget;
    if (over)
        return Refuse(VUNT_PICTURE_NO_MEMORY, "picture of " + std::to_string(size.width) + " x " +
                                                  std::to_string(size.height) +
                                                  " read whole: over the " +
                                                  Megapixels(kSdlPixelBudget) + " limit");
    SDL_RWops* rw = SDL_RWFromFP(file, SDL_FALSE);
    if (rw == nullptr) return Refuse(VUNT_PICTURE_NO_MEMORY, "no memory for SDL");
    SDL_Surface* surface = LoadCounted(rw, size.load);
    if (surface == nullptr && Counted.refused)
        return Refuse(VUNT_PICTURE_NO_MEMORY,
                      "SDL_image needs more than " + Mebibytes(kSdlHeldBytes) + " for the picture");
    if (surface == nullptr)
        return Refuse(VUNT_PICTURE_UNKNOWN_FORMAT,
                      std::string("SDL_image cannot read it (") + IMG_GetError() + ")");
    int result =
        Refuse(VUNT_PICTURE_BROKEN_DATA, "picture of " + std::to_string(surface->w) + " x " +
                                             std::to_string(surface->h) + " once read: over the " +
                                             Megapixels(kSdlPixelBudget) + " limit");
    if (static_cast<std::int64_t>(surface->w) * surface->h <= kSdlPixelBudget &&
        SDL_LockSurface(surface) == 0) {
        ClearRefusal();
        result = SampleSurface(surface, picture);
        SDL_UnlockSurface(surface);
    }
    SDL_FreeSurface(surface);
    return result;
}

} // namespace vuntpic
