// The background change: every mode's length and hand-over, its drawn frames, and the scheduler.
#include "backends/headless/HeadlessPlatform.h"
#include "common/ProgramFolder.h"
#include "common/Random.h"
#include "common/Trace.h"
#include "display/Blit.h"
#include "display/Display.h"
#include "display/Distort.h"
#include "pictures/BackgroundChange.h"
#include "pictures/ChangePick.h"
#include "pictures/PictureLoad.h"
#include "pictures/change/ChangeDraw.h"
#include "support/Golden.h"
#include "support/TestFolder.h"
#include "support/TestPictures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace vunt {
namespace {

namespace fs = std::filesystem;

// Real files, libraries and worker threads; a clock the test moves; the trace kept.
class ChangeHost : public HeadlessPlatform {
  public:
    // Moves only when a test adds to it or a decode adds decodeMs, so whether a change is due
    // never depends on how fast the machine runs.
    std::uint32_t clock = 5000;
    // False makes StartWorker run the job before it returns, on the calling thread, and takes
    // precedence over asynchronous.
    bool workerThreads = true;
    // Each trace call as "key=value", in call order. Tests clear it between cases so that they can
    // compare the whole list, which also catches events nobody expected.
    std::vector<std::string> events;

    std::uint32_t ClockMs() override { return clock; }
    void Trace(const std::string& key, const std::string& value) override {
        events.push_back(key + "=" + value);
    }
    // Taken when the fixture builds the host. That is the thread that later calls Frame(), so any
    // other id seen in a plug-in call belongs to a worker.
    std::thread::id frameThread = std::this_thread::get_id();
    // Counts support questions as well as decodes, so zero means that neither kind of plug-in call
    // was made from the frame thread.
    int decodesOnTheFrameThread = 0;
    PluginReply PluginIsSupported(const std::string& plugin, const std::string& picture) override {
        decodesOnTheFrameThread += std::this_thread::get_id() == frameThread;
        return HeadlessPlatform::PluginIsSupported(plugin, picture);
    }
    std::uint32_t decodeMs = 0; // how far a plug-in decode moves the clock (no worker threads)
    // Atomic because workers raise it while the test thread may read it.
    std::atomic<int> decodes{0};
    PluginReply PluginGetPicture(const std::string& plugin, const std::string& picture) override {
        decodesOnTheFrameThread += std::this_thread::get_id() == frameThread;
        ++decodes;
        clock += decodeMs;
        return HeadlessPlatform::PluginGetPicture(plugin, picture);
    }
    // Worker threads whose jobs are done whenever asked (as in a headless run), or, with
    // asynchronous, done when they are.
    bool asynchronous = false;
    // With asynchronous set, the call names PosixPlatform directly and so bypasses the
    // HeadlessPlatform version, whose jobs count as finished whenever they are asked about.
    std::unique_ptr<WorkerJob> StartWorker(std::function<void()> job) override {
        if (!workerThreads) return RunJobAtOnce(job);
        if (asynchronous) return PosixPlatform::StartWorker(std::move(job));
        return HeadlessPlatform::StartWorker(std::move(job));
    }
};

// Each call loads a fresh surface owned by the returned slot, so a test can put the old background
// back after a change has replaced it.
SurfaceSlot BuiltInPicture(int id) {
    SurfaceSlot slot;
    LoadBitmapResource(slot, id);
    return slot;
}

// Seeds the generator so that its next number passes want.
void SeedSoThat(const std::function<bool(std::uint32_t)>& want) {
    // Tries seeds upward from 0 and has no other exit, so want must accept some number the
    // generator can produce.
    for (std::uint32_t seed = 0;; ++seed) {
        RandomSeed = seed;
        if (want(NextRandom())) {
            // The trial call to NextRandom() has already moved the generator on. Putting the seed
            // back lets the code under test draw the very number that was accepted.
            RandomSeed = seed;
            return;
        }
    }
}

class ChangeTest : public testing::Test {
  protected:
    void SetUp() override {
        // The host goes in first and TearDown takes it out last, so the resets, loads and surface
        // creation in between all run with a host in place.
        SetHost(&host);
        ResetDisplay();
        ResetDistortState();
        ResetBackgroundChange();
        InitDisplay();
        ReadPixelFormat();
        CreateOffscreenSurface(Display.ZoomWorkSurface, 320, 240);
        Display.BackPictureSurface = BuiltInPicture(107);
        Display.NextPictureSurface = BuiltInPicture(105);
        // These are copies of the pixels, so they can still be compared once the change has
        // replaced the surface they came from.
        oldPicture = Display.BackPictureSurface->pixels;
        newPicture = Display.NextPictureSurface->pixels;
        BackgroundChange.ChangeEnabled = true;
    }
    void TearDown() override {
        ResetBackgroundChange();
        ResetDisplay();
        ResetDistortState();
        PluginFolder.clear();
        SetHost(nullptr);
    }
    // Starts a change of mode whose first step will draw variant (the change itself not loading).
    void StartMode(int mode, std::uint32_t variant) {
        // A one-entry list at slot 0 leaves no choice of mode. Setting ChangeRunning directly
        // bypasses the scheduler, so nothing is loaded and NextPictureSurface stays as the test
        // left it.
        BackgroundChange.ChangeModeList = {static_cast<std::uint8_t>(mode)};
        BackgroundChange.ChangeModeCount = 1;
        BackgroundChange.ChangeSlot = 0;
        BackgroundChange.ChangeStep = 0;
        BackgroundChange.ChangeRunning = true;
        // The variant must be one the mode can yield, or the seed search does not end.
        SeedSoThat([&](std::uint32_t r) { return ChangeVariantOf(mode, r) == variant; });
    }
    // One composed frame: the background, then the change step.
    void Frame() {
        // The full-screen copy comes first because the step draws on top of it. It also wipes the
        // previous frame's drawing, so each frame shows the result of a single step.
        BlitFast(Display.BackBuffer.get(), 0, 0, 320, 240, Display.BackPictureSurface.get(), 0, 0,
                 CopyAll);
        BackgroundChangeStep();
    }
    // Counts frames from the call, not up to an absolute step. The two agree only straight after
    // StartMode.
    void FramesTo(int step) {
        for (int i = 0; i < step; ++i) Frame();
    }
    bool BackgroundIsNew() const { return Display.BackPictureSurface->pixels == newPicture; }

