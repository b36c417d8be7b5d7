// Frame conversion to RGB and to screen pixels through the ramp on both pixel layouts, the record
// of what changed since the last frame, PNG files and the golden helper.
#include "backends/headless/Png.h"
#include "display/Present.h"
#include "support/Golden.h"

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <set>
#include <utility>

namespace vunt {
namespace {

// Checks the way from 16-bit frames to pictures by feeding small surfaces through the code under
// test and comparing exact values. Convert sends one pixel through ConvertFrameToRgb for the
// channel tests, and the table test runs the same conversion over all 65536 pixel values and
// compares it with the table's entries. The PresentedFrame tests share a fixture whose frame keeps
// its contents between takes, so what one take reports depends on the takes before it. The PNG and
// golden tests go through real files and remove them at their end.
std::array<std::uint8_t, 3> Convert(std::uint16_t pixel, const PixelLayout& layout,
                                    const GammaRamp* ramp) {
    SurfaceSlot s = MakeSurface(1, 1);
    s->At(0, 0) = pixel;
    std::array<std::uint8_t, 3> rgb{};
    ConvertFrameToRgb(*s, layout, ramp, rgb.data());
    return rgb;
}

TEST(ConvertFrameToRgb, WidensEachChannelOnBothLayouts) {
    // 5-6-5 uses all sixteen bits and 5-5-5 leaves bit 15 unused, so 0x8000 is red level 16 on the
    // first layout and black on the second.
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
    // The wanted values agree with repeating a channel's top bits below it: red 16 of 5 bits gives
    // 16 << 3 | 16 >> 2 = 132, and green 32 of 6 bits gives 32 << 2 | 32 >> 4 = 130.
    for (const Case& c : cases) {
        EXPECT_EQ(Convert(c.pixel, *c.layout, &identity), c.want) << std::hex << c.pixel;
        // No ramp has to give the same bytes as the identity ramp.
        EXPECT_EQ(Convert(c.pixel, *c.layout, nullptr), c.want) << std::hex << c.pixel;
    }
}

TEST(ConvertFrameToRgb, MapsLevelsThroughTheRamp) {
    GammaRamp ramp = IdentityGammaRamp();
    // The ramp is indexed by the widened 8-bit level and its upper byte is the result, cut off and
    // not rounded: 0x12FF gives 0x12. The pixel 0x841F has red 16, green 32 and blue 31, which are
    // the levels 132, 130 and 255 changed here.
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
    // The pitch counts pixels, so row 1 starts at index 3. The white pixels at indices 2 and 5 lie
    // outside the width and would show up as 255 if rows were taken as two pixels long.
    s.pitch = 3;
    s.pixels = {0xF800, 0x07E0, 0xFFFF, 0x001F, 0x0000, 0xFFFF};
    // Two rows of two pixels at three bytes each: the output has no gap between rows.
    std::vector<std::uint8_t> rgb(12);
    ConvertFrameToRgb(s, PixelLayout{}, nullptr, rgb.data());
    EXPECT_EQ(rgb, (std::vector<std::uint8_t>{255, 0, 0, 0, 255, 0, 0, 0, 255, 0, 0, 0}));
}

TEST(ScreenPixelTable, EveryPixelIsTheConvertedPixelOnEveryLayoutRampAndFormat) {
    const PixelLayout l565 = LayoutFromMasks(0xF800, 0x07E0, 0x001F);
    const PixelLayout l555 = LayoutFromMasks(0x7C00, 0x03E0, 0x001F);
    GammaRamp noisy = IdentityGammaRamp();
    for (int i = 0; i < 256; ++i) {
        // Products above 65535 wrap, for example 9 * 7919 = 71271 becomes 5735, so this curve
        // jumps up and down. The three channels have different curves, so a mixed-up channel gives
        // wrong pixels.
        noisy.red[i] = static_cast<std::uint16_t>(i * 7919);
        noisy.green[i] = static_cast<std::uint16_t>(65535 - i * 131);
        noisy.blue[i] = static_cast<std::uint16_t>(i * i);
    }
    const GammaRamp identity = IdentityGammaRamp();
    // The last format leaves the lowest byte of the screen pixel zero, the other two leave the
    // highest byte zero.
    const ScreenFormat formats[] = {{16, 8, 0}, {0, 8, 16}, {24, 16, 8}};
    // 256 x 256 is one pixel for each 16-bit value, so a pixel's index is its value and its colour
    // starts at byte 3 * p of the converted picture.
    SurfaceSlot all = MakeSurface(256, 256);
    for (int p = 0; p < 65536; ++p)
        all->pixels[static_cast<std::size_t>(p)] = static_cast<std::uint16_t>(p);
    std::vector<std::uint8_t> rgb(65536 * 3);
    // One table serves all combinations, so an Update that missed a change would leave the entries
    // of the combination before it and fail the comparison.
    ScreenPixelTable table;
    for (const PixelLayout* layout : {&l565, &l555}) {
        const GammaRamp* ramps[] = {nullptr, &identity, &noisy};
        for (const GammaRamp* ramp : ramps) {
            ConvertFrameToRgb(*all, *layout, ramp, rgb.data());
            for (const ScreenFormat& f : formats) {
                table.Update(*layout, ramp, f);
                // Mismatches are counted, so a broken combination reports once with its number of
                // wrong pixels and not up to 65536 times.
                int wrong = 0;
                for (int p = 0; p < 65536; ++p) {
                    const std::uint8_t* c = &rgb[static_cast<std::size_t>(p) * 3];
                    const std::uint32_t want = std::uint32_t{c[0]} << f.redShift |
                                               std::uint32_t{c[1]} << f.greenShift |
                                               std::uint32_t{c[2]} << f.blueShift;
                    wrong += table[static_cast<std::uint16_t>(p)] != want;
                }
                EXPECT_EQ(wrong, 0) << "red at " << f.redShift << (ramp ? " with" : " without")
                                    << " a ramp, green max " << int(layout->GreenMax);
            }
        }
    }
}

TEST(ScreenPixelTable, IsBuiltAgainOnlyWhenTheRampLayoutOrFormatChanges) {
    ScreenPixelTable table;
    const PixelLayout layout;
    GammaRamp ramp = IdentityGammaRamp();
    // Update returns true when it built the table. The calls below depend on their order, because
    // each is compared with the arguments of the one before.
    EXPECT_TRUE(table.Update(layout, &ramp, {}));
    EXPECT_FALSE(table.Update(layout, &ramp, {}));
    // An equal ramp at another address is no change: the contents count, not the pointer.
    const GammaRamp same = ramp;
    EXPECT_FALSE(table.Update(layout, &same, {}));
    // The same ramp object changed in place must be noticed, which a comparison of addresses would
    // miss.
    ramp.green[200] = 7;
    EXPECT_TRUE(table.Update(layout, &ramp, {}));
    EXPECT_FALSE(table.Update(layout, &ramp, {}));
    EXPECT_TRUE(table.Update(layout, nullptr, {}));
    EXPECT_FALSE(table.Update(layout, nullptr, {}));
    EXPECT_TRUE(table.Update(LayoutFromMasks(0x7C00, 0x03E0, 0x001F), nullptr, {}));
    // The layout is equal to the one in the call before, so the new format alone causes this
    // build.
    EXPECT_TRUE(table.Update(LayoutFromMasks(0x7C00, 0x03E0, 0x001F), nullptr, {0, 8, 16}));
}

// A PresentedFrame over 64 x 48 frames, converted without a ramp; T is the tile's side.
class PresentedFrameTest : public ::testing::Test {
  protected:
    static constexpr int T = PresentedFrame::kTileSize;
    using Parts = std::vector<FramePart>;
    void SetUp() override {
        frame = MakeSurface(64, 48);
        // The table is filled before any take, because Take gets its screen pixels from it.
        table.Update(PixelLayout{}, nullptr, {});
    }
    // Runs one take and returns the list that presented holds, so it has to be read before the
    // next take. Tests pass recheck after the table has changed under an unchanged frame, and
    // whole to get the full frame whether it changed or not.
    const Parts& Take(bool recheck = false, bool whole = false) {
        presented.Take(*frame, table, recheck, whole);
        return presented.Changed();
    }
    SurfaceSlot frame;
    ScreenPixelTable table;
    PresentedFrame presented;
};

TEST_F(PresentedFrameTest, OnlyTheChangedTilesAreHandedOnAndAnUnchangedFrameHandsOnNothing) {
    // The test addresses tiles 0 to 3 across and 0 to 2 down, which must lie inside the frame.
    static_assert(4 * T <= 64 && 3 * T <= 48);
    EXPECT_EQ(Take(), (Parts{{0, 0, 64, 48}})); // the first frame is whole
    EXPECT_EQ(Take(), Parts{});
    frame->At(T + 1, 3) = 0xFFFF;
    frame->At(63, 47) = 0x001F;
    EXPECT_EQ(Take(), (Parts{{T, 0, T, T}, {64 - T, 48 - T, T, T}}));
    EXPECT_EQ(Take(), Parts{});
    // Pixels are stored row by row, 64 to a row. With the default format white is 0xFFFFFF and
    // blue lands in the lowest byte.
    EXPECT_EQ(presented.Pixels()[3 * 64 + T + 1], 0xFFFFFFu);
    EXPECT_EQ(presented.Pixels()[47 * 64 + 63], 0x0000FFu);
    // Runs in a row of tiles, and runs that line up with the one above them, are one part.
    for (int ty = 0; ty < 3; ++ty)
        for (int tx = 0; tx < 2; ++tx) frame->At(tx * T + 1, ty * T + 1) = 0x0840;
    // Tile 2 of this row stays unchanged and separates tile 3 from the block at the left. Tiles 0
    // and 1 change in three rows and join to one part of 2T by 3T.
    frame->At(3 * T + 1, 1) = 0x0840;
    EXPECT_EQ(Take(), (Parts{{0, 0, 2 * T, 3 * T}, {3 * T, 0, T, T}}));
    // Nothing was written since the last take, so the full part comes from the whole argument
    // alone.
    EXPECT_EQ(Take(false, true), (Parts{{0, 0, 64, 48}}));
}

TEST_F(PresentedFrameTest, TheChangedPixelsAreHandedOnAsRowSpansInsideTheChangedTiles) {
    using Spans = std::vector<RowSpan>;
    constexpr int G = PresentedFrame::kSpanGap;
    // The first condition keeps the pixel at T - 2 and the one G further on in neighbouring tiles
    // with room to spare, the second keeps the pixel at 2T + G inside the frame.
    static_assert(T >= G + 2 && 2 * T + G < 64);
    // Uses up the first frame, which counts as changed in full, so that later takes show single
    // changes.
    Take();
    EXPECT_EQ(presented.ChangedSpans().size(), 48u); // the first frame: every row whole
    EXPECT_EQ(presented.ChangedSpans().front(), (RowSpan{0, 0, 64}));
    Take();
    EXPECT_EQ(presented.ChangedSpans(), Spans{});
    // Pixels closer than the gap are one span, also across a tile's edge; farther ones are two.
    frame->At(T - 2, 5) = 0xFFFF;
    // G - 1 unchanged pixels lie between this one and T - 2, few enough to be bridged. The next
    // pixel is T + 2 columns further on, which is more than the gap.
    frame->At(T - 2 + G, 5) = 0xFFFF;
    frame->At(2 * T + G, 5) = 0xFFFF;
    frame->At(3, 6) = 0xF800;
    frame->At(3, 9) = 0xF800;
    Take();
    // A span is the row, the first column and the column after the last, so {6, 3, 4} is one
    // pixel. Rows 6 and 9 change in the same column and still give two spans, since spans are not
    // joined downwards.
    EXPECT_EQ(presented.ChangedSpans(),
              (Spans{{5, T - 2, T - 1 + G}, {5, 2 * T + G, 2 * T + G + 1}, {6, 3, 4}, {9, 3, 4}}));
    // Every changed pixel is in a span, and a pixel written again with its own value is not.
    frame->At(3, 9) = 0xF800;
    frame->At(40, 40) = 0x001F;
    Take();
    EXPECT_EQ(presented.ChangedSpans(), (Spans{{40, 40, 41}}));
}

TEST(SpanCover, CoversEachSpanWithTheCellsItTouchesMergedIntoRuns) {
    using Spans = std::vector<RowSpan>;
    using Parts = std::vector<FramePart>;
    struct Case {
        const char* what;
        Spans spans;
        Parts cover;
    };
    // Spans end before their last number and cells are 4 x 4. The span from 3 to 9 holds columns 3
    // to 8, touches the cells at 0, 4 and 8 and gives a width of 12.
    const Case cases[] = {
        {"nothing", {}, {}},
        {"one pixel", {{5, 6, 7}}, {{4, 4, 4, 4}}},
        {"a span over three cells", {{0, 3, 9}}, {{0, 0, 12, 4}}},
        {"two cells apart are two runs", {{1, 0, 2}, {2, 9, 10}}, {{0, 0, 4, 4}, {8, 0, 4, 4}}},
        {"runs that line up are one part", {{1, 4, 6}, {5, 4, 8}, {9, 7, 7 + 1}}, {{4, 0, 4, 12}}},
        {"the edge cells are cut at the frame", {{21, 17, 18}}, {{16, 20, 2, 2}}},
        {"rows outside and empty spans count for nothing", {{22, 0, 5}, {-1, 0, 5}, {3, 4, 4}}, {}},
    };
    // One object covers all cases in turn, so runs left over from an earlier case would show in a
    // later one. The frame is 18 x 22: the cell at (16, 20) has only 2 x 2 pixels inside it.
    SpanCover cover;
    for (const Case& c : cases) EXPECT_EQ(cover.Cover(c.spans, 18, 22, 4), c.cover) << c.what;
}

TEST_F(PresentedFrameTest, FramesAreComparedAfterTheRamp) {
    GammaRamp ramp = IdentityGammaRamp();
    frame->At(5, 5) = 0xF800;
    table.Update(PixelLayout{}, &ramp, {});
    Take();
    // A new ramp changes the pixels whose levels it maps differently, and only those.
    ramp.red[255] = 0;
    // Without a rebuilt table the take below would compare the frame with itself and prove
    // nothing.
    ASSERT_TRUE(table.Update(PixelLayout{}, &ramp, {}));
    // The 16-bit frame is the same as before, so recheck is needed for the new table's effect to
    // be found.
    EXPECT_EQ(Take(true), (Parts{{0, 0, T, T}}));
    EXPECT_EQ(presented.Pixels()[5 * 64 + 5], 0u);
    // Six-bit green widens to levels such as 16 and 20 but not to 17, so the ramp differs while no
    // screen pixel does.
    ramp.green[17] = 0;
    ASSERT_TRUE(table.Update(PixelLayout{}, &ramp, {}));
    EXPECT_EQ(Take(true), Parts{});
    // Two 16-bit pixels that the ramp makes the same screen pixel are no change.
    frame->At(5, 5) = 0xF820; // green 1 is level 4, which the ramp now maps to 0 as it maps 0
    ramp.green[4] = 0;
    ASSERT_TRUE(table.Update(PixelLayout{}, &ramp, {}));
    // Red 31 still maps to 0 from the first step, so the pixel stays black. Comparing the 16-bit
    // values would report its tile.
    EXPECT_EQ(Take(true), Parts{});
}

TEST_F(PresentedFrameTest, ASizeThatIsNoMultipleOfTheTileIsCoveredToItsEdge) {
    frame = MakeSurface(42, 20);
    EXPECT_EQ(Take(), (Parts{{0, 0, 42, 20}}));
    frame->At(41, 19) = 1;
    // Dividing and multiplying rounds down to the tile's origin. With a side of 16 this would be
    // (32, 16), and the part would be cut to 10 x 4 at the frame's edge.
    const int x = 41 / T * T, y = 19 / T * T;
    EXPECT_EQ(Take(), (Parts{{x, y, 42 - x, 20 - y}}));
}

// Square pixels on any output: bars left and right on a wide one, above and below on a tall one,
// the size rounded to the nearest pixel, nothing on an empty output.
TEST(FitFrameOnOutput, TheLargestCentredRectangleOfSquarePixels) {
    struct Case {
        int outputWidth, outputHeight;
        FramePart expected;
    };
    // For 1366 x 768 the height limits: 768 * 320 / 240 = 1024 wide, with (1366 - 1024) / 2 = 171
    // at the left. For 100 x 1000 the offset 462.5 is rounded down to 462.
    const Case cases[] = {
        {320, 240, {0, 0, 320, 240}},
        {1920, 1080, {240, 0, 1440, 1080}},
        {1280, 1024, {0, 32, 1280, 960}},
        {1366, 768, {171, 0, 1024, 768}},
        {3840, 2160, {480, 0, 2880, 2160}},
        {100, 1000, {0, 462, 100, 75}},
        {0, 1080, {0, 0, 0, 0}},
        {1920, -1, {0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(FitFrameOnOutput(c.outputWidth, c.outputHeight, 320, 240), c.expected)
            << c.outputWidth << "x" << c.outputHeight;
    }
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
    // The sizes and the buffer start out non-empty, so the checks show that a failed read clears
    // them.
    int w = 5, h = 5;
    std::vector<std::uint8_t> rgb(3);
    EXPECT_FALSE(ReadPng(::testing::TempDir() + "vunt_no_such.png", w, h, rgb));
    EXPECT_TRUE(rgb.empty());
    const std::string broken = ::testing::TempDir() + "vunt_broken.png";
    std::FILE* f = std::fopen(broken.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    // The eight signature bytes are right and what follows is no chunk, so the reader has to fail
    // after the signature.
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
    // The macro catches the expected failure and fails the test if it does not come or has another
    // text. It relies on there being no reference picture of this name.
    EXPECT_NONFATAL_FAILURE(ExpectMatchesGolden(2, 2, rgb, name), "no readable reference");
    int w = 0, h = 0;
    std::vector<std::uint8_t> back;
    EXPECT_TRUE(ReadPng(actual, w, h, back));
    EXPECT_EQ(back, rgb);
    std::filesystem::remove(actual);
}

} // namespace
} // namespace vunt
