// The song title: which name a music entry shows, the timing of a showing, and its two exits.
#include "display/Blit.h"
#include "display/Display.h"
#include "display/Random.h"
#include "effects/SongTitle.h"
#include "pictures/PictureLoad.h"
#include "support/Golden.h"

#include <gtest/gtest.h>

namespace vunt {
namespace {

class SongTitleTest : public testing::Test {
  protected:
    void SetUp() override {
        ResetDisplay();
        ResetSongTitle();
        CreateOffscreenSurface(Display.BackBuffer, 320, 240);
        CreateOffscreenSurface(Display.ZoomWorkSurface, 320, 240);
        CreateOffscreenSurface(Display.TitleStripSurface, 320, 16);
        LoadBitmapResource(Display.FontSurface, 106);
    }
    void TearDown() override {
        ResetDisplay();
        ResetSongTitle();
    }

    // One composed frame: a grey picture, then the title's step for entry.
    void Frame(std::string& entry) {
        FillSurface(Display.BackBuffer.get(), kGrey);
        if (!SongTitle.TitlePending) return;
        if (SongTitle.TitleFrame == 0 && !TitleFirstFrame(entry)) return;
        TitleShowingFrame();
    }
    // The leftmost column of the title band (rows 188 to 239) that differs from the grey; -1: none.
    static int FirstDrawnColumn() {
        for (int x = 0; x < 320; ++x)
            for (int y = 188; y < 240; ++y)
                if (Display.BackBuffer->At(x, y) != kGrey) return x;
        return -1;
    }

    static constexpr std::uint16_t kGrey = 0x8410;
};

TEST_F(SongTitleTest, TheEntryNamesTheTitle) {
    const struct {
        const char* entry;
        bool shown;
        const char* name; // what the entry becomes
        std::uint16_t width;
    } cases[] = {
        {"/music/abc.mid", true, "abc.mid", 24},
        {"/music/Vunt Theme.ogg", true, "Vunt Theme.ogg", 80},
        {"/music/readme", true, "readme", 48},
        {"/music/a.flac", true, "a.flac", 48}, // not a three-letter extension: shown whole
        {"/x.mid", true, "x.mid", 8},
        {"bare.ogg", true, "bare.ogg", 32}, // no folder: the whole text
        {"/music/na\xef\xbd\x9eme.mp3", false, "na\xef\xbd\x9eme.mp3", 0},
        {"/music/tab\there.mid", false, "tab\there.mid", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.entry);
        ResetSongTitle();
        StartSongTitle();
        std::string entry = c.entry;
        EXPECT_EQ(TitleFirstFrame(entry), c.shown);
        EXPECT_EQ(entry, c.name);
        EXPECT_EQ(SongTitle.TitlePending, c.shown);
        EXPECT_EQ(SongTitle.TitleWidth, c.width);
        if (c.shown) {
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
        StartSongTitle();
        std::string entry = "/music/abc.mid";
        const int w = 24;
        int frames = 0, entering = 0, blinkOn = 0, blinkOff = 0, leaving = 0;
        while (SongTitle.TitlePending && frames < 1000) {
            Frame(entry);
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
        Frame(entry);
        EXPECT_EQ(FirstDrawnColumn(), -1) << "nothing once the showing has ended";
    }
}

// Eight frames into each exit, over a grey picture.
TEST_F(SongTitleTest, TheTwoExits) {
    for (std::uint8_t style : {0, 1}) {
        ResetSongTitle();
        StartSongTitle();
        std::string entry = "/music/Vunt Theme.ogg";
        Frame(entry);
        SongTitle.TitleExitStyle = style;
        while (SongTitle.TitleFrame < SongTitle.TitleWidth + 300 + 7) Frame(entry);
        ExpectMatchesGolden(*Display.BackBuffer,
                            style == 1 ? "effects_title_exit_sideways" : "effects_title_exit_down",
                            Display.Layout);
    }
}

} // namespace
} // namespace vunt
