// The binary in headless mode: phase lengths in the trace, the files of a fresh program folder,
// the exits, the password prompt, the countdown, hosted runs, bad settings files and bad options.
#include "backends/headless/Png.h"
#include "settings/Settings.h"
#include "support/HeadlessRun.h"
#include "support/TestPictures.h"

#include <gtest/gtest.h>

#include <algorithm>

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
    EXPECT_EQ(Marker(), std::string("B\x01"
                                    "0")); // ended from outside, as a closed window: clean
}

TEST_F(HeadlessRun, ExitsByKeyClickAndEnoughMoves) {
    const struct {
        const char* script;
        int closingFrom; // 0: the run goes on to its frame limit
    } cases[] = {
        {"300 key Space\n", 300}, {"300 click\n", 300},   {"300 rclick\n", 300},
        {"300 move 50\n", 0},     {"300 move 51\n", 300}, {"300 move 50\n310 move\n", 310},
        {"20 click\n", 20},       {"300 keyup X\n", 0},   {"300 release\n", 300},
        {"300 rrelease\n", 300},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.script);
        fs::remove_all(home);
        ASSERT_EQ(Run("--frames 400", c.script), 0);
        EXPECT_EQ(FirstFrameOf("Closing"), c.closingFrom);
        EXPECT_EQ(Marker()[0], 'B'); // by the closing, or at the frame limit as a closed window
        // Written once: on the closing's last frame, or on the line after the frame limit.
        EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                                [](const TraceLine& l) {
                                    return l.events.find("marker=B") != std::string::npos;
                                }),
                  1);
        EXPECT_EQ(LineWith("marker=B")->frame, c.closingFrom != 0 ? c.closingFrom + 34 : 401);
    }
}

TEST_F(HeadlessRun, PasswordAcceptedRejectedAndTimedOut) {
    Settings settings = DefaultSettings();
    settings.Password = "Secret";
    // Milliseconds: the script's wait of 3000 uses up the full time between the two halves of the
    // password.
    settings.PassTime = 3000;
    settings.OpeningCut = 1;
    // Escape neither closes the prompt nor clears the text, so the first case is still accepted.
    // Case counts, so "secret" is rejected. In the last case the show goes on after a rejection,
    // and a click at 102 opens a second prompt that is accepted.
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
        // A rejected or timed-out prompt leaves the show running, so Closing never comes.
        EXPECT_EQ(FirstFrameOf("Closing"), c.closingFrom);
        if (std::string(c.outcome) == "prompt=timeout") {
            // The trace has one line for each frame, so a frame number is also an index. The clock
            // between the frames around the prompt must have moved by the full PassTime, since no
            // frames are drawn while it waits.
            const TraceLine& next = lines[static_cast<std::size_t>(outcome->frame) + 1];
            EXPECT_GE(next.t - lines[static_cast<std::size_t>(outcome->frame) - 1].t, 3000u);
        }
    }
}

TEST_F(HeadlessRun, CountdownBlanksRestsTheMonitorAndAKeyEnds) {
    Settings settings = DefaultSettings();
    // The countdown ends well before the key at frame 300, so it is what starts the closing here.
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
    // Closing takes 35 frames, from closing to closing + 34. The monitor goes to rest on the last
    // of them, and Blank starts on the next.
    EXPECT_EQ(rest->frame, closing + 34);
    EXPECT_EQ(FirstFrameOf("Blank"), closing + 35);
    const TraceLine* clean = LineWith("marker=B");
    ASSERT_NE(clean, nullptr);
    // From the blank screen the key ends the run on its own frame, with no second closing.
    EXPECT_EQ(clean->frame, 300);
    EXPECT_EQ(lines.back().frame, 300);
    EXPECT_EQ(Marker(), std::string("B\x01"
                                    "0"));
}

