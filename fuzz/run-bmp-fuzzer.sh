#!/bin/bash
# Builds the BMP reader's fuzz target with clang (libFuzzer, ASan, UBSan) and runs it for a while.
# Usage: fuzz/run-bmp-fuzzer.sh [seconds=60] [work-dir=build-fuzz]; seeds from the bmpsuite corpus.
set -euo pipefail
src="$(cd "$(dirname "$0")/.." && pwd)"
seconds="${1:-60}"
work="${2:-$src/build-fuzz}"
mkdir -p "$work/corpus" "$work/crashes"
clang++ -std=c++20 -O1 -g -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined \
    -I"$src/src" "$src/fuzz/bmp_fuzzer.cpp" "$src/src/pictures/BmpReader.cpp" -o "$work/bmp_fuzzer"
seeds="$src/../shared/testdata/bmpsuite"
if [ -d "$seeds" ] && [ -z "$(ls -A "$work/corpus")" ]; then
    find "$seeds" -name '*.bmp' -size -64k -exec cp {} "$work/corpus/" \;
fi
cd "$work"
./bmp_fuzzer -max_total_time="$seconds" -max_len=32768 -rss_limit_mb=2048 -timeout=10 \
    -print_final_stats=1 -artifact_prefix="$work/crashes/" corpus