    ChangeHost host;
    std::vector<std::uint16_t> oldPicture, newPicture;
};

TEST_F(ChangeTest, EveryModeAndVariantRunsItsStepsAndHandsOverTheNewPicture) {
    struct Case {
        int mode;
        std::uint32_t variant;
        int steps;
        int newBackgroundAt; // the step after which BackPictureSurface holds the new picture
    };
    // Slides move two pixels a step: crossing 320 columns takes 160 steps and crossing 240 rows
    // takes 120. LusterMode variant 2 is the one case where the hand-over, at 160, comes before
    // the end, at 320.
    const Case cases[] = {
        {ScrollMode, 0, 160, 160},  {ScrollMode, 1, 160, 160},  {ScrollMode, 2, 120, 120},
        {ScrollMode, 3, 120, 120},  {ScrollMode, 4, 160, 160},  {ScrollMode, 5, 160, 160},
        {ScrollMode, 6, 160, 160},  {ScrollMode, 7, 160, 160},  {Scroll2Mode, 0, 160, 160},
        {Scroll2Mode, 1, 160, 160}, {Scroll2Mode, 2, 120, 120}, {Scroll2Mode, 3, 120, 120},
        {SlashMode, 1, 222, 222},   {SlashMode, 2, 222, 222},   {LusterMode, 0, 320, 320},
        {LusterMode, 1, 375, 375},  {LusterMode, 2, 320, 160},  {DorodoroMode, 0, 150, 150},
        {BlockMode, 0, 357, 357},   {BlockMode, 1, 640, 640},   {TBlockMode, 0, 320, 320},
        {TBlockMode, 1, 320, 320},  {ExpMode, 0, 116, 116},     {ExpMode, 1, 116, 116},
        {ExpMode, 2, 116, 116},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(ChangeModeName(c.mode)) + " v " + std::to_string(c.variant));
        // The previous case left the new picture here, which would make BackgroundIsNew() true
        // from the first step. NextPictureSurface is not reloaded, so a change must leave it
        // intact.
        Display.BackPictureSurface = BuiltInPicture(107);
        host.events.clear();
        StartMode(c.mode, c.variant);
        int steps = 0, handedOver = 0;
        // The longest case takes 640 steps. The bound turns a change that never ends into a failed
        // step count instead of a hang.
        while (BackgroundChange.ChangeRunning && steps < 1000) {
            host.clock += 16;
            Frame();
            ++steps;
            // Keeps only the first step at which the background is new; steps was raised just
            // before, so the count starts at 1.
            if (handedOver == 0 && BackgroundIsNew()) handedOver = steps;
        }
        EXPECT_EQ(steps, c.steps);
        EXPECT_EQ(handedOver, c.newBackgroundAt);
        // The clock moved before the last frame, so this checks that the interval to the next
        // change is counted from the frame in which this one ended.
        EXPECT_EQ(BackgroundChange.ChangeStart, host.clock);
        const std::string name = ChangeModeName(c.mode);
        EXPECT_EQ(host.events, (std::vector<std::string>{"change=" + name + "/" +
                                                             std::to_string(c.variant) + "+",
                                                         "change=" + name + "-"}));
    }
}

