#!/usr/bin/env bash
# What presenting costs: the desktop saver before and after, and with parts switched off, side by
# side on Xvfb at 1920x1080 and 3840x2160.
#
#   bench/present.sh [BUILD_DIR [SECONDS]]     (default: build, 20 seconds of show per run)
#
# PRESENT_BEFORE=DIR names a build folder holding the saver to compare with; without it the saver
# of PRESENT_BEFORE_COMMIT (default: main) is built into BUILD_DIR/bench-before first.
# PRESENT_SIZES: the screen sizes (default "1920x1080 3840x2160").
# PRESENT_RUNS: the runs, any of
#   before   the saver to compare with
#   after    this build's saver
#   full     this build with VUNT_FULL_PRESENT=1: every frame converted, scaled and sent whole
#   xrender  this build with VUNT_PRESENT=xrender: the frame scaled by the X server
# (default "before after full xrender").
# PRESENT_SEED: the random seed of every run (VUNT_SEED, default 7), so that the runs show the same
# random effects at the same frames; a saver from before VUNT_SEED seeds from its clock.
# PRESENT_SHOWS: "default" (the default record: music and key click on, through SDL's dummy audio
# driver unless SDL_AUDIODRIVER says otherwise) and "quiet" (the same with PlaySound and
# PlayBackMusic off); default both.
#
# Each run gets a fresh Xvfb. The opening and fade-in pass (10 s) before SECONDS of the running
# show are measured: the CPU of the saver and of the X server (user + system, /proc/PID/stat), the
# wake-ups a second of each of the saver's threads (voluntary + involuntary context switches,
# /proc/PID/task/*/status), the time from the saver's start to its first frame on the screen, and
# the share of frames on time (bench/frame-schedule.awk). Needs Xvfb and perl.
set -u
src=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-build}" && pwd)
seconds=${2:-20}
warmup=10
[ -x "$build/vunt-screensaver" ] || { echo "no $build/vunt-screensaver: build first"; exit 1; }
source "$src/tests/xvfb.sh"
command -v Xvfb >/dev/null || { echo "Xvfb is not installed"; exit 1; }
make_work
saver=
trap '[ -n "$saver" ] && kill "$saver" 2>/dev/null; xvfb_stop; rm -rf "$work"' EXIT

# The saver to compare with: a build folder, or one built here from a commit.
before=${PRESENT_BEFORE:-}
if [ -z "$before" ]; then
    commit=${PRESENT_BEFORE_COMMIT:-main}
    before=$build/bench-before
    if [ "$(cat "$before/commit" 2>/dev/null)" != "$(git -C "$src" rev-parse "$commit")" ]; then
        echo "building the saver of $commit into $before"
        rm -rf "$before"
        mkdir -p "$before/src"
        git -C "$src" archive "$commit" | tar -x -C "$before/src" || exit 1
        (cd "$before/src" && tools/build-saver.sh "$before" 8) || exit 1
        git -C "$src" rev-parse "$commit" >"$before/commit"
    fi
fi
[ -x "$before/vunt-screensaver" ] || { echo "no $before/vunt-screensaver"; exit 1; }

"$src/tools/settings_with.py" "$work/default.ini" || exit 1
"$src/tools/settings_with.py" "$work/quiet.ini" 18=0 19=0 || exit 1

# Microseconds of CLOCK_MONOTONIC (the clock of the frame log) minus those of the wall clock.
clock_offset() {
    perl -MTime::HiRes=clock_gettime,CLOCK_MONOTONIC,CLOCK_REALTIME \
        -e 'printf "%d\n", (clock_gettime(CLOCK_MONOTONIC) - clock_gettime(CLOCK_REALTIME)) * 1e6'
}
cpu_ticks() { awk '{ print $14 + $15 }' "/proc/$1/stat"; }
# "TID NAME SWITCHES INVOLUNTARY" for each thread of process $1.
thread_switches() {
    local task name
    for task in /proc/"$1"/task/*; do
        name=$(tr ' ' '_' <"$task/comm" 2>/dev/null) || continue
        awk -v tid="${task##*/}" -v name="$name" '/ctxt_switches/ { n += $2 }
            /^nonvoluntary_ctxt_switches/ { i = $2 } END { print tid, name, n, i }' \
            "$task/status" 2>/dev/null
    done
}

# The milliseconds from a start of the saver ($2: binary, $3...: environment, settings $1) to its
# first frame handed to the X server; the saver is ended after it.
first_frame() {
    local show=$1 bin=$2
    shift 2
    local home=$work/home-first
    rm -rf "$home" "$work/first"
    mkdir -p "$home"
    cp "$work/$show.ini" "$home/VuntScreenSaver.ini"
    local offset launch pid i
    offset=$(clock_offset)
    launch=${EPOCHREALTIME/./}
    env VUNT_FRAME_LOG="$work/first" SDL_AUDIODRIVER="${SDL_AUDIODRIVER:-dummy}" "$@" \
        "$bin" --home "$home" /s >/dev/null 2>&1 &
    pid=$!
    for i in $(seq 1000); do
        grep -qv '^#' "$work/first" 2>/dev/null && break
        sleep 0.01
    done
    kill -TERM "$pid"
    wait "$pid"
    grep -v '^#' "$work/first" | head -n1 |
        awk -v launch="$launch" -v offset="$offset" '{ printf "%d\n", ($1 + $2 - launch - offset) / 1000 }'
}

