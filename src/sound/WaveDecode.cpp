// The WAVE converter: each kind decoded to 16-bit frames, then resampled into the buffer's rates.
#include "sound/WaveDecode.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace vunt {
namespace {

// Turns the sound of a WAVE file already split into chunks into PCM for the sound buffer.
// ConvertWave settles the format tag and checks the header, then either copies the bytes through
// or has DecodeFrames fill a Frames with 16-bit samples of one or two channels. Those frames are
// resampled when the file's rate lies outside the buffer's range, then written out low byte first.
// A refusal travels back as a non-empty string, and no state is kept between calls. The block
// decoders rely on DecodeFrames having checked channel count and block size, so they must be
// reached through it.
constexpr std::uint16_t kPcm = 1, kMsAdpcm = 2, kFloat = 3, kALaw = 6, kMuLaw = 7, kImaAdpcm = 0x11,
                        kExtensible = 0xFFFE;
constexpr int kMaxChannels = 32;

std::uint16_t Le16(const std::uint8_t* p) {
    return static_cast<std::uint16_t>(p[0] | p[1] << 8);
}
std::int16_t S16(const std::uint8_t* p) {
    return static_cast<std::int16_t>(Le16(p));
}
// Takes a wide value so that callers finish their sums before narrowing: 40000 gives 32767 instead
// of wrapping to a negative sample.
std::int16_t Clamp16(long long v) {
    return static_cast<std::int16_t>(std::clamp<long long>(v, -32768, 32767));
}

// Frames of 16-bit samples as they are decoded, never more than limit of them.
struct Frames {
    int channels = 1;
    std::size_t limit = 0;
    std::vector<std::int16_t> samples;
    // Whole frames only: the division leaves out a frame still being pushed. channels must not be
    // 0.
    std::size_t Count() const { return samples.size() / static_cast<std::size_t>(channels); }
    bool Full() const { return Count() >= limit; }
};

// The tag an extensible header names by its sub-format: the tag followed by the base GUID of the
// registered formats. 0 when the header is cut short or names another GUID.
std::uint16_t ExtensibleTag(std::span<const std::uint8_t> chunk) {
    static constexpr std::uint8_t kBase[14] = {0, 0, 0,    0, 0x10, 0,    0x80,
                                               0, 0, 0xAA, 0, 0x38, 0x9B, 0x71};
    // The 16-byte sub-format starts at offset 24, hence the minimum of 40. Its first two bytes are
    // the tag, so the comparison starts at 26.
    if (chunk.size() < 40 || std::memcmp(chunk.data() + 26, kBase, sizeof kBase) != 0) return 0;
    return Le16(chunk.data() + 24);
}

// --- one sample of the byte-per-sample kinds ---

// Integer PCM: 8 bits are unsigned, wider samples signed; the top 16 bits are kept.
std::int16_t IntSample(const std::uint8_t* p, int bytes) {
    // Moves the unsigned midpoint to zero: 0 gives -32768, 128 gives 0, 255 gives 32512.
    if (bytes == 1) return static_cast<std::int16_t>((p[0] - 128) * 256);
    // Little-endian, so the last two bytes are the most significant; a 24-bit sample keeps p[2]
    // and p[1] and drops p[0] without rounding.
    return static_cast<std::int16_t>(p[bytes - 1] << 8 | p[bytes - 2]);
}
std::int16_t FloatSample(const std::uint8_t* p, int bytes) {
    double v = 0;
    if (bytes == 4) {
        float f;
        std::memcpy(&f, p, 4); // little-endian hosts only, as every target is
        v = f;
    } else {
        std::memcpy(&v, p, 8);
    }
    // NaN passes through clamp unchanged and has no integer value for lrint, so it becomes silence
    // first. Infinities are handled by the clamp.
    if (std::isnan(v)) return 0;
    return static_cast<std::int16_t>(std::lrint(std::clamp(v, -1.0, 1.0) * 32767.0));
}
// G.711 expansions, to the 16-bit range.
std::int16_t ALawSample(const std::uint8_t* p, int) {
    // A-law bytes are stored with alternate bits inverted. Segments 0 and 1 share one step size;
    // from segment 1 up an implied leading bit is added, and higher segments double the value.
    // 0xD5 becomes 0x80 and gives 8; 0xAA becomes 0xFF and gives 504 << 6 = 32256.
    const int a = p[0] ^ 0x55;
    int t = (a & 0x0F) << 4;
    const int segment = (a & 0x70) >> 4;
    t += segment == 0 ? 8 : 0x108;
    if (segment > 1) t <<= segment - 1;
    return static_cast<std::int16_t>((a & 0x80) ? t : -t);
}
std::int16_t MuLawSample(const std::uint8_t* p, int) {
    // Mu-law bytes are stored inverted. The bias 0x84 goes in before the shift and comes out after
    // it: 0xFF gives 0, and 0x00 gives 132 - 32256 = -32124.
    const int u = ~p[0] & 0xFF;
    const int t = (((u & 0x0F) << 3) + 0x84) << ((u & 0x70) >> 4);
    return static_cast<std::int16_t>((u & 0x80) ? 0x84 - t : t - 0x84);
}

using SampleReader = std::int16_t (*)(const std::uint8_t*, int);

void DecodeSamples(std::span<const std::uint8_t> data, int channels, int bytes, SampleReader read,
                   Frames& out) {
    // The stride counts the file's channels while the inner loop reads out.channels, which is how
    // surplus channels are skipped: 16-bit sound of 6 channels advances 12 bytes a frame and reads
    // the first 4. The division below drops a partial last frame.
    const std::size_t stride = static_cast<std::size_t>(channels) * static_cast<std::size_t>(bytes);
    const std::size_t frames = std::min(data.size() / stride, out.limit);
    out.samples.reserve(frames * static_cast<std::size_t>(out.channels));
    for (std::size_t f = 0; f < frames; ++f)
        for (int c = 0; c < out.channels; ++c)
            out.samples.push_back(
                read(data.data() + f * stride + static_cast<std::size_t>(c * bytes), bytes));
}

// --- IMA ADPCM: blocks of a 4-byte header per channel, then 4 bytes per channel in turn ---

constexpr std::int16_t kImaStep[89] = {
    7,     8,     9,     10,    11,    12,    13,    14,    16,    17,    19,   21,    23,
    25,    28,    31,    34,    37,    41,    45,    50,    55,    60,    66,   73,    80,
    88,    97,    107,   118,   130,   143,   157,   173,   190,   209,   230,  253,   279,
    307,   337,   371,   408,   449,   494,   544,   598,   658,   724,   796,  876,   963,
    1060,  1166,  1282,  1411,  1552,  1707,  1878,  2066,  2272,  2499,  2749, 3024,  3327,
    3660,  4026,  4428,  4871,  5358,  5894,  6484,  7132,  7845,  8630,  9493, 10442, 11487,
    12635, 13899, 15289, 16818, 18500, 20350, 22385, 24623, 27086, 29794, 32767};
// Indexed by the whole nibble; the sign bit has no effect on the step, so the second half repeats
// the first.
constexpr int kImaIndex[16] = {-1, -1, -1, -1, 2, 4, 6, 8, -1, -1, -1, -1, 2, 4, 6, 8};

struct ImaChannel {
    int predictor = 0, index = 0;
    // Adds about (magnitude + 1/2) / 4 of the step, built from truncating shifts, then adapts the
    // index for the next nibble. From predictor 0 and index 0 (step 7), nibble 7 adds 0 + 1 + 3 +
    // 7 = 11 and moves the index to 8. Clamping the index keeps the table lookup in range.
    std::int16_t Next(int nibble) {
        const int step = kImaStep[index];
        int diff = step >> 3;
        if (nibble & 1) diff += step >> 2;
        if (nibble & 2) diff += step >> 1;
        if (nibble & 4) diff += step;
        predictor = Clamp16(predictor + ((nibble & 8) ? -diff : diff));
        index = std::clamp(index + kImaIndex[nibble], 0, 88);
        return static_cast<std::int16_t>(predictor);
    }
};

void DecodeImaBlock(std::span<const std::uint8_t> block, int channels, Frames& out) {
    const std::size_t header = 4u * static_cast<std::size_t>(channels);
    if (block.size() < header) return;
    // Two states are enough because DecodeFrames refuses ADPCM of more than two channels. They are
    // set afresh from the block's header, so blocks decode independently.
    ImaChannel state[2];
    for (int c = 0; c < channels; ++c) {
        state[c].predictor = S16(block.data() + 4 * c);
        // The index is a raw byte from the file and may exceed the step table's last entry, 88.
        state[c].index = std::min<int>(block[4 * c + 2], 88);
        // The header's predictor is itself the block's first sample.
        out.samples.push_back(static_cast<std::int16_t>(state[c].predictor));
    }
    std::int16_t group[2][8];
    // One group is as long as the header: 4 bytes, thus 8 samples, per channel. The subtraction
    // cannot wrap, since at advances only when a whole group remains; a shorter tail is dropped.
    for (std::size_t at = header; block.size() - at >= header && !out.Full(); at += header) {
        for (int c = 0; c < channels; ++c)
            for (int i = 0; i < 4; ++i) {
                const std::uint8_t b = block[at + 4 * static_cast<std::size_t>(c) + i];
                // The low nibble is the earlier sample.
                group[c][2 * i] = state[c].Next(b & 0x0F);
                group[c][2 * i + 1] = state[c].Next(b >> 4);
            }
        // A group holds each channel's samples together, so they are interleaved here. The limit
        // is tested between frames, leaving no half frame.
        for (int s = 0; s < 8 && !out.Full(); ++s)
            for (int c = 0; c < channels; ++c) out.samples.push_back(group[c][s]);
    }
}

// --- Microsoft ADPCM: a 7-byte header per channel, then nibbles high first, channels in turn ---

constexpr int kMsAdapt[16] = {230, 230, 230, 230, 307, 409, 512, 614,
                              768, 614, 512, 409, 307, 230, 230, 230};
constexpr int kMsCoefficients[7][2] = {{256, 0}, {512, -256}, {0, 0},     {192, 64},
                                       {240, 0}, {460, -208}, {392, -232}};

struct MsChannel {
    long long coefficient1 = 0, coefficient2 = 0, delta = 0, sample1 = 0, sample2 = 0;
    std::int16_t Next(int nibble) {
        // Coefficients are fixed point with 256 as one. The pair {512, -256} extends a line:
        // samples 100 and then, one earlier, 90 predict (51200 - 23040) >> 8 = 110.
        const long long predicted = (sample1 * coefficient1 + sample2 * coefficient2) >> 8;
        // The nibble is a signed 4-bit number, so 15 means -1. It scales the current delta; only
        // afterwards is delta adapted, as from 100 to 614 * 100 >> 8 = 239 after nibble 7.
        const long long signedNibble = nibble >= 8 ? nibble - 16 : nibble;
        const std::int16_t sample = Clamp16(predicted + signedNibble * delta);
        // Bounded as other decoders bound it, so that a hostile block cannot overflow.
        delta = std::clamp<long long>((kMsAdapt[nibble] * delta) >> 8, 16, INT_MAX / 768);
        // Must come before sample1 is overwritten, or both would hold the new sample.
        sample2 = sample1;
        sample1 = sample;
        return sample;
    }
};

struct MsCoefficients {
    std::vector<std::pair<int, int>> pairs;
};

// The file's coefficient pairs, or the seven standard ones when it gives none.
MsCoefficients ReadMsCoefficients(std::span<const std::uint8_t> chunk) {
    MsCoefficients table;
    if (chunk.size() >= 22) {
        const std::size_t held = (chunk.size() - 22) / 4;
        // The count at offset 20 comes from the file, so it is capped by the pairs the chunk has
        // room for: 50 bytes hold (50 - 22) / 4 = 7.
        const std::size_t count = std::min<std::size_t>(Le16(chunk.data() + 20), held);
        for (std::size_t i = 0; i < count; ++i)
            table.pairs.emplace_back(S16(chunk.data() + 22 + 4 * i),
                                     S16(chunk.data() + 24 + 4 * i));
    }
    if (table.pairs.empty())
        for (const auto& c : kMsCoefficients) table.pairs.emplace_back(c[0], c[1]);
    return table;
}

// False when the block names a coefficient pair the file does not have: the sound ends there.
bool DecodeMsBlock(std::span<const std::uint8_t> block, int channels, const MsCoefficients& table,
                   Frames& out) {
    const std::size_t n = static_cast<std::size_t>(channels);
    // Too short for a header: the block adds nothing, but this is not the bad-pair case, so the
    // result stays true.
    if (block.size() < 7 * n) return true;
    MsChannel state[2];
    for (std::size_t c = 0; c < n; ++c) {
        // Header fields are grouped by kind, not by channel. In stereo the pair numbers are at
        // 0-1, deltas at 2-5, sample1 at 6-9 and sample2 at 10-13.
        const std::size_t pair = block[c];
        if (pair >= table.pairs.size()) return false;
        state[c].coefficient1 = table.pairs[pair].first;
        state[c].coefficient2 = table.pairs[pair].second;
        state[c].delta = S16(block.data() + n + 2 * c);
        state[c].sample1 = S16(block.data() + 3 * n + 2 * c);
        state[c].sample2 = S16(block.data() + 5 * n + 2 * c);
    }
    // sample2 is the older of the two header samples, so it is output first.
    for (std::size_t c = 0; c < n; ++c) out.samples.push_back(Clamp16(state[c].sample2));
    if (out.Full()) return true;
    for (std::size_t c = 0; c < n; ++c) out.samples.push_back(Clamp16(state[c].sample1));
    std::size_t nibble = 0;
    for (std::size_t at = 7 * n; at < block.size(); ++at)
        for (const int value : {block[at] >> 4, block[at] & 0x0F}) {
            // Tested only where a frame begins, so stopping at the limit leaves whole frames.
            // nibble % n gives stereo's high nibble to the first channel and the low one to the
            // second.
            if (nibble % n == 0 && out.Full()) return true;
            out.samples.push_back(state[nibble % n].Next(value));
            ++nibble;
        }
    out.samples.resize(out.Count() * n); // a block ending inside a frame
    return true;
}

void DecodeAdpcm(std::uint16_t tag, const WaveFile& wave, Frames& out) {
    const std::size_t align = wave.Format.BlockAlign;
    const std::span<const std::uint8_t> data = wave.Data;
    const MsCoefficients table =
        tag == kMsAdpcm ? ReadMsCoefficients(wave.FormatChunk) : MsCoefficients{};
    // align must not be 0 or the loop would not advance; DecodeFrames requires at least a block
    // header's size. The last block may be shorter than align.
    for (std::size_t at = 0; at < data.size() && !out.Full(); at += align) {
        const auto block = data.subspan(at, std::min(align, data.size() - at));
        if (tag == kImaAdpcm)
            DecodeImaBlock(block, out.channels, out);
        else if (!DecodeMsBlock(block, out.channels, table, out))
            return;
    }
}

// Linear interpolation from rate to target, at most limit frames.
Frames Resample(const Frames& in, long long rate, long long target, std::size_t limit) {
    Frames out;
    out.channels = in.channels;
    // Must be at least 1, because count - 1 below would wrap; ConvertWave skips the call for empty
    // sound.
    const std::size_t count = in.Count();
    const std::size_t frames = std::min<std::size_t>(
        static_cast<std::size_t>(static_cast<unsigned long long>(count) * target / rate), limit);
    out.samples.reserve(frames * static_cast<std::size_t>(out.channels));
    for (std::size_t i = 0; i < frames; ++i) {
        // The position is kept in units of 1/target of an input frame, so no rounding error builds
        // up. From 500 to 1000, output frame 3 is at 1500: j is 1 and fraction 500, halfway
        // between input frames 1 and 2.
        const unsigned long long position = static_cast<unsigned long long>(i) * rate;
        const std::size_t j = static_cast<std::size_t>(position / target);
        const long long fraction = static_cast<long long>(position % target);
        // Past the last input frame there is nothing to blend towards, so that frame is held.
        const std::size_t k = std::min(j + 1, count - 1);
        for (int c = 0; c < out.channels; ++c) {
            const long long a = in.samples[j * out.channels + c];
            const long long b = in.samples[k * out.channels + c];
            out.samples.push_back(static_cast<std::int16_t>(a + (b - a) * fraction / target));
        }
    }
    return out;
}

std::string TagName(std::uint16_t tag) {
    char text[16];
    std::snprintf(text, sizeof text, "format:%04x", tag);
    return text;
}

// 8 and 16 bits of 1 or 2 channels at a rate the buffer takes go to the buffer as they are.
bool PassesAsItIs(std::uint16_t tag, const WaveFormat& f) {
    return tag == kPcm && (f.BitsPerSample == 8 || f.BitsPerSample == 16) && f.Channels <= 2 &&
           static_cast<int>(f.SamplesPerSec) >= kBufferMinRate &&
           f.SamplesPerSec <= static_cast<std::uint32_t>(kBufferMaxRate);
}

std::string PassAsItIs(const WaveFile& wave, std::size_t maxBytes, BufferSound& out) {
    const WaveFormat& f = wave.Format;
    const std::size_t frameBytes = static_cast<std::size_t>(f.Channels) * (f.BitsPerSample / 8u);
    // Cuts to whole frames after applying the byte limit: 10 bytes of 16-bit stereo become 8.
    const std::size_t bytes = std::min(wave.Data.size(), maxBytes) / frameBytes * frameBytes;
    if (bytes == 0) return "empty";
    out.format = {f.Channels, static_cast<int>(f.SamplesPerSec), f.BitsPerSample};
    out.pcm.assign(wave.Data.begin(), wave.Data.begin() + static_cast<std::ptrdiff_t>(bytes));
    return {};
}

// Decodes the sound into 16-bit frames; the refusal when the header cannot describe it.
std::string DecodeFrames(std::uint16_t tag, const WaveFile& wave, Frames& out) {
    const WaveFormat& f = wave.Format;
    const int bits = f.BitsPerSample;
    // Rounds up to the container size: 12 bits take 2 bytes, 20 take 3. 0 bits give 0 bytes, which
    // the PCM case refuses.
    const int bytes = (bits + 7) / 8;
    switch (tag) {
    case kPcm:
        if (bytes < 1 || bytes > 4) return "header";
        DecodeSamples(wave.Data, f.Channels, bytes, IntSample, out);
        return {};
    case kFloat:
        if (bits != 32 && bits != 64) return "header";
        DecodeSamples(wave.Data, f.Channels, bytes, FloatSample, out);
        return {};
    case kALaw:
    case kMuLaw:
        if (bits != 8) return "header";
        DecodeSamples(wave.Data, f.Channels, 1, tag == kALaw ? ALawSample : MuLawSample, out);
        return {};
    case kImaAdpcm:
    case kMsAdpcm: {
        // These checks carry the block decoders' preconditions: at most two channels, and a block
        // size that holds the header and is not 0.
        const std::size_t header = (tag == kImaAdpcm ? 4u : 7u) * f.Channels;
        if (bits != 4 || f.Channels > 2 || f.BlockAlign < header) return "header";
        DecodeAdpcm(tag, wave, out);
        return {};
    }
    default:
        return TagName(tag);
    }
}

} // namespace

