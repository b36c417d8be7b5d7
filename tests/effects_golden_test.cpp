// Each random effect in mid-run over the built-in pictures and a few lines of text, compared
// exactly with its golden picture (after the gamma ramp, so the flashes and the storm show).
#include "common/Random.h"
#include "display/Blit.h"
#include "display/Display.h"
#include "display/Present.h"
#include "effects/EffectTable.h"
#include "effects/Partition.h"
#include "effects/Rogo.h"
#include "effects/Spread.h"
#include "effects/SubWindow.h"
#include "effects/TextZoom.h"
#include "effects/Typewriter.h"
#include "support/EffectScene.h"
#include "support/Golden.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace vunt {
namespace {

// One picture to compare. Several effects share a step function, so the effect field selects which
// of them may start and the step only says what to call each frame.
struct GoldenCase {
    EffectId effect;
    void (*step)();
    std::uint32_t seed;
    int runningFrames; // frames drawn after the start frame
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// GoldenCase. Without it a failure would show the case as raw bytes.
void PrintTo(const GoldenCase& c, std::ostream* out) {
    *out << EffectName(c.effect) << " seed " << c.seed << " frame " << c.runningFrames;
}

const GoldenCase kCases[] = {
    {EffectId::SpreadA1, SpreadStep, 3, 60},
    {EffectId::SpreadA2, SpreadStep, 2, 120},
    {EffectId::SpreadA3, SpreadStep, 2, 6},
    {EffectId::SpreadA4, SpreadStep, 2, 6},
    {EffectId::ROGO1, RogoStep, 1, 1},
    {EffectId::ROGO2, RogoStep, 2, 1},
    {EffectId::MOTYAP, MotyapStep, 1, 100},
    {EffectId::Partition, PartitionStep, 1, 12},
    {EffectId::Partition2, PartitionStep, 1, 12},
    {EffectId::TPartition, PartitionStep, 1, 20},
    {EffectId::TPartition2, PartitionStep, 1, 40},
    {EffectId::expansion, ExpansionStep, 1, 30},
    {EffectId::expansion2, ExpansionStep, 1, 30},
    {EffectId::GURUGURU, GuruguruStep, 1, 40},
    {EffectId::SubWindow, SubWindowStep, 1, 200},
    {EffectId::WindowRotation, WindowRotationStep, 1, 24},
};

class EffectGoldenTest : public ::testing::TestWithParam<GoldenCase> {
  protected:
    void SetUp() override {
        SetUpEffectScene();
        SetHost(&host);
    }
    // The host is a member of the fixture, so its pointer has to be withdrawn before the fixture
    // is destroyed.
    void TearDown() override { SetHost(nullptr); }

    // The picture and the text window, then the effect's step.
    void Frame(void (*step)()) {
        // The picture covers the whole back buffer, which wipes the last frame's effect. The keyed
        // text goes over it, and the step comes last because it works on the finished scene.
        Surface* back = Display.BackBuffer.get();
        BlitFast(back, 0, 0, 320, 240, Display.BackPictureSurface.get(), 0, 0, CopyAll);
        BlitClipped(back, 0, Typewriter.TextWindowY, 288, 192, Display.TextSurface.get(), 0, 0,
                    CopyKeyed);
        // Counted before the step, so the first frame is number 1.
        ++host.frame;
        step();
    }

    EffectTraceHost host;
};

TEST_P(EffectGoldenTest, MidRunFrameMatchesItsGolden) {
    const GoldenCase& c = GetParam();
    // Seeded before the first frame, since the random draws decide when the effect starts as well
    // as how it looks.
    SeedRandom(c.seed);
    SetOnlyEffect(c.effect);
    while (host.events.empty() && host.frame < 100) Frame(c.step);
    // The wait above gives up after 100 frames. No event by then, or two on one frame, stops the
    // test here.
    ASSERT_EQ(host.events.size(), 1u);
    for (int i = 0; i < c.runningFrames; ++i) Frame(c.step);
    // A second event would mean that the effect ended during the running frames, and the picture
    // would no longer show it.
    ASSERT_EQ(host.events.size(), 1u) << "ended before the picture";
    std::vector<std::uint8_t> rgb(320 * 240 * 3);
    ConvertFrameToRgb(*Display.BackBuffer, Display.Layout, &Display.WorkingGammaRamp, rgb.data());
    ExpectMatchesGolden(320, 240, rgb, std::string("effects_") + EffectName(c.effect));
}

INSTANTIATE_TEST_SUITE_P(Effects, EffectGoldenTest, ::testing::ValuesIn(kCases),
                         [](const auto& info) {
                             // GoogleTest needs a unique name for each case, so an effect can
                             // stand in kCases only once.
                             return std::string(EffectName(info.param.effect));
                         });

} // namespace
} // namespace vunt
