// The nearest-neighbour scaler of the desktop backend, its black bars, and presents of the changed
// parts only, which show on the screen what presents of the whole frame show, over whole runs.
#include "backends/headless/HeadlessPlatform.h"
#include "backends/sdl/XShmImage.h"
#include "common/Hosting.h"
#include "display/Present.h"
#include "display/Scaler.h"
#include "effects/EffectTable.h"
#include "shell/Entry.h"
#include "shell/InScreenBox.h"
#include "shell/ProcessState.h"
#include "support/HeadlessRun.h"
#include "support/TestFolder.h"
#include "support/TestPictures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

namespace vunt {
namespace {

// A 2 x 2 frame of the screen pixels 1, 2 / 3, 4.
const std::uint32_t TinyFrame[] = {1, 2, 3, 4};

TEST(SdlScaler, EachScreenPixelShowsItsNearestFramePixel) {
    struct Case {
        int w, h;
        FramePart target;
        std::vector<std::uint32_t> expected;
    };
    const Case cases[] = {
        {4, 4, {0, 0, 4, 4}, {1, 1, 2, 2, 1, 1, 2, 2, 3, 3, 4, 4, 3, 3, 4, 4}},
        {3, 3, {0, 0, 3, 3}, {1, 1, 2, 1, 1, 2, 3, 3, 4}},
        {5, 2, {1, 0, 3, 2}, {9, 1, 1, 2, 9, 9, 3, 3, 4, 9}},
    };
    for (const Case& c : cases) {
        std::vector<std::uint32_t> screen(static_cast<std::size_t>(c.w * c.h), 9);
        NearestScaler scaler;
        scaler.Prepare(2, 2, c.target);
        scaler.Scale(TinyFrame, {0, 0, 2, 2}, screen.data(), c.w);
        EXPECT_EQ(screen, c.expected) << c.w << "x" << c.h;
    }
}

TEST(SdlScaler, APartOfTheFrameDrawsExactlyTheScreenPixelsThatShowIt) {
    struct Case {
        int width, height;
        FramePart target;
    } cases[] = {
        {320, 240, {240, 0, 1440, 1080}}, {320, 240, {480, 0, 2880, 2160}},
        {320, 240, {90, 0, 540, 405}},    {320, 240, {0, 0, 333, 250}},
        {320, 240, {0, 0, 200, 150}},     {40, 20, {3, 1, 81, 47}},
    };
    for (const Case& c : cases) {
        for (const FramePart p :
             {FramePart{0, 0, 16, 16}, FramePart{16, 32, 48, 16},
              FramePart{c.width - 8, c.height - 4, 8, 4}, FramePart{7, 3, 1, 1}}) {
            const FramePart r = ScreenRectOf(p, c.width, c.height, c.target);
            for (int x = 0; x < c.target.w; ++x) {
                const int shown = x * c.width / c.target.w;
                const bool inPart = shown >= p.x && shown < p.x + p.w;
                const bool inRect = c.target.x + x >= r.x && c.target.x + x < r.x + r.w;
                ASSERT_EQ(inPart, inRect) << "column " << x << " of " << c.target.w;
            }
            for (int y = 0; y < c.target.h; ++y) {
                const int shown = y * c.height / c.target.h;
                const bool inPart = shown >= p.y && shown < p.y + p.h;
                const bool inRect = c.target.y + y >= r.y && c.target.y + y < r.y + r.h;
                ASSERT_EQ(inPart, inRect) << "row " << y << " of " << c.target.h;
            }
        }
    }
}

TEST(SdlScaler, ASpanDrawsExactlyTheScreenPixelsThatShowItsFramePixels) {
    const FramePart targets[] = {{240, 0, 1440, 1080}, {90, 3, 540, 405}, {0, 0, 200, 150}};
    std::vector<std::uint32_t> frame(320 * 240);
    for (std::size_t i = 0; i < frame.size(); ++i) frame[i] = static_cast<std::uint32_t>(i);
    for (const FramePart& t : targets) {
        NearestScaler scaler;
        scaler.Prepare(320, 240, t);
        const int pitch = t.x + t.w;
        for (const RowSpan s : {RowSpan{0, 0, 320}, RowSpan{17, 5, 6}, RowSpan{239, 300, 320},
                                RowSpan{100, 31, 97}}) {
            std::vector<std::uint32_t> screen(static_cast<std::size_t>(pitch) * (t.y + t.h), 7);
            scaler.ScaleSpan(frame.data(), s, screen.data(), pitch);
            int wrong = 0;
            for (int y = 0; y < t.y + t.h; ++y)
                for (int x = 0; x < pitch; ++x) {
                    const int fx = (x - t.x) * 320 / t.w, fy = (y - t.y) * 240 / t.h;
                    const bool shows = x >= t.x && y >= t.y && fy == s.y && fx >= s.x0 && fx < s.x1;
                    const std::uint32_t expected = shows ? frame[fy * 320 + fx] : 7u;
                    wrong += screen[static_cast<std::size_t>(y) * pitch + x] != expected;
                }
            EXPECT_EQ(wrong, 0) << t.w << "x" << t.h << " row " << s.y;
        }
    }
}

// The screen pixel of frame pixel p as the whole-frame conversion gives it, placed by format f.
std::uint32_t ConvertedPixel(std::uint16_t p, const PixelLayout& layout, const GammaRamp* ramp,
                             const ScreenFormat& f) {
    SurfaceSlot one = MakeSurface(1, 1);
    one->At(0, 0) = p;
    std::uint8_t c[3];
    ConvertFrameToRgb(*one, layout, ramp, c);
    return std::uint32_t{c[0]} << f.redShift | std::uint32_t{c[1]} << f.greenShift |
           std::uint32_t{c[2]} << f.blueShift;
}

// Frames presented in one pass, their changed spans converted as they are scaled from the 16-bit
// frame into a screen kept from frame to frame, over a fade of ramp steps, on both layouts and
// every screen format: each screen equals the whole frame converted and scaled.
TEST(SdlScaler, OnePassFromTheFrameShowsTheWholeConvertedFrameOverRampStepsAndFormats) {
    const PixelLayout layouts[] = {LayoutFromMasks(0xF800, 0x07E0, 0x001F),
                                   LayoutFromMasks(0x7C00, 0x03E0, 0x001F)};
    const ScreenFormat formats[] = {{16, 8, 0}, {0, 8, 16}, {24, 16, 8}};
    // No ramp, then a fade to black in steps and back, then a ramp with noise in it.
    std::vector<GammaRamp> steps;
    for (int k = 8; k >= 0; --k) {
        GammaRamp r = IdentityGammaRamp();
        for (int i = 0; i < 256; ++i) {
            r.red[i] = static_cast<std::uint16_t>(r.red[i] * k / 8);
            r.green[i] = static_cast<std::uint16_t>(r.green[i] * k / 8);
            r.blue[i] = static_cast<std::uint16_t>(r.blue[i] * k / 8);
        }
        steps.push_back(r);
    }
    steps.push_back(steps.front());
    GammaRamp noisy = IdentityGammaRamp();
    for (int i = 0; i < 256; ++i) noisy.green[i] = static_cast<std::uint16_t>(i * 7919);
    steps.push_back(noisy);
    constexpr int kW = 40, kH = 30, kPitch = 130, kRows = 75;
    const FramePart target{15, 0, 100, 75};
    for (const PixelLayout& layout : layouts) {
        for (const ScreenFormat& f : formats) {
            SurfaceSlot frame = MakeSurface(kW, kH);
            for (int i = 0; i < kW * kH; ++i)
                frame->pixels[static_cast<std::size_t>(i)] =
                    static_cast<std::uint16_t>(i * 2654435761u >> 7);
            ScreenPixelTable table;
            PresentedFrame presented(false);
            NearestScaler scaler;
            scaler.Prepare(kW, kH, target);
            std::vector<std::uint32_t> screen(kPitch * kRows, 0), whole(kPitch * kRows, 0);
            int wrong = 0;
            for (std::size_t step = 0; step <= steps.size(); ++step) {
                const GammaRamp* ramp = step == 0 ? nullptr : &steps[step - 1];
                for (int i = 0; i < 20; ++i) // a few pixels change with every step
                    frame->At((i * 7 + static_cast<int>(step) * 3) % kW, (i * 5) % kH) ^=
                        static_cast<std::uint16_t>(0x1863 * (i + 1));
                const bool rebuilt = table.Update(layout, ramp, f);
                presented.Take(*frame, table, rebuilt, step == 0);
                for (const RowSpan& s : presented.ChangedSpans())
                    scaler.ScaleSpan(presented, s, screen.data(), kPitch);
                for (int y = 0; y < target.h; ++y)
                    for (int x = 0; x < target.w; ++x)
                        whole[static_cast<std::size_t>(y) * kPitch + target.x + x] = ConvertedPixel(
                            frame->At(x * kW / target.w, y * kH / target.h), layout, ramp, f);
                wrong += screen != whole;
            }
            EXPECT_EQ(wrong, 0) << "steps that differ with green max " << int(layout.GreenMax)
                                << ", red at " << f.redShift;
        }
    }
}

TEST(SdlScaler, BarsAroundTheFrameTurnBlack) {
    std::vector<std::uint32_t> screen(5 * 3, 7);
    ClearOutside(screen.data(), 5, 5, 3, {1, 1, 3, 1});
    // Just columns 1 to 3 of the middle row lie inside the rectangle and keep their 7; the other
    // twelve pixels turn 0.
    const std::vector<std::uint32_t> expected = {0, 0, 0, 0, 0, 0, 7, 7, 7, 0, 0, 0, 0, 0, 0};
    EXPECT_EQ(screen, expected);
}

// A headless run whose every frame is also presented into screens in memory (16:9, so with
// bars, at a scale that is no whole number): as the desktop presents it, only the changed pixels
// converted and scaled in one pass into an image kept from frame to frame and the put rectangles
// of it copied onto a window; the changed pixels scaled from a frame kept in screen pixels; and
// the whole frame converted to RGB and each screen pixel set from its nearest frame pixel. Counts
// the frames where an image or the window differ.
class TwoWayHost : public HeadlessPlatform {
  public:
    static constexpr int kWidth = 560, kHeight = 315;
    static constexpr FramePart target{70, 0, 420, 315};

