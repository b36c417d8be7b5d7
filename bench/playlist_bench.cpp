// The playlist's walks over the largest playlist it reads (16 MiB): a file with no line end (a
// WAVE picked by mistake), one of short lines, and one of blank lines.
//
//   build/bench/playlist_bench [--benchmark_filter=REGEX]
//
// Load/... takes the text, counts its entries and positions it at the last entry that the run
// marker can name; Back/... walks back from the last entry to the first. Both must be linear in
// the file's size: goal under 100 ms for each over 16 MiB.
#include "sound/Playlist.h"

#include <benchmark/benchmark.h>

#include <string>

namespace vunt {
namespace {

std::string Text(int kind) {
    std::string text;
    text.reserve(kMaxPlaylistBytes);
    const char* line = kind == 1 ? "/m/a.mid\n" : "\n";
    while (text.size() < kMaxPlaylistBytes) {
        if (kind == 0) {
            text += 'x';
        } else {
            text += line;
        }
    }
    text.resize(kMaxPlaylistBytes);
    return text;
}

void Load(benchmark::State& state) {
    const std::string text = Text(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        ResetPlaylist();
        SetPlaylistText(text, "/m");
        PositionPlaylist(65535);
        benchmark::DoNotOptimize(Playlist.Playing);
    }
    state.counters["entries"] = static_cast<double>(Playlist.EntryCount);
}

void Back(benchmark::State& state) {
    ResetPlaylist();
    SetPlaylistText(Text(static_cast<int>(state.range(0))), "/m");
    for (auto _ : state) {
        PositionPlaylist(0);
        while (Playlist.Next.Index != 0 && Playlist.Next.Index > Playlist.Playing.Index)
            AdvancePlaylist();
        while (BackPlaylistEntry()) AdvancePlaylist();
        benchmark::DoNotOptimize(Playlist.Playing);
    }
}

// 0: no line end, 1: short lines, 2: blank lines.
BENCHMARK(Load)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);
BENCHMARK(Back)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace vunt

BENCHMARK_MAIN();
