// The copy rules: clipping, all-or-nothing rectangles, the colour key, overlapping copies, glyphs.
#include "display/Blit.h"
#include "display/Display.h"

#include <gtest/gtest.h>

namespace vunt {
namespace {

// Runs the copy routines on surfaces in memory whose pixel values depend on their position, so
// that a wrong offset, clip edge or copy order shows up as a wrong value. PatternSurface builds
// the sources with this value as their colour key, and ExpectCopied compares a whole destination,
// including the part that must stay blank. The glyph and surface creation tests work through the
// shared Display state instead and reset it before they start.
constexpr std::uint16_t Key = 0xF81F;

// Values differ within a row but wrap past 65535 on a tall surface, where one can even equal Key:
// (137, 189) gives 959 + 62559 + 1 = 63519. Tests that work out which pixels are keyed therefore
// use few rows.
std::uint16_t Pattern(int x, int y) {
    return static_cast<std::uint16_t>(x * 7 + y * 331 + 1);
}

SurfaceSlot PatternSurface(int w, int h) {
    SurfaceSlot s = MakeSurface(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) s->At(x, y) = Pattern(x, y);
    s->colorKey = Key;
    s->hasColorKey = true;
    return s;
}

// Every pixel of the destination inside rect (x, y, w, h) shows the source at an offset of
// (ox, oy); every pixel outside it is still 0.
void ExpectCopied(const Surface& dest, const Surface& src, int x, int y, int w, int h, int ox,
                  int oy) {
    int wrong = 0;
    for (int dy = 0; dy < dest.height; ++dy) {
        for (int dx = 0; dx < dest.width; ++dx) {
            const bool in = dx >= x && dx < x + w && dy >= y && dy < y + h;
            const std::uint16_t want = in ? src.At(dx + ox, dy + oy) : 0;
            // Only the first wrong pixel is reported, as a bad copy could otherwise give up to
            // 76800 failures; the check below gives the count.
            if (dest.At(dx, dy) != want && wrong++ == 0)
                ADD_FAILURE() << "first wrong pixel at (" << dx << ", " << dy << ")";
        }
    }
    EXPECT_EQ(wrong, 0);
}

// One copy: the flag picks BlitClipped or BlitFast, then come the destination corner, the size and
// the source corner as passed in.
struct CopyCase {
    const char* what;
    bool clipped;
    int x, y, w, h, sx, sy;
    int ex, ey, ew, eh; // the destination rectangle that receives pixels (ew 0: none)
};

// BlitClipped cuts the rectangle to the destination and moves the source corner by the same
// amount, but does not clip the source: x = -10 with sx = 5 starts at source column 15, and 15 +
// 310 passes 320, so nothing is copied. BlitFast cuts nothing and refuses a rectangle that is even
// one pixel out, such as 300 + 21 = 321.
TEST(BlitCopies, ClipDestinationOnlyAndCopyAllOrNothing) {
    const CopyCase cases[] = {
        {"clip left", true, -10, 0, 320, 240, 0, 0, 0, 0, 310, 240},
        {"clip right", true, 310, 0, 20, 10, 0, 0, 310, 0, 10, 10},
        {"at right edge", true, 320, 0, 20, 10, 0, 0, 0, 0, 0, 0},
        {"wholly left", true, -400, 0, 20, 10, 0, 0, 0, 0, 0, 0},
        {"clip top", true, 0, -5, 8, 20, 0, 0, 0, 0, 8, 15},
        {"clip bottom", true, 4, 230, 8, 20, 2, 3, 4, 230, 8, 10},
        {"moved source leaves the source", true, -10, 0, 320, 10, 5, 0, 0, 0, 0, 0},
        {"fast inside", false, 5, 6, 30, 20, 7, 8, 5, 6, 30, 20},
        {"fast whole frame", false, 0, 0, 320, 240, 0, 0, 0, 0, 320, 240},
        {"fast source one past right", false, 0, 0, 21, 5, 300, 0, 0, 0, 0, 0},
        {"fast destination one past bottom", false, 0, 220, 5, 21, 0, 0, 0, 0, 0, 0},
        {"fast negative source", false, 0, 0, 5, 5, -1, 0, 0, 0, 0, 0},
        {"fast empty", false, 0, 0, 0, 5, 0, 0, 0, 0, 0, 0},
        {"fast inverted", false, 0, 0, 5, -3, 0, 0, 0, 0, 0, 0},
        {"fast column", false, 17, 3, 1, 200, 40, 1, 17, 3, 1, 200},
    };
    const SurfaceSlot src = PatternSurface(320, 240);
    for (const CopyCase& c : cases) {
        SCOPED_TRACE(c.what);
        SurfaceSlot dest = MakeSurface(320, 240);
        auto copy = c.clipped ? BlitClipped : BlitFast;
        copy(dest.get(), c.x, c.y, c.w, c.h, src.get(), c.sx, c.sy, CopyAll);
        // Clipping moves both corners alike, so the offset from the unclipped arguments still
        // holds: x = -10 and sx = 0 give 10, and destination column 0 shows source column 10.
        const int ox = c.sx - c.x, oy = c.sy - c.y;
        ExpectCopied(*dest, *src, c.ex, c.ey, c.ew, c.eh, ox, oy);
    }
}

TEST(BlitCopies, KeyedCopiesSkipKeyPixelsOnly) {
    for (int width : {1, 3, 64, 320}) {
        SCOPED_TRACE(width);
        SurfaceSlot src = PatternSurface(320, 4);
        for (int x = 0; x < 320; x += 3) src->At(x, 1) = Key;
        SurfaceSlot dest = MakeSurface(320, 4);
        // The filler must differ from every source value, or a skipped pixel would look copied;
        // the pattern on four rows ends at 3227, below 0x1234 = 4660.
        FillSurface(dest.get(), 0x1234);
        BlitFast(dest.get(), 0, 0, width, 4, src.get(), 0, 0, CopyKeyed);
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 320; ++x) {
                const bool copied = x < width && src->At(x, y) != Key;
                ASSERT_EQ(dest->At(x, y), copied ? src->At(x, y) : 0x1234) << x << "," << y;
            }
    }
}

TEST(BlitCopies, KeyFilledSourceAddsNothingWithFlag17AndIsCopiedWith16) {
    SurfaceSlot src = PatternSurface(32, 24);
    FillSurface(src.get(), Key);
    // The destination starts with the pattern, not blank, so a keyed copy that wrote anything here
    // would change it.
    SurfaceSlot dest = PatternSurface(32, 24);
    BlitFast(dest.get(), 0, 0, 32, 24, src.get(), 0, 0, CopyKeyed);
    ExpectCopied(*dest, *PatternSurface(32, 24), 0, 0, 32, 24, 0, 0);
    BlitFast(dest.get(), 0, 0, 32, 24, src.get(), 0, 0, CopyAll);
    ExpectCopied(*dest, *src, 0, 0, 32, 24, 0, 0);
}

// A copy within one surface must give what a copy through a separate snapshot gives.
TEST(BlitCopies, OverlappingCopiesInOneSurfaceActAsThroughATemporary) {
    struct Case {
        int x, y, w, h, sx, sy, flags;
    } cases[] = {
        {10, 5, 100, 50, 0, 0, CopyAll},    {0, 0, 100, 50, 10, 5, CopyAll},
        {0, 1, 320, 100, 0, 0, CopyAll},    {0, 0, 320, 100, 0, 1, CopyAll},
        {3, 0, 50, 10, 0, 0, CopyKeyed},    {0, 0, 50, 10, 3, 0, CopyKeyed},
        {0, 16, 288, 176, 0, 0, CopyKeyed}, {0, 0, 288, 176, 0, 16, CopyKeyed},
        {5, 2, 1, 100, 5, 0, CopyAll},      {5, 0, 1, 100, 5, 2, CopyKeyed},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << "," << c.y << " from " << c.sx << "," << c.sy);
        SurfaceSlot s = PatternSurface(320, 240);
        // Key pixels in row 3 give the keyed copies something to skip while source and destination
        // overlap.
        for (int x = 0; x < 320; x += 5) s->At(x, 3) = Key;
        SurfaceSlot expect = PatternSurface(320, 240);
        *expect = *s;
        // The reference copy reads from this separate surface, so it never meets pixels it has
        // already written. Within one surface the order matters: moving rows down by one from the
        // top would spread row 0 over all of them, which is why the cases come in opposite
        // directions.
        const Surface snapshot = *s;
        BlitFast(expect.get(), c.x, c.y, c.w, c.h, &snapshot, c.sx, c.sy, c.flags);
        BlitFast(s.get(), c.x, c.y, c.w, c.h, s.get(), c.sx, c.sy, c.flags);
        EXPECT_EQ(s->pixels, expect->pixels);
    }
}

