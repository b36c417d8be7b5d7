#!/usr/bin/env bash
# The saver end to end on a private Xvfb, checked by screenshots, exit codes and the run marker.
# Covered: its message box, the opening over the desktop, the loading colour, the show, the exit
# by mouse and by key, SIGTERM, the countdown's black screen, the single instance.
set -u
build=$1
src=$2
bin=$build/vunt-screensaver
[ -x "$bin" ] || { echo "skip: $bin is not built"; exit 77; }
for tool in xdotool xwd xsetroot xwininfo; do
    command -v $tool >/dev/null || { echo "skip: $tool is not installed"; exit 77; }
done
source "$src/tests/xvfb.sh"
xvfb_start 1280 960 || { echo "skip: Xvfb cannot start"; exit 77; }
saver_workspace
export SDL_AUDIODRIVER=dummy

start_saver() {
    : >"$work/frames"
    VUNT_FRAME_LOG=$work/frames "$bin" --home "$home" /s >"$work/out" 2>&1 &
    SAVER=$!
}
frames() { grep -vc "^#" "$work/frames"; }
# Waits until at least $1 frames have been shown (false when the saver ends or 20 s pass).
await_frames() {
    local i
    for i in $(seq 2000); do
        (($(frames) >= $1)) && return 0
        running || return 1
        sleep 0.01
    done
    return 1
}
marker() { head -c1 "$home/xcheck.ch" 2>/dev/null; }
shot_count() { # CONDITION: how many of 48 samples of the screen satisfy it
    xvfb_shot "$work/shot.xwd"
    xwd_samples "$work/shot.xwd" 8 6 | count_samples "$1"
}
box_window() { xwininfo -root -tree | awk -v name="\"$1\":" '$2 == name { print $1; exit }'; }
# Waits (up to 10 s, while the saver runs) for the desktop box named $1; sets box to its window.
await_box() {
    box=
    local i
    for i in $(seq 500); do
        box=$(box_window "$1")
        [ -n "$box" ] && return 0
        running || return 1
        sleep 0.02
    done
    return 1
}

xsetroot -solid '#3060c0'
desktop='r > 24 && r < 80 && g > 64 && g < 140 && b > 160'

echo "--- first run: no settings yet, the mouse ends it"
start_saver
await_box PleaseSetteingFirst
check "the missing settings are announced on the desktop" test -n "$box"
[ -n "$box" ] && xdotool windowfocus "$box" key Return
check "the opening starts" await_frames 20
# Until about frame 150 the title is still small: most of the screen is the desktop snapshot.
kill -STOP "$SAVER"
at=$(frames)
n=$(shot_count "$desktop")
kill -CONT "$SAVER"
if ((at <= 150)); then
    check "the opening shows the desktop snapshot ($n/48 samples)" test "$n" -ge 30
else
    echo "note: stopped at frame $at, the title already covers the snapshot; not checked"
fi
# A frame is logged once it has been handed to the X server, which may still show the one before:
# frames 253 to 256 (the last zoom frames and the loading frame) are all in the basic colour.
if await_frames 254; then
    kill -STOP "$SAVER"
    at=$(frames)
    if ((at <= 256)); then
        n=$(shot_count 'r < 48 && g > 150 && b < 48')
        check "the end of the opening shows the basic colour ($n/48 samples)" test "$n" -ge 46
    else
        echo "note: stopped at frame $at, past the loading frame; basic colour not checked"
    fi
    kill -CONT "$SAVER"
fi
check "the show runs" await_frames 560
# A random effect may darken the screen for a moment: a few looks, a second apart.
for i in 1 2 3; do
    n=$(shot_count "$desktop")
    m=$(shot_count 'r + g + b > 60')
    ((n <= 4 && m >= 24)) && break
    sleep 1
done
check "the show draws its background ($n/48 like the desktop, $m/48 lit)" test "$n" -le 4 -a "$m" -ge 24
for i in $(seq 20); do xdotool mousemove $((100 + i % 2 * 7)) 100; done
sleep 0.5
check "twenty mouse moves do not end the saver" running
before=$(frames)
for i in $(seq 40); do xdotool mousemove $((200 + i % 2 * 7)) 200; done
await_exit 10
check "more mouse moves end it with exit code 0 (got $CODE)" test "$CODE" = 0
closing=$(($(frames) - before))
check "the exit plays the closing frames ($closing)" test "$closing" -ge 35 -a "$closing" -le 60
check "the run marker says it ended cleanly" test "$(marker)" = B

echo "--- second run: a key ends it"
start_saver
check "the saver starts without a message" await_frames 60
xdotool key alt+Tab alt+F4 F10
sleep 0.5
check "Alt+Tab, Alt+F4 and F10 reach the saver and do not end it" running
before=$(frames)
xdotool key space
await_exit 10
check "a key ends it with exit code 0 (got $CODE)" test "$CODE" = 0
closing=$(($(frames) - before))
check "the key plays the 35 closing frames ($closing)" test "$closing" -ge 35 -a "$closing" -le 40
check "the run marker says it ended cleanly" test "$(marker)" = B

echo "--- third run: SIGTERM"
start_saver
await_frames 60
t0=$(date +%s%N)
kill -TERM "$SAVER"
await_exit 5
echo "note: ended $((($(date +%s%N) - t0) / 1000000)) ms after SIGTERM"
check "SIGTERM ends it with exit code 0 (got $CODE)" test "$CODE" = 0
check "the run marker says it ended cleanly" test "$(marker)" = B

echo "--- fourth run: the countdown blanks the screen, a key ends it"
ini=$home/VuntScreenSaver.ini
if [ "$(od -An -tu1 -j98 -N2 "$ini" | tr -s ' ')" = " 1 48" ]; then
    { head -c20 "$ini"; printf '\001'; tail -c+22 "$ini" | head -c77; printf '\0042500'
      tail -c+101 "$ini"; } >"$work/ini" && mv "$work/ini" "$ini"
    start_saver
    await_frames 10
    "$bin" --home "$home" /s >/dev/null 2>&1 &
    second=$!
    sleep 1
    check "a second saver ends at once while one runs" bash -c "! kill -0 $second 2>/dev/null"
    for i in $(seq 60); do
        n=$(shot_count 'r + g + b == 0')
        ((n == 48)) && break
        running || break
        sleep 0.1
    done
    check "the countdown turns the screen black" test "$n" = 48
    check "the blank saver keeps running" running
    xdotool key Return
    await_exit 5
    check "a key on the black screen ends it with exit code 0 (got $CODE)" test "$CODE" = 0
    check "the run marker says it ended cleanly" test "$(marker)" = B
else
    echo "FAIL: the default settings record is not where the countdown field is expected"
    failures=$((failures + 1))
fi

echo "--- fifth run: SIGTERM while a desktop message box waits for an answer"
rm -f "$home/VuntScreenSaver.ini"
start_saver
await_box PleaseSetteingFirst
check "the box is up" test -n "$box"
kill -TERM "$SAVER"
await_exit 5
check "SIGTERM takes the box down and ends the saver with exit code 0 (got $CODE)" test "$CODE" = 0
check "no box is left behind" test -z "$(box_window PleaseSetteingFirst)"

if ((failures > 0)); then
    echo "$failures check(s) failed; saver output:"
    cat "$work/out"
    exit 1
fi
echo "all checks passed"
