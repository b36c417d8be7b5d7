// A bounded RIFF/WAVE reader: finds the "fmt " and "data" chunks of a WAVE file held in memory.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace vunt {

// The wave-format record as the "fmt " chunk holds it (little-endian, 18 bytes).
struct WaveFormat {
    std::uint16_t FormatTag = 0;
    std::uint16_t Channels = 0;
    std::uint32_t SamplesPerSec = 0;
    std::uint32_t AvgBytesPerSec = 0;
    std::uint16_t BlockAlign = 0;
    std::uint16_t BitsPerSample = 0;
    std::uint16_t ExtraSize = 0;
    bool operator==(const WaveFormat&) const = default;
};
inline constexpr std::size_t kWaveFormatSize = 18;

// Why a file is not read, in the order the reader meets them.
enum class WaveFault : std::uint8_t { None, NotRiffWave, NoFmtChunk, NoDataChunk };

// A read WAVE file: its format record, the whole "fmt " chunk body (where the extensible header
// and the ADPCM coefficients follow the record) and its sound data (views into the bytes given).
struct WaveFile {
    WaveFormat Format;
    std::span<const std::uint8_t> FormatChunk;
    std::span<const std::uint8_t> Data;
};

// Reads file: the first top-level chunk "RIFF" of form "WAVE"; inside it the first "fmt " chunk,
// whose first 18 bytes at most fill the cleared record; after it the first "data" chunk. Odd sizes
// are followed by a pad byte. A chunk whose body runs past its parent's end (the RIFF chunk's
// past the end of the file) is cut there: a RIFF size of 0xFFFFFFFF with whole chunks inside is
// read, and a "data" chunk cut short gives the sound it holds.
WaveFault ReadWave(std::span<const std::uint8_t> file, WaveFile& out);

} // namespace vunt
