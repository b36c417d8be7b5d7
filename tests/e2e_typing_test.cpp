// The typewriter, its click and the model in headless runs, and broken text, sound and model
// files that fall back without stopping the show.
#include "backends/headless/Png.h"
#include "common/Trace.h"
#include "settings/Settings.h"
#include "support/Golden.h"
#include "support/HeadlessRun.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace vunt {
namespace {

// Settings for a quiet show of the typewriter and the model: no effects, no music, no clock.
Settings TypingSettings() {
    Settings settings = DefaultSettings();
    settings.OpeningCut = 1;
    settings.Auto_Word = settings.Polygon3D = settings.PlaySound = 1;
    settings.PlayBackMusic = 0;
    settings.TypeSpeed = 1;
    settings.SpinSpeedXY = 3;
    settings.SpinSpeedYZ = 2;
    settings.SpinSpeedZX = 1;
    settings.DateView = 0;
    settings.MissType = 0;
    // Each of the sixteen effect settings is set to 0 through a pointer to its byte, so an effect
    // left out of this list keeps whatever DefaultSettings gives it and could draw into the golden
    // pictures.
    for (std::uint8_t* p :
         {&settings.SpreadA1, &settings.SpreadA2, &settings.SpreadA3, &settings.SpreadA4,
          &settings.ROGO1, &settings.ROGO2, &settings.Partition, &settings.Partition2,
          &settings.TPartition, &settings.TPartition2, &settings.SubWindow, &settings.expansion,
          &settings.expansion2, &settings.GURUGURU, &settings.WindowRotation, &settings.MOTYAP})
        *p = 0;
    return settings;
}

TEST_F(HeadlessRun, TypingWithTheClickAndTheSpinningModel) {
    Settings settings = TypingSettings();
    settings.TEXT = "story.txt";
    fs::create_directories(home);
    WriteSettings(home, settings);
    WriteText(home / "story.txt", "Vunt types: a b  c\r\nThe model spins.\r\n");
    // The fixed seed keeps the two dumped pictures repeatable. All later checks read this run's
    // trace or its pictures, so a non-zero result ends the test here.
    ASSERT_EQ(Run("--frames 400 --seed 5 --dump " + (root / "frames").string() +
                  " --dump-frames 300,400"),
              0);
    // One channel of 16 bits takes 2 bytes a sample, so the 3924 bytes loaded are the 1962 samples
    // that the timing below counts with.
    EXPECT_NE(LineWith("sound=load:1x16@22050:3924"), nullptr);
    // A play starts the click only when the last one (1962 samples at 22050 a second) is over.
    int plays = 0, clicks = 0;
    // Time of the last click in milliseconds. The sound lasts 1962 * 1000 / 22050 = 88.98 ms, so a
    // play 88 ms after it must stay silent and one 89 ms after it must click.
    std::uint32_t started = 0;
    // False until the first click, so the first play counts as over whatever its time is.
    bool sounding = false;
    for (const TraceLine& line : lines) {
        // A trace line can hold several events parted by blanks, so they are taken one at a time.
        std::istringstream events(line.events);
        std::string event;
        while (events >> event) {
            if (event == "sound=play") {
                ++plays;
                const bool over = !sounding || (line.t - started) * 22050 >= 1962 * 1000;
                const bool clicked = line.events.find("sound=click") != std::string::npos;
                EXPECT_EQ(clicked, over) << "frame " << line.frame;
                // Only a play that clicks moves the start time. A silent one leaves it alone,
                // because the sound still running began at the earlier click.
                if (over) {
                    started = line.t;
                    sounding = true;
                    ++clicks;
                }
            }
        }
    }
    EXPECT_GT(plays, 100);
    EXPECT_GT(clicks, 20);
    // Fewer clicks than plays proves that some plays did fall inside a running sound, so both
    // outcomes of the check above were met.
    EXPECT_LT(clicks, plays);
    for (const char* frame : {"frame-000300", "frame-000400"}) {
        int width = 0, height = 0;
        std::vector<std::uint8_t> rgb;
        ASSERT_TRUE(ReadPng((root / "frames" / (std::string(frame) + ".png")).string(), width,
                            height, rgb));
        ExpectMatchesGolden(width, height, rgb, std::string("e2e_typing_") + frame);
    }
}

TEST_F(HeadlessRun, BrokenTextSoundAndModelFilesFallBack) {
    const std::string riff = "RIFF";
    // Four bytes, lowest first, as RIFF stores its numbers: 16 becomes 10 00 00 00 in hex. The
    // braces build a string of exactly four characters, zeros included.
    auto le32 = [](std::uint32_t v) {
        return std::string{static_cast<char>(v), static_cast<char>(v >> 8),
                           static_cast<char>(v >> 16), static_cast<char>(v >> 24)};
    };
    // A chunk of 8 header bytes and 16 of content, which is the 24 in the RIFF sizes below. It
    // describes PCM, one channel, 22050 samples and 44100 bytes a second, 2 bytes a sample, 16
    // bits. The explicit lengths keep the zero bytes that would otherwise end the literals.
    const std::string fmt = "fmt " + le32(16) + std::string("\x01\x00\x01\x00", 4) + le32(22050) +
                            le32(44100) + std::string("\x02\x00\x10\x00", 4);
    const struct {
        const char* what;
        std::string text, wave, model;
        const char* message; // the touch sound's message, or none
    } cases[] = {
        {"binary text, plain-text sound, short model", std::string("\x00\xff\x80\x7f\n\x01", 6),
         "hello", "3 1 2 3", "WAVE形式のRIFFファイルではなかとです！"},
        {"empty text, a 4 GiB sound in 40 bytes of zeros, a word in the model", "",
         riff + le32(0xFFFFFFF0) + "WAVE" + std::string(28, '\0'), "2 1 1 1 x",
         "fmtのチャンクはなかとです！"},
        {"long lines, no fmt, bad edges", std::string(500, 'z'),
         riff + le32(12) + "WAVEdata" + le32(0), "2 0 0 0 9 9 9 3 0 7 -1 1 1 0",
         "fmtのチャンクはなかとです！"},
        {"lines ended by CR, data past the file holding nothing, a model of 40 vertices without "
         "them",
         "a\rb\rc", riff + le32(4 + 24 + 8) + "WAVE" + fmt + "data" + le32(100), "40", nullptr},
        {"a wave without data chunk", "x", riff + le32(4 + 24) + "WAVE" + fmt, "-5 1 2",
         "dataのチャンクはなかとです！"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Every case starts from an empty home, so nothing written by the case before can stand in
        // for a file that fails to load.
        fs::remove_all(home);
        fs::create_directories(home);
        Settings settings = TypingSettings();
        settings.TEXT = "t.txt";
        settings.TouchSound = "s.wav";
        settings.PolygonFile = "m.txt";
        WriteSettings(home, settings);
        WriteText(home / "t.txt", c.text);
        WriteText(home / "s.wav", c.wave);
        WriteText(home / "m.txt", c.model);
        ASSERT_EQ(Run("--frames 300"), 0);
        if (c.message != nullptr) {
            const std::string message = "message=" + MessageBoxTraceValue(c.message, "DirectSound");
            EXPECT_NE(LineWith(message), nullptr);
        } else {
            // A null message means that the wave is accepted quietly, so no frame at all may
            // report one.
            for (const TraceLine& line : lines)
                EXPECT_EQ(line.events.find("message="), std::string::npos) << line.frame;
        }
        EXPECT_EQ(LineWith("sound=click"), nullptr);
        // Bad files must not shift the show: the fade still starts on frame 2, and a run of 300
        // frames still ends its trace at 301.
        EXPECT_EQ(FirstFrameOf("FadeIn"), 2);
        EXPECT_EQ(lines.back().frame, 301);
    }
}

} // namespace
} // namespace vunt
