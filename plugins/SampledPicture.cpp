// Gathering the pixels the saver's stretch keeps, and handing them back as a 24-bit DIB.
#include "SampledPicture.h"

#include "vunt/picture_plugin.h"

#include <algorithm>
#include <cstdlib>

namespace vuntpic {

bool SampledPicture::Start(std::int64_t width, std::int64_t height, int orientation) {
    if (width < 1 || height < 1 || width > kMaxSourceSide || height > kMaxSourceSide) return false;
    width_ = width;
    height_ = height;
    orientation_ = orientation >= 1 && orientation <= 8 ? orientation : kUpright;
    keptWidth_ = static_cast<int>(std::min(UprightWidth(), kKeptWidth));
    keptHeight_ = static_cast<int>(std::min(UprightHeight(), kKeptHeight));
    stride_ = (static_cast<std::size_t>(keptWidth_) * 3 + 3) & ~std::size_t{3};
    size_ = stride_ * static_cast<std::size_t>(keptHeight_);
    bgr_.reset(static_cast<std::uint8_t*>(std::calloc(size_, 1)));
    return bgr_ != nullptr;
}

int SampledPicture::KeptRowOf(std::int64_t y) const {
    const std::int64_t height = UprightHeight();
    if (y < 0 || y >= height) return -1;
    // The first kept row at or after y: row l is upright row l * H / H'.
    const std::int64_t row = (y * keptHeight_ + height - 1) / height;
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
    std::uint8_t* p =
        bgr_.get() + static_cast<std::size_t>(row) * stride_ + 3 * static_cast<std::size_t>(column);
    const bool clear = pixel.a < 128;
    p[0] = clear ? 255 : pixel.b;
    p[1] = clear ? 0 : pixel.g;
    p[2] = clear ? 255 : pixel.r;
}

void SampledPicture::PutRgbaRow(int row, const std::uint8_t* rgba) {
    for (int column = 0; column < keptWidth_; ++column) {
        const std::uint8_t* p = rgba + 4 * static_cast<std::size_t>(SourceColumn(column));
        Put(row, column, {p[0], p[1], p[2], p[3]});
    }
}

int SampledPicture::Finish(void** info, void** bits) {
    auto* header = static_cast<VuntBitmapInfoHeader*>(std::calloc(1, sizeof(VuntBitmapInfoHeader)));
    if (header == nullptr || bgr_ == nullptr) {
        std::free(header);
        return VUNT_PICTURE_NO_MEMORY;
    }
    *header = {sizeof(VuntBitmapInfoHeader),      keptWidth_, -keptHeight_, 1, 24, VUNT_BI_RGB,
               static_cast<std::uint32_t>(size_), 2835,       2835,         0, 0};
    *info = header;
    *bits = bgr_.release();
    return VUNT_PICTURE_OK;
}

} // namespace vuntpic
