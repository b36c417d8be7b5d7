// The touch sound: LoadWave's messages and fall-backs, what reaches the sound buffer, the click.
#include "platform/NullPlatform.h"
#include "resources/BuiltIn.h"
#include "sound/Sound.h"
#include "sound/TouchSound.h"
#include "support/TestFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace vunt {
namespace {

// Records what the sound code hands to its host and lets a test set some of the answers. Plays and
// traces go into the same events list, so their order can be checked, while SoundLoad keeps just
// the latest format and bytes and counts the calls.
class SoundHost : public NullPlatform {
  public:
    bool open = true;
    bool playStarts = true;
    int loads = 0;
    PcmFormat format;
    std::size_t bytes = 0;
    std::vector<std::uint8_t> pcm;
    std::vector<std::string> events;
    bool SoundOpen() override { return open; }
    bool SoundLoad(const PcmFormat& f, const std::vector<std::uint8_t>& data) override {
        ++loads;
        format = f;
        bytes = data.size();
        pcm = data;
        return true;
    }
    bool SoundPlay() override {
        events.push_back("play");
        return playStarts;
    }
    void Trace(const std::string& key, const std::string& value) override {
        events.push_back(key + "=" + value);
    }
};

// The touch sound, the sound state and the host pointer outlive a single test, so they are put
// back both before and after it.
class TouchSoundTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ResetTouchSound();
        ResetSound();
        SetHost(&host);
        folder = FreshTestFolder("touch");
    }
    void TearDown() override {
        // host is a member of the fixture and is destroyed soon after this, so the global pointer
        // to it has to be dropped here.
        SetHost(nullptr);
        ResetTouchSound();
        ResetSound();
    }
    std::string Write(const std::string& name, const std::string& bytes) {
        std::ofstream(folder / name, std::ios::binary) << bytes;
        return (folder / name).string();
    }
    SoundHost host;
    std::filesystem::path folder;
};

// Low byte first, whatever the machine's own order: 16 gives the bytes 10 00 00 00 in hex. The
// casts keep the low 8 bits of each shift.
std::string Le32(std::uint32_t v) {
    return {static_cast<char>(v), static_cast<char>(v >> 8), static_cast<char>(v >> 16),
            static_cast<char>(v >> 24)};
}
// The RIFF size counts from "WAVE" on, without the 8 bytes before it: a 16-byte format record and
// a 12-byte data chunk give 8 + 4 + 16 + 12 = 40. tail is added as it stands, so a case can leave
// out the data chunk or announce a false length.
std::string Wave(const std::string& fmtBody, const std::string& tail) {
    const std::string body =
        "WAVEfmt " + Le32(static_cast<std::uint32_t>(fmtBody.size())) + fmtBody + tail;
    return "RIFF" + Le32(static_cast<std::uint32_t>(body.size())) + body;
}
// Builds the 16-byte plain format record. The channel count, block size and bit depth get a fixed
// zero as their high byte, so each has to stay below 256; the tag and the rate are written in
// full.
std::string Format(int tag, int channels, int rate, int bits) {
    // Whole-number division: 2 channels of 24 bits give 6, but 1 channel of 4 bits gives 0, which
    // is how the ADPCM case comes to have no block size.
    const int align = channels * bits / 8;
    std::string f;
    f += static_cast<char>(tag);
    f += static_cast<char>(tag >> 8);
    f += static_cast<char>(channels);
    f += '\0';
    f += Le32(static_cast<std::uint32_t>(rate)) + Le32(static_cast<std::uint32_t>(rate * align));
    f += static_cast<char>(align);
    f += '\0';
    f += static_cast<char>(bits);
    f += '\0';
    return f;
}

