// The model and typewriter frame steps: DrawModel for the built-in model and a 1000-vertex file,
// and TypewriterStep on its heaviest frame, the scroll.
//
// Run: BUILD/bench/effects_bench --benchmark_repetitions=5
#include "display/Blit.h"
#include "display/Display.h"
#include "effects/Model.h"
#include "effects/Typewriter.h"
#include "effects/TypewriterText.h"
#include "pictures/PictureLoad.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>

namespace vunt {
namespace {

SurfaceSlot Target() {
    SurfaceSlot s = MakeSurface(320, 240);
    LinePen.color = 0x07E0;
    return s;
}

// Frames of WireModel at the default spin speeds, one per iteration.
void SpinFrames(benchmark::State& state, Surface& target) {
    WireModel.SpinSpeedXY = 3;
    WireModel.SpinSpeedYZ = 2;
    WireModel.SpinSpeedZX = 1;
    for (auto _ : state) {
        DrawModelOn(&target);
        benchmark::DoNotOptimize(target.pixels.data());
    }
}

void BM_DrawModelBuiltIn(benchmark::State& state) {
    SurfaceSlot target = Target();
    ResetWireModel();
    SetWireModel(BuiltInModel());
    SpinFrames(state, *target);
}
BENCHMARK(BM_DrawModelBuiltIn);

// A model file of 1000 vertices within +-200 of the centre and 3000 edges between them.
std::string WriteLargeModel() {
    std::mt19937 random(7);
    std::uniform_int_distribution<int> coordinate(-200, 200), vertex(0, 999);
    std::string text = "1000\n";
    for (int i = 0; i < 1000; ++i) {
        text += std::to_string(coordinate(random)) + " " + std::to_string(coordinate(random)) +
                " " + std::to_string(coordinate(random)) + "\n";
    }
    text += "3000\n";
    for (int i = 0; i < 3000; ++i) {
        text += std::to_string(vertex(random)) + " " + std::to_string(vertex(random)) + "\n";
    }
    const auto path = std::filesystem::temp_directory_path() / "vunt-bench-model.txt";
    std::ofstream(path, std::ios::binary) << text;
    return path.string();
}

void BM_DrawModelFile1000x3000(benchmark::State& state) {
    SurfaceSlot target = Target();
    const std::string path = WriteLargeModel();
    ResetWireModel();
    LoadWireModel(path);
    std::filesystem::remove(path);
    if (WireModel.Model.Edges.size() != 3000) state.SkipWithError("the model did not load");
    SpinFrames(state, *target);
}
BENCHMARK(BM_DrawModelFile1000x3000);

void BM_ParseModelFile1000x3000(benchmark::State& state) {
    const std::string path = WriteLargeModel();
    for (auto _ : state) {
        LoadWireModel(path);
        benchmark::DoNotOptimize(WireModel.Model.Edges.data());
    }
    std::filesystem::remove(path);
}
BENCHMARK(BM_ParseModelFile1000x3000);

// The surfaces the typewriter draws with, as the loading pass leaves them.
void SetUpTextWindow() {
    ResetDisplay();
    CreateOffscreenSurface(Display.TextSurface, 320, 240);
    CreateOffscreenSurface(Display.WorkSurface, 320, 240);
    LoadBitmapResource(Display.FontSurface, 106);
}

// Every iteration is the frame on which the full window has glided 16 pixels and scrolls.
void BM_TypewriterScrollFrame(benchmark::State& state) {
    SetUpTextWindow();
    const auto path = std::filesystem::temp_directory_path() / "vunt-bench-text.txt";
    std::ofstream(path, std::ios::binary) << "The quick brown fox jumps over the lazy dog.\r\n";
    ResetTypewriterText();
    TypewriterText.TextStream = std::fopen(path.string().c_str(), "rb");
    TypewriterText.TypeSpeed = 1;
    StartTypewriter();
    for (auto _ : state) {
        Typewriter.TypeRow = 11;
        Typewriter.TextWindowY = -15;
        Typewriter.TypeColumn = Typewriter.TypeLineLength;
        Typewriter.TypeDelay = 0;
        Typewriter.TypeDelayTarget = 2;
        TypewriterStep();
        benchmark::DoNotOptimize(Display.TextSurface->pixels.data());
    }
    if (Typewriter.TextWindowY != 0) state.SkipWithError("the frame did not scroll");
    ResetTypewriterText();
    std::filesystem::remove(path);
}
BENCHMARK(BM_TypewriterScrollFrame);

// A frame with a character step: one cell, one random number, the cursor.
void BM_TypewriterTypingFrame(benchmark::State& state) {
    SetUpTextWindow();
    ResetTypewriterText();
    StartTypewriter();
    Typewriter.TypeLine.fill('x');
    Typewriter.TypeLineLength = 200;
    for (auto _ : state) {
        Typewriter.TypeColumn = 10;
        Typewriter.TypeDelay = 0;
        Typewriter.TypeDelayTarget = 1;
        TypewriterStep();
        benchmark::DoNotOptimize(Display.TextSurface->pixels.data());
    }
}
BENCHMARK(BM_TypewriterTypingFrame);

} // namespace
} // namespace vunt

BENCHMARK_MAIN();
