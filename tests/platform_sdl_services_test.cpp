// The desktop backend's clock, monitor power request, program folder, lock, sound and music.
#include "backends/headless/HeadlessPlatform.h"
#include "backends/posix/PosixPlatform.h"
#include "backends/sdl/Clock.h"
#include "backends/sdl/DesktopMain.h"
#include "backends/sdl/SdlPlatform.h"
#include "backends/sdl/X11Desktop.h"
#include "support/TestFolder.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace vunt {
namespace {

// The comparison asks only for a different value, not a larger one, so the round in which the
// 32-bit millisecond count wraps to zero passes too. Twenty rounds show that each wait crosses at
// least one tick of MonotonicMs.
TEST(SdlClock, WaitNextTickMovesTheClockOn) {
    for (int i = 0; i < 20; ++i) {
        const std::uint32_t before = MonotonicMs();
        WaitNextTick();
        EXPECT_NE(MonotonicMs(), before);
    }
}

// Stands in for the display's power control. The three actions add their names to one string, each
// with a trailing space, so a single comparison checks which calls were made, how often and in
// which order.
class FakePower : public MonitorPower {
  public:
    bool capable = true, enabled = true;
    std::string calls;
    bool Capable() override { return capable; }
    bool Enabled() override { return enabled; }
    void Enable() override { calls += "enable "; }
    void Disable() override { calls += "disable "; }
    void ForceStandby() override { calls += "standby "; }
};

// VUNT_SEED, read where the Windows desktop reads it too: a number is the seed, else the clock.
TEST(SdlClock, VuntSeedNamesTheSeedWhenItIsANumber) {
    SdlPlatform platform;
    // 4000000000 is above the largest signed 32-bit value, 2147483647, so the seed has to be read
    // as unsigned. Leading digits are enough ("7 and more" gives 7), while a leading letter, a
    // minus sign and an empty value all fall back to the clock.
    const struct {
        const char* value; // nullptr: unset
        bool named;
        std::uint32_t seed;
    } cases[] = {{"4000000000", true, 4000000000u},
                 {"7 and more", true, 7},
                 {"x1", false, 0},
                 {"", false, 0},
                 {"-3", false, 0},
                 {nullptr, false, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value != nullptr ? c.value : "unset");
        if (c.value != nullptr)
            setenv("VUNT_SEED", c.value, 1);
        else
            unsetenv("VUNT_SEED");
        // The clock is read before the seed, so the unsigned difference below is small. In the
        // other order a seed one millisecond older would give 4294967295. A wrap between the two
        // reads does no harm: clock 4294967290 and seed 4 differ by 10.
        const std::uint32_t clock = platform.ClockMs();
        const std::uint32_t seed = platform.RandomSeedValue();
        if (c.named)
            EXPECT_EQ(seed, c.seed);
        else
            EXPECT_LT(seed - clock, 1000u);
    }
    unsetenv("VUNT_SEED");
}

TEST(SdlMonitorPower, StandbyOnlyWhereTheDisplayOffersIt) {
    struct Case {
        bool capable, enabled;
        const char* calls;
        bool restore;
    };
    // RequestStandby returns true only where it had to switch power management on itself, which
    // tells the caller to restore it later. Enabling comes before standby, and a display that is
    // not capable gets no call at all.
    const Case cases[] = {
        {true, true, "standby ", false},
        {true, false, "enable standby ", true},
        {false, true, "", false},
    };
    for (const Case& c : cases) {
        FakePower power;
        power.capable = c.capable;
        power.enabled = c.enabled;
        EXPECT_EQ(RequestStandby(power), c.restore);
        EXPECT_EQ(power.calls, c.calls);
    }
}

TEST(SdlMonitorPower, WithoutAnXDisplayNothingHappens) {
    const char* saved = std::getenv("DISPLAY");
    // The text is copied because changing the environment may invalidate the pointer from getenv.
    // After that, saved serves only to tell whether the variable was set, so that an unset one is
    // not put back as an empty one.
    const std::string keep = saved ? saved : "";
    unsetenv("DISPLAY");
    X11MonitorPower power;
    EXPECT_FALSE(power.Capable());
    EXPECT_FALSE(RequestStandby(power));
    DesktopImage image;
    EXPECT_FALSE(ReadRootWindow(0, 0, 320, 240, image));
    if (saved) setenv("DISPLAY", keep.c_str(), 1);
}

TEST(SdlMessageBox, WithoutADisplayTheTextGoesToStandardError) {
    const char* saved = std::getenv("DISPLAY");
    const std::string keep = saved ? saved : "";
    // A Wayland session would count as a display as well, so removing only DISPLAY would not be
    // enough.
    unsetenv("WAYLAND_DISPLAY");
    const char* displays[] = {nullptr, ":9999"}; // none named, and one where no server listens
    for (const char* display : displays) {
        if (display != nullptr) {
            setenv("DISPLAY", display, 1);
        } else {
            unsetenv("DISPLAY");
        }
        SdlPlatform platform;
        platform.boxProgram = VUNT_BINARY_DIR "/vunt-screensaver";
        testing::internal::CaptureStderr();
        // The text is the first argument and the title the second, but the line on standard error
        // puts the title first. The capture encloses just this call, and the whole output has to
        // match, final newline included.
        platform.DesktopMessageBox("ShutDownFailer CheckYourSystem", "Error!!");
        EXPECT_EQ(testing::internal::GetCapturedStderr(),
                  "Error!!: ShutDownFailer CheckYourSystem\n")
            << (display ? display : "no display");
    }
    if (saved) setenv("DISPLAY", keep.c_str(), 1);
}

TEST(SdlProgramFolder, HomeAndEffectOptionsAreTakenOutOfTheCommandLine) {
    const char* args[] = {"vunt-screensaver", "/s",   "--effect", "ROGO1", "--home",
                          "/tmp/h",           "1234", "--effect", "MOTYAP"};
    // The array has no closing null pointer, unlike a real argv, so the count of 9 must bound the
    // parsing. The program name is dropped, each option takes its value with it, and the rest is
    // joined by one space. A repeated --effect adds to the list in order.
    const DesktopOptions options = ParseDesktopArguments(9, const_cast<char**>(args));
    EXPECT_EQ(options.commandLine, "/s 1234");
    EXPECT_EQ(options.home, "/tmp/h");
    EXPECT_EQ(options.effects, (std::vector<std::string>{"ROGO1", "MOTYAP"}));
}

TEST(PosixInstanceLock, SecondHolderIsRefusedUntilRelease) {
    const auto dir = FreshTestFolder("vunt-lock");
    // Both holders live in one process, so the lock has to tell them apart there. A record lock
    // from fcntl belongs to the whole process and would let the second one in.
    HeadlessPlatform first, second;
    first.programFolder = second.programFolder = dir.string();
    EXPECT_TRUE(first.AcquireInstanceLock());
    EXPECT_FALSE(second.AcquireInstanceLock());
    first.ReleaseInstanceLock();
    EXPECT_TRUE(second.AcquireInstanceLock());
    second.ReleaseInstanceLock();
    // Releasing gives up the lock but leaves its file in the folder.
    EXPECT_TRUE(std::filesystem::exists(dir / "VuntScreenSaver.lock"));
}

// A 16-bit mono WAVE file of silence lasting ms milliseconds at 22050 Hz.
std::string WriteSilentWave(const std::string& name, int ms) {
    const std::string path = (FreshTestFolder("vunt-" + name) / name).string();
    // Multiplying before dividing keeps lengths below a second: 5000 ms gives 220500 bytes. The
    // product fits 32 bits up to 97391 ms.
    const std::uint32_t bytes = 22050u * 2u * static_cast<std::uint32_t>(ms) / 1000u;
    std::ofstream f(path, std::ios::binary);
    // Numbers are written in the byte order of the host, which must be little-endian to match the
    // WAVE format.
    auto u32 = [&](std::uint32_t v) { f.write(reinterpret_cast<const char*>(&v), 4); };
    auto u16 = [&](std::uint16_t v) { f.write(reinterpret_cast<const char*>(&v), 2); };
    f << "RIFF";
    // The RIFF size counts what follows it: 4 for "WAVE", 8 + 16 for the format chunk and 8 for
    // the data chunk's header make 36, plus the samples.
    u32(36 + bytes);
    f << "WAVEfmt ";
    u32(16);
    u16(1);
    u16(1);
    u32(22050);
    u32(44100);
    u16(2);
    u16(16);
    f << "data";
    u32(bytes);
    f << std::string(bytes, '\0');
    return path;
}

class SdlAudio : public ::testing::Test {
  protected:
    void SetUp() override {
        // SDL picks its driver when audio is opened, so the variable must be set before SoundOpen.
        // A skip here also keeps the test body from running.
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        if (!platform.SoundOpen()) GTEST_SKIP() << "no SDL audio, not even the dummy driver";
    }
    // Polls until a MusicEnd arrives (true) or about five seconds have passed (false).
    bool AwaitMusicEnd() {
        // Messages of other types are taken off the queue and dropped. The search returns at the
        // first MusicEnd, leaving later messages queued.
        for (int i = 0; i < 500; ++i) {
            Message m{};
            while (platform.PollMessage(m))
                if (m.type == MessageType::MusicEnd) return true;
            SDL_Delay(10);
        }
        return false;
    }
    SdlPlatform platform;
};

TEST_F(SdlAudio, SoundBufferTakesPcmItCanPlay) {
    // As 16-bit mono at 22050 Hz these bytes are 1962 samples, about 89 ms, long enough for the
    // second play to find the first still sounding.
    const std::vector<std::uint8_t> click(3924, 0x10);
    EXPECT_TRUE(platform.SoundLoad({1, 22050, 16}, click));
    EXPECT_TRUE(platform.SoundPlay());
    EXPECT_FALSE(platform.SoundPlay()) << "a play while the sound still sounds does nothing";
    EXPECT_TRUE(platform.SoundLoad({2, 44100, 8}, click));
    EXPECT_TRUE(platform.SoundPlay()) << "a new sound starts from silence";
    EXPECT_FALSE(platform.SoundLoad({1, 22050, 24}, click));
    EXPECT_FALSE(platform.SoundLoad({1, 22050, 16}, {}));
    // The result is left unchecked: after two refused loads the call need only return.
    platform.SoundPlay();
    platform.SoundClose();
}

TEST_F(SdlAudio, MusicReportsItsEndAndItsStop) {
    EXPECT_FALSE(platform.MusicOpen("/nonexistent/music.mid"));
    EXPECT_FALSE(platform.MusicPlay());
    const std::string shortWave = WriteSilentWave("vunt-short.wav", 50);
    // The second pass opens the music again without a MusicClose in between, and its end must be
    // reported afresh.
    for (int pass = 0; pass < 2; ++pass) {
        ASSERT_TRUE(platform.MusicOpen(shortWave));
        ASSERT_TRUE(platform.MusicPlay());
        EXPECT_TRUE(AwaitMusicEnd()) << "pass " << pass;
    }
    // The wave lasts five seconds so that it is still playing when MusicStop comes. A stop must
    // report MusicEnd just as running out does.
    ASSERT_TRUE(platform.MusicOpen(WriteSilentWave("vunt-long.wav", 5000)));
    ASSERT_TRUE(platform.MusicPlay());
    platform.MusicPause();
    platform.MusicResume();
    platform.MusicStop();
    EXPECT_TRUE(AwaitMusicEnd());
    platform.MusicClose();
    platform.SoundClose();
}

// A standard MIDI file of one short, silent note.
std::string WriteOneNoteMidi() {
    const std::string path = (FreshTestFolder("vunt-midi") / "note.mid").string();
    const unsigned char bytes[] = {'M', 'T', 'h', 'd',  0,   0,   0, 6,    0,    0,  0, 1,
                                   0,   96,  'M', 'T',  'r', 'k', 0, 0,    0,    12, 0, 0x90,
                                   60,  1,   10,  0x80, 60,  0,   0, 0xFF, 0x2F, 0};
    // The temporary stream is destroyed at the end of this statement, which flushes and closes the
    // file before the path is handed out.
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes), sizeof bytes);
    return path;
}