    TwoWayHost(const HeadlessOptions& options, std::vector<ScriptEvent> script,
               DesktopImage desktop)
        : HeadlessPlatform(options, std::move(script), std::move(desktop), nullptr) {
        // The columns are worked out once, before any frame arrives, so this relies on frames 320
        // wide. The rows are computed from each frame's own height.
        for (int x = 0; x < target.w; ++x)
            columns_.push_back(static_cast<std::size_t>(x * 320 / target.w));
    }

    void Present(const Surface& frame, const GammaRamp* ramp) override {
        HeadlessPlatform::Present(frame, ramp);
        const PixelMasks masks = DisplayMasks();
        const PixelLayout layout = LayoutFromMasks(masks.red, masks.green, masks.blue);
        const bool rebuilt = table_.Update(layout, ramp, {});
        presented_.Take(frame, table_, rebuilt, false);
        kept_.Take(frame, table_, rebuilt, false);
        scaler_.Prepare(frame.width, frame.height, target);
        for (const RowSpan& s : presented_.ChangedSpans())
            scaler_.ScaleSpan(presented_, s, dirty_.data(), kWidth);
        for (const RowSpan& s : kept_.ChangedSpans())
            scaler_.ScaleSpan(kept_.Pixels(), s, keptImage_.data(), kWidth);
        // The window gets the put rectangles of the image, as the shared-memory presenter puts.
        for (const FramePart& p : cover_.Cover(presented_.ChangedSpans(), frame.width, frame.height,
                                               XShmPresenter::kPutCell)) {
            const FramePart r = ScreenRectOf(p, frame.width, frame.height, target);
            for (int y = r.y; y < r.y + r.h; ++y)
                std::copy_n(&dirty_[static_cast<std::size_t>(y) * kWidth + r.x], r.w,
                            &window_[static_cast<std::size_t>(y) * kWidth + r.x]);
        }
        rgb_.resize(static_cast<std::size_t>(frame.width) * frame.height * 3);
        ConvertFrameToRgb(frame, layout, ramp, rgb_.data());
        for (int y = 0; y < target.h; ++y) {
            const std::size_t row = static_cast<std::size_t>(y * frame.height / target.h);
            std::uint32_t* out = &whole_[static_cast<std::size_t>(y) * kWidth + target.x];
            for (int x = 0; x < target.w; ++x) {
                const std::uint8_t* c = &rgb_[(row * frame.width + columns_[x]) * 3];
                out[x] = std::uint32_t{c[0]} << 16 | std::uint32_t{c[1]} << 8 | c[2];
            }
        }
        ++frames;
        differing += dirty_ != whole_ || window_ != whole_ || keptImage_ != whole_;
        unchanged += presented_.Changed().empty();
        const FramePart all{0, 0, frame.width, frame.height};
        partial += !presented_.Changed().empty() && presented_.Changed().front() != all;
    }
    void Trace(const std::string& key, const std::string& value) override {
        if (key == "effect" && value.ends_with('+')) effects.insert(value);
        if (key == "change" && value.ends_with('+'))
            changes.insert(value.substr(0, value.find('/')));
    }

