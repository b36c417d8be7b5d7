// Pixel layout, colour packing, the sine table, the random source and the copy rules.
#include "common/Random.h"
#include "display/Blit.h"
#include "display/Display.h"

#include <gtest/gtest.h>

namespace vunt {
namespace {

// Checks fixed numbers that drawing rests on: shifts and maxima taken from channel masks, packed
// colours, sine table entries and the random sequence. Display.Layout and the random seed outlive
// a test, so the tests that change them also put them back.
TEST(PixelLayout, FromMasks) {
    struct Case {
        std::uint32_t r, g, b;
        PixelLayout want;
    } cases[] = {
        {0xF800, 0x07E0, 0x001F, {11, 31, 5, 63, 0, 31}},
        {0x7C00, 0x03E0, 0x001F, {10, 31, 5, 31, 0, 31}},
        {0, 0x07E0, 0x001F, {32, 0, 5, 63, 0, 31}},
    };
    // The shift is the place of a mask's lowest set bit: 0xF800 gives 11, and its five bits give a
    // maximum of 31. An empty mask gives shift 32 and maximum 0.
    for (const Case& c : cases) {
        PixelLayout l = LayoutFromMasks(c.r, c.g, c.b);
        EXPECT_EQ(l.RedShift, c.want.RedShift);
        EXPECT_EQ(l.RedMax, c.want.RedMax);
        EXPECT_EQ(l.GreenShift, c.want.GreenShift);
        EXPECT_EQ(l.GreenMax, c.want.GreenMax);
        EXPECT_EQ(l.BlueShift, c.want.BlueShift);
        EXPECT_EQ(l.BlueMax, c.want.BlueMax);
    }
}

TEST(PixelLayout, ColorKeyAndReduceOnBothLayouts) {
    ResetDisplay();
    Display.Layout = LayoutFromMasks(0xF800, 0x07E0, 0x001F);
    EXPECT_EQ(PackColor(31, 0, 31), 0xF81F);
    Rgb c = ReduceColor(0, 200, 0);
    // Six bits of green turn 200 into 200 / 4 = 50, and 50 << 5 is 0x0640.
    EXPECT_EQ(PackColor(c.r, c.g, c.b), 0x0640);
    EXPECT_EQ(c.g, 50);
    Display.Layout = LayoutFromMasks(0x7C00, 0x03E0, 0x001F);
    EXPECT_EQ(PackColor(31, 0, 31), 0x7C1F);
    EXPECT_EQ(ReduceColor(255, 200, 0).g, 25);
    EXPECT_EQ(ReduceColor(255, 200, 0).r, 31);
    ResetDisplay();
}

TEST(SineTable, Entries) {
    struct Case {
        int k;
        int value;
    } cases[] = {{0, 0}, {1, 0}, {2, 804}, {129, 65535}, {257, 0}, {385, -65534}, {512, -803}};
    // From entry 1 on, entry k is about 65536 times the sine of (k - 1) / 512 of a turn.
    for (const Case& c : cases) EXPECT_EQ(SineTable[c.k], c.value) << "entry " << c.k;
    struct Angle {
        int a;
        int value;
    } angles[] = {{0, 0}, {1, 804}, {64, 65530}, {128, 804}, {192, -65529}, {255, -2411}};
    for (const Angle& a : angles) EXPECT_EQ(SineTable[2 * a.a], a.value) << "angle " << a.a;
}

TEST(Random, SequenceFromSeed) {
    SeedRandom(1);
    EXPECT_EQ(NextRandom(), 41u);
    EXPECT_EQ(NextRandom(), 18467u);
    EXPECT_EQ(NextRandom(), 6334u);
    SeedRandom(1);
}

} // namespace
} // namespace vunt
