// Nearest-pixel scaling of the presented frame's screen pixels into a 32-bit image of the window,
// a changed row span at a time, and the window rectangles those spans land in.
#pragma once

#include "display/Present.h"

#include <cstdint>
#include <vector>

namespace vunt {

// Window pixel (x, y) of the target shows frame pixel ((x - target.x) * width / target.w,
// (y - target.y) * height / target.h), the rule of the Linux presenters, so that a part scaled
// alone gives exactly the pixels of the whole frame scaled.
class FrameScaler {
  public:
    // The frame's size and where it lands on the window; the maps are made again only when
    // either changes.
    void Prepare(int width, int height, const FramePart& target);
    // The window rectangle whose pixels show frame rectangle r.
    FramePart WindowPart(const FramePart& r) const;
    // Writes the window pixels showing frame row span s (frame: rows width apart) into image
    // (rows pitch pixels apart, its pixel 0 the window's (0, 0)).
    void ScaleSpan(const std::uint32_t* frame, const RowSpan& s, std::uint32_t* image,
                   int pitch) const;

  private:
    int width_ = 0, height_ = 0;
    FramePart target_;
    std::vector<int> sourceColumn_; // per target column: the frame column it shows
    std::vector<int> startColumn_;  // per frame column (and one past): its first target column
    std::vector<int> startRow_;     // per frame row (and one past): its first target row
};

} // namespace vunt
