// The layout of the saver over the monitors: the show under the pointer, black on the others.
#include "backends/sdl/Monitors.h"

#include <algorithm>

namespace vunt {

namespace {

// Chooses the display for the show and those to be covered black, all as indexes into one list of
// bounds. The show's display is settled first, because each other display is then checked against
// it and against the blacks chosen so far.
int DisplayUnder(const std::vector<SDL_Rect>& displays, SDL_Point pointer) {
    for (std::size_t i = 0; i < displays.size(); ++i)
        if (SDL_PointInRect(&pointer, &displays[i])) return static_cast<int>(i);
    return 0;
}

bool AlreadyCovered(const std::vector<SDL_Rect>& displays, const MonitorLayout& layout,
                    const SDL_Rect& r) {
    // Any overlap with the show rules a display out, while against the blacks only identical
    // bounds do.
    if (SDL_HasIntersection(&r, &displays[static_cast<std::size_t>(layout.show)])) return true;
    return std::any_of(layout.blacks.begin(), layout.blacks.end(), [&](int b) {
        return SDL_RectEquals(&r, &displays[static_cast<std::size_t>(b)]);
    });
}

} // namespace

MonitorLayout LayOutMonitors(const std::vector<SDL_Rect>& displays, SDL_Point pointer) {
    MonitorLayout layout;
    if (displays.empty()) return layout;
    layout.show = DisplayUnder(displays, pointer);
    for (std::size_t i = 0; i < displays.size(); ++i) {
        if (static_cast<int>(i) == layout.show) continue;
        if (!AlreadyCovered(displays, layout, displays[i]))
            layout.blacks.push_back(static_cast<int>(i));
    }
    return layout;
}

std::vector<SDL_Rect> DisplayBounds() {
    std::vector<SDL_Rect> bounds;
    const int count = SDL_GetNumVideoDisplays();
    for (int i = 0; i < count; ++i) {
        SDL_Rect r{0, 0, 0, 0};
        SDL_GetDisplayBounds(i, &r);
        // Pushed whatever the call returned, so that position i in the list stays SDL's display i.
        bounds.push_back(r);
    }
    return bounds;
}

} // namespace vunt
