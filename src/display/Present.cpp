// The conversion of a 16-bit frame to RGB or screen pixels through the gamma ramp, and the
// comparison of each frame with the one presented before it.
#include "display/Present.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace vunt {

namespace {

// The widened level of a b-bit channel value: its bits repeated down to 8 bits, which is
// (v << (8 - b)) | (v >> (2b - 8)) for the 4- to 8-bit channels a display has.
unsigned WidenLevel(unsigned v, unsigned bits) {
    if (bits == 0) return 0;
    if (bits >= 8) return v & 0xFFu;
    unsigned level = 0;
    int shift = 8 - static_cast<int>(bits);
    for (; shift > -static_cast<int>(bits); shift -= static_cast<int>(bits))
        level |= shift >= 0 ? v << shift : v >> -shift;
    return level & 0xFFu;
}

unsigned BitsOf(unsigned max) {
    unsigned n = 0;
    while (max != 0) {
        max >>= 1;
        ++n;
    }
    return n;
}

// One channel: where it sits in a pixel and its output byte for every value it can hold.
struct Channel {
    unsigned shift = 0;
    unsigned max = 0;
    std::array<std::uint8_t, 256> out{};
};

Channel MakeChannel(unsigned shift, unsigned max, const std::array<std::uint16_t, 256>* ramp) {
    Channel c;
    c.shift = shift >= 16 ? 0 : shift;
    c.max = shift >= 16 ? 0 : max;
    const unsigned bits = BitsOf(c.max);
    for (unsigned v = 0; v <= c.max; ++v) {
        const unsigned level = WidenLevel(v, bits);
        c.out[v] = static_cast<std::uint8_t>(ramp ? (*ramp)[level] >> 8 : level);
    }
    return c;
}

bool SameLayout(const PixelLayout& a, const PixelLayout& b) {
    return a.RedShift == b.RedShift && a.RedMax == b.RedMax && a.GreenShift == b.GreenShift &&
           a.GreenMax == b.GreenMax && a.BlueShift == b.BlueShift && a.BlueMax == b.BlueMax;
}

// A channel's output byte for each value, placed where the screen pixel holds it.
std::array<std::uint32_t, 256> Placed(const Channel& c, int shift) {
    std::array<std::uint32_t, 256> placed{};
    for (unsigned v = 0; v <= c.max; ++v) placed[v] = std::uint32_t{c.out[v]} << shift;
    return placed;
}

} // namespace

bool ScreenPixelTable::Update(const PixelLayout& layout, const GammaRamp* ramp,
                              const ScreenFormat& format) {
    const bool hasRamp = ramp != nullptr;
    if (built_ && SameLayout(layout, layout_) && hasRamp == hasRamp_ &&
        (!hasRamp || *ramp == ramp_) && format == format_)
        return false;
    const Channel r = MakeChannel(layout.RedShift, layout.RedMax, hasRamp ? &ramp->red : nullptr);
    const Channel g =
        MakeChannel(layout.GreenShift, layout.GreenMax, hasRamp ? &ramp->green : nullptr);
    const Channel b =
        MakeChannel(layout.BlueShift, layout.BlueMax, hasRamp ? &ramp->blue : nullptr);
    red_ = Placed(r, format.redShift);
    green_ = Placed(g, format.greenShift);
    blue_ = Placed(b, format.blueShift);
    redShift_ = r.shift;
    greenShift_ = g.shift;
    blueShift_ = b.shift;
    redMax_ = r.max;
    greenMax_ = g.max;
    blueMax_ = b.max;
    built_ = true;
    layout_ = layout;
    hasRamp_ = hasRamp;
    if (hasRamp) ramp_ = *ramp;
    format_ = format;
    return true;
}

void ConvertFrameToRgb(const Surface& frame, const PixelLayout& layout, const GammaRamp* ramp,
                       std::uint8_t* out) {
    const Channel r = MakeChannel(layout.RedShift, layout.RedMax, ramp ? &ramp->red : nullptr);
    const Channel g =
        MakeChannel(layout.GreenShift, layout.GreenMax, ramp ? &ramp->green : nullptr);
    const Channel b = MakeChannel(layout.BlueShift, layout.BlueMax, ramp ? &ramp->blue : nullptr);
    for (int y = 0; y < frame.height; ++y) {
        const std::uint16_t* row = frame.Row(y);
        for (int x = 0; x < frame.width; ++x) {
            const unsigned p = row[x];
            out[0] = r.out[(p >> r.shift) & r.max];
            out[1] = g.out[(p >> g.shift) & g.max];
            out[2] = b.out[(p >> b.shift) & b.max];
            out += 3;
        }
    }
}

