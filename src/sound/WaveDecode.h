// The sound of a read WAVE file converted once into PCM that the one sound buffer plays.
#pragma once

#include "platform/Platform.h"
#include "sound/WaveReader.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace vunt {

// The rates every backend's sound buffer takes; a file's rate outside them is resampled to the
// nearer one.
inline constexpr int kBufferMinRate = 1000;
inline constexpr int kBufferMaxRate = 192000;

// PCM the sound buffer plays: 8-bit unsigned or 16-bit signed little-endian, 1 or 2 channels.
struct BufferSound {
    PcmFormat format;
    std::vector<std::uint8_t> pcm;
};

// Converts wave's sound: PCM of 1 to 32 bits (8 and 16 bits of 1 or 2 channels as they are),
// 32- and 64-bit float, A-law, mu-law, IMA and Microsoft ADPCM, in the plain or the extensible
// header, any number of channels (the first two are kept), any rate. At most maxBytes of PCM are
// made: the sound of a longer file ends there. Returns the empty string when it converted, or
// why not: "format:TAG" for a kind it does not read, "header" for a record that cannot describe
// sound, "empty" when no whole sample frame is held.
std::string ConvertWave(const WaveFile& wave, std::size_t maxBytes, BufferSound& out);

} // namespace vunt
