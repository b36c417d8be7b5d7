// FrameWait on a scripted clock: its 16/17 ms rhythm, lateness, the wrap, one sleep a frame.
#include "shell_fake_host.h"

#include <gtest/gtest.h>

namespace vunt {
namespace {

class FrameWaitTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ResetProcessState();
        SetHost(&host);
    }
    void TearDown() override { SetHost(nullptr); }

    // Frame start times for frames whose steps take workMs[i] (0 when the list is short).
    std::vector<std::uint32_t> FrameStarts(int frames,
                                           const std::vector<std::uint32_t>& workMs = {}) {
        std::vector<std::uint32_t> starts;
        for (int i = 0; i < frames; ++i) {
            starts.push_back(host.clock);
            if (static_cast<std::size_t>(i) < workMs.size()) host.clock += workMs[i];
            FrameWait(266);
        }
        return starts;
    }

    FakeHost host;
};

TEST_F(FrameWaitTest, FastFramesAlternateSixteenAndSeventeenMilliseconds) {
    const std::vector<std::uint32_t> starts = FrameStarts(18);
    // After the first wait (one tick) the frames keep 16.625 ms on average.
    for (std::size_t i = 2; i < starts.size(); ++i) {
        const std::uint32_t gap = starts[i] - starts[i - 1];
        EXPECT_TRUE(gap == 16 || gap == 17) << "gap " << i << " is " << gap;
    }
    EXPECT_EQ(starts[17] - starts[1], 16 * 266 / 16);
    EXPECT_EQ(starts[9] - starts[1], 133u);
}

TEST_F(FrameWaitTest, LatenessIsDroppedNotCaughtUp) {
    std::vector<std::uint32_t> work(12, 0);
    work[4] = 50;
    const std::vector<std::uint32_t> starts = FrameStarts(12, work);
    // The late frame waits one tick past its lateness; the next one a whole period after that.
    EXPECT_EQ(starts[5] - starts[4], 51u);
    EXPECT_GE(starts[6] - starts[5], 16u);
    for (std::size_t i = 6; i < starts.size(); ++i) {
        const std::uint32_t gap = starts[i] - starts[i - 1];
        EXPECT_TRUE(gap == 16 || gap == 17) << "gap " << i << " is " << gap;
    }
}

TEST_F(FrameWaitTest, WrapOfTheSixteenthClockDoesNotStall) {
    host.clock = (1u << 28) - 40; // 2^28 ms: the 1/16 ms value wraps past 2^32
    const std::vector<std::uint32_t> starts = FrameStarts(8);
    for (std::size_t i = 2; i < starts.size(); ++i) {
        const std::uint32_t gap = starts[i] - starts[i - 1];
        EXPECT_TRUE(gap == 16 || gap == 17) << "gap " << i << " is " << gap;
    }
    EXPECT_GT(host.clock, 1u << 28);
}

// A host whose frame wait sleeps straight to the tick asked for, counting sleeps and ticks.
class SleepingHost : public FakeHost {
  public:
    int sleeps = 0, ticks = 0;
    void SleepUntilMs(std::uint32_t ms) override {
        ++sleeps;
        if (static_cast<std::int32_t>(ms - clock) > 0) clock = ms;
    }
    void WaitTick() override {
        ++ticks;
        FakeHost::WaitTick();
    }
};

TEST_F(FrameWaitTest, OneSleepAFrameKeepsTheTickByTickSchedule) {
    const struct {
        const char* name;
        std::uint32_t clock;
        std::vector<std::uint32_t> work;
    } cases[] = {
        {"fast frames", 1000, {}},
        {"a late frame", 1000, {0, 3, 9, 0, 50, 16, 17, 2}},
        {"the sixteenth clock's wrap", (1u << 28) - 40, {}},
    };
    for (const auto& c : cases) {
        ResetProcessState();
        host.clock = c.clock;
        const std::vector<std::uint32_t> byTicks = FrameStarts(12, c.work);
        ResetProcessState();
        SleepingHost sleeping;
        sleeping.clock = c.clock;
        SetHost(&sleeping);
        std::vector<std::uint32_t> bySleeps;
        for (int i = 0; i < 12; ++i) {
            bySleeps.push_back(sleeping.clock);
            if (static_cast<std::size_t>(i) < c.work.size()) sleeping.clock += c.work[i];
            FrameWait(266);
        }
        SetHost(&host);
        EXPECT_EQ(bySleeps, byTicks) << c.name;
        EXPECT_EQ(sleeping.sleeps, 12) << c.name;
        EXPECT_EQ(sleeping.ticks, 0) << c.name;
    }
}

} // namespace
} // namespace vunt