TEST_F(ChangeTest, DrawnFramesOfEveryMode) {
    struct Case {
        int mode;
        std::uint32_t variant;
        int step;
        const char* golden;
    };
    const Case cases[] = {
        {ScrollMode, 4, 41, "change_scroll_v4_step41"},
        {ScrollMode, 3, 60, "change_scroll_v3_step60"},
        {Scroll2Mode, 1, 100, "change_scroll2_v1_step100"},
        {SlashMode, 1, 120, "change_slash_v1_step120"},
        {SlashMode, 2, 80, "change_slash_v2_step80"},
        {LusterMode, 0, 250, "change_luster_v0_step250"},
        {LusterMode, 2, 100, "change_luster_v2_step100"},
        {DorodoroMode, 0, 60, "change_dorodoro_step60"},
        {BlockMode, 0, 75, "change_block_v0_step75"},
        {BlockMode, 1, 560, "change_block_v1_step560"},
        {TBlockMode, 0, 40, "change_tblock_v0_step40"},
        {ExpMode, 0, 60, "change_exp_v0_step60"},
        {ExpMode, 2, 116, "change_exp_v2_last_step"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.golden);
        // Clears what an earlier mode's drawing left behind, so each golden image depends on its
        // own case alone.
        ResetDistortState();
        Display.BackPictureSurface = BuiltInPicture(107);
        StartMode(c.mode, c.variant);
        // Stops part-way through the change, except for the final case, whose step 116 is the last
        // one of ExpMode.
        FramesTo(c.step);
        ExpectMatchesGolden(*Display.BackBuffer, c.golden, Display.Layout);
    }
}

TEST_F(ChangeTest, ScrollStepsFromTheSlideAndUncoverEdgeCases) {
    StartMode(ScrollMode, 4);
    FramesTo(40);
    EXPECT_EQ(Display.BackBuffer->pixels, oldPicture)
        << "the diagonal slide shows no row by step 40";
    Frame();
    for (int y = 0; y < 240; ++y)
        for (int x = 0; x < 320; ++x) {
            // After 41 steps the offset is 320 - 2 * 41 = 238 on both axes, leaving 320 - 238 = 82
            // columns and 240 - 238 = 2 rows. At step 40 it was 240, the full height, hence no
            // row. The new picture's lower right corner appears at the screen's upper left.
            const bool shown = x < 82 && y < 2;
            ASSERT_EQ(Display.BackBuffer->At(x, y),
                      shown ? Display.NextPictureSurface->At(238 + x, 238 + y)
                            : Display.BackPictureSurface->At(x, y))
                << x << "," << y;
        }
    Display.BackPictureSurface = BuiltInPicture(107);
    StartMode(Scroll2Mode, 1);
    Frame();
    for (int y = 0; y < 240; ++y)
        for (int x = 0; x < 320; ++x)
            ASSERT_EQ(
                Display.BackBuffer->At(x, y),
                (x >= 318 ? Display.NextPictureSurface : Display.BackPictureSurface)->At(x, y))
                << x << "," << y;
}

