#!/bin/bash
# Builds one fuzz target with clang (libFuzzer, ASan, UBSan) and runs it for a while.
# Usage: fuzz/run-fuzzer.sh bmp|settings|wave|model [seconds=60] [work-dir=build-fuzz-TARGET]
# The BMP target seeds from the bmpsuite corpus, the others from their built-in asset.
set -euo pipefail
src="$(cd "$(dirname "$0")/.." && pwd)"
target="${1:?usage: fuzz/run-fuzzer.sh bmp|settings|wave|model [seconds] [work-dir]}"
seconds="${2:-60}"
work="${3:-$src/build-fuzz-$target}"
case "$target" in
bmp)
    sources=("$src/fuzz/bmp_fuzzer.cpp" "$src/src/pictures/BmpReader.cpp")
    max_len=32768 ;;
settings)
    sources=("$src/fuzz/settings_fuzz.cpp" "$src/src/settings/SettingsFile.cpp"
             "$src/src/settings/SettingsFields.cpp")
    max_len=16384 ;;
wave)
    sources=("$src/fuzz/wave_fuzzer.cpp" "$src/src/sound/WaveReader.cpp")
    seed="$src/resources/wave-118.wav"
    max_len=16384 ;;
model)
    sources=("$src/fuzz/model_fuzzer.cpp" "$src/src/effects/Model.cpp" "$src/src/display/Line.cpp"
             "$src/src/display/Surface.cpp" "$src/src/display/Blit.cpp" "$src/src/display/Display.cpp"
             "$src/src/display/SineTable.cpp" "$src/src/display/Host.cpp")
    seed="$src/resources/model-125.txt"
    max_len=16384 ;;
*) echo "unknown target: $target (bmp, settings, wave or model)" >&2; exit 2 ;;
esac
mkdir -p "$work/corpus" "$work/crashes"
clang++ -std=c++20 -O1 -g -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined \
    -I"$src/src" "${sources[@]}" -o "$work/fuzzer"
if [ -z "$(ls -A "$work/corpus")" ]; then
    seeds="$src/../shared/testdata/bmpsuite"
    if [ "$target" = settings ]; then
        cp "$src/resources/text-124.bin" "$work/corpus/"
    elif [ -n "${seed:-}" ]; then
        cp "$seed" "$work/corpus/"
    elif [ -d "$seeds" ]; then
        find "$seeds" -name '*.bmp' -size -64k -exec cp {} "$work/corpus/" \;
    fi
fi
cd "$work"
./fuzzer -max_total_time="$seconds" -max_len="$max_len" -rss_limit_mb=2048 -timeout=10 \
    -print_final_stats=1 -artifact_prefix="$work/crashes/" corpus
