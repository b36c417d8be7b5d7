#!/usr/bin/env bash
# What the Windows saver costs under Wine against the Linux saver on the same kind of private Xvfb:
# the Windows saver before and after beside the Linux one, each run repeated and interleaved, the
# medians in one table.
#
#   bench/wine-present.sh [BUILD_DIR [SECONDS]]   (default: build, 20 seconds of show per run)
#
# BUILD_DIR holds the Linux saver; this tree's .scr is build-windows/VuntScreenSaver.scr
# (`make windows`). WINE_BEFORE=FILE names the .scr to compare with; without it the .scr of
# WINE_BEFORE_COMMIT (default: main) is built into BUILD_DIR/bench-before-windows first.
# WINE_RUNS: any of linux, before, after (default all three); WINE_REPEATS: how often each runs
# (default 3); WINE_SIZE: the screen (default 1920x1080); WINE_SEED: the seed of every run (7).
#
# Each run gets a fresh Xvfb and a fresh Wine server; the opening and fade-in pass (10 s) before
# SECONDS of the running show are measured, with the default settings. CPU is user + system time
# in % of one core (/proc/PID/stat): the saver, the Wine server, the other processes of the Wine
# prefix (winedevice, services, explorer...) and the X server; wake-ups are the context switches a
# second of all the saver's threads (voluntary + involuntary, /proc/PID/task/*/status) and of the
# Wine server. The last column is the whole run's CPU as a ratio to the Linux saver's. Needs Xvfb,
# xdotool, wine and perl.
set -u
src=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-build}" && pwd)
seconds=${2:-20}
warmup=10
repeats=${WINE_REPEATS:-3}
bin=$build/vunt-screensaver
after=$src/build-windows/VuntScreenSaver.scr
[ -x "$bin" ] || { echo "no $bin: build first"; exit 1; }
# shellcheck source=tests/xvfb.sh
source "$src/tests/xvfb.sh"
# shellcheck source=tests/wine.sh
source "$src/tests/wine.sh"
make_work
# The saver's and the Wine server's processes, the per-thread switches and the CPU ticks, as the
# other presenting benchmarks find and count them.
eval "$(sed -n '/^wine_saver_pid() {/,/^}/p; /^wineserver_pid() {/,/^}/p' "$src/bench/wine-pacing.sh")"
eval "$(sed -n '/^cpu_ticks() {/p; /^thread_switches() {/,/^}/p' "$src/bench/present.sh")"
export WINEPREFIX=$build/wine-bench-prefix WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
export ALSA_CONFIG_PATH=$work/alsa.conf
printf 'pcm.!default { type null }\nctl.!default { type hw card 0 }\n' >"$ALSA_CONFIG_PATH"
saver=
trap '[ -n "$saver" ] && kill "$saver" 2>/dev/null; wineserver -k 2>/dev/null; xvfb_stop; rm -rf "$work"' EXIT

size=${WINE_SIZE:-1920x1080}
runs=${WINE_RUNS:-linux before after}
before=${WINE_BEFORE:-}
if [ -z "$before" ]; then
    commit=${WINE_BEFORE_COMMIT:-main}
    folder=$build/bench-before-windows
    before=$folder/build/VuntScreenSaver.scr
    if [ "$(cat "$folder/commit" 2>/dev/null)" != "$(git -C "$src" rev-parse "$commit")" ]; then
        echo "building the .scr of $commit into $folder"
        rm -rf "$folder"
        mkdir -p "$folder/src"
        git -C "$src" archive "$commit" | tar -x -C "$folder/src" || exit 1
        cmake -S "$folder/src" -B "$folder/build" -DCMAKE_BUILD_TYPE=Release \
            -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake -DVUNT_TESTS=OFF \
            -DVUNT_BENCH=OFF >/dev/null || exit 1
        cmake --build "$folder/build" -j 8 --target VuntScreenSaver >/dev/null || exit 1
        git -C "$src" rev-parse "$commit" >"$folder/commit"
    fi
fi
[ -f "$before" ] || { echo "no $before"; exit 1; }
case " $runs " in *" after "*) [ -f "$after" ] || { echo "no $after: make windows first"; exit 1; } ;; esac

# The processes of our Wine prefix but the saver and the Wine server.
prefix_pids() { # SAVER SERVER
    local p
    for p in /proc/[0-9]*; do
        case " $1 $2 $XVFB_PID " in *" ${p#/proc/} "*) continue ;; esac
        { tr '\0' '\n' <"$p/environ"; } 2>/dev/null | grep -qx "WINEPREFIX=$WINEPREFIX" || continue
        echo "${p#/proc/}"
    done
}
ticks_of() { # PID...
    local p n=0
    for p in "$@"; do n=$((n + $(cpu_ticks "$p" 2>/dev/null || echo 0))); done
    echo "$n"
}
switches_of() { thread_switches "$1" | awk '{ n += $3 } END { print n + 0 }'; }
server_switches() { awk '/ctxt_switches/ { n += $2 } END { print n + 0 }' "/proc/$1/status" 2>/dev/null || echo 0; }

