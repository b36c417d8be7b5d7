// The command line's one parser: what each word asks for, the run's record it fills, and the
// errors it refuses with (with the usage for words it does not know).
#include "shell/CommandLine.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vunt {
namespace {

using Words = std::vector<std::string>;

// Mode words such as /s and /p stay unjudged in commandLine, joined by single spaces, while the
// program's own options and their values are taken out: -root --home /tmp/h /s leaves just /s. Two
// rows pin rules of precedence: --help wins even after an unknown option, and --headless counts
// wherever it stands, so a --frames before it is accepted.
TEST(CommandLine, EachWordPicksItsAction) {
    const struct {
        Words words;
        RunAction action;
        std::string commandLine; // for desktop runs: the words the mode is picked from
    } cases[] = {
        {{}, RunAction::Desktop, ""},
        {{"/s"}, RunAction::Desktop, "/s"},
        {{"-S"}, RunAction::Desktop, "-S"},
        {{"/S", "1234"}, RunAction::Desktop, "/S 1234"},
        {{"/p", "1234"}, RunAction::Desktop, "/p 1234"},
        {{"/P"}, RunAction::Desktop, "/P"},
        {{"/a:1234"}, RunAction::Desktop, "/a:1234"},
        {{"-c:99"}, RunAction::Desktop, "-c:99"},
        {{"/x"}, RunAction::Desktop, "/x"},
        {{"s"}, RunAction::Desktop, "s"},
        {{"-root", "--home", "/tmp/h", "/s"}, RunAction::Desktop, "/s"},
        {{"--list-settings"}, RunAction::ListSettings, ""},
        {{"--set", "TypeSpeed=3"}, RunAction::SetSettings, ""},
        {{"--check-pictures"}, RunAction::CheckPictures, ""},
        {{"--check-pictures", "/pictures", "--home", "/tmp/h"}, RunAction::CheckPictures, ""},
        {{"--help"}, RunAction::Help, ""},
        {{"-h"}, RunAction::Help, ""},
        {{"/s", "--frobnicate", "--help"}, RunAction::Help, ""},
        {{"--version"}, RunAction::Version, ""},
        {{"--headless"}, RunAction::Headless, ""},
        {{"--frames", "3", "--headless"}, RunAction::Headless, ""},
    };
    for (const auto& c : cases) {
        const RunOptions options = ParseCommandLine(c.words);
        // The parser's own error goes into the trace, so a row refused by mistake shows why.
        SCOPED_TRACE(testing::PrintToString(c.words) + " " + options.error);
        EXPECT_EQ(options.action, c.action);
        // Checked for the other actions too, where it must be empty: the help row has /s among its
        // words and still expects no command line.
        EXPECT_EQ(options.commandLine, c.commandLine);
    }
}

// The folder is optional, so the parser has to look at the next word before taking it. In the
// third row that word is --home, so the folder stays empty and /h becomes the home. A leading
// slash does not make a word an option here: /p/q is taken as the folder although /p alone is a
// mode word.
TEST(CommandLine, TheCheckedFolderIsTheNextWordUnlessThatIsAnOption) {
    const struct {
        Words words;
        std::string folder;
        std::string home;
    } cases[] = {
        {{"--check-pictures"}, "", ""},
        {{"--check-pictures", "pics"}, "pics", ""},
        {{"--check-pictures", "--home", "/h"}, "", "/h"},
        {{"--home", "/h", "--check-pictures", "/p/q"}, "/p/q", "/h"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.words));
        const RunOptions options = ParseCommandLine(c.words);
        EXPECT_EQ(options.action, RunAction::CheckPictures);
        EXPECT_EQ(options.checkFolder, c.folder);
        EXPECT_EQ(options.home, c.home);
    }
    // The two bad lines put --check-pictures before and after the option it clashes with, so the
    // refusal may not depend on the order of the words.
    for (const Words& bad : {Words{"--check-pictures", "--set", "TypeSpeed=3"},
                             Words{"--list-settings", "--check-pictures"}}) {
        const RunOptions options = ParseCommandLine(bad);
        EXPECT_EQ(options.action, RunAction::Error) << testing::PrintToString(bad);
        // Compared whole, unlike the errors in the next test: both clashes share this one text.
        EXPECT_EQ(options.error, "--check-pictures goes without --list-settings and --set");
    }
}

