// A bounded reader of Windows bitmaps: every header, palettes, RLE, bit fields and alpha masks.
#include "pictures/BmpReader.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdio>

namespace vunt {
namespace {

constexpr std::uint32_t kRgb = 0, kRle8 = 1, kRle4 = 2, kBitFields = 3, kAlphaBitFields = 6;
// An RLE picture may not announce more pixels than this many per byte of its data.
constexpr std::int64_t kMaxRlePixelsPerByte = 256;

struct Color {
    std::uint8_t r = 0, g = 0, b = 0, a = 255;
};

struct Channel {
    int shift = 0;
    int bits = 0;
};

struct DibHeader {
    std::int64_t width = 0, height = 0;
    bool topDown = false;
    int bitsPerPixel = 0;
    std::uint32_t compression = kRgb;
    std::array<Channel, 3> channels{};
    Channel alpha{}; // no bits: the bitmap declares no alpha
    std::vector<Color> palette;
};

std::uint32_t Le16(std::span<const std::uint8_t> s, std::size_t at) {
    return s[at] | (s[at + 1] << 8);
}

std::uint32_t Le32(std::span<const std::uint8_t> s, std::size_t at) {
    return s[at] | (s[at + 1] << 8) | (s[at + 2] << 16) | (std::uint32_t{s[at + 3]} << 24);
}

Channel ChannelOfMask(std::uint32_t mask) {
    if (mask == 0) return {};
    int shift = std::countr_zero(mask);
    return {shift, 32 - std::countl_zero(mask) - shift};
}

std::uint8_t Expand(std::uint32_t value, int bits) {
    if (bits == 0) return 0;
    if (bits >= 8) return static_cast<std::uint8_t>(value >> (bits - 8));
    std::uint32_t max = (1u << bits) - 1;
    return static_cast<std::uint8_t>(((value & max) * 255 + max / 2) / max);
}

std::uint8_t ChannelValue(std::uint32_t pixel, const Channel& ch) {
    if (ch.bits == 0) return 0;
    std::uint32_t mask = ch.bits >= 32 ? 0xFFFFFFFFu : (1u << ch.bits) - 1;
    return Expand((pixel >> ch.shift) & mask, ch.bits);
}

Color ColorOfMasked(std::uint32_t pixel, const DibHeader& h) {
    return {ChannelValue(pixel, h.channels[0]), ChannelValue(pixel, h.channels[1]),
            ChannelValue(pixel, h.channels[2]),
            h.alpha.bits == 0 ? std::uint8_t{255} : ChannelValue(pixel, h.alpha)};
}

bool ValidFormat(const DibHeader& h) {
    switch (h.compression) {
    case kRgb:
        return h.bitsPerPixel == 1 || h.bitsPerPixel == 4 || h.bitsPerPixel == 8 ||
               h.bitsPerPixel == 16 || h.bitsPerPixel == 24 || h.bitsPerPixel == 32;
    case kRle8:
        return h.bitsPerPixel == 8 && !h.topDown;
    case kRle4:
        return h.bitsPerPixel == 4 && !h.topDown;
    case kBitFields:
    case kAlphaBitFields:
        return h.bitsPerPixel == 16 || h.bitsPerPixel == 32;
    default:
        return false;
    }
}

// Reads the header's own fields; false for an unknown size, bad planes or a bad geometry.
bool ParseFields(std::span<const std::uint8_t> info, DibHeader& h, std::uint32_t& colorsUsed,
                 std::size_t& size) {
    if (info.size() < 4) return false;
    size = Le32(info, 0);
    if (size == 12) {
        if (info.size() < 12) return false;
        h.width = Le16(info, 4);
        h.height = Le16(info, 6);
        if (Le16(info, 8) != 1) return false;
        h.bitsPerPixel = static_cast<int>(Le16(info, 10));
        colorsUsed = 0;
    } else if (size == 40 || size == 52 || size == 56 || size == 108 || size == 124) {
        if (info.size() < size) return false;
        h.width = static_cast<std::int32_t>(Le32(info, 4));
        h.height = static_cast<std::int32_t>(Le32(info, 8));
        if (Le16(info, 12) != 1) return false;
        h.bitsPerPixel = static_cast<int>(Le16(info, 14));
        h.compression = Le32(info, 16);
        colorsUsed = Le32(info, 32);
    } else {
        return false;
    }
    if (h.height < 0) {
        h.topDown = true;
        h.height = -h.height;
    }
    if (h.width < 1 || h.height < 1 || h.width > kMaxBmpSide || h.height > kMaxBmpSide) {
        return false;
    }
    return ValidFormat(h);
}

// Reads the bit-field masks (or sets the defaults) starting at pos; false when they do not fit.
bool ParseMasks(std::span<const std::uint8_t> info, std::size_t headerSize, DibHeader& h,
                std::size_t& pos) {
    std::array<std::uint32_t, 3> masks{};
    if (h.compression == kBitFields || h.compression == kAlphaBitFields) {
        std::size_t at = headerSize >= 52 ? 40 : pos;
        const std::size_t count = h.compression == kAlphaBitFields ? 4 : 3;
        if (headerSize < 52) {
            if (info.size() < pos + 4 * count) return false;
            pos += 4 * count;
        }
        for (int i = 0; i < 3; ++i) masks[i] = Le32(info, at + 4 * i);
        // The alpha mask follows the colour masks of BI_ALPHABITFIELDS, and is the field after
        // them in a V3, V4 or V5 header (of 56 bytes or more).
        if (headerSize >= 56 || (headerSize < 52 && count == 4))
            h.alpha = ChannelOfMask(Le32(info, at + 12));
    } else if (h.bitsPerPixel == 16) {
        masks = {0x7C00, 0x03E0, 0x001F};
    } else {
        masks = {0xFF0000, 0x00FF00, 0x0000FF};
    }
    for (int i = 0; i < 3; ++i) h.channels[i] = ChannelOfMask(masks[i]);
    return true;
}

// Reads the colour table at pos, at most up to tableEnd, for pictures with 8 or fewer bits.
void ParsePalette(std::span<const std::uint8_t> info, std::size_t headerSize,
                  std::uint32_t colorsUsed, std::size_t pos, std::size_t tableEnd, DibHeader& h) {
    if (h.bitsPerPixel > 8) return;
    std::size_t entry = headerSize == 12 ? 3 : 4;
    std::size_t count = std::size_t{1} << h.bitsPerPixel;
    if (colorsUsed != 0 && colorsUsed < count) count = colorsUsed;
    tableEnd = std::min(tableEnd, info.size());
    std::size_t fits = tableEnd > pos ? (tableEnd - pos) / entry : 0;
    count = std::min(count, fits);
    h.palette.resize(count);
    for (std::size_t i = 0; i < count; ++i) {
        std::size_t at = pos + i * entry;
        h.palette[i] = {info[at + 2], info[at + 1], info[at]};
    }
}

bool ParseHeader(std::span<const std::uint8_t> info, std::size_t tableEnd, DibHeader& h) {
    std::uint32_t colorsUsed = 0;
    std::size_t size = 0;
    if (!ParseFields(info, h, colorsUsed, size)) return false;
    std::size_t pos = size;
    if (!ParseMasks(info, size, h, pos)) return false;
    ParsePalette(info, size, colorsUsed, pos, tableEnd, h);
    return true;
}

// For each source index of one axis, the destination indices that show it: every index once for
// a whole picture; those the nearest-pixel rule (destination i shows source i * source / dest)
// picks for a sampled one. Destinations of one source index are consecutive.
struct AxisMap {
    std::vector<std::int32_t> first; // first destination index of each source index
    std::vector<std::int32_t> count; // how many destination indices show it (0: not sampled)
    std::vector<std::int32_t> used;  // the sampled source indices, ascending
    std::int64_t dest = 0;
};

AxisMap MakeAxis(std::int64_t source, std::int64_t dest) {
    AxisMap a;
    a.dest = dest;
    a.first.assign(static_cast<std::size_t>(source), 0);
    a.count.assign(static_cast<std::size_t>(source), 0);
    for (std::int64_t i = 0; i < dest; ++i) {
        const auto s = static_cast<std::size_t>(i * source / dest);
        if (a.count[s]++ == 0) {
            a.first[s] = static_cast<std::int32_t>(i);
            a.used.push_back(static_cast<std::int32_t>(s));
        }
    }
    return a;
}

class PictureWriter {
  public:
    PictureWriter(const DibHeader& h, const AxisMap& columns, const AxisMap& rows, RgbPicture& out)
        : h_(h), columns_(columns), rows_(rows), out_(out) {
        out_.width = static_cast<int>(columns.dest);
        out_.height = static_cast<int>(rows.dest);
        out_.rgb.assign(static_cast<std::size_t>(columns.dest * rows.dest * 3), 0);
        if (h.alpha.bits != 0)
            out_.alpha.assign(static_cast<std::size_t>(columns.dest * rows.dest), 255);
    }
    // The top-down row of stored row y (bottom-up unless the picture is top-down).
    std::int64_t RowOf(std::int64_t y) const { return h_.topDown ? y : h_.height - 1 - y; }
    bool RowSampled(std::int64_t y) const {
        return rows_.count[static_cast<std::size_t>(RowOf(y))] != 0;
    }
    const std::vector<std::int32_t>& Columns() const { return columns_.used; }
    // Sets pixel x of stored row y wherever the output shows it; outside the picture: ignored.
    void Put(std::int64_t x, std::int64_t y, Color c) {
        if (x < 0 || y < 0 || x >= h_.width || y >= h_.height) return;
        const auto row = static_cast<std::size_t>(RowOf(y));
        const auto col = static_cast<std::size_t>(x);
        for (std::int32_t j = 0; j < rows_.count[row]; ++j) {
            const auto at = static_cast<std::size_t>((rows_.first[row] + j) * columns_.dest +
                                                     columns_.first[col]);
            std::uint8_t* p = out_.rgb.data() + at * 3;
            for (std::int32_t i = 0; i < columns_.count[col]; ++i, p += 3) {
                p[0] = c.r;
                p[1] = c.g;
                p[2] = c.b;
            }
            if (!out_.alpha.empty())
                std::fill_n(out_.alpha.begin() + static_cast<std::ptrdiff_t>(at),
                            columns_.count[col], c.a);
        }
    }
    void PutIndex(std::int64_t x, std::int64_t y, std::uint32_t index) {
        Put(x, y, index < h_.palette.size() ? h_.palette[index] : Color{});
    }
    void FillWithIndex(std::uint32_t index) {
        if (index >= h_.palette.size()) return;
        Color c = h_.palette[index];
        for (std::size_t i = 0; i + 2 < out_.rgb.size(); i += 3) {
            out_.rgb[i] = c.r;
            out_.rgb[i + 1] = c.g;
            out_.rgb[i + 2] = c.b;
        }
    }

