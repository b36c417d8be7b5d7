// TIFF through libtiff's RGBA reader, one strip or tile row at a time (only those that hold a kept
// row), so memory is that of one band of rows; a picture whose band is too large is refused.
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

// The rows read together: a strip or a row of tiles; the whole picture when it is not stored top
// row first, as libtiff turns it only within what it reads.
std::int64_t BandHeight(TIFF* tiff, std::int64_t height) {
    std::uint16_t orientation = ORIENTATION_TOPLEFT;
    TIFFGetFieldDefaulted(tiff, TIFFTAG_ORIENTATION, &orientation);
    if (orientation != ORIENTATION_TOPLEFT) return height;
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
    if (!picture.Start(width, height)) return VUNT_PICTURE_NO_MEMORY;
    const std::int64_t band = BandHeight(tiff, height);
    if (band * width * 4 > kTiffBandBytes) return VUNT_PICTURE_NO_MEMORY;
    char message[1024] = {};
    TIFFRGBAImage image;
    if (!TIFFRGBAImageOK(tiff, message) || !TIFFRGBAImageBegin(&image, tiff, 0, message))
        return VUNT_PICTURE_BROKEN_DATA;
    image.req_orientation = ORIENTATION_TOPLEFT;
    std::vector<std::uint32_t> raster(static_cast<std::size_t>(band) * width);
    int result = VUNT_PICTURE_OK;
    int kept = 0;
    for (std::int64_t top = 0; top < height && kept < picture.KeptHeight(); top += band) {
        const std::int64_t rows = std::min(band, height - top);
        if (picture.SourceRow(kept) >= top + rows) continue;
        image.row_offset = static_cast<int>(top);
        image.col_offset = 0;
        if (!TIFFRGBAImageGet(&image, raster.data(), width, static_cast<std::uint32_t>(rows))) {
            result = VUNT_PICTURE_BROKEN_DATA;
            break;
        }
        for (; kept < picture.KeptHeight() && picture.SourceRow(kept) < top + rows; ++kept) {
            const std::uint32_t* row =
                &raster[static_cast<std::size_t>((picture.SourceRow(kept) - top) * width)];
            for (int column = 0; column < picture.KeptWidth(); ++column) {
                const std::uint32_t p = row[picture.SourceColumn(column)];
                picture.Put(kept, column,
                            {std::uint8_t(TIFFGetR(p)), std::uint8_t(TIFFGetG(p)),
                             std::uint8_t(TIFFGetB(p)), std::uint8_t(TIFFGetA(p))});
            }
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