TEST(ChangeOffsets, AnOffsetMovesTwoTowardZeroOnce) {
    // Zero stays put, but an odd offset steps across it: 1 becomes -1 and -1 becomes 1, so it
    // would never settle. Slides therefore need even starting offsets such as 320 and -240.
    const std::int16_t cases[][2] = {{320, 318}, {-240, -238}, {2, 0}, {-2, 0},
                                     {0, 0},     {1, -1},      {-1, 1}};
    for (const auto& c : cases) {
        std::int16_t offset = c[0];
        MoveTowardZero(offset);
        EXPECT_EQ(offset, c[1]) << c[0];
    }
}

TEST_F(ChangeTest, BlockSpreadSkipsFromOneFortyEightToOneFiftyTwo) {
    StartMode(BlockMode, 0);
    std::vector<int> seen;
    for (int i = 0; i < 77; ++i) {
        Frame();
        seen.push_back(BackgroundChange.ChangeStep);
    }
    // Index 73 is the 74th frame. ChangeStep is not a frame count in this mode: it stands at 148
    // after 74 frames, then grows by four a frame.
    EXPECT_EQ(std::vector<int>(seen.begin() + 73, seen.end()),
              (std::vector<int>{148, 152, 156, 160}));
}

TEST_F(ChangeTest, ExpandNeverDrawsAtActualSize) {
    StartMode(ExpMode, 0);
    std::vector<int> seen;
    while (BackgroundChange.ChangeRunning) {
        Frame();
        seen.push_back(BackgroundChange.ChangeStep);
    }
    // The values pass 512 without landing on it. The last entry is read after the change has
    // ended, so ending must leave ChangeStep at its final value.
    EXPECT_EQ(std::count(seen.begin(), seen.end(), 512), 0);
    EXPECT_EQ(seen.back(), 516);
}

TEST_F(ChangeTest, AnEmptyNextPictureDrawsNothingAndKeepsTheBackground) {
    for (int mode = 0; mode < ChangeModeTotal; ++mode) {
        SCOPED_TRACE(ChangeModeName(mode));
        Display.NextPictureSurface.reset();
        // SlashMode gets variant 2 because the table of cases above lists only 1 and 2 for it; a
        // variant it cannot yield would keep SeedSoThat searching.
        StartMode(mode, mode == SlashMode ? 2 : 0);
        while (BackgroundChange.ChangeRunning) {
            Frame();
            // These four modes are left out of the frame-by-frame comparison. The check after the
            // loop, that the background itself is untouched, covers every mode.
            if (mode != LusterMode && mode != DorodoroMode && mode != BlockMode &&
                mode != TBlockMode) {
                ASSERT_EQ(Display.BackBuffer->pixels, oldPicture);
            }
        }
        EXPECT_EQ(Display.BackPictureSurface->pixels, oldPicture);
    }
}