# Runs one saver ($2: binary, $3...: environment) with settings $1; prints one table row. The
# first frame is the median of this run's and two more starts'.
measure() {
    local show=$1 bin=$2
    shift 2
    local home=$work/home
    rm -rf "$home" "$work/frames"
    mkdir -p "$home"
    cp "$work/$show.ini" "$home/VuntScreenSaver.ini"
    local offset launch
    offset=$(clock_offset)
    launch=${EPOCHREALTIME/./}
    env VUNT_FRAME_LOG="$work/frames" SDL_AUDIODRIVER="${SDL_AUDIODRIVER:-dummy}" \
        VUNT_SEED="${PRESENT_SEED:-7}" "$@" "$bin" --home "$home" /s >"$work/out" 2>&1 &
    saver=$!
    sleep "$warmup"
    local c0 x0 c1 x1 from to
    c0=$(cpu_ticks "$saver")
    x0=$(cpu_ticks "$XVFB_PID")
    thread_switches "$saver" >"$work/switches0"
    from=$(grep -vc '^#' "$work/frames")
    sleep "$seconds"
    c1=$(cpu_ticks "$saver")
    x1=$(cpu_ticks "$XVFB_PID")
    thread_switches "$saver" >"$work/switches1"
    to=$(grep -vc '^#' "$work/frames")
    kill -TERM "$saver"
    wait "$saver"
    local pid=$saver
    saver=
    local hz first schedule threads
    hz=$(getconf CLK_TCK)
    first=$({
        grep -v '^#' "$work/frames" | head -n1 |
            awk -v launch="$launch" -v offset="$offset" '{ printf "%d\n", ($1 + $2 - launch - offset) / 1000 }'
        first_frame "$show" "$bin" "$@"
        first_frame "$show" "$bin" "$@"
    } | sort -n | sed -n 2p)
    schedule=$(grep -v '^#' "$work/frames" | sed -n "$((from + 1)),${to}p" |
        awk -f "$src/bench/frame-schedule.awk" -v summary=1)
    threads=$(awk -v s="$seconds" -v pid="$pid" '
        NR == FNR { at[$1] = $3; inv[$1] = $4; next }
        $1 in at {
            n = ($3 - at[$1]) / s; total += n; involuntary += ($4 - inv[$1]) / s
            if (n >= 0.5) list = list sprintf(" %s %d", $1 == pid ? "main" : $2, n + 0.5)
            else idle++
        }
        END {
            printf "%d:%s%s; %d of them involuntary", total + 0.5, list,
                idle ? sprintf(" (%d idle)", idle) : "", involuntary + 0.5
        }' \
        "$work/switches0" "$work/switches1")
    awk -v c=$((c1 - c0)) -v x=$((x1 - x0)) -v hz="$hz" -v s="$seconds" -v first="$first" \
        -v sched="$schedule" -v threads="$threads" -v name="$RUN" 'BEGIN {
        split(sched, f, /[= ]/)
        split(threads, w, ":")
        saver = 100 * c / hz / s; server = 100 * x / hz / s
        printf "  %-8s %7.1f %7.1f %7.1f %9d %8d ms %7.2f %%  %s\n", name, saver, server,
            saver + server, w[1], first, f[4], w[2] }'
}

# The runs of one show at the current screen size.
run_show() {
    local show=$1 run
    echo "  $show show, $seconds s after the first $warmup s:"
    echo "  run       saver %  Xvfb %  total % wake-ups/s first frame on time   wake-ups/s by thread"
    for run in ${PRESENT_RUNS:-before after full xrender}; do
        # shellcheck disable=SC2086
        xvfb_start $size || { echo "Xvfb cannot start"; exit 1; }
        RUN=$run
        case $run in
        before) measure "$show" "$before/vunt-screensaver" ;;
        after) measure "$show" "$build/vunt-screensaver" ;;
        full) measure "$show" "$build/vunt-screensaver" VUNT_FULL_PRESENT=1 ;;
        xrender) measure "$show" "$build/vunt-screensaver" VUNT_PRESENT=xrender ;;
        *) echo "unknown run $run"; exit 1 ;;
        esac
        xvfb_stop
    done
}

echo "before: $before/vunt-screensaver ($(cat "$before/commit" 2>/dev/null || echo "a build folder"))"
echo "after:  $build/vunt-screensaver ($(git -C "$src" describe --always --dirty 2>/dev/null))"
echo "CPU in % of one core; wake-ups: context switches a second, all threads (main: the frame thread)"
for wxh in ${PRESENT_SIZES:-1920x1080 3840x2160}; do
    size="${wxh%x*} ${wxh#*x}"
    echo "screen $wxh"
    for show in ${PRESENT_SHOWS:-default quiet}; do run_show "$show"; done
done
