// The random effects frame by frame from their trace events: when each starts and ends, how long
// it runs, its busy flag, the same-frame starts of a family, and the idle draws of every frame.
#include "common/Random.h"
#include "effects/Compose.h"
#include "effects/EffectRun.h"
#include "effects/EffectTable.h"
#include "effects/Partition.h"
#include "effects/Spread.h"
#include "effects/SubWindow.h"
#include "effects/TextZoom.h"
#include "support/EffectScene.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <map>
#include <string>
#include <vector>

namespace vunt {
namespace {

enum class Busy { None, Partition, Window };

struct EffectRun {
    int start = 0, end = 0; // frames of the + and - events; 0 for an end not reached
};

// One row: the effect alone at probability 1 for a run of frames.
struct FamilyCase {
    EffectId effect;
    std::uint32_t seed;
    int firstStart, firstEnd, secondStart; // from the trace
    std::vector<int> lengths;              // every run lasts one of these (frames after its start)
    int minLength, maxLength;              // or lies in this range when lengths is empty
    Busy busy;
};

class RandomEffectsTest : public ::testing::Test {
  protected:
    void SetUp() override {
        SetUpEffectScene();
        SetHost(&host);
    }
    void TearDown() override { SetHost(nullptr); }

    void RunFrames(int count) {
        for (int i = 0; i < count; ++i) {
            host.frame = ++frame;
            ComposeFrame();
            partitionBusy[frame] = EffectRuns.PartitionBusy;
            windowBusy[frame] = EffectRuns.WindowBusy;
        }
    }

    std::vector<EffectRun> Runs(EffectId id) const {
        const std::string name = EffectName(id);
        std::vector<EffectRun> runs;
        for (const auto& e : host.events) {
            if (e.value == name + "+") runs.push_back({e.frame, 0});
            if (e.value == name + "-" && !runs.empty() && runs.back().end == 0)
                runs.back().end = e.frame;
        }
        return runs;
    }

    // The busy flag after each frame of a run: a partition effect holds it from its start frame,
    // a window effect from its first running frame; both clear it on their end frame.
    void ExpectBusyFlag(const FamilyCase& c, const EffectRun& run) {
        if (c.busy == Busy::None) return;
        std::map<int, bool>& flag = c.busy == Busy::Partition ? partitionBusy : windowBusy;
        const int firstBusy = c.busy == Busy::Partition ? run.start : run.start + 1;
        for (int f = run.start; f <= run.end; ++f)
            ASSERT_EQ(flag[f], f >= firstBusy && f < run.end)
                << EffectName(c.effect) << " frame " << f;
    }

    void Check(const FamilyCase& c, bool autoWord, int frames) {
        SetUpEffectScene();
        host.events.clear();
        frame = 0;
        SeedRandom(c.seed);
        SetOnlyEffect(c.effect);
        Compose.Auto_Word = autoWord;
        RunFrames(frames);
        const std::vector<EffectRun> runs = Runs(c.effect);
        SCOPED_TRACE(EffectName(c.effect));
        ASSERT_GE(runs.size(), 2u);
        EXPECT_EQ(runs[0].start, c.firstStart);
        EXPECT_EQ(runs[0].end, c.firstEnd);
        EXPECT_EQ(runs[1].start, c.secondStart);
        for (std::size_t i = 0; i < runs.size(); ++i) {
            const EffectRun& run = runs[i];
            if (run.end == 0) break; // still running when the frames ran out
            const int length = run.end - run.start;
            if (c.lengths.empty()) {
                EXPECT_GE(length, c.minLength) << "run from frame " << run.start;
                EXPECT_LE(length, c.maxLength) << "run from frame " << run.start;
            } else {
                EXPECT_NE(std::find(c.lengths.begin(), c.lengths.end(), length), c.lengths.end())
                    << "run from frame " << run.start << " lasts " << length;
            }
            if (i + 1 < runs.size()) {
                EXPECT_GT(runs[i + 1].start, run.end);
            }
            ExpectBusyFlag(c, run);
        }
    }