// The scheduler over a real folder of pictures.
class SchedulerTest : public ChangeTest {
  protected:
    void SetUp() override {
        // The base set-up must run first, since its resets would otherwise undo the folder,
        // interval and start time set below.
        ChangeTest::SetUp();
        root = FreshTestFolder("change");
        fs::create_directories(root / "pictures");
        fs::create_directories(root / "plugins");
        host.programFolder = root.string();
        Program.Folder = host.programFolder;
        BackgroundChange.Folder = (root / "pictures").string();
        // Frames are 16 ms apart in RunChanges, so with this interval a change is due on every
        // idle frame there.
        BackgroundChange.ChangeInterval = 1;
        BackgroundChange.ChangeStart = host.clock;
        PluginFolder = (root / "plugins").string();
    }
    void TearDown() override {
        // Resetting the background change drops any pick still being made, so this comes before
        // the folder it reads is deleted.
        ChangeTest::TearDown();
        ResetProgramFolder();
        fs::remove_all(root);
    }
    // Writes a square picture of one flat colour, given as 0xRRGGBB, replacing any file of that
    // name. With a single colour, any pixel can be checked whatever the scaling.
    void WriteBmp(const std::string& name, std::uint32_t colour, int size = 8) {
        auto bytes = Bmp24(size, size, [&](int, int) { return colour; });
        std::ofstream(root / "pictures" / name, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()),
                   static_cast<std::streamsize>(bytes.size()));
    }
    void WriteText(const std::string& name, const std::string& text) {
        std::ofstream(root / "pictures" / name) << text;
    }
    void InstallPlugin(const std::string& built) {
        // copy_file throws if the target already exists, so a test can install a given plug-in
        // only once.
        fs::copy_file(fs::path(VUNT_BINARY_DIR) / "test-plugins" / (built + ".spi"),
                      root / "plugins" / (built + ".spi"));
    }
    // Runs frames (16 ms apart) until count changes have started, or a frame limit.
    void RunChanges(int count) {
        int started = 0;
        for (int frame = 0; frame < 20000 && started < count; ++frame) {
            // Sampled before the frame, so a start is counted only when this frame turns an idle
            // state into a running one. The last change is then played out with the clock standing
            // still, so on return nothing is running and no new change is due until the clock
            // moves.
            const bool idle = !BackgroundChange.ChangeRunning;
            host.clock += 16;
            Frame();
            started += idle && BackgroundChange.ChangeRunning;
        }
        while (BackgroundChange.ChangeRunning) Frame();
    }
    std::vector<std::string> Events(const std::string& prefix) const {
        std::vector<std::string> out;
        for (const std::string& e : host.events)
            if (e.rfind(prefix, 0) == 0) out.push_back(e);
        return out;
    }
    static std::uint16_t Packed(std::uint32_t rgb) {
        // The result depends on the pixel format that ReadPixelFormat() set up in the fixture, so
        // this must be called after SetUp.
        Rgb c = ReduceColor(rgb >> 16, (rgb >> 8) & 0xFF, rgb & 0xFF);
        return PackColor(c.r, c.g, c.b);
    }

    fs::path root;
};

TEST_F(SchedulerTest, TheIntervalIsMeasuredUnsignedFromTheEndOfTheLastChange) {
    struct Case {
        std::uint32_t start, interval, now;
        bool starts;
    };
    // A change starts only when now - start, in 32 bits, is greater than the interval. From
    // 0xFFFFFFF0, 0x50 is 96 ms later and too early for 100, while 0x60 is 112 ms later and
    // starts. The largest interval can never be exceeded, even by 4999 - 5000, which wraps to that
    // same value.
    const Case cases[] = {
        {5000, 1, 5001, false},
        {5000, 1, 5002, true},
        {5000, 0xFFFFFFFF, 4999, false},
        {5000, 0xFFFFFFFF, 0xFFFFFFFF, false},
        {0xFFFFFFF0, 100, 0x50, false},
        {0xFFFFFFF0, 100, 0x60, true},
        {0, 0, 0, false},
        {0, 0, 1, true},
    };
    WriteBmp("a.bmp", 0xFF0000);
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.start) + " + " + std::to_string(c.interval) + " at " +
                     std::to_string(c.now));
        // A case that started a change leaves it running, and the next call would then advance it
        // instead of testing the interval.
        BackgroundChange.ChangeRunning = false;
        BackgroundChange.ChangeStart = c.start;
        BackgroundChange.ChangeInterval = c.interval;
        host.clock = c.now;
        BackgroundChangeStep();
        EXPECT_EQ(BackgroundChange.ChangeRunning, c.starts);
    }
}

