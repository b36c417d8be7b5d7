// Which monitor shows the saver and which ones are covered black, from the list of displays.
#pragma once

#include <SDL.h>

#include <vector>

namespace vunt {

struct MonitorLayout {
    int show = 0;            // the display the show runs on
    std::vector<int> blacks; // the displays covered by a black window
};

// The show goes on the display under the pointer (the first one when the pointer is on none);
// every other display gets a black window, except one that overlaps the show's (a mirrored
// output) or repeats a display already covered.
MonitorLayout LayOutMonitors(const std::vector<SDL_Rect>& displays, SDL_Point pointer);

// The bounds of SDL's displays, in its order.
std::vector<SDL_Rect> DisplayBounds();

} // namespace vunt