TEST_F(HeadlessRun, HostedRunLeavesInputLockingBoxesAndPowerToTheHost) {
    const struct {
        const char* options;
        bool sound;
    } cases[] = {{"--hosted", false}, {"--hosted --sound", true}};
    for (const auto& c : cases) {
        fs::remove_all(home);
        // The run on an empty folder would show the first-start message if it were not hosted.
        ASSERT_EQ(Run(std::string(c.options) + " --frames 5"), 0) << c.options;
        EXPECT_EQ(LineWith("message=\"PleaseSetteingFirst\""), nullptr) << c.options;
        // Password, countdown, sound and music are all switched on, so what is absent from the
        // trace is absent because of the options.
        Settings settings = DefaultSettings();
        settings.toBlankScrTime = 2000;
        settings.Password = "secret";
        settings.PlaySound = 1;
        settings.PlayBackMusic = 1;
        settings.OpeningCut = 1;
        WriteSettings(home, settings);
        ASSERT_EQ(Run(std::string(c.options) + " --frames 400",
                      "150 key X\n151 click\n152 rclick\n153 move 80\n154 deactivate\n"),
                  0)
            << c.options;
        EXPECT_EQ(FirstFrameOf("Closing"), 0) << c.options;
        EXPECT_EQ(FirstFrameOf("Blank"), 0) << c.options;
        EXPECT_EQ(LineWith("prompt=open"), nullptr) << c.options;
        EXPECT_EQ(LineWith("monitor=lowpower"), nullptr) << c.options;
        EXPECT_EQ(LineWith("sound=open") != nullptr, c.sound) << c.options;
        // The file's path follows the colon, so the whole text is searched for the beginning of
        // the event.
        EXPECT_EQ(ReadText(root / "trace.txt").find("music=open:") != std::string::npos, c.sound)
            << c.options;
        // The window going away at the last frame is a clean end.
        EXPECT_EQ(lines.back().frame, 401) << c.options;
        // Without --hosted a run that reaches its frame limit leaves A in the marker.
        EXPECT_NE(LineWith("marker=B"), nullptr) << c.options;
        EXPECT_EQ(Marker().substr(0, 1), "B") << c.options;
        // Alone, it is both the first of the copies and the last.
        EXPECT_NE(LineWith("copies=first"), nullptr) << c.options;
        EXPECT_NE(LineWith("copies=last"), nullptr) << c.options;
    }
}

TEST_F(HeadlessRun, RunMarkerWarnsAfterAnUncleanEndAndKeepsThePosition) {
    fs::create_directories(home);
    // A says that the last run did not end cleanly, and 12 is a position with two digits. The
    // length of 4 is given, and the literal is split so that the digits do not join the hex
    // escape.
    WriteText(home / "xcheck.ch", std::string("A\x02"
                                              "12",
                                              4));
    ASSERT_EQ(Run("--frames 60", "10 key X\n"), 0);
    EXPECT_NE(
        lines[0].events.find("message=\"ShutDownFailer CheckYourSystem\" caption=\"Error!!\""),
        std::string::npos);
    // The clean end changes the letter and keeps the position.
    EXPECT_EQ(Marker(), std::string("B\x02"
                                    "12",
                                    4));
    // Losing the window ends the run at frame 5 but is no clean end, so the marker stays at A. The
    // run before had left B, so there is no warning.
    ASSERT_EQ(Run("--frames 30", "5 deactivate\n"), 0);
    EXPECT_EQ(lines[0].events.find("message="), std::string::npos);
    EXPECT_EQ(lines.back().frame, 5);
    EXPECT_EQ(Marker(), std::string("A\x02"
                                    "12",
                                    4));
}

TEST_F(HeadlessRun, AnySettingsBytesRunWithoutACrash) {
    // A fixed seed gives the same bytes in every run, so a failing content can be produced again.
    std::mt19937 random(20260101);
    std::vector<std::string> contents = {std::string("\x05\x01\x02\x03\x04", 5),
                                         std::string(1, '\xFF'), std::string(4000, '\xFF')};
    for (int i = 0; i < 3; ++i) {
        // The lengths run from 1 to 600 bytes.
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
        // Random settings can change what the key does, so just a lower bound for the last frame
        // holds.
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
    // A directory lists its entries in no fixed order. The names have six digits, so sorting them
    // puts the frames in order.
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"frame-000001.png", "frame-000010.png",
                                               "frame-000011.png"}));
    // The clock option sets the time of frame 1.
    EXPECT_EQ(lines[1].t, 5000u);
}