TEST_F(SdlAudio, MidiPlaysThroughTheGeneralMidiSoundFont) {
    if (MidiSoundFont().empty()) GTEST_SKIP() << "no General MIDI soundfont installed";
    const std::string midi = WriteOneNoteMidi();
    ASSERT_TRUE(platform.MusicOpen(midi));
    ASSERT_TRUE(platform.MusicPlay());
    EXPECT_TRUE(AwaitMusicEnd());
    platform.MusicClose();
    ASSERT_TRUE(platform.MusicOpen(midi));
    ASSERT_TRUE(platform.MusicPlay());
    EXPECT_TRUE(AwaitMusicEnd()) << "the reopened music plays from its start again";
    platform.MusicClose();
}

// The handlers must be in place before the first raise, or SIGTERM would end the test program. The
// signal arrives before the platform exists, so the request has to be kept outside the object.
// Once it has been delivered, a further signal adds no second message.
TEST(SdlSignals, TerminationBecomesOneTerminateMessage) {
    InstallTerminationHandlers();
    std::raise(SIGTERM);
    SdlPlatform platform;
    Message m{};
    ASSERT_TRUE(platform.PollMessage(m));
    EXPECT_EQ(m.type, MessageType::Terminate);
    std::raise(SIGINT);
    EXPECT_FALSE(platform.PollMessage(m));
}

} // namespace
} // namespace vunt
