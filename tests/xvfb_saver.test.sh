#!/usr/bin/env bash
# The saver end to end on a private Xvfb, checked by screenshots, exit codes and the run marker.
# Covered: its message box, the opening over the desktop, the loading colour, the show, the exit
# by mouse and by key, SIGTERM, the countdown's black screen, the single instance, the password
# prompt's input (the waking key, AltGr characters), keys without a virtual-key code, a button
# held from before the start, and the refusal to run with no screen.
set -u
source "$2/tests/xvfb.sh"
saver_test_args "$@"
xvfb_require xdotool xwd xsetroot xwininfo
xvfb_start_or_fail 1280 960
saver_workspace
saver_home=$home # the program folder of the next start_saver
export SDL_AUDIODRIVER=dummy

start_saver() { # [FRAME,FRAME...]: frames at which the saver stops itself to be looked at
    : >"$work/frames"
    VUNT_STOP_FRAMES=${1:-} VUNT_FRAME_LOG=$work/frames "$bin" --home "$saver_home" /s \
        >"$work/out" 2>&1 &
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
await_stopped() { await_process_stopped "$SAVER"; }
marker() { head -c1 "$saver_home/xcheck.ch" 2>/dev/null; }
# Waits (up to 10 s) until the password prompt (a modal loop) has opened and takes input.
await_prompt() {
    local i
    for i in $(seq 1000); do
        grep -q "^# modal loop open" "$work/frames" && return 0
        running || return 1
        sleep 0.01
    done
    return 1
}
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
# It stops itself at frame 60, while the title is still small over the desktop snapshot, and at
# frame 255: a frame is logged once it has been handed to the X server, which may still show the
# one before, and frames 253 to 256 (the last zoom frames and the loading frame) are all in the
# basic colour.
start_saver 60,255
await_box PleaseSetteingFirst
check "the missing settings are announced on the desktop" test -n "$box"
[ -n "$box" ] && xdotool windowfocus "$box" key Return
check "Enter answers the box" await_frames 1
check "the opening stops at frame 60 to be looked at" await_stopped
n=$(shot_count "$desktop")
check "the opening shows the desktop snapshot ($n/48 samples, frame $(frames))" test "$n" -ge 30
kill -CONT "$SAVER"
check "the opening stops at frame 255 to be looked at" await_stopped
n=$(shot_count 'r < 48 && g > 150 && b < 48')
check "the end of the opening shows the basic colour ($n/48 samples, frame $(frames))" test "$n" -ge 46
kill -CONT "$SAVER"
check "the show runs" await_frames 560
# A random effect may darken the screen for a moment: a few looks, a second apart.
for i in 1 2 3; do
    n=$(shot_count "$desktop")
    m=$(shot_count 'r + g + b > 60')
    ((n <= 4 && m >= 24)) && break
    sleep 1
done
check "the show draws its background ($n/48 like the desktop, $m/48 lit)" test "$n" -le 4 -a "$m" -ge 24
# COUNT mouse moves in one go, jumping between two points around (X, Y).
mouse_moves() { # COUNT X Y
    local i moves=()
    for ((i = 0; i < $1; i++)); do moves+=(mousemove $(($2 + i % 2 * 7)) "$3"); done
    xdotool "${moves[@]}"
}
mouse_moves 20 100 100
sleep 0.5
check "twenty mouse moves do not end the saver" running
before=$(frames)
mouse_moves 40 200 200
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
check "SIGTERM ends it, then the saver dies by it (got $CODE)" test "$CODE" = 143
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
    for i in $(seq 300); do # up to 30 s: a loaded machine starts slowly
        n=$(shot_count 'r + g + b == 0')
        ((n == 48)) && break
        running || break
        sleep 0.1
    done
    check "the countdown turns the screen black ($n/48 samples black)" test "$n" = 48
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
check "SIGTERM takes the box down and ends the saver by the signal (got $CODE)" test "$CODE" = 143
check "no box is left behind" test -z "$(box_window PleaseSetteingFirst)"

# The input runs use a program folder of their own: the default settings, with a plain password
# in the third field (a length byte at offset 9) where one is given.
saver_home=$work/input
mkdir -p "$saver_home" "$work/defaults"
"$bin" --headless --home "$work/defaults" --frames 1 >/dev/null 2>&1
use_password() { # PASSWORD (empty: none)
    local d=$work/defaults/VuntScreenSaver.ini
    { head -c9 "$d"; printf "\\$(printf %03o "$(printf %s "$1" | wc -c)")%s" "$1"; tail -c+11 "$d"
    } >"$saver_home/VuntScreenSaver.ini"
}

echo "--- the key that wakes the password prompt is not typed into it"
use_password qz
start_saver
await_frames 30
xdotool key q
check "a key opens the password prompt" await_prompt
xdotool key q z Return
await_exit 10
check "qz and Enter are accepted: the saver ends with exit code 0 (got $CODE)" test "$CODE" = 0
check "the run marker says it ended cleanly" test "$(marker)" = B

echo "--- AltGr characters reach the password prompt (German layout)"
if setxkbmap de; then
    use_password '@€{'
    start_saver
    await_frames 30
    xdotool key space
    check "a key opens the password prompt" await_prompt
    xdotool key ISO_Level3_Shift+q ISO_Level3_Shift+e ISO_Level3_Shift+7 Return
    await_exit 10
    check "@€{ typed with AltGr is accepted: exit code 0 (got $CODE)" test "$CODE" = 0
    setxkbmap us
else
    echo "FAIL: the German keyboard layout cannot be set"
    failures=$((failures + 1))
fi

use_password ''
echo "--- keys without a virtual-key code end the saver"
for key in KP_Equal XF86AudioPlay XF86AudioRaiseVolume; do
    start_saver
    await_frames 30
    xdotool key $key
    await_exit 10
    check "$key ends it with exit code 0 (got $CODE)" test "$CODE" = 0
done

echo "--- a button held down before the start ends the saver when it is released"
for button in 1 3; do
    xdotool mousemove 640 480 mousedown $button
    start_saver
    await_frames 30
    sleep 0.3
    check "button $button held from before does not end it" running
    xdotool mouseup $button
    await_exit 10
    check "the release of button $button ends it with exit code 0 (got $CODE)" test "$CODE" = 0
done

echo "--- no screen: the saver refuses to run unseen"
# Each refusal leaves the running mark behind; without the marker file no box asks about it.
for way in "env -u DISPLAY -u WAYLAND_DISPLAY" "env SDL_VIDEODRIVER=offscreen" "env SDL_VIDEODRIVER=dummy"; do
    rm -f "$saver_home/xcheck.ch"
    $way "$bin" --home "$saver_home" /s >"$work/out" 2>&1 &
    SAVER=$!
    await_exit 10 || kill -9 "$SAVER"
    check "$way: exit code 1 (got $CODE)" test "$CODE" = 1
    check "$way: the display failure is on stderr" grep -q "cannot set up the display" "$work/out"
done

echo "--- hosted by xscreensaver: no desktop box, the missing settings written silently"
rm -f "$saver_home/VuntScreenSaver.ini" "$saver_home/xcheck.ch"
XSCREENSAVER_WINDOW=$(xwininfo -root | awk '/Window id:/ { print $4 }') start_saver
check "a hosted run goes on without a box" await_frames 30
check "no box is shown" test -z "$(box_window PleaseSetteingFirst)"
check "the missing settings are written without a message" \
    bash -c "[ -s '$saver_home/VuntScreenSaver.ini' ] && ! grep -q PleaseSetteingFirst '$work/out'"
kill -TERM "$SAVER"
await_exit 5
check "SIGTERM ends the hosted run by the signal (got $CODE)" test "$CODE" = 143

checks_done "$work/out"
