#!/usr/bin/env bash
# Runs the desktop backend's window tests on a private Xvfb, at a 5:4 and at a 16:9 screen.
# Each size is presented through shared memory (scaled by the saver), through the X server
# (XRender) and through the window's own surface. Then the saver itself: its opening over a wide
# desktop starts with what was on the screen (a round disc stays round), and the audio device
# opens only when the key click or the music will play.
set -u
build=$1
src=$2
tests=$build/tests/platform_tests
bin=$build/vunt-screensaver
source "$src/tests/xvfb.sh"
require_built "$tests" "$bin"
xvfb_require xdotool xsetroot xwd
saver_workspace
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

# The program folder $home with the default settings (from a headless run's folder) changed by
# --set NAME=VALUE ...
"$bin" --headless --home "$work/defaults" --frames 1 >/dev/null 2>&1
settings() {
    rm -rf "$home"
    mkdir -p "$home"
    cp "$work/defaults/VuntScreenSaver.ini" "$home/"
    "$bin" --home "$home" --set "$@" || { echo "FAIL: --set $*"; exit 1; }
}
# Starts the saver (environment: the arguments), waits until it has shown $frames frames.
run_saver() {
    : >"$work/frames"
    : >"$work/trace"
    env VUNT_FRAME_LOG="$work/frames" VUNT_TRACE="$work/trace" "$@" "$bin" --home "$home" /s \
        >"$work/out" 2>&1 &
    SAVER=$!
    local i
    for i in $(seq 3000); do
        (($(grep -vc '^#' "$work/frames") >= frames)) && return 0
        running || return 1
        sleep 0.01
    done
    return 1
}
end_saver() {
    kill -TERM "$SAVER"
    await_exit 10 || kill -9 "$SAVER"
}

# A 2 x 2 BMP all of the colour key: a title picture that shows the whole desktop behind it.
printf 'BM\106\0\0\0\0\0\0\0\066\0\0\0\050\0\0\0\002\0\0\0\002\0\0\0\001\0\030\0\0\0\0\0\020\0\0\0\023\013\0\0\023\013\0\0\0\0\0\0\0\0\0\0' >"$work/clear.bmp"
printf '\377\0\377\377\0\377\0\0\377\0\377\377\0\377\0\0' >>"$work/clear.bmp"
# An XBM of W x H pixels: a white disc of radius R at the centre on black.
disc_xbm() { # W H R
    awk -v w="$1" -v h="$2" -v r="$3" 'BEGIN {
        printf "#define disc_width %d\n#define disc_height %d\nstatic unsigned char disc_bits[] = {\n", w, h
        for (y = 0; y < h; y++) for (x = 0; x < w; x += 8) {
            b = 0
            for (i = 0; i < 8 && x + i < w; i++) {
                dx = x + i + 0.5 - w / 2; dy = y + 0.5 - h / 2
                if (dx * dx + dy * dy <= r * r) b += 2 ^ i
            }
            printf "0x%02x,", b
        }
        print "};" }'
}
# The first and last lit pixel (r > 128) of row y or column x of the XWD file: "FIRST LAST".
lit_span() { # FILE row|column N
    local file=$1 hs ncolors bpl width height
    hs=$(xwd_field "$file" 0)
    ncolors=$(xwd_field "$file" 19)
    bpl=$(xwd_field "$file" 12)
    width=$(xwd_field "$file" 4)
    height=$(xwd_field "$file" 5)
    local base=$((hs + ncolors * 12))
    if [ "$2" = row ]; then
        od -An -v -tu1 -j $((base + $3 * bpl)) -N $((width * 4)) "$file" | tr -s ' ' '\n' | grep -v '^$' |
            awk 'NR % 4 == 3 { if ($1 > 128) { if (first == "") first = n; last = n } n++ } END { print first, last }'
    else
        local y
        for ((y = 0; y < height; y++)); do
            od -An -tu1 -j $((base + y * bpl + $3 * 4 + 2)) -N1 "$file"
        done | awk '{ if ($1 > 128) { if (first == "") first = NR - 1; last = NR - 1 } } END { print first, last }'
    fi
}

echo "--- the opening over the desktop keeps its shapes, on a wide and on a 4:3 screen"
for size in "1280 720" "1024 768"; do
    # shellcheck disable=SC2086
    set -- $size
    xvfb_start_or_fail "$1" "$2"
    r=$(($2 * 2 / 5))
    disc_xbm "$1" "$2" "$r" >"$work/disc.xbm"
    xsetroot -bitmap "$work/disc.xbm" -fg white -bg black
    settings VuntPicture="$work/clear.bmp" PlaySound=0 PlayBackMusic=0
    frames=1
    VUNT_STOP_FRAMES=1 run_saver SDL_AUDIODRIVER=dummy
    await_process_stopped "$SAVER"
    xvfb_shot "$work/shot.xwd"
    kill -CONT "$SAVER"
    end_saver
    read -r left right < <(lit_span "$work/shot.xwd" row $(($2 / 2)))
    read -r top bottom < <(lit_span "$work/shot.xwd" column $(($1 / 2)))
    wide=$((right - left + 1))
    high=$((bottom - top + 1))
    # The snapshot is a quarter or less of the screen's resolution: edges move by a few pixels.
    check "$1x$2: the disc of diameter $((2 * r)) is $wide wide and $high high" \
        test $((wide - high)) -le 8 -a $((high - wide)) -le 8 -a $((2 * r - wide)) -le 12 -a $((wide - 2 * r)) -le 4
    # Each edge lands on the nearest of the snapshot's pixels, up to 3.2 screen pixels (1024 / 320)
    # off on either side: the two edges together may be off by 8.
    check "$1x$2: it stays in the middle (x $left-$right, y $top-$bottom)" \
        test $((left + right - $1)) -le 8 -a $(($1 - left - right)) -le 8 -a $((top + bottom - $2)) -le 8 -a $(($2 - top - bottom)) -le 8
    xvfb_stop
done

echo "--- the audio device opens only when the key click or the music will play"
xvfb_start_or_fail 640 480
frames=30
audio_threads() { cat /proc/"$SAVER"/task/*/comm 2>/dev/null | grep -c '^SDLAudio'; }
while read -r click music driver threads unavailable; do
    settings OpeningCut=1 PlaySound="$click" PlayBackMusic="$music"
    run_saver SDL_AUDIODRIVER="$driver"
    sleep 0.5
    n=$(audio_threads)
    u=$(grep -c 'sound=unavailable' "$work/trace")
    end_saver
    check "click $click, music $music, driver $driver: $n audio threads, $u sound=unavailable" \
        test "$n" -eq "$threads" -a "$u" -eq "$unavailable"
done <<'RUNS'
0 0 dummy 0 0
1 0 dummy 1 0
0 1 dummy 1 0
1 1 dummy 1 0
0 0 nosuchdriver 0 0
1 0 nosuchdriver 0 1
RUNS
checks_done "$work/out"
