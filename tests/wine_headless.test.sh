#!/usr/bin/env bash
# The Windows build under Wine against the Linux build: the same headless runs (seed, settings,
# input) give byte-identical traces (paths aside), identical frames and byte-identical settings
# files, run markers and default files; a program folder left by one system is run on by the other.
# Prints the table of the cases compared. Usage: wine_headless.test.sh BUILD_DIR SOURCE_DIR
set -euo pipefail
build=$1
source=$2
bin=$build/vunt-screensaver
same=$build/tests/png-same
[ -x "$bin" ] && [ -x "$same" ] || { echo "FAIL: no $bin or $same"; exit 1; }
windows_build=$(cd "$source" && pwd)/build-windows
. "$source/tests/wine.sh"
wine_setup
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export XDG_RUNTIME_DIR=$work/runtime
mkdir -m 700 "$XDG_RUNTIME_DIR"
settings_with=$source/tools/settings_with.py
photo=$build/make-test-photo
[ -x "$photo" ] || { echo "FAIL: no $photo"; exit 1; }

failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
printf '%-32s %6s %7s  %s\n' case lines frames result >"$work/table"

# The run's folder: every case starts from $work/seed (home/ and input.txt) in the same place, so
# its paths differ between the systems only in their Windows form.
case_dir=$work/case
new_seed() {
    rm -rf "$work/seed"
    mkdir -p "$work/seed/home"
    : >"$work/seed/input.txt"
}
# A settings file in the seed's home: the default record with fields replaced (NUMBER=VALUE).
seed_settings() { python3 "$settings_with" "$work/seed/home/VuntScreenSaver.ini" "$@"; }

# The trace with the run's folder as @ and, on Windows, '\' (escaped) as '/'.
normal_trace() { # FILE SIDE
    if [ "$2" = windows ]; then
        sed -e 's/\\x5C/\//g' -e 's/\\\\/\//g' -e "s#Z:$case_dir#@#g" "$1"
    else
        sed -e "s#$case_dir#@#g" "$1"
    fi
}

# run_side SIDE FRAME_LIST ARGS...: one headless run from the seed; its folder goes to out-SIDE.
run_side() {
    local side=$1 frames=$2
    shift 2
    rm -rf "$case_dir" "$work/out-$side"
    cp -a "$work/seed" "$case_dir"
    local code=0 extra=()
    # The desktop picture of the case ($desktop, a file of the seed) by the side's own path.
    if [ -n "${desktop:-}" ]; then
        if [ "$side" = linux ]; then extra=(--desktop "$case_dir/$desktop"); else
            extra=(--desktop "$(win_path "$case_dir/$desktop")"); fi
    fi
    if [ "$side" = linux ]; then
        "$bin" --headless --home "$case_dir/home" --input "$case_dir/input.txt" \
            --trace "$case_dir/trace.txt" --dump "$case_dir/dump" --dump-frames "$frames" \
            ${extra[@]+"${extra[@]}"} "$@" \
            2>"$case_dir/stderr.txt" || code=$?
    else
        wine_run "$SCR" --headless --home "$(win_path "$case_dir/home")" \
            --input "$(win_path "$case_dir/input.txt")" --trace "$(win_path "$case_dir/trace.txt")" \
            --dump "$(win_path "$case_dir/dump")" --dump-frames "$frames" \
            ${extra[@]+"${extra[@]}"} "$@" \
            2>"$case_dir/stderr.txt" || code=$?
    fi
    echo "$code" >"$case_dir/code"
    [ -f "$case_dir/trace.txt" ] || { echo "$side: no trace:"; cat "$case_dir/stderr.txt"; : >"$case_dir/trace.txt"; }
    normal_trace "$case_dir/trace.txt" "$side" >"$case_dir/trace.normal"
    mv "$case_dir" "$work/out-$side"
}

