// JPEG through libjpeg-turbo, turned upright as its EXIF orientation says, skipping the rows the
// saver's stretch drops, so memory is that of a few rows however large the photo.
#include "Readers.h"

#include "vunt/picture_plugin.h"

#include <csetjmp>
#include <jerror.h>
#include <jpeglib.h>

namespace vuntpic {

namespace {

// What libjpeg may allocate for one picture. A baseline file needs a few rows; a progressive one
// keeps all of its coefficients (2 bytes a sample: 3 bytes a pixel at 4:2:0, so up to about 16
// megapixels), and one over the limit is refused when decoding starts, before any data is read.
constexpr long kJpegMemoryLimit = 48L << 20;

struct JpegError {
    jpeg_error_mgr manager;
    std::jmp_buf escape;
};

void LeaveJpeg(j_common_ptr cinfo) {
    std::longjmp(reinterpret_cast<JpegError*>(cinfo->err)->escape, 1);
}

void IgnoreJpegMessage(j_common_ptr) {}

// CMYK as Adobe writes it (inverted: 255 is no ink), turned into RGBA in place.
void CmykToRgba(JSAMPROW row, JDIMENSION width) {
    for (JDIMENSION x = 0; x < width; ++x, row += 4) {
        const unsigned k = row[3];
        for (int c = 0; c < 3; ++c) row[c] = static_cast<JSAMPLE>((row[c] * k + 127) / 255);
        row[3] = 255;
    }
}

// Decodes the kept rows; every libjpeg error jumps back here.
int DecodeKeptRows(jpeg_decompress_struct& cinfo, JpegError& error, int orientation,
                   SampledPicture& picture) {
    if (setjmp(error.escape)) {
        const int code = error.manager.msg_code;
        return code == JERR_OUT_OF_MEMORY || code == JERR_NO_BACKING_STORE
                   ? VUNT_PICTURE_NO_MEMORY
                   : VUNT_PICTURE_BROKEN_DATA;
    }
    jpeg_read_header(&cinfo, TRUE);
    if (!picture.Start(cinfo.image_width, cinfo.image_height, orientation))
        return VUNT_PICTURE_NO_MEMORY;
    const bool cmyk = cinfo.jpeg_color_space == JCS_CMYK || cinfo.jpeg_color_space == JCS_YCCK;
    cinfo.out_color_space = cmyk ? JCS_CMYK : JCS_EXT_RGBA;
    jpeg_start_decompress(&cinfo);
    JSAMPARRAY row = (*cinfo.mem->alloc_sarray)(reinterpret_cast<j_common_ptr>(&cinfo), JPOOL_IMAGE,
                                                cinfo.output_width * 4, 1);
    // The stored rows that hold kept pixels, in file order; the others are skipped.
    const std::int64_t height = picture.SourceHeight();
    for (std::int64_t y = picture.NextStoredRow(0); y < height; y = picture.NextStoredRow(y + 1)) {
        const auto wanted = static_cast<JDIMENSION>(y);
        if (wanted > cinfo.output_scanline)
            jpeg_skip_scanlines(&cinfo, wanted - cinfo.output_scanline);
        jpeg_read_scanlines(&cinfo, row, 1);
        if (cmyk) CmykToRgba(row[0], cinfo.output_width);
        picture.ForKeptPixelsOfStoredRow(y, [&](int kept, int column, std::int64_t x) {
            const JSAMPLE* p = row[0] + 4 * x;
            picture.Put(kept, column, {p[0], p[1], p[2], p[3]});
        });
    }
    return VUNT_PICTURE_OK;
}

} // namespace

int ReadJpeg(std::FILE* file, SampledPicture& picture) {
    jpeg_decompress_struct cinfo;
    JpegError error;
    cinfo.err = jpeg_std_error(&error.manager);
    error.manager.error_exit = LeaveJpeg;
    error.manager.output_message = IgnoreJpegMessage;
    jpeg_create_decompress(&cinfo);
    cinfo.mem->max_memory_to_use = kJpegMemoryLimit;
    const int orientation = OrientationOfJpegFile(file);
    jpeg_stdio_src(&cinfo, file);
    const int result = DecodeKeptRows(cinfo, error, orientation, picture);
    jpeg_destroy_decompress(&cinfo);
    return result;
}

} // namespace vuntpic
