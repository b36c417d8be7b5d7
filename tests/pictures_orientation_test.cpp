// Pictures through our plug-in are shown upright as their EXIF orientation says: the frame is the
// whole decode turned upright and then stretched, and a broken orientation reads as upright.
#include "backends/headless/HeadlessPlatform.h"
#include "display/Display.h"
#include "pictures/PictureLoad.h"
#include "platform/Platform.h"
#include "support/HeadlessPictureTest.h"
#include "support/TestFolder.h"
#include "support/TestFrames.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <jpeglib.h>
#include <png.h>
#include <string>
#include <tiffio.h>
#include <vector>
#include <webp/decode.h>
#include <webp/encode.h>

namespace vunt {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

// An RGB picture, 3 bytes a pixel, top row first.
struct Rgb {
    int width = 0, height = 0;
    Bytes pixels;
    const std::uint8_t* At(int x, int y) const {
        return pixels.data() + 3 * (static_cast<std::size_t>(y) * width + x);
    }
};

// The quadrants' colours, top left, top right, bottom left, bottom right.
constexpr std::uint8_t kQuadrant[4][3] = {
    {240, 40, 40}, {40, 200, 40}, {40, 40, 240}, {230, 230, 230}};

// Four quadrants of distinct colours, each pixel shaded a little on its own so that any pixel
// taken from a wrong row or column shows.
Rgb QuadrantPicture(int width, int height) {
    Rgb picture{width, height, {}};
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const auto* base = kQuadrant[(y >= height / 2) * 2 + (x >= width / 2)];
            std::uint32_t h = static_cast<std::uint32_t>(x) * 73856093u ^
                              static_cast<std::uint32_t>(y) * 19349663u;
            h ^= h >> 13;
            h *= 0x5bd1e995u;
            for (int c = 0; c < 3; ++c)
                picture.pixels.push_back(std::uint8_t(base[c] + int((h >> (8 * c)) % 13) - 6));
        }
    }
    return picture;
}

// The upright picture of a stored one, as EXIF defines the orientations: the picture is first
// mirrored along its main diagonal (5 to 8), then left to right, then top to bottom.
Rgb Upright(const Rgb& stored, int orientation) {
    static constexpr bool kTranspose[9] = {0, 0, 0, 0, 0, 1, 1, 1, 1};
    static constexpr bool kMirror[9] = {0, 0, 1, 1, 0, 0, 1, 1, 0};
    static constexpr bool kFlip[9] = {0, 0, 0, 1, 1, 0, 0, 1, 1};
    Rgb turned = stored;
    if (kTranspose[orientation]) {
        turned = {stored.height, stored.width, stored.pixels};
        for (int v = 0; v < turned.height; ++v)
            for (int u = 0; u < turned.width; ++u)
                std::memcpy(&turned.pixels[3 * (std::size_t(v) * turned.width + u)],
                            stored.At(v, u), 3);
    }
    const Rgb source = turned;
    for (int v = 0; v < turned.height; ++v)
        for (int u = 0; u < turned.width; ++u)
            std::memcpy(&turned.pixels[3 * (std::size_t(v) * turned.width + u)],
                        source.At(kMirror[orientation] ? turned.width - 1 - u : u,
                                  kFlip[orientation] ? turned.height - 1 - v : v),
                        3);
    return turned;
}

// A TIFF-structured block with one directory, as EXIF holds it: each entry's value in its first
// bytes (a SHORT in two, anything else in four).
struct Entry {
    std::uint16_t tag, type;
    std::uint32_t count, value;
};

