// The background change modes' worst step: each variant's whole transition, timing every step.
//
//   build/bench/change_bench [--benchmark_filter=REGEX]
//
// One iteration runs one whole transition of a mode and variant over two full pictures and
// reports the time of its slowest step (manual time), so the figure is the worst step's cost.
// Goal: under 300 us for every mode.
#include "display/Blit.h"
#include "display/Display.h"
#include "display/Distort.h"
#include "display/Random.h"
#include "pictures/BackgroundChange.h"
#include "pictures/PictureLoad.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <string>

namespace vunt {
namespace {

struct Variant {
    int mode;
    std::uint32_t variant;
};

// The variant a mode draws from a random number.
std::uint32_t VariantOf(int mode, std::uint32_t r) {
    switch (mode) {
    case ScrollMode:
        return r & 7;
    case Scroll2Mode:
        return r & 3;
    case SlashMode:
        return (r & 1) + 1;
    case LusterMode:
    case ExpMode:
        return r % 3;
    case DorodoroMode:
        return 0;
    default:
        return r & 1;
    }
}

void Setup() {
    ResetDisplay();
    CreateOffscreenSurface(Display.BackBuffer, 320, 240);
    CreateOffscreenSurface(Display.ZoomWorkSurface, 320, 240);
    LoadBitmapResource(Display.NextPictureSurface, 105);
}

void StartVariant(const Variant& v) {
    LoadBitmapResource(Display.BackPictureSurface, 107);
    BackgroundChangeState& c = BackgroundChange;
    c.ChangeEnabled = true;
    c.ChangeModeList = {static_cast<std::uint8_t>(v.mode)};
    c.ChangeModeCount = 1;
    c.ChangeSlot = 0;
    c.ChangeStep = 0;
    c.ChangeRunning = true;
    for (std::uint32_t seed = 0;; ++seed) {
        RandomSeed = seed;
        if (VariantOf(v.mode, NextRandom()) == v.variant) {
            RandomSeed = seed;
            return;
        }
    }
}

void WorstStep(benchmark::State& state, Variant v) {
    double worst = 0;
    for (auto _ : state) {
        state.PauseTiming();
        StartVariant(v);
        state.ResumeTiming();
        double slowest = 0;
        while (BackgroundChange.ChangeRunning) {
            BlitFast(Display.BackBuffer.get(), 0, 0, 320, 240, Display.BackPictureSurface.get(), 0,
                     0, CopyAll);
            const auto start = std::chrono::steady_clock::now();
            BackgroundChangeStep();
            const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
            slowest = std::max(slowest, took.count());
        }
        benchmark::ClobberMemory();
        state.SetIterationTime(slowest);
        worst = std::max(worst, slowest);
    }
    state.counters["worst_us"] = worst * 1e6;
}

void Register() {
    const int variants[] = {8, 4, 2, 3, 1, 2, 2, 3};
    for (int mode = 0; mode < ChangeModeTotal; ++mode) {
        for (int i = 0; i < variants[mode]; ++i) {
            const std::uint32_t variant = mode == SlashMode ? static_cast<std::uint32_t>(i + 1)
                                                            : static_cast<std::uint32_t>(i);
            const std::string name =
                std::string(ChangeModeName(mode)) + "/v" + std::to_string(variant);
            benchmark::RegisterBenchmark(name.c_str(), WorstStep, Variant{mode, variant})
                ->UseManualTime()
                ->Unit(benchmark::kMicrosecond)
                ->Iterations(20);
        }
    }
}

} // namespace
} // namespace vunt

int main(int argc, char** argv) {
    vunt::Setup();
    vunt::Register();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
