// The tile partition effects: tile explosions of 32 or 63 frames and tile rotations of 64 or 126,
// over the unmoved frame or over the title picture on black, one at a time on PartitionBusy.
#include "effects/Partition.h"

#include "common/Random.h"
#include "display/Display.h"
#include "display/Distort.h"
#include "effects/EffectRun.h"

namespace vunt {

PartitionState Partitions;

void ResetPartition() {
    Partitions = PartitionState{};
}

namespace {

// 252 for the long run, 128 for the short one.
std::uint8_t RunEnd(bool longRun) {
    return longRun ? 252 : 128;
}

void StartPartition() {
    Partitions.explodePhase = 0;
    Partitions.explodeEnd = RunEnd((NextRandom() & 1) != 0);
}

void StartPartition2() {
    Partitions.explodePhase = 0;
    Partitions.explodeEnd = RunEnd((NextRandom() & 3) >= 2);
}

void StartRotation() {
    Partitions.rotatePhase = 0;
    Partitions.rotateEnd = RunEnd((NextRandom() & 3) >= 2);
    Partitions.rotateShift = static_cast<std::uint8_t>((NextRandom() & 3) + 5);
}

// One explosion frame; true when the run has ended.
bool ExplodeFrame(bool onTitle) {
    CopyScreen();
    if (onTitle) ShowTitlePicture(true);
    PartitionState& p = Partitions;
    TileExplodeBlit(Display.BackBuffer.get(), Display.WorkSurface.get(),
                    (SineTable[2u * p.explodePhase] * 32) >> 16);
    p.explodePhase = static_cast<std::uint8_t>(p.explodePhase + 4);
    return p.explodePhase == p.explodeEnd;
}

// One rotation frame; true when the run has ended.
bool RotateFrame(bool onTitle) {
    CopyScreen();
    if (onTitle) ShowTitlePicture(true);
    PartitionState& p = Partitions;
    TileRotateBlit(Display.BackBuffer.get(), Display.WorkSurface.get(),
                   (SineTable[2u * p.rotatePhase] << p.rotateShift) >> 16);
    p.rotatePhase = static_cast<std::uint8_t>(p.rotatePhase + 2);
    return p.rotatePhase == p.rotateEnd;
}

struct PartitionEffect {
    EffectId id;
    bool PartitionState::*active;
    void (*start)();
    bool (*frame)(bool onTitle);
    bool onTitle;
};

constexpr PartitionEffect kOrder[] = {
    {EffectId::Partition, &PartitionState::PartitionActive, StartPartition, ExplodeFrame, false},
    {EffectId::TPartition, &PartitionState::TPartitionActive, StartRotation, RotateFrame, false},
    {EffectId::Partition2, &PartitionState::Partition2Active, StartPartition2, ExplodeFrame, true},
    {EffectId::TPartition2, &PartitionState::TPartition2Active, StartRotation, RotateFrame, true},
};

void RunPartition(const PartitionEffect& e) {
    bool& active = Partitions.*e.active;
    if (active) {
        if (!e.frame(e.onTitle)) return;
        active = false;
        EffectRuns.PartitionBusy = false;
        TraceEffectEnd(e.id);
        return;
    }
    if (!EffectTestPasses(e.id) || EffectRuns.PartitionBusy) return;
    e.start();
    active = true;
    EffectRuns.PartitionBusy = true;
    TraceEffectStart(e.id);
}

} // namespace

void PartitionStep() {
    for (const PartitionEffect& e : kOrder) RunPartition(e);
}

} // namespace vunt
