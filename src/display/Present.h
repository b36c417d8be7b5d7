// The conversion of a finished 16-bit frame to the screen's pixels through the gamma ramp, and the
// record of what was presented last; every backend presents through them, so the same frame gives
// the same pixels everywhere.
#pragma once

#include "display/Display.h"
#include "display/Surface.h"

#include <array>
#include <cstdint>
#include <vector>

namespace vunt {

// Writes frame.width x frame.height pixels as RGB (3 bytes each, rows 3 * width apart) to out.
// Each channel of b bits is widened to 8 bits as (v << (8 - b)) | (v >> (2b - 8)), then mapped
// through the ramp as ramp[level] >> 8; a null ramp maps each level to itself.
void ConvertFrameToRgb(const Surface& frame, const PixelLayout& layout, const GammaRamp* ramp,
                       std::uint8_t* out);

// Where the 8-bit channels sit in a 32-bit screen pixel (0x00RRGGBB by default).
struct ScreenFormat {
    int redShift = 16, greenShift = 8, blueShift = 0;
    bool operator==(const ScreenFormat&) const = default;
};

// The screen pixel of every 16-bit pixel, the ramp applied as ConvertFrameToRgb applies it: the
// output of each channel placed where the screen pixel holds it, one small table a channel, the
// three ored together. A ramp step builds 3 x 256 entries; the tables stay in the first-level
// cache while a frame is converted. They are built again only when the layout, the ramp or the
// screen format is not the one they were built for.
class ScreenPixelTable {
  public:
    // Builds the table for layout, ramp (null: none) and format unless it holds them; true when
    // it was built.
    bool Update(const PixelLayout& layout, const GammaRamp* ramp, const ScreenFormat& format);
    std::uint32_t operator[](std::uint16_t pixel) const {
        return red_[(pixel >> redShift_) & redMax_] | green_[(pixel >> greenShift_) & greenMax_] |
               blue_[(pixel >> blueShift_) & blueMax_];
    }

  private:
    std::array<std::uint32_t, 256> red_{}, green_{}, blue_{};
    unsigned redShift_ = 0, greenShift_ = 0, blueShift_ = 0;
    unsigned redMax_ = 0, greenMax_ = 0, blueMax_ = 0;
    bool built_ = false;
    PixelLayout layout_;
    bool hasRamp_ = false;
    GammaRamp ramp_;
    ScreenFormat format_;
};

// A rectangle of a frame, in frame pixels.
struct FramePart {
    int x = 0, y = 0, w = 0, h = 0;
    bool operator==(const FramePart&) const = default;
};

// Where a frame of frameWidth x frameHeight lands on an output of the given size, in output
// pixels: the largest rectangle of square pixels that fits, centred (black bars fill the rest);
// all zero when either size is empty.
FramePart FitFrameOnOutput(int outputWidth, int outputHeight, int frameWidth, int frameHeight);

// Rectangles built from runs handed on a row at a time, top to bottom: a run extends the
// rectangle ending at its row that lines up with it (same left edge and width), else starts one.
class PartsFromRuns {
  public:
    void Start();
    void AddRun(int x, int y, int w, int h);
    void EndRow();
    const std::vector<FramePart>& Parts() const { return parts_; }

  private:
    std::vector<FramePart> parts_;
    std::vector<std::size_t> above_, current_; // the parts ending at the row, and below it
};

// Pixels x0 to x1 - 1 of frame row y.
struct RowSpan {
    int y = 0, x0 = 0, x1 = 0;
    bool operator==(const RowSpan&) const = default;
};

// The frame last presented and the parts of the next frame that differ from it. Frames are
// compared in tiles of kTileSize x kTileSize pixels, after the ramp: a tile changes when one of its
// screen pixels does. The changed tiles are handed on as rectangles: each row of tiles in runs, a
// run merged with the one above it when they line up. Within them the pixels that really changed
// are handed on as row spans as well, for a presenter that keeps the last frame's screen pixels
// and need only redraw those (a thin line crosses many tiles). The frame is kept as its 16-bit
// pixels and the table it was taken through, so that a presenter converts the changed spans as it
// scales them; with keepScreen it is kept in screen pixels too (Pixels()).
class PresentedFrame {
  public:
    static constexpr int kTileSize = 8;

    explicit PresentedFrame(bool keepScreen = true) : keepScreen_(keepScreen) {}
    // Takes frame as the one presented now, converted through table. Tiles whose 16-bit pixels
    // are those of the last frame are taken as they were, unless recheck (the table was built
    // again since). With whole (the first frame, a screen that lost its pixels) every tile counts
    // as changed.
    void Take(const Surface& frame, const ScreenPixelTable& table, bool recheck, bool whole);
    // The rectangles that changed with the last Take; empty when nothing did.
    const std::vector<FramePart>& Changed() const { return changed_.Parts(); }
    // The pixels that changed with the last Take, inside Changed(): spans of a row, each holding
    // changed pixels at both ends, with gaps shorter than kSpanGap inside them. A frame taken
    // whole changes every pixel.
    const std::vector<RowSpan>& ChangedSpans() const { return spans_; }
    static constexpr int kSpanGap = 4;
    // The frame's 16-bit pixels, rows Width() apart, and the table that makes them screen pixels.
    const std::uint16_t* Source() const { return source_.data(); }
    const ScreenPixelTable& Table() const { return table_; }
    // The frame in screen pixels, rows Width() apart; only with keepScreen (else null).
    const std::uint32_t* Pixels() const { return keepScreen_ ? screen_.data() : nullptr; }
    // Writes the screen pixels of part r (inside the frame) to out, rows pitchPixels apart.
    void ConvertPart(const FramePart& r, std::uint32_t* out, int pitchPixels) const;
    int Width() const { return width_; }
    int Height() const { return height_; }

  private:
    void TakeWhole(const Surface& frame);
    void MarkCandidates(const Surface& frame, int y, int h, bool compareSource);
    bool TakeTile(const Surface& frame, const ScreenPixelTable& was, int x, int y, int w, int h,
                  bool compareSource);
    void AddSpan(int row, int x0, int x1);
    void EndSpans(int h);

    bool keepScreen_ = true;
    int width_ = 0, height_ = 0;
    std::vector<std::uint16_t> source_; // the 16-bit frame last taken, rows width_ apart
    ScreenPixelTable table_;            // the table it was taken through
    ScreenPixelTable previous_;         // the one before, while a frame is taken through a new one
    std::vector<std::uint32_t> screen_; // with keepScreen_: source_ through table_
    std::vector<std::uint8_t> candidates_; // per tile of a row of tiles: its 16-bit pixels differ
    PartsFromRuns changed_;
    std::vector<RowSpan> spans_;
    std::vector<RowSpan> openSpans_; // per row of the row of tiles: its span not yet handed on
};

// The changed spans of a frame covered with rectangles on a grid of cells of cell x cell pixels,
// finer than the tiles, for a presenter whose every put costs by the pixel: each row of cells in
// runs, a run merged with the one above it when they line up.
class SpanCover {
  public:
    const std::vector<FramePart>& Cover(const std::vector<RowSpan>& spans, int width, int height,
                                        int cell);

  private:
    std::vector<std::uint8_t> marks_; // per cell: a changed pixel is in it
    PartsFromRuns rects_;
};

} // namespace vunt
