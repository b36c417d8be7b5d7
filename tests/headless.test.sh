#!/usr/bin/env bash
# The headless binary from the outside: --help, the trace on standard output, a 555 display,
# SIGTERM, SIGINT and SIGHUP as a clean end (run marker 'B') and then an end by that signal, and
# a trace kept whole when killed.
set -euo pipefail
build=$1
bin="$build/vunt-screensaver"
[ -x "$bin" ] || { echo "no binary at $bin"; exit 77; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export XDG_RUNTIME_DIR="$work/run"
mkdir -p "$XDG_RUNTIME_DIR"

fail() { echo "FAIL: $*"; exit 1; }

# grep reads the whole text: with -q it would stop at the match and the second buffered write would
# meet a closed pipe (SIGPIPE, which pipefail reports).
"$bin" --help | grep -- "--dump-frames LIST" >/dev/null || fail "--help lacks the headless options"

out=$("$bin" --headless --home "$work/a" --frames 5 --pixel-format 555 --trace -)
[ "$(printf '%s\n' "$out" | head -1 | cut -d' ' -f1)" = "frame=0" ] || fail "no frame=0 line"
printf '%s\n' "$out" | grep -q '^frame=5 t=[0-9]* phase=Opening' || fail "no line for frame 5"

# Starts a long run in folder $1 and waits until its trace has lines.
start_long_run() {
  "$bin" --headless --home "$work/$1" --frames 100000000 --trace "$work/$1.trace" &
  pid=$!
  for _ in $(seq 100); do
    [ -s "$work/$1.trace" ] && break
    sleep 0.05
  done
  sleep 0.2
}

# A long run ended by SIGTERM, SIGINT or SIGHUP writes the clean-exit mark, and then dies by
# that signal (a shell's status 128 + its number).
for case in TERM:143 INT:130 HUP:129; do
  sig=${case%:*}
  start_long_run "$sig"
  kill -"$sig" "$pid"
  code=0
  wait "$pid" || code=$?
  [ "$code" = "${case#*:}" ] || fail "SIG$sig run exited with $code, not by the signal"
  [ "$(head -c 1 "$work/$sig/xcheck.ch")" = "B" ] || fail "SIG$sig did not end cleanly"
  grep -q "marker=B" "$work/$sig.trace" || fail "no marker=B in the SIG$sig trace"
done

# A run killed outright keeps every trace line it wrote, each one whole.
start_long_run KILL
kill -KILL "$pid"
wait "$pid" 2>/dev/null && fail "SIGKILL run exited with 0"
[ "$(wc -l <"$work/KILL.trace")" -gt 5 ] || fail "the killed run's trace lost its lines"
[ "$(tail -c 1 "$work/KILL.trace" | od -An -c | tr -d ' ')" = '\n' ] || fail "a half line"
echo "ok"
