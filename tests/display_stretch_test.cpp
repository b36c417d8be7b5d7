// Stretch copies in both modes, the snapshot bitmap's stride and its copy into a surface.
#include "display/Display.h"
#include "display/Stretch.h"

#include <gtest/gtest.h>

namespace vunt {
namespace {

// An RGB picture whose pixel (x, y) has red x * 16, green y * 16 and blue 0xF8 or 0x0F.
std::vector<std::uint8_t> Picture(int w, int h, int stride) {
    // The filler 0xEE stays in the bytes behind each row's pixels, so a copy that ignores the
    // stride picks up wrong colours.
    std::vector<std::uint8_t> rgb(static_cast<std::size_t>(stride) * h, 0xEE);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            std::uint8_t* p = &rgb[static_cast<std::size_t>(y) * stride + 3 * x];
            p[0] = static_cast<std::uint8_t>(x * 16);
            p[1] = static_cast<std::uint8_t>(y * 16);
            p[2] = (x + y) % 2 ? 0xF8 : 0x0F;
        }
    return rgb;
}

std::uint16_t Packed(std::uint8_t r, std::uint8_t g, std::uint8_t b) {
    // Expected colours go through the program's own reduction and packing, so the stretch tests
    // check which source pixels are used and how they are combined.
    const Rgb c = ReduceColor(r, g, b);
    return PackColor(c.r, c.g, c.b);
}

class StretchTest : public testing::Test {
  protected:
    // Display is shared by the whole program and a test here changes its layout, so it is reset
    // before and after each test.
    void SetUp() override { ResetDisplay(); }
    void TearDown() override { ResetDisplay(); }
};

TEST_F(StretchTest, EnlargingIsNearestInBothModes) {
    // Four pixels take 12 bytes, and the stride of 13 adds one filler byte to each row.
    const auto rgb = Picture(4, 3, 13);
    for (StretchMode mode : {StretchMode::ColorOnColor, StretchMode::AndCombine}) {
        SurfaceSlot s = MakeSurface(8, 6);
        StretchRgb(s.get(), rgb.data(), 4, 3, 13, mode);
        for (int y = 0; y < 6; ++y)
            for (int x = 0; x < 8; ++x) {
                // At twice the size, target pixel (5, 3) reads source pixel (2, 1). Each target
                // pixel has one source pixel, so the AND mode has nothing to combine.
                const std::uint8_t* p = &rgb[(y / 2) * 13 + 3 * (x / 2)];
                ASSERT_EQ(s->At(x, y), Packed(p[0], p[1], p[2])) << x << "," << y;
            }
    }
}

TEST_F(StretchTest, ShrinkingDropsPixelsOrAndsThem) {
    const auto rgb = Picture(4, 4, 12);
    SurfaceSlot keep = MakeSurface(2, 2), combine = MakeSurface(2, 2);
    StretchRgb(keep.get(), rgb.data(), 4, 4, 12, StretchMode::ColorOnColor);
    StretchRgb(combine.get(), rgb.data(), 4, 4, 12, StretchMode::AndCombine);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 2; ++x) {
            // Dropping keeps the upper left pixel of each 2 x 2 block.
            const std::uint8_t* p = &rgb[(2 * y) * 12 + 3 * (2 * x)];
            EXPECT_EQ(keep->At(x, y), Packed(p[0], p[1], p[2]));
            std::uint8_t r = 0xFF, g = 0xFF, b = 0xFF;
            for (int dy = 0; dy < 2; ++dy)
                for (int dx = 0; dx < 2; ++dx) {
                    // Combining takes the AND of all four pixels of the block, each channel by
                    // itself.
                    const std::uint8_t* q = &rgb[(2 * y + dy) * 12 + 3 * (2 * x + dx)];
                    r &= q[0], g &= q[1], b &= q[2];
                }
            EXPECT_EQ(combine->At(x, y), Packed(r, g, b));
        }
    // The shifts bind tighter than the AND, so this is 1 & 31 = 1 in the five blue bits.
    EXPECT_EQ(combine->At(0, 0) & 0x1F, 0x0F >> 3 & 0xF8 >> 3); // blue 0x0F AND 0xF8 is 8
}

