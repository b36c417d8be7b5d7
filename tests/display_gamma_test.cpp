// The gamma-ramp operations entry by entry, and the noise mosaic's density, draws and picture.
#include "common/Random.h"
#include "display/Blit.h"
#include "display/Display.h"
#include "display/Gamma.h"
#include "support/Golden.h"

#include <gtest/gtest.h>

namespace vunt {
namespace {

// Checks the gamma operations on ramps held in memory, and the noise mosaic on a surface. The
// operations change Display.WorkingGammaRamp, reached through W(), and the restore step moves it
// toward Display.SavedGammaRamp; both start as the identity, where entry i is 257 * i. Tests of
// noise seed the random source twice with the same number, once to take the draws by hand and once
// for the call, so the order and number of draws are part of what is checked.
class GammaTest : public testing::Test {
  protected:
    void SetUp() override {
        ResetDisplay();
        Display.SavedGammaRamp = IdentityGammaRamp();
        Display.WorkingGammaRamp = IdentityGammaRamp();
    }
    void TearDown() override {
        ResetDisplay();
        SeedRandom(1);
    }
    GammaRamp& W() { return Display.WorkingGammaRamp; }
};

TEST_F(GammaTest, GreenBoostSaturatesGreenOnly) {
    W().green[7] = 10000;
    // 5534 + 60000 = 65534 stays just inside 16 bits, while the 70000 of entry 7 must stop at
    // 65535 and not wrap.
    W().green[8] = 5534;
    GammaGreenBoost(60000);
    EXPECT_EQ(W().green[7], 65535);
    EXPECT_EQ(W().green[8], 65534);
    EXPECT_EQ(W().red, IdentityGammaRamp().red);
    EXPECT_EQ(W().blue, IdentityGammaRamp().blue);
}

TEST_F(GammaTest, DarkenStopsAtZero) {
    W().red[5] = 1500;
    W().green[5] = 1501;
    GammaDarken(1500);
    EXPECT_EQ(W().red[5], 0);
    EXPECT_EQ(W().green[5], 1);
    EXPECT_EQ(W().blue[255], 65535 - 1500);
    GammaDarken(65535);
    EXPECT_EQ(W(), GammaRamp{}); // a black screen
}

TEST_F(GammaTest, RestoreStepMovesTowardSavedWithoutPassingIt) {
    // The cases approach the saved value from both sides. 1300 - 500 = 800 would pass 1000 and
    // must stop there, and a step of 65535 must not overflow 16 bits.
    struct Case {
        std::uint16_t working, saved, step, want;
    } cases[] = {
        {700, 1000, 500, 1000},  {100, 1000, 500, 600},    {1600, 1000, 500, 1100},
        {1300, 1000, 500, 1000}, {0, 65535, 65535, 65535}, {65535, 0, 65535, 0},
        {1000, 1000, 500, 1000},
    };
    for (const Case& c : cases) {
        W().blue[9] = c.working;
        Display.SavedGammaRamp.blue[9] = c.saved;
        GammaRestoreStep(c.step);
        EXPECT_EQ(W().blue[9], c.want) << c.working << " toward " << c.saved;
    }
    GammaNoise(0x0FFF);
    GammaDarken(3000);
    // The largest step covers any 16-bit difference, so a single call undoes whatever noise and
    // darkening left behind.
    GammaRestoreStep(65535);
    EXPECT_EQ(W(), Display.SavedGammaRamp);
}

TEST_F(GammaTest, NoiseDrawsRedGreenBluePerEntryAndWraps) {
    SeedRandom(99);
    // 256 entries times three colours make 768 draws, and entry 255 takes draws 765 to 767. Its
    // identity value is already 65535, so any draw but 0 wraps it.
    std::uint32_t draws[768];
    for (std::uint32_t& d : draws) d = NextRandom() & 0x0FFF;
    const std::uint32_t after = NextRandom();
    SeedRandom(99);
    GammaNoise(0x0FFF);
    EXPECT_EQ(W().red[0], draws[0]);
    EXPECT_EQ(W().green[0], draws[1]);
    EXPECT_EQ(W().blue[0], draws[2]);
    EXPECT_EQ(W().red[255], static_cast<std::uint16_t>(255 * 257 + draws[765]));
    EXPECT_EQ(W().blue[255], static_cast<std::uint16_t>(255 * 257 + draws[767]));
    EXPECT_EQ(NextRandom(), after);
}

TEST_F(GammaTest, NoiseOf1000On65000Gives464) {
    std::uint32_t seed = 0;
    // Looks for a seed whose first draw, the one that goes to red[0], is exactly 1000 under the
    // mask. The sum is then 66000, and 66000 - 65536 = 464.
    for (;; ++seed) {
        SeedRandom(seed);
        if ((NextRandom() & 0x3FF) == 1000) break;
    }
    // The search has used up the draw, so the sequence must start again before the call.
    SeedRandom(seed);
    W().red[0] = 65000;
    GammaNoise(0x3FF);
    EXPECT_EQ(W().red[0], 464);
}

// Adds the 32 x 24 tile that the mosaic fills with noise and repeats over the destination.
class NoiseMosaicTest : public GammaTest {
  protected:
    void SetUp() override {
        GammaTest::SetUp();
        CreateOffscreenSurface(Display.NoiseTileSurface, 32, 24);
        dest = MakeSurface(320, 240);
    }
    int CountColored(std::uint16_t color) {
        int n = 0;
        for (std::uint16_t p : dest->pixels) n += p == color;
        return n;
    }
    SurfaceSlot dest;
};

TEST_F(NoiseMosaicTest, DivisorsUpToTwoColourEveryPixel) {
    for (int divisor : {-5, 0, 1, 2}) {
        FillSurface(dest.get(), 0);
        // A tile pixel is coloured when its draw modulo the divisor is below 2, which holds for
        // every draw when the divisor is 1 or 2; smaller divisors must give the same full picture.
        NoiseMosaic(dest.get(), divisor, 0x07E0);
        EXPECT_EQ(CountColored(0x07E0), 320 * 240) << divisor;
    }
}

TEST_F(NoiseMosaicTest, DensityTilingAndExactly768Draws) {
    SeedRandom(12345);
    int set = 0;
    for (int i = 0; i < 768; ++i) set += NextRandom() % 1023 < 2;
    const std::uint32_t after = NextRandom();
    SeedRandom(12345);
    NoiseMosaic(dest.get(), 1023, 0xFFFF);
    EXPECT_EQ(NextRandom(), after);
    // The 32 x 24 tile fits 10 times across and 10 times down, so each coloured tile pixel appears
    // 100 times.
    EXPECT_EQ(CountColored(0xFFFF), set * 100);
    for (int y = 0; y < 240; ++y)
        for (int x = 0; x < 320; ++x)
            ASSERT_EQ(dest->At(x, y), dest->At(x % 32, y % 24)) << x << "," << y;
}

TEST_F(NoiseMosaicTest, MissingTileStillDraws768AndChangesNothing) {
    Display.NoiseTileSurface.reset();
    SeedRandom(5);
    // The draws are made even without a tile, so later random numbers do not depend on whether the
    // surface exists.
    NoiseMosaic(dest.get(), 1, 0xFFFF);
    const std::uint32_t next = NextRandom();
    SeedRandom(5);
    for (int i = 0; i < 768; ++i) NextRandom();
    EXPECT_EQ(next, NextRandom());
    EXPECT_EQ(CountColored(0), 320 * 240);
}

TEST_F(NoiseMosaicTest, GoldenPictureWithFixedSeed) {
    SeedRandom(2026);
    FillSurface(dest.get(), 0x0010);
    NoiseMosaic(dest.get(), 24, 0x0640);
    NoiseMosaic(dest.get(), 1023, 0xFFFF);
    ExpectMatchesGolden(*dest, "display_noise_mosaic", Display.Layout);
}

} // namespace
} // namespace vunt
