#!/usr/bin/env bash
# Peak memory of decoding very large pictures: each format through the picture plug-in in a
# process of its own (bench/picture_peak), then a headless slideshow over the PNG, the JPEG and
# the GIF, measured with /usr/bin/time (the saver and its plug-in helpers).
#
#   bench/picture-memory.sh [BUILD_DIR [WIDTHxHEIGHT [FRAMES]]]
#
# Defaults: build, 10000x10000 (100 megapixels), 3000 frames of show. The pictures are made by
# make-test-photo (the WebP takes a minute and a GiB to write). HEIC and AVIF are measured at the
# largest sizes their pixel budgets take (their encoders would need many GiB at 100 megapixels),
# SVG with as many elements as its budget takes. PICTURE_PLUGINS names the
# plug-ins to compare (default: ours, and the whole-decode reference of the tests when built);
# SHOW_PLUGIN_FOLDER the plug-in folder of the slideshow (default: the executable's).
set -u
src=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-build}
size=${2:-10000x10000}
frames=${3:-3000}
w=${size%x*}
h=${size#*x}
[ -x "$build/make-test-photo" ] && [ -x "$build/bench/picture_peak" ] &&
    [ -x /usr/bin/time ] || { echo "build first (and install the time package)"; exit 1; }
plugins=${PICTURE_PLUGINS:-"$build/vunt-pictures.spi $(ls "$build"/reference-plugins/*.spi 2>/dev/null)"}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/show"
echo "=== pictures of $size"
for kind in png png:interlaced jpg jpg:progressive gif tif tif:tiled webp; do
    ext=${kind%%:*}
    option=${kind#"$ext"}
    option=${option#:}
    file="$work/photo-${option:-plain}.$ext"
    "$build/make-test-photo" "$file" "$w" "$h" 3 $option || exit 1
    for plugin in $plugins; do
        printf '%-24s %-16s ' "$(basename "$file")" "$(basename "$plugin")"
        "$build/bench/picture_peak" "$plugin" "$file" || true
    done
    case $kind in png|jpg|gif) mv "$file" "$work/show/" ;; *) rm -f "$file" ;; esac
done
echo "=== HEIF at its pixel budgets, SVG at its element budget"
# (Sides that are no multiple of 8 make libheif wrap the picture in a cropping grid, the dearest
# layout.)
for kind in heic:5101x4091 heic:4501x3299:alpha heic:4001x2899:deep heic:3301x2441:alpha+deep+rotate \
    avif:5101x4091 avif:4501x3299:alpha+rotate; do
    IFS=: read -r ext dims option <<<"$kind"
    file="$work/budget-${option:-plain}.$ext"
    "$build/make-test-photo" "$file" "${dims%x*}" "${dims#*x}" 3 "$option" >/dev/null 2>&1 || exit 1
    printf '%-34s ' "$(basename "$file") $dims"
    "$build/bench/picture_peak" "$build/vunt-pictures.spi" "$file" || true
    rm -f "$file"
done
{
    printf '<svg xmlns="http://www.w3.org/2000/svg" width="1920" height="1080">'
    for ((i = 0; i < 125000; i++)); do printf '<g/>'; done
    printf '</svg>'
} >"$work/elements.svg"
printf '%-34s ' "elements.svg 125000"
"$build/bench/picture_peak" "$build/vunt-pictures.spi" "$work/elements.svg" || true
echo "=== headless slideshow over $(ls "$work/show" | tr '\n' ' '), $frames frames"
mkdir "$work/home" "$work/runtime"
chmod 700 "$work/runtime"
"$src/tools/settings_with.py" "$work/home/VuntScreenSaver.ini" "42=$work/show" 43=1 \
    ${SHOW_PLUGIN_FOLDER:+"1=$SHOW_PLUGIN_FOLDER"} || exit 1
XDG_RUNTIME_DIR=$work/runtime /usr/bin/time -f "peak %M KiB, %e s" \
    "$build/vunt-screensaver" --headless --home "$work/home" --frames "$frames" --seed 7 \
    --trace "$work/trace" >/dev/null
grep -o "change=load:[^ ]*" "$work/trace" | sort | uniq -c