Bytes TiffBlock(bool big, const std::vector<Entry>& entries, std::uint32_t directory = 8,
                int claimedEntries = -1) {
    Bytes b;
    auto put = [&](std::uint32_t v, int bytes) {
        for (int i = 0; i < bytes; ++i) {
            const int shift = big ? 8 * (bytes - 1 - i) : 8 * i;
            b.push_back(std::uint8_t(v >> shift));
        }
    };
    b.insert(b.end(), {std::uint8_t(big ? 'M' : 'I'), std::uint8_t(big ? 'M' : 'I')});
    put(42, 2);
    put(directory, 4);
    put(claimedEntries < 0 ? std::uint32_t(entries.size()) : std::uint32_t(claimedEntries), 2);
    for (const Entry& e : entries) {
        put(e.tag, 2);
        put(e.type, 2);
        put(e.count, 4);
        if (e.type == 3) {
            put(e.value, 2);
            put(0, 2);
        } else {
            put(e.value, 4);
        }
    }
    if (claimedEntries < 0) put(0, 4);
    return b;
}

Bytes OrientationBlock(int orientation, bool big = false) {
    return TiffBlock(big, {{0x0112, 3, 1, std::uint32_t(orientation)}});
}

Bytes ExifSegment(const Bytes& block) {
    Bytes segment(6 + block.size());
    std::memcpy(segment.data(), "Exif\0\0", 6);
    std::copy(block.begin(), block.end(), segment.begin() + 6);
    return segment;
}

// A baseline 4:2:0 JPEG with the given APP1 segments (none when empty) before its frame.
void WriteJpeg(const std::string& path, const Rgb& picture, const std::vector<Bytes>& app1) {
    jpeg_compress_struct cinfo;
    jpeg_error_mgr error;
    cinfo.err = jpeg_std_error(&error);
    jpeg_create_compress(&cinfo);
    std::FILE* out = std::fopen(path.c_str(), "wb");
    ASSERT_NE(out, nullptr);
    jpeg_stdio_dest(&cinfo, out);
    cinfo.image_width = static_cast<JDIMENSION>(picture.width);
    cinfo.image_height = static_cast<JDIMENSION>(picture.height);
    cinfo.input_components = 3;
    cinfo.in_color_space = JCS_RGB;
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, 90, TRUE);
    jpeg_start_compress(&cinfo, TRUE);
    for (const Bytes& segment : app1)
        jpeg_write_marker(&cinfo, JPEG_APP0 + 1, segment.data(),
                          static_cast<unsigned>(segment.size()));
    for (int y = 0; y < picture.height; ++y) {
        JSAMPROW row = const_cast<JSAMPROW>(picture.At(0, y));
        jpeg_write_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    std::fclose(out);
}

