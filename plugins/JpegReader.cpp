// JPEG through libjpeg-turbo, turned upright as its EXIF orientation says, skipping the rows the
// saver's stretch drops, so memory is that of a few rows however large the photo.
#include "Limits.h"
#include "Readers.h"
#include "Refusal.h"

#include "vunt/picture_plugin.h"

#include <csetjmp>
#include <cstdint>
#include <jerror.h>
#include <jpeglib.h>
#include <string>

namespace vuntpic {

namespace {

// A progressive (or any multi-scan) file keeps all of its coefficients while it decodes: 2 bytes
// a sample, so 3 bytes a pixel at 4:2:0 (52 megapixels in this budget) and 6 at full colour
// resolution (26 megapixels). A file over it is refused after its header, before any
// coefficient is allocated; with the rows and the kept pixels the helper stays under 256 MiB.
constexpr std::uint64_t kCoefficientBytes = std::uint64_t{150} << 20;
// libjpeg's own ceiling, a backstop above the budget for its tables and rows.
constexpr long kJpegMemoryLimit = 192L << 20;

struct JpegError {
    jpeg_error_mgr manager;
    std::jmp_buf escape;
};

void LeaveJpeg(j_common_ptr cinfo) {
    std::longjmp(reinterpret_cast<JpegError*>(cinfo->err)->escape, 1);
}

void IgnoreJpegMessage(j_common_ptr) {}

// What the whole-picture coefficient buffer of a multi-scan file takes, as libjpeg lays it out:
// each component's blocks rounded up to whole MCUs, 64 coefficients of 2 bytes a block.
std::uint64_t CoefficientBytes(const jpeg_decompress_struct& cinfo) {
    std::uint64_t blocks = 0;
    for (int i = 0; i < cinfo.num_components; ++i) {
        const jpeg_component_info& c = cinfo.comp_info[i];
        const std::uint64_t wide = (c.width_in_blocks + c.h_samp_factor - 1) / c.h_samp_factor;
        const std::uint64_t high = (c.height_in_blocks + c.v_samp_factor - 1) / c.v_samp_factor;
        blocks += wide * c.h_samp_factor * high * c.v_samp_factor;
    }
    return blocks * sizeof(JBLOCK);
}

// The refusal of a multi-scan file whose coefficients are over the budget: its size in
// megapixels, and the limit for its colour sampling.
int RefuseCoefficients(const jpeg_decompress_struct& cinfo) {
    double samplesPerPixel = 0;
    bool full = cinfo.num_components > 1;
    for (int i = 0; i < cinfo.num_components; ++i) {
        const jpeg_component_info& c = cinfo.comp_info[i];
        samplesPerPixel += double(c.h_samp_factor) * c.v_samp_factor /
                           (double(cinfo.max_h_samp_factor) * cinfo.max_v_samp_factor);
        full = full && c.h_samp_factor == cinfo.max_h_samp_factor &&
               c.v_samp_factor == cinfo.max_v_samp_factor;
    }
    const auto limit =
        static_cast<std::uint64_t>(double(kCoefficientBytes) / (2 * samplesPerPixel));
    const std::uint64_t pixels = std::uint64_t{cinfo.image_width} * cinfo.image_height;
    return Refuse(VUNT_PICTURE_NO_MEMORY,
                  std::string(cinfo.progressive_mode ? "progressive" : "multi-scan") + " JPEG of " +
                      Megapixels(pixels) + (full ? " at full colour resolution" : "") +
                      ": over the " + Megapixels(limit) + " limit");
}

// A libjpeg error in words: its own message after what it means for the picture.
int RefuseJpegError(j_common_ptr cinfo) {
    char message[JMSG_LENGTH_MAX] = {};
    (*cinfo->err->format_message)(cinfo, message);
    const int code = cinfo->err->msg_code;
    if (code == JERR_OUT_OF_MEMORY || code == JERR_NO_BACKING_STORE)
        return Refuse(VUNT_PICTURE_NO_MEMORY,
                      std::string("JPEG over its memory limit (") + message + ")");
    return Refuse(VUNT_PICTURE_BROKEN_DATA, std::string("broken JPEG data (") + message + ")");
}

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
    if (setjmp(error.escape)) return RefuseJpegError(reinterpret_cast<j_common_ptr>(&cinfo));
    jpeg_read_header(&cinfo, TRUE);
    if (jpeg_has_multiple_scans(&cinfo) && CoefficientBytes(cinfo) > kCoefficientBytes)
        return RefuseCoefficients(cinfo);
    const int started = StartPicture(picture, "JPEG", cinfo.image_width, cinfo.image_height,
                                     VUNT_PICTURE_NO_MEMORY, orientation);
    if (started != VUNT_PICTURE_OK) return started;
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