TEST(DrawGlyphs, CellsCodesAbove126CountAndClipping) {
    ResetDisplay();
    // 1016 is 127 glyphs of 8 columns, with the glyph for code n at column 8 * n. Each is filled
    // with n + 1, so a drawn pixel tells which glyph it came from.
    CreateOffscreenSurface(Display.FontSurface, 1016, 16);
    for (int n = 0; n < 127; ++n)
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 8; ++x)
                Display.FontSurface->At(8 * n + x, y) =
                    (x + y) % 4 == 0 ? Display.ColorKey : static_cast<std::uint16_t>(n + 1);
    // Codes without a glyph, 0x7F and 0xFF, draw nothing but still take up a place, so C lands in
    // cell 4. A count of 0 or 256 draws nothing at all. The string is split before C because the
    // hex escape would otherwise take it in as a digit.
    struct Case {
        int x, y;
        const char* text;
        int count;
        const char* cells; // what each 8-pixel place of row y shows: '.' untouched, else glyph
    } cases[] = {
        {0, 0, "AB", 2, "AB......"},
        {8, 0,
         "A\x7F\xFF"
         "C",
         4, ".A..C..."},
        {0, 0, "AB", 0, "........"},
        {0, 0, "AB", 256, "........"},
        {40, 0, "ABCD", 4, ".....ABC"},  // the last glyph lies past the right edge
        {65528, 0, "AB", 2, "B......."}, // x is a 16-bit value: -8
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        SurfaceSlot s = MakeSurface(64, 16);
        DrawGlyphs(s.get(), c.x, c.y, c.text, c.count);
        for (int cell = 0; cell < 8; ++cell)
            for (int y = 0; y < 16; ++y)
                for (int x = 0; x < 8; ++x) {
                    const char g = c.cells[cell];
                    const bool key = (x + y) % 4 == 0;
                    const std::uint16_t want = g == '.' || key ? 0 : g + 1;
                    ASSERT_EQ(s->At(8 * cell + x, y), want) << "cell " << cell;
                }
    }
    ResetDisplay();
}

TEST(CreateOffscreenSurface, RecreationReleasesTheOldSurfaceFirst) {
    ResetDisplay();
    SurfaceSlot slot;
    CreateOffscreenSurface(slot, 10, 10);
    ASSERT_TRUE(slot);
    EXPECT_TRUE(slot->hasColorKey);
    EXPECT_EQ(slot->colorKey, Display.ColorKey);
    // The slot is filled already, and the new size must replace the old one.
    CreateOffscreenSurface(slot, 20, 5);
    ASSERT_TRUE(slot);
    EXPECT_EQ(slot->width, 20);
    CreateOffscreenSurface(slot, 0, 5);
    EXPECT_FALSE(slot); // a failed creation leaves the slot empty, the old surface released
}

} // namespace
} // namespace vunt
