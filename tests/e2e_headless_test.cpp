// The binary in headless mode: phase lengths in the trace, the files of a fresh program folder,
// the exits, the password prompt, the countdown, bad settings files and bad options, the
// typewriter with its click and the model, and broken text, sound and model files.
#include "backends/headless/Png.h"
#include "settings/Settings.h"
#include "support/Golden.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace vunt {
namespace {

namespace fs = std::filesystem;

std::string ReadText(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteText(const fs::path& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

void WriteSettings(const fs::path& home, const Settings& settings) {
    const std::vector<std::uint8_t> bytes = EncodeSettings(settings);
    WriteText(home / "VuntScreenSaver.ini", std::string(bytes.begin(), bytes.end()));
}

struct TraceLine {
    int frame = 0;
    std::uint32_t t = 0;
    std::string phase;
    std::string events; // the rest of the line
};

class HeadlessRun : public ::testing::Test {
  protected:
    void SetUp() override {
        root = fs::temp_directory_path() /
               ("vunt-e2e-" + std::to_string(getpid()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(root);
        home = root / "home";
        fs::create_directories(root / "run");
        setenv("XDG_RUNTIME_DIR", (root / "run").c_str(), 1);
    }
    void TearDown() override {
        if (!HasFailure()) fs::remove_all(root);
    }

    // Runs the binary with the arguments and an input script; returns its exit code.
    int Run(const std::string& arguments, const std::string& script = "") {
        WriteText(root / "input.txt", script);
        const std::string command = std::string(VUNT_BINARY_DIR) + "/vunt-screensaver --headless " +
                                    "--home " + home.string() + " --input " +
                                    (root / "input.txt").string() + " --trace " +
                                    (root / "trace.txt").string() + " " + arguments + " 2>" +
                                    (root / "stderr.txt").string();
        const int status = std::system(command.c_str());
        Lines();
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    void Lines() {
        lines.clear();
        std::istringstream in(ReadText(root / "trace.txt"));
        std::string text;
        while (std::getline(in, text)) {
            TraceLine line;
            std::istringstream words(text);
            std::string frame, t, phase;
            words >> frame >> t >> phase;
            line.frame = std::atoi(frame.c_str() + 6);
            line.t = static_cast<std::uint32_t>(std::strtoul(t.c_str() + 2, nullptr, 10));
            line.phase = phase.substr(6);
            std::getline(words, line.events);
            lines.push_back(line);
        }
    }

    // Frames run in each phase: every line but frame 0 and the last one, which holds the events
    // of the messages that ended the run.
    std::map<std::string, int> PhaseFrames() const {
        std::map<std::string, int> counts;
        for (std::size_t i = 1; i + 1 < lines.size(); ++i) ++counts[lines[i].phase];
        return counts;
    }

    // The first frame of a phase; 0 when it never ran.
    int FirstFrameOf(const std::string& phase) const {
        for (const TraceLine& line : lines) {
            if (line.frame > 0 && line.phase == phase) return line.frame;
        }
        return 0;
    }

    const TraceLine* LineWith(const std::string& event) const {
        for (const TraceLine& line : lines) {
            if ((" " + line.events + " ").find(" " + event + " ") != std::string::npos)
                return &line;
        }
        return nullptr;
    }

    std::string Marker() const { return ReadText(home / "xcheck.ch"); }

    fs::path root, home;
    std::vector<TraceLine> lines;
};

TEST_F(HeadlessRun, FreshHomeGivesPhaseLengthsRecordAssetsAndCleanMarker) {
    ASSERT_EQ(Run("--frames 700", "600 key A\n"), 0);
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines[0].frame, 0);
    EXPECT_NE(LineWith("marker=A"), nullptr);
    EXPECT_NE(
        lines[0].events.find("message=\"PleaseSetteingFirst\" caption=\"PleaseSetteingFirst\""),
        std::string::npos);
    EXPECT_EQ(FirstFrameOf("FadeIn"), 257);
    EXPECT_EQ(FirstFrameOf("Running"), 512);
    EXPECT_EQ(FirstFrameOf("Closing"), 600);
    const TraceLine* clean = LineWith("marker=B");
    ASSERT_NE(clean, nullptr);
    EXPECT_EQ(clean->frame, 634);
    EXPECT_EQ(lines.back().frame, 635); // the messages before frame 635 end the run
    const std::map<std::string, int> counts = PhaseFrames();
    EXPECT_EQ(counts.at("Opening"), 256);
    EXPECT_EQ(counts.at("FadeIn"), 255);
    EXPECT_EQ(counts.at("Running"), 88);
    EXPECT_EQ(counts.at("Closing"), 35);

    const std::span<const std::uint8_t> record = DefaultSettingsRecord();
    EXPECT_EQ(ReadText(home / "VuntScreenSaver.ini"), std::string(record.begin(), record.end()));
    EXPECT_EQ(fs::file_size(home / "VuntScr.doc"), 9473u);
    EXPECT_EQ(fs::file_size(home / "VuntScreenSaver.wav"), 3982u);
    EXPECT_EQ(fs::file_size(home / "VuntScreenSaver.mid"), 919u);
    EXPECT_EQ(Marker(), std::string("B\x01"
                                    "0"));

    // A second run finds everything in place: no message, the files untouched.
    const auto written = fs::last_write_time(home / "VuntScr.doc");
    ASSERT_EQ(Run("--frames 20"), 0);
    EXPECT_EQ(lines[0].events.find("message="), std::string::npos);
    EXPECT_EQ(fs::last_write_time(home / "VuntScr.doc"), written);
    EXPECT_EQ(Marker(), std::string("A\x01"
                                    "0")); // ended from outside: still running
}

TEST_F(HeadlessRun, ExitsByKeyClickAndEnoughMoves) {
    const struct {
        const char* script;
        int closingFrom; // 0: the run goes on to its frame limit
    } cases[] = {
        {"300 key Space\n", 300}, {"300 click\n", 300},   {"300 rclick\n", 300},
        {"300 move 50\n", 0},     {"300 move 51\n", 300}, {"300 move 50\n310 move\n", 310},
        {"20 click\n", 20},       {"300 keyup X\n", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.script);
        fs::remove_all(home);
        ASSERT_EQ(Run("--frames 400", c.script), 0);
        EXPECT_EQ(FirstFrameOf("Closing"), c.closingFrom);
        EXPECT_EQ(Marker()[0], c.closingFrom != 0 ? 'B' : 'A');
    }
}

TEST_F(HeadlessRun, PasswordAcceptedRejectedAndTimedOut) {
    Settings settings = DefaultSettings();
    settings.Password = "Secret";
    settings.PassTime = 3000;
    settings.OpeningCut = 1;
    const struct {
        const char* script;
        const char* outcome;
        int closingFrom;
    } cases[] = {
        {"100 key X\n100 text Secret\n100 key Escape\n100 key Enter\n", "prompt=accepted", 100},
        {"100 key X\n100 text secret\n100 key Enter\n", "prompt=rejected", 0},
        {"100 move 51\n100 text Sec\n100 wait 3000\n100 text ret\n100 key Enter\n",
         "prompt=timeout", 0},
        {"100 key X\n", "prompt=timeout", 0},
        {"100 key X\n100 text x\n100 key Enter\n101 move 50\n102 click\n102 text Secret\n"
         "102 key Enter\n",
         "prompt=accepted", 102},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.script);
        fs::remove_all(home);
        fs::create_directories(home);
        WriteSettings(home, settings);
        ASSERT_EQ(Run("--frames 300", c.script), 0);
        const TraceLine* opened = LineWith("prompt=open");
        ASSERT_NE(opened, nullptr);
        EXPECT_EQ(opened->frame, 100);
        const TraceLine* outcome = LineWith(c.outcome);
        ASSERT_NE(outcome, nullptr);
        EXPECT_EQ(FirstFrameOf("Closing"), c.closingFrom);
        if (std::string(c.outcome) == "prompt=timeout") {
            const TraceLine& next = lines[static_cast<std::size_t>(outcome->frame) + 1];
            EXPECT_GE(next.t - lines[static_cast<std::size_t>(outcome->frame) - 1].t, 3000u);
        }
    }
}

TEST_F(HeadlessRun, CountdownBlanksRestsTheMonitorAndAKeyEnds) {
    Settings settings = DefaultSettings();
    settings.toBlankScrTime = 2000;
    settings.OpeningCut = 1;
    fs::create_directories(home);
    WriteSettings(home, settings);
    ASSERT_EQ(Run("--frames 400", "300 key X\n"), 0);
    const int closing = FirstFrameOf("Closing");
    ASSERT_GT(closing, 100);
    EXPECT_GE(lines[static_cast<std::size_t>(closing)].t - 1000, 2000u);
    const TraceLine* rest = LineWith("monitor=lowpower");
    ASSERT_NE(rest, nullptr);
    EXPECT_EQ(rest->frame, closing + 34);
    EXPECT_EQ(FirstFrameOf("Blank"), closing + 35);
    const TraceLine* clean = LineWith("marker=B");
    ASSERT_NE(clean, nullptr);
    EXPECT_EQ(clean->frame, 300);
    EXPECT_EQ(lines.back().frame, 300);
    EXPECT_EQ(Marker(), std::string("B\x01"
                                    "0"));
}

TEST_F(HeadlessRun, RunMarkerWarnsAfterAnUncleanEndAndKeepsThePosition) {
    fs::create_directories(home);
    WriteText(home / "xcheck.ch", std::string("A\x02"
                                              "12",
                                              4));
    ASSERT_EQ(Run("--frames 60", "10 key X\n"), 0);
    EXPECT_NE(
        lines[0].events.find("message=\"ShutDownFailer CheckYourSystem\" caption=\"Error!!\""),
        std::string::npos);
    EXPECT_EQ(Marker(), std::string("B\x02"
                                    "12",
                                    4));
    ASSERT_EQ(Run("--frames 30", "5 deactivate\n"), 0);
    EXPECT_EQ(lines[0].events.find("message="), std::string::npos);
    EXPECT_EQ(lines.back().frame, 5);
    EXPECT_EQ(Marker(), std::string("A\x02"
                                    "12",
                                    4));
}

TEST_F(HeadlessRun, AnySettingsBytesRunWithoutACrash) {
    std::mt19937 random(20260101);
    std::vector<std::string> contents = {std::string("\x05\x01\x02\x03\x04", 5),
                                         std::string(1, '\xFF'), std::string(4000, '\xFF')};
    for (int i = 0; i < 3; ++i) {
        std::string bytes(1 + random() % 600, '\0');
        for (char& b : bytes) b = static_cast<char>(random());
        contents.push_back(bytes);
    }
    for (const std::string& content : contents) {
        SCOPED_TRACE(content.size());
        fs::remove_all(home);
        fs::create_directories(home);
        WriteText(home / "VuntScreenSaver.ini", content);
        ASSERT_EQ(Run("--frames 300", "290 key X\n"), 0);
        ASSERT_GE(lines.size(), 2u);
        EXPECT_GE(lines.back().frame, 290);
        EXPECT_EQ(ReadText(home / "VuntScreenSaver.ini"), content); // never rewritten
    }
}

TEST_F(HeadlessRun, DumpsTheListedFrames) {
    ASSERT_EQ(Run("--frames 12 --seed 7 --clock 5000 --dump " + (root / "frames").string() +
                  " --dump-frames 1,10-11"),
              0);
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(root / "frames")) {
        names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"frame-000001.png", "frame-000010.png",
                                               "frame-000011.png"}));
    EXPECT_EQ(lines[1].t, 5000u);
}

TEST_F(HeadlessRun, BadOptionsEndWithOneLineAndCodeTwo) {
    const char* cases[] = {"--frobnicate",
                           "--frames",
                           "--frames ten",
                           "--pixel-format 888",
                           "--dump-frames 3-1 --dump x",
                           "--clock -5",
                           "--desktop /nonexistent.png"};
    for (const char* arguments : cases) {
        SCOPED_TRACE(arguments);
        EXPECT_EQ(Run(arguments), 2);
        const std::string error = ReadText(root / "stderr.txt");
        EXPECT_EQ(std::count(error.begin(), error.end(), '\n'), 1) << error;
    }
    EXPECT_EQ(Run("--frames 5", "3 jump\n"), 2);
}

TEST_F(HeadlessRun, SecondInstanceEndsAtOnce) {
    const std::string lock = (root / "run" / "VuntScreenSaver.lock").string();
    const int fd = open(lock.c_str(), O_RDWR | O_CREAT, 0600);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(flock(fd, LOCK_EX | LOCK_NB), 0);
    EXPECT_EQ(Run("--frames 50"), 0);
    EXPECT_FALSE(fs::exists(home / "xcheck.ch"));
    close(fd);
}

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
    ASSERT_EQ(Run("--frames 400 --seed 5 --dump " + (root / "frames").string() +
                  " --dump-frames 300,400"),
              0);
    EXPECT_NE(LineWith("sound=load:1x16@22050:3924"), nullptr);
    // A play starts the click only when the last one (1962 samples at 22050 a second) is over.
    int plays = 0, clicks = 0;
    std::uint32_t started = 0;
    bool sounding = false;
    for (const TraceLine& line : lines) {
        std::istringstream events(line.events);
        std::string event;
        while (events >> event) {
            if (event == "sound=play") {
                ++plays;
                const bool over = !sounding || (line.t - started) * 22050 >= 1962 * 1000;
                const bool clicked = line.events.find("sound=click") != std::string::npos;
                EXPECT_EQ(clicked, over) << "frame " << line.frame;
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
    auto le32 = [](std::uint32_t v) {
        return std::string{static_cast<char>(v), static_cast<char>(v >> 8),
                           static_cast<char>(v >> 16), static_cast<char>(v >> 24)};
    };
    const std::string fmt = "fmt " + le32(16) + std::string("\x01\x00\x01\x00", 4) + le32(22050) +
                            le32(44100) + std::string("\x02\x00\x10\x00", 4);
    const struct {
        const char* what;
        std::string text, wave, model;
        const char* message; // the touch sound's message, or none
    } cases[] = {
        {"binary text, plain-text sound, short model", std::string("\x00\xff\x80\x7f\n\x01", 6),
         "hello", "3 1 2 3", "WAVE形式のRIFFファイルではなかとです！"},
        {"empty text, a 4 GiB sound in 40 bytes, a word in the model", "",
         riff + le32(0xFFFFFFF0) + "WAVE" + std::string(28, '\0'), "2 1 1 1 x",
         "WAVE形式のRIFFファイルではなかとです！"},
        {"long lines, no fmt, bad edges", std::string(500, 'z'),
         riff + le32(12) + "WAVEdata" + le32(0), "2 0 0 0 9 9 9 3 0 7 -1 1 1 0",
         "fmtのチャンクはなかとです！"},
        {"lines ended by CR, data past the file, a model of 40 vertices without them", "a\rb\rc",
         riff + le32(4 + 24 + 8) + "WAVE" + fmt + "data" + le32(100), "40",
         "dataのチャンクはなかとです！"},
        {"a wave without data chunk", "x", riff + le32(4 + 24) + "WAVE" + fmt, "-5 1 2",
         "dataのチャンクはなかとです！"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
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
        const std::string message =
            std::string("message=\"") + c.message + "\" caption=\"DirectSound\"";
        EXPECT_NE(LineWith(message), nullptr);
        EXPECT_EQ(LineWith("sound=click"), nullptr);
        EXPECT_EQ(FirstFrameOf("FadeIn"), 2);
        EXPECT_EQ(lines.back().frame, 301);
    }
}

} // namespace
} // namespace vunt
