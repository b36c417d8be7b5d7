#!/usr/bin/env bash
# Frame pacing, CPU and peak memory of the desktop saver under Xvfb, at 1280x960 and 1920x1080.
#
#   bench/pacing.sh [BUILD_DIR [SECONDS]]     (default: build, 30 seconds of show per size)
#
# For each screen size it starts `vunt-screensaver /s` on a private Xvfb with the default
# settings, lets the opening and fade-in pass (10 s), then records SECONDS of the running show:
# every frame's start time (the backend writes them to $VUNT_FRAME_LOG), the saver's CPU time
# (user + system, from /proc) and its peak resident memory (VmHWM). The frame starts are
# compared with the schedule of the run loop: deadlines 266/16 ms apart, each frame starting at
# the first millisecond tick past its deadline, lateness dropped (a late frame moves the schedule
# on). Needs Xvfb and xdotool.
set -u
src=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-build}
seconds=${2:-30}
bin=$build/vunt-screensaver
[ -x "$bin" ] || { echo "no $bin: build first (make build)"; exit 1; }
source "$src/tests/xvfb.sh"
work=$(mktemp -d)
trap 'xvfb_stop; rm -rf "$work"' EXIT

# Reads frame start times (microseconds) and prints the schedule comparison.
analyse() {
    grep -v '^#' | awk -v lat="$work/lateness" '
    { t[n++] = $1 }
    END {
        if (n < 2) { print "  too few frames"; exit }
        D = int(t[0] / 1000) * 16 - 1
        for (i = 0; i < n; i++) {
            ms = int(t[i] / 1000)
            due = int(D / 16) + 1               # first tick strictly past the deadline
            if (ms < due) early++
            else if (ms > due) { late++; D = ms * 16 - 1; due = ms }
            us = t[i] - due * 1000
            print us > lat
            if (us < 1000) within++
            if (i > 0) { g = int((t[i] - t[i - 1]) / 1000 + 0.5); gap[g]++ }
            D += 266
        }
        printf "  frames %d over %.1f s: %.3f frames/s\n", n, (t[n-1] - t[0]) / 1e6, (n - 1) * 1e6 / (t[n-1] - t[0])
        printf "  gaps (ms):"; for (g = 0; g < 1000; g++) if (g in gap) printf " %d:%d", g, gap[g]; printf "\n"
        printf "  early starts: %d; late (past their tick, schedule moved on): %d\n", early + 0, late + 0
        printf "  within 1 ms of the due tick: %.2f %%\n", 100 * within / n
    }'
    sort -n "$work/lateness" | awk '{ v[++m] = $1 } END {
        printf "  start after the due tick (us): median %d, p99 %d, p99.9 %d, max %d\n", v[int(m * 0.5) + 1], v[int(m * 0.99) + 1], v[int(m * 0.999) + 1], v[m] }'
}

cpu_ticks() { awk '{ print $14 + $15 }' "/proc/$1/stat"; }

for size in "1280 960" "1920 1080"; do
    # shellcheck disable=SC2086
    xvfb_start $size || { echo "Xvfb cannot start"; exit 1; }
    home=$work/home-${size% *}
    mkdir -p "$home"
    cp "$src/resources/text-124.bin" "$home/VuntScreenSaver.ini"
    VUNT_FRAME_LOG=$work/frames SDL_AUDIODRIVER=${SDL_AUDIODRIVER:-dummy} \
        "$bin" --home "$home" /s >"$work/out" 2>&1 &
    pid=$!
    sleep 10
    start=$(grep -vc '^#' "$work/frames")
    c0=$(cpu_ticks $pid)
    sleep "$seconds"
    c1=$(cpu_ticks $pid)
    stop=$(grep -vc '^#' "$work/frames")
    hwm=$(awk '/VmHWM/ { print $2 }' "/proc/$pid/status")
    xdotool key space
    wait $pid
    code=$?
    hz=$(getconf CLK_TCK)
    echo "screen ${size/ /x}: $(head -n1 "$work/frames" | sed 's/^# //'), exit code $code"
    grep -v '^#' "$work/frames" | sed -n "$((start + 1)),${stop}p" | analyse
    awk -v c=$((c1 - c0)) -v hz="$hz" -v s="$seconds" \
        'BEGIN { printf "  CPU: %.1f %% of one core (%.2f s in %d s of show)\n", 100 * c / hz / s, c / hz, s }'
    echo "  peak memory (VmHWM): $((hwm / 1024)) MiB"
    xvfb_stop
done
