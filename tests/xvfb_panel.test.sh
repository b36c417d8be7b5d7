#!/usr/bin/env bash
# xscreensaver's settings panel runs what it shows: the command line is built from the .xml as
# xscreensaver builds it (an option whose value is the .xml's default is left out), the saver runs
# it on Xvfb over a settings file whose values all differ from the panel's, and the run's trace
# shows the panel's value of every option.
set -u
# shellcheck source=tests/xvfb.sh
source "$2/tests/xvfb.sh"
saver_test_args "$@"
xvfb_require python3
xvfb_start_or_fail 640 480
saver_workspace
export SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE=$work/audio.raw
mkdir -p "$work/pictures"
cp "$src/docs/opening.png" "$work/pictures/"

# The settings file: a slideshow changing every millisecond, slow typing, no model, no date.
"$bin" --headless --home "$home" --frames 1 >/dev/null 2>&1
"$bin" --home "$home" --set ChangdTime=1 TypeSpeed=12 "3D Polygon=0" DateView=0 OpeningCut=1 \
    >/dev/null || { echo "FAIL: the settings cannot be set"; exit 1; }

# The command line of the panel in state $1: "default" leaves every control at the .xml's
# default, "changed" moves every one (numbers to a third of their range, files filled in,
# booleans flipped). xscreensaver's rules: the command's arg first, then for each control in
# order a number's arg unless its value is the default, a file's arg unless it is empty, a
# boolean's arg-set when on or arg-unset when off (its default is on when it has arg-unset).
panel_line() {
    python3 - "$src/data/vunt-screensaver.xml" "$1" "$work/pictures" <<'PY'
import sys, xml.etree.ElementTree as ET
root = ET.parse(sys.argv[1]).getroot()
state, pictures = sys.argv[2], sys.argv[3]
words = root.find("command").get("arg", "").split()
for e in root.iter():
    if e.tag == "number":
        low, high, default = int(e.get("low")), int(e.get("high")), int(e.get("default"))
        value = default if state == "default" else low + (high - low) // 3
        if value != default:
            words += e.get("arg").replace("%", str(value)).split()
    elif e.tag == "file":
        if state != "default":
            value = pictures if "picture" in e.get("arg") else "default"
            words += e.get("arg").replace("%", value).split()
    elif e.tag == "boolean":
        default_on = e.get("arg-unset") is not None
        on = default_on if state == "default" else not default_on
        arg = e.get("arg-set") if on else e.get("arg-unset")
        if arg:
            words += arg.split()
print(" ".join(words))
PY
}

trace=$work/trace
# Runs the saver with the words of $1 until its first frame, ends it, and keeps the trace.
run_panel() {
    : >"$trace"
    # shellcheck disable=SC2086
    VUNT_TRACE=$trace "$bin" --home "$home" $1 >"$work/out" 2>&1 &
    SAVER=$!
    for _ in $(seq 1500); do
        grep -q '^frame=[1-9]' "$trace" && break
        running || break
        sleep 0.01
    done
    kill -TERM "$SAVER"
    await_exit 10
}
# The value the run took for setting $1 (its last run= event; the file's when there is none).
took() { grep -o "run=$1=[^ ]*" "$trace" | tail -n 1 | sed 's/.*=//'; }

echo "--- the panel at its defaults"
line=$(panel_line default)
echo "command: $line"
run_panel "$line"
check "it ran and ended by SIGTERM (got $CODE)" test "$CODE" = 143
check "the slideshow interval is the panel's 60 s ($(took ChangdTime))" test "$(took ChangdTime)" = 60000
check "the typing pause is the panel's 7 ($(took TypeSpeed))" test "$(took TypeSpeed)" = 7
check "the model spins, as the panel shows" test "$(took '3D\\x20Polygon')" = 1
check "the date shows, as the panel shows" test "$(took DateView)" = 1
check "the effects are the saver's own" test "$(grep -c 'run=SpreadA1=' "$trace")" = 0
check "silent, as the panel shows" test "$(grep -c 'music=play' "$trace")" = 0
check "no frame rate" test "$(grep -c -- '--fps' <<<"$line")" = 0

echo "--- every control moved"
line=$(panel_line changed)
echo "command: $line"
run_panel "$line"
check "it ran and ended by SIGTERM (got $CODE)" test "$CODE" = 143
check "the slideshow interval is the panel's 200 s ($(took ChangdTime))" \
    test "$(took ChangdTime)" = 200000
check "the typing pause is the panel's 10 ($(took TypeSpeed))" test "$(took TypeSpeed)" = 10
check "the picture folder is the panel's" grep -q "run=UseAutoBmpChange=[^ ]*pictures" "$trace"
check "the model file is the panel's" test "$(took PolygonFile)" = default
check "no model" test "$(took '3D\\x20Polygon')" = 0
check "no date" test "$(took DateView)" = 0
check "no effects" test "$(took SpreadA1)" = 0
check "the key click and music" test "$(grep -c 'music=play' "$trace")" -ge 1
check "the frame rate" grep -q -- '--fps' <<<"$line"
check "the settings file is as it was" test "$("$bin" --home "$home" --list-settings |
    grep -E '^(ChangdTime|TypeSpeed|3D Polygon|DateView)=' | sort | tr '\n' ' ')" = \
    "3D Polygon=0 ChangdTime=1 DateView=0 TypeSpeed=12 "
checks_done "$work/out" "$trace"
