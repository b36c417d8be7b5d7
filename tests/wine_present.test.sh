#!/usr/bin/env bash
# The Windows saver under Wine draws only the changed parts of each frame, scaled by itself into
# the window's image: at the same frames of two runs of the same show (the same seed), the screen
# is exactly that of GDI stretching every frame whole (all but the run time counter) (VUNT_FULL_PRESENT=1), over the opening, the
# fade-in and effects of the show, at a screen whose scale is not a whole number (1440x1080 from
# 320x240). Usage: wine_present.test.sh BUILD_DIR SOURCE_DIR
set -u
build=$1
src=$2
xwindow=$build/tests/xwindow
. "$src/tests/xvfb.sh"
require_built "$xwindow"
. "$src/tests/wine.sh"
. "$src/tests/wine_desktop.sh"
wine_desktop_setup "$src" 1920 1080 present
xsetroot -solid '#3060a0'
whome=$(win_path "$home")
frames=$work/frames
pause=$work/pause
shots=$build/wine-present
rm -rf "$shots"
mkdir -p "$shots"
# The opening, the fade-in and the running show with its random effects.
stops="60 200 330 600 900 1200"
# The default settings without the date and run-time line, which read the clock.
"$src/tools/settings_with.py" "$home/VuntScreenSaver.ini" 41=0 || exit 1

# Runs the show to each stop frame, writing the screen there to $work/$1-FRAME.xwd; $2...: more
# environment.
run_to_stops() { # NAME [VAR=VALUE...]
    local name=$1 n
    shift
    rm -f "$frames" "$pause"
    env "$@" VUNT_SEED=7 VUNT_STOP_FRAMES="${stops// /,}" VUNT_FRAME_LOG="$(win_path "$frames")" \
        VUNT_PAUSE_FILE="$(win_path "$pause")" wine "$SCR" --home "$whome" /s >>"$work/out" 2>&1 &
    SAVER=$!
    for n in $stops; do
        await_line "$frames" 120 "^# paused at frame $n\$" || { echo "  no stop at frame $n"; return 1; }
        xwd -root -silent >"$work/$name-$n.xwd"
        "$xwindow" shot "$(root_window)" "$shots/$name-$n.png"
        rm -f "$pause"
    done
    xdotool key space
    await_exit 30
}

# The screens of both runs at frame $1 are the same pixels (both are in $shots as PNG), but for
# the run time counter at the bottom right of the frame (x 240, y 220 of 320x240 on), which counts
# the clock's milliseconds: the whole screen above its rows, and the bottom rows left of it.
same_screen() { # FRAME
    local parts=$work/parts-$1.xwd whole=$work/whole-$1.xwd
    local start bpl y
    start=$(($(xwd_field "$parts" 0) + $(xwd_field "$parts" 19) * 12))
    bpl=$(xwd_field "$parts" 12)
    cmp -s -n $((start + 990 * bpl)) "$parts" "$whole" || return 1
    for ((y = 990; y < 1080; y++)); do
        cmp -s -i $((start + y * bpl)) -n $((1320 * 4)) "$parts" "$whole" || return 1
    done
}

check "the show with the changed parts drawn reaches every stop" run_to_stops parts
check "the show stretched whole reaches every stop" run_to_stops whole VUNT_FULL_PRESENT=1
for n in $stops; do
    check "frame $n: the changed parts show exactly the whole frame stretched" same_screen "$n"
done
checks_done "$work/out"
