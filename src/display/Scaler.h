// Nearest-neighbour scaling of a frame into a 32-bit screen buffer, whole or a rectangle or span
// at a time, with square pixels: from screen pixels, or from the 16-bit frame converted on the way.
#pragma once

#include "display/Present.h"

#include <cstdint>
#include <vector>

namespace vunt {

// The screen rectangle whose pixels show the frame rectangle r when the width x height frame
// fills target: screen pixel (x, y) of target shows frame pixel (x * width / target.w,
// y * height / target.h).
FramePart ScreenRectOf(const FramePart& r, int width, int height, const FramePart& target);

// Scales a width x height frame into target of a screen buffer. The map of screen columns to
// frame columns is made once for a frame size and target.
class NearestScaler {
  public:
    // The frame's size and where it lands; the map is made again only when they change.
    void Prepare(int width, int height, const FramePart& target);
    // Writes the screen pixels of frame rectangle r (frame: rows width apart) into the screen
    // buffer (pitch in pixels; its pixel 0 is the screen's (0, 0)). Pixels outside them are left
    // as they are.
    void Scale(const std::uint32_t* frame, const FramePart& r, std::uint32_t* screen,
               int pitchPixels) const;
    // The same for the span of one frame row; the rows and columns it covers come from maps made
    // once, so that the hundreds of spans of a frame cost no division.
    void ScaleSpan(const std::uint32_t* frame, const RowSpan& span, std::uint32_t* screen,
                   int pitchPixels) const;

    // The same from the 16-bit pixels of the frame presented, each converted through its table
    // once and written to every screen pixel that shows it: one pass from the frame to the
    // screen, with no frame of screen pixels between.
    void Scale(const PresentedFrame& frame, const FramePart& r, std::uint32_t* screen,
               int pitchPixels) const;
    void ScaleSpan(const PresentedFrame& frame, const RowSpan& span, std::uint32_t* screen,
                   int pitchPixels) const;

  private:
    // The screen rows and columns of a span, and its first screen row; false when it shows on
    // none.
    bool Place(const RowSpan& span, std::uint32_t* screen, int pitchPixels, int& x0, int& x1,
               int& rows, std::uint32_t*& first) const;
    static void CopyDown(std::uint32_t* first, int x0, int x1, int rows, int pitchPixels);

    int width_ = 0, height_ = 0;
    FramePart target_{};
    std::vector<int> columns_;     // the frame column of each column of the target
    std::vector<int> firstColumn_; // the first target column showing each frame column, and w
    std::vector<int> firstRow_;    // the first target row showing each frame row, and h
};

// Sets every pixel of the w x h buffer outside target to 0 (the black bars).
void ClearOutside(std::uint32_t* screen, int pitchPixels, int w, int h, const FramePart& target);

} // namespace vunt