// The usage goes with words the parser cannot place in a desktop run: an unknown option, a missing
// value, or a headless option without --headless. A known option with a bad value gets the error
// line alone, and so does every failure once --headless is given.
TEST(CommandLine, BadWordsAreOneLineWithTheUsageForUnknownOnes) {
    // An option never serves as the value of --set: with --set --home x the error is about --set
    // and not about --home.
    const struct {
        Words words;
        std::string error; // a part of the one line
        bool usage;
    } cases[] = {
        {{"--frobnicate"}, "unknown option '--frobnicate'", true},
        {{"-x"}, "unknown option '-x'", true},
        {{"-Sx"}, "unknown option '-Sx'", true},
        {{"/s", "-fpss"}, "unknown option '-fpss'", true},
        {{"--frames", "5"}, "--frames is an option of headless runs", true},
        {{"--home"}, "missing value for --home", true},
        {{"--effect"}, "missing value for --effect", true},
        {{"/s", "--effect", "Spread"}, "unknown effect 'Spread' for --effect", false},
        {{"--set"}, "--set takes NAME=VALUE", false},
        {{"--set", "--home", "x"}, "--set takes NAME=VALUE", false},
        // Headless runs are driven by tests and scripts: one line, never the usage.
        {{"--headless", "--frobnicate"}, "unknown option '--frobnicate'", false},
        {{"--headless", "/s"}, "unknown option '/s'", false},
        {{"--headless", "-root"}, "unknown option '-root'", false},
        {{"--headless", "--frames"}, "bad or missing value for --frames: ''", false},
        {{"--headless", "--frames", "ten"}, "bad or missing value for --frames: 'ten'", false},
        {{"--headless", "--clock", "-5"}, "bad or missing value for --clock", false},
        {{"--headless", "--pixel-format", "888"}, "--pixel-format: '888'", false},
        {{"--headless", "--dump-frames", "1-3"}, "--dump-frames needs --dump DIR", false},
        {{"--headless", "--dump-frames", "3-1", "--dump", "x"}, "--dump-frames: '3-1'", false},
        {{"--headless", "--effect", "Spread"}, "unknown effect 'Spread'", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.words));
        const RunOptions options = ParseCommandLine(c.words);
        EXPECT_EQ(options.action, RunAction::Error);
        // Only a part is searched for, so a row can leave out the rest of the wording; the whole
        // error is printed on failure.
        EXPECT_NE(options.error.find(c.error), std::string::npos) << options.error;
        // The error must hold no line break even when showUsage is set: the usage is asked for by
        // the flag and is not part of the text.
        EXPECT_EQ(options.error.find('\n'), std::string::npos);
        EXPECT_EQ(options.showUsage, c.usage);
    }
}

