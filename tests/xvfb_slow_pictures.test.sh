#!/usr/bin/env bash
# Pictures a plug-in is slow with never hold up the desktop saver on a private Xvfb: with a plug-in
# that hangs as the title picture or as the background picture, and with a slideshow folder of
# 100,000 files no plug-in takes, the show starts, and a key shortly after the start ends the run
# through its closing frames alone: the exit comes before the hanging call could have reached the
# plug-in's 10 s limit, and nothing after the last frame waits for the worker.
set -u
source "$2/tests/xvfb.sh"
saver_test_args "$@"
xvfb_require xdotool python3
xvfb_start_or_fail 640 480
saver_workspace
export SDL_AUDIODRIVER=dummy
plugins=$work/plugins
mkdir -m 700 "$plugins"
cp "$build/test-plugins/hostile.spi" "$plugins/"
printf 'HOSTILE decode hang' >"$work/hang.pic"
mkdir "$work/show"
(cd "$work/show" && seq -f "f%06g.xyz" 0 99999 | xargs touch)

monotonic_us() { python3 -c 'import time; print(time.monotonic_ns() // 1000)'; }
frames() { grep -vc "^#" "$work/frames"; }
# Waits (up to 30 s, while the saver runs) until the trace holds $1, or $2 frames have been shown.
await_start() {
    local _
    for _ in $(seq 3000); do
        [ -n "$1" ] && grep -q -- "$1" "$work/trace" 2>/dev/null && return 0
        [ -z "$1" ] && (($(frames) >= $2)) && return 0
        running || return 1
        sleep 0.01
    done
    return 1
}

# run_case NAME EVENT FIELD=VALUE...: a run with the settings given over the defaults (the hostile
# plug-in's folder as SusiePlugIn); a key once the trace shows EVENT (or 30 frames ran).
run_case() {
    local name=$1 event=$2
    shift 2
    echo "--- $name"
    rm -rf "$home" && mkdir -p "$home"
    python3 "$src/tools/settings_with.py" "$home/VuntScreenSaver.ini" "1=$plugins" "$@"
    : >"$work/trace"
    : >"$work/frames"
    local launch key
    launch=$(monotonic_us)
    VUNT_TRACE=$work/trace VUNT_FRAME_LOG=$work/frames "$bin" --home "$home" /s \
        >"$work/out" 2>&1 &
    SAVER=$!
    check "the show starts" await_start "$event" 30
    key=$(monotonic_us)
    xdotool key space
    await_exit 30
    local ended
    ended=$(monotonic_us)
    check "a key ends it with exit code 0 (got $CODE)" test "$CODE" = 0
    check "the run marker says it ended cleanly" test "$(head -c1 "$home/xcheck.ch")" = B
    local last
    last=$(grep -v "^#" "$work/frames" | tail -n1 | awk '{ print $1 }')
    echo "key to exit: $(((ended - key) / 1000)) ms; last frame to exit: $(((ended - last) / 1000)) ms"
    # The hanging call began after the launch: an exit that waited for it came 10 s after that.
    check "the exit did not wait for the hanging call ($(((ended - launch) / 1000)) ms)" \
        test $((ended - launch)) -lt 10000000
    check "nothing after the last frame waited ($(((ended - last) / 1000)) ms)" \
        test $((ended - last)) -lt 1000000
}

run_case "a hanging title picture" "picture=wait:VuntPicture" "2=$work/hang.pic"
run_case "a hanging background picture" "picture=wait:BackPicture" "10=$work/hang.pic" 8=1
run_case "100,000 files no plug-in takes" "" "42=$work/show" 43=1 8=1
checks_done "$work/out"
