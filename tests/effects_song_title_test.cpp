// The song title: which name a music entry shows, the timing of a showing, the re-show, the
// trace events and the two exits.
#include "common/Random.h"
#include "display/Blit.h"
#include "display/Display.h"
#include "effects/SongTitle.h"
#include "pictures/PictureLoad.h"
#include "platform/NullPlatform.h"
#include "sound/Music.h"
#include "support/Golden.h"

#include <gtest/gtest.h>

#include <vector>

namespace vunt {
namespace {

class TraceRecorder : public NullPlatform {
  public:
    void Trace(const std::string& key, const std::string& value) override {
        events.push_back(key + "=" + value);
    }
    std::vector<std::string> events;
};

class SongTitleTest : public testing::Test {
  protected:
    void SetUp() override {
        ResetDisplay();
        ResetSongTitle();
        ResetMusic();
        SetHost(&host);
        CreateOffscreenSurface(Display.BackBuffer, 320, 240);
        CreateOffscreenSurface(Display.ZoomWorkSurface, 320, 240);
        CreateOffscreenSurface(Display.TitleStripSurface, 320, 16);
        LoadBitmapResource(Display.FontSurface, 106);
    }
    void TearDown() override {
        SetHost(nullptr);
        ResetDisplay();
        ResetSongTitle();
        ResetMusic();
    }

    // A new entry's showing.
    void Start(const char* entry) {
        Music.MusicEntry = entry;
        RequestSongTitle();
    }
    // One composed frame: a grey picture, then the title's step.
    void Frame() {
        FillSurface(Display.BackBuffer.get(), kGrey);
        SongTitleStep();
    }
    // The leftmost column of the title band (rows 188 to 239) that differs from the grey; -1: none.
    static int FirstDrawnColumn() {
        for (int x = 0; x < 320; ++x)
            for (int y = 188; y < 240; ++y)
                if (Display.BackBuffer->At(x, y) != kGrey) return x;
        return -1;
    }