// libjpeg's own decode of the whole file, as stored.
Rgb DecodeJpeg(const std::string& path) {
    jpeg_decompress_struct cinfo;
    jpeg_error_mgr error;
    cinfo.err = jpeg_std_error(&error);
    jpeg_create_decompress(&cinfo);
    std::FILE* in = std::fopen(path.c_str(), "rb");
    jpeg_stdio_src(&cinfo, in);
    jpeg_read_header(&cinfo, TRUE);
    cinfo.out_color_space = JCS_RGB;
    jpeg_start_decompress(&cinfo);
    Rgb picture{int(cinfo.output_width), int(cinfo.output_height), {}};
    picture.pixels.resize(std::size_t(picture.width) * picture.height * 3);
    while (cinfo.output_scanline < cinfo.output_height) {
        JSAMPROW row =
            picture.pixels.data() + std::size_t(cinfo.output_scanline) * picture.width * 3;
        jpeg_read_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_decompress(&cinfo);
    jpeg_destroy_decompress(&cinfo);
    std::fclose(in);
    return picture;
}

// A PNG whose eXIf chunk (when there is one) comes before the image data, or after it.
void WritePng(const std::string& path, const Rgb& picture, const Bytes& exif, bool interlaced,
              bool exifLast = false) {
    std::FILE* out = std::fopen(path.c_str(), "wb");
    ASSERT_NE(out, nullptr);
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    png_init_io(png, out);
    png_set_IHDR(png, info, png_uint_32(picture.width), png_uint_32(picture.height), 8,
                 PNG_COLOR_TYPE_RGB, interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    Bytes chunk = exif;
    if (!exif.empty() && !exifLast)
        png_set_eXIf_1(png, info, png_uint_32(chunk.size()), chunk.data());
    png_write_info(png, info);
    const int passes = interlaced ? png_set_interlace_handling(png) : 1;
    for (int pass = 0; pass < passes; ++pass)
        for (int y = 0; y < picture.height; ++y) png_write_row(png, picture.At(0, y));
    if (!exif.empty() && exifLast)
        png_set_eXIf_1(png, info, png_uint_32(chunk.size()), chunk.data());
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    std::fclose(out);
}

// An uncompressed RGB TIFF in strips of 16 rows, or in tiles of 32 x 32.
void WriteTiff(const std::string& path, const Rgb& picture, int orientation, bool tiled) {
    TIFF* tiff = TIFFOpen(path.c_str(), "w");
    ASSERT_NE(tiff, nullptr);
    TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, std::uint32_t(picture.width));
    TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, std::uint32_t(picture.height));
    TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, 8);
    TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, 3);
    TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
    TIFFSetField(tiff, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField(tiff, TIFFTAG_ORIENTATION, orientation);
    if (tiled) {
        constexpr int kTile = 32;
        TIFFSetField(tiff, TIFFTAG_TILEWIDTH, kTile);
        TIFFSetField(tiff, TIFFTAG_TILELENGTH, kTile);
        Bytes tile(kTile * kTile * 3);
        for (int top = 0; top < picture.height; top += kTile) {
            for (int left = 0; left < picture.width; left += kTile) {
                std::fill(tile.begin(), tile.end(), 0);
                for (int y = top; y < std::min(top + kTile, picture.height); ++y)
                    for (int x = left; x < std::min(left + kTile, picture.width); ++x)
                        std::memcpy(&tile[3 * std::size_t((y - top) * kTile + x - left)],
                                    picture.At(x, y), 3);
                TIFFWriteTile(tiff, tile.data(), std::uint32_t(left), std::uint32_t(top), 0, 0);
            }
        }
    } else {
        TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP, 16);
        for (int y = 0; y < picture.height; ++y)
            TIFFWriteScanline(tiff, const_cast<std::uint8_t*>(picture.At(0, y)), std::uint32_t(y),
                              0);
    }
    TIFFClose(tiff);
}

// A WebP in the extended container, its EXIF chunk (when there is one) after the image data.
void WriteWebp(const std::string& path, const Rgb& picture, const Bytes& exif, bool lossless) {
    std::uint8_t* encoded = nullptr;
    const std::size_t size =
        lossless ? WebPEncodeLosslessRGB(picture.pixels.data(), picture.width, picture.height,
                                         picture.width * 3, &encoded)
                 : WebPEncodeRGB(picture.pixels.data(), picture.width, picture.height,
                                 picture.width * 3, 90, &encoded);
    ASSERT_GT(size, 12u);
    auto le = [](Bytes& b, std::uint32_t v, int bytes) {
        for (int i = 0; i < bytes; ++i) b.push_back(std::uint8_t(v >> (8 * i)));
    };
    Bytes chunks = {'V', 'P', '8', 'X'};
    le(chunks, 10, 4);
    le(chunks, exif.empty() ? 0 : 0x08, 4);
    le(chunks, std::uint32_t(picture.width - 1), 3);
    le(chunks, std::uint32_t(picture.height - 1), 3);
    chunks.insert(chunks.end(), encoded + 12, encoded + size);
    WebPFree(encoded);
    if (!exif.empty()) {
        chunks.insert(chunks.end(), {'E', 'X', 'I', 'F'});
        le(chunks, std::uint32_t(exif.size()), 4);
        chunks.insert(chunks.end(), exif.begin(), exif.end());
        if (exif.size() & 1) chunks.push_back(0);
    }
    Bytes file = {'R', 'I', 'F', 'F'};
    le(file, std::uint32_t(chunks.size() + 4), 4);
    file.insert(file.end(), {'W', 'E', 'B', 'P'});
    file.insert(file.end(), chunks.begin(), chunks.end());
    std::FILE* out = std::fopen(path.c_str(), "wb");
    ASSERT_NE(out, nullptr);
    std::fwrite(file.data(), 1, file.size(), out);
    std::fclose(out);
}