// A desktop twice as wide as 4:3, red and green outside the centre that the show covers: the
// opening starts from the centre alone, as on a wide monitor, not from the whole desktop squeezed.
TEST_F(HeadlessRun, AWideDesktopOpensOnThePartTheShowCovers) {
    const std::vector<std::uint8_t> bmp = Bmp24(640, 240, [](int x, int) -> std::uint32_t {
        return x < 160 ? 0xFF0000u : x >= 480 ? 0x00FF00u : 0x2060A0u;
    });
    const fs::path desktop = root / "wide.bmp";
    std::ofstream(desktop, std::ios::binary)
        .write(reinterpret_cast<const char*>(bmp.data()), static_cast<std::streamsize>(bmp.size()));
    ASSERT_EQ(Run("--frames 3 --desktop " + desktop.string() + " --dump " +
                  (root / "frames").string() + " --dump-frames 1"),
              0);
    int w = 0, h = 0;
    std::vector<std::uint8_t> rgb;
    ASSERT_TRUE(ReadPng((root / "frames" / "frame-000001.png").string(), w, h, rgb));
    ASSERT_EQ(w, 320);
    ASSERT_EQ(h, 240);
    // The columns at the frame's edges, where the title does not reach on the first frame.
    for (const int x : {0, 1, 318, 319})
        for (const int y : {0, 120, 239}) {
            const std::uint8_t* p = &rgb[(static_cast<std::size_t>(y) * w + x) * 3];
            EXPECT_LT(p[0], 0x40) << x << ", " << y; // no red of the left quarter
            EXPECT_LT(p[1], 0x80) << x << ", " << y; // no green of the right quarter
            EXPECT_GT(p[2], 0x80) << x << ", " << y;
        }
}

TEST_F(HeadlessRun, BadOptionsEndWithOneLineAndCodeTwo) {
    // The reversed range comes with --dump, so the range is the one thing wrong in that case.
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
        // Counting line ends proves that there is exactly one line, with no usage text after it.
        EXPECT_EQ(std::count(error.begin(), error.end(), '\n'), 1) << error;
    }
    // An unknown word in the script is refused with the same code as a bad option.
    EXPECT_EQ(Run("--frames 5", "3 jump\n"), 2);
}

