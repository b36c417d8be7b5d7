// The column and row maps of the nearest-pixel scale, and spans scaled through them.
#include "backends/win32/FrameScaler.h"

#include <algorithm>
#include <cstring>

namespace vunt {

namespace {

// The first of `to` positions whose source, position * from / to, is at least v: the ceiling of
// v * to / from.
int FirstShowing(int v, int from, int to) {
    // Adding from - 1 before dividing rounds up. With from 320 and to 800, v = 1 gives (800 + 319)
    // / 320 = 3: position 3 shows 3 * 320 / 800 = 1, while position 2 still shows 0. The product
    // is taken in long long so that it cannot overflow an int.
    return static_cast<int>((static_cast<long long>(v) * to + from - 1) / from);
}

// Entry v + 1 ends what entry v begins, so the extra last entry, which equals to, closes the last
// column or row.
std::vector<int> Starts(int from, int to) {
    std::vector<int> starts(static_cast<std::size_t>(from) + 1);
    for (int v = 0; v <= from; ++v) starts[static_cast<std::size_t>(v)] = FirstShowing(v, from, to);
    return starts;
}

} // namespace

void FrameScaler::Prepare(int width, int height, const FramePart& target) {
    if (width == width_ && height == height_ && target == target_) return;
    width_ = std::max(width, 0);
    height_ = std::max(height, 0);
    target_ = target;
    if (width_ == 0 || height_ == 0 || target.w <= 0 || target.h <= 0) {
        // A zero width marks the scaler as empty for the other methods, and differs from the next
        // usable size, so that call builds the maps.
        width_ = height_ = 0;
        return;
    }
    sourceColumn_.resize(static_cast<std::size_t>(target.w));
    for (int x = 0; x < target.w; ++x)
        sourceColumn_[static_cast<std::size_t>(x)] =
            static_cast<int>(static_cast<long long>(x) * width_ / target.w);
    startColumn_ = Starts(width_, target.w);
    startRow_ = Starts(height_, target.h);
}

FramePart FrameScaler::WindowPart(const FramePart& r) const {
    if (width_ == 0) return {target_.x, target_.y, 0, 0};
    // Clamping cuts off whatever part of r lies outside the frame; the entry one past the end is a
    // valid index.
    const auto column = [&](int x) { return startColumn_[std::clamp(x, 0, width_)]; };
    const auto row = [&](int y) { return startRow_[std::clamp(y, 0, height_)]; };
    const int x0 = column(r.x), x1 = column(r.x + r.w), y0 = row(r.y), y1 = row(r.y + r.h);
    return {target_.x + x0, target_.y + y0, x1 - x0, y1 - y0};
}

void FrameScaler::ScaleSpan(const std::uint32_t* frame, const RowSpan& s, std::uint32_t* image,
                            int pitch) const {
    if (width_ == 0 || s.y < 0 || s.y >= height_) return;
    const int x0 = startColumn_[std::clamp(s.x0, 0, width_)];
    const int x1 = startColumn_[std::clamp(s.x1, 0, width_)];
    const int y0 = startRow_[s.y], y1 = startRow_[s.y + 1];
    // When shrinking, a span may own no pixel: 4 columns onto 2 start at 0, 1, 1, 2, 2, so column
    // 1 is shown nowhere.
    if (x1 <= x0 || y1 <= y0) return;
    const std::uint32_t* in = frame + static_cast<std::ptrdiff_t>(s.y) * width_;
    std::uint32_t* first =
        image + static_cast<std::ptrdiff_t>(target_.y + y0) * pitch + target_.x + x0;
    // Rows y0 to y1 - 1 all show this one frame row, so it is sampled once and then copied down.
    for (int x = x0; x < x1; ++x) first[x - x0] = in[sourceColumn_[static_cast<std::size_t>(x)]];
    const std::size_t bytes = static_cast<std::size_t>(x1 - x0) * sizeof *first;
    for (int y = 1; y < y1 - y0; ++y)
        std::memcpy(first + static_cast<std::ptrdiff_t>(y) * pitch, first, bytes);
}

} // namespace vunt
