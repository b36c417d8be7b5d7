#!/usr/bin/env bash
# Builds only the saver and its plug-in, printing progress instead of the build's own chatter.
# Usage: tools/build-saver.sh BUILD_DIR JOBS [CMAKE_OPTION...]
set -euo pipefail
build=$1
jobs=$2
shift 2
mkdir -p "$build"
log="$build/build-saver.log"
if ! cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DVUNT_TESTS=OFF -DVUNT_BENCH=OFF "$@" \
  >"$log" 2>&1; then
  cat "$log"
  echo "The build could not be set up (the log above is in $log)." >&2
  exit 1
fi
[ -x "$build/vunt-screensaver" ] || echo "Building the saver (a minute or two the first time)..."
if ! cmake --build "$build" -j "$jobs" --target vunt-screensaver >>"$log" 2>&1; then
  grep -E 'error|Error' "$log" | head -40
  echo "The build failed; the full log is in $log." >&2
  exit 1
fi
