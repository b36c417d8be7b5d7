#!/usr/bin/env bash
# Remakes the README's pictures from a headless run: docs/opening.png and docs/screenshot.png.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
bin=${1:-$root/build/vunt-screensaver}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/run"
XDG_RUNTIME_DIR="$work/run" "$bin" --headless --home "$work/home" --seed 7 --frames 420 \
  --dump "$work/frames" --dump-frames 200,420
cp "$work/frames/frame-000200.png" "$root/docs/opening.png"
cp "$work/frames/frame-000420.png" "$root/docs/screenshot.png"
echo "wrote docs/opening.png and docs/screenshot.png"
