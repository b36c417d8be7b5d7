// The display primitives beside SDL2's blitter doing the same rectangles and beside memcpy.
//
// Run: BUILD/bench/display_bench --benchmark_repetitions=5 (the ratio table follows the runs)
#include "common/Random.h"
#include "display/Blit.h"
#include "display/Display.h"
#include "display/Gamma.h"
#include "display/Zoom.h"

#include <SDL.h>
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace vunt {
namespace {

// Pairs each drawing operation with an SDL2 counterpart and a byte count, times the two and a
// memcpy of that many bytes, then prints the ratios. Setup fills the shared B with surfaces of
// matching size, Primitives builds work that draws on them, and Register turns each entry into
// three benchmarks. Times collects the results by benchmark name and PrintRatios finds them by the
// same name, so the suffixes /vunt, /sdl and /memcpy must agree in both. Setup has to run before
// Primitives, which captures raw pointers to B's surfaces.
constexpr std::uint16_t Key = 0xF81F;

// A picture with runs of key pixels, as glyph strips and the typewriter window have them.
void DrawPicture(std::uint16_t* pixels, int pitch) {
    // The pitch counts pixels here, not bytes. Key runs are 8 pixels wide and 4 rows high: on row
    // 0, x 0 to 7 is key, 8 to 23 is colour, and 24 starts the next run. The colours reach at most
    // 319 * 37 + 239 * 11 = 14432, so none equals Key by accident.
    for (int y = 0; y < 240; ++y)
        for (int x = 0; x < 320; ++x)
            pixels[y * pitch + x] =
                ((x / 8 + y / 4) % 3 == 0) ? Key : static_cast<std::uint16_t>(x * 37 + y * 11);
}

struct Bench {
    SurfaceSlot src, dst;
    SDL_Surface *sdlSrc = nullptr, *sdlKeyed = nullptr, *sdlDst = nullptr, *sdlWork = nullptr,
                *sdlTile = nullptr;
    // Filled with nonzero bytes so the pages are already in memory when memcpy is timed. 1 MiB
    // bounds Primitive::bytes; the largest in use is a full zoom's 460800.
    std::vector<std::uint8_t> from = std::vector<std::uint8_t>(1 << 20, 1),
                              to = std::vector<std::uint8_t>(1 << 20, 2);
};
Bench B;

SDL_Surface* SdlSurface(int w, int h, bool keyed) {
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 16, SDL_PIXELFORMAT_RGB565);
    // RLE stays off so the pixels remain a plain array that DrawPicture can write directly; with
    // blending off too, a blit is a straight copy apart from the key.
    SDL_SetSurfaceRLE(s, 0);
    SDL_SetSurfaceBlendMode(s, SDL_BLENDMODE_NONE);
    if (keyed) SDL_SetColorKey(s, SDL_TRUE, Key);
    return s;
}

void Setup() {
    ResetDisplay();
    CreateOffscreenSurface(B.src, 320, 240);
    CreateOffscreenSurface(B.dst, 320, 240);
    CreateOffscreenSurface(Display.ZoomWorkSurface, 320, 240);
    CreateOffscreenSurface(Display.NoiseTileSurface, 32, 24);
    DrawPicture(B.src->pixels.data(), B.src->pitch);
    B.sdlSrc = SdlSurface(320, 240, false);
    B.sdlKeyed = SdlSurface(320, 240, true);
    B.sdlDst = SdlSurface(320, 240, false);
    B.sdlWork = SdlSurface(320, 240, true);
    B.sdlTile = SdlSurface(32, 24, true);
    // Both get the same pixels and differ only in whether the key is honoured. SDL gives its pitch
    // in bytes, hence the halving for 16-bit pixels.
    for (SDL_Surface* s : {B.sdlSrc, B.sdlKeyed})
        DrawPicture(static_cast<std::uint16_t*>(s->pixels), s->pitch / 2);
}

void SdlCopy(SDL_Surface* dst, int x, int y, int w, int h, SDL_Surface* src, int sx, int sy) {
    // SDL_BlitSurface writes the clipped rectangle back into its destination argument, so each
    // call needs its own copy.
    SDL_Rect from{sx, sy, w, h}, to{x, y, w, h};
    SDL_BlitSurface(src, &from, dst, &to);
}

// --- the same rectangles, three ways ---

using Work = std::function<void()>;
struct Primitive {
    const char* name;
    Work vunt, sdl;
    std::size_t bytes; // what the work moves, for memcpy
};

// Adds up three passes: the fill of the whole work surface, zw columns of 240 pixels, and zh rows
// of zw pixels. Scale 512 is life size, so 256 gives zw 160 and zh 120: 153600 + 76800 + 38400 =
// 268800 bytes.
std::size_t ZoomBytes(std::uint32_t scale) {
    const int zw = std::min<int>(320, (320 * scale) >> 9),
              zh = std::min<int>(240, (240 * scale) >> 9);
    return 320 * 240 * 2 + static_cast<std::size_t>(zw) * 240 * 2 +
           static_cast<std::size_t>(zw) * zh * 2;
}

// ZoomBlit's strip copies with SDL: a keyed fill of the work surface, ZW column copies, ZH keyed
// row copies (both scales equal, anchored at the centre, starting on screen at 0).
void SdlZoom(std::uint32_t scale) {
    auto place = [&](int anchor, int& start, int& skip) {
        // Widened to signed 64 bits because scale is unsigned and scale - 512 would wrap when
        // shrinking. At anchor 160, scale 256 gives shift -80, so the picture starts at 80 with
        // nothing skipped; scale 1024 gives 160, so it starts at 0 and skips 160 stretched pixels.
        const int shift =
            static_cast<int>(((static_cast<std::int64_t>(scale) - 512) * anchor) >> 9);
        start = static_cast<std::int16_t>(-shift);
        skip = start < 0 ? -start : 0;
        start = start < 0 ? 0 : start;
    };
    int x0, skipX, y0, skipY;
    place(160, x0, skipX);
    place(120, y0, skipY);
    const int zw = std::min<int>(320 - x0, (320 * scale) >> 9);
    const int zh = std::min<int>(240 - y0, (240 * scale) >> 9);
    // Source pixels per screen pixel in 16.16 fixed point: 131072 (2.0) at scale 256, 32768 (0.5)
    // at 1024. At 1024 the first column, with skipX 160, reads source column 80 and the last reads
    // 239.
    const std::uint32_t step = (1u << 25) / scale;
    SDL_FillRect(B.sdlWork, nullptr, Key);
    SDL_SetColorKey(B.sdlWork, SDL_FALSE, 0);
    for (int j = 0; j < zw; ++j)
        SdlCopy(B.sdlWork, j, 0, 1, 240, B.sdlSrc,
                static_cast<int>((std::uint64_t{step} * (j + skipX)) >> 16), 0);
    // sdlWork becomes the source from here, so its key must be on again for key pixels to leave
    // sdlDst untouched.
    SDL_SetColorKey(B.sdlWork, SDL_TRUE, Key);
    for (int j = 0; j < zh; ++j)
        SdlCopy(B.sdlDst, x0, y0 + j, zw, 1, B.sdlWork, 0,
                static_cast<int>((std::uint64_t{step} * (j + skipY)) >> 16));
}

// One random tile is built, then repeated 10 by 10 over the frame. With divisor 24, about 2 pixels
// in 24 take the colour, some 64 of the tile's 768; the rest stay key and are not drawn.
void SdlNoiseMosaic(int divisor, std::uint16_t color) {
    SDL_FillRect(B.sdlTile, nullptr, Key);
    SDL_LockSurface(B.sdlTile);
    auto* p = static_cast<std::uint16_t*>(B.sdlTile->pixels);
    const int stride = B.sdlTile->pitch / 2;
    for (int y = 0; y < 24; ++y)
        for (int x = 0; x < 32; ++x)
            if (NextRandom() % static_cast<unsigned>(divisor) < 2) p[y * stride + x] = color;
    SDL_UnlockSurface(B.sdlTile);
    for (int y = 0; y < 240; y += 24)
        for (int i = 0; i < 10; ++i) SdlCopy(B.sdlDst, 32 * i, y, 32, 24, B.sdlTile, 0, 0);
}

std::vector<Primitive> Primitives() {
    Surface* d = B.dst.get();
    const Surface* s = B.src.get();
    std::vector<Primitive> list = {
        {"FillSurface", [=] { FillSurface(d, 0x1234); },
         [] { SDL_FillRect(B.sdlDst, nullptr, 0x1234); }, 320 * 240 * 2},
        {"BlitFast frame", [=] { BlitFast(d, 0, 0, 320, 240, s, 0, 0, CopyAll); },
         [] { SdlCopy(B.sdlDst, 0, 0, 320, 240, B.sdlSrc, 0, 0); }, 320 * 240 * 2},
        {"BlitFast 240 rows",
         [=] {
             // One call per row, in mirrored order, so the cost of starting a blit counts 240
             // times.
             for (int y = 0; y < 240; ++y) BlitFast(d, 0, y, 320, 1, s, 0, 239 - y, CopyAll);
         },
         [] {
             for (int y = 0; y < 240; ++y) SdlCopy(B.sdlDst, 0, y, 320, 1, B.sdlSrc, 0, 239 - y);
         },
         320 * 240 * 2},
        {"BlitFast 320 columns",
         [=] {
             // The worst shape for a row-based blitter: each call copies a single pixel from each
             // of 240 rows.
             for (int x = 0; x < 320; ++x) BlitFast(d, x, 0, 1, 240, s, 319 - x, 0, CopyAll);
         },
         [] {
             for (int x = 0; x < 320; ++x) SdlCopy(B.sdlDst, x, 0, 1, 240, B.sdlSrc, 319 - x, 0);
         },
         320 * 240 * 2},
        {"BlitFast keyed frame", [=] { BlitFast(d, 0, 0, 320, 240, s, 0, 0, CopyKeyed); },
         [] { SdlCopy(B.sdlDst, 0, 0, 320, 240, B.sdlKeyed, 0, 0); }, 320 * 240 * 2},
        {"NoiseMosaic", [=] { NoiseMosaic(d, 24, 0x07E0); }, [] { SdlNoiseMosaic(24, 0x07E0); },
         100 * 32 * 24 * 2},
    };
    // Half, double and five times life size; the larger two fill the frame and read only part of
    // the source.
    for (std::uint32_t scale : {256u, 1024u, 2560u}) {
        list.push_back(
            {scale == 256    ? "ZoomBlit 256"
             : scale == 1024 ? "ZoomBlit 1024"
                             : "ZoomBlit 2560",
             [=] { ZoomBlit(d, 0, 0, 320, 240, s, 0, 0, 160, 120, scale, scale, CopyKeyed); },
             [=] { SdlZoom(scale); }, ZoomBytes(scale)});
    }
    return list;
}

// --- running and the ratio table ---

struct Times : benchmark::ConsoleReporter {
    Times() : ConsoleReporter(OO_Tabular) {}
    std::map<std::string, double> ns;
    // With --benchmark_repetitions the median is kept, else the one run.
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& r : runs) {
            if (r.error_occurred) continue;
            const std::string name = r.run_name.function_name;
            // Once a median is stored, medians keeps later single runs from replacing it; until
            // then the latest run stands. The times are in nanoseconds because Register sets that
            // unit.
            if (r.run_type == Run::RT_Aggregate && r.aggregate_name == "median")
                ns[name] = r.GetAdjustedRealTime(), medians.insert(name);
            else if (r.run_type == Run::RT_Iteration && medians.count(name) == 0)
                ns[name] = r.GetAdjustedRealTime();
        }
        ConsoleReporter::ReportRuns(runs);
    }
    std::set<std::string> medians;
};

