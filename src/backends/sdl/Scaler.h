// Nearest-neighbour scaling of an RGB frame into a 32-bit screen buffer, with square pixels.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <vector>

namespace vunt {

// Where the channels sit in a 32-bit screen pixel.
struct ScreenFormat {
    int redShift = 16, greenShift = 8, blueShift = 0;
};

// Writes the width x height RGB frame (3 bytes a pixel) scaled into target of the screen buffer
// (pitch in pixels): output pixel (x, y) of the target shows frame pixel (x * width / target.w,
// y * height / target.h). Pixels outside target are left as they are.
void ScaleNearest(const std::uint8_t* rgb, int width, int height, std::uint32_t* screen,
                  int pitchPixels, const SDL_Rect& target, const ScreenFormat& format);

// Sets every pixel of the w x h buffer outside target to 0 (the black bars).
void ClearOutside(std::uint32_t* screen, int pitchPixels, int w, int h, const SDL_Rect& target);

} // namespace vunt
