#!/usr/bin/env bash
# The preview under Wine on a private Xvfb: "/p HWND" with a child window made by a test program
# (the settings page's stand-in) draws the show into that window, silent, and ends cleanly when
# the window goes; "/p" without a window ends at once; a number that is no window, the desktop
# window and a top-level window are refused at once with exit code 2.
# Usage: wine_preview.test.sh BUILD_DIR SOURCE_DIR
set -u
build=$1
src=$2
xwindow=$build/tests/xwindow
. "$src/tests/xvfb.sh"
require_built "$xwindow"
. "$src/tests/wine.sh"
. "$src/tests/wine_desktop.sh"
wine_desktop_setup "$src" 1024 768 preview
host=$WINDOWS_BUILD/x64/tests/preview-host.exe
[ -f "$host" ] || { echo "FAIL: no $host (make windows builds it)"; exit 1; }
whome=$(win_path "$home")
trace=$work/trace
shots=$build/wine-desktop
mkdir -p "$shots"

echo "--- /p HWND: the show in the host's window"
VUNT_TRACE=$(win_path "$trace") VUNT_FRAME_LOG=$(win_path "$work/frames") \
    wine "$host" "$(win_path "$SCR")" "$whome" 12 >"$work/host" 2>>"$work/out" &
SAVER=$!
check "the host's window opens" await_window PreviewHost 30
preview=$win
# Wine 8 does not show what one process draws into another's window, so the screenshot is of
# the host's window as Wine shows it, and the drawing is checked in the frame log.
sleep 10
[ -n "$preview" ] && "$xwindow" shot "$preview" "$shots/preview.png"
check "the saver's window is a child of the host's, as big as its client area" \
    await_line "$work/host" 20 '^child VuntScreenSaver 320x240 visible'
check "the show is drawn into it (more than 500 frames)" \
    test "$(grep -vc '^#' "$work/frames")" -gt 500
check "  ... through GDI at the window's size" grep -q 'presenting through gdi, preview 320x240' "$work/frames"
check "the saver runs while the window is there" await_line "$work/host" 20 '^saver running'
check "it ends when the window goes" await_line "$work/host" 30 '^saver (exit|still)'
check "  ... with exit code 0" grep -q '^saver exit 0' "$work/host"
check "  ... and a clean run marker" test "$(head -c1 "$home/xcheck.ch" 2>/dev/null)" = B
check "the preview is silent" test -z "$(grep -E 'sound=|music=' "$trace")"
check "its end is traced once ($(grep -c 'copies=last' "$trace") copies=last)" \
    test "$(grep -c 'copies=last' "$trace")" = 1
check "the preview shows no box (a fresh folder's notice goes without a word)" \
    test -z "$(xdotool search --name '^PleaseSetteingFirst$' 2>/dev/null)"
await_exit 10

echo "--- /p without a window, and a number that names none"
wine "$SCR" --home "$whome" /p >>"$work/out" 2>&1
check "/p alone ends at once with exit code 0" test $? = 0
wine "$SCR" --home "$whome" /p 0x7ffffff0 >>"$work/out" 2>"$work/err"
code=$?
check "/p with no such window is exit code 2 (got $code)" test "$code" = 2
check "  ... with one line on standard error" grep -q 'names no child window to draw in' "$work/err"

# The host waits up to 60 s for the saver; a refused preview ends long before.
for which in desktop top; do
    echo "--- /p with the $which window: no preview to draw in"
    rm -f "$trace"
    VUNT_TRACE=$(win_path "$trace") wine "$host" "$(win_path "$SCR")" "$whome" 60 "$which" \
        >"$work/host-$which" 2>>"$work/out"
    check "the saver ends at once" grep -q '^saver ended early' "$work/host-$which"
    check "  ... with exit code 2" grep -q '^saver exit 2' "$work/host-$which"
    check "  ... traced as refused, with nothing shown" \
        test "$(cat "$trace" 2>/dev/null)" = "frame=0 preview=refused"
done

checks_done "$work/out" "$work/host" "$work"/host-*