  private:
    const DibHeader& h_;
    const AxisMap& columns_;
    const AxisMap& rows_;
    RgbPicture& out_;
};

// Decodes the sampled pixels of one stored row.
void DecodeRow(const DibHeader& h, const std::uint8_t* row, std::int64_t y, PictureWriter& w) {
    for (const std::int32_t x : w.Columns()) {
        switch (h.bitsPerPixel) {
        case 1:
            w.PutIndex(x, y, (row[x >> 3] >> (7 - (x & 7))) & 1);
            break;
        case 4:
            w.PutIndex(x, y, (x & 1) ? row[x >> 1] & 15 : row[x >> 1] >> 4);
            break;
        case 8:
            w.PutIndex(x, y, row[x]);
            break;
        case 16:
            w.Put(x, y, ColorOfMasked(row[2 * x] | (row[2 * x + 1] << 8), h));
            break;
        case 24:
            w.Put(x, y, {row[3 * x + 2], row[3 * x + 1], row[3 * x]});
            break;
        default: {
            const std::uint8_t* p = row + 4 * x;
            std::uint32_t v = p[0] | (p[1] << 8) | (p[2] << 16) | (std::uint32_t{p[3]} << 24);
            w.Put(x, y, ColorOfMasked(v, h));
        }
        }
    }
}

// The pixel bits in memory.
class MemoryBits {
  public:
    explicit MemoryBits(std::span<const std::uint8_t> bits) : bits_(bits) {}
    std::size_t size() const { return bits_.size(); }
    std::uint8_t operator[](std::size_t at) { return bits_[at]; }
    const std::uint8_t* Span(std::size_t at, std::size_t length) {
        return at + length <= bits_.size() ? bits_.data() + at : nullptr;
    }

