// Gathering the pixels the saver's stretch keeps, and handing them back as a 24- or 32-bit DIB.
#include "SampledPicture.h"

#include "vunt/picture_plugin.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace vuntpic {

// Start sizes a zeroed 24-bit buffer for the kept part of a picture, readers ask which stored rows
// matter and Put those pixels, and Finish gives the buffer away. The row lookups all invert the
// same rounding-down division, i * n / k, so they must change together with SourceRow and
// SourceColumn. The buffer stays at 3 bytes a pixel until the first pixel with alpha below 255
// makes Widen lay it out again.
static_assert(sizeof(VuntBitmapV5Header) == 124, "a BITMAPV5HEADER is 124 bytes");

bool SampledPicture::Start(std::int64_t width, std::int64_t height, int orientation) {
    if (width < 1 || height < 1 || width > kMaxSourceSide || height > kMaxSourceSide) return false;
    width_ = width;
    height_ = height;
    orientation_ = orientation >= 1 && orientation <= 8 ? orientation : kUpright;
    keptWidth_ = static_cast<int>(std::min(UprightWidth(), kKeptWidth));
    keptHeight_ = static_cast<int>(std::min(UprightHeight(), kKeptHeight));
    // DIB rows end on a 4-byte boundary: 5 pixels take 15 bytes, padded to 16.
    stride_ = (static_cast<std::size_t>(keptWidth_) * 3 + 3) & ~std::size_t{3};
    size_ = stride_ * static_cast<std::size_t>(keptHeight_);
    // Zeroed, so a kept pixel that no reader stores comes out black.
    bgr_.reset(static_cast<std::uint8_t*>(std::calloc(size_, 1)));
    return bgr_ != nullptr;
}

int SampledPicture::KeptRowOf(std::int64_t y) const {
    const std::int64_t height = UprightHeight();
    if (y < 0 || y >= height) return -1;
    // The first kept row at or after y: row l is upright row l * H / H'.
    const std::int64_t row = (y * keptHeight_ + height - 1) / height;
    // With 480 rows kept as 240, y = 2 gives row 1, which shows row 2; y = 3 rounds up to row 2,
    // which shows row 4, so the answer is -1. The last row, 479, rounds up to 240, past the end.
    return row < keptHeight_ && SourceRow(static_cast<int>(row)) == y ? static_cast<int>(row) : -1;
}

bool SampledPicture::LinesReversed() const {
    // Stored row 0 is the bottom row (3, 4) or the right-hand column (6, 7).
    return orientation_ == 3 || orientation_ == 4 || orientation_ == 6 || orientation_ == 7;
}

int SampledPicture::KeptLineOf(std::int64_t y) const {
    const std::int64_t n = Lines(), k = KeptLines();
    if (y < 0 || y >= n) return -1;
    const std::int64_t line = LinesReversed() ? n - 1 - y : y;
    const std::int64_t i = (line * k + n - 1) / n;
    return i < k && i * n / k == line ? static_cast<int>(i) : -1;
}

std::int64_t SampledPicture::NextStoredRow(std::int64_t y) const {
    const std::int64_t n = Lines(), k = KeptLines();
    if (y < 0) y = 0;
    if (y >= n) return n;
    if (!LinesReversed()) {
        // The first kept line i with i * n / k >= y.
        const std::int64_t i = (y * k + n - 1) / n;
        return i < k ? i * n / k : n;
    }
    // Upright lines run backwards: the last kept line i with i * n / k <= n - 1 - y.
    const std::int64_t i = ((n - y) * k + n - 1) / n - 1;
    return n - 1 - i * n / k;
}

void SampledPicture::Put(int row, int column, Rgba pixel) {
    // Widening comes before Store, which places the pixel by the current layout. After a failure
    // the 3-byte rows stay valid to write, and failed_ stops further attempts.
    if (pixel.a != 255 && pixelBytes_ == 3 && !failed_) failed_ = !Widen();
    Store(row, column, pixel);
}

void SampledPicture::Store(int row, int column, Rgba pixel) {
    std::uint8_t* p = bgr_.get() + static_cast<std::size_t>(row) * stride_ +
                      static_cast<std::size_t>(pixelBytes_) * static_cast<std::size_t>(column);
    p[0] = pixel.b;
    p[1] = pixel.g;
    p[2] = pixel.r;
    if (pixelBytes_ == 4) p[3] = pixel.a;
}

bool SampledPicture::Widen() {
    const std::size_t stride = 4 * static_cast<std::size_t>(keptWidth_);
    const std::size_t size = stride * static_cast<std::size_t>(keptHeight_);
    auto* grown = static_cast<std::uint8_t*>(std::realloc(bgr_.get(), size));
    if (grown == nullptr) return false;
    (void)bgr_.release();
    // The old pointer was released unfreed because realloc has already disposed of that block.
    bgr_.reset(grown);
    // Last pixel first: each pixel's new place lies at or after its old one.
    for (std::size_t row = static_cast<std::size_t>(keptHeight_); row-- > 0;) {
        for (std::size_t x = static_cast<std::size_t>(keptWidth_); x-- > 0;) {
            std::uint8_t pixel[4] = {0, 0, 0, 255};
            // Copied through a temporary because the places overlap: pixel 1 of row 0 moves from
            // bytes 3-5 to 4-7.
            std::memcpy(pixel, grown + row * stride_ + 3 * x, 3);
            std::memcpy(grown + row * stride + 4 * x, pixel, 4);
        }
    }
    // Changed only after the loop, which still reads by the old stride_.
    stride_ = stride;
    size_ = size;
    pixelBytes_ = 4;
    return true;
}

void SampledPicture::PutRgbaRow(int row, const std::uint8_t* rgba) {
    for (int column = 0; column < keptWidth_; ++column) {
        // The index is an upright column, so rgba must hold UprightWidth() pixels in upright
        // order.
        const std::uint8_t* p = rgba + 4 * static_cast<std::size_t>(SourceColumn(column));
        Put(row, column, {p[0], p[1], p[2], p[3]});
    }
}

int SampledPicture::Finish(void** info, void** bits) {
    const bool alpha = pixelBytes_ == 4;
    VuntBitmapV5Header header{};
    header.info = {alpha ? std::uint32_t{sizeof(VuntBitmapV5Header)}
                         : std::uint32_t{sizeof(VuntBitmapInfoHeader)},
                   keptWidth_,
                   -keptHeight_,
                   1,
                   static_cast<std::uint16_t>(alpha ? 32 : 24),
                   alpha ? std::uint32_t{VUNT_BI_BITFIELDS} : std::uint32_t{VUNT_BI_RGB},
                   static_cast<std::uint32_t>(size_),
                   2835,
                   2835,
                   0,
                   0};
    if (alpha) {
        header.redMask = 0x00FF0000;
        header.greenMask = 0x0000FF00;
        header.blueMask = 0x000000FF;
        header.alphaMask = 0xFF000000;
        header.colorSpaceType = VUNT_LCS_SRGB;
    }
    void* block = std::malloc(header.info.biSize);
    // On failure the rows still belong to this object; after a success bgr_ is null, so a second
    // call ends here.
    if (block == nullptr || bgr_ == nullptr || failed_) {
        std::free(block);
        return VUNT_PICTURE_NO_MEMORY;
    }
    // An opaque picture copies only the leading VuntBitmapInfoHeader part.
    std::memcpy(block, &header, header.info.biSize);
    *info = block;
    *bits = bgr_.release();
    return VUNT_PICTURE_OK;
}

} // namespace vuntpic
