#!/usr/bin/env bash
# The playlist on the desktop, on a private Xvfb with SDL's disk audio driver: a MIDI, an OGG and
# an MP3 file made here play in order with their titles, N, P, V and A act, the position is kept.
set -u
source "$2/tests/xvfb.sh"
saver_test_args "$@"
xvfb_require xdotool sox oggenc lame
[ -r /usr/share/sounds/sf2/TimGM6mb.sf2 ] || { echo "FAIL: no General MIDI soundfont"; exit 1; }
xvfb_start_or_fail 640 480
saver_workspace
mkdir -p "$work/music"
export SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE=$work/audio.raw

# The pieces: a MIDI file of one two-second note, two seconds of tones as OGG and as MP3.
printf 'MThd\0\0\0\006\0\0\0\001\0\140MTrk\0\0\0\015\0\220\074\144\203\000\200\074\0\0\377\057\0' \
    >"$home/first.mid"
sox -n -r 44100 -c 2 -b 16 -e signed-integer "$work/a.wav" synth 2 sine 440 vol 0.5
sox -n -r 44100 -c 2 -b 16 -e signed-integer "$work/b.wav" synth 2 sine 660 vol 0.5
oggenc -Q -o "$home/second.ogg" "$work/a.wav"
lame --quiet "$work/b.wav" "$work/music/third.mp3"
# Comments and m3u lines, LF and CR LF line ends, relative and absolute entries, no last line end.
printf '#EXTM3U\r\n#EXTINF:2,First\r\nfirst.mid\r\n# a comment\nsecond.ogg\n\n%s' \
    "$work/music/third.mp3" >"$home/list.m3u"

# The default settings with the opening cut and the playlist as BackMusic.
"$bin" --headless --home "$home" --frames 1 >/dev/null 2>&1
ini=$home/VuntScreenSaver.ini
{ head -c20 "$ini"; printf '\001\001'; tail -c+23 "$ini" | head -c40; printf '\010list.m3u'
  tail -c+71 "$ini"; } >"$work/ini" && mv "$work/ini" "$ini"
rm -f "$home/xcheck.ch"

trace=$work/trace
start_saver() {
    : >"$trace"
    VUNT_TRACE=$trace "$bin" --home "$home" /s >"$work/out" 2>&1 &
    SAVER=$!
}
count() { grep -c -- "$1" "$trace"; }
# Waits until the trace holds $2 (default 1) events $1 (false when the saver ends or 15 s pass).
await() {
    local i
    for i in $(seq 1500); do
        (($(count "$1") >= ${2:-1})) && return 0
        running || return 1
        sleep 0.01
    done
    return 1
}
# The order in which pieces were opened, by file name.
opened() { grep -o 'music=open:[^ ]*' "$trace" | sed 's|.*/||' | tr '\n' ' '; }
titles() { grep -o 'title="[^"]*"' "$trace" | tr '\n' ' '; }

echo "--- the playlist in order, then the keys"
start_saver
check "the first entry starts with its title" await 'title="first"'
check "the OGG file follows when the MIDI file ends" await 'title="second"'
check "the MP3 file follows when the OGG file ends" await 'title="third"'
check "the MIDI file follows the wrap" await 'title="first"' 2
xdotool key n
check "N starts the next piece at once" await 'title="second"' 2
xdotool key p
check "P pauses" await 'music=pause'
sleep 2.5
check "the pause holds the piece" test "$(count 'title="third"')" = 1
xdotool key p
check "a second P resumes" await 'music=resume'
xdotool key v
check "V goes back one entry" await 'title="first"' 3
xdotool key a
check "A shows the title again" await 'title="first"' 4
check "the saver still runs after the music keys" running
xdotool key space
await_exit 10
check "a key ends it with exit code 0 (got $CODE)" test "$CODE" = 0
check "the pieces were opened in order ($(opened))" test "$(opened)" = \
    "first.mid second.ogg third.mp3 first.mid second.ogg first.mid "
check "their titles ($(titles))" test "$(titles)" = \
    'title="first" title="second" title="third" title="first" title="second" title="first" title="first" '
check "the run marker keeps the entry playing" test "$(tail -c+3 "$home/xcheck.ch")" = 0
peak=$(sox -t raw -r 22050 -e signed -b 16 -c 2 "$work/audio.raw" -n stat 2>&1 |
    awk '/Maximum amplitude/ { print $3 }')
check "the music was heard (peak $peak)" awk -v p="$peak" 'BEGIN { exit !(p > 0.1) }'

echo "--- the next run resumes at the stored entry"
printf 'B\0011' >"$home/xcheck.ch"
start_saver
check "it starts with the second entry" await 'title="second"'
xdotool key space
await_exit 10
check "it ends with exit code 0 (got $CODE)" test "$CODE" = 0

checks_done "$work/out" "$trace"
