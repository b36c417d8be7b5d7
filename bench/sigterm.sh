#!/usr/bin/env bash
# How long the desktop saver takes from SIGTERM to its exit, under Xvfb.
#
#   bench/sigterm.sh [BUILD_DIR [RUNS]]     (default: build, 10 runs)
#
# Each run starts `vunt-screensaver /s` with the default settings on a private 1280x960 Xvfb,
# waits for frame 600 (the running show, music and sound open), sends SIGTERM and times the
# signal to the end of the process (bash's wait returns when the saver has exited). Every run
# must end with exit code 0 and the clean-exit run marker, written before the saver closes
# anything. Prints each time and the minimum, median and maximum in milliseconds.
set -u
src=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-build}
runs=${2:-10}
bin=$build/vunt-screensaver
[ -x "$bin" ] || { echo "no $bin: build first (make build)"; exit 1; }
source "$src/tests/xvfb.sh"
make_work
trap 'xvfb_stop; rm -rf "$work"' EXIT
export SDL_AUDIODRIVER=${SDL_AUDIODRIVER:-dummy}
xvfb_start 1280 960 || { echo "Xvfb cannot start"; exit 1; }
home=$work/home
mkdir -p "$home"
times=()
for ((run = 1; run <= runs; run++)); do
    cp "$src/resources/text-124.bin" "$home/VuntScreenSaver.ini"
    rm -f "$home/xcheck.ch"
    : >"$work/frames"
    VUNT_FRAME_LOG=$work/frames "$bin" --home "$home" /s >"$work/out" 2>&1 &
    pid=$!
    until (($(grep -vc '^#' "$work/frames") >= 600)); do
        kill -0 $pid 2>/dev/null || { echo "run $run: the saver ended early"; cat "$work/out"; exit 1; }
        sleep 0.01
    done
    t0=$(date +%s%N)
    kill -TERM $pid
    wait $pid
    code=$?
    t1=$(date +%s%N)
    ms=$(awk -v d=$((t1 - t0)) 'BEGIN { printf "%.1f", d / 1e6 }')
    marker=$(head -c1 "$home/xcheck.ch")
    echo "run $run: $ms ms, exit code $code, run marker $marker"
    [ "$code" = 0 ] && [ "$marker" = B ] || { echo "run $run did not end cleanly"; exit 1; }
    times+=("$ms")
done
printf '%s\n' "${times[@]}" | sort -n | awk '{ v[++n] = $1 } END {
    printf "SIGTERM to exit over %d runs (ms): min %.1f, median %.1f, max %.1f\n", n, v[1], v[int((n + 1) / 2)], v[n] }'
