// The steps of presenting a frame: the conversion through the ramp (per channel, and by the table
// of every 16-bit pixel), the comparison with the frame before, and the scaling into a screen of
// 1920 x 1080 or 3840 x 2160, beside memcpy of the same bytes.
//
// Run: BUILD/bench/present_bench --benchmark_repetitions=3
#include "display/Present.h"
#include "display/Scaler.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

namespace vunt {
namespace {

SurfaceSlot Frame() {
    SurfaceSlot frame = MakeSurface(320, 240);
    for (int y = 0; y < 240; ++y)
        for (int x = 0; x < 320; ++x) frame->At(x, y) = static_cast<std::uint16_t>(x * 37 + y * 11);
    return frame;
}

GammaRamp Ramp(int step) {
    GammaRamp ramp = IdentityGammaRamp();
    for (std::uint16_t& e : ramp.green) e = static_cast<std::uint16_t>(e + step);
    return ramp;
}

void BM_ConvertFrameToRgb(benchmark::State& state) {
    const SurfaceSlot frame = Frame();
    const GammaRamp ramp = Ramp(30);
    std::vector<std::uint8_t> rgb(320 * 240 * 3);
    for (auto _ : state) {
        ConvertFrameToRgb(*frame, PixelLayout{}, &ramp, rgb.data());
        benchmark::DoNotOptimize(rgb.data());
    }
}
BENCHMARK(BM_ConvertFrameToRgb)->Unit(benchmark::kMicrosecond);

// A new ramp every frame (a fade): the table is built again each time.
void BM_TableBuild(benchmark::State& state) {
    ScreenPixelTable table;
    int step = 0;
    for (auto _ : state) {
        const GammaRamp ramp = Ramp(++step & 1023);
        benchmark::DoNotOptimize(table.Update(PixelLayout{}, &ramp, {}));
    }
}
BENCHMARK(BM_TableBuild)->Unit(benchmark::kMicrosecond);

// Arg: 0 the same frame again, 1 one pixel changed, 2 the whole frame taken (a new table).
void BM_Take(benchmark::State& state) {
    SurfaceSlot frame = Frame();
    ScreenPixelTable table;
    table.Update(PixelLayout{}, nullptr, {});
    PresentedFrame presented;
    presented.Take(*frame, table, false, true);
    const int kind = static_cast<int>(state.range(0));
    std::uint16_t n = 0;
    for (auto _ : state) {
        if (kind == 1) frame->At(100, 100) = ++n;
        presented.Take(*frame, table, kind == 2, false);
        benchmark::DoNotOptimize(presented.Changed().data());
    }
}
BENCHMARK(BM_Take)->ArgName("change")->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);

// Args: screen height (1080 or 2160) and the share of the frame scaled in percent (its top rows).
void BM_ScaleNearest(benchmark::State& state) {
    const int height = static_cast<int>(state.range(0)), width = height * 16 / 9;
    const FramePart target{(width - height * 4 / 3) / 2, 0, height * 4 / 3, height};
    std::vector<std::uint32_t> frame(320 * 240, 0x123456), screen(std::size_t(width) * height);
    NearestScaler scaler;
    scaler.Prepare(320, 240, target);
    const FramePart part{0, 0, 320, static_cast<int>(240 * state.range(1) / 100)};
    for (auto _ : state) {
        scaler.Scale(frame.data(), part, screen.data(), width);
        benchmark::DoNotOptimize(screen.data());
    }
    state.SetBytesProcessed(state.iterations() * std::int64_t{target.w} * target.h * 4 *
                            state.range(1) / 100);
}
BENCHMARK(BM_ScaleNearest)
    ->ArgNames({"screen", "percent"})
    ->Args({1080, 100})
    ->Args({1080, 2})
    ->Args({2160, 100})
    ->Args({2160, 2})
    ->Unit(benchmark::kMicrosecond);

void BM_Memcpy(benchmark::State& state) {
    const std::size_t bytes = std::size_t(state.range(0)) * 4 / 3 * state.range(0) * 4;
    std::vector<char> from(bytes, 1), to(bytes);
    for (auto _ : state) {
        std::memcpy(to.data(), from.data(), bytes);
        benchmark::DoNotOptimize(to.data());
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(bytes));
}
BENCHMARK(BM_Memcpy)->ArgName("screen")->Arg(1080)->Arg(2160)->Unit(benchmark::kMicrosecond);

} // namespace
} // namespace vunt

BENCHMARK_MAIN();
