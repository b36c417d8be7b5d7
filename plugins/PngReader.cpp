// PNG read row by row through libpng, turned upright as an eXIf chunk says, keeping only the pixels
// the saver's stretch keeps.
//
// The colours are those SDL2_image gives a whole PNG: 16-bit samples cut to their high byte, a
// palette with one fully transparent entry (and no other translucency) keyed by that index, a
// colour key for an RGB or grey tRNS, grey and palette expanded.
#include "Limits.h"
#include "Readers.h"
#include "Refusal.h"

#include "vunt/picture_plugin.h"

#include <csetjmp>
#include <png.h>
#include <string>
#include <vector>

namespace vuntpic {

namespace {

struct PngColors {
    int channels = 0;
    bool palette = false;
    int keyIndex = -1;   // the transparent palette index, or -1
    bool rgbKey = false; // an RGB colour key: pixels of exactly keyColor are transparent
    std::uint8_t keyColor[3] = {};
    png_colorp entries = nullptr;
    int entryCount = 0;
};

// The most libpng may allocate for one chunk (or what one chunk inflates to), and how many
// ancillary chunks it keeps: a chunk claiming more is refused before libpng reads it.
constexpr png_alloc_size_t kChunkBytes = png_alloc_size_t{8} << 20;
constexpr png_uint_32 kCachedChunks = 64;
// The widest and tallest PNG taken, as libpng allows by default.
constexpr png_uint_32 kMaxPngSide = 1000000;
// Chunks the reader has no use for, skipped without libpng allocating for them.
constexpr png_byte kIgnoredChunks[] = {'i', 'C', 'C', 'P', 0,   's', 'P', 'L', 'T',
                                       0,   't', 'E', 'X', 't', 0,   'z', 'T', 'X',
                                       't', 0,   'i', 'T', 'X', 't', 0};

// The file as libpng reads it, watched chunk by chunk: libpng reads each chunk's 8-byte header
// in one call, so a read of 8 bytes where the next chunk starts is that header.
struct PngStream {
    std::FILE* file;
    std::uint64_t at = 0, nextChunk = 8;
    std::string why; // the reason of the error libpng is about to raise
    bool overLimit = false;
    bool headerNext = false; // the next read is the IHDR chunk's data
};

std::string ChunkName(const png_byte* type) {
    const std::string name(reinterpret_cast<const char*>(type), 4);
    return name == "tEXt" || name == "zTXt" || name == "iTXt" ? "text" : name;
}

// The sides libpng would refuse with a message of its own, refused with the picture's size.
void RefuseOversize(png_structp png, PngStream& stream, const png_byte* ihdr) {
    const png_uint_32 width = png_get_uint_32(ihdr), height = png_get_uint_32(ihdr + 4);
    if (width <= kMaxPngSide && height <= kMaxPngSide) return;
    stream.why = "PNG of " + std::to_string(width) + " x " + std::to_string(height) +
                 ": over the " + std::to_string(kMaxPngSide) + " pixels a side limit";
    stream.overLimit = true;
    png_error(png, "picture too large");
}

void ReadPngData(png_structp png, png_bytep data, std::size_t length) {
    auto* stream = static_cast<PngStream*>(png_get_io_ptr(png));
    if (std::fread(data, 1, length, stream->file) != length) {
        stream->why = "PNG data ends early";
        png_error(png, "read error");
    }
    const bool header = length == 8 && stream->at == stream->nextChunk;
    stream->at += length;
    if (stream->headerNext && length >= 8) RefuseOversize(png, *stream, data);
    stream->headerNext = header && std::string(reinterpret_cast<char*>(data + 4), 4) == "IHDR";
    if (!header) return;
    const std::uint64_t size = png_get_uint_32(data);
    stream->nextChunk = stream->at + size + 4;
    if (size > kChunkBytes && std::string(reinterpret_cast<char*>(data + 4), 4) != "IDAT") {
        stream->why = "PNG " + ChunkName(data + 4) + " chunk of " + Mebibytes(size) +
                      ": over the " + Mebibytes(kChunkBytes) + " limit";
        stream->overLimit = true;
        png_error(png, "chunk too large");
    }
}

void OnPngError(png_structp png, png_const_charp message) {
    auto* stream = static_cast<PngStream*>(png_get_io_ptr(png));
    if (stream != nullptr && stream->why.empty())
        stream->why = std::string("broken PNG data (") + message + ")";
    png_longjmp(png, 1);
}

// Bounds every allocation libpng makes for the file before it reads the first chunk.
void LimitPng(png_structp png) {
    png_set_user_limits(png, kMaxPngSide, kMaxPngSide);
    png_set_chunk_malloc_max(png, kChunkBytes);
    png_set_chunk_cache_max(png, kCachedChunks);
    png_set_keep_unknown_chunks(png, PNG_HANDLE_CHUNK_NEVER, nullptr, 0);
    png_set_keep_unknown_chunks(png, PNG_HANDLE_CHUNK_NEVER, kIgnoredChunks,
                                sizeof kIgnoredChunks / 5);
}

void OnPngWarning(png_structp, png_const_charp) {}

// Sets up libpng's transforms; the row layout that results is described in colors.
void ChooseTransforms(png_structp png, png_infop info, PngColors& colors) {
    const int colorType = png_get_color_type(png, info);
    png_set_strip_16(png);
    png_set_packing(png);
    if (colorType == PNG_COLOR_TYPE_GRAY) png_set_expand(png);
    if (png_get_valid(png, info, PNG_INFO_tRNS)) {
        png_bytep alpha = nullptr;
        int count = 0;
        png_color_16p color = nullptr;
        png_get_tRNS(png, info, &alpha, &count, &color);
        if (colorType == PNG_COLOR_TYPE_PALETTE) {
            int key = -1, i = 0;
            for (; i < count; ++i) {
                if (alpha[i] == 0 && key < 0) {
                    key = i;
                } else if (alpha[i] != 255) {
                    break;
                }
            }
            if (i == count) {
                colors.keyIndex = key;
            } else {
                png_set_expand(png);
            }
        } else if (colorType == PNG_COLOR_TYPE_GRAY) {
            png_set_gray_to_rgb(png);
        } else {
            // The key keeps the low byte of each 16-bit sample, as SDL2_image's does.
            colors.rgbKey = true;
            colors.keyColor[0] = static_cast<std::uint8_t>(color->red);
            colors.keyColor[1] = static_cast<std::uint8_t>(color->green);
            colors.keyColor[2] = static_cast<std::uint8_t>(color->blue);
        }
    }
    png_read_update_info(png, info);
    colors.channels = png_get_channels(png, info);
    colors.palette = png_get_color_type(png, info) == PNG_COLOR_TYPE_PALETTE;
    if (colors.palette) png_get_PLTE(png, info, &colors.entries, &colors.entryCount);
}

Rgba PixelAt(const PngColors& colors, const std::uint8_t* row, std::size_t x) {
    switch (colors.channels) {
    case 1: {
        const std::uint8_t v = row[x];
        if (!colors.palette) return {v, v, v, 255};
        if (v >= colors.entryCount) return {0, 0, 0, 255};
        const png_color& c = colors.entries[v];
        return {c.red, c.green, c.blue, std::uint8_t(v == colors.keyIndex ? 0 : 255)};
    }
    case 2:
        return {row[2 * x], row[2 * x], row[2 * x], row[2 * x + 1]};
    case 3: {
        const std::uint8_t* p = row + 3 * x;
        const bool key = colors.rgbKey && p[0] == colors.keyColor[0] &&
                         p[1] == colors.keyColor[1] && p[2] == colors.keyColor[2];
        return {p[0], p[1], p[2], std::uint8_t(key ? 0 : 255)};
    }
    default:
        return {row[4 * x], row[4 * x + 1], row[4 * x + 2], row[4 * x + 3]};
    }
}

// The Adam7 pass that holds pixel (x, y).
int PassOf(std::int64_t x, std::int64_t y) {
    static constexpr int kPass[8][8] = {{0, 5, 3, 5, 1, 5, 3, 5}, {6, 6, 6, 6, 6, 6, 6, 6},
                                        {4, 5, 4, 5, 4, 5, 4, 5}, {6, 6, 6, 6, 6, 6, 6, 6},
                                        {2, 5, 3, 5, 2, 5, 3, 5}, {6, 6, 6, 6, 6, 6, 6, 6},
                                        {4, 5, 4, 5, 4, 5, 4, 5}, {6, 6, 6, 6, 6, 6, 6, 6}};
    return kPass[y & 7][x & 7];
}

void ReadPlainRows(png_structp png, const PngColors& colors, std::vector<std::uint8_t>& row,
                   SampledPicture& picture) {
    for (std::int64_t y = 0; y < picture.SourceHeight(); ++y) {
        png_read_row(png, row.data(), nullptr);
        picture.ForKeptPixelsOfStoredRow(y, [&](int kept, int column, std::int64_t x) {
            picture.Put(kept, column, PixelAt(colors, row.data(), static_cast<std::size_t>(x)));
        });
    }
}

// An interlaced file comes as seven reduced pictures; each kept pixel is taken from the pass row
// that holds it, so only one row is ever held.
void ReadInterlacedRows(png_structp png, const PngColors& colors, std::vector<std::uint8_t>& row,
                        SampledPicture& picture) {
    const auto width = static_cast<png_uint_32>(picture.SourceWidth());
    const auto height = static_cast<png_uint_32>(picture.SourceHeight());
    for (int pass = 0; pass < 7; ++pass) {
        if (PNG_PASS_COLS(width, pass) == 0 || PNG_PASS_ROWS(height, pass) == 0) continue;
        for (png_uint_32 passRow = 0; passRow < PNG_PASS_ROWS(height, pass); ++passRow) {
            png_read_row(png, row.data(), nullptr);
            const std::int64_t y = PNG_ROW_FROM_PASS_ROW(passRow, pass);
            picture.ForKeptPixelsOfStoredRow(y, [&](int kept, int column, std::int64_t x) {
                if (PassOf(x, y) != pass) return;
                const auto passColumn = static_cast<std::size_t>((x - PNG_PASS_START_COL(pass)) >>
                                                                 PNG_PASS_COL_SHIFT(pass));
                picture.Put(kept, column, PixelAt(colors, row.data(), passColumn));
            });
        }
    }
}

// The orientation of an eXIf chunk that comes before the image data; upright without one.
int OrientationOf(png_structp png, png_infop info) {
    png_uint_32 size = 0;
    png_bytep exif = nullptr;
    if (png_get_eXIf_1(png, info, &size, &exif) == 0) return kUpright;
    return OrientationOfExif(exif, size);
}

// Reads the file's rows once libpng is set up; a libpng error jumps back here. Nothing this
// function owns lives across the jump: the row buffer belongs to the caller.
int DecodeRows(png_structp png, png_infop info, std::vector<std::uint8_t>& row,
               SampledPicture& picture) {
    if (setjmp(png_jmpbuf(png)) != 0) {
        const auto* stream = static_cast<const PngStream*>(png_get_io_ptr(png));
        return Refuse(stream->overLimit ? VUNT_PICTURE_NO_MEMORY : VUNT_PICTURE_BROKEN_DATA,
                      stream->why);
    }
    png_read_info(png, info);
    PngColors colors;
    ChooseTransforms(png, info, colors);
    const int started = StartPicture(picture, "PNG", png_get_image_width(png, info),
                                     png_get_image_height(png, info), VUNT_PICTURE_NO_MEMORY,
                                     OrientationOf(png, info));
    if (started != VUNT_PICTURE_OK) return started;
    row.resize(png_get_rowbytes(png, info));
    if (png_get_interlace_type(png, info) == PNG_INTERLACE_NONE) {
        ReadPlainRows(png, colors, row, picture);
    } else {
        ReadInterlacedRows(png, colors, row, picture);
    }
    return VUNT_PICTURE_OK;
}

} // namespace

int ReadPng(std::FILE* file, SampledPicture& picture) {
    png_structp png =
        png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, OnPngError, OnPngWarning);
    if (png == nullptr) return Refuse(VUNT_PICTURE_NO_MEMORY, "no memory for libpng");
    png_infop info = png_create_info_struct(png);
    if (info == nullptr) {
        png_destroy_read_struct(&png, nullptr, nullptr);
        return Refuse(VUNT_PICTURE_NO_MEMORY, "no memory for libpng");
    }
    PngStream stream{file, 0, 8, {}, false, false};
    png_set_read_fn(png, &stream, ReadPngData);
    LimitPng(png);
    std::vector<std::uint8_t> row;
    const int result = DecodeRows(png, info, row, picture);
    png_destroy_read_struct(&png, &info, nullptr);
    return result;
}

} // namespace vuntpic