# compare NAME: the two runs' exit codes, traces, frames and program folders. With $close set, a
# frame may differ by at most that much in a channel (pictures decoded by different libraries);
# such frames are counted and named in the table.
compare() {
    local name=$1 l=$work/out-linux w=$work/out-windows result=same frames=0 near=0 f code
    [ "$(cat "$l/code")" = 0 ] || fail "$name: the Linux run ended with $(cat "$l/code")"
    [ "$(cat "$l/code")" = "$(cat "$w/code")" ] || fail "$name: exit codes $(cat "$l/code") and $(cat "$w/code")"
    if ! diff "$l/trace.normal" "$w/trace.normal" >"$work/trace.diff"; then
        fail "$name: the traces differ"; head -20 "$work/trace.diff"; result=differs
    fi
    if [ "$(ls "$l/dump")" != "$(ls "$w/dump" 2>/dev/null)" ]; then
        fail "$name: different frames dumped"; result=differs
    fi
    for f in "$l"/dump/*.png; do
        code=0
        "$same" "$f" "$w/dump/$(basename "$f")" ${close:+"$close"} >"$work/png.diff" || code=$?
        if [ "$code" = 0 ]; then
            frames=$((frames + 1))
        elif [ "$code" = 3 ]; then
            near=$((near + 1))
        else
            fail "$name: $(basename "$f"): $(cat "$work/png.diff")"; result=differs
        fi
    done
    [ "$near" = 0 ] || result="same trace; $near frames within $close of 255 a channel ($reason)"
    # The Linux lock is a file in the program folder; Windows locks with a named mutex instead.
    if [ "$(ls "$l/home" | grep -vx VuntScreenSaver.lock)" != "$(ls "$w/home" | grep -vx VuntScreenSaver.lock)" ]; then
        fail "$name: the program folders hold different files"; result=differs
    fi
    for f in "$l"/home/*; do
        [ -f "$f" ] && [ "$(basename "$f")" != VuntScreenSaver.lock ] || continue
        cmp -s "$f" "$w/home/$(basename "$f")" || { fail "$name: $(basename "$f") differs"; result=differs; }
    done
    [ "$frames" -gt 0 ] || { fail "$name: no frame compared"; result=differs; }
    printf '%-32s %6s %7s  %s\n' "$name" "$(wc -l <"$l/trace.normal")" "$frames" "$result" >>"$work/table"
}

run_case() { # NAME FRAME_LIST ARGS...
    local name=$1
    shift
    run_side linux "$@"
    run_side windows "$@"
    compare "$name"
}
# Whether the Windows run's trace shows what the case is about (the Linux one equals it).
expect_event() { # NAME EVENT
    grep -qF -- "$2" "$work/out-windows/trace.txt" || fail "$1: no $2 in the trace"
}
every() { seq -s, "$@"; } # FIRST STEP LAST as a frame list

# The default show from a fresh folder: no settings (the message, the default record), the
# opening, the fade-in and the show.
new_seed
printf '850 key X\n' >"$work/seed/input.txt"
run_case default-show "$(every 1 25 900)" --seed 7 --frames 900
expect_event default-show marker=B
cp -a "$work/out-linux/home" "$work/linux-home"
cp -a "$work/out-windows/home" "$work/windows-home"
grep -q '^frame=0 .*message="PleaseSetteingFirst".* marker=A' "$work/out-windows/trace.txt" ||
    fail "default-show: no first-run message on Windows"

# The opening over a desktop picture, a PNG (read through WIC on Windows) and a BMP, on a 555
# display too.
for picture in png bmp; do
    new_seed
    if [ "$picture" = png ]; then
        cp "$work/out-linux/dump/frame-000801.png" "$work/seed/desktop.png"
    else
        "$photo" "$work/seed/desktop.bmp" 800 600 5 >/dev/null
    fi
    desktop=desktop.$picture
    run_case "desktop-$picture" "$(every 1 4 120)" --seed 9 --frames 120
    run_case "desktop-$picture-555" "$(every 1 8 120)" --seed 9 --frames 120 --pixel-format 555
    desktop=
done

# A folder left by each system (settings file, run marker 'B', default files) run on by the other.
for from in linux windows; do
    new_seed
    rm -rf "$work/seed/home"
    cp -a "$work/$from-home" "$work/seed/home"
    printf '300 key X\n' >"$work/seed/input.txt"
    run_case "folder-left-by-$from" "$(every 1 50 400)" --seed 8 --frames 400
    ! grep -q 'message=' "$work/out-windows/trace.txt" || fail "folder-left-by-$from: a message"
    expect_event "folder-left-by-$from" marker=B
done

# Every random effect alone, at probability 1.
for effect in SpreadA1 SpreadA2 SpreadA3 SpreadA4 ROGO1 ROGO2 Partition Partition2 TPartition \
    TPartition2 SubWindow expansion expansion2 GURUGURU WindowRotation MOTYAP; do
    new_seed
    seed_settings 8=1
    run_case "effect-$effect" "$(every 5 15 600)" --seed 11 --frames 600 --effect "$effect"
    expect_event "effect-$effect" "effect=$effect+"
done

# The slideshow over a folder of BMP pictures (several kinds), changed every 300 ms.
new_seed
mkdir "$work/seed/home/pics"
# Smaller, larger and of the screen's size: stretched, shrunk and copied.
n=0
for size in "320 240" "640 480" "100 100" "1600 1200" "321 239"; do
    n=$((n + 1))
    "$photo" "$work/seed/home/pics/p$n.bmp" $size "$n" >/dev/null
done
# First in the folder, one with transparency (a V5 header with an alpha mask): over black.
python3 - "$work/seed/home/pics/a-alpha.bmp" <<'PYTHON'
import struct
import sys
w, h = 160, 120
pixels = b"".join(struct.pack("<BBBB", 200, y * 2 % 256, x * 3 % 256, x * 255 // (w - 1))
                  for y in range(h) for x in range(w))
head = struct.pack("<IiiHHIIiiII4I", 124, w, h, 1, 32, 3, len(pixels), 2835, 2835, 0, 0,
                   0xFF0000, 0xFF00, 0xFF, 0xFF000000).ljust(124, b"\0")
with open(sys.argv[1], "wb") as out:
    out.write(b"BM" + struct.pack("<IHHI", 138 + len(pixels), 0, 0, 138) + head + pixels)
PYTHON
seed_settings 8=1 42=pics 43=300
run_case slideshow-bmp "$(every 1 10 1200)" --seed 12 --frames 1200
expect_event slideshow-bmp change=load:

# The slideshow over PNG and JPEG pictures (and a BMP), decoded by the picture plug-in of each
# system: SDL2_image and libjpeg on Linux, WIC on Windows. PNG decodes the same everywhere; JPEG
# decoders may round a pixel differently, which a 16-bit pixel shows as one step of its channel.
if [ -f "$windows_build/vunt-pictures.spi" ]; then
    for kind in png jpeg; do
        new_seed
        mkdir "$work/seed/home/pics"
        "$photo" "$work/seed/home/pics/d.bmp" 200 150 6 >/dev/null
        if [ "$kind" = png ]; then
            cp "$work/out-linux/dump/frame-000031.png" "$work/seed/home/pics/a.png"
            cp "$work/out-linux/dump/frame-000301.png" "$work/seed/home/pics/b.png"
        else
            "$photo" "$work/seed/home/pics/b.jpg" 640 480 3 >/dev/null
            "$photo" "$work/seed/home/pics/c.jpg" 2000 1500 4 >/dev/null
            close=9 reason="JPEG decoders"
        fi
        seed_settings 8=1 42=pics 43=300
        run_case "slideshow-$kind" "$(every 1 10 1200)" --seed 12 --frames 1200
        close='' reason=''
        expect_event "slideshow-$kind" change=load:b.
    done
else
    echo "note: no Windows picture plug-in in this build: the PNG and JPEG slideshows are not run"
    printf '%-32s %6s %7s  %s\n' slideshow-png-jpeg - - "not run: no Windows picture plug-in" \
        >>"$work/table"
fi

# Key clicks of other kinds, converted at load to the 16-bit PCM the buffer plays: the same
# samples reach the buffer on both systems (IMA ADPCM, and 24-bit PCM in the extensible header).
for kind in ima-adpcm:-e_ima-adpcm pcm24:-b_24; do
    new_seed
    sox -D -n -r 11025 -c 1 -b 16 "$work/src.wav" synth 0.05 sine 880
    encoding=${kind#*:}
    # shellcheck disable=SC2086 # the encoding's words
    sox -D "$work/src.wav" ${encoding//_/ } "$work/seed/home/click.wav"
    seed_settings 8=1 14=click.wav
    run_case "click-${kind%%:*}" "$(every 100 50 300)" --seed 15 --frames 300
    expect_event "click-${kind%%:*}" "sound=load:1x16@11025:"
    expect_event "click-${kind%%:*}" sound=click
done

# Music with a playlist: the next and previous keys, an end of a piece, the title key.
new_seed
for m in one.mid two.mid three.wav; do printf 'MThd' >"$work/seed/home/$m"; done
printf '#EXTM3U\none.mid\ntwo.mid\n\nthree.wav\nmissing.mid\n' >"$work/seed/home/list.m3u"
seed_settings 8=1 15=list.m3u
printf '300 key N\n400 musicend\n450 key P\n500 key A\n600 key V\n650 musicend\n700 musicend\n800 key X\n' \
    >"$work/seed/input.txt"
run_case music-playlist "$(every 1 20 800)" --seed 13 --frames 900
expect_event music-playlist title=
expect_event music-playlist music=unplayable

# The password prompt: a hash set by --set on one system verified on both, the right password,
# then a wrong one.
for setter in linux windows; do
    for typed in Secret secret; do
        new_seed
        if [ "$setter" = linux ]; then
            "$bin" --home "$work/seed/home" --set Password=Secret OpeningCut=1 >/dev/null
        else
            wine_run "$SCR" --home "$(win_path "$work/seed/home")" --set Password=Secret \
                OpeningCut=1 >/dev/null
        fi
        grep -q 'argon2id' "$work/seed/home/VuntScreenSaver.ini" || fail "$setter stored no hash"
        printf '100 key X\n101 text %s\n102 key Enter\n' "$typed" >"$work/seed/input.txt"
        name=password-$typed-set-on-$setter
        run_case "$name" "$(every 90 2 140)" --seed 14 --frames 300
        if [ "$typed" = Secret ]; then
            expect_event "$name" prompt=accepted
        else
            expect_event "$name" prompt=rejected
        fi
    done
done

# The countdown: the show ends by itself, the screen blanks, a key ends the blank.
new_seed
seed_settings 8=1 40=2000
printf '300 key X\n' >"$work/seed/input.txt"
run_case countdown "$(every 1 5 300)" --seed 15 --frames 400
expect_event countdown monitor=lowpower

# A message in Japanese (a touch sound that is no WAVE file): the box's text is the one text the
# glyph strip cannot draw; headless runs answer the box without presenting it.
new_seed
printf 'RIFF\x10\0\0\0JUNKJUNKJUNKJUNK' >"$work/seed/home/bad.wav"
seed_settings 8=1 14=bad.wav
run_case japanese-message "$(every 1 10 200)" --seed 16 --frames 200
expect_event japanese-message 'caption="DirectSound"'

cat "$work/table"
[ "$failures" = 0 ] || { echo "$failures failure(s)"; exit 1; }
echo "Windows and Linux runs agree"
