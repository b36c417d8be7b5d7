// The RIFF/WAVE reader: chunk walks bounded by their parent chunk and by the file.
#include "sound/WaveReader.h"

#include <algorithm>
#include <cstring>

namespace vunt {
namespace {

constexpr std::size_t kChunkHeader = 8;

std::uint32_t Read32(const std::uint8_t* p) {
    return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
           static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}
std::uint16_t Read16(const std::uint8_t* p) {
    return static_cast<std::uint16_t>(p[0] | p[1] << 8);
}

// A chunk found by a walk: the offset of its body and the body's size.
struct Chunk {
    std::size_t body = 0;
    std::size_t size = 0;
};

// Walks the chunks of bytes [begin, end) from begin and finds the first with id (and, when form
// is given, whose body starts with form). False when no whole header of such a chunk comes first.
// A body that runs past end is cut at end: what a writer that never went back to fill in the
// sizes (0xFFFFFFFF), or a file cut short, leaves.
bool FindChunk(std::span<const std::uint8_t> bytes, std::size_t& begin, std::size_t end,
               const char* id, const char* form, Chunk& found) {
    while (end - begin >= kChunkHeader) {
        const std::uint8_t* header = bytes.data() + begin;
        const std::size_t body = begin + kChunkHeader;
        const std::size_t size = std::min<std::size_t>(Read32(header + 4), end - body);
        const bool match =
            std::memcmp(header, id, 4) == 0 &&
            (form == nullptr || (size >= 4 && std::memcmp(header + 8, form, 4) == 0));
        const std::size_t padded = size + (size & 1);
        begin = padded > end - body ? end : body + padded;
        if (match) {
            found = {body, size};
            return true;
        }
    }
    return false;
}

WaveFormat ReadFormat(std::span<const std::uint8_t> body) {
    std::uint8_t record[kWaveFormatSize] = {};
    std::memcpy(record, body.data(), body.size() < sizeof record ? body.size() : sizeof record);
    WaveFormat f;
    f.FormatTag = Read16(record);
    f.Channels = Read16(record + 2);
    f.SamplesPerSec = Read32(record + 4);
    f.AvgBytesPerSec = Read32(record + 8);
    f.BlockAlign = Read16(record + 12);
    f.BitsPerSample = Read16(record + 14);
    f.ExtraSize = Read16(record + 16);
    return f;
}

} // namespace

WaveFault ReadWave(std::span<const std::uint8_t> file, WaveFile& out) {
    out = WaveFile{};
    std::size_t at = 0;
    Chunk riff;
    if (!FindChunk(file, at, file.size(), "RIFF", "WAVE", riff)) return WaveFault::NotRiffWave;
    const std::size_t end = riff.body + riff.size;
    at = riff.body + 4;
    Chunk fmt;
    if (!FindChunk(file, at, end, "fmt ", nullptr, fmt)) return WaveFault::NoFmtChunk;
    const WaveFormat format = ReadFormat(file.subspan(fmt.body, fmt.size));
    Chunk data;
    if (!FindChunk(file, at, end, "data", nullptr, data)) return WaveFault::NoDataChunk;
    out.Format = format;
    out.FormatChunk = file.subspan(fmt.body, fmt.size);
    out.Data = file.subspan(data.body, data.size);
    return WaveFault::None;
}

} // namespace vunt
