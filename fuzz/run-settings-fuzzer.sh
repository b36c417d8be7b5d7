#!/bin/bash
# Builds the settings reader's fuzz target with clang (libFuzzer, ASan, UBSan) and runs it for a while.
# Usage: fuzz/run-settings-fuzzer.sh [seconds=60] [work-dir=build-fuzz-settings]; seeds from the
# default record.
set -euo pipefail
src="$(cd "$(dirname "$0")/.." && pwd)"
seconds="${1:-60}"
work="${2:-$src/build-fuzz-settings}"
mkdir -p "$work/corpus" "$work/crashes"
clang++ -std=c++20 -O1 -g -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined \
    -I"$src/src" "$src/fuzz/settings_fuzz.cpp" "$src/src/settings/SettingsFile.cpp" \
    "$src/src/settings/SettingsFields.cpp" -o "$work/settings_fuzzer"
[ -n "$(ls -A "$work/corpus")" ] || cp "$src/resources/text-124.bin" "$work/corpus/"
cd "$work"
./settings_fuzzer -max_total_time="$seconds" -max_len=16384 -timeout=10 -print_final_stats=1 \
    -artifact_prefix="$work/crashes/" corpus
