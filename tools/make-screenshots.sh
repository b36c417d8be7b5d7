#!/usr/bin/env bash
# Remakes the README's pictures from headless runs: docs/opening.png, docs/screenshot.png and
# docs/slideshow.png (two photo-like pictures made by make-test-photo, changing back to back) and
# docs/effect-NAME.png, each effect chosen with --effect and shown some frames into its first run
# of the Running phase.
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

# NAME and how many frames after its start it is shown.
for pick in TPartition2:40 SubWindow:200 SpreadA4:12 WindowRotation:60 GURUGURU:45; do
  name=${pick%%:*} after=${pick##*:}
  XDG_RUNTIME_DIR="$work/run" "$bin" --headless --home "$work/home" --seed 7 --frames 2500 \
    --effect "$name" --trace "$work/trace.txt"
  # The first start in the Running phase, after the fade-in's green tint.
  start=$(grep " effect=$name+" "$work/trace.txt" | sed 's/^frame=\([0-9]*\).*/\1/' |
    awk '$1 >= 520 { print; exit }')
  frame=$((start + after))
  XDG_RUNTIME_DIR="$work/run" "$bin" --headless --home "$work/home" --seed 7 --frames "$frame" \
    --effect "$name" --dump "$work/frames" --dump-frames "$frame"
  cp "$(printf '%s/frames/frame-%06d.png' "$work" "$frame")" "$root/docs/effect-$name.png"
  echo "wrote docs/effect-$name.png (frame $frame)"
done