# One run of system $1 (linux, before, after); appends "saver server others x scrwake srvwake" in
# % of a core and a second to $work/$1.
measure() {
    local system=$1 home=$work/home-$1 pid server others
    rm -rf "$home"
    mkdir -p "$home"
    cp "$src/resources/text-124.bin" "$home/VuntScreenSaver.ini"
    # shellcheck disable=SC2086
    xvfb_start ${size/x/ } || { echo "Xvfb cannot start"; exit 1; }
    if [ "$system" = linux ]; then
        SDL_AUDIODRIVER=dummy VUNT_SEED=${WINE_SEED:-7} "$bin" --home "$home" /s >/dev/null 2>&1 &
        saver=$!
        sleep "$warmup"
        pid=$saver server='' others=''
    else
        local scr=$after
        [ "$system" = before ] && scr=$before
        [ -f "$WINEPREFIX/system.reg" ] || wineboot -i >/dev/null 2>&1
        VUNT_SEED=${WINE_SEED:-7} wine "$scr" --home "$(win_path "$home")" /s >/dev/null 2>&1 &
        saver=$!
        sleep "$warmup"
        pid=$(wine_saver_pid) server=$(wineserver_pid)
        others=$(prefix_pids "$pid" "$server")
    fi
    local c0 s0 o0 x0 w0 v0 c1 s1 o1 x1 w1 v1
    # shellcheck disable=SC2086
    {
        c0=$(ticks_of "$pid") s0=$(ticks_of $server) o0=$(ticks_of $others) x0=$(ticks_of "$XVFB_PID")
        w0=$(switches_of "$pid") v0=$( [ -n "$server" ] && server_switches "$server" || echo 0)
        sleep "$seconds"
        c1=$(ticks_of "$pid") s1=$(ticks_of $server) o1=$(ticks_of $others) x1=$(ticks_of "$XVFB_PID")
        w1=$(switches_of "$pid") v1=$( [ -n "$server" ] && server_switches "$server" || echo 0)
    }
    if [ "$system" = linux ]; then
        kill -TERM "$saver"
    else
        xdotool key space
    fi
    local _
    for _ in $(seq 200); do kill -0 "$saver" 2>/dev/null || break; sleep 0.1; done
    kill -0 "$saver" 2>/dev/null && wineserver -k 2>/dev/null
    wait "$saver"
    saver=
    wineserver -k 2>/dev/null
    wineserver -w 2>/dev/null
    xvfb_stop
    awk -v hz="$(getconf CLK_TCK)" -v s="$seconds" -v c=$((c1 - c0)) -v sv=$((s1 - s0)) \
        -v o=$((o1 - o0)) -v x=$((x1 - x0)) -v w=$((w1 - w0)) -v v=$((v1 - v0)) \
        'BEGIN { k = 100 / hz / s; print c * k, sv * k, o * k, x * k, w / s, v / s }' >>"$work/$system"
}

# The median of column $2 of file $1.
median() { awk -v c="$2" '{ print $c }' "$1" | sort -g | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }

echo "before: $before"
echo "after:  $after ($(git -C "$src" describe --always --dirty 2>/dev/null))"
echo "linux:  $bin; screen $size, $seconds s after the first $warmup s, medians of $repeats runs"
for _ in $(seq "$repeats"); do
    for system in $runs; do measure "$system"; done
done
echo "CPU in % of one core; wake-ups: context switches a second"
echo "  run      saver % wineserver % other Wine % Xvfb %  total % saver wake-ups/s wineserver wake-ups/s  x Linux"
linux_total=
[ -f "$work/linux" ] && linux_total=$(awk '{ print $1 + $4 }' "$work/linux" | sort -g | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }')
for system in $runs; do
    f=$work/$system
    total=$(awk '{ print $1 + $2 + $3 + $4 }' "$f" | sort -g | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }')
    awk -v name="$system" -v c="$(median "$f" 1)" -v s="$(median "$f" 2)" -v o="$(median "$f" 3)" \
        -v x="$(median "$f" 4)" -v t="$total" -v w="$(median "$f" 5)" -v v="$(median "$f" 6)" \
        -v l="${linux_total:-0}" 'BEGIN {
        printf "  %-8s %7.1f %12.1f %12.1f %6.1f %8.1f %17d %21d %8s\n", name, c, s, o, x, t, w + 0.5,
            v + 0.5, (l > 0 ? sprintf("%.2f", t / l) : "-") }'
done
