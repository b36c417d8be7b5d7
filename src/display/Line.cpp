// Lines and rectangle outlines rasterised as GDI does: Bresenham steps, start point drawn, end not.
#include "display/Blit.h"

#include <algorithm>
#include <cstdlib>

namespace vunt {

namespace {

// One line in major/minor terms: `length` pixels are drawn, the major coordinate moves by one
// each pixel and the minor one by one whenever the error term (plus the octant's bias) is above
// zero. The bias settles ties so that a line drawn backwards covers the same pixels.
struct LineWalk {
    std::int64_t major = 0, minor = 0; // start point
    int majorStep = 1, minorStep = 1;
    std::int64_t dMajor = 0, dMinor = 0; // absolute lengths
    int bias = 0;
    bool xMajor = true;
};

int OctantBias(std::int64_t dx, std::int64_t dy) {
    // Octants numbered counter-clockwise from +x with y down, as GDI numbers them; 3, 5, 6 and 8
    // round ties the other way.
    int octant;
    if (dy > 0)
        octant = dx > 0 ? (dx > dy ? 1 : 2) : (-dx > dy ? 4 : 3);
    else
        octant = dx < 0 ? (-dx > -dy ? 5 : 6) : (dx > -dy ? 8 : 7);
    return (octant == 3 || octant == 5 || octant == 6 || octant == 8) ? 1 : 0;
}

LineWalk MakeWalk(int x1, int y1, int x2, int y2) {
    const std::int64_t dx = std::int64_t{x2} - x1, dy = std::int64_t{y2} - y1;
    LineWalk w;
    w.bias = OctantBias(dx, dy);
    w.xMajor = std::llabs(dx) > std::llabs(dy);
    w.major = w.xMajor ? x1 : y1;
    w.minor = w.xMajor ? y1 : x1;
    const std::int64_t dMajor = w.xMajor ? dx : dy, dMinor = w.xMajor ? dy : dx;
    w.majorStep = dMajor < 0 ? -1 : 1;
    w.minorStep = dMinor < 0 ? -1 : 1;
    w.dMajor = std::llabs(dMajor);
    w.dMinor = std::llabs(dMinor);
    return w;
}

// Minor steps taken before pixel i: floor((2 dMinor i + dMajor - 1 + bias) / (2 dMajor)), the
// closed form of the error-term walk, used to start the walk where the surface begins.
// The products need more than 64 bits for coordinates near the ends of the int range.
using Wide = __int128;
std::int64_t MinorStepsBefore(const LineWalk& w, std::int64_t i) {
    return static_cast<std::int64_t>((2 * Wide{w.dMinor} * i + w.dMajor - 1 + w.bias) /
                                     (2 * Wide{w.dMajor}));
}

void WalkLine(Surface& s, const LineWalk& w, std::uint16_t color) {
    if (w.dMajor == 0) return;
    const std::int64_t majorSize = w.xMajor ? s.width : s.height;
    // Pixels i in [first, last) have their major coordinate inside the surface.
    std::int64_t first = 0, last = w.dMajor;
    if (w.majorStep > 0) {
        first = std::max<std::int64_t>(first, -w.major);
        last = std::min<std::int64_t>(last, majorSize - w.major);
    } else {
        first = std::max<std::int64_t>(first, w.major - (majorSize - 1));
        last = std::min<std::int64_t>(last, w.major + 1);
    }
    if (first >= last) return;
    std::int64_t steps = MinorStepsBefore(w, first);
    std::int64_t err = static_cast<std::int64_t>(
        2 * Wide{w.dMinor} - w.dMajor + 2 * Wide{w.dMinor} * first - 2 * Wide{w.dMajor} * steps);
    std::int64_t major = w.major + w.majorStep * first;
    std::int64_t minor = w.minor + w.minorStep * steps;
    const std::int64_t minorSize = w.xMajor ? s.height : s.width;
    for (std::int64_t i = first; i < last; ++i) {
        if (minor >= 0 && minor < minorSize) {
            if (w.xMajor)
                s.At(static_cast<int>(major), static_cast<int>(minor)) = color;
            else
                s.At(static_cast<int>(minor), static_cast<int>(major)) = color;
        }
        if (err + w.bias > 0) {
            minor += w.minorStep;
            err += 2 * w.dMinor - 2 * w.dMajor;
        } else {
            err += 2 * w.dMinor;
        }
        major += w.majorStep;
    }
}

} // namespace

void DrawLine(Surface* surface, int x1, int y1, int x2, int y2) {
    if (surface == nullptr) return;
    WalkLine(*surface, MakeWalk(x1, y1, x2, y2), LinePen.color);
}

void DrawRectOutline(Surface* surface, int x1, int y1, int x2, int y2) {
    DrawLine(surface, x1, y1, x2, y1);
    DrawLine(surface, x2, y1, x2, y2);
    DrawLine(surface, x2, y2, x1, y2);
    DrawLine(surface, x1, y2, x1, y1);
}

} // namespace vunt
