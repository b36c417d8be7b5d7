// The worst composed frame: every random effect forced into a busy running state at once, for
// the whole ComposeFrame and for each family's step alone.
//
// Run: BUILD/bench/random_effects_bench --benchmark_repetitions=5
// --benchmark_report_aggregates_only=true
#include "display/Display.h"
#include "effects/Compose.h"
#include "effects/EffectRun.h"
#include "effects/Partition.h"
#include "effects/Rogo.h"
#include "effects/Spread.h"
#include "effects/SubWindow.h"
#include "effects/TextZoom.h"
#include "support/EffectScene.h"

#include <benchmark/benchmark.h>

namespace vunt {
namespace {

// Running states that draw the most: bands in mid-screen, full-size zoom patches, four orbiting
// copies half way out, all four sub-windows open, the flip in mid-turn.
struct Forced {
    // Members without an initializer here (spread, partition, zoom, windows) get their running
    // values in MakeForced; the others are complete as written.
    SpreadWaves spread;
    RogoState rogo{true, true};
    MotyapState motyap{true, 100};
    PartitionState partition;
    TextZoomState zoom;
    GuruguruState orbit{1, 40, 104, 128, 4};
    SubWindowState windows;
    WindowRotationState rotation{true, 100, 2, 0};
};

// The argument changes nothing but which partition flag is raised: true sets Partition2Active,
// false TPartition2Active.
Forced MakeForced(bool explode) {
    Forced f;
    f.spread.A1 = {true, 60, 17, 1, 90, 0, 512};
    f.spread.A2 = {true, 140, 17, -1, -90, 0, 512};
    f.spread.A3 = {true, 0, 0, 0, 200, 30, 512};
    f.spread.A4 = {true, 0, 0, 0, 60, 0, 512};
    if (explode)
        f.partition.Partition2Active = true;
    else
        f.partition.TPartition2Active = true;
    // Both partition effects get the same phase, 64 of 252, so either one is under way and short
    // of its end whichever flag was raised.
    f.partition.explodePhase = f.partition.rotatePhase = 64;
    f.partition.explodeEnd = f.partition.rotateEnd = 252;
    f.partition.rotateShift = 8;
    f.zoom = {1, 1, -3, -3, 2560, 0, 0, 100};
    f.windows.active = true;
    f.windows.frameCounter = 300;
    // Three extras beside the first window make four, matching the four entries of size, x and y
    // below.
    f.windows.extraWindows = 3;
    f.windows.largest = f.windows.size = {170, 130, 170, 80};
    f.windows.x = {10, 160, 0, 120};
    f.windows.y = {10, 0, 120, 120};
    return f;
}

// Overwrites the global states the steps work on. The steps may move those states on, so this runs
// in every iteration; otherwise later iterations would time effects further along or already over.
// The copying is part of the measured time.
void Apply(const Forced& f) {
    Spread = f.spread;
    Rogo = f.rogo;
    Motyap = f.motyap;
    Partitions = f.partition;
    TextZoom = f.zoom;
    Guruguru = f.orbit;
    SubWindows = f.windows;
    Rotation = f.rotation;
    // These flags are not part of Forced, so they are raised here to agree with the partition and
    // window effects just forced on.
    EffectRuns.PartitionBusy = EffectRuns.WindowBusy = true;
}

void Prepare() {
    SetUpEffectScene();
    // Set after the scene is built, so that the setup cannot undo it.
    Compose.Auto_Word = true;
}

void BM_ComposeFrameEveryEffect(benchmark::State& state) {
    Prepare();
    const Forced forced = MakeForced(state.range(0) != 0);
    for (auto _ : state) {
        Apply(forced);
        ComposeFrame();
        benchmark::DoNotOptimize(Display.BackBuffer->pixels.data());
    }
}
BENCHMARK(BM_ComposeFrameEveryEffect)
    ->ArgName("explode")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMicrosecond);

// The baseline for BM_ComposeFrameEveryEffect: the same scene and call, with no state forced.
void BM_ComposeFrameIdle(benchmark::State& state) {
    Prepare();
    for (auto _ : state) {
        ComposeFrame();
        benchmark::DoNotOptimize(Display.BackBuffer->pixels.data());
    }
}
BENCHMARK(BM_ComposeFrameIdle)->Unit(benchmark::kMicrosecond);

// One family's steps with its members forced running, over the composed scene.
template <int Family> void BM_Family(benchmark::State& state) {
    Prepare();
    const Forced forced = MakeForced(state.range(0) != 0);
    for (auto _ : state) {
        Apply(forced);
        // Family is a compile-time constant, so one branch runs per instantiation. Apply still
        // forces every family, but the others are not stepped, and without ComposeFrame each
        // iteration draws over what the last one left.
        if (Family == 0) SpreadStep();
        if (Family == 1) {
            RogoStep();
            MotyapStep();
        }
        if (Family == 2) PartitionStep();
        if (Family == 3) {
            GuruguruStep();
            ExpansionStep();
        }
        if (Family == 4) SubWindowStep();
        if (Family == 5) WindowRotationStep();
        benchmark::DoNotOptimize(Display.BackBuffer->pixels.data());
    }
}
// BM_Family reads range(0) for every family, so an argument is needed even where the explode
// choice has no bearing.
BENCHMARK(BM_Family<0>)->Name("Spread")->Arg(0)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Family<1>)->Name("Rogo+MOTYAP")->Arg(0)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Family<2>)
    ->Name("Partition")
    ->ArgName("explode")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Family<3>)->Name("TextZoom+GURUGURU")->Arg(0)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Family<4>)->Name("SubWindow")->Arg(0)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Family<5>)->Name("WindowRotation")->Arg(0)->Unit(benchmark::kMicrosecond);

} // namespace
} // namespace vunt

BENCHMARK_MAIN();
