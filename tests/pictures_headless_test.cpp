// Headless runs of the saver with a BMP, PNG, JPEG, missing or broken file as the background.
#include "backends/headless/Png.h"
#include "effects/EffectTable.h"
#include "pictures/BmpReader.h"
#include "resources/BuiltIn.h"
#include "support/TestPictures.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <png.h>
#include <random>
#include <string>
#include <vector>

namespace vunt {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;
using Colour = std::function<std::uint32_t(int x, int y)>; // 0xRRGGBB at a pixel of 320 x 240

// The frame to dump, counted from 0, so the run below asks for kFrame + 1 frames. The number is
// also written out in the name frame-000690.png, which has to change along with it.
constexpr int kFrame = 690;

Bytes Rgb(int w, int h, const std::function<std::uint32_t(int, int)>& colour) {
    Bytes rgb;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // Only the low 24 bits are used, so an alpha in the top byte would be dropped.
            std::uint32_t c = colour(x, y);
            rgb.insert(rgb.end(), {std::uint8_t(c >> 16), std::uint8_t(c >> 8), std::uint8_t(c)});
        }
    return rgb;
}

void WriteFile(const fs::path& path, const Bytes& bytes) {
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
}

// The default settings record with field 10 (BackPicture) replaced by path.
// The default record with another background picture and no random effect over it.
Bytes SettingsWithBackPicture(const std::string& path) {
    Settings settings = DefaultSettings();
    settings.BackPicture = path;
    // An effect left on could cover the background that Agreement measures, so each effect's
    // setting is cleared. The table gives a field number, and the field found for it holds a
    // pointer to the member of Settings to set.
    for (const EffectInfo& effect : EffectTable())
        settings.*FindSettingsField(effect.fieldNumber)->byte = 0;
    return EncodeSettings(settings);
}

// The share of the frame's pixels above the status line that show the expected background.
double Agreement(const Bytes& frame, const Colour& expected) {
    int same = 0, total = 0;
    // The lowest 16 of the 240 rows are left out as the status line, which leaves 224 * 320 =
    // 71680 pixels.
    for (int y = 0; y < 224; ++y)
        for (int x = 0; x < 320; ++x, ++total) {
            std::uint32_t c = expected(x, y);
            const std::uint8_t* p = &frame[(static_cast<std::size_t>(y) * 320 + x) * 3];
            // Both colours are cut to 5, 6 and 5 bits before comparing, because the low bits do
            // not survive a 16-bit frame. Red 0xE0 becomes 224 >> 3 = 28 on either side.
            same += (p[0] >> 3) == (c >> 19 & 31) && (p[1] >> 2) == (c >> 10 & 63) &&
                    (p[2] >> 3) == (c >> 3 & 31);
        }
    return static_cast<double>(same) / total;
}

