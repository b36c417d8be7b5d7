// GIF's first image, decoded code by code and kept row by row: memory is one row and the code
// table however large the picture. Colours follow SDL2_image: palette entries past the colour
// table are white, the transparent index of the last graphic control block is clear, pixels the
// data never reaches have index 0.
#include "Limits.h"
#include "Readers.h"
#include "Refusal.h"

#include "vunt/picture_plugin.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <string>
#include <vector>

namespace vuntpic {

namespace {

using Palette = std::array<Rgba, 256>;

// A colour table of `count` entries over a palette that starts white.
bool ReadColorTable(std::FILE* file, int count, Palette& table) {
    for (int i = 0; i < count; ++i) {
        unsigned char rgb[3];
        if (std::fread(rgb, 1, 3, file) != 3) return false;
        table[static_cast<std::size_t>(i)] = {rgb[0], rgb[1], rgb[2], 255};
    }
    return true;
}

// Skips data sub-blocks up to the empty one; the first block's bytes land in `first`.
bool SkipBlocks(std::FILE* file, unsigned char* first = nullptr) {
    for (bool isFirst = true;; isFirst = false) {
        const int count = std::fgetc(file);
        if (count <= 0) return count == 0;
        unsigned char block[255];
        if (std::fread(block, 1, static_cast<std::size_t>(count), file) !=
            static_cast<std::size_t>(count))
            return false;
        if (isFirst && first != nullptr) std::memcpy(first, block, static_cast<std::size_t>(count));
    }
}

// The variable-length codes of the image data, least significant bit first, across sub-blocks.
class CodeReader {
  public:
    explicit CodeReader(std::FILE* file) : file_(file) {}
    int Read(int size) {
        while (held_ < size) {
            if (left_ == 0) {
                const int count = std::fgetc(file_);
                if (count <= 0) return -1;
                left_ = count;
            }
            const int byte = std::fgetc(file_);
            if (byte < 0) return -1;
            --left_;
            bits_ |= static_cast<std::uint32_t>(byte) << held_;
            held_ += 8;
        }
        const int code = static_cast<int>(bits_ & ((1u << size) - 1));
        bits_ >>= size;
        held_ -= size;
        return code;
    }

  private:
    std::FILE* file_;
    std::uint32_t bits_ = 0;
    int held_ = 0, left_ = 0;
};

// Where the decoded indices go: rows in order, or in the four passes of an interlaced image.
class RowSink {
  public:
    RowSink(SampledPicture& picture, const Palette& palette, bool interlaced)
        : picture_(picture), palette_(palette), interlaced_(interlaced),
          row_(static_cast<std::size_t>(picture.SourceWidth()), 0),
          written_(static_cast<std::size_t>(picture.KeptHeight()), false) {}
    // Stores a run of decoded indices; false once the last row is complete.
    bool Put(const std::uint8_t* indices, std::int64_t count) {
        while (count > 0) {
            const std::int64_t take = std::min(count, picture_.SourceWidth() - x_);
            std::memcpy(row_.data() + x_, indices, static_cast<std::size_t>(take));
            x_ += take;
            indices += take;
            count -= take;
            if (x_ == picture_.SourceWidth() && !NextRow()) return false;
        }
        return true;
    }
    bool Put(std::uint8_t index) { return Put(&index, 1); }
    // Stores the row left part-way and gives every row the data never reached index 0.
    void Finish() {
        if (x_ > 0) Store();
        std::fill(row_.begin(), row_.end(), 0);
        for (int kept = 0; kept < picture_.KeptHeight(); ++kept)
            if (!written_[static_cast<std::size_t>(kept)]) StoreAs(kept);
    }