Rgb DecodeWebp(const std::string& path) {
    std::FILE* in = std::fopen(path.c_str(), "rb");
    Bytes file(fs::file_size(path));
    file.resize(std::fread(file.data(), 1, file.size(), in));
    std::fclose(in);
    Rgb picture;
    std::uint8_t* rgb = WebPDecodeRGB(file.data(), file.size(), &picture.width, &picture.height);
    if (rgb == nullptr) return picture;
    picture.pixels.assign(rgb, rgb + std::size_t(picture.width) * picture.height * 3);
    WebPFree(rgb);
    return picture;
}

class OrientationTest : public HeadlessPictureTest {
  protected:
    void SetUp() override {
        plugin = fs::path(VUNT_BINARY_DIR) / "vunt-pictures.spi";
        if (!fs::exists(plugin)) GTEST_SKIP() << "the plug-in is not built";
        StartIn("orientation");
    }
    std::string PathOf(const std::string& name) const { return (folder / name).string(); }

    // The frame of a picture stretched as the saver stretches a plug-in's picture.
    static SurfaceSlot FrameOf(const Rgb& picture, int w, int h) {
        return StretchedFrame(picture.pixels.data(), picture.width, picture.height, w, h);
    }
    // Our plug-in's frame of the file equals the stored picture turned upright and stretched.
    void ExpectUpright(const std::string& path, const Rgb& stored, int orientation,
                       bool strip = true) {
        const Rgb upright = Upright(stored, orientation);
        for (const auto& [w, h] : {std::pair{320, 240}, std::pair{1016, 16}}) {
            if (w == 1016 && !strip) continue;
            SurfaceSlot ours;
            ASSERT_EQ(LoadPluginPicture(ours, path, plugin.string(), w, h), 1) << w << " x " << h;
            EXPECT_EQ(Differing(*ours, *FrameOf(upright, w, h)), 0) << w << " x " << h;
        }
    }

    fs::path plugin;
};

// Where EXIF says the stored picture's first row and first column are shown; the stored picture's
// corner between them is then the upright picture's corner on those sides.
struct Placement {
    int orientation;
    const char *firstRow, *firstColumn;
};
constexpr Placement kPlacements[] = {
    {1, "top", "left"}, {2, "top", "right"}, {3, "bottom", "right"}, {4, "bottom", "left"},
    {5, "left", "top"}, {6, "right", "top"}, {7, "right", "bottom"}, {8, "left", "bottom"}};

// The upright frame's corners show the quadrants EXIF's placement of the stored picture says.
void ExpectCorners(const Surface& frame, const Placement& placement) {
    auto opposite = [](std::string side) {
        return side == "top"      ? "bottom"
               : side == "bottom" ? "top"
               : side == "left"   ? "right"
                                  : "left";
    };
    // The stored quadrants (top left, top right, bottom left, bottom right) by their sides.
    const std::string row = placement.firstRow, column = placement.firstColumn;
    const std::pair<std::string, std::string> sides[4] = {{row, column},
                                                          {row, opposite(column)},
                                                          {opposite(row), column},
                                                          {opposite(row), opposite(column)}};
    for (int quadrant = 0; quadrant < 4; ++quadrant) {
        const auto& [a, b] = sides[quadrant];
        const bool right = a == "right" || b == "right", bottom = a == "bottom" || b == "bottom";
        const unsigned p = frame.At(right ? frame.width - 3 : 2, bottom ? frame.height - 3 : 2);
        const int got[3] = {int(p >> 11) << 3, int(p >> 5 & 63) << 2, int(p & 31) << 3};
        // The quadrant colour nearest to what the corner shows.
        int nearest = 0, best = 1 << 30;
        for (int q = 0; q < 4; ++q) {
            int distance = 0;
            for (int c = 0; c < 3; ++c) distance += std::abs(got[c] - kQuadrant[q][c]);
            if (distance < best) best = distance, nearest = q;
        }
        EXPECT_EQ(nearest, quadrant)
            << "orientation " << placement.orientation << ", stored quadrant " << quadrant
            << " at the " << (bottom ? "bottom " : "top ") << (right ? "right" : "left");
    }
}

