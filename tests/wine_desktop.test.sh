#!/usr/bin/env bash
# The Windows saver (/s) under Wine on a private Xvfb, driven with xdotool: the first start's
# message box, screenshots of the opening, the show (square pixels, black bars at 16:9) and the
# closing; a key, a click and a shove of the mouse end it through the closing frames, Alt keys do
# not; the window closed from outside is a clean end; the password prompt takes a typed password;
# the run marker and the trace. Usage: wine_desktop.test.sh BUILD_DIR SOURCE_DIR
set -u
build=$1
src=$2
xwindow=$build/tests/xwindow
. "$src/tests/xvfb.sh"
require_built "$xwindow"
. "$src/tests/wine.sh"
. "$src/tests/wine_desktop.sh"
wine_desktop_setup "$src" 1920 1080 desktop
xsetroot -solid '#3060a0'
whome=$(win_path "$home")
trace=$work/trace
frames=$work/frames
pause=$work/pause
shots=$build/wine-desktop
mkdir -p "$shots"

# A saver of the last case that did not end is ended, so that it does not hold the next one off.
start_saver() {
    if [ -n "$SAVER" ]; then
        wineserver -k 2>/dev/null
        wineserver -w 2>/dev/null
        SAVER=
    fi
    rm -f "$trace" "$frames" "$pause"
    VUNT_TRACE=$(win_path "$trace") VUNT_FRAME_LOG=$(win_path "$frames") \
        VUNT_PAUSE_FILE=$(win_path "$pause") wine "$SCR" --home "$whome" /s >>"$work/out" 2>&1 &
    SAVER=$!
}
frame_count() { awk '!/^#/ { n++ } END { print n + 0 }' "$frames" 2>/dev/null || echo 0; }
# Waits (up to $2 seconds) until the saver has shown $1 frames.
await_frames() {
    local i
    for i in $(seq $((${2:-30} * 20))); do
        [ "$(frame_count)" -ge "$1" ] && return 0
        sleep 0.05
    done
    return 1
}
# Stops the saver on its next frame and writes the screen to $shots/$1.png and $work/$1.xwd.
paused_count() { grep -c '^# paused' "$frames" 2>/dev/null; }
shot_paused() { # NAME
    local n
    n=$(paused_count)
    touch "$pause"
    local i
    for i in $(seq 500); do
        [ "$(paused_count)" -gt "$n" ] && break
        sleep 0.02
    done
    [ "$(paused_count)" -gt "$n" ] || return 1
    xwd -root -silent >"$work/$1.xwd"
    "$xwindow" shot "$(root_window)" "$shots/$1.png"
}
go_on() { rm -f "$pause"; }
marker_is() { [ "$(head -c1 "$home/xcheck.ch" 2>/dev/null)" = "$1" ]; }
trace_has() { grep -Eq "$1" "$trace" 2>/dev/null; }
# Samples of the screenshot $1 (a grid of $2 x $3) that satisfy the awk condition $4.
samples() { xwd_samples "$work/$1.xwd" "$2" "$3" | count_samples "$4"; }
# Waits for the end of the saver: the closing frames since $1 and exit code 0.
ended_cleanly() { # FRAMES_BEFORE
    await_exit 20 || return 1
    local closing=$(($(frame_count) - $1))
    echo "  closing frames: $closing, exit code $CODE"
    [ "$CODE" = 0 ] && [ "$closing" -ge 35 ] && [ "$closing" -le 45 ]
}

echo "--- the first start: the message, the opening, the show, a key"
start_saver
check "the missing settings file is told in a box" await_window PleaseSetteingFirst 60
[ -n "$win" ] && xdotool windowfocus --sync "$win" key Return
check "the run marker says running" await_line "$trace" 20 'marker=A'
check "the box is in the trace" trace_has 'message="PleaseSetteingFirst"'
check "the saver window is shown" await_window VuntScreenSaver 20
await_frames 60
check "the opening can be looked at" shot_paused opening
# The title zooms in small in the middle; the desktop (#3060a0) is all round it.
check "the opening is over the desktop" \
    test "$(samples opening 8 6 'b > 140 && r < 70 && g > 80 && g < 130')" -ge 20
go_on
await_frames 700 30
check "the show can be looked at" shot_paused show
# 1920x1080: the 4:3 picture is 1440 wide, with black bars of 240 at each side.
check "black bars beside the show" \
    test "$(xwd_samples "$work/show.xwd" 16 4 | awk '($1 < 240 || $1 > 1680) && $3 + $4 + $5 == 0 { n++ } END { print n + 0 }')" -eq 16
check "the show fills the middle" \
    test "$(xwd_samples "$work/show.xwd" 16 4 | awk '$1 > 240 && $1 < 1680 && $3 + $4 + $5 > 0 { n++ } END { print n + 0 }')" -ge 30