// The lock is the program folder's, whatever the environment says (a --set from cron or sudo
// has no runtime folder), and a hosted copy does not run beside a saver either.
TEST_F(HeadlessRun, SecondInstanceEndsAtOnce) {
    fs::create_directories(home);
    const std::string lock = (home / "VuntScreenSaver.lock").string();
    // The test holds the lock itself. A lock from flock belongs to this opening of the file, so a
    // process that opens the file again is refused until the descriptor is closed.
    const int fd = open(lock.c_str(), O_RDWR | O_CREAT, 0600);
    ASSERT_GE(fd, 0);
    // LOCK_NB makes the test fail at once if the lock is taken, where it would otherwise wait.
    ASSERT_EQ(flock(fd, LOCK_EX | LOCK_NB), 0);
    fs::create_directories(root / "other-run");
    const struct {
        const char* name;
        const char* runtime; // null: unset
        const char* options;
    } cases[] = {
        {"the same runtime folder", nullptr, "--frames 50"},
        {"another runtime folder", "other-run", "--frames 50"},
        {"no runtime folder", "", "--frames 50"},
        {"a hosted copy", nullptr, "--hosted --frames 50"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A null runtime leaves the variable as it is, an empty one removes it.
        if (c.runtime != nullptr && c.runtime[0] == '\0') unsetenv("XDG_RUNTIME_DIR");
        if (c.runtime != nullptr && c.runtime[0] != '\0')
            setenv("XDG_RUNTIME_DIR", (root / c.runtime).c_str(), 1);
        // Finding another copy is no error, so the code is 0. The marker must not appear, because
        // the running copy owns it.
        EXPECT_EQ(Run(c.options), 0);
        EXPECT_FALSE(fs::exists(home / "xcheck.ch"));
        EXPECT_NE(ReadText(root / "stderr.txt").find("another copy is running"), std::string::npos);
        // Puts the variable back for the next case, also after it was removed.
        setenv("XDG_RUNTIME_DIR", (root / "run").c_str(), 1);
    }
    close(fd);
}

// Appends word to a list of words separated by blanks.
void AddWord(std::string& list, const std::string& word) {
    if (!list.empty()) list += ' ';
    list += word;
}

// The playlist in headless runs: entries in order with their titles, the music keys, the
// position kept in the run marker. Entry files exist unless named "missing"; the music service
// reports the end of a piece where the script says musicend, or when N or V stop it.
TEST_F(HeadlessRun, PlaylistOrderKeysTitlesAndPosition) {
    const std::string five = "#EXTM3U\r\n# one\r\n/m/a.mid\r\n# two\r\n/m/b.mid\r\n";
    // In the case with nothing playable the entries are a missing file, a blank line and a folder.
    // The start tries them once round and is back at 0. N moves to 1 and tries the blank, m and
    // the missing file, and the position stays at 1. The blank entry opens nothing, so it is
    // absent from the opened list.
    const struct {
        const char* what;
        std::string playlist;
        int resume;
        int stored; // the position in the run marker before the run; -1: no marker
        const char* script;
        const char* opened; // the pieces opened, by file name
        const char* titles;
        int position; // in the run marker after the clean end
    } cases[] = {
        {"resume at 1, then the wrap", five, 1, 1, "20 musicend\n", "b.mid a.mid", "b a", 0},
        {"resume at 0, then N", five, 1, 0, "20 key N\n", "a.mid b.mid", "a b", 1},
        {"V on the second entry", five, 1, 1, "20 key V\n", "b.mid a.mid", "b a", 0},
        {"V on the first entry", five, 1, 0, "20 key V\n30 musicend\n", "a.mid a.mid", "a a", 0},
        {"no resume", five, 0, 1, "", "a.mid", "a", 0},
        {"a shorter playlist than the position", five, 1, 5, "20 musicend\n", "a.mid b.mid", "a b",
         1},
        {"LF line ends", "/m/a.mid\n/m/b.mid\n", 1, 0, "20 musicend\n", "a.mid b.mid", "a b", 1},
        {"no line end on the last entry", "/m/a.mid\r\n/m/b.mid", 1, 0,
         "20 musicend\n30 musicend\n", "a.mid b.mid a.mid", "a b a", 0},
        {"relative entries", "a.mid\r\nm/b.mid\r\n", 1, 0, "20 key N\n", "a.mid b.mid", "a b", 1},
        {"an entry that cannot be played is passed over", "/m/missing.mid\r\n/m/b.mid\r\n", 1, 0,
         "20 key N\n", "missing.mid b.mid missing.mid b.mid", "b b", 1},
        {"nothing playable stays silent, N tries once round", "/m/missing.mid\r\n\r\nm\r\n", 1, 0,
         "20 key N\n", "missing.mid m m missing.mid", "", 1},
        {"a blank line is an entry", "/m/a.mid\r\n\r\n/m/b.mid\r\n", 1, 2, "20 musicend\n",
         "b.mid a.mid", "b a", 0},
        {"comments only", "#EXTM3U\r\n#EXTINF:1,x\r\n", 1, 0, "20 key N\n30 musicend\n", "", "", 0},
        {"A shows the title again", five, 1, 0, "20 key A\n", "a.mid", "a a", 0},
        {"a file named default", "/m/default\r\n/m/b.mid\r\n", 1, 0, "400 key N\n", "default b.mid",
         "default b", 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(root / "m");
        fs::remove_all(home);
        fs::create_directories(home / "m");
        fs::create_directories(root / "m");
        // The files exist in the absolute folder, in the program folder and in its subfolder m, so
        // absolute and relative entries both find them.
        for (const char* name : {"a.mid", "b.mid", "default"}) {
            for (const fs::path& folder : {root / "m", home, home / "m"})
                WriteText(folder / name, "MThd");
        }
        std::string playlist = c.playlist;
        // Puts the test folder in front of each "/m/". The search goes on behind the inserted
        // text, because it ends in "/m/" too and would be replaced again without end. Relative
        // entries such as "m/b.mid" do not match and stay.
        for (std::size_t at = 0; (at = playlist.find("/m/", at)) != std::string::npos;) {
            playlist.replace(at, 3, root.string() + "/m/");
            at += root.string().size() + 3;
        }
        WriteText(home / "list.m3u", playlist);
        Settings settings = DefaultSettings();
        settings.OpeningCut = 1;
        settings.Resume = static_cast<std::uint8_t>(c.resume);
        settings.BackMusic = "list.m3u";
        WriteSettings(home, settings);
        if (c.stored >= 0) {
            // The marker is written in the program's own form: position 5 becomes B, a byte of 1
            // and the digit 5.
            const std::string digits = std::to_string(c.stored);
            WriteText(home / "xcheck.ch",
                      "B" + std::string(1, static_cast<char>(digits.size())) + digits);
        }
        // The Space at 500 leaves time for the closing before frame 600, so the run ends cleanly
        // and the position is in the marker.
        ASSERT_EQ(Run("--frames 600", std::string(c.script) + "500 key Space\n"), 0);
        std::string opened, titles;
        for (const TraceLine& line : lines) {
            // Events are split at blanks, which works because the titles used here are single
            // words.
            std::istringstream events(line.events);
            for (std::string event; events >> event;) {
                if (event.rfind("music=open:", 0) == 0)
                    AddWord(opened, fs::path(event).filename().string());
                // Seven characters come before the title and a quote after it: title="a" has 9
                // characters, and 9 - 8 leaves 1.
                if (event.rfind("title=\"", 0) == 0)
                    AddWord(titles, event.substr(7, event.size() - 8));
            }
        }
        EXPECT_EQ(opened, c.opened);
        EXPECT_EQ(titles, c.titles);
        EXPECT_EQ(FirstFrameOf("Closing"), 500) << "no music key ends the show";
        const std::string digits = std::to_string(c.position);
        EXPECT_EQ(Marker(), "B" + std::string(1, static_cast<char>(digits.size())) + digits);
    }
}

TEST_F(HeadlessRun, MusicKeysHoldTheLatchAndEndTheShowWithTheBuiltInTune) {
    // Holding P pauses once: the second keydown at 21 is ignored until the keyup, and the click at
    // 22 does not end the show while the key is down. With the built-in tune N and A are ordinary
    // keys and close the show at 20.
    const struct {
        const char* what;
        bool playlist;
        const char* script;
        const char* music; // the music events after the start, in order
        int closingFrom;
    } cases[] = {
        {"P twice", true, "20 key P\n30 key P\n", "pause resume", 0},
        {"holding P", true, "20 keydown P\n21 keydown P\n22 click\n23 keyup P\n24 keydown P\n",
         "pause resume", 0},
        {"N with the built-in tune", false, "20 key N\n", "", 20},
        {"A with the built-in tune", false, "20 key A\n", "", 20},
        {"the built-in tune repeats", false, "20 musicend\n", "close open:VuntScreenSaver.mid play",
         0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(home);
        fs::create_directories(home);
        WriteText(home / "a.mid", "MThd");
        WriteText(home / "list.m3u", "a.mid\r\n");
        Settings settings = DefaultSettings();
        settings.OpeningCut = 1;
        settings.BackMusic = c.playlist ? "list.m3u" : "default";
        WriteSettings(home, settings);
        ASSERT_EQ(Run("--frames 100", c.script), 0);
        std::string music;
        for (const TraceLine& line : lines) {
            // The first frames open and start the music in each case and are left out.
            if (line.frame < 10) continue;
            std::istringstream events(line.events);
            for (std::string event; events >> event;) {
                // Closing stops the music by itself, which would add events that no key caused.
                if (event.rfind("music=", 0) != 0 || line.phase == "Closing") continue;
                // A run that reaches its frame limit shuts the music down on the last frame, so
                // that frame is left out too.
                if (line.frame == lines.back().frame) continue;
                const std::string value = event.substr(6);
                // The folder differs from run to run, so an opened piece is reduced to its file
                // name.
                AddWord(music, value.rfind("open:", 0) == 0
                                   ? "open:" + fs::path(value.substr(5)).filename().string()
                                   : value);
            }
        }
        EXPECT_EQ(music, c.music);
        EXPECT_EQ(FirstFrameOf("Closing"), c.closingFrom);
    }
}

} // namespace
} // namespace vunt