TEST_F(StretchTest, SnapshotStrideAndFailures) {
    struct Case {
        // Rows of 16-bit pixels are filled up to a multiple of four bytes: 321 pixels take 642
        // bytes and get 644. A stride of 0 marks a refused size or depth.
        int w, h, bpp, stride;
    } cases[] = {{320, 240, 16, 640}, {321, 2, 16, 644}, {1, 1, 16, 4},    {3, 1, 16, 8},
                 {0, 240, 16, 0},     {320, 0, 16, 0},   {320, 240, 24, 0}};
    for (const Case& c : cases) {
        const SnapshotDib dib = CreateSnapshotDib(c.w, c.h, c.bpp);
        EXPECT_EQ(dib.stride, c.stride) << c.w << " x " << c.h << " x " << c.bpp;
        if (c.stride == 0) {
            EXPECT_EQ(dib.width + dib.height + dib.bitsPerPixel, 0);
            EXPECT_TRUE(dib.pixels.empty());
        } else {
            // The pixels are 16-bit units, so a row has stride / 2 of them, filler included.
            EXPECT_EQ(dib.pixels.size(), static_cast<std::size_t>(c.stride / 2) * c.h);
        }
    }
}

TEST_F(StretchTest, DesktopThroughSnapshotIntoSurfaceOnBothLayouts) {
    // Green 17 of 5 bits widens to 35 of 6 bits on a 5-6-5 display.
    const std::uint8_t desktop[] = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x10, 0x88, 0xFF,
                                    0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x30, 0x98, 0x0F};
    SnapshotDib dib = CreateSnapshotDib(1, 1, 16);
    StretchDesktopIntoSnapshot(dib, desktop, 3, 2, 9);
    // Columns 0-2 and rows 0-1 all map to the one pixel: AND of everything is 0x10, 0x88, 0x0F.
    EXPECT_EQ(dib.pixels[0], (0x10 >> 3) << 10 | (0x88 >> 3) << 5 | (0x0F >> 3));
    struct Case {
        std::uint32_t r, g, b;
        std::uint16_t want;
    } layouts[] = {{0xF800, 0x07E0, 0x001F, 2 << 11 | 35 << 5 | 1},
                   {0x7C00, 0x03E0, 0x001F, 2 << 10 | 17 << 5 | 1}};
    for (const Case& c : layouts) {
        // The snapshot stays 5-5-5 and is not made again. The layout set here decides the target
        // format, so one snapshot gives both wanted values.
        Display.Layout = LayoutFromMasks(c.r, c.g, c.b);
        SurfaceSlot s = MakeSurface(2, 2);
        CopySnapshotToSurface(dib, s.get());
        EXPECT_EQ(s->At(0, 0), c.want);
        // The copy does not stretch: the 1 x 1 snapshot fills (0, 0) and leaves the other pixels
        // at zero.
        EXPECT_EQ(s->At(1, 1), 0);
    }
    // A snapshot that could not be created has no pixels, and copying it must leave the surface as
    // it was.
    SurfaceSlot untouched = MakeSurface(2, 2);
    CopySnapshotToSurface(CreateSnapshotDib(0, 0, 16), untouched.get());
    EXPECT_EQ(untouched->pixels, std::vector<std::uint16_t>(4, 0));
}

// The snapshot holds the part of the desktop the 4:3 show covers, whatever the desktop's shape:
// each desktop is black outside that part, and the AND stretch would darken any snapshot pixel
// that took in a black one.
TEST_F(StretchTest, DesktopSnapshotKeepsThePartTheShowCovers) {
    struct Case {
        int w, h;         // the desktop
        int x, y, cw, ch; // the part a 4:3 show covers
    } cases[] = {
        {16, 3, 6, 0, 4, 3}, // wide: the centre, bars left and right
        {4, 9, 0, 3, 4, 3},  // tall: the middle rows
        {5, 3, 0, 0, 4, 3},  // one column more than 4:3: the odd one left over on the right
        {8, 6, 0, 0, 8, 6},  // 4:3: all of it
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.w) + " x " + std::to_string(c.h));
        std::vector<std::uint8_t> desktop(static_cast<std::size_t>(c.w) * c.h * 3, 0);
        for (int y = c.y; y < c.y + c.ch; ++y)
            for (int x = c.x; x < c.x + c.cw; ++x) {
                std::uint8_t* p = &desktop[(static_cast<std::size_t>(y) * c.w + x) * 3];
                p[0] = 0xF8, p[1] = 0x80, p[2] = 0x08;
            }
        SnapshotDib dib = CreateSnapshotDib(4, 3, 16);
        StretchDesktopIntoSnapshot(dib, desktop.data(), c.w, c.h, c.w * 3);
        const std::uint16_t shown = 31 << 10 | 16 << 5 | 1;
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < 4; ++x)
                EXPECT_EQ(dib.pixels[static_cast<std::size_t>(y) * dib.stride / 2 + x], shown)
                    << x << ", " << y;
    }
}

} // namespace
} // namespace vunt
