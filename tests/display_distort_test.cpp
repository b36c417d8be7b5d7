// The distortion blits' placement rules, from their edge cases.
#include "display/Blit.h"
#include "display/Display.h"
#include "display/Distort.h"
#include "support/Golden.h"

#include <gtest/gtest.h>

#include <functional>

namespace vunt {
namespace {

// Runs the distortion blits from a 320 x 240 source onto a destination filled with this value, and
// compares the result with source points worked out by a short rule in the test. DistortTest
// prepares both surfaces and resets the state that SlashBlit and RowWaveBlit carry from one call
// to the next, so the number and order of calls within a test matter. Where the picture is too
// involved for such a rule, it is compared with a stored golden picture.
constexpr std::uint16_t Untouched = 0x0001;

// The pattern never gives Untouched, even after wrapping past 65535: that would need x + 331 * y =
// 65535, which is row 197 and column 328, beyond the last column 319.
std::uint16_t Pattern(int x, int y) {
    return static_cast<std::uint16_t>(2 + x + 331 * y);
}

class DistortTest : public testing::Test {
  protected:
    void SetUp() override {
        ResetDisplay();
        // SlashState and RowWavePhase are global, so what an earlier test left there would shift
        // the first picture of the next one.
        ResetDistortState();
        source = MakeSurface(320, 240);
        for (int y = 0; y < 240; ++y)
            for (int x = 0; x < 320; ++x) source->At(x, y) = Pattern(x, y);
        dest = MakeSurface(320, 240);
        FillSurface(dest.get(), Untouched);
    }
    void TearDown() override { ResetDistortState(); }
    // Checks every destination pixel against want(x, y), which gives the source point it shows
    // or false for a pixel that must stay untouched.
    void ExpectPicture(const std::function<bool(int, int, int&, int&)>& want) {
        for (int y = 0; y < 240; ++y)
            for (int x = 0; x < 320; ++x) {
                int fx = 0, fy = 0;
                const std::uint16_t expect = want(x, y, fx, fy) ? Pattern(fx, fy) : Untouched;
                ASSERT_EQ(dest->At(x, y), expect) << "at " << x << "," << y;
            }
    }
    SurfaceSlot source, dest;
};

TEST_F(DistortTest, WaveWithoutAmplitudeCopiesRowsAboveAtZeroAndTheRestAtX) {
    // With amplitude 0 the band height of 17 has no effect and only the placement is left: from
    // row 50 on, column 5 shows source column 0 and columns 0 to 4 stay untouched.
    WaveBlit(dest.get(), 5, 50, 320, 240, source.get(), 0, 0, 17, 0, 512);
    ExpectPicture([](int x, int y, int& fx, int& fy) {
        fx = y < 50 ? x : x - 5, fy = y;
        return fx >= 0;
    });
}

TEST_F(DistortTest, WaveOverTheWholeScreenShiftsEveryRow) {
    WaveBlit(dest.get(), 0, 0, 320, 240, source.get(), 0, 0, 240, 20, 512);
    // The sine entry advances in 16.16 fixed point, 512 entries over 240 rows: 33554432 / 240 =
    // 139810. Row 59 gives 139810 * 60 >> 16 = 127.
    const std::uint32_t m = 512u * 65536u / 240u;
    ExpectPicture([&](int x, int y, int& fx, int& fy) {
        const std::uint32_t k = (m * static_cast<std::uint32_t>(y + 1)) >> 16;
        // The shift of a negative product rounds down, so the wave is not symmetric: an amplitude
        // of 20 moves rows at most 19 to the right but up to 20 to the left.
        fx = x - ((SineTable[k] * 20) >> 16), fy = y;
        return fx >= 0 && fx < 320;
    });
    EXPECT_EQ(dest->At(19, 59), Pattern(0, 59)); // row 59 reads entry 127: shifted by 19
    dest = MakeSurface(4, 4);
    WaveBlit(dest.get(), 0, 0, 4, 4, source.get(), 0, 0, 0, 20, 512); // no band: nothing at all
    EXPECT_EQ(dest->pixels, std::vector<std::uint16_t>(16, 0));
}

TEST_F(DistortTest, TileExplodeAtSpreadZeroShiftsRightAndDown) {
    // Spread 0 does not give the plain picture: (8, 12) shows source (0, 0), while from row 120 on
    // only the 8 columns remain, so (8, 120) shows (0, 120).
    TileExplodeBlit(dest.get(), source.get(), 0);
    ExpectPicture([](int x, int y, int& fx, int& fy) {
        fx = x - 8, fy = y < 120 ? y - 12 : y;
        return x >= 8 && y >= 12;
    });
}

TEST_F(DistortTest, TileRotateAtAmountZeroIsNearlyInPlace) {
    TileRotateBlit(dest.get(), source.get(), 0);
    for (int y = 0; y < 24; ++y)
        for (int x = 0; x < 32; ++x) {
            ASSERT_EQ(dest->At(x, y), Pattern(x, y));
            // The last tile, from source (288, 216), lands one pixel up and to the left, which
            // leaves the bottom right corner of the screen uncovered.
            ASSERT_EQ(dest->At(287 + x, 215 + y), Pattern(288 + x, 216 + y));
        }
    EXPECT_EQ(dest->At(319, 239), Untouched);
}

TEST_F(DistortTest, ShearClampsTheFactorAndMirrorsStripOrder) {
    // Refills the destination on each run, so that comparing two results also compares the pixels
    // that neither covered.
    auto shear = [&](int factor, int width, int vertical) {
        FillSurface(dest.get(), Untouched);
        ShearBlit(dest.get(), 160, 120, width, 240, source.get(), 0, 0, factor, 160, 2, CopyAll,
                  vertical);
        return dest->pixels;
    };
    EXPECT_EQ(shear(300, 320, 0), shear(256, 320, 0));
    EXPECT_EQ(shear(-1000, 320, 0), shear(-256, 320, 0));
    EXPECT_EQ(shear(300, 320, 1), shear(256, 320, 1));
    // Factor 256 about the centre copies unchanged; -256 puts strip n at 320 - 2n, unmirrored.
    FillSurface(dest.get(), Untouched);
    ShearBlit(dest.get(), 160, 0, 320, 240, source.get(), 0, 0, 256, 160, 2, CopyAll, 0);
    ExpectPicture([](int x, int y, int& fx, int& fy) {
        fx = x, fy = y;
        return true;
    });
    FillSurface(dest.get(), Untouched);
    ShearBlit(dest.get(), 160, 0, 320, 240, source.get(), 0, 0, -256, 160, 2, CopyAll, 0);
    ExpectPicture([](int x, int y, int& fx, int& fy) {
        // Strip n (source columns 2n, 2n + 1) lands at 160 - (2n - 160) = 320 - 2n.
        const int n = (320 - (x - x % 2)) / 2;
        // Columns keep their order within a strip: x = 318 and 319 give n = 1 and show source
        // columns 2 and 3. x = 0 gives n = 160 and source column 320, past the picture, so columns
        // 0 and 1 stay untouched.
        fx = 2 * n + x % 2, fy = y;
        return fx < 320;
    });
}

TEST_F(DistortTest, ShearLastPartialStripCopiesOnlyWhatRemains) {
    SurfaceSlot small = MakeSurface(8, 2);
    // A width of 7 in strips of 2 leaves one column for the fourth strip, so column 7 must keep
    // its 0.
    ShearBlit(small.get(), 0, 0, 7, 2, source.get(), 0, 0, 256, 0, 2, CopyAll, 0);
    for (int x = 0; x < 8; ++x) EXPECT_EQ(small->At(x, 0), x < 7 ? Pattern(x, 0) : 0) << x;
    ShearBlit(small.get(), 0, 0, 8, 2, source.get(), 0, 0, 256, 0, 0, CopyAll, 0); // no strip
}

TEST_F(DistortTest, SlashFirstStepsAndTheStopAtRow240) {
    // Mode 1 prepares a slash and mode 0 draws one step of it; mode 2, further down, prepares the
    // opposite movement.
    SlashBlit(dest.get(), source.get(), 1);
    EXPECT_EQ(dest->At(0, 0), Untouched); // preparing draws nothing
    EXPECT_EQ(SlashState.head, 2);
    EXPECT_EQ(SlashState.angles[240], 0);
    SlashBlit(dest.get(), source.get(), 0);
    ExpectPicture([](int x, int y, int& fx, int& fy) {
        fx = y < 2 ? x - 11 : x, fy = y;
        return fx >= 0;
    });
    // Repeated steps must bring head and tail to 240, the number of rows, and hold them there; a
    // larger value would point below the picture.
    for (int i = 0; i < 400; ++i) SlashBlit(dest.get(), source.get(), 0);
    EXPECT_EQ(SlashState.head, 240);
    EXPECT_EQ(SlashState.tail, 240);
    EXPECT_EQ(SlashState.angles[239], 194);

    SlashBlit(dest.get(), source.get(), 2);
    EXPECT_EQ(SlashState.angles[240], 64);
    FillSurface(dest.get(), Untouched);
    SlashBlit(dest.get(), source.get(), 0);
    // At angle 64 a row stands 319 columns to the right, so only source column 0 is still visible,
    // in the last column. Rows 0 and 1 are left out because this step has already begun to move
    // them.
    for (int y = 2; y < 240; ++y) {
        ASSERT_EQ(dest->At(319, y), Pattern(0, y));
        ASSERT_EQ(dest->At(318, y), Untouched);
    }
    for (int i = 0; i < 400; ++i) SlashBlit(dest.get(), source.get(), 0);
    EXPECT_EQ(SlashState.tail, 240);
    EXPECT_EQ(SlashState.angles[0], 0); // falling rows stop in place
}

TEST_F(DistortTest, SlashWithoutPreparationDrawsInPlace) {
    SlashBlit(dest.get(), source.get(), 0);
    ExpectPicture([](int x, int y, int& fx, int& fy) {
        fx = x, fy = y;
        return true;
    });
}

TEST_F(DistortTest, RowWaveMovesItsPatternDown16RowsPerCall) {
    // All source rows are alike, so a destination row depends only on its sideways shift, and two
    // calls can be compared row by row.
    for (int y = 0; y < 240; ++y)
        for (int x = 0; x < 320; ++x) source->At(x, y) = static_cast<std::uint16_t>(x + 2);
    RowWaveBlit(dest.get(), source.get(), 40);
    const Surface first = *dest;
    FillSurface(dest.get(), Untouched);
    RowWaveBlit(dest.get(), source.get(), 40);
    // 480 kept in 8 bits is 224, two steps of 16 below 256.
    EXPECT_EQ(RowWavePhase, static_cast<std::uint8_t>(480));
    EXPECT_NE(dest->pixels, first.pixels);
    // The first 16 rows have no counterpart in the earlier picture, so the comparison starts below
    // them.
    for (int y = 16; y < 240; ++y)
        for (int x = 0; x < 320; ++x)
            ASSERT_EQ(dest->At(x, y), first.At(x, y - 16)) << x << "," << y;
}

TEST_F(DistortTest, ColumnWaveWithoutAmplitudeMovesThePictureDownByBase) {
    ColumnWaveBlit(dest.get(), source.get(), 0, 10);
    ExpectPicture([](int x, int y, int& fx, int& fy) {
        fx = x, fy = y - 10;
        return fy >= 0;
    });
}

TEST_F(DistortTest, GoldenPictures) {
    // A card of bands and a white grid every 32 x 24, so that tiles and waves are easy to see.
    for (int y = 0; y < 240; ++y)
        for (int x = 0; x < 320; ++x)
            source->At(x, y) = x % 32 == 0 || y % 24 == 0
                                   ? 0xFFFF
                                   : static_cast<std::uint16_t>((x / 10) << 11 | (y / 4) << 5 |
                                                                ((x / 64 + y / 48) % 2) * 31);
    // The drawing calls are stored, not run, here, because the loop must clear the destination
    // before each of them.
    struct Case {
        const char* name;
        std::function<void()> draw;
    } cases[] = {
        {"display_distort_wave",
         [&] { WaveBlit(dest.get(), 0, 60, 320, 240, source.get(), 0, 0, 120, 24, 512); }},
        {"display_distort_explode", [&] { TileExplodeBlit(dest.get(), source.get(), 24); }},
        {"display_distort_rotate", [&] { TileRotateBlit(dest.get(), source.get(), 40); }},
        {"display_distort_column_wave", [&] { ColumnWaveBlit(dest.get(), source.get(), 30, 0); }},
    };
    for (const Case& c : cases) {
        FillSurface(dest.get(), 0);
        c.draw();
        ExpectMatchesGolden(*dest, c.name, Display.Layout);
    }
}

} // namespace
} // namespace vunt