    int frames = 0, differing = 0, unchanged = 0, partial = 0;
    std::set<std::string> effects, changes;

  private:
    ScreenPixelTable table_;
    PresentedFrame presented_{false}; // converted as it is scaled, as the desktop presents
    PresentedFrame kept_;             // kept in screen pixels and scaled from them
    NearestScaler scaler_;
    SpanCover cover_;
    std::vector<std::uint8_t> rgb_;
    std::vector<std::size_t> columns_; // the frame column each screen column shows
    std::vector<std::uint32_t> dirty_ = std::vector<std::uint32_t>(kWidth * kHeight, 0);
    std::vector<std::uint32_t> whole_ = std::vector<std::uint32_t>(kWidth * kHeight, 0);
    std::vector<std::uint32_t> window_ = std::vector<std::uint32_t>(kWidth * kHeight, 0);
    std::vector<std::uint32_t> keptImage_ = std::vector<std::uint32_t>(kWidth * kHeight, 0);
};

// Runs the program through SaverEntry with a TwoWayHost in place of a desktop. The host is kept
// after the run, so a test can look at its counters and the names it gathered.
class DirtyPresent : public HeadlessRun {
  protected:
    // Runs saver mode in this process on a TwoWayHost, a key pressed at frame keyAt (the closing
    // follows), and checks that every frame showed the same both ways.
    void RunTwoWays(const Settings& settings, std::uint32_t frames, std::uint32_t keyAt) {
        fs::create_directories(home);
        WriteSettings(home, settings);
        HeadlessOptions options;
        std::string problem;
        const std::string folder = PrepareProgramFolder(home.string(), problem);
        ASSERT_FALSE(folder.empty()) << problem;
        options.frames = frames;
        options.hasSeed = true;
        options.seed = 11;
        std::vector<ScriptEvent> script;
        std::string error;
        ASSERT_TRUE(ParseScript(std::to_string(keyAt) + " key Space\n", script, error)) << error;
        DesktopImage desktop{64, 48, std::vector<std::uint8_t>(64 * 48 * 3)};
        for (std::size_t i = 0; i < desktop.rgb.size(); ++i)
            desktop.rgb[i] = static_cast<std::uint8_t>(i * 37 % 251);
        host = std::make_unique<TwoWayHost>(options, std::move(script), std::move(desktop));
        host->programFolder = folder;
        // The entry works on state shared by the whole process. The host and the hooks must be set
        // before it and cleared after it, because the next run replaces host and so destroys the
        // object they point to.
        ResetProcessState();
        SetHost(host.get());
        SetModalLoopHooks(host.get());
        Hosting = {};
        SaverEntry("/s");
        SetModalLoopHooks(nullptr);
        SetHost(nullptr);
        ResetProcessState();
        // The run must go on past the key press, or the closing would not have been compared.
        EXPECT_GT(host->frames, static_cast<int>(keyAt));
        EXPECT_EQ(host->differing, 0) << "of " << host->frames << " frames";
        // If nearly all frames were sent whole, equal pictures would say little about partial
        // presents. A run of 4000 frames needs more than 400 partial ones.
        EXPECT_GT(host->partial, host->frames / 10); // frames that changed a part only
    }
    std::unique_ptr<TwoWayHost> host;
};

TEST_F(DirtyPresent, ShowsWhatWholePresentsShowWithEveryEffect) {
    Settings settings = DefaultSettings();
    settings.PlayBackMusic = 0;
    for (const EffectInfo& e : EffectTable())
        settings.*(FindSettingsField(e.fieldNumber)->byte) = 8;
    RunTwoWays(settings, 4000, 3900);
    // An effect that never ran would otherwise pass unnoticed, as the comparison covers only what
    // was shown.
    EXPECT_EQ(host->effects.size(), kEffectCount);
    EXPECT_GT(host->unchanged, 0); // frames that changed nothing
}

TEST_F(DirtyPresent, ShowsWhatWholePresentsShowInTheSlideshow) {
    const fs::path pictures = root / "pictures";
    fs::create_directories(pictures);
    for (int i = 0; i < 3; ++i) {
        // The pictures are 160, 200 and 240 wide, and i also enters the red and blue, so they
        // differ in size and in pattern.
        const std::vector<std::uint8_t> bmp = Bmp24(160 + 40 * i, 120, [i](int x, int y) {
            return static_cast<std::uint32_t>((x * (i + 3)) << 16 | (y * 5) << 8 |
                                              (x ^ y) * (i + 1));
        });
        WriteText(pictures / ("picture" + std::to_string(i) + ".bmp"),
                  std::string(bmp.begin(), bmp.end()));
    }
    Settings settings = DefaultSettings();
    settings.PlayBackMusic = 0;
    settings.OpeningCut = 1;
    for (const EffectInfo& e : EffectTable())
        settings.*(FindSettingsField(e.fieldNumber)->byte) = 0;
    settings.UseAutoBmpChange = pictures.string();
    settings.ChangdTime = 1;
    // One run for each change mode alone, so that every mode shows.
    std::set<std::string> modes;
    for (std::uint8_t Settings::*mode : ChangeModeFields()) {
        // The inner loop clears the chosen field as well, so the 1 has to be set after it.
        for (std::uint8_t Settings::*other : ChangeModeFields()) settings.*other = 0;
        settings.*mode = 1;
        RunTwoWays(settings, 1200, 1150);
        // A failed ASSERT leaves RunTwoWays but not this test. Going on could use a host that was
        // never made, or count the changes of the run before.
        if (HasFailure()) return;
        modes.insert(host->changes.begin(), host->changes.end());
        // The next mode starts without anything this run left in its home folder; RunTwoWays
        // creates the folder again.
        fs::remove_all(home);
    }
    EXPECT_EQ(modes.size(), 8u);
}

} // namespace
} // namespace vunt
