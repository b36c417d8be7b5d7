// The anchored zoom: placement, skips, the 320 x 240 limits, the key and the golden pictures.
#include "display/Blit.h"
#include "display/Display.h"
#include "display/Zoom.h"
#include "support/Golden.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

namespace vunt {
namespace {

// A test card: colour bands that tell column and row apart, a border and a cross at the centre.
SurfaceSlot TestCard() {
    SurfaceSlot s = MakeSurface(320, 240);
    for (int y = 0; y < 240; ++y)
        for (int x = 0; x < 320; ++x) {
            // Red changes every 10 columns and reaches 31 at the right edge, green changes every 4
            // rows and reaches 59, so neither repeats. Blue alternates in blocks of 40 x 30.
            const unsigned r = (x / 10) & 31, g = (y / 4) & 63, b = ((x / 40 + y / 30) & 1) * 31;
            s->At(x, y) = static_cast<std::uint16_t>(r << 11 | g << 5 | b);
            if (x == 0 || y == 0 || x == 319 || y == 239 || x == 160 || y == 120)
                s->At(x, y) = 0xFFFF;
        }
    return s;
}

class ZoomTest : public testing::Test {
  protected:
    void SetUp() override {
        ResetDisplay();
        // ZoomBlit goes through this work surface and draws nothing without it.
        CreateOffscreenSurface(Display.ZoomWorkSurface, 320, 240);
        source = TestCard();
        dest = MakeSurface(320, 240);
    }
    void TearDown() override { ResetDisplay(); }
    SurfaceSlot source, dest;
};

TEST_F(ZoomTest, ActualSizeCopiesUnchanged) {
    // The scale counts in 512ths, so 512 is actual size.
    ZoomBlit(dest.get(), 0, 0, 320, 240, source.get(), 0, 0, 0, 0, 512, 512, CopyAll);
    EXPECT_EQ(dest->pixels, source->pixels);
}

TEST_F(ZoomTest, DoubleAboutTheCentreShowsTheCentreHalf) {
    ZoomBlit(dest.get(), 0, 0, 320, 240, source.get(), 0, 0, 160, 120, 1024, 1024, CopyAll);
    // The left edge moves to 0 - (512 * 160 >> 9) = -160, so 160 zoomed columns are skipped.
    // Target column 0 then shows source column 80 and column 319 shows 239.
    for (int y = 0; y < 240; ++y)
        for (int x = 0; x < 320; ++x)
            ASSERT_EQ(dest->At(x, y), source->At((x + 160) / 2, (y + 120) / 2)) << x << "," << y;
}

TEST_F(ZoomTest, HalfAboutTheCentreDrawsAQuarterFrom80And60) {
    ZoomBlit(dest.get(), 0, 0, 320, 240, source.get(), 0, 0, 160, 120, 256, 256, CopyAll);
    for (int y = 0; y < 240; ++y)
        for (int x = 0; x < 320; ++x) {
            // The anchor stays in place: the left edge is 0 - (-256 * 160 >> 9) = 80 and the width
            // 320 * 256 >> 9 = 160. Rows work out to 60 and 120 in the same way.
            const bool in = x >= 80 && x < 240 && y >= 60 && y < 180;
            const std::uint16_t want = in ? source->At(2 * (x - 80), 2 * (y - 60)) : 0;
            ASSERT_EQ(dest->At(x, y), want) << x << "," << y;
        }
}

TEST_F(ZoomTest, ScaleZeroOrNoWorkSurfaceDrawsNothing) {
    // Each of the three calls has just one reason to draw nothing: no width scale, no height
    // scale, then no work surface.
    ZoomBlit(dest.get(), 0, 0, 320, 240, source.get(), 0, 0, 0, 0, 0, 512, CopyAll);
    ZoomBlit(dest.get(), 0, 0, 320, 240, source.get(), 0, 0, 0, 0, 512, 0, CopyAll);
    Display.ZoomWorkSurface.reset();
    ZoomBlit(dest.get(), 0, 0, 320, 240, source.get(), 0, 0, 0, 0, 512, 512, CopyAll);
    EXPECT_EQ(dest->pixels, MakeSurface(320, 240)->pixels);
}

TEST_F(ZoomTest, RowsSampledPastTheHorizontalPassReadTheKey) {
    // Anchor row 15 at scale 4 skips 45 zoomed rows; zoomed rows 75-119 sample source rows 30 and
    // beyond, which the horizontal pass never wrote.
    SurfaceSlot small = MakeSurface(40, 30);
    FillSurface(small.get(), 0x07E0);
    for (int flags : {CopyKeyed, CopyAll}) {
        FillSurface(dest.get(), 0x1111);
        ZoomBlit(dest.get(), 0, 0, 40, 30, small.get(), 0, 0, 0, 15, 1024, 2048, flags);
        // Rows never filled hold the colour key. A keyed copy skips them and the background 0x1111
        // stays, while CopyAll writes the key itself.
        const std::uint16_t unwritten = flags == CopyKeyed ? 0x1111 : Display.ColorKey;
        for (int y = 0; y < 240; ++y)
            for (int x = 0; x < 320; ++x) {
                // The picture is 40 * 2 = 80 wide and 30 * 4 = 120 high. Target row y samples
                // source row (y + 45) / 4, which reaches 30, one past the last row, at y = 75.
                const std::uint16_t want = x >= 80 || y >= 120 ? 0x1111
                                           : y < 75            ? 0x07E0
                                                               : unwritten;
                ASSERT_EQ(dest->At(x, y), want) << x << "," << y << " flags " << flags;
            }
    }
}

TEST_F(ZoomTest, ActualHeightPassNeedsTheWholeUnclippedHeight) {
    // The width is halved but the height is actual size. 240 rows from row 100 do not fit in the
    // target, and the pass then draws nothing at all, not the part that would fit.
    ZoomBlit(dest.get(), 0, 100, 320, 240, source.get(), 0, 0, 0, 0, 256, 512, CopyAll);
    EXPECT_EQ(dest->pixels, MakeSurface(320, 240)->pixels);
}

// The zoom as a plain sequence of strip copies, for comparison with the optimised passes.
void StripZoom(Surface* dest, int x, int y, int w, int h, const Surface* src, int sx, int sy,
               int ax, int ay, std::uint32_t scaleX, std::uint32_t scaleY, int flags) {
    Surface* work = Display.ZoomWorkSurface.get();
    if (scaleX == 0 || scaleY == 0) return;
    auto place = [](int pos, int anchor, std::uint32_t scale, int& start, int& skip) {
        // The shift rounds down for negative products too, so a shrinking scale moves the start
        // away from the position by the rounded-up amount. The cast keeps 16 bits, and a start
        // beyond that range wraps.
        start = static_cast<std::int16_t>(pos - (((std::int64_t{scale} - 512) * anchor) >> 9));
        // Zoomed pixels left of or above the target are not drawn, but they count when the source
        // position is worked out.
        skip = start < 0 ? -start : 0;
        start = std::max(start, 0);
    };
    int x0, skipX, y0, skipY;
    place(x, ax, scaleX, x0, skipX);
    place(y, ay, scaleY, y0, skipY);
    // The width is limited by the room right of x0. The skipped columns are not taken off it, so
    // the last columns can sample past the source rectangle.
    const int zw =
        static_cast<int>(std::min<std::int64_t>((std::int64_t{w} * scaleX) >> 9, 320 - x0));
    const int zh =
        static_cast<int>(std::min<std::int64_t>((std::int64_t{h} * scaleY) >> 9, 240 - y0));
    // What the first pass does not reach reads as the key in the second.
    FillSurface(work, Display.ColorKey);
    // Steps are source pixels in 16.16 fixed point, rounded down: scale 1024 gives 32768, half a
    // source pixel for each target pixel.
    const std::uint64_t stepX = (1u << 25) / scaleX, stepY = (1u << 25) / scaleY;
    // The first pass zooms columns only and copies key pixels along, since the flags apply in the
    // second pass. At actual size it is one copy of the full rectangle, not strips that are each
    // placed by themselves.
    if (scaleX == 512)
        BlitFast(work, 0, 0, w, h, src, sx, sy, CopyAll);
    else
        for (int j = 0; j < zw; ++j)
            BlitFast(work, j, 0, 1, h, src, sx + static_cast<int>((stepX * (j + skipX)) >> 16), sy,
                     CopyAll);
    if (scaleY == 512)
        BlitFast(dest, x0, y0, zw, h, work, 0, 0, flags);
    else
        for (int j = 0; j < zh; ++j)
            BlitFast(dest, x0, y0 + j, zw, 1, work, 0,
                     static_cast<int>((stepY * (j + skipY)) >> 16), flags);
}

TEST_F(ZoomTest, SameAsThePlainStripCopies) {
    SurfaceSlot small = MakeSurface(100, 70);
    // Every seventh pixel is the key, so keyed and plain copies give different pictures.
    for (int i = 0; i < 100 * 70; ++i)
        small->pixels[i] = i % 7 == 0 ? Display.ColorKey : static_cast<std::uint16_t>(i);
    small->colorKey = Display.ColorKey;
    small->hasColorKey = true;
    SurfaceSlot want = MakeSurface(320, 240);
    std::srand(3);
    // 511 and 513 lie next to the actual-size case. Scale 1 brings a width of 320 down to 320 >> 9
    // = 0, and 70000 repeats a source pixel more than 136 times.
    const std::uint32_t scales[] = {1, 7, 256, 300, 511, 512, 513, 1024, 2560, 70000};
    int drawn = 0;
    for (int n = 0; n < 300; ++n) {
        const Surface* src = n % 2 ? small.get() : source.get();
        const int x = std::rand() % 240 - 40, y = std::rand() % 180 - 30;
        // Widths run from -10 to 9 more than the source has, so empty, negative and oversized
        // rectangles occur.
        const int w = std::rand() % (src->width + 20) - 10;
        const int h = std::rand() % (src->height + 10) - 5;
        const int sx = std::rand() % 60 - 20, sy = std::rand() % 12 - 2;
        const int ax = std::rand() % 200 - 40, ay = std::rand() % 150 - 30;
        const std::uint32_t scaleX = scales[std::rand() % 10], scaleY = scales[std::rand() % 10];
        const int flags = n % 3 ? CopyKeyed : CopyAll;
        SCOPED_TRACE(testing::Message() << "case " << n);
        FillSurface(dest.get(), 0x0101);
        FillSurface(want.get(), 0x0101);
        StripZoom(want.get(), x, y, w, h, src, sx, sy, ax, ay, scaleX, scaleY, flags);
        // Both zooms use the same work surface, so its contents are kept here before ZoomBlit
        // overwrites them.
        const std::vector<std::uint16_t> workAfterStrips = Display.ZoomWorkSurface->pixels;
        ZoomBlit(dest.get(), x, y, w, h, src, sx, sy, ax, ay, scaleX, scaleY, flags);
        ASSERT_EQ(dest->pixels, want->pixels);
        ASSERT_EQ(Display.ZoomWorkSurface->pixels, workAfterStrips);
        // Counts the cases that changed the target. Without it the comparison could pass on
        // pictures that are all empty.
        drawn += want->pixels != std::vector<std::uint16_t>(320 * 240, 0x0101);
    }
    EXPECT_GT(drawn, 100); // the random cases mostly draw something
}

TEST_F(ZoomTest, GoldenPictures) {
    // The third case has different scales on the two axes. Its left edge is 0 - (1024 * 40 >> 9) =
    // -80 and its top 0 - (188 * 200 >> 9) = -73.
    struct Case {
        const char* name;
        int anchorX, anchorY;
        std::uint32_t scaleX, scaleY;
    } cases[] = {
        {"display_zoom_half", 160, 120, 256, 256},
        {"display_zoom_double", 160, 120, 1024, 1024},
        {"display_zoom_off_centre", 40, 200, 1536, 700},
    };
    for (const Case& c : cases) {
        FillSurface(dest.get(), 0);
        ZoomBlit(dest.get(), 0, 0, 320, 240, source.get(), 0, 0, c.anchorX, c.anchorY, c.scaleX,
                 c.scaleY, CopyAll);
        ExpectMatchesGolden(*dest, c.name, Display.Layout);
    }
}

} // namespace
} // namespace vunt
