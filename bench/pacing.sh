#!/usr/bin/env bash
# Frame pacing, CPU and peak memory of the desktop saver under Xvfb, at 1280x960 and 1920x1080.
#
#   bench/pacing.sh [BUILD_DIR [SECONDS]]     (default: build, 30 seconds of show per size)
#
# PACING_SETTINGS names another settings file than the default record, PACING_SIZES other screen
# sizes ("1280x960 1920x1080" by default).
#
# For each screen size it starts `vunt-screensaver /s` on a private Xvfb with the default
# settings, lets the opening and fade-in pass (10 s), then records SECONDS of the running show:
# every frame's start time and presentation time (the backend writes them to $VUNT_FRAME_LOG),
# the saver's CPU time (user + system, from /proc), its wake-ups (context switches) and its peak resident memory (VmHWM). The frame starts are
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
make_work
trap 'xvfb_stop; rm -rf "$work"' EXIT

# Reads frame start times (microseconds) and prints the schedule comparison.
analyse() {
    awk -f "$src/bench/frame-schedule.awk" -v lateness="$work/lateness"
    grep -v '^#' "$work/window" | awk '{ print $2 }' | sort -n | awk '{ v[++m] = $1 } END {
        printf "  presentation of a frame (us): median %d, p99 %d, max %d\n", v[int(m * 0.5) + 1], v[int(m * 0.99) + 1], v[m] }'
    sort -n "$work/lateness" | awk '{ v[++m] = $1 } END {
        printf "  start after its tick (us): median %d, p99 %d, p99.9 %d, max %d\n", v[int(m * 0.5) + 1], v[int(m * 0.99) + 1], v[int(m * 0.999) + 1], v[m] }'
}

cpu_ticks() { awk '{ print $14 + $15 }' "/proc/$1/stat"; }
# Wake-ups so far: the context switches of all the saver's threads.
wakeups() { cat /proc/"$1"/task/*/status | awk '/ctxt_switches/ { n += $2 } END { print n }'; }

settings=${PACING_SETTINGS:-$src/resources/text-124.bin}
for wxh in ${PACING_SIZES:-1280x960 1920x1080}; do
    size="${wxh%x*} ${wxh#*x}"
    # shellcheck disable=SC2086
    xvfb_start $size || { echo "Xvfb cannot start"; exit 1; }
    home=$work/home-${size% *}
    mkdir -p "$home"
    cp "$settings" "$home/VuntScreenSaver.ini"
    VUNT_FRAME_LOG=$work/frames SDL_AUDIODRIVER=${SDL_AUDIODRIVER:-dummy} \
        "$bin" --home "$home" /s >"$work/out" 2>&1 &
    pid=$!
    sleep 10
    start=$(grep -vc '^#' "$work/frames")
    c0=$(cpu_ticks $pid)
    w0=$(wakeups $pid)
    sleep "$seconds"
    c1=$(cpu_ticks $pid)
    w1=$(wakeups $pid)
    stop=$(grep -vc '^#' "$work/frames")
    hwm=$(awk '/VmHWM/ { print $2 }' "/proc/$pid/status")
    xdotool key space
    wait $pid
    code=$?
    hz=$(getconf CLK_TCK)
    echo "screen ${size/ /x}: $(head -n1 "$work/frames" | sed 's/^# //'), exit code $code"
    grep -v '^#' "$work/frames" | sed -n "$((start + 1)),${stop}p" >"$work/window"
    analyse <"$work/window"
    awk -v c=$((c1 - c0)) -v hz="$hz" -v s="$seconds" \
        'BEGIN { printf "  CPU: %.1f %% of one core (%.2f s in %d s of show)\n", 100 * c / hz / s, c / hz, s }'
    echo "  wake-ups: $(((w1 - w0) / seconds)) a second (context switches of all its threads)"
    echo "  peak memory (VmHWM): $((hwm / 1024)) MiB"
    xvfb_stop
done