  private:
    std::span<const std::uint8_t> bits_;
};

// The pixel bits in a file, from offset on, read a window at a time: memory stays bounded
// whatever the file's size.
class FileBits {
  public:
    FileBits(std::FILE* in, std::uint64_t offset, std::uint64_t size)
        : in_(in), offset_(offset), size_(size) {}
    std::size_t size() const { return static_cast<std::size_t>(size_); }
    std::uint8_t operator[](std::size_t at) {
        const std::uint8_t* p = Span(at, 1);
        return p != nullptr ? *p : 0;
    }
    // length bytes from at, or null when they are not all in the file.
    const std::uint8_t* Span(std::size_t at, std::size_t length) {
        if (at + length > size_) return nullptr;
        if (at < start_ || at + length > start_ + window_.size()) {
            const std::size_t want = std::max<std::size_t>(length, kWindow);
            window_.resize(static_cast<std::size_t>(std::min<std::uint64_t>(want, size_ - at)));
            if (std::fseek(in_, static_cast<long>(offset_ + at), SEEK_SET) != 0 ||
                std::fread(window_.data(), 1, window_.size(), in_) != window_.size()) {
                window_.clear();
                return nullptr;
            }
            start_ = at;
        }
        return window_.data() + (at - start_);
    }

  private:
    static constexpr std::size_t kWindow = std::size_t{1} << 16;
    std::FILE* in_;
    std::uint64_t offset_, size_;
    std::size_t start_ = 0;
    std::vector<std::uint8_t> window_;
};

template <typename Bits> bool DecodeUncompressed(const DibHeader& h, Bits& bits, PictureWriter& w) {
    std::int64_t rowBits = h.width * h.bitsPerPixel;
    std::int64_t stride = (rowBits + 31) / 32 * 4;
    std::int64_t rowBytes = (rowBits + 7) / 8;
    std::int64_t needed = stride * (h.height - 1) + rowBytes;
    if (static_cast<std::int64_t>(bits.size()) < needed) return false;
    for (std::int64_t y = 0; y < h.height; ++y) {
        if (!w.RowSampled(y)) continue;
        const std::uint8_t* row =
            bits.Span(static_cast<std::size_t>(y * stride), static_cast<std::size_t>(rowBytes));
        if (row == nullptr) return false;
        DecodeRow(h, row, y, w);
    }
    return true;
}

// Decodes RLE8 or RLE4 data; data that ends early or runs off the picture leaves the rest at the
// colour of palette entry 0, as an unwritten DIB shows it.
template <typename Bits> bool DecodeRle(const DibHeader& h, Bits& bits, PictureWriter& w) {
    if (h.width * h.height > static_cast<std::int64_t>(bits.size()) * kMaxRlePixelsPerByte) {
        return false;
    }
    bool four = h.compression == kRle4;
    w.FillWithIndex(0);
    std::size_t p = 0, n = bits.size();
    std::int64_t x = 0, y = 0;
    while (p + 1 < n && y < h.height) {
        std::uint32_t a = bits[p], b = bits[p + 1];
        p += 2;
        if (a > 0) {
            if (!w.RowSampled(std::min(y, h.height - 1))) {
                x += a;
                continue;
            }
            for (std::uint32_t i = 0; i < a; ++i, ++x) {
                w.PutIndex(x, y, four ? ((i & 1) ? b & 15 : b >> 4) : b);
            }
        } else if (b == 0) {
            x = 0;
            ++y;
        } else if (b == 1) {
            break;
        } else if (b == 2) {
            if (p + 1 >= n) break;
            x += bits[p];
            y += bits[p + 1];
            p += 2;
        } else {
            std::size_t bytes = four ? (b + 1) / 2 : b;
            const std::uint8_t* run = bits.Span(p, bytes);
            if (run == nullptr) break;
            for (std::uint32_t i = 0; i < b; ++i, ++x) {
                std::uint32_t v = four ? run[i / 2] : run[i];
                w.PutIndex(x, y, four ? ((i & 1) ? v & 15 : v >> 4) : v);
            }
            p += (bytes + 1) & ~std::size_t{1};
        }
    }
    return true;
}

// An alpha that is 0 on every pixel read was left unset by its writer, and one that is 255 on
// every pixel makes no pixel transparent: both pictures are opaque.
void DropUnusedAlpha(RgbPicture& out) {
    const std::vector<std::uint8_t>& a = out.alpha;
    if (a.empty()) return;
    const bool allZero = std::all_of(a.begin(), a.end(), [](std::uint8_t v) { return v == 0; });
    const bool allOpaque = std::all_of(a.begin(), a.end(), [](std::uint8_t v) { return v == 255; });
    if (allZero || allOpaque) out.alpha = {};
}

// Decodes the bits into a picture of width x height (0 x 0: the picture's own size).
template <typename Bits>
bool DecodeBits(const DibHeader& h, Bits& bits, int width, int height, RgbPicture& out) {
    const bool whole = width == 0 || height == 0;
    if (whole && h.width * h.height > kMaxBmpPixels) return false;
    const AxisMap columns = MakeAxis(h.width, whole ? h.width : width);
    const AxisMap rows = MakeAxis(h.height, whole ? h.height : height);
    PictureWriter w(h, columns, rows, out);
    bool ok = (h.compression == kRle8 || h.compression == kRle4) ? DecodeRle(h, bits, w)
                                                                 : DecodeUncompressed(h, bits, w);
    if (!ok) out = {};
    DropUnusedAlpha(out);
    return ok;
}

constexpr std::size_t kFileHeader = 14;

// The file header's checks; offset receives where the bits start.
bool CheckFileHeader(std::span<const std::uint8_t> head, std::uint64_t fileSize,
                     std::size_t& offset) {
    if (head.size() < kFileHeader + 12 || head[0] != 'B' || head[1] != 'M') return false;
    offset = Le32(head, 10);
    return offset >= kFileHeader + 12 && offset <= fileSize;
}

// The file header and the DIB header that follows it, both lying before the bits at offset.
bool ParseFileHeaders(std::span<const std::uint8_t> head, std::uint64_t fileSize, DibHeader& h,
                      std::size_t& offset) {
    if (!CheckFileHeader(head, fileSize, offset)) return false;
    std::span<const std::uint8_t> info = head.subspan(kFileHeader);
    if (!ParseHeader(info, offset - kFileHeader, h)) return false;
    return offset >= kFileHeader + Le32(info, 0);
}

} // namespace

bool DecodeDib(std::span<const std::uint8_t> info, std::span<const std::uint8_t> bits,
               RgbPicture& out) {
    out = {};
    DibHeader h;
    if (!ParseHeader(info, info.size(), h)) return false;
    MemoryBits source(bits);
    return DecodeBits(h, source, 0, 0, out);
}

bool DecodeDibSampled(std::span<const std::uint8_t> info, std::span<const std::uint8_t> bits,
                      int width, int height, RgbPicture& out) {
    out = {};
    DibHeader h;
    if (width < 1 || height < 1 || !ParseHeader(info, info.size(), h)) return false;
    MemoryBits source(bits);
    return DecodeBits(h, source, width, height, out);
}

bool DecodeBmp(std::span<const std::uint8_t> file, RgbPicture& out) {
    out = {};
    DibHeader h;
    std::size_t offset = 0;
    if (!ParseFileHeaders(file, file.size(), h, offset)) return false;
    MemoryBits source(file.subspan(offset));
    return DecodeBits(h, source, 0, 0, out);
}

bool DecodeBmpSampled(std::FILE* file, int width, int height, RgbPicture& out) {
    out = {};
    if (file == nullptr || width < 1 || height < 1) return false;
    if (std::fseek(file, 0, SEEK_END) != 0) return false;
    const long end = std::ftell(file);
    if (end < 0) return false;
    const auto fileSize = static_cast<std::uint64_t>(end);
    // The headers, masks and colour table all lie in the first bytes.
    std::vector<std::uint8_t> head(
        static_cast<std::size_t>(std::min<std::uint64_t>(fileSize, 2048)));
    if (std::fseek(file, 0, SEEK_SET) != 0 ||
        std::fread(head.data(), 1, head.size(), file) != head.size())
        return false;
    DibHeader h;
    std::size_t offset = 0;
    if (!ParseFileHeaders(head, fileSize, h, offset)) return false;
    FileBits source(file, offset, fileSize - offset);
    return DecodeBits(h, source, width, height, out);
}

} // namespace vunt