std::string ConvertWave(const WaveFile& wave, std::size_t maxBytes, BufferSound& out) {
    // Cleared first, so a refused sound leaves out empty.
    out = BufferSound{};
    const WaveFormat& f = wave.Format;
    std::uint16_t tag = f.FormatTag;
    if (tag == kExtensible) {
        tag = ExtensibleTag(wave.FormatChunk);
        if (tag == 0) return TagName(kExtensible);
    }
    if (tag != kPcm && tag != kFloat && tag != kALaw && tag != kMuLaw && tag != kImaAdpcm &&
        tag != kMsAdpcm)
        return TagName(tag);
    // Runs after the tag test, so an unknown kind is reported by its tag whatever else its header
    // says. A rate of 0 would become a divisor in Resample.
    if (f.Channels < 1 || f.Channels > kMaxChannels || f.SamplesPerSec == 0) return "header";
    if (PassesAsItIs(tag, f)) return PassAsItIs(wave, maxBytes, out);
    Frames frames;
    frames.channels = std::min<int>(f.Channels, 2);
    // Two bytes a sample: 1000 bytes of stereo allow 250 frames.
    frames.limit = maxBytes / (2u * static_cast<std::size_t>(frames.channels));
    const std::string refused = DecodeFrames(tag, wave, frames);
    if (!refused.empty()) return refused;
    const long long rate = f.SamplesPerSec;
    const long long target = std::clamp<long long>(rate, kBufferMinRate, kBufferMaxRate);
    if (target != rate && frames.Count() > 0) frames = Resample(frames, rate, target, frames.limit);
    // Tested after resampling because lowering the rate can leave nothing: one frame at 384000
    // becomes 1 * 192000 / 384000 = 0 frames.
    if (frames.Count() == 0) return "empty";
    out.format = {frames.channels, static_cast<int>(target), 16};
    out.pcm.resize(frames.samples.size() * 2);
    for (std::size_t i = 0; i < frames.samples.size(); ++i) {
        // Unsigned, so the bytes can be split by value, independent of the host's byte order: -2
        // is 0xFFFE and is stored as FE, FF.
        const auto v = static_cast<std::uint16_t>(frames.samples[i]);
        out.pcm[2 * i] = static_cast<std::uint8_t>(v);
        out.pcm[2 * i + 1] = static_cast<std::uint8_t>(v >> 8);
    }
    return {};
}

} // namespace vunt
