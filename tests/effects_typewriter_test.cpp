// The typewriter: line reading, timing, mistake bursts, the click rule, glide and scroll pictures.
#include "common/ProgramFolder.h"
#include "common/Random.h"
#include "display/Blit.h"
#include "display/Display.h"
#include "effects/Typewriter.h"
#include "effects/TypewriterText.h"
#include "pictures/PictureLoad.h"
#include "platform/NullPlatform.h"
#include "resources/BuiltIn.h"
#include "sound/Sound.h"
#include "sound/TouchSound.h"
#include "support/Golden.h"
#include "support/TestFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

namespace vunt {
namespace {

// Counts play calls and says each one started the click.
class ClickHost : public NullPlatform {
  public:
    int plays = 0;
    bool SoundPlay() override {
        ++plays;
        return true;
    }
};

// The typewriter keeps its state in globals (Display, Typewriter, TypewriterText, TouchSound,
// Sound and the random seed), so each test has to begin from a full reset. The tests then drive it
// one frame at a time with TypewriterStep and read those globals.
class TypewriterTest : public ::testing::Test {
  protected:
    // Besides the framework, LinesAsTheStreamGivesThem calls this by hand before each of its
    // cases, so it must work when run repeatedly within one test.
    void SetUp() override {
        ResetDisplay();
        // The key has to be set before the text surface is filled with it. Screen copies keyed, so
        // text pixels still holding this colour let the background through.
        Display.ColorKey = PackColor(31, 0, 31);
        CreateOffscreenSurface(Display.TextSurface, 320, 240);
        CreateOffscreenSurface(Display.WorkSurface, 320, 240);
        ASSERT_EQ(LoadBitmapResource(Display.FontSurface, 106), 1);
        FillSurface(Display.TextSurface.get(), Display.ColorKey);
        ResetTypewriter();
        ResetTypewriterText();
        ResetTouchSound();
        ResetSound();
        // Mistake bursts depend on random draws; a fixed seed makes each run the same.
        SeedRandom(1);
        folder = FreshTestFolder("typewriter");
        SetHost(&host);
    }
    void TearDown() override {
        ResetProgramFolder();
        // The host is a member of the fixture and dies with it, so the global pointer to it is
        // dropped here.
        SetHost(nullptr);
        ResetTypewriterText();
        ResetTouchSound();
        ResetDisplay();
    }
    // Opens text as the typewriter's stream and starts the typewriter as the loading pass does.
    void Start(const std::string& text, std::uint8_t speed = 1, bool missType = false) {
        const auto path = folder / "text.txt";
        // Binary mode keeps CR and LF as the test wrote them. The stream is a temporary that
        // closes at the end of this statement, so the bytes are on file before fopen opens it for
        // reading.
        std::ofstream(path, std::ios::binary) << text;
        TypewriterText.TextStream = std::fopen(path.string().c_str(), "rb");
        ASSERT_NE(TypewriterText.TextStream, nullptr);
        // Speed and mistakes are set before StartTypewriter, so that the start already sees them.
        TypewriterText.TypeSpeed = speed;
        TypewriterText.MissType = missType;
        StartTypewriter();
    }
    // Reads up to the first zero byte, so it can't show a wrong length by itself; tests compare
    // TypeLineLength separately.
    static std::string Line() { return reinterpret_cast<const char*>(Typewriter.TypeLine.data()); }
    // The text window over a dark background, as ComposeFrame copies it.
    static SurfaceSlot Screen() {
        SurfaceSlot s = MakeSurface(320, 240);
        FillSurface(s.get(), PackColor(0, 8, 12));
        // TextWindowY goes negative while the text glides up, for instance -8, and the clipped
        // copy then loses the top rows.
        BlitClipped(s.get(), 0, Typewriter.TextWindowY, 288, 192, Display.TextSurface.get(), 0, 0,
                    CopyKeyed);
        return s;
    }
    ClickHost host;
    std::filesystem::path folder;
};

TEST_F(TypewriterTest, LinesAsTheStreamGivesThem) {
    const std::string a40(40, 'a'), c36(36, 'c');
    struct Case {
        const char* what;
        std::string text;
        // In the first case 40 letters give 35 and then the remaining 5 with their CR LF. When the
        // text comes round again the same line splits as 36 and 4, so the shorter limit belongs to
        // the start of typing and not to the start of the file.
        std::vector<std::string> lines; // the first line, then each line read at a line end
    } cases[] = {
        {"the first line is cut after 35 bytes, later ones after 36",
         a40 + "\r\nb\n",
         {std::string(35, 'a'), "aaaaa\r\n", "b\n", std::string(36, 'a'), "aaaa\r\n", "b\n"}},
        {"a 36-byte line leaves its line end for the next line",
         "s\n" + c36 + "\r\n",
         {"s\n", c36, "\r\n", "s\n", c36}},
        {"a last line without a line end", "x\ny", {"x\n", "y", "x\n", "y", "x\n"}},
        {"a last line with a line end is typed once",
         "x\r\ny\r\n",
         {"x\r\n", "y\r\n", "x\r\n", "y\r\n"}},
        {"an empty file", "", {"", "", ""}},
    };
    for (const Case& c : cases) {
        SetUp();
        Start(c.text);
        std::vector<std::string> lines{Line()};
        for (int frame = 0; frame < 400 && lines.size() < c.lines.size(); ++frame) {
            const std::int8_t row = Typewriter.TypeRow;
            TypewriterStep();
            // A new line is recognised by its row and not by its text, because two lines in a row
            // can be equal: the empty file expects three empty ones.
            if (Typewriter.TypeRow != row) lines.push_back(Line());
        }
        // If the typewriter gets stuck, the 400 frame limit ends the loop and the short list fails
        // here.
        EXPECT_EQ(lines, c.lines) << c.what;
        EXPECT_EQ(Typewriter.TypeLineLength, lines.back().size()) << c.what;
    }
}

TEST_F(TypewriterTest, TextSettingPicksTheFileToType) {
    Program.Folder = folder.string();
    std::ofstream(folder / "mine.txt", std::ios::binary) << "Mine\r\nmore\r\n";
    std::ofstream(folder / "default", std::ios::binary) << "not this\r\n";
    std::filesystem::create_directory(folder / "sub");
    const auto builtIn = BuiltInResource("text", 111);
    // The expected first line obeys the same 35-byte cut as the typewriter: up to and including
    // the first LF, or exactly 35 bytes when there is none among them. The built-in text must be
    // at least that long for the search range to be valid.
    const auto lineEnd = std::find(builtIn.begin(), builtIn.begin() + 35, '\n');
    const std::string builtInLine(builtIn.begin(),
                                  lineEnd == builtIn.begin() + 35 ? lineEnd : lineEnd + 1);
    struct Case {
        const char* what;
        std::string name;
        std::string firstLine;
        bool builtInWritten;
    } cases[] = {
        {"a file of the user's", "mine.txt", "Mine\r\n", false},
        {"default, although a file has that name", "default", builtInLine, true},
        {"a missing file", "gone.txt", builtInLine, true},
        {"a folder", "sub", builtInLine, true},
        {"an empty name", "", builtInLine, true},
    };
    for (const Case& c : cases) {
        // Removed before each case, so that its presence afterwards shows what this one call wrote
        // and not what an earlier case left.
        std::filesystem::remove(folder / "VuntScr.doc");
        OpenTypewriterText(c.name);
        ASSERT_NE(TypewriterText.TextStream, nullptr) << c.what;
        EXPECT_EQ(Line(), c.firstLine) << c.what;
        EXPECT_EQ(Typewriter.TypeLineLength, c.firstLine.size()) << c.what;
        // The same wait as in the timing test, where the first character comes on frame 4.
        EXPECT_EQ(Typewriter.TypeDelayTarget, 4) << c.what;
        EXPECT_EQ(std::filesystem::exists(folder / "VuntScr.doc"), c.builtInWritten) << c.what;
    }
}

TEST_F(TypewriterTest, TimingOfCharactersAndCursor) {
    Start("abcdefghijklmnopqrstuvwxyz0123456789\r\n", 0);
    std::string cursor;
    std::vector<int> steps;
    for (int frame = 1; frame <= 64; ++frame) {
        const std::uint8_t column = Typewriter.TypeColumn;
        TypewriterStep();
        // A change of column marks a typed character, so steps holds the frame numbers on which
        // typing happened.
        if (Typewriter.TypeColumn != column) steps.push_back(frame);
        cursor += Typewriter.CursorBlink > 0 ? '1' : '0';
    }
    // TypeSpeed 0 counts as 1: a character on every frame from the fourth.
    ASSERT_GE(steps.size(), 3u);
    EXPECT_EQ(steps[0], 4);
    EXPECT_EQ(steps[1], 5);
    EXPECT_EQ(steps[2], 6);
    // The cursor repeats every 32 frames, 15 shown and 17 hidden; 64 frames cover two rounds.
    EXPECT_EQ(cursor, std::string(15, '1') + std::string(17, '0') + std::string(15, '1') +
                          std::string(17, '0'));
}

// Restarts the typewriter on its text with the random seed.
void Restart(std::uint32_t seed) {
    // The old picture goes first and the stream is rewound before StartTypewriter, which takes its
    // first line from there. Seeding comes last, so the first step draws from the start of the
    // seed's sequence.
    FillSurface(Display.TextSurface.get(), Display.ColorKey);
    std::rewind(TypewriterText.TextStream);
    StartTypewriter();
    SeedRandom(seed);
}

// The first seed from 1 up with which a mistake burst starts within frames.
std::uint32_t SeedWithBurst(int frames) {
    // Each try leaves the typewriter wherever it stopped, in the middle of a burst when one was
    // found. The caller has to call Restart with the seed to see that burst from its beginning. 0
    // means that no seed worked.
    for (std::uint32_t seed = 1; seed < 100000; ++seed) {
        Restart(seed);
        for (int f = 0; f < frames; ++f) {
            TypewriterStep();
            if (Typewriter.MissActive) return seed;
        }
    }
    return 0;
}

TEST_F(TypewriterTest, MistakeBurstTypesWrongAndTakesItBack) {
    const std::string text = "The quick brown fox jumps over it.\r\n";
    Start(text, 1, true);
    const std::uint32_t seed = SeedWithBurst(30);
    ASSERT_EQ(seed, 2u) << "the seed the golden pictures were made with";
    Restart(seed);
    std::uint8_t c0 = 0, n = 0, widest = 0;
    std::vector<int> backspaceDelays;
    int frame = 0, lastStep = 0;
    bool shown = false;
    // Runs until a burst has been seen and is over. n doubles as the mark that one was seen, since
    // it stays 0 until then.
    while (frame < 200 && !(n > 0 && !Typewriter.MissActive)) {
        const std::uint8_t column = Typewriter.TypeColumn;
        ++frame;
        TypewriterStep();
        // Taken on the frame the burst begins: c0 is the column it starts from and must return to,
        // n the number of wrong characters to come.
        if (Typewriter.MissActive && n == 0) {
            c0 = Typewriter.TypeColumn;
            n = static_cast<std::uint8_t>(Typewriter.MissSteps);
        }
        // A falling column is a backspace. Its delay is measured before lastStep moves to this
        // frame, or it would come out as 0.
        if (Typewriter.TypeColumn < column) {
            backspaceDelays.push_back(frame - lastStep);
        }
        if (Typewriter.TypeColumn != column) lastStep = frame;
        if (Typewriter.TypeColumn > widest) widest = Typewriter.TypeColumn;
        // At column c0 + n the last wrong character is in place and none is taken back. The column
        // can rest there for several frames, so shown limits the comparison to the first.
        if (n > 0 && Typewriter.TypeColumn == c0 + n && !shown) {
            ExpectMatchesGolden(*Screen(), "effects_typewriter_burst_wrong", Display.Layout);
            shown = true;
        }
    }
    ASSERT_GE(n, 5);
    ASSERT_LE(n, 12);
    // Without CR LF the text has 34 characters; the burst must end before the rest of them is used
    // up.
    EXPECT_GT(text.size() - 2 - c0, n);
    EXPECT_EQ(widest, c0 + n);
    EXPECT_EQ(Typewriter.TypeColumn, c0);
    // The text is 36 bytes, so its first line is cut between CR and LF.
    EXPECT_EQ(Line(), text.substr(0, 35)) << "every wrong byte is put back";
    ASSERT_EQ(backspaceDelays.size(), n);
    // Starts at 1 because the first backspace follows a typed character, and its delay is not
    // bound by the range below.
    for (std::size_t i = 1; i < backspaceDelays.size(); ++i) {
        // After a backspace the delay restarts from 248 to 255: 2 to 9 frames with TypeSpeed 1.
        EXPECT_GE(backspaceDelays[i], 2) << i;
        EXPECT_LE(backspaceDelays[i], 9) << i;
    }
    ExpectMatchesGolden(*Screen(), "effects_typewriter_burst_back", Display.Layout);
}

TEST_F(TypewriterTest, ClickUnlessTheNextCharacterIsASpace) {
    TouchSound.TouchBuffer = true;
    Sound.PlaySound = true;
    Start("ab c\n");
    std::string plays;
    for (int frame = 1; frame <= 8; ++frame) {
        const int before = host.plays;
        TypewriterStep();
        // One mark a frame, c for a click and a dot for silence, so a wrong pattern shows at once
        // which frame differs.
        plays += host.plays == before ? '.' : 'c';
    }
    // Steps on frames 4 to 8 type a, b, space, c and the line end; the step of b is silent.
    EXPECT_EQ(plays, "...c.ccc");
    // The text starts over after its end, so characters are still typed in these 20 frames; only
    // the sound setting can keep the count still.
    Sound.PlaySound = false;
    const int before = host.plays;
    for (int frame = 0; frame < 20; ++frame) TypewriterStep();
    EXPECT_EQ(host.plays, before);
}

TEST_F(TypewriterTest, RowsGlideAndScroll) {
    std::string text;
    for (int i = 1; i <= 14; ++i) text += "Line " + std::to_string(i) + ": Vunt\r\n";
    Start(text);
    struct Shot {
        const char* golden;
        // The conditions read nothing but globals, so lambdas without captures serve as plain
        // function pointers.
        bool (*when)();
    } shots[] = {
        {"effects_typewriter_first", [] { return Typewriter.TypeColumn == 1; }},
        {"effects_typewriter_row", [] { return Typewriter.TypeRow == 1; }},
        {"effects_typewriter_glide", [] { return Typewriter.TextWindowY == -8; }},
        {"effects_typewriter_scrolled",
         [] { return Typewriter.TypeRow == 11 && Typewriter.TypeColumn == 3; }},
    };
    int frame = 0;
    for (const Shot& shot : shots) {
        while (!shot.when() && frame < 2000) {
            TypewriterStep();
            ++frame;
        }
        ASSERT_LT(frame, 2000) << shot.golden;
        ExpectMatchesGolden(*Screen(), shot.golden, Display.Layout);
    }
    EXPECT_EQ(Line().substr(0, 8), "Line 13:");
}

TEST_F(TypewriterTest, CodesWithoutCellsDrawNothing) {
    // The literal is split before B because a hex escape takes in all hex digits that follow, and
    // B is one.
    Start("A\x80\xFF\x7F"
          "B\n");
    const SurfaceSlot before = Screen();
    for (int frame = 0; frame < 8; ++frame) TypewriterStep();
    const SurfaceSlot after = Screen();
    // Cells 1 to 3 only ever showed the cursor, which the step moved on from: each is as the
    // cursor left it, the glyph cells of A and B have ink.
    auto ink = [](const Surface& s, int column) {
        // Counts the pixels of one 8 x 16 cell that differ from the background Screen paints. It
        // looks at the first text row and assumes that the window has not moved.
        int n = 0;
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 8; ++x) n += s.At(8 * column + x, y) != PackColor(0, 8, 12);
        return n;
    };
    EXPECT_EQ(ink(*before, 0), 0);
    EXPECT_GT(ink(*after, 0), 0);
    EXPECT_GT(ink(*after, 4), 0);
    // A code without a cell still takes up a column: five bytes typed on frames 4 to 8 make 5,
    // with B in cell 4.
    EXPECT_EQ(Typewriter.TypeColumn, 5);
}

} // namespace
} // namespace vunt