// Covers what a desktop run keeps from its words: repeated options, both dash spellings, window
// ids passed on as text, and the list that --set collects.
TEST(CommandLine, DesktopOptionsFillTheRecord) {
    // Values are taken out together with their options, so /s and 1234 end up side by side in
    // commandLine although four words stand between them. A second --effect adds to the list and
    // does not replace the first.
    const RunOptions a = ParseCommandLine(Words{"/s", "--effect", "ROGO1", "--home", "/tmp/h",
                                                "1234", "--effect", "MOTYAP", "--sound"});
    EXPECT_EQ(a.commandLine, "/s 1234");
    EXPECT_EQ(a.home, "/tmp/h");
    EXPECT_EQ(a.effects, (Words{"ROGO1", "MOTYAP"}));
    EXPECT_TRUE(a.sound);

    for (const char* spelling : {"-window", "--window"})
        EXPECT_TRUE(ParseCommandLine(Words{spelling}).windowed) << spelling;
    for (const char* spelling : {"-root", "--root"})
        EXPECT_TRUE(ParseCommandLine(Words{spelling}).root) << spelling;

    // The id is kept as text and not judged here. Even a missing one leaves the action at Desktop,
    // so hasWindowId is what tells an option without a value from no option at all.
    const struct {
        Words words;
        std::string id;
    } ids[] = {
        {{"-window-id", "0x1a"}, "0x1a"},
        {{"--window-id", "-1"}, "-1"}, // a value may start with a dash
        {{"--window-id"}, ""},         // the backend says "" is not a window id
    };
    for (const auto& c : ids) {
        const RunOptions options = ParseCommandLine(c.words);
        EXPECT_EQ(options.action, RunAction::Desktop) << options.error;
        EXPECT_TRUE(options.hasWindowId);
        EXPECT_EQ(options.windowId, c.id);
    }

    // After --set, words are collected until the next option. That makes /s an assignment here and
    // not a mode word, while --home ends the list and takes its own value. A name may hold a
    // space, since 3D Polygon=0 arrives as one word.
    const RunOptions set =
        ParseCommandLine(Words{"--set", "TypeSpeed=3", "3D Polygon=0", "/s", "--home", "/tmp/h"});
    EXPECT_EQ(set.action, RunAction::SetSettings);
    EXPECT_EQ(set.assignments, (Words{"TypeSpeed=3", "3D Polygon=0", "/s"}));
    EXPECT_EQ(set.home, "/tmp/h");
}

TEST(CommandLine, HeadlessOptionsFillTheRecord) {
    // The values sit at the edges of what is accepted: 4294967295 is the largest 32-bit unsigned
    // number, a clock of 0 is allowed although -5 is refused above, and a lone dash is a value for
    // --trace.
    const RunOptions o = ParseCommandLine(
        Words{"--headless", "--home",         "/tmp/h",   "--frames", "4294967295", "--seed",
              "3",          "--clock",        "0",        "--input",  "in.txt",     "--desktop",
              "d.png",      "--pixel-format", "555",      "--dump",   "out",        "--trace",
              "-",          "--effect",       "GURUGURU", "--hosted", "--sound"});
    // Stops the test when the line is refused, since the fields below would then say nothing; the
    // message carries the parser's reason.
    ASSERT_EQ(o.action, RunAction::Headless) << o.error;
    EXPECT_EQ(o.home, "/tmp/h");
    EXPECT_EQ(o.headless.frames, 4294967295u);
    EXPECT_TRUE(o.headless.hasSeed);
    EXPECT_EQ(o.headless.seed, 3u);
    EXPECT_EQ(o.headless.clockMs, 0u);
    EXPECT_EQ(o.headless.input, "in.txt");
    EXPECT_EQ(o.headless.desktop, "d.png");
    EXPECT_TRUE(o.headless.pixel555);
    EXPECT_EQ(o.headless.dumpFolder, "out");
    EXPECT_TRUE(o.headless.dumpAll); // a dump without a list writes every frame
    EXPECT_EQ(o.headless.trace, "-");
    EXPECT_EQ(o.effects, Words{"GURUGURU"});
    EXPECT_TRUE(o.hosted);
    EXPECT_TRUE(o.sound);

    // Without further options the run has 600 frames and a clock of 1000 ms.
    const RunOptions d = ParseCommandLine(Words{"--headless"});
    EXPECT_EQ(d.headless.frames, 600u);
    EXPECT_EQ(d.headless.clockMs, 1000u);
    // One check for four flags: a single one that is set makes the whole expression true and fails
    // the test.
    EXPECT_FALSE(d.headless.hasSeed || d.headless.dumpAll || d.hosted || d.sound);

    // A list switches dumpAll off. The list 2,5-6 stands for frames 2, 5 and 6, so 5 is found
    // inside the range and 3 falls between the entries.
    const RunOptions listed =
        ParseCommandLine(Words{"--headless", "--dump", "out", "--dump-frames", "2,5-6"});
    EXPECT_FALSE(listed.headless.dumpAll);
    EXPECT_TRUE(DumpsFrame(listed.headless, 5));
    EXPECT_FALSE(DumpsFrame(listed.headless, 3));
}