TEST_F(SchedulerTest, ModeFlagsChooseTheModes) {
    struct Case {
        std::array<std::uint8_t, 8> flags;
        std::vector<int> modes;
    };
    // The flag's index is the mode number, and any nonzero value, such as 9, switches the mode on.
    // With no flag set the list falls back to ScrollMode.
    const Case cases[] = {
        {{0, 0, 0, 0, 0, 0, 0, 0}, {ScrollMode}},
        {{0, 0, 0, 0, 0, 0, 1, 0}, {TBlockMode}},
        {{1, 0, 0, 0, 0, 9, 0, 1}, {ScrollMode, BlockMode, ExpMode}},
    };
    WriteBmp("a.bmp", 0xFF0000);
    for (const Case& c : cases) {
        BuildChangeModeList(c.flags);
        host.events.clear();
        RunChanges(12);
        std::vector<int> used;
        for (const std::string& e : Events("change=")) {
            // Load, skip and end events also begin with "change=". Only a start event has the mode
            // name followed by a slash, so each change counts once and "scroll" cannot match
            // "scroll2".
            for (int mode = 0; mode < ChangeModeTotal; ++mode)
                if (e.rfind("change=" + std::string(ChangeModeName(mode)) + "/", 0) == 0)
                    used.push_back(mode);
        }
        ASSERT_EQ(used.size(), 12u);
        // unique() removes only neighbouring duplicates, so the sort is needed. It also means the
        // expected modes must be listed in ascending order.
        std::sort(used.begin(), used.end());
        used.erase(std::unique(used.begin(), used.end()), used.end());
        EXPECT_EQ(used, c.modes);
    }
}

TEST_F(SchedulerTest, PicturesFollowTheFolderOrderAndNamesTellBmpFromPlugIns) {
    InstallPlugin("accept");
    WriteBmp("a.bmp", 0xFF0000);
    WriteText("b.txt", "not a picture");
    WriteText("c.pic", "TESTPIC 4 4 ok");
    WriteBmp("notbmp", 0x00FF00);
    WriteBmp("photo.BMP", 0x0000FF);
    WriteBmp("x \"y\".bmp", 0x00FFFF);
    RunChanges(5);
    const std::vector<std::string> picks = [&] {
        std::vector<std::string> out;
        // Keeps only picks, in order; 7 is the length of "change=".
        for (const std::string& e : host.events)
            if (e.rfind("change=load:", 0) == 0 || e.rfind("change=skip:", 0) == 0)
                out.push_back(e.substr(7));
        return out;
    }();
    // Five loads for five changes. The name test is case-sensitive and needs no dot: notbmp loads,
    // photo.BMP does not. The fourth change fails on photo.BMP, wraps past the end of the folder
    // and loads c.pic. On that way a.bmp is skipped, though it loaded as the first try of a
    // change. Blanks and quotes are traced as \x20 and \x22.
    EXPECT_EQ(picks,
              (std::vector<std::string>{"load:a.bmp", "skip:b.txt", "load:c.pic", "load:notbmp",
                                        "skip:photo.BMP", "skip:x\\x20\\x22y\\x22.bmp",
                                        "skip:a.bmp", "skip:b.txt", "load:c.pic", "load:notbmp"}));
}

TEST_F(SchedulerTest, AFolderNothingOfWhichDecodesEndsTheRetryAndKeepsThePicture) {
    InstallPlugin("refuse");
    WriteText("a.txt", "one");
    WriteText("b.txt", "two");
    RunChanges(2);
    EXPECT_EQ(Events("change=load:").size(), 0u);
    // Each of the two changes tries both entries once and then gives up. The changes still run,
    // using the next picture that was already there.
    EXPECT_EQ(Events("change=skip:").size(), 2u * 2u) << "one pass over the two entries";
    EXPECT_EQ(Display.NextPictureSurface->pixels, newPicture);
}

