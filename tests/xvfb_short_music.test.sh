#!/usr/bin/env bash
# Short Vorbis files as music, on a private Xvfb with SDL's disk audio driver: sounds of a few
# hundred milliseconds with sharp edges (encoded in short blocks, as the desktop's event sounds
# are) each play whole, at 44.1 and 48 kHz, mono and stereo, pass after pass.
set -u
# shellcheck source=tests/xvfb.sh
source "$2/tests/xvfb.sh"
saver_test_args "$@"
xvfb_require sox oggenc xdotool
xvfb_start_or_fail 640 480
saver_workspace
export SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE=$work/audio.raw

# Square waves: every edge is an attack the encoder meets with short blocks. Each ends in 50 ms
# of silence, so that the recording shows where one piece ends and the next begins.
sox -n -r 44100 -c 2 -b 16 "$work/a.wav" synth 0.3 square 30 vol 0.5 pad 0 0.05
sox -n -r 48000 -c 1 -b 16 "$work/b.wav" synth 0.4 square 45 vol 0.5 pad 0 0.05
oggenc -Q -o "$home/a.ogg" "$work/a.wav"
oggenc -Q -o "$home/b.ogg" "$work/b.wav"
printf 'a.ogg\nb.ogg\n' >"$home/list.m3u"

# The default settings with the opening cut, the playlist as BackMusic and no key click.
"$bin" --headless --home "$home" --frames 1 >/dev/null 2>&1
ini=$home/VuntScreenSaver.ini
{ head -c20 "$ini"; printf '\001\001'; tail -c+23 "$ini" | head -c40; printf '\010list.m3u'
  tail -c+71 "$ini"; } >"$work/ini" && mv "$work/ini" "$ini"
"$bin" --home "$home" --set PlaySound=0 >/dev/null
rm -f "$home/xcheck.ch"

trace=$work/trace
: >"$trace"
VUNT_TRACE=$trace "$bin" --home "$home" /s >"$work/out" 2>&1 &
SAVER=$!
# Two passes of the list, then the start of a third: four whole pieces before the key.
for _ in $(seq 3000); do
    (($(grep -o 'music=open' "$trace" | wc -l) >= 5)) && break
    running || break
    sleep 0.01
done
xdotool key space
await_exit 10
check "a key ends it with exit code 0 (got $CODE)" test "$CODE" = 0

# The lengths in ms of the sounding stretches of the recording (a gap is 10 ms of silence).
bursts=$(sox -t raw -r 22050 -e signed -b 16 -c 2 "$work/audio.raw" -t dat - | awk '
    /^;/ { next }
    { n++; loud = ($2 > 0.01 || $2 < -0.01 || $3 > 0.01 || $3 < -0.01) }
    loud { if (!on) { on = 1; start = n } last = n }
    !loud && on && n - last > 220 { printf "%d ", (last - start) * 1000 / 22050; on = 0 }
    END { if (on) printf "%d ", (last - start) * 1000 / 22050 }')
echo "sounding stretches (ms): $bursts"
read -r -a lengths <<<"$bursts"
check "four pieces sounded before the key (${#lengths[@]} stretches)" test "${#lengths[@]}" -ge 4
whole=yes
for i in 0 1 2 3; do
    want=$((i % 2 == 0 ? 300 : 400))
    len=${lengths[$i]:-0}
    ((len >= want - 5 && len <= want + 5)) || whole=no
done
check "each played whole: 300, 400, 300, 400 ms ($bursts)" test "$whole" = yes
checks_done "$work/out" "$trace"