// Each of these options is turned into a NAME=VALUE text, in the order of the words. Repeats are
// both kept, as in TypeSpeed=3 followed by TypeSpeed=4. Seconds become milliseconds, so 2 gives
// 2000. The names, ChangdTime included, must match letter for letter.
TEST(CommandLine, RunOptionsBecomeTheRunsSettingsInOrder) {
    const struct {
        Words words;
        Words settings;
    } cases[] = {
        {{"--type-speed", "12"}, {"TypeSpeed=12"}},
        {{"--change-seconds", "2"}, {"ChangdTime=2000"}},
        {{"--picture-folder", "/p", "--model", "m.txt"},
         {"UseAutoBmpChange=/p", "PolygonFile=m.txt"}},
        {{"--no-model", "--no-date"}, {"3D Polygon=0", "DateView=0"}},
        {{"--headless", "--type-speed", "3", "--type-speed", "4"}, {"TypeSpeed=3", "TypeSpeed=4"}},
    };
    for (const auto& c : cases) {
        const RunOptions options = ParseCommandLine(c.words);
        EXPECT_NE(options.action, RunAction::Error) << options.error;
        EXPECT_EQ(options.runSettings, c.settings) << testing::PrintToString(c.words);
    }
    // The single word --no-effects expands to 16 settings, with SpreadA1=0 first. Neither --root
    // nor --fps adds one, or the count would be higher; they set fields of their own.
    const RunOptions none = ParseCommandLine(Words{"--root", "--no-effects", "--fps"});
    EXPECT_EQ(none.runSettings.size(), 16u);
    EXPECT_EQ(none.runSettings.front(), "SpreadA1=0");
    EXPECT_TRUE(none.fps);
    EXPECT_TRUE(ParseCommandLine(Words{"-fps"}).fps);
    // The upper limit comes from the conversion to milliseconds: 2147484 seconds would be
    // 2147484000, just past the largest signed 32-bit number, 2147483647. Zero seconds, a negative
    // speed, a word for a number and an empty model name are refused as well.
    for (const Words& bad : {Words{"--type-speed", "fast"}, Words{"--type-speed", "-3"},
                             Words{"--change-seconds", "0"}, Words{"--change-seconds", "2147484"},
                             Words{"--model", ""}})
        EXPECT_EQ(ParseCommandLine(bad).action, RunAction::Error) << testing::PrintToString(bad);
}

// The names are listed by hand, so a new option is checked against the usage only once it is added
// here.
TEST(CommandLine, UsageNamesEveryOption) {
    const std::string usage = UsageText();
    for (const char* option : {"/s",
                               "/p",
                               "/c",
                               "--home",
                               "--list-settings",
                               "--check-pictures",
                               "--set",
                               "--effect",
                               "-root",
                               "-window-id",
                               "-window",
                               "--window",
                               "--sound",
                               "--headless",
                               "--frames",
                               "--seed",
                               "--clock",
                               "--input",
                               "--desktop",
                               "--pixel-format",
                               "--dump",
                               "--dump-frames",
                               "--trace",
                               "--hosted",
                               "--help",
                               "--version"})
        EXPECT_NE(usage.find(option), std::string::npos) << option;
    // The text just has to be non-empty, so a change of version does not touch this test.
    EXPECT_STRNE(VersionText(), "");
}

} // namespace
} // namespace vunt