TEST_F(SchedulerTest, APictureChangedOrRemovedAfterItWasDecodedAheadIsTakenAsItIsNow) {
    WriteBmp("a.bmp", 0xFF0000);
    WriteBmp("b.bmp", 0x00FF00);
    RunChanges(1);
    BackgroundChangeStep(); // the idle frame starts decoding b.bmp ahead
    // Colour and size both change, so the file differs in length as well as in content from the
    // one decoded ahead.
    WriteBmp("b.bmp", 0x0000FF, 16);
    RunChanges(1);
    // Green here would mean that the copy decoded ahead was shown although the file had since been
    // replaced.
    EXPECT_EQ(Display.BackPictureSurface->At(5, 5), Packed(0x0000FF));
    BackgroundChangeStep(); // a.bmp ahead
    fs::remove(root / "pictures" / "a.bmp");
    fs::remove(root / "pictures" / "b.bmp");
    // Copied before the folder is empty, to compare with afterwards; by now this is no longer
    // either of the fixture's pictures.
    const std::vector<std::uint16_t> shown = Display.BackPictureSurface->pixels;
    RunChanges(3);
    EXPECT_EQ(Display.BackPictureSurface->pixels, shown) << "an emptied folder changes nothing";
    // Covers the whole test: a.bmp appears once, so the copy decoded ahead was not used after its
    // file was removed.
    EXPECT_EQ(Events("change=load:"),
              (std::vector<std::string>{"change=load:a.bmp", "change=load:b.bmp"}));
    // An empty folder has no entry to try ("." and ".." are none).
    EXPECT_EQ(Events("change=skip:"), std::vector<std::string>{});
}

TEST_F(SchedulerTest, TheIntervalStartsWhenTheLoadingFrameEndsAfterTheFirstDecode) {
    InstallPlugin("accept");
    WriteText("a.pic", "TESTPIC 4 4 ok");
    // Without workers the first decode runs inside PrepareBackgroundChange and moves the test's
    // clock by decodeMs.
    host.workerThreads = false;
    host.decodeMs = 3000;
    Settings settings;
    settings.UseAutoBmpChange = BackgroundChange.Folder;
    settings.ChangdTime = 1000;
    PrepareBackgroundChange(settings);
    // One decode takes the clock from 5000 to 8000, and the interval must count from there. At
    // 9000 exactly 1000 ms have passed, which is not yet more than the interval; counted from 5000
    // the change would start.
    EXPECT_EQ(BackgroundChange.ChangeStart, host.clock);
    host.clock += 1000;
    BackgroundChangeStep();
    EXPECT_FALSE(BackgroundChange.ChangeRunning) << "the slow first decode is not interval time";
}

TEST_F(SchedulerTest, TheFrameThreadDecodesNothingWhileTheFolderStaysAsItWas) {
    InstallPlugin("accept");
    WriteText("a.pic", "TESTPIC 4 4 ok");
    WriteText("b.pic", "TESTPIC 6 2 ok");
    Settings settings;
    settings.UseAutoBmpChange = BackgroundChange.Folder;
    settings.ChangdTime = 1;
    PrepareBackgroundChange(settings);
    ASSERT_TRUE(BackgroundChange.ChangeEnabled);
    RunChanges(6);
    EXPECT_EQ(Events("change=load:").size(), 6u);
    EXPECT_EQ(host.decodesOnTheFrameThread, 0);
    // Without this wait the worker might read a.pic only after the change below, and the decode
    // count would depend on thread timing.
    WaitDecodeAhead(); // a.pic, made ahead before it changes
    std::ofstream(root / "pictures" / "a.pic", std::ios::app) << " changed";
    // Read after the wait, so the decode of the old a.pic is not among those counted.
    const int before = host.decodes;
    RunChanges(2);
    // The last decode may still be under way when the changes end; waiting makes the count final.
    WaitDecodeAhead();
    EXPECT_EQ(host.decodes - before, 3) << "a changed file is decoded again as it is now";
    EXPECT_EQ(host.decodesOnTheFrameThread, 0) << "on the worker";
}

