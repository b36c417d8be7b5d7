// The phases frame by frame: FadeIn's 255 frames, the 35-frame closing by input, the countdown's
// closing into the blank screen, the opening zoom's length and the loading pass's results.
#include "shell_fake_host.h"

#include "display/Blit.h"
#include "effects/EffectRun.h"
#include "pictures/BackgroundChange.h"
#include "pictures/PictureLoad.h"
#include "resources/BuiltIn.h"
#include "settings/Settings.h"
#include "support/TestFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

namespace vunt {
namespace {

// Reads in binary, so no byte is translated. A file that cannot be opened gives an empty vector
// and no error, which callers have to tell apart from an empty file themselves.
std::vector<char> FileBytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class PhasesTest : public ::testing::Test {
  protected:
    // The reset comes first, so that it cannot undo the host, surfaces and folder set after it.
    // Tests use Program.Folder directly; the host's own folder stays empty.
    void SetUp() override {
        ResetProcessState();
        SetHost(&host);
        SetUpDisplay();
        folder = FreshTestFolder("vunt-phases");
        Program.Folder = folder.string();
    }
    // Shutdown runs while the host is still set and the folder still exists; only then are both
    // taken away.
    void TearDown() override {
        Shutdown();
        SetHost(nullptr);
        std::filesystem::remove_all(folder);
    }

    // Frames run until the phase changes (at most limit), counting those run in phase.
    int FramesIn(RunPhase phase, int limit = 1000) {
        int frames = 0;
        // A posted message ends the count too, since a phase may finish by posting Close without
        // changing. The limit turns a phase that never ends into a wrong count instead of a hang.
        while (Saver.SaverPhase == phase && frames < limit && Shell.Posted.empty()) {
            RunFrame();
            ++frames;
        }
        return frames;
    }

    FakeHost host;
    std::filesystem::path folder;
};

TEST_F(PhasesTest, FadeInLastsExactly255Frames) {
    Saver.SaverPhase = RunPhase::FadeIn;
    EXPECT_EQ(FramesIn(RunPhase::FadeIn), 255);
    EXPECT_EQ(Saver.SaverPhase, RunPhase::Running);
}

TEST_F(PhasesTest, InputClosingPlays35FramesThenMarksAndCloses) {
    // The temporary stream closes at the end of this statement, so the A is on disk before the
    // first frame runs.
    std::ofstream(folder / "xcheck.ch", std::ios::binary) << "A";
    Saver.SaverPhase = RunPhase::Closing;
    Saver.ClosingStarted = true;
    int frames = 0;
    // Waits for the posted message and not for a new phase, because this closing ends the program.
    while (Shell.Posted.empty() && frames < 100) {
        RunFrame();
        ++frames;
    }
    EXPECT_EQ(frames, 35);
    EXPECT_EQ(Shell.Posted.front(), MessageType::Close);
    EXPECT_EQ(ClosingZoom.ClosingZoomX, 3);
    EXPECT_EQ(ClosingZoom.ClosingZoomY, 5);
    // The old A is replaced, not appended to: the file holds exactly the letter B, a byte of value
    // 1 and the digit 0.
    EXPECT_EQ(FileBytes(folder / "xcheck.ch"), (std::vector<char>{'B', 1, '0'}));
}

// BlankByTime alone sets this apart from the closing by input: it takes the same 35 frames, but
// then goes to Blank and posts nothing.
TEST_F(PhasesTest, CountdownClosingEndsBlankWithMonitorLowPower) {
    Saver.SaverPhase = RunPhase::Closing;
    Saver.ClosingStarted = Saver.BlankByTime = true;
    EXPECT_EQ(FramesIn(RunPhase::Closing), 35);
    EXPECT_EQ(Saver.SaverPhase, RunPhase::Blank);
    EXPECT_EQ(host.lowPowerRequests, 1);
    EXPECT_TRUE(Shell.Posted.empty());
    // A non-zero fill makes the check below meaningful: the 0 on the primary cannot come from what
    // the back buffer held before the frame.
    FillSurface(Display.BackBuffer.get(), 0x1234);
    RunFrame();
    EXPECT_EQ(Display.PrimarySurface->At(160, 120), 0);
    EXPECT_EQ(Saver.SaverPhase, RunPhase::Blank);
}

TEST_F(PhasesTest, CountdownRunningOutStartsTheClosing) {
    Saver.SaverPhase = RunPhase::Running;
    Overlay.toBlankScrTime = 5000;
    // The two frames run on either side of the 5000 ms deadline, at 4000 and 5001, and only the
    // second may start the closing.
    host.clock = 4000; // RunTimeMs follows the clock in the fake
    RunFrame();
    EXPECT_EQ(Saver.SaverPhase, RunPhase::Running);
    host.clock = 5001;
    RunFrame();
    EXPECT_EQ(Saver.SaverPhase, RunPhase::Closing);
    EXPECT_TRUE(Saver.ClosingStarted);
    EXPECT_TRUE(Saver.BlankByTime);
}

// Takes the start-up steps by hand, in order: no settings file is found in the fresh folder, the
// defaults are written, then the first fields and the picture are read. The frames after that do
// the rest.
TEST_F(PhasesTest, OpeningZoomThenLoadingPassWithDefaults) {
    ASSERT_FALSE(ReadSettingsFile(Program.Folder, Shell.SettingsFile));
    CreateDefaultSettings(Program.Folder, Shell.SettingsFile);
    ReadSettingsFields(Shell.SettingsFile, 1, 8, Shell.Fields);
    LoadPictureField(Shell.Fields.VuntPicture, Display.VuntPictureSurface, 105);
    Shell.BasicColorG = 200;
    EXPECT_EQ(FramesIn(RunPhase::Opening), 256);
    EXPECT_EQ(Saver.SaverPhase, RunPhase::FadeIn);
    // The scale keeps its fraction in the low 16 bits, so the shift leaves the whole part.
    EXPECT_EQ(OpeningZoom.OpeningScale >> 16, 2556);
    // Both masks are runs of low one bits, 2047 being 2^11 - 1 and 16383 being 2^14 - 1.
    EXPECT_EQ(EffectRuns.EffectMask[EffectIndex(EffectId::SpreadA1)], 2047);
    EXPECT_EQ(EffectRuns.EffectMask[EffectIndex(EffectId::ROGO2)], 16383);
    EXPECT_TRUE(Compose.Auto_Word);
    EXPECT_TRUE(Overlay.DateView);
    EXPECT_FALSE(BackgroundChange.ChangeEnabled);
    // The list of change modes is built even though changing is switched off.
    EXPECT_EQ(BackgroundChange.ChangeModeCount, 8);
    EXPECT_EQ(Shell.Fields.SpinSpeedXY, 3);
    EXPECT_EQ(Shell.Fields.TypeSpeed, 7);
    EXPECT_EQ(Music.MusicEntry, "default");
    // The pen takes a quarter of the green set above: 200 >> 2 is 50.
    EXPECT_EQ(LinePen.color, PackColor(0, 200 >> 2, 0));
    EXPECT_FALSE(Shell.SettingsFile.open);
    const struct {
        const char* name;
        const char* kind;
        int id;
    } assets[] = {{"VuntScr.doc", "text", 111},
                  {"VuntScreenSaver.wav", "wave", 118},
                  {"VuntScreenSaver.mid", "sound", 115}};
    for (const auto& asset : assets) {
        const std::span<const std::uint8_t> builtIn = BuiltInResource(asset.kind, asset.id);
        const std::vector<char> bytes = FileBytes(folder / asset.name);
        // Needed before the comparison: a missing file reads as empty and would equal an empty
        // resource.
        ASSERT_FALSE(builtIn.empty()) << asset.name;
        // With both ends given, std::equal also compares the lengths. The cast matters where char
        // is signed, as a byte of 0x80 would otherwise be -128 and not 128.
        EXPECT_TRUE(
            std::equal(bytes.begin(), bytes.end(), builtIn.begin(), builtIn.end(),
                       [](char a, std::uint8_t b) { return static_cast<std::uint8_t>(a) == b; }))
            << asset.name;
    }
}

// From 1 to 15 the mask has that many low bits set, so 10 gives 1023. From 16 up it is -1, all
// bits set; zero and negative numbers give 0.
TEST(EffectMaskTest, ProbabilityByteGivesMask) {
    const struct {
        int n;
        std::int32_t mask;
    } cases[] = {{1, 1},    {10, 1023}, {15, 32767}, {16, -1}, {30, -1},
                 {127, -1}, {0, 0},     {-1, 0},     {-128, 0}};
    for (const auto& c : cases) {
        EXPECT_EQ(MakeEffectMask(static_cast<std::int8_t>(c.n)), c.mask) << "n = " << c.n;
    }
    // The fixed seed makes the 1000 draws the same in each run.
    SeedRandom(1);
    int passes = 0;
    for (int i = 0; i < 1000; ++i) passes += EffectTriggered(0) ? 1 : 0;
    EXPECT_EQ(passes, 0);
}

// The list holds the indexes of the set flags: flags 2 and 5 give 2, 5. With no flag set it falls
// back to mode 0, so it is not left empty. The second build also shows that the list starts
// afresh, as the count is 1 and not 3.
TEST(ChangeModeListTest, SetFlagsInOrderOrModeZeroAlone) {
    ResetBackgroundChange();
    BuildChangeModeList({0, 0, 1, 0, 0, 1, 0, 0});
    EXPECT_EQ(BackgroundChange.ChangeModeCount, 2);
    EXPECT_EQ(BackgroundChange.ChangeModeList[0], 2);
    EXPECT_EQ(BackgroundChange.ChangeModeList[1], 5);
    BuildChangeModeList({});
    EXPECT_EQ(BackgroundChange.ChangeModeCount, 1);
    EXPECT_EQ(BackgroundChange.ChangeModeList[0], 0);
}

} // namespace
} // namespace vunt
