// The pixels of a picture that the saver's nearest-pixel stretch keeps, gathered while a reader
// decodes it, and the DIB they are handed back in: 24-bit when opaque, 32-bit with alpha if not.
#pragma once

#include "Orientation.h"

#include <cstdint>
#include <cstdlib>
#include <memory>

namespace vuntpic {

// The saver stretches a plug-in picture onto 320 x 240 (or the 1016 x 16 glyph strip), keeping
// source column i * W / width and row j * H / height of the upright picture (the stored one
// turned as its orientation says, W x H). A picture whose column k is source column
// k * W / 12800 and row l source row l * H / 240 (all of a shorter side) stretches onto 320 x 240
// from exactly the same source pixels, as 320 divides 12800 and 16 and 240 divide 240; the glyph
// strip of a picture wider than 12800 takes each column from within W / 12800 source columns of
// the nearest. The picture handed back stays under 9 MiB at 3 bytes a pixel; only one with
// transparency takes 4 (under 12 MiB), and the saver holds it twice.
inline constexpr std::int64_t kKeptWidth = 12800, kKeptHeight = 240;
// The widest and tallest source a reader takes: its row buffers stay a few MiB.
inline constexpr std::int64_t kMaxSourceSide = std::int64_t{1} << 20;

struct Rgba {
    std::uint8_t r, g, b, a;
};

class SampledPicture {
  public:
    // Sets the stored size and how the stored picture is turned upright; false when it is empty
    // or larger than kMaxSourceSide a side.
    bool Start(std::int64_t width, std::int64_t height, int orientation = kUpright);
    // The stored picture, as a reader decodes it.
    std::int64_t SourceWidth() const { return width_; }
    std::int64_t SourceHeight() const { return height_; }
    int Orientation() const { return orientation_; }
    // The upright picture, which the kept pixels sample.
    std::int64_t UprightWidth() const { return SwapsSides(orientation_) ? height_ : width_; }
    std::int64_t UprightHeight() const { return SwapsSides(orientation_) ? width_ : height_; }
    int KeptWidth() const { return keptWidth_; }
    int KeptHeight() const { return keptHeight_; }
    // The upright column and row that kept column `column` and kept row `row` show.
    std::int64_t SourceColumn(int column) const { return column * UprightWidth() / keptWidth_; }
    std::int64_t SourceRow(int row) const { return row * UprightHeight() / keptHeight_; }
    // The kept row that is upright row y, or -1 when the stretch drops that row.
    int KeptRowOf(std::int64_t y) const;
    // The stored pixel that kept pixel (row, column) shows.
    StoredPixel StoredPixelOfKept(int row, int column) const {
        return StoredPixelOf(orientation_, width_, height_, SourceColumn(column), SourceRow(row));
    }
    // The first stored row at or after y that holds a kept pixel; SourceHeight() when none does.
    // A stored row is an upright row (orientations 1 to 4) or an upright column (5 to 8).
    std::int64_t NextStoredRow(std::int64_t y) const;
    // Calls keep(row, column, x) for each kept pixel that stored row y holds, x its stored column.
    template <class Keep> void ForKeptPixelsOfStoredRow(std::int64_t y, Keep&& keep) const {
        const int line = KeptLineOf(y);
        if (line < 0) return;
        if (SwapsSides(orientation_)) {
            for (int row = 0; row < keptHeight_; ++row)
                keep(row, line, StoredPixelOfKept(row, line).x);
        } else {
            for (int column = 0; column < keptWidth_; ++column)
                keep(line, column, StoredPixelOfKept(line, column).x);
        }
    }
    // Stores one kept pixel with its alpha (straight, not premultiplied).
    void Put(int row, int column, Rgba pixel);
    // Stores kept row `row` from a source row of pixels 4 bytes R, G, B, A.
    void PutRgbaRow(int row, const std::uint8_t* rgba);
    // Hands the kept pixels over in two malloc'ed blocks: a top-down 24-bit DIB when every kept
    // pixel is opaque, else a top-down 32-bit one with a V5 header whose alpha mask is 0xFF000000.
    int Finish(void** info, void** bits);

  private:
    // Stores a pixel in the rows as they are laid out now (3 or 4 bytes a pixel).
    void Store(int row, int column, Rgba pixel);
    // Turns the rows into 4 bytes a pixel, every pixel stored so far opaque, at the first pixel
    // that is not; false (the rows unchanged) when the memory cannot be had.
    bool Widen();
    // The kept row (orientations 1 to 4) or kept column (5 to 8) that stored row y is, or -1.
    int KeptLineOf(std::int64_t y) const;
    // Stored rows run along the upright rows or columns; kept line i is upright line i * n / k.
    std::int64_t Lines() const { return height_; }
    int KeptLines() const { return SwapsSides(orientation_) ? keptWidth_ : keptHeight_; }
    // True when stored row 0 is the last upright row or column.
    bool LinesReversed() const;

    std::int64_t width_ = 0, height_ = 0;
    int orientation_ = kUpright;
    int keptWidth_ = 0, keptHeight_ = 0;
    std::size_t stride_ = 0;
    int pixelBytes_ = 3;
    bool failed_ = false; // the rows could not be widened: Finish hands back nothing
    struct Free {
        void operator()(std::uint8_t* p) const { std::free(p); }
    };
    // The rows as the DIB's bits block, allocated with malloc (grown once by Widen) and handed
    // over by Finish.
    std::unique_ptr<std::uint8_t, Free> bgr_;
    std::size_t size_ = 0;
};

} // namespace vuntpic