TEST_F(TouchSoundTest, MessagesAndFallBacks) {
    const std::string data4 = std::string("data") + Le32(4) + "abcd";
    const SoundMessage none{};
    const SoundMessage failed{"失敗！！", "DirectSound"};
    const SoundMessage notRiff{"WAVE形式のRIFFファイルではなかとです！", "DirectSound"};
    const SoundMessage noFmt{"fmtのチャンクはなかとです！", "DirectSound"};
    const SoundMessage noData{"dataのチャンクはなかとです！", "DirectSound"};
    const auto builtIn = BuiltInResource("wave", 118);
    struct Case {
        const char* what;
        // Write runs while the table is being built, so the files lie in the folder together
        // before the first load, and each needs a name of its own.
        std::string path;
        SoundMessage message;
        bool loaded;
        int channels = 0, rate = 0, bits = 0;
        // The size after conversion, not the size in the file. 4 bytes of 24-bit mono hold one
        // whole 3-byte frame, which becomes 2 bytes; a chunk that announces 1 << 30 bytes but
        // holds 2 gives 2.
        std::size_t bytes = 0;
    } cases[] = {
        {"the built-in click", Write("click.wav", std::string(builtIn.begin(), builtIn.end())),
         none, true, 1, 22050, 16, 3924},
        {"8-bit stereo", Write("s8.wav", Wave(Format(1, 2, 11025, 8), data4)), none, true, 2, 11025,
         8, 4},
        {"missing", (folder / "none.wav").string(), failed, false},
        {"a folder", folder.string(), failed, false},
        {"plain text", Write("text.wav", "just some words\n"), notRiff, false},
        {"4 GiB announced in 40 bytes of zeros",
         Write("huge.wav", "RIFF" + Le32(0xFFFFFFF0) + "WAVE" + std::string(28, '\0')), noFmt,
         false},
        {"a streaming writer's RIFF size",
         Write("stream.wav",
               "RIFF" + Le32(0xFFFFFFFF) + "WAVEfmt " + Le32(16) + Format(1, 1, 22050, 16) + data4),
         none, true, 1, 22050, 16, 4},
        {"no fmt", Write("nofmt.wav", "RIFF" + Le32(16) + "WAVE" + data4), noFmt, false},
        {"no data", Write("nodata.wav", Wave(Format(1, 1, 22050, 16), "")), noData, false},
        {"data cut short: the sound it holds",
         Write("long.wav", Wave(Format(1, 1, 22050, 16), "data" + Le32(1u << 30) + "ab")), none,
         true, 1, 22050, 16, 2},
        {"ADPCM without a block size: silent, no message",
         Write("adpcm.wav", Wave(Format(2, 1, 22050, 4), data4)), none, false},
        {"a kind no one reads (GSM 6.10): silent, no message",
         Write("gsm.wav", Wave(Format(0x31, 1, 8000, 0), data4)), none, false},
        {"no channels: silent, no message", Write("mute.wav", Wave(Format(1, 0, 22050, 16), data4)),
         none, false},
        {"24 bits: the one whole frame as 16 bits",
         Write("s24.wav", Wave(Format(1, 1, 22050, 24), data4)), none, true, 1, 22050, 16, 2},
        {"empty data: silent, no message",
         Write("empty.wav", Wave(Format(1, 1, 22050, 16), std::string("data") + Le32(0))), none,
         false},
    };
    for (const Case& c : cases) {
        host.loads = 0;
        OpenSoundService();
        const std::optional<SoundMessage> message = LoadWave(c.path);
        EXPECT_EQ(message.value_or(none), c.message) << c.what;
        EXPECT_EQ(TouchSound.TouchBuffer, c.loaded) << c.what;
        EXPECT_EQ(host.loads, c.loaded ? 1 : 0) << c.what;
        // host.format and host.bytes keep the values of an earlier case when nothing loads, so
        // they are checked only after a load.
        if (c.loaded) {
            EXPECT_EQ(host.format.channels, c.channels) << c.what;
            EXPECT_EQ(host.format.samplesPerSecond, c.rate) << c.what;
            EXPECT_EQ(host.format.bitsPerSample, c.bits) << c.what;
            EXPECT_EQ(host.bytes, c.bytes) << c.what;
        }
        SoundRelease();
    }
}