    static constexpr std::uint16_t kGrey = 0x8410;
    TraceRecorder host;
};

TEST_F(SongTitleTest, TheEntryNamesTheTitle) {
    const struct {
        const char* entry;
        const char* name;  // what MusicEntry becomes
        const char* event; // the trace of the first frame
        std::uint16_t width;
    } cases[] = {
        {"/music/abc.mid", "abc.mid", "title=\"abc\"", 24},
        {"/music/Vunt \"Theme\".ogg", "Vunt \"Theme\".ogg", "title=\"Vunt \\\"Theme\\\"\"", 96},
        {"/music/readme", "readme", "title=\"readme\"", 48},
        {"/music/a.flac", "a.flac", "title=\"a.flac\"", 48}, // not a three-letter extension
        {"/x.mid", "x.mid", "title=\"x\"", 8},
        {"bare.ogg", "bare.ogg", "title=\"bare\"", 32}, // no folder: the whole text
        {"/music/na\xef\xbd\x9eme.mp3", "na\xef\xbd\x9eme.mp3", nullptr, 0},
        {"/music/tab\there.mid", "tab\there.mid", nullptr, 0},
        {"/music/", "", "title=\"\"", 0}, // an empty name goes on, drawing nothing
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.entry);
        ResetSongTitle();
        host.events.clear();
        Start(c.entry);
        Frame();
        EXPECT_EQ(Music.MusicEntry, c.name);
        EXPECT_EQ(SongTitle.TitlePending, c.event != nullptr);
        EXPECT_EQ(SongTitle.TitleWidth, c.width);
        EXPECT_EQ(host.events,
                  c.event ? std::vector<std::string>{c.event} : std::vector<std::string>{});
        if (c.event != nullptr) {
            EXPECT_EQ(SongTitle.TitleScaleX, 512u);
            EXPECT_EQ(SongTitle.TitleScaleY, 512u);
        }
    }
}

// w + 9 frames entering one pixel a frame, 290 blinking 16 on and 16 off, 64 leaving.
TEST_F(SongTitleTest, EntersBlinksAndLeavesInTime) {
    for (std::uint32_t seed : {1u, 2u}) {
        SeedRandom(seed);
        ResetSongTitle();
        host.events.clear();
        Start("/music/abc.mid");
        const int w = 24;
        int frames = 0, entering = 0, blinkOn = 0, blinkOff = 0, leaving = 0;
        while (SongTitle.TitlePending && frames < 1000) {
            Frame();
            const int t = ++frames;
            const int drawn = FirstDrawnColumn();
            if (t < w + 10) {
                ++entering;
                EXPECT_EQ(drawn, 320 - t) << t;
            } else if (t < w + 300) {
                ((t & 31) >= 16 ? blinkOn : blinkOff) += 1;
                EXPECT_EQ(drawn, (t & 31) >= 16 ? 310 - w : -1) << t;
            } else {
                ++leaving;
            }
        }
        EXPECT_EQ(entering, w + 9);
        EXPECT_EQ(blinkOn + blinkOff, 290);
        EXPECT_EQ(blinkOn, 144);
        EXPECT_EQ(leaving, 64);
        EXPECT_EQ(SongTitle.TitleFrame, 0);
        EXPECT_EQ(host.events, (std::vector<std::string>{"title=\"abc\"", "title=end"}));
        Frame();
        EXPECT_EQ(FirstDrawnColumn(), -1) << "nothing once the showing has ended";
    }
}

// An entry ending in '/' gives an empty name: it shows nothing for the full length of a showing
// with a width of 0 (9 entering, 290 blinking, 64 leaving) and draws its exit style as any other.
TEST_F(SongTitleTest, AnEmptyNameRunsAWholeShowingOfWidthZero) {
    SeedRandom(7);
    std::uint32_t seed = 7;
    seed = seed * 214013u + 2531011u;
    const std::uint8_t style = static_cast<std::uint8_t>((seed >> 16) & 1);
    Start("/music/");
    int frames = 0;
    while (SongTitle.TitlePending && frames < 1000) {
        Frame();
        ++frames;
        EXPECT_EQ(FirstDrawnColumn(), -1) << frames;
        if (frames == 1) {
            EXPECT_EQ(SongTitle.TitleExitStyle, style);
            EXPECT_EQ(RandomSeed, seed) << "one draw, for the exit style";
        }
    }
    EXPECT_EQ(frames, 363);
    EXPECT_EQ(SongTitle.TitleWidth, 0);
    EXPECT_EQ(host.events, (std::vector<std::string>{"title=\"\"", "title=end"}));
}

// The A key in the middle of a showing: the same strip from its start, with a new exit style.
TEST_F(SongTitleTest, ShowingAgainRestartsWithTheSameStrip) {
    Start("/music/abc.mid");
    for (int i = 0; i < 100; ++i) Frame();
    const std::vector<std::uint16_t> strip = Display.TitleStripSurface->pixels;
    ShowSongTitleAgain();
    const std::uint8_t style = SongTitle.TitleExitStyle;
    const std::uint32_t seed = RandomSeed;
    Frame();
    EXPECT_EQ(SongTitle.TitleExitStyle, style) << "the style the request chose";
    EXPECT_EQ(RandomSeed, seed) << "no further random draw";
    EXPECT_EQ(SongTitle.TitleFrame, 1);
    EXPECT_EQ(FirstDrawnColumn(), 319);
    EXPECT_EQ(Display.TitleStripSurface->pixels, strip);
    EXPECT_EQ(SongTitle.TitleWidth, 24);
    EXPECT_EQ(host.events, (std::vector<std::string>{"title=\"abc\"", "title=\"abc\""}));
}

// Eight frames into each exit, over a grey picture.
TEST_F(SongTitleTest, TheTwoExits) {
    for (std::uint8_t style : {0, 1}) {
        ResetSongTitle();
        Start("/music/Vunt Theme.ogg");
        Frame();
        SongTitle.TitleExitStyle = style;
        while (SongTitle.TitleFrame < SongTitle.TitleWidth + 300 + 7) Frame();
        ExpectMatchesGolden(*Display.BackBuffer,
                            style == 1 ? "effects_title_exit_sideways" : "effects_title_exit_down",
                            Display.Layout);
    }
}

} // namespace
} // namespace vunt