TEST_F(OrientationTest, EveryOrientationOfEveryFormatShowsTheWholeDecodeTurnedUpright) {
    // Wider than tall, so that a turn exchanges the sides; more rows than the 240 kept, so that
    // stored rows are dropped, and more columns, so that a turned picture drops stored columns.
    const Rgb stored = QuadrantPicture(997, 613);
    const char* formats[] = {"jpg", "png", "interlaced.png", "tif", "tiled.tif", "webp"};
    for (const Placement& placement : kPlacements) {
        const int o = placement.orientation;
        for (const std::string format : formats) {
            SCOPED_TRACE(format + " orientation " + std::to_string(o));
            const std::string path = PathOf(std::to_string(o) + "." + format);
            Rgb decoded = stored;
            if (format == "jpg") {
                WriteJpeg(path, stored, {ExifSegment(OrientationBlock(o, o % 2 == 0))});
                decoded = DecodeJpeg(path);
            } else if (format == "png" || format == "interlaced.png") {
                WritePng(path, stored, OrientationBlock(o, o > 4), format != "png");
            } else if (format == "tif" || format == "tiled.tif") {
                WriteTiff(path, stored, o, format != "tif");
            } else {
                WriteWebp(path, stored, ExifSegment(OrientationBlock(o)), true);
            }
            ExpectUpright(path, decoded, o);
            SurfaceSlot frame;
            ASSERT_EQ(LoadPluginPicture(frame, path, plugin.string(), 320, 240), 1);
            ExpectCorners(*frame, placement);
        }
    }
}

TEST_F(OrientationTest, TurnedPictureOfMoreRowsThanColumnsKeptShowsTheWholeDecodeTurned) {
    // 13001 stored rows become 13001 upright columns, of which 12800 are kept.
    const Rgb stored = QuadrantPicture(40, 13001);
    for (int o = 5; o <= 8; ++o) {
        SCOPED_TRACE(o);
        const std::string path = PathOf("tall" + std::to_string(o) + ".jpg");
        WriteJpeg(path, stored, {ExifSegment(OrientationBlock(o))});
        ExpectUpright(path, DecodeJpeg(path), o, false);
    }
}

TEST_F(OrientationTest, LargeLossyWebpIsScaledUpright) {
    // Past the size WebP is decoded whole at, libwebp scales the stored picture to the kept size
    // as it is stored; each pixel shown is then near the nearest pixel of the turned picture.
    const Rgb stored = QuadrantPicture(2000, 3600);
    const std::string path = PathOf("big.webp");
    WriteWebp(path, stored, ExifSegment(OrientationBlock(6)), false);
    const Rgb decoded = DecodeWebp(path);
    ASSERT_EQ(decoded.width, 2000);
    SurfaceSlot ours;
    ASSERT_EQ(LoadPluginPicture(ours, path, plugin.string(), 320, 240), 1);
    EXPECT_LT(MeanDifference(*ours, *FrameOf(Upright(decoded, 6), 320, 240)), 1.5);
    ExpectCorners(*ours, kPlacements[5]);
}

