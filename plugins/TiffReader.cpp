// TIFF through libtiff's RGBA reader, one strip or tile row at a time (only those that hold a kept
// pixel), placed upright as its Orientation tag says, so memory is that of one band of rows; a
// picture whose band is too large is refused.
#include "Limits.h"
#include "Readers.h"
#include "Refusal.h"

#include "vunt/picture_plugin.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <string>
#include <tiffio.h>
#include <vector>

namespace vuntpic {

namespace {

// The largest band of RGBA rows read at once (libtiff holds about as much again while it decodes).
constexpr std::int64_t kTiffBandBytes = std::int64_t{24} << 20;

// The most libtiff may allocate at once (a strip, a tile, a tag's values), and the most samples
// a pixel this reader takes: colour, alpha and a few extra channels.
constexpr tmsize_t kTiffSingleAlloc = tmsize_t{64} << 20;
constexpr std::uint16_t kMaxSamples = 8;

void Quiet(const char*, const char*, va_list) {}

// Keeps libtiff's first error of the file in words for the refusal, without the file's name
// that libtiff puts first.
int KeepError(TIFF* tiff, void* userData, const char*, const char* format, va_list args) {
    auto* why = static_cast<std::string*>(userData);
    if (why->empty()) {
        char message[256] = {};
        std::vsnprintf(message, sizeof message, format, args);
        *why = message;
        const std::string name = tiff != nullptr ? std::string(TIFFFileName(tiff)) + ": " : "";
        if (!name.empty() && why->compare(0, name.size(), name) == 0) why->erase(0, name.size());
    }
    return 1;
}

int RefuseBroken(const std::string& libtiffSays) {
    return Refuse(VUNT_PICTURE_BROKEN_DATA, libtiffSays.empty()
                                                ? "broken TIFF data"
                                                : "broken TIFF data (" + libtiffSays + ")");
}

// The bytes libtiff decodes at once for the band reader: one strip or one tile, of every plane
// when the planes are stored apart.
std::uint64_t DecodedChunkBytes(TIFF* tiff) {
    std::uint16_t planar = PLANARCONFIG_CONTIG, samples = 1;
    TIFFGetFieldDefaulted(tiff, TIFFTAG_PLANARCONFIG, &planar);
    TIFFGetFieldDefaulted(tiff, TIFFTAG_SAMPLESPERPIXEL, &samples);
    const std::uint64_t one = TIFFIsTiled(tiff) ? TIFFTileSize64(tiff) : TIFFStripSize64(tiff);
    return planar == PLANARCONFIG_SEPARATE ? one * samples : one;
}

// Refuses, before any pixel is decoded, a layout whose samples or bands the reader does not take.
int CheckLayout(TIFF* tiff, std::int64_t band, std::uint32_t width) {
    std::uint16_t samples = 1;
    TIFFGetFieldDefaulted(tiff, TIFFTAG_SAMPLESPERPIXEL, &samples);
    if (samples > kMaxSamples)
        return Refuse(VUNT_PICTURE_NO_MEMORY,
                      "TIFF of " + std::to_string(samples) +
                          " samples a pixel: not a picture this reader takes");
    const std::uint64_t decoded = DecodedChunkBytes(tiff);
    const char* unit = TIFFIsTiled(tiff) ? "tile" : "strip";
    if (decoded == 0)
        return Refuse(VUNT_PICTURE_BROKEN_DATA, std::string("TIFF ") + unit + " of no size");
    if (decoded > static_cast<std::uint64_t>(kTiffBandBytes))
        return Refuse(VUNT_PICTURE_NO_MEMORY, std::string("TIFF ") + unit + " of " +
                                                  Mebibytes(decoded) + ": over the " +
                                                  Mebibytes(kTiffBandBytes) + " limit");
    const std::uint64_t raster = static_cast<std::uint64_t>(band) * width * 4;
    if (raster > static_cast<std::uint64_t>(kTiffBandBytes))
        return Refuse(VUNT_PICTURE_NO_MEMORY, "TIFF band of " + std::to_string(band) + " rows, " +
                                                  Mebibytes(raster) + " of pixels: over the " +
                                                  Mebibytes(kTiffBandBytes) + " limit");
    return VUNT_PICTURE_OK;
}

// The rows read together: a strip or a row of tiles.
std::int64_t BandHeight(TIFF* tiff, std::int64_t height) {
    std::uint32_t rows = 0;
    if (TIFFIsTiled(tiff)) {
        TIFFGetField(tiff, TIFFTAG_TILELENGTH, &rows);
    } else {
        TIFFGetFieldDefaulted(tiff, TIFFTAG_ROWSPERSTRIP, &rows);
    }
    return rows == 0 || rows > height ? height : rows;
}

int ReadBands(TIFF* tiff, const std::string& libtiffSays, SampledPicture& picture) {
    std::uint32_t width = 0, height = 0;
    TIFFGetField(tiff, TIFFTAG_IMAGEWIDTH, &width);
    TIFFGetField(tiff, TIFFTAG_IMAGELENGTH, &height);
    std::uint16_t orientation = ORIENTATION_TOPLEFT;
    TIFFGetFieldDefaulted(tiff, TIFFTAG_ORIENTATION, &orientation);
    const std::int64_t band = BandHeight(tiff, height);
    const int layout = CheckLayout(tiff, band, width);
    if (layout != VUNT_PICTURE_OK) return layout;
    char message[1024] = {};
    if (!TIFFRGBAImageOK(tiff, message))
        return Refuse(VUNT_PICTURE_BROKEN_DATA, std::string("TIFF not taken (") + message + ")");
    const int started =
        StartPicture(picture, "TIFF", width, height, VUNT_PICTURE_NO_MEMORY, orientation);
    if (started != VUNT_PICTURE_OK) return started;
    TIFFRGBAImage image;
    if (!TIFFRGBAImageBegin(&image, tiff, 0, message))
        return Refuse(VUNT_PICTURE_BROKEN_DATA, std::string("broken TIFF data (") + message + ")");
    // Rows as they are stored, which the picture places upright: libtiff only mirrors, and only
    // within what it reads.
    image.req_orientation = image.orientation;
    std::vector<std::uint32_t> raster(static_cast<std::size_t>(band) * width);
    int result = VUNT_PICTURE_OK;
    for (std::int64_t y = picture.NextStoredRow(0); y < height;) {
        const std::int64_t top = y / band * band, rows = std::min(band, height - top);
        image.row_offset = static_cast<int>(top);
        image.col_offset = 0;
        if (!TIFFRGBAImageGet(&image, raster.data(), width, static_cast<std::uint32_t>(rows))) {
            result = RefuseBroken(libtiffSays);
            break;
        }
        for (; y < top + rows; y = picture.NextStoredRow(y + 1)) {
            const std::uint32_t* row = &raster[static_cast<std::size_t>((y - top) * width)];
            picture.ForKeptPixelsOfStoredRow(y, [&](int kept, int column, std::int64_t x) {
                const std::uint32_t p = row[x];
                picture.Put(kept, column,
                            {std::uint8_t(TIFFGetR(p)), std::uint8_t(TIFFGetG(p)),
                             std::uint8_t(TIFFGetB(p)), std::uint8_t(TIFFGetA(p))});
            });
        }
    }
    TIFFRGBAImageEnd(&image);
    return result;
}

} // namespace

int ReadTiff(const char* fileName, SampledPicture& picture) {
    TIFFSetErrorHandler(Quiet);
    TIFFSetWarningHandler(Quiet);
    std::string libtiffSays;
    TIFFOpenOptions* options = TIFFOpenOptionsAlloc();
    if (options == nullptr) return Refuse(VUNT_PICTURE_NO_MEMORY, "no memory for libtiff");
    TIFFOpenOptionsSetMaxSingleMemAlloc(options, kTiffSingleAlloc);
    TIFFOpenOptionsSetErrorHandlerExtR(options, KeepError, &libtiffSays);
    // "m": read through the file, not a mapping of all of it.
    TIFF* tiff = TIFFOpenExt(fileName, "rm", options);
    TIFFOpenOptionsFree(options);
    if (tiff == nullptr) return RefuseBroken(libtiffSays);
    const int result = ReadBands(tiff, libtiffSays, picture);
    TIFFClose(tiff);
    return result;
}

} // namespace vuntpic