void PresentedFrame::Take(const Surface& frame, const ScreenPixelTable& table, bool recheck,
                          bool whole) {
    if (frame.width != width_ || frame.height != height_) {
        width_ = std::max(frame.width, 0);
        height_ = std::max(frame.height, 0);
        const std::size_t count = static_cast<std::size_t>(width_) * height_;
        source_.assign(count, 0);
        screen_.assign(keepScreen_ ? count : 0, 0);
        const int tilesX = (width_ + kTileSize - 1) / kTileSize;
        candidates_.assign(static_cast<std::size_t>(tilesX), 0);
        openSpans_.assign(kTileSize, RowSpan{});
        whole = true;
    }
    changed_.Start();
    spans_.clear();
    if (whole) {
        table_ = table;
        TakeWhole(frame);
        return;
    }
    // The pixels taken last show as the table of then made them: a rebuilt table is compared
    // with that one, kept until this frame is taken.
    if (recheck) {
        previous_ = table_;
        table_ = table;
    }
    const ScreenPixelTable& was = recheck ? previous_ : table_;
    for (int y = 0; y < height_; y += kTileSize) {
        const int h = std::min(kTileSize, height_ - y);
        MarkCandidates(frame, y, h, !recheck);
        for (int row = 0; row < h; ++row)
            openSpans_[static_cast<std::size_t>(row)] = {y + row, 0, 0};
        int runStart = -1;
        for (int x = 0, tx = 0; x < width_; x += kTileSize, ++tx) {
            const int w = std::min(kTileSize, width_ - x);
            const bool changed = candidates_[static_cast<std::size_t>(tx)] != 0 &&
                                 TakeTile(frame, was, x, y, w, h, !recheck);
            if (changed && runStart < 0) runStart = x;
            if (!changed && runStart >= 0) {
                changed_.AddRun(runStart, y, x - runStart, h);
                runStart = -1;
            }
        }
        if (runStart >= 0) changed_.AddRun(runStart, y, width_ - runStart, h);
        changed_.EndRow();
        EndSpans(h);
    }
}

// Takes every pixel as changed: one part and a span for each row.
void PresentedFrame::TakeWhole(const Surface& frame) {
    for (int y = 0; y < height_; ++y) {
        const std::uint16_t* in = frame.Row(y);
        const std::size_t at = static_cast<std::size_t>(y) * width_;
        std::copy(in, in + width_, source_.begin() + static_cast<std::ptrdiff_t>(at));
        if (keepScreen_) {
            std::uint32_t* out = screen_.data() + at;
            for (int x = 0; x < width_; ++x) out[x] = table_[in[x]];
        }
        spans_.push_back({y, 0, width_});
    }
    if (width_ > 0 && height_ > 0) changed_.AddRun(0, 0, width_, height_);
}

void PresentedFrame::ConvertPart(const FramePart& r, std::uint32_t* out, int pitchPixels) const {
    for (int y = 0; y < r.h; ++y) {
        const std::uint16_t* in = source_.data() + static_cast<std::size_t>(r.y + y) * width_ + r.x;
        std::uint32_t* row = out + static_cast<std::ptrdiff_t>(y) * pitchPixels;
        for (int x = 0; x < r.w; ++x) row[x] = table_[in[x]];
    }
}

// Marks the tiles of the row of tiles at y whose 16-bit pixels differ from the frame taken last;
// without compareSource, every tile.
void PresentedFrame::MarkCandidates(const Surface& frame, int y, int h, bool compareSource) {
    std::fill(candidates_.begin(), candidates_.end(), compareSource ? 0 : 1);
    if (!compareSource) return;
    const std::size_t tiles = candidates_.size();
    const std::size_t fullBytes = kTileSize * sizeof(std::uint16_t);
    for (int row = 0; row < h; ++row) {
        const std::uint16_t* in = frame.Row(y + row);
        const std::uint16_t* was = source_.data() + static_cast<std::size_t>(y + row) * width_;
        if (std::memcmp(in, was, static_cast<std::size_t>(width_) * 2) == 0) continue;
        for (std::size_t tx = 0; tx < tiles; ++tx) {
            if (candidates_[tx] != 0) continue;
            const std::size_t x = tx * kTileSize;
            const std::size_t w =
                std::min<std::size_t>(kTileSize, static_cast<std::size_t>(width_) - x);
            const bool differs = w == kTileSize ? std::memcmp(in + x, was + x, fullBytes) != 0
                                                : std::memcmp(in + x, was + x, w * 2) != 0;
            candidates_[tx] = differs ? 1 : 0;
        }
    }
}

