#!/usr/bin/env bash
# The headless binary from the outside: --help, the trace on standard output, a 555 display,
# and SIGTERM as a clean end (run marker 'B').
set -euo pipefail
build=$1
bin="$build/vunt-screensaver"
[ -x "$bin" ] || { echo "no binary at $bin"; exit 77; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export XDG_RUNTIME_DIR="$work/run"
mkdir -p "$XDG_RUNTIME_DIR"

fail() { echo "FAIL: $*"; exit 1; }

"$bin" --help | grep -q -- "--dump-frames LIST" || fail "--help lacks the headless options"

out=$("$bin" --headless --home "$work/a" --frames 5 --pixel-format 555 --trace -)
[ "$(printf '%s\n' "$out" | head -1 | cut -d' ' -f1)" = "frame=0" ] || fail "no frame=0 line"
printf '%s\n' "$out" | grep -q '^frame=5 t=[0-9]* phase=Opening' || fail "no line for frame 5"

# A long run ended by SIGTERM writes the clean-exit mark.
"$bin" --headless --home "$work/b" --frames 100000000 --trace "$work/b.trace" &
pid=$!
for _ in $(seq 100); do
  [ -s "$work/b.trace" ] && break
  sleep 0.05
done
sleep 0.2
kill -TERM "$pid"
wait "$pid" || fail "SIGTERM run exited with $?"
[ "$(head -c 1 "$work/b/xcheck.ch")" = "B" ] || fail "SIGTERM did not end cleanly"
grep -q "marker=B" "$work/b.trace" || fail "no marker=B in the trace"
echo "ok"