  private:
    // The row is complete: stores it and moves on; false after the last row.
    bool NextRow() {
        Store();
        x_ = 0;
        if (!interlaced_) return ++y_ < picture_.SourceHeight();
        static constexpr int kStep[4] = {8, 8, 4, 2}, kStart[4] = {4, 2, 1, 0};
        y_ += kStep[pass_];
        if (y_ >= picture_.SourceHeight()) {
            if (pass_ == 3) return false;
            y_ = kStart[pass_++];
        }
        return y_ < picture_.SourceHeight();
    }
    void Store() {
        const int kept = picture_.KeptRowOf(y_);
        if (kept >= 0) StoreAs(kept);
        std::fill(row_.begin(), row_.end(), 0);
    }
    void StoreAs(int kept) {
        written_[static_cast<std::size_t>(kept)] = true;
        for (int column = 0; column < picture_.KeptWidth(); ++column)
            picture_.Put(kept, column,
                         palette_[row_[static_cast<std::size_t>(picture_.SourceColumn(column))]]);
    }
    SampledPicture& picture_;
    const Palette& palette_;
    bool interlaced_;
    std::vector<std::uint8_t> row_;
    std::vector<bool> written_;
    std::int64_t x_ = 0, y_ = 0;
    int pass_ = 0;
};

// The LZW data of one image into the sink, to its end code, the end of the data or an error.
// Each code's string is written back to front into `out` and handed over whole.
void DecodeLzw(std::FILE* file, int minimumSize, RowSink& sink) {
    constexpr int kMaxCodes = 4096;
    const int clear = 1 << minimumSize, end = clear + 1;
    std::uint16_t prefix[kMaxCodes];
    std::uint8_t suffix[kMaxCodes];
    std::uint8_t out[kMaxCodes + 1];
    int size = minimumSize + 1, next = clear + 2, limit = 2 * clear;
    auto reset = [&] {
        for (int i = 0; i < kMaxCodes; ++i) {
            prefix[i] = 0;
            suffix[i] = static_cast<std::uint8_t>(i < clear ? i : 0);
        }
        size = minimumSize + 1;
        next = clear + 2;
        limit = 2 * clear;
    };
    reset();
    CodeReader codes(file);
    int code = 0;
    do {
        code = codes.Read(size);
    } while (code == clear);
    if (code < 0) return;
    int old = code, first = code;
    if (!sink.Put(static_cast<std::uint8_t>(code))) return;
    for (;;) {
        code = codes.Read(size);
        if (code < 0 || code == end) return;
        if (code == clear) {
            reset();
            old = first = code = codes.Read(size);
            if (code < 0 || !sink.Put(static_cast<std::uint8_t>(code))) return;
            continue;
        }
        const int incoming = code;
        int start = kMaxCodes + 1;
        if (code >= next) {
            out[--start] = static_cast<std::uint8_t>(first);
            code = old;
        }
        while (code >= clear) {
            if (code >= kMaxCodes || code == prefix[code] || start == 1) return;
            out[--start] = suffix[code];
            code = prefix[code];
        }
        first = suffix[code];
        out[--start] = static_cast<std::uint8_t>(first);
        if (next < kMaxCodes) {
            prefix[next] = static_cast<std::uint16_t>(old);
            suffix[next] = static_cast<std::uint8_t>(first);
            if (++next >= limit && limit < kMaxCodes) {
                limit *= 2;
                ++size;
            }
        }
        old = incoming;
        if (!sink.Put(out + start, kMaxCodes + 1 - start)) return;
    }
}

// The first image: its descriptor, colour table and data.
int ReadImage(std::FILE* file, const Palette& global, int globalCount, int transparent,
              SampledPicture& picture) {
    unsigned char descriptor[9];
    if (std::fread(descriptor, 1, 9, file) != 9)
        return Refuse(VUNT_PICTURE_BROKEN_DATA, "GIF ends in its image descriptor");
    const int width = descriptor[4] | (descriptor[5] << 8);
    const int height = descriptor[6] | (descriptor[7] << 8);
    Palette palette;
    palette.fill({255, 255, 255, 255});
    if (descriptor[8] & 0x80) {
        if (!ReadColorTable(file, 2 << (descriptor[8] & 7), palette))
            return Refuse(VUNT_PICTURE_BROKEN_DATA, "GIF ends in its local colour table");
    } else {
        std::copy(global.begin(), global.begin() + globalCount, palette.begin());
    }
    if (transparent >= 0) palette[static_cast<std::size_t>(transparent)].a = 0;
    const int minimumSize = std::fgetc(file);
    if (minimumSize < 0 || minimumSize > 11)
        return Refuse(VUNT_PICTURE_BROKEN_DATA,
                      "broken GIF data (LZW code size " + std::to_string(minimumSize) + ")");
    const int started = StartPicture(picture, "GIF", width, height, VUNT_PICTURE_BROKEN_DATA);
    if (started != VUNT_PICTURE_OK) return started;
    RowSink sink(picture, palette, (descriptor[8] & 0x40) != 0);
    DecodeLzw(file, minimumSize, sink);
    sink.Finish();
    return VUNT_PICTURE_OK;
}

} // namespace

int ReadGif(std::FILE* file, SampledPicture& picture) {
    unsigned char header[13];
    if (std::fread(header, 1, 13, file) != 13)
        return Refuse(VUNT_PICTURE_BROKEN_DATA, "GIF ends in its header");
    // Without a global table the entries its size names are black.
    Palette global;
    global.fill({0, 0, 0, 255});
    const int globalCount = 2 << (header[10] & 7);
    if ((header[10] & 0x80) && !ReadColorTable(file, globalCount, global))
        return Refuse(VUNT_PICTURE_BROKEN_DATA, "GIF ends in its global colour table");
    int transparent = -1;
    for (;;) {
        const int introducer = std::fgetc(file);
        if (introducer < 0 || introducer == ';')
            return Refuse(VUNT_PICTURE_BROKEN_DATA, "GIF without an image");
        if (introducer == ',') return ReadImage(file, global, globalCount, transparent, picture);
        if (introducer != '!') continue;
        const int label = std::fgetc(file);
        unsigned char control[255] = {};
        if (label < 0 || !SkipBlocks(file, control))
            return Refuse(VUNT_PICTURE_BROKEN_DATA, "GIF ends in an extension block");
        if (label == 0xF9 && (control[0] & 1)) transparent = control[3];
    }
}

} // namespace vuntpic
