// Pictures through our plug-in: every format shows the frame a whole decode of the picture shows,
// pictures far larger than a whole decode could hold load, and an oversized one is refused.
#include "backends/headless/HeadlessPlatform.h"
#include "display/Display.h"
#include "pictures/PictureLoad.h"
#include "platform/Platform.h"
#include "support/HeadlessPictureTest.h"
#include "support/TestFolder.h"
#include "support/TestFrames.h"
#include "vunt/picture_plugin.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <png.h>
#include <string>
#include <vector>

namespace vunt {
namespace {

namespace fs = std::filesystem;

// A PNG of any colour type, bit depth, interlace and transparency, its samples drawn from a
// fixed sequence so that every value of the depth occurs.
struct PngKind {
    const char* name;
    int colorType, depth;
    bool interlaced;
    enum { None, KeyOne, Translucent } trns;
};

std::uint32_t Mix(std::uint32_t x, std::uint32_t y, std::uint32_t k) {
    std::uint32_t h = x * 73856093u ^ y * 19349663u ^ k * 83492791u;
    h ^= h >> 13;
    h *= 0x5bd1e995u;
    return h ^ (h >> 15);
}

bool WriteKindPng(const std::string& path, int width, int height, const PngKind& kind) {
    std::FILE* out = std::fopen(path.c_str(), "wb");
    if (out == nullptr) return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        std::fclose(out);
        return false;
    }
    png_init_io(png, out);
    png_set_IHDR(png, info, width, height, kind.depth, kind.colorType,
                 kind.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    const int levels = 1 << kind.depth;
    if (kind.colorType == PNG_COLOR_TYPE_PALETTE) {
        std::vector<png_color> entries(static_cast<std::size_t>(levels));
        for (int i = 0; i < levels; ++i)
            entries[i] = {png_byte(Mix(i, 1, 2)), png_byte(Mix(i, 3, 4)), png_byte(Mix(i, 5, 6))};
        png_set_PLTE(png, info, entries.data(), levels);
        if (kind.trns != PngKind::None) {
            std::vector<png_byte> alpha(static_cast<std::size_t>(levels), 255);
            alpha[1 % levels] = 0;
            if (kind.trns == PngKind::Translucent) alpha[0] = 100;
            png_set_tRNS(png, info, alpha.data(), levels, nullptr);
        }
    } else if (kind.trns != PngKind::None) {
        // The key is a sample value that occurs: 1 in every channel.
        png_color_16 key{0, 1, 1, 1, 1};
        png_set_tRNS(png, info, nullptr, 0, &key);
    }
    png_write_info(png, info);
    if (kind.depth == 16) png_set_swap(png);
    const int passes = kind.interlaced ? png_set_interlace_handling(png) : 1;
    const int channels = kind.colorType == PNG_COLOR_TYPE_RGB_ALPHA ? 4
                         : kind.colorType == PNG_COLOR_TYPE_RGB     ? 3
                         : kind.colorType == PNG_COLOR_TYPE_GA      ? 2
                                                                    : 1;
    std::vector<png_byte> row(static_cast<std::size_t>(width) * channels * 2 + 8);
    for (int pass = 0; pass < passes; ++pass) {
        for (int y = 0; y < height; ++y) {
            std::fill(row.begin(), row.end(), 0);
            for (int x = 0; x < width; ++x) {
                for (int c = 0; c < channels; ++c) {
                    // Small values often, so that the colour key of a tRNS matches some pixels.
                    const std::uint32_t h = Mix(x / 3, y / 2, c);
                    std::uint32_t v = (h & 3) == 0 ? 1 : (h >> 4) % levels;
                    if (kind.trns != PngKind::None && kind.colorType != PNG_COLOR_TYPE_PALETTE)
                        v = (Mix(x / 3, y / 2, 9) & 3) == 0 ? 1 : v;
                    const std::size_t i = static_cast<std::size_t>(x) * channels + c;
                    if (kind.depth == 16) {
                        row[2 * i] = png_byte(v);
                        row[2 * i + 1] = png_byte(v >> 8);
                    } else if (kind.depth == 8) {
                        row[i] = png_byte(v);
                    } else {
                        const std::size_t bit = i * kind.depth;
                        row[bit / 8] |= png_byte(v << (8 - kind.depth - bit % 8));
                    }
                }
            }
            png_write_row(png, row.data());
        }
    }
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return std::fclose(out) == 0;
}

class PhotoTest : public HeadlessPictureTest {
  protected:
    void SetUp() override {
        tool = fs::path(VUNT_BINARY_DIR) / "make-test-photo";
        plugin = fs::path(VUNT_BINARY_DIR) / "vunt-pictures.spi";
        whole = fs::path(VUNT_BINARY_DIR) / "reference-plugins" / "whole-decode.spi";
        if (!fs::exists(tool) || !fs::exists(plugin) || !fs::exists(whole))
            GTEST_SKIP() << "the tools are not built";
        StartIn("photo");
    }
    std::string Make(const std::string& name, int w, int h, const std::string& option = "") {
        const fs::path path = folder / name;
        std::string command = "'";
        command += tool.string();
        command += "' '";
        command += path.string();
        command += "' " + std::to_string(w) + " " + std::to_string(h) + " 7 " + option;
        EXPECT_EQ(std::system(command.c_str()), 0) << command;
        return path.string();
    }
    // Our plug-in shows the picture on 320 x 240, and on the 1016 x 16 glyph strip unless it is
    // wider than the 12800 columns kept, exactly as the whole picture decoded by SDL2_image does.
    void ExpectSameAsWholeDecode(const std::string& path, bool strip = true) {
        SCOPED_TRACE(fs::path(path).filename().string());
        for (const auto& [w, h] : {std::pair{320, 240}, std::pair{1016, 16}}) {
            if (w == 1016 && !strip) continue;
            SurfaceSlot ours, reference;
            ASSERT_EQ(LoadPluginPicture(reference, path, whole.string(), w, h), 1);
            ASSERT_EQ(LoadPluginPicture(ours, path, plugin.string(), w, h), 1);
            EXPECT_EQ(Differing(*ours, *reference), 0) << w << " x " << h;
        }
    }

