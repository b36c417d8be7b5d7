// Lines and outlines as GDI draws them: end point left out, ties, clipping, corners.
#include "display/Blit.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <set>
#include <utility>

namespace vunt {
namespace {

using Points = std::set<std::pair<int, int>>;

// Collects the pixels that are not 0, so the pen colour must not be 0. A set hides the drawing
// order and pixels drawn twice.
Points Drawn(const Surface& s) {
    Points p;
    for (int y = 0; y < s.height; ++y)
        for (int x = 0; x < s.width; ++x)
            if (s.At(x, y) != 0) p.insert({x, y});
    return p;
}

// Each call draws on a new blank surface, with the pen colour that the test has put into LinePen
// beforehand.
Points Line(int w, int h, int x1, int y1, int x2, int y2) {
    SurfaceSlot s = MakeSurface(w, h);
    DrawLine(s.get(), x1, y1, x2, y2);
    return Drawn(*s);
}

// The plain error-term walk over every pixel, for comparison with the clipped one.
Points Walk(int w, int h, int x1, int y1, int x2, int y2) {
    const int dx = x2 - x1, dy = y2 - y1;
    const bool xMajor = std::abs(dx) > std::abs(dy);
    const int dMaj = std::abs(xMajor ? dx : dy), dMin = std::abs(xMajor ? dy : dx);
    const int sMaj = (xMajor ? dx : dy) < 0 ? -1 : 1, sMin = (xMajor ? dy : dx) < 0 ? -1 : 1;
    // Decides ties, where the line passes midway between two pixels: only the directions listed
    // here step sideways at err = 0. From (0, 0) to (4, 2) there is no bias and (1, 0) follows;
    // from (4, 2) to (0, 0) the bias steps at once to (3, 1). Both lines thus cover the same inner
    // pixels.
    const bool bias =
        (dy > 0 && dx <= 0 && -dx <= dy) || (dy <= 0 && dx < 0) || (dy <= 0 && dx >= 0 && dx > -dy);
    Points p;
    int maj = xMajor ? x1 : y1, min = xMajor ? y1 : x1, err = 2 * dMin - dMaj;
    // Runs dMaj times, not dMaj + 1, which leaves the end point out and draws nothing when both
    // points coincide.
    for (int i = 0; i < dMaj; ++i) {
        const int x = xMajor ? maj : min, y = xMajor ? min : maj;
        if (x >= 0 && x < w && y >= 0 && y < h) p.insert({x, y});
        if (err + (bias ? 1 : 0) > 0) {
            min += sMin;
            err += 2 * dMin - 2 * dMaj;
        } else {
            err += 2 * dMin;
        }
        maj += sMaj;
    }
    return p;
}

TEST(DrawLine, StartDrawnEndLeftOut) {
    LinePen.color = 0xFFFF;
    struct Case {
        int x1, y1, x2, y2;
        Points want;
    } cases[] = {
        {0,
         0,
         10,
         0,
         {{0, 0}, {1, 0}, {2, 0}, {3, 0}, {4, 0}, {5, 0}, {6, 0}, {7, 0}, {8, 0}, {9, 0}}},
        {3, 3, 3, 3, {}},
        {2, 5, 2, 2, {{2, 5}, {2, 4}, {2, 3}}},
        {0, 0, 4, 2, {{0, 0}, {1, 0}, {2, 1}, {3, 1}}},
        {4, 2, 0, 0, {{4, 2}, {3, 1}, {2, 1}, {1, 0}}},
        {0, 0, 3, 3, {{0, 0}, {1, 1}, {2, 2}}},
        {-2, 1, 3, 1, {{0, 1}, {1, 1}, {2, 1}}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Line(16, 16, c.x1, c.y1, c.x2, c.y2), c.want)
            << c.x1 << "," << c.y1 << " to " << c.x2 << "," << c.y2;
}

TEST(DrawLine, BackwardLineCoversTheSamePixelsAndClippingMatchesTheFullWalk) {
    LinePen.color = 1;
    std::srand(7);
    for (int n = 0; n < 3000; ++n) {
        const int x1 = std::rand() % 120 - 30, y1 = std::rand() % 90 - 25;
        const int x2 = std::rand() % 120 - 30, y2 = std::rand() % 90 - 25;
        SCOPED_TRACE(testing::Message() << x1 << "," << y1 << " to " << x2 << "," << y2);
        const Points forward = Line(64, 48, x1, y1, x2, y2);
        ASSERT_EQ(forward, Walk(64, 48, x1, y1, x2, y2));
        Points a = forward, b = Line(64, 48, x2, y2, x1, y1);
        // Each direction leaves out its own end point, so it is added on both sides before
        // comparing, but only when it lies on the 64 x 48 surface.
        if (x2 >= 0 && x2 < 64 && y2 >= 0 && y2 < 48) a.insert({x2, y2});
        if (x1 >= 0 && x1 < 64 && y1 >= 0 && y1 < 48) b.insert({x1, y1});
        ASSERT_EQ(a, b);
    }
}

TEST(DrawLine, FarCoordinatesAreClippedWithoutWalkingThemAll) {
    LinePen.color = 1;
    // The difference of 4000000000 does not fit in a 32-bit int, so the clipping has to calculate
    // with a wider type.
    EXPECT_EQ(Line(8, 8, -2000000000, 3, 2000000000, 3).size(), 8u);
    EXPECT_EQ(Line(8, 8, -2000000000, -2000000000, 2000000000, 2000000000).size(), 8u);
    EXPECT_TRUE(Line(8, 8, -100, -100, -1, 50).empty());
    // Without a surface the call has only to return.
    DrawLine(nullptr, 0, 0, 5, 5);
}

TEST(DrawRectOutline, WholeBorderWithCornersAndNothingInside) {
    LinePen.color = 0x07E0;
    SurfaceSlot s = MakeSurface(80, 60);
    // The corners are inclusive, although DrawLine leaves out end points, so column 63 and row 47
    // belong to the border. The surface is larger than the outline, so that a side drawn too long
    // would show.
    DrawRectOutline(s.get(), 0, 0, 63, 47);
    Points want;
    for (int x = 0; x <= 63; ++x) want.insert({x, 0}), want.insert({x, 47});
    for (int y = 0; y <= 47; ++y) want.insert({0, y}), want.insert({63, y});
    EXPECT_EQ(Drawn(*s), want);
    EXPECT_EQ(s->At(63, 47), 0x07E0);
}

} // namespace
} // namespace vunt
