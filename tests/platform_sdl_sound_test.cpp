// Real sound from the desktop backend: SDL's disk audio driver records what the music renders,
// and the recording must not be silence.
#include "backends/sdl/Audio.h"
#include "backends/sdl/SdlPlatform.h"
#include "resources/BuiltIn.h"
#include "support/TestFolder.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sys/wait.h>
#include <unistd.h>

namespace vunt {
namespace {

namespace fs = std::filesystem;

// The loudness of a recording of 16-bit stereo samples: the share of samples above a whisper.
struct Loudness {
    std::size_t samples = 0, audible = 0;
    int peak = 0;
};

Loudness Measure(const fs::path& raw) {
    std::ifstream in(raw, std::ios::binary);
    const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    Loudness l;
    for (std::size_t i = 0; i + 1 < bytes.size(); i += 2) {
        const auto s = static_cast<std::int16_t>(static_cast<unsigned char>(bytes[i]) |
                                                 static_cast<unsigned char>(bytes[i + 1]) << 8);
        const int level = std::abs(static_cast<int>(s));
        ++l.samples;
        if (level > 300) ++l.audible;
        if (level > l.peak) l.peak = level;
    }
    return l;
}

class DiskRecording : public testing::Test {
  protected:
    void SetUp() override {
        folder = FreshTestFolder("vunt-disk-audio");
        setenv("SDL_AUDIODRIVER", "disk", 1);
        setenv("SDL_DISKAUDIOFILE", (folder / "out.raw").c_str(), 1);
        unsetenv("SDL_DISKAUDIODELAY");
    }
    // Plays path for about two seconds and measures what the device was given.
    Loudness Record(const fs::path& path) {
        SdlPlatform platform;
        if (!platform.SoundOpen()) return {};
        EXPECT_TRUE(platform.MusicOpen(path.string()));
        EXPECT_TRUE(platform.MusicPlay());
        SDL_Delay(2000);
        platform.MusicStop();
        platform.MusicClose();
        platform.SoundClose();
        return Measure(folder / "out.raw");
    }
    void ExpectSound(const Loudness& l) {
        std::printf("recorded %zu samples, peak %d, %zu above 300\n", l.samples, l.peak, l.audible);
        EXPECT_GT(l.samples, 22050u * 2u) << "at least a second was recorded (22050 Hz stereo)";
        EXPECT_GT(l.peak, 2000);
        EXPECT_GT(l.audible * 20, l.samples) << "more than a twentieth of it is audible";
    }
    fs::path folder;
};

TEST_F(DiskRecording, TheBuiltInTuneIsNotSilence) {
    if (MidiSoundFont().empty()) GTEST_SKIP() << "no General MIDI soundfont installed";
    const auto tune = BuiltInResource("sound", 115);
    std::ofstream(folder / "tune.mid", std::ios::binary)
        .write(reinterpret_cast<const char*>(tune.data()),
               static_cast<std::streamsize>(tune.size()));
    ExpectSound(Record(folder / "tune.mid"));
}

TEST_F(DiskRecording, AnOggFileIsNotSilence) {
    if (std::system("command -v sox >/dev/null && command -v oggenc >/dev/null") != 0)
        GTEST_SKIP() << "sox and oggenc (vorbis-tools) are needed to make the file";
    const std::string make = "sox -n -r 44100 -c 2 -b 16 -e signed-integer " +
                             (folder / "tone.wav").string() +
                             " synth 3 sine 440 vol 0.5 && oggenc -Q -o " +
                             (folder / "tone.ogg").string() + " " + (folder / "tone.wav").string();
    ASSERT_EQ(std::system(make.c_str()), 0);
    ExpectSound(Record(folder / "tone.ogg"));
}

// The kernel log, once drained, is a regular file whose read waits: the music library must not
// wait on it. The open runs in a child that an alarm ends if it waits.
TEST_F(DiskRecording, MusicWhoseReadWaitsIsNotPlayable) {
    const int log = open("/proc/kmsg", O_RDONLY | O_NONBLOCK);
    if (log < 0) GTEST_SKIP() << "/proc/kmsg cannot be read here (it takes root)";
    char buffer[4096];
    while (read(log, buffer, sizeof buffer) > 0 || errno == EINTR) {
    }
    close(log);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        alarm(30);
        SdlPlatform platform;
        if (!platform.SoundOpen()) _exit(3);
        const bool opened = platform.MusicOpen("/proc/kmsg");
        platform.SoundClose();
        _exit(opened ? 1 : 0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status)) << "the music open waited until the alarm ended it";
    if (WEXITSTATUS(status) == 3) GTEST_SKIP() << "no sound device, not even SDL's disk driver";
    EXPECT_EQ(WEXITSTATUS(status), 0) << "the kernel log was taken as music";
}

} // namespace
} // namespace vunt
