// The pixels of a picture that the saver's nearest-pixel stretch keeps, gathered while a reader
// decodes it, and the 24-bit DIB they are handed back in.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <memory>

namespace vuntpic {

// The saver stretches a plug-in picture onto 320 x 240 (or the 1016 x 16 glyph strip), keeping
// source column i * W / width and row j * H / height. A picture whose column k is source column
// k * W / 12800 and row l source row l * H / 240 (all of a shorter side) stretches onto 320 x 240
// from exactly the same source pixels, as 320 divides 12800 and 16 and 240 divide 240; the glyph
// strip of a picture wider than 12800 takes each column from within W / 12800 source columns of
// the nearest. The picture handed back stays under 9 MiB, and the saver holds it twice.
inline constexpr std::int64_t kKeptWidth = 12800, kKeptHeight = 240;
// The widest and tallest source a reader takes: its row buffers stay a few MiB.
inline constexpr std::int64_t kMaxSourceSide = std::int64_t{1} << 20;

struct Rgba {
    std::uint8_t r, g, b, a;
};

class SampledPicture {
  public:
    // Sets the source size; false when it is empty or larger than kMaxSourceSide a side.
    bool Start(std::int64_t width, std::int64_t height);
    std::int64_t SourceWidth() const { return width_; }
    std::int64_t SourceHeight() const { return height_; }
    int KeptWidth() const { return keptWidth_; }
    int KeptHeight() const { return keptHeight_; }
    std::int64_t SourceColumn(int column) const { return column * width_ / keptWidth_; }
    std::int64_t SourceRow(int row) const { return row * height_ / keptHeight_; }
    // The kept row that is source row y, or -1 when the stretch drops that row.
    int KeptRowOf(std::int64_t y) const;
    // Stores one kept pixel; alpha under one half becomes the saver's transparent magenta.
    void Put(int row, int column, Rgba pixel);
    // Stores kept row `row` from a source row of pixels 4 bytes R, G, B, A.
    void PutRgbaRow(int row, const std::uint8_t* rgba);
    // Hands the kept pixels over as a top-down 24-bit DIB in two malloc'ed blocks.
    int Finish(void** info, void** bits);

  private:
    std::int64_t width_ = 0, height_ = 0;
    int keptWidth_ = 0, keptHeight_ = 0;
    std::size_t stride_ = 0;
    struct Free {
        void operator()(std::uint8_t* p) const { std::free(p); }
    };
    // The rows as the DIB's bits block, allocated once with malloc and handed over by Finish.
    std::unique_ptr<std::uint8_t, Free> bgr_;
    std::size_t size_ = 0;
};

} // namespace vuntpic
