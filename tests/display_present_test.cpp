// Frame conversion to RGB through the ramp on both pixel layouts, PNG files and the golden helper.
#include "backends/headless/Png.h"
#include "display/Present.h"
#include "support/Golden.h"

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <array>
#include <filesystem>

namespace vunt {
namespace {

std::array<std::uint8_t, 3> Convert(std::uint16_t pixel, const PixelLayout& layout,
                                    const GammaRamp* ramp) {
    SurfaceSlot s = MakeSurface(1, 1);
    s->At(0, 0) = pixel;
    std::array<std::uint8_t, 3> rgb{};
    ConvertFrameToRgb(*s, layout, ramp, rgb.data());
    return rgb;
}

TEST(ConvertFrameToRgb, WidensEachChannelOnBothLayouts) {
    const PixelLayout l565 = LayoutFromMasks(0xF800, 0x07E0, 0x001F);
    const PixelLayout l555 = LayoutFromMasks(0x7C00, 0x03E0, 0x001F);
    const GammaRamp identity = IdentityGammaRamp();
    using C = std::array<std::uint8_t, 3>;
    struct Case {
        const PixelLayout* layout;
        std::uint16_t pixel;
        C want;
    } cases[] = {
        {&l565, 0xFFFF, C{255, 255, 255}}, {&l565, 0xF800, C{255, 0, 0}},
        {&l565, 0x07E0, C{0, 255, 0}},     {&l565, 0x001F, C{0, 0, 255}},
        {&l565, 0x8000, C{132, 0, 0}},     {&l565, 0x0400, C{0, 130, 0}},
        {&l565, 0x0020, C{0, 4, 0}},       {&l565, 0x0001, C{0, 0, 8}},
        {&l555, 0x7FFF, C{255, 255, 255}}, {&l555, 0x8000, C{0, 0, 0}},
        {&l555, 0x0200, C{0, 132, 0}},     {&l555, 0x7C1F, C{255, 0, 255}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Convert(c.pixel, *c.layout, &identity), c.want) << std::hex << c.pixel;
        EXPECT_EQ(Convert(c.pixel, *c.layout, nullptr), c.want) << std::hex << c.pixel;
    }
}

TEST(ConvertFrameToRgb, MapsLevelsThroughTheRamp) {
    GammaRamp ramp = IdentityGammaRamp();
    ramp.red[132] = 0x0100;
    ramp.green[130] = 0x12FF;
    ramp.blue[255] = 0;
    const PixelLayout l565 = LayoutFromMasks(0xF800, 0x07E0, 0x001F);
    EXPECT_EQ(Convert(0x8400 | 0x001F, l565, &ramp), (std::array<std::uint8_t, 3>{1, 0x12, 0}));
}

TEST(ConvertFrameToRgb, RowsFollowThePitch) {
    Surface s;
    s.width = 2;
    s.height = 2;
    s.pitch = 3;
    s.pixels = {0xF800, 0x07E0, 0xFFFF, 0x001F, 0x0000, 0xFFFF};
    std::vector<std::uint8_t> rgb(12);
    ConvertFrameToRgb(s, PixelLayout{}, nullptr, rgb.data());
    EXPECT_EQ(rgb, (std::vector<std::uint8_t>{255, 0, 0, 0, 255, 0, 0, 0, 255, 0, 0, 0}));
}

TEST(Png, WritesAndReadsBack) {
    const std::string path = ::testing::TempDir() + "vunt_png_roundtrip.png";
    std::vector<std::uint8_t> rgb = {1, 2, 3, 250, 251, 252, 0, 128, 255,
                                     9, 8, 7, 6,   5,   4,   3, 2,   1};
    ASSERT_TRUE(WritePng(path, 3, 2, rgb));
    int w = 0, h = 0;
    std::vector<std::uint8_t> back;
    ASSERT_TRUE(ReadPng(path, w, h, back));
    EXPECT_EQ(w, 3);
    EXPECT_EQ(h, 2);
    EXPECT_EQ(back, rgb);
    std::filesystem::remove(path);
}

TEST(Png, RefusesMissingAndBrokenFiles) {
    int w = 5, h = 5;
    std::vector<std::uint8_t> rgb(3);
    EXPECT_FALSE(ReadPng(::testing::TempDir() + "vunt_no_such.png", w, h, rgb));
    EXPECT_TRUE(rgb.empty());
    const std::string broken = ::testing::TempDir() + "vunt_broken.png";
    std::FILE* f = std::fopen(broken.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fputs("\x89PNG\r\n\x1a\nnot really", f);
    std::fclose(f);
    EXPECT_FALSE(ReadPng(broken, w, h, rgb));
    EXPECT_EQ(w, 0);
    std::filesystem::remove(broken);
}

TEST(Golden, MissingReferenceFailsAndWritesTheActualPicture) {
    const std::string name = "display_golden_selftest_missing";
    const std::string actual = GoldenFolder() + "/" + name + ".actual.png";
    std::vector<std::uint8_t> rgb(2 * 2 * 3, 77);
    EXPECT_NONFATAL_FAILURE(ExpectMatchesGolden(2, 2, rgb, name), "no readable reference");
    int w = 0, h = 0;
    std::vector<std::uint8_t> back;
    EXPECT_TRUE(ReadPng(actual, w, h, back));
    EXPECT_EQ(back, rgb);
    std::filesystem::remove(actual);
}

} // namespace
} // namespace vunt