TEST_F(SchedulerTest, DecodingAheadOnAWorkerKeepsTheOrderOfEverythingSeen) {
    InstallPlugin("accept");
    WriteBmp("a.bmp", 0xFF0000);
    WriteText("b.txt", "no");
    WriteText("c.pic", "TESTPIC 3 5 ok");
    WriteBmp("d.bmp", 0x00FF00);
    BuildChangeModeList({1, 1, 1, 1, 1, 1, 1, 1});
    std::vector<std::vector<std::string>> runs;
    for (bool threads : {false, true}) {
        // Both runs must start alike: same seed, a fresh folder scan, clean distort state and no
        // time elapsed. Otherwise the event lists could differ for reasons other than threading.
        // The clock itself runs on, as only differences from ChangeStart matter.
        ResetDistortState();
        host.workerThreads = threads;
        host.events.clear();
        RandomSeed = 77;
        BackgroundChange.ChangeScan = FolderScan{};
        BackgroundChange.ChangeStart = host.clock;
        RunChanges(10);
        runs.push_back(host.events);
    }
    EXPECT_EQ(runs[0], runs[1]);
    // The events were cleared at the start of each pass, so these ten loads belong to the run with
    // worker threads.
    EXPECT_EQ(Events("change=load:").size(), 10u);
}

// A plug-in that hangs on the first picture: the loading pass and the frames go on, the change
// starts on the first frame after its pick is made (the hang broken at its time limit, the next
// picture decoded), and its events are on that frame; dropping the pick ends a hanging call.
TEST_F(SchedulerTest, AHangingPluginDelaysOnlyTheChangeWhosePickItHolds) {
    fs::copy_file(fs::path(VUNT_BINARY_DIR) / "test-plugins" / "hostile.spi",
                  root / "plugins" / "hostile.spi");
    WriteText("a.pic", "HOSTILE decode hang");
    WriteText("b.pic", "HOSTILE decode ok");
    // The hang needs a worker that really runs alongside the frames; the default one is finished
    // whenever asked, so a frame would wait for the plug-in.
    host.asynchronous = true;
    host.pluginTimeLimitMs = 1500;
    Settings settings;
    settings.UseAutoBmpChange = BackgroundChange.Folder;
    settings.ChangdTime = 1;
    PrepareBackgroundChange(settings);
    EXPECT_FALSE(DecodeAheadReady()) << "the loading pass waited for the pick";
    int frames = 0;
    while (!BackgroundChange.ChangeRunning && frames < 100000) {
        // Cleared every frame, so after the loop the list holds just the events of the frame on
        // which the change started.
        host.events.clear();
        host.clock += 16;
        Frame();
        ++frames;
        // The plug-in's limit runs in real time, which the test's clock does not move, so the loop
        // has to let real time pass.
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_TRUE(BackgroundChange.ChangeRunning);
    // The hang lasts 1.5 s, a frame here at least 1 ms; the interval is over on the first frame.
    EXPECT_GT(frames, 10) << "the change started before its pick was made";
    const std::string plugin = TraceWord((root / "plugins" / "hostile.spi").string());
    // The broken call, the skip and the load were all held back until this frame. No mode start is
    // among them, so the first drawing step comes on a later frame.
    EXPECT_EQ(host.events, (std::vector<std::string>{"plugin=broke:" + plugin, "change=skip:a.pic",
                                                     "change=load:b.pic"}));
    while (BackgroundChange.ChangeRunning) Frame();
    // Far above the ten seconds allowed below, so the time limit cannot be what ends the second
    // hang.
    host.pluginTimeLimitMs = 60000;
    host.clock += 16;
    Frame(); // the next pick, a.pic, hangs again
    // Gives the worker time to get into the hanging call, so that the reset has a call in progress
    // to break off.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    const auto start = std::chrono::steady_clock::now();
    ResetBackgroundChange();
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10))
        << "dropping the pick waited for the plug-in";
}

} // namespace
} // namespace vunt