    int PluginResult(const std::string& path) {
        return Host().PluginGetPicture(plugin.string(), path).result;
    }

    fs::path tool, plugin, whole;
};

TEST_F(PhotoTest, PngOfEveryKindShowsWhatTheWholePictureShows) {
    const PngKind kinds[] = {
        {"gray1", PNG_COLOR_TYPE_GRAY, 1, false, PngKind::None},
        {"gray2i", PNG_COLOR_TYPE_GRAY, 2, true, PngKind::None},
        {"gray4", PNG_COLOR_TYPE_GRAY, 4, false, PngKind::None},
        {"gray8i", PNG_COLOR_TYPE_GRAY, 8, true, PngKind::None},
        {"gray16", PNG_COLOR_TYPE_GRAY, 16, false, PngKind::None},
        {"rgb8", PNG_COLOR_TYPE_RGB, 8, false, PngKind::None},
        {"rgb8i", PNG_COLOR_TYPE_RGB, 8, true, PngKind::None},
        {"rgb16", PNG_COLOR_TYPE_RGB, 16, false, PngKind::None},
        {"rgb8key", PNG_COLOR_TYPE_RGB, 8, false, PngKind::KeyOne},
        {"rgb16keyi", PNG_COLOR_TYPE_RGB, 16, true, PngKind::KeyOne},
        {"pal1", PNG_COLOR_TYPE_PALETTE, 1, false, PngKind::None},
        {"pal2i", PNG_COLOR_TYPE_PALETTE, 2, true, PngKind::KeyOne},
        {"pal4key", PNG_COLOR_TYPE_PALETTE, 4, false, PngKind::KeyOne},
        {"pal8", PNG_COLOR_TYPE_PALETTE, 8, false, PngKind::None},
        {"pal8translucenti", PNG_COLOR_TYPE_PALETTE, 8, true, PngKind::Translucent},
        {"rgba8", PNG_COLOR_TYPE_RGB_ALPHA, 8, false, PngKind::None},
        {"rgba16i", PNG_COLOR_TYPE_RGB_ALPHA, 16, true, PngKind::None},
    };
    // Enlarged, shrunk, as wide as the plug-in keeps, wider, and taller.
    const std::pair<int, int> sizes[] = {{37, 23}, {703, 501}, {12800, 5}, {41003, 7}, {5, 2411}};
    for (const PngKind& kind : kinds) {
        for (const auto& [w, h] : sizes) {
            const std::string path = (folder / (std::string(kind.name) + "-" + std::to_string(w) +
                                                "x" + std::to_string(h) + ".png"))
                                         .string();
            ASSERT_TRUE(WriteKindPng(path, w, h, kind));
            ExpectSameAsWholeDecode(path, w <= 12800);
        }
    }
}

TEST_F(PhotoTest, GreyPngWithTransparencyShowsItsGreyAndItsTransparency) {
    // SDL2_image read these as 5-6-5 pixels (grey and alpha bytes taken for one colour), so the
    // whole decode is no reference here: libpng's own RGBA reading is.
    const PngKind kinds[] = {{"graykey", PNG_COLOR_TYPE_GRAY, 8, false, PngKind::KeyOne},
                             {"graykeyi", PNG_COLOR_TYPE_GRAY, 4, true, PngKind::KeyOne},
                             {"ga", PNG_COLOR_TYPE_GA, 8, false, PngKind::None},
                             {"gai", PNG_COLOR_TYPE_GA, 8, true, PngKind::None}};
    for (const PngKind& kind : kinds) {
        SCOPED_TRACE(kind.name);
        const std::string path = (folder / (std::string(kind.name) + ".png")).string();
        ASSERT_TRUE(WriteKindPng(path, 703, 501, kind));
        png_image image{};
        image.version = PNG_IMAGE_VERSION;
        ASSERT_TRUE(png_image_begin_read_from_file(&image, path.c_str()));
        image.format = PNG_FORMAT_RGBA;
        std::vector<std::uint8_t> rgba(PNG_IMAGE_SIZE(image));
        ASSERT_TRUE(png_image_finish_read(&image, nullptr, rgba.data(), 0, nullptr));
        SurfaceSlot ours;
        ASSERT_EQ(LoadPluginPicture(ours, path, plugin.string(), 320, 240), 1);
        EXPECT_EQ(Differing(*ours, *StretchedRgbaFrame(rgba, 703, 501, 320, 240)), 0);
    }
}

TEST_F(PhotoTest, PhotosOfEveryFormatShowWhatTheWholePictureShows) {
    // Smaller and larger than what is shown.
    const char* formats[][2] = {{"jpg", ""},
                                {"jpg", "progressive"},
                                {"png", "interlaced"},
                                {"gif", ""},
                                {"gif", "interlaced"},
                                {"tif", ""},
                                {"tif", "tiled"},
                                {"tif", "onestrip"},
                                {"webp", ""},
                                {"webp", "lossless"},
                                {"bmp", ""}};
    int n = 0;
    for (const auto& [extension, option] : formats) {
        for (const auto& [w, h] : {std::pair{640, 480}, std::pair{2411, 1777}}) {
            std::string name = "photo" + std::to_string(n++) + "." + extension;
            // A BMP named in capitals goes to the plug-ins.
            if (std::string(extension) == "bmp") name = "photo" + std::to_string(n) + ".BMP";
            ExpectSameAsWholeDecode(Make(name, w, h, option));
        }
    }
}

std::vector<std::uint8_t> Pixels(int width, int height, int channels) {
    std::vector<std::uint8_t> bytes;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            for (int c = 0; c < channels; ++c) bytes.push_back(std::uint8_t(Mix(x / 2, y, c)));
    return bytes;
}

std::string WriteBytes(const fs::path& path, const std::vector<std::uint8_t>& bytes) {
    std::FILE* out = std::fopen(path.string().c_str(), "wb");
    std::fwrite(bytes.data(), 1, bytes.size(), out);
    std::fclose(out);
    return path.string();
}

TEST_F(PhotoTest, FormatsLeftToSdlImageShowWhatTheWholePictureShows) {
    const int w = 703, h = 501;
    auto netpbm = [&](const char* magic, int channels) {
        const std::string head = std::string(magic) + "\n# made by the test\n703 501\n255\n";
        std::vector<std::uint8_t> bytes(head.begin(), head.end());
        const std::vector<std::uint8_t> pixels = Pixels(w, h, channels);
        bytes.insert(bytes.end(), pixels.begin(), pixels.end());
        return bytes;
    };
    // Uncompressed true-colour TGA, top row first or bottom row first, with alpha or without.
    auto tga = [&](int bits, bool topFirst) {
        std::vector<std::uint8_t> bytes = {
            0,
            0,
            2,
            0,
            0,
            0,
            0,
            0,
            0,
            0,
            0,
            0,
            std::uint8_t(w),
            std::uint8_t(w >> 8),
            std::uint8_t(h),
            std::uint8_t(h >> 8),
            std::uint8_t(bits),
            std::uint8_t((topFirst ? 0x20 : 0) | (bits == 32 ? 8 : 0))};
        const std::vector<std::uint8_t> pixels = Pixels(w, h, bits / 8);
        bytes.insert(bytes.end(), pixels.begin(), pixels.end());
        return bytes;
    };
    const std::pair<const char*, std::vector<std::uint8_t>> files[] = {
        {"colour.ppm", netpbm("P6", 3)},
        {"grey.pgm", netpbm("P5", 1)},
        {"top.tga", tga(24, true)},
        {"bottom.TGA", tga(24, false)},
        {"alpha.tga", tga(32, true)}};
    for (const auto& [name, bytes] : files)
        ExpectSameAsWholeDecode(WriteBytes(folder / name, bytes));
}

TEST_F(PhotoTest, JpegShowsWhatTheBmpOfTheSamePictureShows) {
    // 640 x 480 and 4100 x 3000; the BMP of the same picture is sampled exactly.
    const struct {
        int w, h;
        const char *bmp, *jpeg;
    } cases[] = {{640, 480, "small.bmp", "small.jpg"}, {4100, 3000, "large.bmp", "large.jpg"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.jpeg);
        SurfaceSlot fromBmp, fromJpeg;
        ASSERT_EQ(LoadBitmapFile(fromBmp, Make(c.bmp, c.w, c.h), 320, 240), 1);
        ASSERT_EQ(LoadPluginPicture(fromJpeg, Make(c.jpeg, c.w, c.h), plugin.string(), 320, 240),
                  1);
        EXPECT_LT(MeanDifference(*fromBmp, *fromJpeg), 1.5);
    }
}

TEST_F(PhotoTest, PhotosOverSixtySevenMegapixelsLoad) {
    // The picture's colours follow its width and height; only its fine texture is of the pixel.
    SurfaceSlot big, small;
    ASSERT_EQ(LoadPluginPicture(big, Make("big.jpg", 9000, 7500), plugin.string(), 320, 240), 1);
    ASSERT_EQ(LoadBitmapFile(small, Make("small.bmp", 900, 750), 320, 240), 1);
    EXPECT_LT(MeanDifference(*big, *small), 3.0);
}

TEST_F(PhotoTest, CmykJpegShowsItsColours) {
    // SDL2_image took the four inks for blue, green, red and alpha.
    SurfaceSlot cmyk, rgb;
    ASSERT_EQ(
        LoadPluginPicture(cmyk, Make("cmyk.jpg", 640, 480, "cmyk"), plugin.string(), 320, 240), 1);
    ASSERT_EQ(LoadBitmapFile(rgb, Make("rgb.bmp", 640, 480), 320, 240), 1);
    EXPECT_LT(MeanDifference(*cmyk, *rgb), 1.0);
}

TEST_F(PhotoTest, PicturesLargerThanAWholeDecodeCouldHoldLoad) {
    // 67.5 megapixels, past what the saver takes whole. The saver's own BMP reader samples the
    // same picture exactly: the lossless formats show exactly its frame, the others nearly.
    const int w = 9000, h = 7500;
    SurfaceSlot truth;
    ASSERT_EQ(LoadBitmapFile(truth, Make("truth.bmp", w, h), 320, 240), 1);
    fs::remove(folder / "truth.bmp");
    const struct {
        const char *name, *option;
        bool exact;
    } cases[] = {{"big.png", "", true},
                 {"bigi.png", "interlaced", true},
                 {"big.tif", "", true},
                 {"bigt.tif", "tiled", true},
                 {"big.jpg", "", false},
                 {"big.gif", "", false},
                 {"bigi.gif", "interlaced", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = Make(c.name, w, h, c.option);
        SurfaceSlot slot;
        ASSERT_EQ(LoadPluginPicture(slot, path, plugin.string(), 320, 240), 1);
        if (c.exact) {
            EXPECT_EQ(Differing(*slot, *truth), 0);
        } else {
            // The GIF's colours are a 6 x 7 x 6 cube; the JPEG's are near.
            EXPECT_LT(MeanDifference(*slot, *truth),
                      c.name[4] == 'g' || c.name[5] == 'g' ? 3.5 : 1.0);
        }
        fs::remove(path);
    }
}

TEST_F(PhotoTest, LargeLossyWebpIsScaledWhileItDecodes) {
    // Over the 6 megapixels WebP is decoded whole at: libwebp scales it to the kept size, so each
    // pixel is the mean of its cell, near the nearest pixel of a photo.
    SurfaceSlot webp, truth;
    ASSERT_EQ(LoadPluginPicture(webp, Make("big.webp", 4000, 3000), plugin.string(), 320, 240), 1);
    ASSERT_EQ(LoadBitmapFile(truth, Make("truth.bmp", 4000, 3000), 320, 240), 1);
    EXPECT_LT(MeanDifference(*webp, *truth), 1.5);
}

TEST_F(PhotoTest, PicturesOverTheirBudgetAreRefusedBeforeTheyAreDecoded) {
    // A BMP header (read through SDL2_image, whole) of 5000 x 5000; a lossless WebP header of
    // 10000 x 10000 (libwebp holds every pixel of one); a TIFF in a single compressed strip of
    // 3000 x 3000, 36 MiB a band; a progressive JPEG of 55 megapixels, 165 MiB of coefficients.
    std::vector<std::uint8_t> bmp = {'B', 'M', 0, 0,    0,    0, 0, 0,    0,    0, 54, 0, 0, 0,  40,
                                     0,   0,   0, 0x88, 0x13, 0, 0, 0x88, 0x13, 0, 0,  1, 0, 24, 0};
    bmp.resize(54, 0);
    const std::uint32_t side = 10000 - 1, bits = side | (side << 14);
    std::vector<std::uint8_t> webp = {'R',
                                      'I',
                                      'F',
                                      'F',
                                      100,
                                      0,
                                      0,
                                      0,
                                      'W',
                                      'E',
                                      'B',
                                      'P',
                                      'V',
                                      'P',
                                      '8',
                                      'L',
                                      88,
                                      0,
                                      0,
                                      0,
                                      0x2f,
                                      std::uint8_t(bits),
                                      std::uint8_t(bits >> 8),
                                      std::uint8_t(bits >> 16),
                                      std::uint8_t(bits >> 24)};
    webp.resize(108, 0);
    const std::string paths[] = {WriteBytes(folder / "huge.BMP", bmp),
                                 WriteBytes(folder / "huge.webp", webp),
                                 Make("strip.tif", 3000, 3000, "onestrip"),
                                 Make("progressive.jpg", 9000, 6100, "progressive")};
    for (const std::string& path : paths) {
        SCOPED_TRACE(path);
        EXPECT_EQ(PluginResult(path), VUNT_PICTURE_NO_MEMORY);
    }
    // Below their budgets the same layouts load.
    EXPECT_EQ(PluginResult(Make("small-strip.tif", 1000, 1000, "onestrip")), VUNT_PICTURE_OK);
    EXPECT_EQ(PluginResult(Make("small-progressive.jpg", 4000, 3000, "progressive")),
              VUNT_PICTURE_OK);
}

} // namespace
} // namespace vunt