// A long recording is no fault: up to the reader's 64 MiB it loads whole, and a longer one loads
// the sound of its first 64 MiB, as a file cut short there would.
TEST_F(TouchSoundTest, LongFilesLoadTheirSound) {
    for (const std::uint32_t data : {(33u << 20), (65u << 20)}) {
        SCOPED_TRACE(data);
        OpenSoundService();
        const std::string path =
            Write("long.wav",
                  Wave(Format(1, 2, 44100, 16), "data" + Le32(data) + std::string(data, 'x')));
        // RIFF and its size, "WAVE", the fmt chunk's name and size, its 16-byte record, then the
        // data chunk's name and size: 44 bytes. They count toward the 64 MiB, so the longer file
        // keeps 67,108,864 - 44 = 67,108,820 bytes of sound, a whole number of 4-byte frames.
        const std::size_t header = 8 + 4 + 8 + 16 + 8;
        EXPECT_FALSE(LoadWave(path).has_value());
        EXPECT_TRUE(TouchSound.TouchBuffer);
        EXPECT_EQ(host.bytes, std::min<std::size_t>(data, (64u << 20) - header));
        SoundRelease();
        // TearDown leaves the folder in place, so a file of this size is removed at once.
        std::filesystem::remove(path);
    }
}

std::string Le16(int v) {
    return {static_cast<char>(v), static_cast<char>(v >> 8)};
}
// The extensible header: the plain record, 22 extra bytes, the sub-format's tag in the base GUID.
std::string Extensible(int channels, int rate, int bits, int subTag, char guidByte = 0x71) {
    // 16 + 2 + 22 = 40 bytes, where the extra part is 2 + 4 + 2 + 13 + 1. The 13 is passed as a
    // length because the literal begins with a NUL and would otherwise come out empty. A guidByte
    // other than the default names a different GUID.
    return Format(0xFFFE, channels, rate, bits) + Le16(22) + Le16(bits) + Le32(3) + Le16(subTag) +
           std::string("\0\0\0\0\x10\0\x80\0\0\xAA\0\x38\x9B", 13) + guidByte;
}
std::string Samples(std::initializer_list<int> values) {
    std::string b;
    for (const int v : values) b += Le16(v);
    return b;
}
std::string DataChunk(const std::string& body) {
    return "data" + Le32(static_cast<std::uint32_t>(body.size())) + body;
}
// Low byte first, as the buffer holds it: E8 03 becomes 1000, and FF FF goes through 65535 to -1.
// An odd last byte is dropped by the division.
std::vector<std::int16_t> As16(const std::vector<std::uint8_t>& b) {
    std::vector<std::int16_t> v(b.size() / 2);
    for (std::size_t i = 0; i < v.size(); ++i)
        v[i] = static_cast<std::int16_t>(b[2 * i] | b[2 * i + 1] << 8);
    return v;
}
std::vector<std::uint8_t> FileBytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Each kind as sox writes it, converted at load to 16 bits at the file's rate: what reaches the
// buffer is what sox itself decodes from the file (the first two channels of more).
TEST_F(TouchSoundTest, EveryCommonKindLoadsAsSoxDecodesIt) {
    struct Case {
        const char* what;
        const char* encoding;
        int channels, rate;
        int tolerance; // in 16-bit steps: sox rounds where the converter cuts
        bool blocks;   // ADPCM: the last block decodes whole, past the count sox keeps
    } cases[] = {
        {"24-bit PCM, extensible header", "-b 24", 2, 44100, 1, false},
        {"24-bit PCM, plain header", "-t wavpcm -b 24", 1, 48000, 1, false},
        {"32-bit PCM", "-b 32", 2, 22050, 1, false},
        {"32-bit float", "-e floating-point -b 32", 2, 22050, 2, false},
        {"64-bit float", "-e floating-point -b 64", 1, 96000, 2, false},
        {"IMA ADPCM, stereo", "-e ima-adpcm", 2, 22050, 0, true},
        {"IMA ADPCM, mono", "-e ima-adpcm", 1, 8000, 0, true},
        {"Microsoft ADPCM, stereo", "-e ms-adpcm", 2, 22050, 0, true},
        {"Microsoft ADPCM, mono", "-e ms-adpcm", 1, 11025, 0, true},
        {"A-law", "-e a-law", 1, 8000, 0, false},
        {"mu-law", "-e u-law", 2, 16000, 0, false},
        {"16-bit PCM, four channels (extensible)", "-b 16", 4, 22050, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::filesystem::path source = folder / "source.wav", kind = folder / "kind.wav",
                                    expected = folder / "expected.raw";
        // Three runs joined by &&, so the first failure stops the chain: make a 0.1 second 16-bit
        // source, encode it as the kind under test, then decode that file to raw little-endian
        // samples, the order As16 expects. -D turns off dither, whose random noise would spoil the
        // comparison. The two channels of a stereo source get different tones, so swapped ones
        // would show.
        const std::string make = "sox -D -n -r " + std::to_string(c.rate) + " -c " +
                                 std::to_string(c.channels) + " -b 16 '" + source.string() +
                                 "' synth 0.1 sine 440 sine 660 square 220 sine 1000" +
                                 " && sox -D '" + source.string() + "' " + c.encoding + " '" +
                                 kind.string() + "'" + " && sox -D '" + kind.string() +
                                 "' -t raw -e signed -b 16 -L '" + expected.string() + "'";
        // Without sox the test stops here; going on would compare against nothing, or against
        // files left by the case before.
        ASSERT_EQ(std::system(make.c_str()), 0) << make;
        host.loads = 0;
        host.events.clear();
        OpenSoundService();
        EXPECT_FALSE(LoadWave(kind.string()).has_value());
        ASSERT_EQ(host.loads, 1) << testing::PrintToString(host.events);
        EXPECT_EQ(host.format.channels, std::min(c.channels, 2));
        EXPECT_EQ(host.format.samplesPerSecond, c.rate);
        EXPECT_EQ(host.format.bitsPerSample, 16);
        const std::vector<std::int16_t> all = As16(FileBytes(expected));
        std::vector<std::int16_t> want;
        // The samples are interleaved, so i % channels is the channel: with four, indexes 0, 1, 4
        // and 5 stay while 2, 3, 6 and 7 go. For mono and stereo nothing is dropped.
        for (std::size_t i = 0; i < all.size(); ++i)
            if (static_cast<int>(i % static_cast<std::size_t>(c.channels)) < 2)
                want.push_back(all[i]);
        const std::vector<std::int16_t> got = As16(host.pcm);
        if (c.blocks) {
            EXPECT_GE(got.size(), want.size());
            EXPECT_LT(got.size(), want.size() + 2048);
        } else {
            EXPECT_EQ(got.size(), want.size());
        }
        int worst = 0;
        // Only the shared length is compared, so surplus ADPCM samples do not count. The 16-bit
        // values are promoted to int before the subtraction, which keeps a difference such as
        // 32767 - -32768 from overflowing.
        for (std::size_t i = 0; i < std::min(got.size(), want.size()); ++i)
            worst = std::max(worst, std::abs(got[i] - want[i]));
        EXPECT_LE(worst, c.tolerance);
        SoundRelease();
    }
}

// Headers made by hand: 16-bit PCM in the extensible header goes to the buffer as it is; rates
// no buffer takes are resampled to the nearer one it takes; what cannot be read is refused
// without a message, and the trace says why.
TEST_F(TouchSoundTest, ExtensibleHeadersRatesAndRefusals) {
    const std::string four = Samples({0, 1000, 2000, 3000});
    // The ADPCM case overwrites bytes 12 and 13 of the record, the block size, with 64, since
    // Format works out 0 for it. "abcde" is one byte short of a frame of 2 * 3 bytes.
    struct Case {
        const char* what;
        std::string file;
        std::string refusal; // empty: it loads
        PcmFormat format{};
        // 500 Hz becomes 1000 Hz by putting the mean between neighbours, 0, 500, 1000 and so on,
        // with the last 3000 repeated for lack of a follower; 384 kHz becomes 192 kHz, which
        // leaves 0 and 2000. The float 0x3F000000 is 0.5, and 0.5 * 32768 = 16384.
        std::vector<std::int16_t> samples{};
    } cases[] = {
        {"16-bit PCM, extensible header",
         Wave(Extensible(2, 22050, 16, 1), DataChunk(four)),
         "",
         {2, 22050, 16},
         {0, 1000, 2000, 3000}},
        {"float, extensible header",
         Wave(Extensible(1, 22050, 32, 3), DataChunk(Le32(0x3F000000))),
         "",
         {1, 22050, 16},
         {16384}},
        {"500 Hz: doubled by interpolation",
         Wave(Format(1, 1, 500, 16), DataChunk(four)),
         "",
         {1, 1000, 16},
         {0, 500, 1000, 1500, 2000, 2500, 3000, 3000}},
        {"384 kHz: halved",
         Wave(Format(1, 1, 384000, 16), DataChunk(four)),
         "",
         {1, 192000, 16},
         {0, 2000}},
        {"extensible naming another GUID", Wave(Extensible(2, 22050, 16, 1, 0x72), DataChunk(four)),
         "format:fffe"},
        {"extensible header cut short", Wave(Format(0xFFFE, 2, 22050, 16), DataChunk(four)),
         "format:fffe"},
        {"MPEG layer 3 in a WAVE", Wave(Format(0x55, 2, 44100, 0), DataChunk(four)), "format:0055"},
        {"12 bits of float", Wave(Format(3, 1, 22050, 12), DataChunk(four)), "header"},
        {"Microsoft ADPCM naming a coefficient pair it lacks",
         Wave(Format(2, 1, 22050, 4).replace(12, 2, Le16(64)), DataChunk(std::string(64, '\x7f'))),
         "empty"},
        {"no whole frame", Wave(Format(1, 2, 22050, 24), DataChunk("abcde")), "empty"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        host.loads = 0;
        host.events.clear();
        OpenSoundService();
        EXPECT_FALSE(LoadWave(Write("hand.wav", c.file)).has_value());
        EXPECT_EQ(TouchSound.TouchBuffer, c.refusal.empty());
        if (c.refusal.empty()) {
            EXPECT_EQ(host.format.channels, c.format.channels);
            EXPECT_EQ(host.format.samplesPerSecond, c.format.samplesPerSecond);
            EXPECT_EQ(host.format.bitsPerSample, c.format.bitsPerSample);
            EXPECT_EQ(As16(host.pcm), c.samples);
        } else {
            EXPECT_EQ(host.loads, 0);
            EXPECT_EQ(host.events, std::vector<std::string>{"sound=refused:" + c.refusal});
        }
        SoundRelease();
    }
}

TEST_F(TouchSoundTest, NoSoundServiceLoadsNothingAndSaysNothing) {
    host.open = false;
    OpenSoundService();
    // Plain text draws the not-a-RIFF message in MessagesAndFallBacks; with the service closed it
    // draws none.
    EXPECT_FALSE(LoadWave(Write("text.wav", "not a wave")).has_value());
    EXPECT_EQ(host.loads, 0);
    PlayTouchSound();
    EXPECT_TRUE(host.events.empty());
}

TEST_F(TouchSoundTest, ClickOnlyWhenAPlayStartsIt) {
    PlayTouchSound(); // nothing loaded
    OpenSoundService();
    const auto builtIn = BuiltInResource("wave", 118);
    ASSERT_FALSE(LoadWave(Write("c.wav", std::string(builtIn.begin(), builtIn.end()))));
    PlayTouchSound();
    host.playStarts = false;
    PlayTouchSound();
    // Of the three calls, the first leaves no event because no sound is loaded, the second plays
    // and traces the click, and the third asks the host, gets false and traces nothing.
    EXPECT_EQ(host.events, (std::vector<std::string>{"play", "sound=click", "play"}));
}

} // namespace
} // namespace vunt