    EffectTraceHost host;
    int frame = 0;
    std::map<int, bool> partitionBusy, windowBusy;
};

// A band moving up lasts 261 frames; moving down by 1 it lasts 241 + its height (3 to 17), by 2
// half that, rounded up.
TEST_F(RandomEffectsTest, WavesStartAndEndAsTheirBandsAndChancesSay) {
    const FamilyCase cases[] = {
        {EffectId::SpreadA1, 7, 1, 249, 250, {}, 122, 261, Busy::None},
        {EffectId::SpreadA2, 7, 2, 253, 254, {}, 122, 261, Busy::None},
        {EffectId::SpreadA3, 7, 1, 14, 15, {}, 1, 400, Busy::None},
        {EffectId::SpreadA4, 7, 4, 33, 34, {}, 1, 400, Busy::None},
    };
    for (const FamilyCase& c : cases) Check(c, false, 1500);
}

TEST_F(RandomEffectsTest, FlashesEndByChanceAndTheStormLasts256Frames) {
    const FamilyCase cases[] = {
        {EffectId::ROGO1, 7, 4, 5, 6, {}, 1, 40, Busy::None},
        {EffectId::ROGO2, 7, 3, 5, 8, {}, 1, 40, Busy::None},
        {EffectId::MOTYAP, 7, 3, 259, 261, {256}, 0, 0, Busy::None},
    };
    for (const FamilyCase& c : cases) Check(c, false, 1500);
}

TEST_F(RandomEffectsTest, ExplosionsLast32Or63FramesAndRotations64Or126) {
    const FamilyCase cases[] = {
        {EffectId::Partition, 7, 1, 33, 35, {32, 63}, 0, 0, Busy::Partition},
        {EffectId::Partition2, 7, 1, 33, 38, {32, 63}, 0, 0, Busy::Partition},
        {EffectId::TPartition, 7, 4, 130, 131, {64, 126}, 0, 0, Busy::Partition},
        {EffectId::TPartition2, 7, 2, 66, 67, {64, 126}, 0, 0, Busy::Partition},
    };
    for (const FamilyCase& c : cases) Check(c, false, 1500);
}

TEST_F(RandomEffectsTest, ZoomsLast299FramesAndTheOrbit126) {
    const FamilyCase cases[] = {
        {EffectId::expansion, 7, 2, 301, 304, {299}, 0, 0, Busy::Window},
        {EffectId::expansion2, 7, 2, 301, 302, {299}, 0, 0, Busy::Window},
        {EffectId::GURUGURU, 7, 1, 127, 129, {126}, 0, 0, Busy::Window},
    };
    for (const FamilyCase& c : cases) Check(c, true, 1500);
}

// SubWindow opens for 499 frames and closes window after window; WindowRotation ends by chance
// near angle 64.
TEST_F(RandomEffectsTest, SubWindowOpensFor499FramesAndTheFlipEndsNearItsStartAngle) {
    const FamilyCase cases[] = {
        {EffectId::SubWindow, 7, 3, 621, 624, {}, 500, 700, Busy::Window},
        {EffectId::WindowRotation, 7, 1, 2, 4, {}, 1, 1500, Busy::Window},
    };
    for (const FamilyCase& c : cases) Check(c, false, 1800);
}

// Draws made between two values of the seed.
int DrawsBetween(std::uint32_t before, std::uint32_t after) {
    int draws = 0;
    for (std::uint32_t seed = before; seed != after && draws < 1000; ++draws)
        seed = seed * 214013u + 2531011u;
    return draws;
}

// A seed whose next draws pass a mask-1 test (odd numbers) at each of the given positions.
std::uint32_t SeedPassingAt(const std::vector<int>& positions) {
    for (std::uint32_t seed = 1;; ++seed) {
        SeedRandom(seed);
        std::vector<std::uint32_t> r;
        for (int i = 0; i <= positions.back(); ++i) r.push_back(NextRandom());
        if (std::all_of(positions.begin(), positions.end(), [&](int p) { return (r[p] & 1) != 0; }))
            return seed;
    }
}

TEST_F(RandomEffectsTest, EveryIdleEffectDrawsOneNumberPerFrame) {
    const struct {
        bool autoWord;
        int draws; // sixteen effects, or thirteen without the text-window ones
    } cases[] = {{false, 13}, {true, 16}};
    for (const auto& c : cases) {
        SetUpEffectScene();
        Compose.Auto_Word = c.autoWord;
        for (int f = 0; f < 50; ++f) {
            const std::uint32_t before = RandomSeed;
            ComposeFrame();
            ASSERT_EQ(DrawsBetween(before, RandomSeed), c.draws) << "frame " << f;
        }
        EXPECT_TRUE(host.events.empty());
    }
}

// Partition passes first and starts; EffectId::TPartition, Partition2 and TPartition2 pass on the
// same frame but find PartitionBusy set.
TEST_F(RandomEffectsTest, OnlyTheFirstOfTwoPartitionEffectsPassingOnOneFrameStarts) {
    for (EffectId id :
         {EffectId::Partition, EffectId::TPartition, EffectId::Partition2, EffectId::TPartition2})
        EffectRuns.EffectMask[EffectIndex(id)] = MakeEffectMask(1);
    SeedRandom(SeedPassingAt({0, 2, 3, 4})); // draw 1 is Partition's start draw
    PartitionStep();
    ASSERT_EQ(host.events.size(), 1u);
    EXPECT_EQ(host.events[0].value, "Partition+");
    EXPECT_TRUE(Partitions.PartitionActive);
    EXPECT_FALSE(Partitions.TPartitionActive || Partitions.Partition2Active ||
                 Partitions.TPartition2Active);
    EXPECT_TRUE(EffectRuns.PartitionBusy);
}

// A run that ends with a partition going and a window effect drawing leaves both busy flags set;
// the next run in the same process starts from a fresh process state with every mask at 0 and
// both families free, so its first passing partition starts.
TEST_F(RandomEffectsTest, AFreshProcessStateFreesBothFamiliesAndClearsTheMasks) {
    SetOnlyEffect(EffectId::Partition);
    SeedRandom(SeedPassingAt({0}));
    PartitionStep();
    EffectRuns.WindowBusy = true;
    ASSERT_TRUE(EffectRuns.PartitionBusy);
    SetUpEffectScene();
    SetHost(&host);
    EXPECT_FALSE(EffectRuns.PartitionBusy);
    EXPECT_FALSE(EffectRuns.WindowBusy);
    EXPECT_EQ(EffectRuns.EffectMask, (std::array<std::int32_t, kEffectCount>{}));
    SetOnlyEffect(EffectId::TPartition);
    SeedRandom(SeedPassingAt({0}));
    PartitionStep();
    ASSERT_EQ(host.events.size(), 2u);
    EXPECT_EQ(host.events[1].value, "TPartition+");
}

// Both zooms start on one frame and share their geometry: each moves the hold counter, so
// expansion2 turns to shrinking after 128 frames while expansion keeps the patch full size until
// its own 256 increments are done; then both shrink together expansion2 ends first.
TEST_F(RandomEffectsTest, ExpansionAndExpansion2StartingOnOneFrameRunTogether) {
    EffectRuns.EffectMask[EffectIndex(EffectId::expansion)] =
        EffectRuns.EffectMask[EffectIndex(EffectId::expansion2)] = MakeEffectMask(1);
    SeedRandom(SeedPassingAt({0, 3})); // draws 1 and 2 are expansion's start draws
    for (int f = 1; f <= 500; ++f) {
        host.frame = f;
        ExpansionStep();
        if (f == 1) {
            EXPECT_FALSE(EffectRuns.WindowBusy);
        }
        if (f == 129) {
            EXPECT_EQ(TextZoom.expansionState, 1);
            EXPECT_EQ(TextZoom.expansion2State, 2);
        }
        if (TextZoom.expansionState == 0 && TextZoom.expansion2State == 0) break;
    }
    const std::vector<EffectRun> zoom = Runs(EffectId::expansion),
                                 text = Runs(EffectId::expansion2);
    ASSERT_EQ(zoom.size(), 1u);
    ASSERT_EQ(text.size(), 1u);
    EXPECT_EQ(zoom[0].start, 1);
    EXPECT_EQ(text[0].start, 1);
    EXPECT_EQ(text[0].end, 406);
    EXPECT_EQ(zoom[0].end, 407); // its next shrink finds the zoom expansion2 left at 1
    EXPECT_FALSE(EffectRuns.WindowBusy);
}

// With all sixteen at probability 1, a family member starts only on a frame that begins with its
// busy flag clear, or on which another member has just ended.
TEST_F(RandomEffectsTest, BusyFamiliesKeepTheirMembersApartWithEveryEffectAtOne) {
    EffectRuns.EffectMask.fill(MakeEffectMask(1));
    Compose.Auto_Word = true;
    SeedRandom(11);
    RunFrames(3000);
    const struct {
        std::vector<EffectId> members;
        std::map<int, bool>& flag;
    } families[] = {
        {{EffectId::Partition, EffectId::TPartition, EffectId::Partition2, EffectId::TPartition2},
         partitionBusy},
        {{EffectId::expansion, EffectId::expansion2, EffectId::GURUGURU, EffectId::SubWindow,
          EffectId::WindowRotation},
         windowBusy},
    };
    for (const auto& family : families) {
        std::vector<EffectRun> all;
        for (EffectId id : family.members)
            for (const EffectRun& run : Runs(id)) all.push_back(run);
        EXPECT_GT(all.size(), 3u);
        for (const EffectRun& run : all) {
            const bool endedThere = std::any_of(
                all.begin(), all.end(), [&](const EffectRun& r) { return r.end == run.start; });
            EXPECT_TRUE(!family.flag[run.start - 1] || endedThere) << "start at " << run.start;
        }
    }
}

// With all four windows taking part, they open in the order 0, 1, 2, 3, each once the one before
// is more than half open, and close in the same order; a size never goes below 0.
TEST_F(RandomEffectsTest, SubWindowsOpenAndCloseInTurn) {
    SetOnlyEffect(EffectId::SubWindow);
    std::uint32_t seed = 1;
    for (;; ++seed) { // the start draw after the passing test gives extra windows 3
        SeedRandom(seed);
        if ((NextRandom() & 1) == 1 && (NextRandom() & 3) == 3) break;
    }
    SeedRandom(seed);
    std::array<int, 4> opened{}, closed{};
    for (int f = 1; f <= 800; ++f) {
        host.frame = f;
        SubWindowStep();
        for (std::size_t i = 0; i < 4; ++i) {
            const int size = SubWindows.size[i];
            ASSERT_GE(size, 0);
            ASSERT_LE(size, SubWindows.largest[i] + 1);
            if (size > 0 && opened[i] == 0) opened[i] = f;
            if (size == 0 && opened[i] != 0 && closed[i] == 0) closed[i] = f;
        }
        if (!SubWindows.active) break;
    }
    ASSERT_EQ(SubWindows.extraWindows, 3);
    EXPECT_EQ(opened[0], 2); // frame 1 only prepares the effect
    for (std::size_t i = 1; i < 4; ++i) {
        EXPECT_GT(opened[i], opened[i - 1]) << "window " << i;
        EXPECT_GT(closed[i], closed[i - 1]) << "window " << i;
    }
    EXPECT_GE(closed[0], 501);
    ASSERT_EQ(host.events.back().value, "SubWindow-");
    EXPECT_EQ(host.events.back().frame, closed[3]);
}

// SpreadA4's amplitude goes on from where the last run stopped; SpreadA1's first frame uses the
// amplitude its last run drew.
TEST_F(RandomEffectsTest, WaveAmplitudesCarryOverFromRunToRun) {
    for (EffectId id : {EffectId::SpreadA4, EffectId::SpreadA1}) {
        SetUpEffectScene();
        host.events.clear();
        SetOnlyEffect(id);
        const SpreadState& wave = id == EffectId::SpreadA4 ? Spread.A4 : Spread.A1;
        std::vector<int> atEnd, atStart;
        for (int f = 1; f <= 2000 && atStart.size() < 3; ++f) {
            host.frame = f;
            const std::size_t before = host.events.size();
            SpreadStep();
            if (host.events.size() == before) continue;
            (host.events.back().value.back() == '+' ? atStart : atEnd).push_back(wave.amplitude);
        }
        SCOPED_TRACE(EffectName(id));
        ASSERT_EQ(atStart.size(), 3u);
        EXPECT_EQ(atStart[0], 0);
        EXPECT_EQ(atStart[1], atEnd[0]);
        EXPECT_EQ(atStart[2], atEnd[1]);
        EXPECT_NE(atEnd[0], 0);
    }
}

} // namespace
} // namespace vunt
