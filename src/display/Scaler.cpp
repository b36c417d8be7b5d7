// Row-at-a-time nearest-neighbour scaling: one frame row is expanded once and copied down.
#include "display/Scaler.h"

#include <algorithm>
#include <cstring>

namespace vunt {

namespace {

// The first screen position whose frame position, position * frame / screen, is at least v.
int FirstShowing(int v, int frame, int screen) {
    // Rounds v * screen / frame up, which inverts the rounding down used for columns_. With a
    // frame of 320 on a screen of 800, v = 1 gives (800 + 319) / 320 = 3: position 2 still shows
    // 640 / 800 = 0, position 3 shows 960 / 800 = 1. v = frame gives screen itself, so the result
    // also serves as an end bound.
    return static_cast<int>((static_cast<long long>(v) * screen + frame - 1) / frame);
}

} // namespace

// Both edges go through the same rounding, so parts that touch in the frame touch on the screen
// without gap or overlap. When shrinking, a part can come out empty: 640 onto 320 puts both edges
// of the one-pixel part at x = 1 on position 1.
FramePart ScreenRectOf(const FramePart& r, int width, int height, const FramePart& target) {
    if (width <= 0 || height <= 0) return {target.x, target.y, 0, 0};
    const int x0 = FirstShowing(r.x, width, target.w);
    const int x1 = FirstShowing(r.x + r.w, width, target.w);
    const int y0 = FirstShowing(r.y, height, target.h);
    const int y1 = FirstShowing(r.y + r.h, height, target.h);
    return {target.x + x0, target.y + y0, x1 - x0, y1 - y0};
}

// Must run before scaling, since the other methods read these tables; they are rebuilt only when
// the frame size or the target changes.
void NearestScaler::Prepare(int width, int height, const FramePart& target) {
    if (width == width_ && height == height_ && target == target_) return;
    width_ = width;
    height_ = height;
    target_ = target;
    columns_.resize(static_cast<std::size_t>(std::max(target.w, 0)));
    for (int x = 0; x < target.w; ++x)
        columns_[static_cast<std::size_t>(x)] =
            static_cast<int>(static_cast<long long>(x) * width / target.w);
    // One entry more than there are columns, so that entry c + 1 ends column c even for the last
    // one, where it holds target.w; firstRow_ is laid out alike.
    firstColumn_.assign(static_cast<std::size_t>(std::max(width + 1, 1)), 0);
    for (int x = 0; x <= width; ++x)
        firstColumn_[static_cast<std::size_t>(x)] = FirstShowing(x, width, target.w);
    firstRow_.assign(static_cast<std::size_t>(std::max(height + 1, 1)), 0);
    for (int y = 0; y <= height; ++y)
        firstRow_[static_cast<std::size_t>(y)] = FirstShowing(y, height, target.h);
}

void NearestScaler::Scale(const std::uint32_t* frame, const FramePart& r, std::uint32_t* screen,
                          int pitchPixels) const {
    // Only rows are clipped here; Place clamps the columns of each span.
    const int from = std::max(r.y, 0), to = std::min(r.y + r.h, height_);
    for (int y = from; y < to; ++y) ScaleSpan(frame, {y, r.x, r.x + r.w}, screen, pitchPixels);
}

// Returns false when there is nothing to draw, including a frame row or span that shrinking leaves
// without a screen pixel.
bool NearestScaler::Place(const RowSpan& span, std::uint32_t* screen, int pitchPixels, int& x0,
                          int& x1, int& rows, std::uint32_t*& first) const {
    if (width_ <= 0 || height_ <= 0 || target_.w <= 0 || target_.h <= 0) return false;
    if (span.y < 0 || span.y >= height_) return false;
    x0 = firstColumn_[static_cast<std::size_t>(std::clamp(span.x0, 0, width_))];
    x1 = firstColumn_[static_cast<std::size_t>(std::clamp(span.x1, 0, width_))];
    const int y0 = firstRow_[static_cast<std::size_t>(span.y)];
    rows = firstRow_[static_cast<std::size_t>(span.y + 1)] - y0;
    // Points at the target's left edge, not at x0, because the column tables count from that edge.
    first = screen + static_cast<std::ptrdiff_t>(target_.y + y0) * pitchPixels + target_.x;
    return x1 > x0 && rows > 0;
}

// Copies screen columns x0 to x1 - 1 of the first row to the rows - 1 rows below it.
void NearestScaler::CopyDown(std::uint32_t* first, int x0, int x1, int rows, int pitchPixels) {
    const std::size_t bytes = static_cast<std::size_t>(x1 - x0) * 4;
    for (int y = 1; y < rows; ++y)
        std::memcpy(first + static_cast<std::ptrdiff_t>(y) * pitchPixels + x0, first + x0, bytes);
}

void NearestScaler::ScaleSpan(const std::uint32_t* frame, const RowSpan& span,
                              std::uint32_t* screen, int pitchPixels) const {
    int x0 = 0, x1 = 0, rows = 0;
    std::uint32_t* first = nullptr;
    if (!Place(span, screen, pitchPixels, x0, x1, rows, first)) return;
    const std::uint32_t* in = frame + static_cast<std::ptrdiff_t>(span.y) * width_;
    for (int x = x0; x < x1; ++x) first[x] = in[columns_[static_cast<std::size_t>(x)]];
    CopyDown(first, x0, x1, rows, pitchPixels);
}

void NearestScaler::Scale(const PresentedFrame& frame, const FramePart& r, std::uint32_t* screen,
                          int pitchPixels) const {
    const int from = std::max(r.y, 0), to = std::min(r.y + r.h, height_);
    for (int y = from; y < to; ++y) ScaleSpan(frame, {y, r.x, r.x + r.w}, screen, pitchPixels);
}

void NearestScaler::ScaleSpan(const PresentedFrame& frame, const RowSpan& span,
                              std::uint32_t* screen, int pitchPixels) const {
    // The tables and the row stride below hold only for the prepared size, so a frame of another
    // size draws nothing.
    if (frame.Width() != width_ || frame.Height() != height_) return;
    int x0 = 0, x1 = 0, rows = 0;
    std::uint32_t* first = nullptr;
    if (!Place(span, screen, pitchPixels, x0, x1, rows, first)) return;
    const std::uint16_t* in = frame.Source() + static_cast<std::ptrdiff_t>(span.y) * width_;
    const ScreenPixelTable& table = frame.Table();
    const int c1 = std::clamp(span.x1, 0, width_);
    // Walks frame columns rather than screen columns, so each pixel is looked up once however
    // often it repeats: at 320 to 800, column 0 fills 0 to 2 and column 1 fills 3 and 4.
    for (int c = std::clamp(span.x0, 0, width_); c < c1; ++c) {
        const std::uint32_t pixel = table[in[c]];
        const int end = firstColumn_[static_cast<std::size_t>(c) + 1];
        for (int x = firstColumn_[static_cast<std::size_t>(c)]; x < end; ++x) first[x] = pixel;
    }
    CopyDown(first, x0, x1, rows, pitchPixels);
}

void ClearOutside(std::uint32_t* screen, int pitchPixels, int w, int h, const FramePart& target) {
    for (int y = 0; y < h; ++y) {
        std::uint32_t* row = screen + static_cast<std::ptrdiff_t>(y) * pitchPixels;
        if (y < target.y || y >= target.y + target.h) {
            std::fill(row, row + w, 0u);
            continue;
        }
        // The clamps keep both fills inside the row when the target reaches past the screen's
        // edges.
        std::fill(row, row + std::clamp(target.x, 0, w), 0u);
        std::fill(row + std::clamp(target.x + target.w, 0, w), row + w, 0u);
    }
}

} // namespace vunt
