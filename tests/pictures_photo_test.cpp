// Large photos: JPEG through our plug-in at a reduced scale, BMP sampled while it is read.
#include "backends/headless/HeadlessPlatform.h"
#include "display/Display.h"
#include "pictures/PictureLoad.h"
#include "support/TestFolder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace vunt {
namespace {

namespace fs = std::filesystem;

class PhotoTest : public testing::Test {
  protected:
    void SetUp() override {
        tool = fs::path(VUNT_BINARY_DIR) / "make-test-photo";
        plugin = fs::path(VUNT_BINARY_DIR) / "vunt-pictures.spi";
        if (!fs::exists(tool) || !fs::exists(plugin)) GTEST_SKIP() << "the tools are not built";
        folder = FreshTestFolder("photo");
        SetHost(&host);
        ResetDisplay();
        ReadPixelFormat();
    }
    void TearDown() override {
        SetHost(nullptr);
        ResetDisplay();
        if (!folder.empty()) fs::remove_all(folder);
    }
    std::string Make(const std::string& name, int w, int h) {
        const fs::path path = folder / name;
        std::string command = "'";
        command += tool.string();
        command += "' '";
        command += path.string();
        command += "' " + std::to_string(w) + " " + std::to_string(h) + " 7";
        EXPECT_EQ(std::system(command.c_str()), 0) << command;
        return path.string();
    }
    // The mean difference of two pictures, per channel, in the display's 5- and 6-bit levels.
    static double MeanDifference(const Surface& a, const Surface& b) {
        double total = 0;
        for (int y = 0; y < 240; ++y)
            for (int x = 0; x < 320; ++x) {
                const unsigned p = a.At(x, y), q = b.At(x, y);
                total += std::abs(int(p >> 11) - int(q >> 11)) +
                         std::abs(int(p >> 5 & 63) - int(q >> 5 & 63)) +
                         std::abs(int(p & 31) - int(q & 31));
            }
        return total / (320.0 * 240 * 3);
    }

    HeadlessPlatform host;
    fs::path tool, plugin, folder;
};

TEST_F(PhotoTest, JpegAtAReducedScaleShowsWhatTheWholePictureShows) {
    // 640 x 480 decodes whole; 4100 x 3000 at 1/4; the BMP of the same picture is sampled exactly.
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

} // namespace
} // namespace vunt
