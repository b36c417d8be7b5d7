#!/usr/bin/env bash
# The Windows saver under Wine beside the Linux saver, on the same private Xvfb: frame pacing (as
# bench/pacing.sh reads it), the saver's CPU, the X server's CPU (and the Wine server's), at
# 1920x1080 (WINE_PACING_SIZE=WxH for another size).
#
#   bench/wine-pacing.sh [BUILD_DIR [SECONDS]]    (default: build, 30 seconds of show each)
#
# Each saver runs /s with the default settings; the opening and fade-in pass first (10 s), then
# SECONDS of the running show are recorded. WINE_PACING_SYSTEMS="Windows" runs only one of them. Needs Xvfb, xdotool, wine and `make windows`.
set -u
src=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-build}
seconds=${2:-30}
bin=$build/vunt-screensaver
scr=$src/build-windows/VuntScreenSaver.scr
[ -x "$bin" ] || { echo "no $bin: build first (make build)"; exit 1; }
[ -f "$scr" ] || { echo "no $scr: make windows first"; exit 1; }
source "$src/tests/xvfb.sh"
source "$src/tests/wine.sh"
make_work
export WINEPREFIX=$src/build-windows/wine-bench-prefix WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
export ALSA_CONFIG_PATH=$work/alsa.conf
printf 'pcm.!default { type null }\nctl.!default { type hw card 0 }\n' >"$ALSA_CONFIG_PATH"
trap 'wineserver -k 2>/dev/null; xvfb_stop; rm -rf "$work"' EXIT
# The frame-log analysis of bench/pacing.sh, one source for both.
eval "$(sed -n '/^analyse() {/,/^}/p' "$src/bench/pacing.sh")"
cpu_ticks() { awk '{ print $14 + $15 }' "/proc/$1/stat" 2>/dev/null || echo 0; }
hz=$(getconf CLK_TCK)
percent() { awk -v c="$1" -v hz="$hz" -v s="$seconds" 'BEGIN { printf "%.1f %%", 100 * c / hz / s }'; }
# The Linux process of the Windows saver: the one running the .scr in our prefix.
wine_saver_pid() {
    local p
    for p in /proc/[0-9]*; do
        grep -qa 'VuntScreenSaver.scr' "$p/cmdline" 2>/dev/null || continue
        grep -qa 'start.exe' "$p/cmdline" 2>/dev/null && continue
        tr '\0' '\n' <"$p/environ" 2>/dev/null | grep -qx "WINEPREFIX=$WINEPREFIX" || continue
        echo "${p#/proc/}"
        return 0
    done
    return 1
}
wineserver_pid() {
    local p
    for p in /proc/[0-9]*; do
        case "$(cat "$p/comm" 2>/dev/null)" in wineserver*) ;; *) continue ;; esac
        tr '\0' '\n' <"$p/environ" 2>/dev/null | grep -qx "WINEPREFIX=$WINEPREFIX" || continue
        echo "${p#/proc/}"
        return 0
    done
    return 1
}

wxh=${WINE_PACING_SIZE:-1920x1080}
xvfb_start "${wxh%x*}" "${wxh#*x}" || { echo "Xvfb cannot start"; exit 1; }
[ -f "$WINEPREFIX/system.reg" ] || wineboot -i >/dev/null 2>&1
for system in ${WINE_PACING_SYSTEMS:-Linux Windows}; do
    home=$work/home-$system
    mkdir -p "$home"
    cp "$src/resources/text-124.bin" "$home/VuntScreenSaver.ini"
    rm -f "$work/frames"
    if [ $system = Linux ]; then
        VUNT_FRAME_LOG=$work/frames SDL_AUDIODRIVER=dummy "$bin" --home "$home" /s >"$work/out" 2>&1 &
        launcher=$!
        pid=$launcher
    else
        VUNT_FRAME_LOG=$(win_path "$work/frames") wine "$scr" --home "$(win_path "$home")" /s \
            >"$work/out" 2>&1 &
        launcher=$!
    fi
    sleep 10
    [ $system = Windows ] && pid=$(wine_saver_pid)
    server=$( [ $system = Windows ] && wineserver_pid)
    start=$(grep -vc '^#' "$work/frames")
    c0=$(cpu_ticks "$pid") x0=$(cpu_ticks "$XVFB_PID") s0=$( [ -n "$server" ] && cpu_ticks "$server" || echo 0)
    sleep "$seconds"
    c1=$(cpu_ticks "$pid") x1=$(cpu_ticks "$XVFB_PID") s1=$( [ -n "$server" ] && cpu_ticks "$server" || echo 0)
    stop=$(grep -vc '^#' "$work/frames")
    xdotool key space
    for i in $(seq 200); do kill -0 "$launcher" 2>/dev/null || break; sleep 0.1; done
    kill -0 "$launcher" 2>/dev/null && { echo "  (the key did not end it; ended by its Wine server)"; wineserver -k; }
    wait "$launcher"
    echo "$system saver, screen $wxh: $(head -n1 "$work/frames" | sed 's/^# //')"
    grep -v '^#' "$work/frames" | sed -n "$((start + 1)),${stop}p" >"$work/window"
    analyse <"$work/window"
    echo "  CPU of the saver: $(percent $((c1 - c0))) of one core; of the X server: $(percent $((x1 - x0)))"
    [ -n "$server" ] && echo "  CPU of the Wine server: $(percent $((s1 - s0)))"
done
