// TIFF through libtiff's RGBA reader, one strip or tile row at a time (only those that hold a kept
// pixel), placed upright as its Orientation tag says, so memory is that of one band of rows; a
// picture whose band is too large is refused.
#include "Readers.h"

#include "vunt/picture_plugin.h"

#include <algorithm>
#include <tiffio.h>
#include <vector>

namespace vuntpic {

namespace {

// The largest band of RGBA rows read at once (libtiff holds about as much again while it decodes).
constexpr std::int64_t kTiffBandBytes = std::int64_t{24} << 20;

void Quiet(const char*, const char*, va_list) {}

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

int ReadBands(TIFF* tiff, SampledPicture& picture) {
    std::uint32_t width = 0, height = 0;
    TIFFGetField(tiff, TIFFTAG_IMAGEWIDTH, &width);
    TIFFGetField(tiff, TIFFTAG_IMAGELENGTH, &height);
    std::uint16_t orientation = ORIENTATION_TOPLEFT;
    TIFFGetFieldDefaulted(tiff, TIFFTAG_ORIENTATION, &orientation);
    if (!picture.Start(width, height, orientation)) return VUNT_PICTURE_NO_MEMORY;
    const std::int64_t band = BandHeight(tiff, height);
    if (band * width * 4 > kTiffBandBytes) return VUNT_PICTURE_NO_MEMORY;
    char message[1024] = {};
    TIFFRGBAImage image;
    if (!TIFFRGBAImageOK(tiff, message) || !TIFFRGBAImageBegin(&image, tiff, 0, message))
        return VUNT_PICTURE_BROKEN_DATA;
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
            result = VUNT_PICTURE_BROKEN_DATA;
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
    // "m": read through the file, not a mapping of all of it.
    TIFF* tiff = TIFFOpen(fileName, "rm");
    if (tiff == nullptr) return VUNT_PICTURE_BROKEN_DATA;
    const int result = ReadBands(tiff, picture);
    TIFFClose(tiff);
    return result;
}

} // namespace vuntpic