TEST(PicturesHeadless, BackPictureShowsStretchedOrTheBuiltInOne) {
    fs::path exe = fs::path(VUNT_BINARY_DIR) / "vunt-screensaver";
    if (!fs::exists(exe) || !fs::exists(fs::path(VUNT_BINARY_DIR) / "vunt-pictures.spi")) {
        GTEST_SKIP() << "the saver and its plug-in are not built";
    }
    fs::path root =
        fs::temp_directory_path() / ("vunt-headless-" + std::to_string(std::random_device{}()));
    fs::create_directories(root / "runtime");
    // The folder serves as XDG_RUNTIME_DIR, which by its specification only the owner may access.
    fs::permissions(root / "runtime", fs::perms::owner_all);
    auto checks = [](int x, int y) -> std::uint32_t {
        // Red changes with every 20 columns and green with every 20 rows, so mirrored or swapped
        // axes would show. Pixel (25, 5) is 0xE02060.
        return (x / 20 % 2 ? 0xE00000u : 0x200000u) | (y / 20 % 2 ? 0xE000u : 0x2000u) | 0x60;
    };
    // Each colour of the 320 x 240 pattern fills a 2 x 2 block here and a 3 x 3 block in the PNG
    // below, so stretching down to the screen gives the pattern back whichever pixel of a block is
    // picked.
    WriteFile(root / "big.bmp",
              Bmp24(640, 480, [&](int x, int y) { return checks(x / 2, y / 2); }));
    ASSERT_TRUE(WritePng((root / "big.png").string(), 960, 720,
                         Rgb(960, 720, [&](int x, int y) { return checks(x / 3, y / 3); })));
    WriteFile(root / "broken.bmp", Bytes(200, 'B'));
    // With transparency: the checks fade from clear at the left to opaque at the right, and are
    // shown over black.
    auto translucent = [&](int x, int y) {
        // Alpha goes in the top byte and runs from 0 at x = 0 to 255 at x = 319; x = 160 gives
        // 40800 / 319 = 127.
        return std::uint32_t(x * 255 / 319) << 24 | checks(x, y);
    };
    Bytes rgba;
    for (int y = 0; y < 240; ++y)
        for (int x = 0; x < 320; ++x) {
            const std::uint32_t c = translucent(x, y);
            rgba.insert(rgba.end(), {std::uint8_t(c >> 16), std::uint8_t(c >> 8), std::uint8_t(c),
                                     std::uint8_t(c >> 24)});
        }
    png_image image{};
    // The simplified libpng interface needs the rest of the structure zeroed and the version set
    // before use. The row stride of 0 in the write means tightly packed rows.
    image.version = PNG_IMAGE_VERSION;
    image.width = 320;
    image.height = 240;
    image.format = PNG_FORMAT_RGBA;
    ASSERT_TRUE(
        png_image_write_to_file(&image, (root / "alpha.png").c_str(), 0, rgba.data(), 0, nullptr));
    WriteFile(root / "alpha.bmp", BmpV5(320, 240, translucent));
    const Colour overBlack = [&](int x, int y) { return OverBlack(translucent(x, y)); };
    RgbPicture builtIn;
    ASSERT_TRUE(DecodeBmp(BuiltInResource("bitmap", 107), builtIn));
    Colour background = [&](int x, int y) {
        const std::uint8_t* p = &builtIn.rgb[(static_cast<std::size_t>(y) * 320 + x) * 3];
        return std::uint32_t(p[0]) << 16 | p[1] << 8 | p[2];
    };
    struct Case {
        const char* file;
        Colour expected;
    } cases[] = {{"big.bmp", checks},      {"big.png", checks},         {"alpha.png", overBlack},
                 {"alpha.bmp", overBlack}, {"missing.bmp", background}, {"broken.bmp", background},
                 {"default", background}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        // Every case has its own home folder, so neither the settings file nor the dumped frame of
        // one run can be taken for that of another.
        fs::path home = root / (std::string("home-") + c.file);
        fs::create_directories(home);
        // The word "default" is stored bare, while the others become full paths, including the one
        // for which no file was written.
        std::string picture =
            c.file == std::string("default") ? "default" : (root / c.file).string();
        WriteFile(home / "VuntScreenSaver.ini", SettingsWithBackPicture(picture));
        std::string command = "XDG_RUNTIME_DIR='" + (root / "runtime").string() + "' '" +
                              exe.string() + "' --headless --home '" + home.string() +
                              "' --frames " + std::to_string(kFrame + 1) + " --seed 7 --dump '" +
                              (home / "out").string() + "' --dump-frames " +
                              std::to_string(kFrame) + " > /dev/null 2>&1";
        ASSERT_EQ(std::system(command.c_str()), 0);
        int w = 0, h = 0;
        Bytes frame;
        ASSERT_TRUE(ReadPng((home / "out" / "frame-000690.png").string(), w, h, frame));
        ASSERT_EQ(w, 320);
        ASSERT_EQ(h, 240);
        // Less than full agreement is asked for, which leaves room for what the saver draws over
        // its background.
        EXPECT_GT(Agreement(frame, c.expected), 0.8);
    }
    fs::remove_all(root);
}

} // namespace
} // namespace vunt
