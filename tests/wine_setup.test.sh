#!/usr/bin/env bash
# The Windows setup dialog (/c) under Wine on a private Xvfb, driven with xdotool exactly as
# xvfb_setup.test.sh drives the Linux one: the same typing and Enter save the same bytes (with the
# TEXT message on the way), Escape does nothing, Cancel and the close box save nothing, the
# choosers open with their titles and the playlist browse deletes the run marker; screenshots of
# both dialogs side by side. Usage: wine_setup.test.sh BUILD_DIR SOURCE_DIR
set -u
build=$1
src=$2
bin=$build/vunt-screensaver
xwindow=$build/tests/xwindow
. "$src/tests/xvfb.sh"
require_built "$bin" "$xwindow"
. "$src/tests/wine.sh"
. "$src/tests/wine_desktop.sh"
wine_desktop_setup "$src" 1024 768 setup
whome=$(win_path "$home")
ini=$home/VuntScreenSaver.ini
shots=$build/wine-desktop
mkdir -p "$shots"

start_setup() { # SWITCH
    wine "$SCR" --home "$whome" "$@" >>"$work/out" 2>&1 &
    SAVER=$!
    dialog=
    await_window VuntScreenSaverSetUp 60 && dialog=$win
    [ -n "$dialog" ] && xdotool windowfocus --sync "$dialog" && sleep 0.5
}
tabs() { xdotool key --delay 30 $(printf 'Tab %.0s' $(seq "$1")); }
# The default record with PassTime 1234, SpreadA1 30, DateView off and ChangdTime 5000, as the
# Linux dialog stores it for this typing (xvfb_setup.test.sh).
expected() {
    local d='\x07default'
    printf "\x00$d\x00\x041234\x01\x30\x03200\x01\x30\x00\x01$d$d$d$d$d$d\x01\x01\x01\x01"
    printf '\x013\x012\x011\x017\x1e\x0c\x0c\x0c\x0d\x0e\x0c\x0d\x0d\x0e\x0c\x0d\x0d\x0d\x0d\x0d'
    printf '\x010\x00\x00\x045000\x01\x01\x01\x01\x01\x01\x01\x01\x01'
}
printf 'abc\x93\xfa\n' >"$work/wide.txt"

echo "--- the Linux dialog and the Windows dialog"
mkdir -p "$work/linux"
GSETTINGS_BACKEND=memory "$bin" --home "$work/linux" >>"$work/out" 2>&1 &
linux=$!
await_window VuntScreenSaverSetUp 20 && sleep 1 && "$xwindow" shot "$win" "$shots/setup-linux.png"
kill "$linux" 2>/dev/null
wait "$linux" 2>/dev/null
await_gone VuntScreenSaverSetUp

echo "--- /c: a fresh dialog, Escape, typing, Enter"
start_setup /c
check "/c opens the dialog" test -n "$dialog"
[ -n "$dialog" ] && "$xwindow" shot "$dialog" "$shots/setup-windows.png"
check "the settings file is created empty" test -f "$ini" -a ! -s "$ini"
xdotool key Escape
sleep 0.5
check "Escape does nothing" running
tabs 5
xdotool type "$(win_path "$work/wide.txt")"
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
await_window 'エラー' 20 && box=$win
check "OK shows the TEXT message over the dialog" test -n "$box"
[ -n "$box" ] && xdotool windowfocus --sync "$box" key Return
await_exit 20
check "the dialog ends with exit code 0 (got $CODE)" test "$CODE" = 0
expected >"$work/expected"
check "Enter saved the typed values as the Linux dialog does, byte for byte" cmp "$ini" "$work/expected"

echo "--- Cancel and the close box save nothing; a bare run and /c:HWND open it too"
start_setup
check "a bare run opens the dialog" test -n "$dialog"
tabs 10
xdotool type 5
xdotool key --delay 30 $(printf 'shift+Tab %.0s' $(seq 9)) Return
await_exit 20
check "Cancel ends the dialog (exit code $CODE)" test "$CODE" = 0
check "Cancel leaves the file untouched" cmp "$ini" "$work/expected"
start_setup /c:65552
check "/c:HWND opens the dialog" test -n "$dialog"
tabs 10
xdotool type 1
[ -n "$dialog" ] && "$xwindow" close "$dialog"
await_exit 20
check "the close box ends the dialog (exit code $CODE)" test "$CODE" = 0
check "the close box leaves the file untouched" cmp "$ini" "$work/expected"

echo "--- an unclean last run is reported before the dialog opens"
printf 'A\0013' >"$home/xcheck.ch"
wine "$SCR" --home "$whome" /c >>"$work/out" 2>&1 &
SAVER=$!
box=
await_window 'Error!!' 60 && box=$win
check "the run marker's warning is shown" test -n "$box"
check "the dialog waits for it" test -z "$(xdotool search --name '^VuntScreenSaverSetUp$')"
[ -n "$box" ] && xdotool windowfocus --sync "$box" key Return
dialog=
await_window VuntScreenSaverSetUp 20 && dialog=$win
check "the dialog opens once it is answered" test -n "$dialog"
check "setup mode keeps the running mark" test "$(head -c1 "$home/xcheck.ch")" = A
[ -n "$dialog" ] && "$xwindow" close "$dialog"
await_exit 20

echo "--- the choosers"
printf 'B\0012' >"$home/xcheck.ch"
start_setup /c
tabs 45
xdotool key Return
chooser=
await_window SelectText 30 && chooser=$win
check "the playlist browse opens the chooser \"SelectText\"" test -n "$chooser"
check "the playlist browse deletes the run marker" test ! -e "$home/xcheck.ch"
[ -n "$chooser" ] && xdotool windowfocus --sync "$chooser" key Escape
check "Escape cancels the chooser" await_gone SelectText
check "the cancelled chooser leaves the dialog open" running
[ -n "$dialog" ] && xdotool windowfocus --sync "$dialog"
sleep 0.5
xdotool key --delay 30 $(printf 'shift+Tab %.0s' $(seq 14)) Return
chooser=
await_window 'フォルダの選択' 30 && chooser=$win
check "the folder browse opens the chooser \"フォルダの選択\"" test -n "$chooser"
[ -n "$chooser" ] && xdotool windowfocus --sync "$chooser" key Escape
await_gone 'フォルダの選択'
[ -n "$dialog" ] && "$xwindow" close "$dialog"
await_exit 20

checks_done "$work/out"