// Takes one tile into the record; true when one of its screen pixels changed: the pixel through
// the table now differs from the one taken last through was, the table then. With compareSource
// a row whose 16-bit pixels are those taken last is passed over: through the same table it gives
// the same screen pixels (a thin line changes few rows).
bool PresentedFrame::TakeTile(const Surface& frame, const ScreenPixelTable& was, int x, int y,
                              int w, int h, bool compareSource) {
    const std::size_t bytes = static_cast<std::size_t>(w) * sizeof(std::uint16_t);
    bool changed = false;
    for (int row = 0; row < h; ++row) {
        const std::uint16_t* in = frame.Row(y + row) + x;
        const std::size_t at = static_cast<std::size_t>(y + row) * width_ + x;
        std::uint16_t* last16 = source_.data() + at;
        if (compareSource && std::memcmp(last16, in, bytes) == 0) continue;
        int first = w, last = -1;
        for (int i = 0; i < w; ++i) {
            const bool differs = table_[in[i]] != was[last16[i]];
            first = std::min(first, differs ? i : w);
            last = differs ? i : last;
        }
        std::memcpy(last16, in, bytes);
        if (keepScreen_) {
            std::uint32_t* out = screen_.data() + at;
            for (int i = 0; i < w; ++i) out[i] = table_[in[i]];
        }
        if (last < 0) continue;
        AddSpan(row, x + first, x + last + 1);
        changed = true;
    }
    return changed;
}

// Adds changed pixels x0 to x1 - 1 of the tile row's row: they extend the row's open span when
// the gap between is short, else the open span is handed on and they open the next.
void PresentedFrame::AddSpan(int row, int x0, int x1) {
    RowSpan& open = openSpans_[static_cast<std::size_t>(row)];
    if (open.x1 > open.x0 && x0 - open.x1 < kSpanGap) {
        open.x1 = x1;
        return;
    }
    if (open.x1 > open.x0) spans_.push_back(open);
    open.x0 = x0;
    open.x1 = x1;
}

// Hands on the open spans of the row of tiles, h rows high.
void PresentedFrame::EndSpans(int h) {
    for (int row = 0; row < h; ++row) {
        const RowSpan& open = openSpans_[static_cast<std::size_t>(row)];
        if (open.x1 > open.x0) spans_.push_back(open);
    }
}

void PartsFromRuns::Start() {
    parts_.clear();
    above_.clear();
    current_.clear();
}

void PartsFromRuns::AddRun(int x, int y, int w, int h) {
    for (const std::size_t i : above_) {
        FramePart& part = parts_[i];
        if (part.x == x && part.w == w) {
            part.h += h;
            current_.push_back(i);
            return;
        }
    }
    current_.push_back(parts_.size());
    parts_.push_back({x, y, w, h});
}

void PartsFromRuns::EndRow() {
    above_.swap(current_);
    current_.clear();
}

const std::vector<FramePart>& SpanCover::Cover(const std::vector<RowSpan>& spans, int width,
                                               int height, int cell) {
    rects_.Start();
    if (width <= 0 || height <= 0 || cell <= 0) return rects_.Parts();
    const int cellsX = (width + cell - 1) / cell, cellsY = (height + cell - 1) / cell;
    marks_.assign(static_cast<std::size_t>(cellsX) * cellsY, 0);
    for (const RowSpan& s : spans) {
        if (s.y < 0 || s.y >= height || s.x0 >= s.x1) continue;
        std::uint8_t* row = marks_.data() + static_cast<std::size_t>(s.y / cell) * cellsX;
        const int last = (std::min(s.x1, width) - 1) / cell;
        for (int cx = std::max(s.x0, 0) / cell; cx <= last; ++cx) row[cx] = 1;
    }
    for (int cy = 0; cy < cellsY; ++cy) {
        const std::uint8_t* row = marks_.data() + static_cast<std::size_t>(cy) * cellsX;
        const int y = cy * cell, h = std::min(cell, height - y);
        for (int cx = 0; cx < cellsX;) {
            if (row[cx] == 0) {
                ++cx;
                continue;
            }
            const int from = cx;
            while (cx < cellsX && row[cx] != 0) ++cx;
            const int x = from * cell;
            rects_.AddRun(x, y, std::min(cx * cell, width) - x, h);
        }
        rects_.EndRow();
    }
    return rects_.Parts();
}

FramePart FitFrameOnOutput(int outputWidth, int outputHeight, int frameWidth, int frameHeight) {
    if (outputWidth <= 0 || outputHeight <= 0 || frameWidth <= 0 || frameHeight <= 0) return {};
    const long long byWidth = static_cast<long long>(outputWidth) * frameHeight;
    const long long byHeight = static_cast<long long>(outputHeight) * frameWidth;
    int w = outputWidth, h = outputHeight;
    if (byWidth > byHeight)
        w = static_cast<int>((static_cast<long long>(outputHeight) * frameWidth * 2 + frameHeight) /
                             (2LL * frameHeight));
    else if (byWidth < byHeight)
        h = static_cast<int>((static_cast<long long>(outputWidth) * frameHeight * 2 + frameWidth) /
                             (2LL * frameWidth));
    return {(outputWidth - w) / 2, (outputHeight - h) / 2, w, h};
}

} // namespace vunt
