#!/usr/bin/env bash
# Remakes the README's pictures from headless runs: docs/opening.png, docs/screenshot.png and
# docs/slideshow.png (two photo-like pictures made by make-test-photo, changing back to back).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
bin=${1:-$root/build/vunt-screensaver}
photo=$(dirname "$bin")/make-test-photo
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/run"
XDG_RUNTIME_DIR="$work/run" "$bin" --headless --home "$work/home" --seed 7 --frames 420 \
  --dump "$work/frames" --dump-frames 200,420
cp "$work/frames/frame-000200.png" "$root/docs/opening.png"
cp "$work/frames/frame-000420.png" "$root/docs/screenshot.png"
mkdir -p "$work/photos" "$work/slides"
"$photo" "$work/photos/dawn.jpg" 1600 1200 3
"$photo" "$work/photos/dusk.jpg" 1600 1200 4
"$root/tools/settings_with.py" "$work/slides/VuntScreenSaver.ini" "42=$work/photos" 43=1
XDG_RUNTIME_DIR="$work/run" "$bin" --headless --home "$work/slides" --seed 7 --frames 700 \
  --dump "$work/slide-frames" --dump-frames 700
cp "$work/slide-frames/frame-000700.png" "$root/docs/slideshow.png"
echo "wrote docs/opening.png, docs/screenshot.png and docs/slideshow.png"
