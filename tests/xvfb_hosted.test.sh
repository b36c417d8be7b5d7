#!/usr/bin/env bash
# Hosted runs under Xvfb: two copies in two host windows at once, a host window destroyed under
# its saver, SIGTERM, the window for trying it, bad window ids, no boxes and no ALSA chatter.
set -uo pipefail
build=$1
source_dir=$2
bin="$build/vunt-screensaver"
[ -x "$bin" ] || { echo "no binary at $bin"; exit 77; }
for tool in Xvfb xdotool xlogo; do
    command -v "$tool" >/dev/null || { echo "no $tool"; exit 77; }
done
. "$source_dir/tests/xvfb.sh"
saver_workspace
xvfb_start 800 600 || { echo "no Xvfb"; exit 77; }
extra=()

# A host window: an xlogo client of the given title; prints "PID WINDOW".
host_window() {
    xlogo -title "$1" -geometry 400x300+"$2"+0 2>/dev/null &
    local pid=$! id
    id=$(xdotool search --sync --name "^$1\$" | head -1)
    extra+=("$pid")
    echo "$pid $id"
}
frames() {
    local n=0
    [ -f "$1" ] && n=$(grep -vc '^#' "$1")
    echo "${n:-0}"
}
# Waits (up to 15 s: SDL's start may wait for the session bus) until the frame log $1 has more
# than $2 frames.
await_frames() {
    local i
    for i in $(seq 150); do
        [ "$(frames "$1")" -gt "$2" ] && return 0
        sleep 0.1
    done
    return 1
}
cleanup_extra() { for p in "${extra[@]}"; do kill "$p" 2>/dev/null; done; }

read -r pidA winA < <(host_window hostA 0)
read -r _ winB < <(host_window hostB 400)
check "two host windows exist" test -n "$winA" -a -n "$winB"

# Copy A names its window; copy B gets it from the environment as xscreensaver hands it over.
VUNT_FRAME_LOG=$work/a.log "$bin" -window-id "$winA" --home "$work/a" --sound 2>"$work/a.err" &
saverA=$!
XSCREENSAVER_WINDOW=$winB VUNT_FRAME_LOG=$work/b.log "$bin" -root --home "$work/b" 2>"$work/b.err" &
saverB=$!
await_frames "$work/a.log" 60
await_frames "$work/b.log" 60
check "both copies run at once" kill -0 "$saverA" "$saverB"
check "copy A shows frames ($(frames "$work/a.log"))" test "$(frames "$work/a.log")" -gt 60
check "copy B shows frames ($(frames "$work/b.log"))" test "$(frames "$work/b.log")" -gt 60
check "no box and no settings message for a fresh folder" \
    bash -c "! grep -q PleaseSetteingFirst '$work/a.err' '$work/b.err'"
check "no ALSA library chatter" bash -c "! grep -q 'ALSA lib' '$work/a.err'"

# The host destroys A's window: A ends cleanly.
kill "$pidA"
SAVER=$saverA
await_exit 2
check "a destroyed host window ends the saver with exit code 0 (got $CODE)" test "$CODE" = 0
check "its run marker says it ended cleanly" test "$(head -c 1 "$work/a/xcheck.ch")" = B
check "copy B still runs" kill -0 "$saverB"

kill -TERM "$saverB"
SAVER=$saverB
await_exit 2
check "SIGTERM ends a hosted saver by the signal (got $CODE)" test "$CODE" = 143
check "its run marker says it ended cleanly" test "$(head -c 1 "$work/b/xcheck.ch")" = B

# --window: a normal window of its own that input does not end; SIGTERM ends it cleanly.
VUNT_FRAME_LOG=$work/w.log "$bin" --window --home "$work/w" 2>"$work/w.err" &
SAVER=$!
own=$(xdotool search --sync --name '^Vunt Screen Saver$' | head -1)
check "--window opens a window of its own" test -n "$own"
await_frames "$work/w.log" 30
xdotool mousemove --window "$own" 10 10 mousemove --window "$own" 200 150 click 1 key x
sleep 1
check "keys, clicks and moves do not end it" running
# It goes on showing frames; under load they come slower, so they are waited for.
shown=$(frames "$work/w.log")
await_frames "$work/w.log" $((shown + 30))
check "it goes on showing frames ($shown, then $(frames "$work/w.log"))" \
    test "$(frames "$work/w.log")" -gt $((shown + 30))
kill -TERM "$SAVER"
await_exit 2
check "SIGTERM ends it by the signal (got $CODE)" test "$CODE" = 143

# Bad window ids: one line on stderr and exit code 2.
while IFS='|' read -r variable arguments; do
    env $variable "$bin" $arguments --home "$work/c" >/dev/null 2>"$work/c.err"
    code=$?
    check "'$variable $arguments' ends with code 2 (got $code)" test "$code" = 2
    check "'$variable $arguments' says so in one line" test "$(wc -l <"$work/c.err")" = 1
done <<'CASES'
XSCREENSAVER_WINDOW=0x7fffffff|-root
XSCREENSAVER_WINDOW=-1|-root
XSCREENSAVER_WINDOW=garbage|-root
XSCREENSAVER_WINDOW=0x7fffffff|
|-window-id -1
|-window-id garbage
|-window-id 0x7fffffff
|--window-id
CASES

cleanup_extra
[ "$failures" -eq 0 ] || { echo "$failures check(s) failed"; cat "$work"/*.err; exit 1; }
echo ok
