// The background change modes' worst step: each variant's whole transition, timing every step.
//
//   build/bench/change_bench [--benchmark_filter=REGEX]
//
// One iteration runs one whole transition of a mode and variant over two full pictures and
// reports the time of its slowest step (manual time), so the figure is the worst step's cost.
// Goal: under 300 us for every mode.
//
// With CHANGE_BENCH_PHOTOS naming a folder of pictures (and CHANGE_BENCH_PLUGINS the plug-in
// folder), StartFrame/ahead and StartFrame/inline time the frame a change starts in: with the
// next picture decoded ahead on a worker (the frame swaps it in and starts the next one), and
// with workers that run at once (the frame also decodes the next picture).
#include "backends/headless/HeadlessPlatform.h"
#include "common/Random.h"
#include "display/Blit.h"
#include "display/Display.h"
#include "display/Distort.h"
#include "pictures/BackgroundChange.h"
#include "pictures/ChangePick.h"
#include "pictures/PictureLoad.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>

namespace vunt {
namespace {

struct Variant {
    int mode;
    std::uint32_t variant;
};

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
        if (ChangeVariantOf(v.mode, NextRandom()) == v.variant) {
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

// Real files and libraries; a clock moved by hand; workers on threads or run at once.
class BenchHost : public HeadlessPlatform {
  public:
    std::uint32_t clock = 1000;
    bool threads = true;
    std::uint32_t ClockMs() override { return clock; }
    std::unique_ptr<WorkerJob> StartWorker(std::function<void()> job) override {
        return threads ? PosixPlatform::StartWorker(std::move(job)) : RunJobAtOnce(job);
    }
};
BenchHost Host_;

void StartFrame(benchmark::State& state, bool ahead, std::string photos) {
    SetHost(&Host_);
    Host_.threads = ahead;
    ResetBackgroundChange();
    BackgroundChangeState& c = BackgroundChange;
    c.ChangeEnabled = true;
    c.Folder = photos;
    c.ChangeInterval = 1;
    for (auto _ : state) {
        state.PauseTiming();
        c.ChangeRunning = false;
        c.ChangeStart = Host_.clock;
        BackgroundChangeStep(); // an idle frame: the next picture is decoded ahead
        while (!DecodeAheadReady()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        Host_.clock += 2;
        state.ResumeTiming();
        BackgroundChangeStep(); // the frame the change starts in
    }
    ResetBackgroundChange();
    SetHost(nullptr);
}

void Register() {
    if (const char* photos = std::getenv("CHANGE_BENCH_PHOTOS")) {
        const char* plugins = std::getenv("CHANGE_BENCH_PLUGINS");
        PluginFolder = plugins != nullptr ? plugins : "";
        for (bool ahead : {true, false}) {
            benchmark::RegisterBenchmark(ahead ? "StartFrame/ahead" : "StartFrame/inline",
                                         StartFrame, ahead, std::string(photos))
                ->Unit(benchmark::kMicrosecond)
                ->Iterations(8);
        }
    }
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