go_on
sleep 1
xdotool key alt+Tab alt+F4 F10
sleep 1
check "Alt+Tab, Alt+F4 and F10 do not end it" running
before=$(frame_count)
xdotool key space
# The picture shrinks to the middle: the edges are black, the middle is not. The key reaches the
# saver after a moment that grows with the machine's load, so the screen is looked at again (a
# few frames on each time) until the closing shows or the saver has ended; before the key arrives
# the show stands still between the looks, so many looks cost no frames of the closing.
shrunk() { test "$(samples closing 8 6 '$3 + $4 + $5 == 0')" -ge 20; }
shot_closing() {
    local i
    sleep 0.15
    for i in $(seq 400); do
        running || return 1
        shot_paused closing || return 1
        shrunk && return 0
        go_on
        sleep 0.05
    done
    return 1
}
check "the closing can be looked at" shot_closing
check "the closing shrinks the picture" shrunk
go_on
check "a key ends it through the closing frames, exit code 0" ended_cleanly "$before"
check "the run marker says clean" marker_is B
check "the trace has the clean marker" trace_has 'marker=B'
check "the music calls are traced" trace_has 'music=open:.*VuntScreenSaver\.mid'
# The click: the built-in WAVE in the one static buffer; a play while it sounds does nothing.
check "the touch sound is loaded into its buffer" trace_has 'sound=load:1x16@22050:3924'
check "typing plays the click" trace_has 'sound=click'
check "a play while the click sounds does not start it again" \
    test "$(grep -c 'sound=play' "$trace")" -gt "$(grep -c 'sound=click' "$trace")"

echo "--- a click"
start_saver
await_frames 300 40
before=$(frame_count)
xdotool click 1
check "a click ends it" ended_cleanly "$before"

echo "--- a shove of the mouse"
start_saver
await_frames 300 40
# Wine merges the motion events that wait together: the moves go one at a time.
moves() { # FROM COUNT
    local i
    for ((i = 0; i < $2; i++)); do
        xdotool mousemove $(($1 + i * 4)) 300
        sleep 0.03
    done
}
moves 100 30
sleep 1
check "30 moves of the mouse do not end it" running
moves 300 60
check "more than 50 moves end it" await_exit 20
check "  ... with code 0 and a clean marker" test "${CODE:-}" = 0 -a "$(head -c1 "$home/xcheck.ch")" = B

echo "--- the window closed from outside"
start_saver
await_frames 300 40
await_window VuntScreenSaver 5
[ -n "$win" ] && "$xwindow" close "$win"
check "closing the window ends the saver, exit code 0" await_exit 20
check "  ... with code 0" test "${CODE:-}" = 0
check "  ... and a clean run marker" marker_is B

echo "--- the password prompt"
wine "$SCR" --home "$whome" --set Password=wine7 >>"$work/out" 2>&1
start_saver
await_frames 300 40
xdotool key x
check "a key opens the prompt" await_line "$trace" 10 'prompt=open'
sleep 0.5
xdotool type --delay 60 wine7
xdotool key Return
check "the typed password is accepted" await_line "$trace" 10 'prompt=accepted'
check "then the saver closes" await_exit 20
check "  ... with code 0 and a clean marker" test "${CODE:-}" = 0 -a "$(head -c1 "$home/xcheck.ch")" = B

echo "--- music: a playlist of two WAVE files through MCI, the N key, the end notices"
cp "$home/VuntScreenSaver.wav" "$work/a.wav"
cp "$home/VuntScreenSaver.wav" "$work/b.wav"
printf '#EXTM3U\r\n%s\r\n%s\r\n' "$(win_path "$work/a.wav")" "$(win_path "$work/b.wav")" >"$work/list.m3u"
wine "$SCR" --home "$whome" --set Password= BackMusic="$(win_path "$work/list.m3u")" \
    OpeningCut=1 Resume=0 >>"$work/out" 2>&1
start_saver
await_frames 60 40
check "the first entry plays" await_line "$trace" 10 'music=open:.*a\.wav'
xdotool key n
sleep 2
# The second entry comes by N or by the first one's end; each end brings the next, round the list.
opened=$(grep -o 'music=open:[^ ]*' "$trace" | sed 's/.*x5C//' | head -n 4 | tr '\n' ' ')
check "the entries follow each other round the list ($opened)" test "$opened" = "a.wav b.wav a.wav b.wav "
check "N is a music key here: the saver runs on" running
xdotool key space
await_exit 20

echo "--- music: a UTF-8 m3u8 playlist with a byte-order mark, an accented name, a file URI"
cp "$home/VuntScreenSaver.wav" "$work/café.wav"
# (Wine's wave driver opens files by their ANSI name, so the names stay within its code page.)
cp "$home/VuntScreenSaver.wav" "$work/crème.wav"
uri=$(win_path "$work" | tr '\\' '/')
printf '\357\273\277#EXTM3U\r\ncafé.wav\r\nfile:///%s/cr%%C3%%A8me.wav\r\n' "$uri" >"$work/list.m3u8"
wine "$SCR" --home "$whome" --set BackMusic="$(win_path "$work/list.m3u8")" >>"$work/out" 2>&1
start_saver
await_frames 60 40
check "the accented name plays, opened by its wide name" \
    await_line "$trace" 10 'music=open:[^ ]*caf\\xC3\\xA9\.wav'
xdotool key n
check "the file URI's percent-encoded name plays next" \
    await_line "$trace" 10 'music=open:[^ ]*x5Ccr\\xC3\\xA8me\.wav'
check "  ... neither was unplayable" test "$(grep -c "music=unplayable" "$trace")" = 0
xdotool key space
await_exit 20

checks_done "$work/out"
