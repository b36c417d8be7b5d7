// The saver's own picture plug-in: recognises a picture by its first bytes and hands it to the
// reader of its format (an SVG also by its name), which keeps only the pixels the saver's stretch
// shows.
#include "Readers.h"
#include "Refusal.h"
#include "vunt/picture_plugin.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>

#include <cstring>

namespace vuntpic {

namespace {

// Both exported entry points sort a file through FormatOf, first by signature and then by the HEIF
// and SVG checks. IsSupported only answers yes or no, and asks SDL2_image's detectors when
// FormatOf finds nothing. GetPicture opens the file by name and lets Decode run one reader into a
// SampledPicture, whose Finish fills the caller's info and bits. The refusal text is shared state:
// both calls clear it first, and VuntPictureRefusal hands it out afterwards.
enum class Format { Png, Jpeg, Gif, Tiff, Webp, Heif, Svg, Other };

// The buffer starts zeroed, so the count read has to guard each comparison: a 3-byte file "II*"
// would otherwise match the four bytes "II*\0" through the padding.
Format FormatOf(const char* fileName, std::FILE* file) {
    unsigned char head[12] = {};
    const std::size_t got = std::fread(head, 1, sizeof head, file);
    std::rewind(file);
    if (got >= 4 && std::memcmp(head, "\x89PNG", 4) == 0) return Format::Png;
    if (got >= 3 && head[0] == 0xFF && head[1] == 0xD8 && head[2] == 0xFF) return Format::Jpeg;
    if (got >= 6 && (std::memcmp(head, "GIF87a", 6) == 0 || std::memcmp(head, "GIF89a", 6) == 0))
        return Format::Gif;
    if (got >= 4 && (std::memcmp(head, "II*\0", 4) == 0 || std::memcmp(head, "MM\0*", 4) == 0))
        return Format::Tiff;
    // RIFF also holds WAV and AVI, so the form type at byte 8 decides; the four bytes between are
    // the size and are not compared.
    if (got >= 12 && std::memcmp(head, "RIFF", 4) == 0 && std::memcmp(head + 8, "WEBP", 4) == 0)
        return Format::Webp;
    if (IsHeif(file)) return Format::Heif;
    if (IsSvg(fileName, file)) return Format::Svg;
    return Format::Other;
}

using Detector = int (*)(SDL_RWops*);

// Formats SDL2_image recognises by their first bytes; TGA has no signature and is known by its
// extension.
constexpr Detector kSdlDetectors[] = {IMG_isBMP, IMG_isPCX, IMG_isPNM, IMG_isXPM, IMG_isXCF,
                                      IMG_isLBM, IMG_isQOI, IMG_isICO, IMG_isCUR};

// SDL_FALSE keeps the FILE out of SDL's ownership: SDL_RWclose frees only the wrapper and the
// caller's file stays open.
bool SdlDetects(std::FILE* file) {
    SDL_RWops* rw = SDL_RWFromFP(file, SDL_FALSE);
    if (rw == nullptr) return false;
    bool known = false;
    // Once one detector has matched, the short circuit skips the rest.
    for (Detector isType : kSdlDetectors) known = known || isType(rw);
    SDL_RWclose(rw);
    std::rewind(file);
    return known;
}

// Touches info and bits only through Finish, after a reader has succeeded; a reader's failure code
// goes back unchanged, so the reason a reader such as ReadWebp recorded is kept.
int Decode(const char* fileName, std::FILE* file, void** info, void** bits) {
    SampledPicture picture;
    int result = VUNT_PICTURE_UNKNOWN_FORMAT;
    switch (FormatOf(fileName, file)) {
    case Format::Png:
        result = ReadPng(file, picture);
        break;
    case Format::Jpeg:
        result = ReadJpeg(file, picture);
        break;
    case Format::Gif:
        result = ReadGif(file, picture);
        break;
    case Format::Tiff:
        // This reader gets the name and not the open file; GetPicture has already turned away a
        // null name.
        result = ReadTiff(fileName, picture);
        break;
    case Format::Webp:
        result = ReadWebp(file, picture);
        break;
    case Format::Heif:
        result = ReadHeif(file, picture);
        break;
    case Format::Svg:
        result = ReadSvg(file, picture);
        break;
    case Format::Other:
        result = ReadWithSdl(fileName, file, picture);
        break;
    }
    if (result != VUNT_PICTURE_OK) return result;
    const int finished = picture.Finish(info, bits);
    return finished == VUNT_PICTURE_OK ? finished
                                       : Refuse(finished, "no memory for the picture handed back");
}

} // namespace

} // namespace vuntpic

extern "C" {

__attribute__((visibility("default"))) int IsSupported(const char* fileName, FILE* file) {
    using namespace vuntpic;
    ClearRefusal();
    if (file == nullptr) return Refuse(0, "the file could not be opened");
    // The name alone settles this case, before a byte is read.
    if (fileName != nullptr && HasTgaName(fileName)) return 1;
    const bool known = FormatOf(fileName, file) != Format::Other || SdlDetects(file);
    return known ? 1 : Refuse(0, "not a picture format this plug-in reads");
}

__attribute__((visibility("default"))) int GetPicture(const char* fileName, intptr_t offset,
                                                      unsigned int flag, void** info, void** bits,
                                                      VuntProgressFunction progress,
                                                      intptr_t userData) {
    using vuntpic::Refuse;
    (void)progress;
    (void)userData;
    vuntpic::ClearRefusal();
    // The low three bits of flag must be 0 and the higher ones are ignored: 8 passes, 1 is
    // refused.
    if ((flag & 7) != 0 || offset != 0)
        return Refuse(VUNT_PICTURE_NOT_IMPLEMENTED, "only files on disk, read from their start");
    if (fileName == nullptr || info == nullptr || bits == nullptr)
        return Refuse(VUNT_PICTURE_INTERNAL_ERROR, "called without a file name or result handles");
    std::FILE* file = std::fopen(fileName, "rb");
    if (file == nullptr)
        return vuntpic::Refuse(VUNT_PICTURE_READ_ERROR, "the file could not be opened");
    const int result = vuntpic::Decode(fileName, file, info, bits);
    // Decode only borrows the file, so it is closed here whether the result is a picture or an
    // error code.
    std::fclose(file);
    return result;
}

// Why the last IsSupported returned 0 or GetPicture failed; "" when it gave no reason.
__attribute__((visibility("default"))) const char* VuntPictureRefusal(void) {
    // Copy the text before the next IsSupported or GetPicture, as both begin by clearing it.
    return vuntpic::LastRefusal().c_str();
}

} // extern "C"
