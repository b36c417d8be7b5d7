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
    grep -v '^#' | awk -v lat="$work/lateness" '
    # The deadline D (1/16 ms) is not logged; it is followed as a few candidates. A frame starts
    # on time when it starts at the first tick past D. A late frame either reset D to the clock
    # (a multiple of 16) one tick before its start, or only woke a tick late and kept D; both
    # go on, and the candidate with the fewest early, then late, starts is reported.
    { t[n++] = $1 }
    END {
        if (n < 2) { print "  too few frames"; exit }
        c = 1; cd[1] = 16 * (int(t[0] / 1000) - 1); ce[1] = 0; cl[1] = 0
        for (i = 0; i < n; i++) {
            ms = int(t[i] / 1000)
            sub_us = t[i] - ms * 1000
            print sub_us > lat
            if (i > 0) { g = int((t[i] - t[i - 1]) / 1000 + 0.5); gap[g]++ }
            m = 0; delete nd; delete ne; delete nl
            for (k = 1; k <= c; k++) {
                due = int(cd[k] / 16) + 1
                if (ms == due) { nd[++m] = cd[k] + 266; ne[m] = ce[k]; nl[m] = cl[k] }
                else if (ms < due) { nd[++m] = cd[k] + 266; ne[m] = ce[k] + 1; nl[m] = cl[k] }
                else {
                    nd[++m] = cd[k] + 266; ne[m] = ce[k]; nl[m] = cl[k] + 1
                    nd[++m] = 16 * (ms - 1) + 266; ne[m] = ce[k]; nl[m] = cl[k] + 1
                }
            }
            c = 0; delete cd; delete ce; delete cl
            for (k = 1; k <= m; k++) {
                dup = 0
                for (j = 1; j <= c; j++) if (cd[j] == nd[k]) {
                    dup = 1
                    if (ne[k] < ce[j] || (ne[k] == ce[j] && nl[k] < cl[j])) { ce[j] = ne[k]; cl[j] = nl[k] }
                }
                if (!dup) { cd[++c] = nd[k]; ce[c] = ne[k]; cl[c] = nl[k] }
            }
            while (c > 8) {
                w = 1
                for (j = 2; j <= c; j++) if (ce[j] > ce[w] || (ce[j] == ce[w] && cl[j] > cl[w])) w = j
                cd[w] = cd[c]; ce[w] = ce[c]; cl[w] = cl[c]; c--
            }
        }
        b = 1
        for (j = 2; j <= c; j++) if (ce[j] < ce[b] || (ce[j] == ce[b] && cl[j] < cl[b])) b = j
        printf "  frames %d over %.1f s: %.3f frames/s\n", n, (t[n-1] - t[0]) / 1e6, (n - 1) * 1e6 / (t[n-1] - t[0])
        printf "  gaps (ms):"; for (g = 0; g < 1000; g++) if (g in gap) printf " %d:%d", g, gap[g]; printf "\n"
        printf "  early starts: %d; late starts (a tick or more after the first tick past the deadline): %d\n", ce[b], cl[b]
        printf "  on time (in the first tick past the deadline, so within 1 ms of it): %.2f %%\n", 100 * (n - cl[b]) / n
    }'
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
