// The touch sound: LoadWave's messages and fall-backs, what reaches the sound buffer, the click.
#include "platform/NullPlatform.h"
#include "resources/BuiltIn.h"
#include "sound/Sound.h"
#include "sound/TouchSound.h"
#include "support/TestFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <string>
#include <vector>

namespace vunt {
namespace {

// Stands in for the sound device and records what reaches it. SoundLoad keeps only the format and
// the byte count of the latest load, and it counts loads without adding an event, so `events`
// holds just play attempts and trace lines in the order they came.
class SoundHost : public NullPlatform {
  public:
    bool open = true;
    bool playStarts = true;
    int loads = 0;
    PcmFormat format;
    std::size_t bytes = 0;
    std::vector<std::string> events;
    bool SoundOpen() override { return open; }
    bool SoundLoad(const PcmFormat& f, const std::vector<std::uint8_t>& data) override {
        ++loads;
        format = f;
        bytes = data.size();
        return true;
    }
    bool SoundPlay() override {
        // Recorded before the result is given, so a play that fails to start still leaves "play"
        // in the list.
        events.push_back("play");
        return playStarts;
    }
    void Trace(const std::string& key, const std::string& value) override {
        events.push_back(key + "=" + value);
    }
};

class TouchSoundTest : public ::testing::Test {
  protected:
    // The sound state is global and outlives a test, so it is reset on both sides of each one. The
    // host is a member of the fixture, so TearDown has to take its pointer back before the fixture
    // is destroyed.
    void SetUp() override {
        ResetTouchSound();
        ResetSound();
        SetHost(&host);
        folder = FreshTestFolder("touch");
    }
    void TearDown() override {
        SetHost(nullptr);
        ResetTouchSound();
        ResetSound();
    }
    // The temporary stream is closed at the end of its statement, so the bytes are on disk before
    // the path is returned. Binary mode keeps line ends and NULs as given.
    std::string Write(const std::string& name, const std::string& bytes) {
        std::ofstream(folder / name, std::ios::binary) << bytes;
        return (folder / name).string();
    }
    SoundHost host;
    std::filesystem::path folder;
};

// Lowest byte first: 16 becomes 10 00 00 00. The braces build the string from four chars, so zero
// bytes stay in it.
std::string Le32(std::uint32_t v) {
    return {static_cast<char>(v), static_cast<char>(v >> 8), static_cast<char>(v >> 16),
            static_cast<char>(v >> 24)};
}
// The RIFF size counts what follows it, not the 8 bytes of "RIFF" and the size itself. With a
// 16-byte format and a 12-byte data chunk it is 8 + 4 + 16 + 12 = 40.
std::string Wave(const std::string& fmtBody, const std::string& tail) {
    const std::string body =
        "WAVEfmt " + Le32(static_cast<std::uint32_t>(fmtBody.size())) + fmtBody + tail;
    return "RIFF" + Le32(static_cast<std::uint32_t>(body.size())) + body;
}
// Builds the 16-byte format body. Channels, align and bits get one byte and a zero above it, so
// each must stay below 256. For 2 channels of 16 bits at 44100, align is 4 and the byte rate
// 176400.
std::string Format(int tag, int channels, int rate, int bits) {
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
    // Rows that load nothing leave the format fields at zero, as these are compared only when
    // `loaded` is set. The files are all written while the table is built, before the first load,
    // so each row needs its own file name.
    struct Case {
        const char* what;
        std::string path;
        SoundMessage message;
        bool loaded;
        int channels = 0, rate = 0, bits = 0;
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
        {"not PCM: silent, no message", Write("adpcm.wav", Wave(Format(2, 1, 22050, 4), data4)),
         none, false},
        {"24 bits: silent, no message", Write("s24.wav", Wave(Format(1, 1, 22050, 24), data4)),
         none, false},
        {"empty data: silent, no message",
         Write("empty.wav", Wave(Format(1, 1, 22050, 16), std::string("data") + Le32(0))), none,
         false},
    };
    for (const Case& c : cases) {
        // One host serves all rows, so the count starts again for each; a row that loads nothing
        // must not reach SoundLoad at all.
        host.loads = 0;
        OpenSoundService();
        const std::optional<SoundMessage> message = LoadWave(c.path);
        // A missing message is compared as an empty one, which lets silent rows simply name
        // `none`.
        EXPECT_EQ(message.value_or(none), c.message) << c.what;
        EXPECT_EQ(TouchSound.TouchBuffer, c.loaded) << c.what;
        EXPECT_EQ(host.loads, c.loaded ? 1 : 0) << c.what;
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
    // One size below the 64 MiB limit and one above it.
    for (const std::uint32_t data : {(33u << 20), (65u << 20)}) {
        SCOPED_TRACE(data);
        OpenSoundService();
        const std::string path =
            Write("long.wav",
                  Wave(Format(1, 2, 44100, 16), "data" + Le32(data) + std::string(data, 'x')));
        // RIFF and its size, "WAVE", the fmt chunk's head, its 16-byte body and the data chunk's
        // head: 44 bytes. They count towards the limit, so 33 MiB arrives whole as 34,603,008
        // bytes, while 65 MiB is cut to 67,108,864 - 44 = 67,108,820.
        const std::size_t header = 8 + 4 + 8 + 16 + 8;
        EXPECT_FALSE(LoadWave(path).has_value());
        EXPECT_TRUE(TouchSound.TouchBuffer);
        EXPECT_EQ(host.bytes, std::min<std::size_t>(data, (64u << 20) - header));
        SoundRelease();
        std::filesystem::remove(path);
    }
}

TEST_F(TouchSoundTest, NoSoundServiceLoadsNothingAndSaysNothing) {
    host.open = false;
    OpenSoundService();
    // With the service open, plain text brings the not-a-RIFF message, as in the table above; here
    // even that stays away.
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
    // The first call, with nothing loaded, leaves no event. The second plays and then traces the
    // click; the third tries to play, fails to start and so traces none.
    EXPECT_EQ(host.events, (std::vector<std::string>{"play", "sound=click", "play"}));
}

} // namespace
} // namespace vunt
