#!/bin/bash
# Builds one fuzz target with clang (libFuzzer, ASan, UBSan) and runs it for a while.
# Usage: fuzz/run-fuzzer.sh bmp|settings|playlist [seconds=60] [work-dir=build-fuzz-TARGET]
# The BMP target seeds from the bmpsuite corpus, the settings target from the default record,
# the playlist target from a small m3u file.
set -euo pipefail
src="$(cd "$(dirname "$0")/.." && pwd)"
target="${1:?usage: fuzz/run-fuzzer.sh bmp|settings|playlist [seconds] [work-dir]}"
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
playlist)
    sources=("$src/fuzz/playlist_fuzz.cpp" "$src/src/sound/Playlist.cpp")
    max_len=4096 ;;
*) echo "unknown target: $target (bmp, settings or playlist)" >&2; exit 2 ;;
esac
mkdir -p "$work/corpus" "$work/crashes"
clang++ -std=c++20 -O1 -g -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined \
    -I"$src/src" "${sources[@]}" -o "$work/fuzzer"
if [ -z "$(ls -A "$work/corpus")" ]; then
    seeds="$src/../shared/testdata/bmpsuite"
    if [ "$target" = settings ]; then
        cp "$src/resources/text-124.bin" "$work/corpus/"
    elif [ "$target" = playlist ]; then
        printf '#EXTM3U\r\n#EXTINF:1,A\r\n/m/a.mid\r\nb.ogg\n\n%0300d\r\n/m/c.mp3' 0 \
            >"$work/corpus/list.m3u"
    elif [ -d "$seeds" ]; then
        find "$seeds" -name '*.bmp' -size -64k -exec cp {} "$work/corpus/" \;
    fi
fi
cd "$work"
./fuzzer -max_total_time="$seconds" -max_len="$max_len" -rss_limit_mb=2048 -timeout=10 \
    -print_final_stats=1 -artifact_prefix="$work/crashes/" corpus
