#!/usr/bin/env bash
# Peak memory of decoding pictures through the picture plug-in, each in a process of its own as
# the saver's plug-in helper decodes it (bench/picture_peak): the pictures at and over the
# readers' limits (two crafted files, progressive JPEGs as cameras and editors save them), very
# large pictures of each format, then a headless slideshow over the large PNG, JPEG and GIF,
# measured with /usr/bin/time (the saver and its plug-in helpers).
#
#   bench/picture-memory.sh [BUILD_DIR [WIDTHxHEIGHT [FRAMES]]]
#
# Defaults: build, 10000x10000 (100 megapixels), 3000 frames of show. The pictures are made by
# make-test-photo (the WebP takes a minute and a GiB to write). HEIC and AVIF are measured at the
# largest sizes their pixel budgets take (their encoders would need many GiB at 100 megapixels),
# SVG with as many elements as its budget takes. PICTURE_PLUGINS names the
# plug-ins to compare (default: ours, and the whole-decode reference of the tests when built);
# SHOW_PLUGIN_FOLDER the plug-in folder of the slideshow (default: the executable's);
# PICTURE_PARTS the parts to run (default: "limits large show").
set -u
src=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-build}
size=${2:-10000x10000}
frames=${3:-3000}
w=${size%x*}
h=${size#*x}
if ! [ -x "$build/make-test-photo" ] || ! [ -x "$build/bench/picture_peak" ] ||
    ! [ -x /usr/bin/time ]; then
    echo "build first (and install the time package)"
    exit 1
fi
plugins=${PICTURE_PLUGINS:-"$build/vunt-pictures.spi $(ls "$build"/reference-plugins/*.spi 2>/dev/null)"}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/show"
parts=${PICTURE_PARTS:-limits large show}
# One line of the table: the file, the plug-in, what came back and the process's peak.
peak() {
    printf '%-30s %-16s ' "$(basename "$1")" "$(basename "$2")"
    timeout 120 "$build/bench/picture_peak" "$2" "$1" 2>/dev/null
    [ $? -ne 124 ] || echo "no answer in 120 s"
}
# An 80-byte PNG whose tEXt chunk claims 0x7fffffff bytes, and a 647-byte PackBits TIFF of
# 200 x 200 whose pixels claim 65281 samples of 8 bits (2.6 GB a strip).
write_crafted() {
    python3 - "$1" "$2" <<'PY'
import struct, sys, zlib
ihdr = b"IHDR" + struct.pack(">IIBBBBB", 1, 1, 8, 2, 0, 0, 0)
png = b"\x89PNG\r\n\x1a\n" + struct.pack(">I", 13) + ihdr + struct.pack(">I", zlib.crc32(ihdr))
png += struct.pack(">I", 0x7FFFFFFF) + b"tEXt"
open(sys.argv[1], "wb").write(png.ljust(80, b"A"))
entries = [(256, 4, 200), (257, 4, 200), (258, 3, 8), (259, 3, 32773), (262, 3, 2), (273, 4, 134),
           (277, 3, 65281), (278, 4, 200), (279, 4, 513), (284, 3, 1)]
tiff = b"II*\0" + struct.pack("<IH", 8, len(entries))
tiff += b"".join(struct.pack("<HHII", tag, kind, 1, value) for tag, kind, value in entries)
open(sys.argv[2], "wb").write((tiff + struct.pack("<I", 0)).ljust(647, b"\x80"))
PY
}
if [[ $parts == *limits* ]]; then
    echo "=== pictures at and over the limits"
    write_crafted "$work/crafted-text.png" "$work/crafted-samples.tif" || exit 1
    for plugin in $plugins; do
        peak "$work/crafted-text.png" "$plugin"
        peak "$work/crafted-samples.tif" "$plugin"
    done
    rm -f "$work/crafted-text.png" "$work/crafted-samples.tif"
    # 24 MP, 50 MP and 55 MP at 4:2:0; 25 MP and 28 MP at full colour resolution.
    for jpeg in 6000x4000:progressive 8660x5774:progressive 9000x6100:progressive \
        6124x4083:progressive444 6500x4300:progressive444; do
        dims=${jpeg%:*}
        file="$work/${jpeg%:*}-${jpeg#*:}.jpg"
        "$build/make-test-photo" "$file" "${dims%x*}" "${dims#*x}" 3 "${jpeg#*:}" || exit 1
        for plugin in $plugins; do peak "$file" "$plugin"; done
        rm -f "$file"
    done
fi
[[ $parts == *large* ]] && echo "=== pictures of $size"
for kind in png png:interlaced jpg jpg:progressive gif tif tif:tiled webp; do
    [[ $parts == *large* ]] || break
    ext=${kind%%:*}
    option=${kind#"$ext"}
    option=${option#:}
    file="$work/photo-${option:-plain}.$ext"
    "$build/make-test-photo" "$file" "$w" "$h" 3 "$option" || exit 1
    for plugin in $plugins; do peak "$file" "$plugin"; done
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
[[ $parts == *show* ]] && [ -n "$(ls "$work/show")" ] || exit 0
# shellcheck disable=SC2012 # the names are our own
echo "=== headless slideshow over $(ls "$work/show" | tr '\n' ' '), $frames frames"
mkdir "$work/home" "$work/runtime"
chmod 700 "$work/runtime"
"$src/tools/settings_with.py" "$work/home/VuntScreenSaver.ini" "42=$work/show" 43=1 \
    ${SHOW_PLUGIN_FOLDER:+"1=$SHOW_PLUGIN_FOLDER"} || exit 1
XDG_RUNTIME_DIR=$work/runtime /usr/bin/time -f "peak %M KiB, %e s" \
    "$build/vunt-screensaver" --headless --home "$work/home" --frames "$frames" --seed 7 \
    --trace "$work/trace" >/dev/null
grep -o "change=load:[^ ]*" "$work/trace" | sort | uniq -c