TEST_F(OrientationTest, OrientationOnlyWhereItIsWellFormed) {
    const Rgb stored = QuadrantPicture(301, 203);
    const Bytes xmp = {'h', 't', 't', 'p', ':', '/', '/', 'n', 's', '.', 'a', 'd', 'o', 'b', 'e',
                       '.', 'c', 'o', 'm', '/', 'x', 'a', 'p', '/', '1', '.', '0', '/', 0};
    Bytes truncated = ExifSegment(OrientationBlock(6));
    truncated.resize(truncated.size() - 8);
    Bytes notTiff = ExifSegment(OrientationBlock(6));
    notTiff[6] = 'X';
    // Entries before the orientation, as cameras write them.
    const std::vector<Entry> camera = {
        {0x010F, 2, 6, 0x100}, {0x0110, 2, 8, 0x108}, {0x0112, 3, 1, 8}, {0x011A, 5, 1, 0x110}};
    const struct {
        const char* name;
        std::vector<Bytes> app1;
        int expected;
    } cases[] = {
        {"no Exif segment", {}, 1},
        {"camera entries, big-endian", {ExifSegment(TiffBlock(true, camera))}, 8},
        {"camera entries, little-endian", {ExifSegment(TiffBlock(false, camera))}, 8},
        {"after an XMP segment", {xmp, ExifSegment(OrientationBlock(6))}, 6},
        {"value 0", {ExifSegment(OrientationBlock(0))}, 1},
        {"value 9", {ExifSegment(OrientationBlock(9))}, 1},
        {"value 65535", {ExifSegment(OrientationBlock(65535))}, 1},
        {"type LONG", {ExifSegment(TiffBlock(false, {{0x0112, 4, 1, 6}}))}, 1},
        {"count 0", {ExifSegment(TiffBlock(false, {{0x0112, 3, 0, 6}}))}, 1},
        {"directory past the end",
         {ExifSegment(TiffBlock(false, {{0x0112, 3, 1, 6}}, 0xFFFFFFF0))},
         1},
        {"directory at the last byte", {ExifSegment(TiffBlock(false, {{0x0112, 3, 1, 6}}, 21))}, 1},
        {"entries claimed past the end", {ExifSegment(TiffBlock(false, {}, 8, 0xFFFF))}, 1},
        {"orientation entry cut short", {truncated}, 1},
        {"no TIFF header", {notTiff}, 1},
        {"Exif name alone", {{'E', 'x', 'i', 'f', 0, 0}}, 1},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = PathOf("odd" + std::to_string(n++) + ".jpg");
        WriteJpeg(path, stored, c.app1);
        ExpectUpright(path, DecodeJpeg(path), c.expected);
    }
    // The same blocks in a PNG's eXIf chunk; one after the image data is not looked at.
    const struct {
        const char* name;
        Bytes exif;
        bool last;
        int expected;
    } pngCases[] = {
        {"value 9", OrientationBlock(9), false, 1},
        {"directory past the end", TiffBlock(true, {{0x0112, 3, 1, 6}}, 0x7FFFFFFF), false, 1},
        {"entries claimed past the end", TiffBlock(false, {}, 8, 0xFFFF), false, 1},
        {"after the image data", OrientationBlock(6), true, 1},
        {"camera entries", TiffBlock(true, camera), false, 8}};
    for (const auto& c : pngCases) {
        SCOPED_TRACE(std::string("PNG ") + c.name);
        const std::string path = PathOf("odd" + std::to_string(n++) + ".png");
        WritePng(path, stored, c.exif, false, c.last);
        ExpectUpright(path, stored, c.expected);
    }
    // A WebP whose EXIF chunk claims more bytes than the file holds.
    Bytes cut = ExifSegment(OrientationBlock(6));
    const std::string path = PathOf("cut.webp");
    WriteWebp(path, stored, cut, true);
    fs::resize_file(path, fs::file_size(path) - 10);
    ExpectUpright(path, stored, 1);
}

} // namespace
} // namespace vunt
