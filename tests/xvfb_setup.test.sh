#!/usr/bin/env bash
# The setup dialog end to end on a private Xvfb, driven with xdotool: typing and Enter save the
# file byte for byte (with the TEXT message on the way), Escape does nothing, Cancel and the close
# box save nothing, the unclean-run warning comes first, the playlist browse deletes the run
# marker, the folder chooser's title, a set password kept by OK, and the layout at scales 1 and 2.
set -u
build=$1
src=$2
bin=$build/vunt-screensaver
xwindow=$build/tests/xwindow
[ -x "$bin" ] || { echo "FAIL: $bin is not built"; exit 1; }
[ -x "$xwindow" ] || { echo "FAIL: $xwindow is not built"; exit 1; }
platform_tests=$build/tests/platform_tests
[ -x "$platform_tests" ] || { echo "FAIL: $platform_tests is not built"; exit 1; }
source "$src/tests/xvfb.sh"
xvfb_require xdotool
xvfb_start_or_fail 1024 768
saver_workspace
ini=$home/VuntScreenSaver.ini
# The choosers remember their state in GSettings: in memory here, no D-Bus needed.
export GSETTINGS_BACKEND=memory
# Starts setup mode and waits for its dialog; sets dialog.
start_setup() {
    "$bin" --home "$home" >>"$work/out" 2>&1 &
    SAVER=$!
    dialog=
    await_window VuntScreenSaverSetUp && dialog=$win
    [ -n "$dialog" ] && xdotool windowfocus --sync "$dialog" && sleep 0.3
}
# Presses Tab $1 times: the focus starts on OK and walks the template's tab order.
tabs() { xdotool key --delay 15 $(printf 'Tab %.0s' $(seq "$1")); }
# The default record with PassTime 1234, SpreadA1 30, DateView off and ChangdTime 5000.
expected() {
    local d='\x07default'
    printf "\x00$d\x00\x041234\x01\x30\x03200\x01\x30\x00\x01$d$d$d$d$d$d\x01\x01\x01\x01"
    printf '\x013\x012\x011\x017\x1e\x0c\x0c\x0c\x0d\x0e\x0c\x0d\x0d\x0e\x0c\x0d\x0d\x0d\x0d\x0d'
    printf '\x010\x00\x00\x045000\x01\x01\x01\x01\x01\x01\x01\x01\x01'
}
printf 'abc\x93\xfa\n' >"$work/wide.txt"

echo "--- a fresh dialog: Escape, typing, Enter"
start_setup
check "setup mode opens the dialog" test -n "$dialog"
check "the settings file is created empty" test -f "$ini" -a ! -s "$ini"
[ -n "$dialog" ] && "$xwindow" shot "$dialog" "$build/setup-dialog.png"
xdotool key Escape
sleep 0.5
check "Escape does nothing" running
tabs 5
xdotool type "$work/wide.txt"
tabs 5
xdotool type 30
tabs 17
xdotool type 12ab34
tabs 2
xdotool key space
tabs 3
xdotool type 5000
tabs 29
xdotool type 31
xdotool key Return
box=
await_window 'エラー' && box=$win
check "OK shows the TEXT message over the dialog" test -n "$box"
[ -n "$box" ] && xdotool windowfocus --sync "$box" key Return
await_exit 10
check "the dialog ends with exit code 0 (got $CODE)" test "$CODE" = 0
expected >"$work/expected"
check "Enter saved the typed values by their rules, byte for byte" cmp "$ini" "$work/expected"

echo "--- Cancel and the close box save nothing"
start_setup
tabs 10
xdotool type 5
xdotool key $(printf 'shift+Tab %.0s' $(seq 9)) Return
await_exit 10
check "Cancel ends the dialog (exit code $CODE)" test "$CODE" = 0
check "Cancel leaves the file untouched" cmp "$ini" "$work/expected"
start_setup
tabs 10
xdotool type 1
[ -n "$dialog" ] && "$xwindow" close "$dialog"
await_exit 10
check "the close box ends the dialog (exit code $CODE)" test "$CODE" = 0
check "the close box leaves the file untouched" cmp "$ini" "$work/expected"

echo "--- an unclean last run is reported before the dialog opens"
printf 'A\0013' >"$home/xcheck.ch"
"$bin" --home "$home" >>"$work/out" 2>&1 &
SAVER=$!
box=
await_window 'Error!!' && box=$win
check "the run marker's warning is shown" test -n "$box"
check "the dialog waits for it" test -z "$(xdotool search --name '^VuntScreenSaverSetUp$')"
[ -n "$box" ] && xdotool windowfocus --sync "$box" key Return
dialog=
await_window VuntScreenSaverSetUp && dialog=$win
check "the dialog opens once it is answered" test -n "$dialog"
check "setup mode keeps the running mark" test "$(head -c1 "$home/xcheck.ch")" = A
[ -n "$dialog" ] && "$xwindow" close "$dialog"
await_exit 10

echo "--- the choosers"
printf 'B\0012' >"$home/xcheck.ch"
start_setup
tabs 45
xdotool key Return
chooser=
await_window SelectText && chooser=$win
check "the playlist browse opens the chooser \"SelectText\"" test -n "$chooser"
check "the playlist browse deletes the run marker" test ! -e "$home/xcheck.ch"
[ -n "$chooser" ] && xdotool windowfocus --sync "$chooser" key Escape
check "Escape cancels the chooser" await_gone SelectText
check "the cancelled chooser leaves the dialog open" running
[ -n "$dialog" ] && xdotool windowfocus --sync "$dialog"
xdotool key $(printf 'shift+Tab %.0s' $(seq 14)) Return
chooser=
await_window 'フォルダの選択' && chooser=$win
check "the folder browse opens the chooser \"フォルダの選択\"" test -n "$chooser"
[ -n "$chooser" ] && xdotool windowfocus --sync "$chooser" key Escape
await_gone 'フォルダの選択'
[ -n "$dialog" ] && "$xwindow" close "$dialog"
await_exit 10
check "the run marker stays deleted after the dialog" test ! -e "$home/xcheck.ch"
check "the file is still untouched" cmp "$ini" "$work/expected"

echo "--- a set password: the box says so, and OK on it untouched keeps the stored hash"
"$bin" --home "$home" --set Password=secret >/dev/null
cp "$ini" "$work/with-password"
start_setup
xdotool key Return
await_exit 10
check "OK ends the dialog (exit code $CODE)" test "$CODE" = 0
check "the stored hash is kept byte for byte" cmp "$ini" "$work/with-password"

echo "--- the layout: every text fits its place, at scale 1 and 2"
for scale in 1 2; do
    VUNT_TEST_XVFB=1 GDK_SCALE=$scale "$platform_tests" --gtest_filter='GtkSetupLayout.*' \
        >"$work/layout$scale.out" 2>&1
    check "the dialog's layout at GDK_SCALE=$scale" grep -q '\[  PASSED  \] 3 tests' \
        "$work/layout$scale.out"
done

checks_done "$work/out" "$work"/layout*.out
