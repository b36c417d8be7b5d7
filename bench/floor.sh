#!/usr/bin/env bash
# The saver's cost of presenting against the floor: the saver before and after, and a minimal X
# client (bench/floor_client) replaying the after saver's own put log on the same schedule, each
# pinned with its X server to cores of their own, repeated and interleaved, at 1920x1080 and
# 3840x2160. Pacing and the first frame are measured by bench/present.sh.
#
#   bench/floor.sh [BUILD_DIR [SECONDS]]     (default: build, 15 seconds of show per run)
#
# FLOOR_BEFORE: the build folder of the saver to compare with (default BUILD_DIR/bench-before,
# which bench/present.sh builds from main). FLOOR_REPEATS: the rounds (default 3), each running
# before, after and the floor once. FLOOR_SIZES: the screen sizes. FLOOR_CORES: the cores of the
# client and of the X server (default "2 3"). The default show (music and key click through SDL's
# dummy audio driver) with VUNT_SEED=7; 10 s of opening pass before SECONDS are measured: the CPU
# of the client and of Xvfb (user + system, /proc/PID/stat) and the client's wake-ups a second
# (context switches of all its threads). Prints each run, then the medians and the ratios to the
# floor.
set -u
src=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-build}" && pwd)
seconds=${2:-15}
warmup=10
before=${FLOOR_BEFORE:-$build/bench-before}
read -r client_core server_core <<<"${FLOOR_CORES:-2 3}"
for bin in "$build/vunt-screensaver" "$build/bench/floor_client" "$before/vunt-screensaver"; do
    [ -x "$bin" ] || { echo "no $bin: build first (bench/present.sh builds the saver of main)"; exit 1; }
done
# shellcheck source=tests/xvfb.sh
source "$src/tests/xvfb.sh"
command -v Xvfb >/dev/null || { echo "Xvfb is not installed"; exit 1; }
make_work
client=
trap '[ -n "$client" ] && kill "$client" 2>/dev/null; xvfb_stop; rm -rf "$work"' EXIT
"$src/tools/settings_with.py" "$work/default.ini" || exit 1
hz=$(getconf CLK_TCK)

cpu_ticks() { awk '{ print $14 + $15 }' "/proc/$1/stat"; }
switches() { cat /proc/"$1"/task/*/status 2>/dev/null | awk '/ctxt_switches/ { n += $2 } END { print n + 0 }'; }

# Measures the client $client over SECONDS after the warm-up; prints "client% server% wakeups/s".
measure_client() {
    sleep "$warmup"
    local c0 x0 s0 c1 x1 s1
    c0=$(cpu_ticks "$client") x0=$(cpu_ticks "$XVFB_PID") s0=$(switches "$client")
    sleep "$seconds"
    c1=$(cpu_ticks "$client") x1=$(cpu_ticks "$XVFB_PID") s1=$(switches "$client")
    sleep "${1:-0}" # the after saver's put log outlasts the floor's measurement
    kill -TERM "$client" 2>/dev/null
    wait "$client"
    client=
    awk -v c=$((c1 - c0)) -v x=$((x1 - x0)) -v s=$((s1 - s0)) -v hz="$hz" -v t="$seconds" \
        'BEGIN { printf "%.2f %.2f %.0f\n", 100 * c / hz / t, 100 * x / hz / t, s / t }'
}

# One run ($1: before, after or floor) on a fresh, pinned Xvfb of the current size.
run() {
    # shellcheck disable=SC2086
    xvfb_start $size || { echo "Xvfb cannot start"; exit 1; }
    taskset -pc "$server_core" "$XVFB_PID" >/dev/null
    local home=$work/home
    rm -rf "$home"
    mkdir -p "$home"
    cp "$work/default.ini" "$home/VuntScreenSaver.ini"
    case $1 in
    before | after)
        local bin=$build/vunt-screensaver
        [ "$1" = before ] && bin=$before/vunt-screensaver
        env VUNT_PUT_LOG="$work/puts.$wxh" SDL_AUDIODRIVER="${SDL_AUDIODRIVER:-dummy}" VUNT_SEED=7 \
            taskset -c "$client_core" "$bin" --home "$home" /s >/dev/null 2>&1 &
        ;;
    floor)
        taskset -c "$client_core" "$build/bench/floor_client" "$work/puts.$wxh" >/dev/null 2>&1 &
        ;;
    esac
    client=$!
    local tail=0
    [ "$1" = after ] && tail=2
    echo "$1 $(measure_client "$tail")" >>"$work/results.$wxh"
    xvfb_stop
}

echo "CPU in % of one core (client pinned to core $client_core, Xvfb to core $server_core);" \
    "$seconds s after the first $warmup s; wake-ups: the client's context switches a second"
for wxh in ${FLOOR_SIZES:-1920x1080 3840x2160}; do
    size="${wxh%x*} ${wxh#*x}"
    : >"$work/results.$wxh"
    for ((round = 1; round <= ${FLOOR_REPEATS:-3}; round++)); do
        # The after run writes the put log the floor replays in the same round.
        for what in before after floor; do run "$what"; done
    done
    echo "screen $wxh: run client% Xvfb% wake-ups/s"
    sed 's/^/  /' "$work/results.$wxh"
    awk '
        function median(name, col,   n, i, j, t, v) {
            n = 0
            for (i = 1; i <= rows; i++) {
                if (run[i] != name) continue
                n++
                if (col == 0) v[n] = c[i] + x[i]
                else if (col == 1) v[n] = c[i]
                else if (col == 2) v[n] = x[i]
                else v[n] = w[i]
            }
            for (i = 1; i <= n; i++)
                for (j = i + 1; j <= n; j++)
                    if (v[j] < v[i]) { t = v[i]; v[i] = v[j]; v[j] = t }
            return v[int((n + 1) / 2)]
        }
        { rows++; run[rows] = $1; c[rows] = $2; x[rows] = $3; w[rows] = $4 }
        END {
            floor = median("floor", 0)
            printf "  %-9s %8s %8s %8s %9s %10s\n", "medians", "client%", "Xvfb%", "total%", "x floor", "wake-ups/s"
            split("before after floor", names, " ")
            for (k = 1; k <= 3; k++) {
                total = median(names[k], 0)
                printf "  %-9s %8.2f %8.2f %8.2f %8.2fx %10d\n", names[k], median(names[k], 1),
                    median(names[k], 2), total, (floor > 0 ? total / floor : 0), median(names[k], 3)
            }
        }' "$work/results.$wxh"
done
