#!/usr/bin/env bash
# The saver over two monitors: a real X server with two outputs (Xorg's dummy driver, placed side
# by side with xrandr), the show on the one under the pointer, black on the other, a click on the
# black one ends it, and every window goes with it.
set -u
source "$2/tests/xvfb.sh"
saver_test_args "$@"
driver=/usr/lib/xorg/modules/drivers/dummy_drv.so
command -v Xorg >/dev/null 2>&1 && [ -f "$driver" ] ||
    { echo "skip: Xorg with its dummy driver is not installed"; exit 77; }
require_tools xrandr xdotool xwd xsetroot xwininfo
make_work
failures=0
XORG=
SAVER=
cleanup() {
    [ -n "$SAVER" ] && kill -9 "$SAVER" 2>/dev/null
    [ -n "$XORG" ] && kill "$XORG" 2>/dev/null && wait "$XORG" 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT
cat >"$work/xorg.conf" <<'CONF'
Section "Device"
    Identifier "dummy"
    Driver "dummy"
    VideoRam 65536
EndSection
Section "Monitor"
    Identifier "monitor"
    HorizSync 5.0 - 1000.0
    VertRefresh 5.0 - 200.0
EndSection
Section "Screen"
    Identifier "screen"
    Device "dummy"
    Monitor "monitor"
    DefaultDepth 24
    SubSection "Display"
        Depth 24
        Virtual 2560 1024
    EndSubSection
EndSection
CONF
Xorg -noreset -nolisten tcp -displayfd 3 -config "$work/xorg.conf" -logfile "$work/Xorg.log" \
    3>"$work/display" >/dev/null 2>&1 &
XORG=$!
for i in $(seq 200); do
    [ -s "$work/display" ] && break
    kill -0 "$XORG" 2>/dev/null || break
    sleep 0.05
done
[ -s "$work/display" ] || { echo "FAIL: Xorg does not start"; tail -20 "$work/Xorg.log"; exit 1; }
export DISPLAY=":$(head -n1 "$work/display")"
export SDL_AUDIODRIVER=dummy

# Two outputs of 1280x1024, side by side.
xrandr --newmode vunt1280 108.00 1280 1328 1440 1688 1024 1025 1028 1066 +hsync +vsync
for output in DUMMY0 DUMMY1; do xrandr --addmode $output vunt1280; done
xrandr --output DUMMY0 --mode vunt1280 --pos 0x0 --output DUMMY1 --mode vunt1280 --pos 1280x0
monitors=$(xrandr --listmonitors | head -n1)
check "the server has two monitors ($monitors)" test "$monitors" = "Monitors: 2"

home=$work/home
mkdir -p "$home"
cp "$src/resources/text-124.bin" "$home/VuntScreenSaver.ini"
xsetroot -solid '#3060c0'
xdotool mousemove 1900 500
: >"$work/frames"
VUNT_STOP_FRAMES=520 VUNT_FRAME_LOG=$work/frames "$bin" --home "$home" /s >"$work/out" 2>&1 &
SAVER=$!
check "the show runs and stops at frame 520 to be looked at" await_process_stopped "$SAVER"
check "the frame log names one more display, black" grep -q "1280x1024, 1 more displays black" "$work/frames"
xwd -root -silent >"$work/shot.xwd"
xwd_samples "$work/shot.xwd" 8 4 >"$work/samples"
left_black=$(awk '$1 < 1280' "$work/samples" | count_samples 'r + g + b == 0')
right_lit=$(awk '$1 >= 1280' "$work/samples" | count_samples 'r + g + b > 60')
desktop=$(count_samples 'r > 24 && r < 80 && g > 64 && g < 140 && b > 160' <"$work/samples")
check "the monitor without the pointer is black ($left_black/16 samples)" test "$left_black" = 16
check "the monitor under the pointer shows the show ($right_lit/16 lit)" test "$right_lit" -ge 12
check "no desktop is left uncovered ($desktop/32 samples)" test "$desktop" = 0
kill -CONT "$SAVER"
sleep 0.3
xdotool mousemove 300 500 click 1
await_exit 10
check "a click on the black monitor ends the saver with exit code 0 (got $CODE)" test "$CODE" = 0
left=$(xwininfo -root -tree | grep -c '"VuntScreenSaver"')
check "every window of the saver is gone ($left left)" test "$left" = 0

checks_done "$work/out"
