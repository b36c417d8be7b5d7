#!/usr/bin/env bash
# Starts the saver: full screen where there is a display, otherwise a headless demonstration into out/.
set -euo pipefail
build=${1:-build}
bin="$build/vunt-screensaver"
if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
  exec "$bin" /s
fi
mkdir -p out/home
echo "No display found: running headless, writing frames to out/"
"$bin" --headless --home out/home --frames 900 --dump out --dump-frames 1,20,40,60,100,200,300,400,600,800,900 --trace out/trace.txt
echo "Frames written to $(pwd)/out (frame-NNNNNN.png); trace in out/trace.txt"