void Register(const std::vector<Primitive>& list) {
    for (const Primitive& p : list) {
        const std::string name = p.name;
        // The closure owns a copy of the work, so it does not depend on the list. ClobberMemory
        // makes the compiler treat the written pixels as used.
        benchmark::RegisterBenchmark((name + "/vunt").c_str(), [w = p.vunt](benchmark::State& st) {
            for (auto _ : st) {
                w();
                benchmark::ClobberMemory();
            }
        })->Unit(benchmark::kNanosecond);
        benchmark::RegisterBenchmark((name + "/sdl").c_str(), [w = p.sdl](benchmark::State& st) {
            for (auto _ : st) {
                w();
                benchmark::ClobberMemory();
            }
        })->Unit(benchmark::kNanosecond);
        benchmark::RegisterBenchmark((name + "/memcpy").c_str(), [n = p.bytes](
                                                                     benchmark::State& st) {
            for (auto _ : st) {
                std::memcpy(B.to.data(), B.from.data(), n);
                benchmark::ClobberMemory();
            }
        })->Unit(benchmark::kNanosecond);
    }
}

void PrintRatios(const std::vector<Primitive>& list, const Times& t) {
    auto at = [&](const std::string& n) {
        auto it = t.ns.find(n);
        // A benchmark left out by the filter, or one that failed, reads as 0.
        return it == t.ns.end() ? 0.0 : it->second;
    };
    std::printf("\n%-22s %12s %12s %12s %10s %12s\n", "primitive", "vunt ns", "SDL2 ns",
                "memcpy ns", "SDL2/vunt", "vunt/memcpy");
    for (const Primitive& p : list) {
        const std::string n = p.name;
        const double v = at(n + "/vunt"), s = at(n + "/sdl"), m = at(n + "/memcpy");
        // Skips the row when there is no vunt time to divide by. A missing SDL2 time still prints,
        // as a ratio of 0.00x.
        if (v <= 0) continue;
        // Above 1 in the first ratio means vunt is faster: 1000 ns against SDL2's 3000 ns prints
        // 3.00x. In the second, lower is better.
        std::printf("%-22s %12.0f %12.0f %12.0f %9.2fx %11.2fx\n", p.name, v, s, m, s / v,
                    m > 0 ? v / m : 0.0);
    }
    std::printf("goals: SDL2/vunt >= 1 everywhere; >= 3 for the 320 columns; "
                "keyed frame vunt/memcpy <= 2\n");
}

} // namespace
} // namespace vunt

int main(int argc, char** argv) {
    vunt::Setup();
    const std::vector<vunt::Primitive> list = vunt::Primitives();
    vunt::Register(list);
    benchmark::Initialize(&argc, argv);
    vunt::Times times;
    benchmark::RunSpecifiedBenchmarks(&times);
    vunt::PrintRatios(list, times);
    benchmark::Shutdown();
    return 0;
}
