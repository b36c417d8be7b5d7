#!/usr/bin/env bash
# Runs the desktop backend's window tests on a private Xvfb, at a 5:4 and at a 16:9 screen.
# Each size is presented through shared memory (scaled by the saver), through the X server
# (XRender) and through the window's own surface.
set -u
build=$1
src=$2
tests=$build/tests/platform_tests
[ -x "$tests" ] || { echo "FAIL: $tests is not built"; exit 1; }
source "$src/tests/xvfb.sh"
xvfb_require xdotool
trap xvfb_stop EXIT
for size in "1280 1024" "1920 1080"; do
    # shellcheck disable=SC2086
    xvfb_start_or_fail $size
    echo "screen $size on $DISPLAY"
    for way in shm xrender surface; do
        echo "presenting through $way"
        VUNT_TEST_XVFB=1 VUNT_PRESENT=$way SDL_AUDIODRIVER=dummy "$tests" --gtest_filter='SdlDesktop*' || exit 1
    done
    xvfb_stop
done
