#!/bin/bash
# Builds one fuzz target (the CMake target fuzz_PARSER, clang with libFuzzer, ASan and UBSan) and
# runs it for a while. Usage: fuzz/run-fuzzer.sh PARSER [seconds=60] [work-dir=build-fuzz-PARSER]
# PARSER is the name of a fuzz/PARSER_fuzzer.cpp: bmp seeds from the bmpsuite corpus
# ($VUNT_TESTDATA_DIR, default ../shared/testdata), settings from the default record, playlist
# from a small m3u file, script from a small input script, trace from a few hostile values, wave
# and model from the built-in click and model, the picture plug-in's readers (picture_png,
# picture_jpeg, picture_gif, picture_tiff, picture_webp, picture_sdl) from small pictures of each
# layout that make-test-photo writes, heif from small HEIC and AVIF pictures, svg from a small
# document and its gzip-compressed copy. A reader's single allocation over its limit (160 MiB;
# heif and svg 256 MiB, the helper's whole budget), or a process over 1 GiB (the sanitizers' own
# included), is a failure.
set -euo pipefail
src="$(cd "$(dirname "$0")/.." && pwd)"
target="${1:?usage: fuzz/run-fuzzer.sh PARSER [seconds] [work-dir]}"
seconds="${2:-60}"
work="${3:-$src/build-fuzz-$target}"
[ -f "$src/fuzz/${target}_fuzzer.cpp" ] || { echo "no fuzz/${target}_fuzzer.cpp" >&2; exit 2; }
timeout=10
limits="-rss_limit_mb=2048"
case "$target" in
bmp) max_len=32768 ;;
# The playlist reader takes 16 MiB: inputs up to that size, and a walk that takes seconds over
# one of them (more than linear) is a timeout.
playlist) max_len=$((16 << 20)) timeout=5 ;;
heif | svg)
    max_len=65536 limits="-malloc_limit_mb=256 -rss_limit_mb=2048"
    export LSAN_OPTIONS="suppressions=$src/fuzz/readers.supp"
    ;;
picture_*) max_len=65536 limits="-malloc_limit_mb=160 -rss_limit_mb=1024" ;;
*) max_len=16384 ;;
esac
cmake -S "$src" -B "$work/build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_C_COMPILER=clang \
    -DCMAKE_CXX_COMPILER=clang++ -DVUNT_FUZZ=ON -DVUNT_TESTS=OFF -DVUNT_BENCH=OFF >/dev/null
cmake --build "$work/build" --target "fuzz_$target" -j6
case "$target" in heif | picture_*) cmake --build "$work/build" --target make-test-photo -j6 ;; esac
mkdir -p "$work/corpus" "$work/crashes"
if [ -z "$(ls -A "$work/corpus")" ]; then
    seeds="${VUNT_TESTDATA_DIR:-$src/../shared/testdata}/bmpsuite"
    if [ "$target" = settings ]; then
        cp "$src/resources/text-124.bin" "$work/corpus/"
    elif [ "$target" = wave ]; then
        cp "$src/resources/wave-118.wav" "$work/corpus/"
    elif [ "$target" = model ]; then
        cp "$src/resources/model-125.txt" "$work/corpus/"
    elif [ "$target" = script ]; then
        printf '# a script\n1 key A\n2 move 51\n3 text Secret\n4 wait 3000\n5 keyup 0x41\n' \
            >"$work/corpus/seed"
    elif [ "$target" = trace ]; then
        printf 'open:/a b/"c"\\d\000\n\377' >"$work/corpus/seed"
    elif [ "$target" = playlist ]; then
        printf '#EXTM3U\r\n#EXTINF:1,A\r\n/m/a.mid\r\nb.ogg\n\n%0300d\r\n/m/c.mp3' 0 \
            >"$work/corpus/list.m3u"
        # A file picked by mistake: 16 MiB without a line end.
        head -c $((16 << 20)) /dev/zero | tr '\0' 'x' >"$work/corpus/no-line-end"
    elif [ "$target" = heif ]; then
        for seed in plain.heic:"" turned.heic:alpha+rotate deep.heic:deep plain.avif:"" \
            turned.avif:alpha+rotate; do
            "$work/build/make-test-photo" "$work/corpus/${seed%%:*}" 48 32 5 "${seed#*:}"
        done
    elif [ "$target" = svg ]; then
        printf '%s\n' '<?xml version="1.0"?><svg xmlns="http://www.w3.org/2000/svg"' \
            ' xmlns:xlink="http://www.w3.org/1999/xlink" width="40" height="30" viewBox="0 0 4 3">' \
            '<defs><linearGradient id="g"><stop offset="0" stop-color="red"/><stop offset="1"/>' \
            '</linearGradient><filter id="f"><feGaussianBlur stdDeviation="0.2"/></filter></defs>' \
            '<rect width="4" height="3" fill="url(#g)" filter="url(#f)"/><use xlink:href="#c"/>' \
            '<circle id="c" cx="2" cy="1" r="1" opacity="0.5"/><text y="2">A</text></svg>' \
            >"$work/corpus/seed.svg"
        gzip -c "$work/corpus/seed.svg" >"$work/corpus/seed.svgz"
    elif [ "${target#picture_}" != "$target" ]; then
        photo="$work/build/make-test-photo"
        case "$target" in
        picture_png) kinds="png: png:interlaced" ;;
        picture_jpeg) kinds="jpg: jpg:progressive jpg:cmyk" ;;
        picture_gif) kinds="gif: gif:interlaced" ;;
        picture_tiff) kinds="tif: tif:tiled tif:onestrip" ;;
        picture_webp) kinds="webp: webp:lossless" ;;
        *) kinds="bmp:" ;;
        esac
        for kind in $kinds; do
            "$photo" "$work/corpus/seed-${kind/:/-}.${kind%%:*}" 37 23 5 "${kind#*:}"
        done
        if [ "$target" = picture_sdl ]; then
            printf 'P6\n3 2\n255\n%s' "$(head -c 18 /dev/zero | tr '\0' 'x')" >"$work/corpus/seed.ppm"
            printf '/* XPM */\nstatic char *x[] = {\n"2 2 2 1",\n"a c #ff0000",\n"b c None",\n' \
                >"$work/corpus/seed.xpm"
            printf '"ab",\n"ba"};\n' >>"$work/corpus/seed.xpm"
        fi
    elif [ "$target" = bmp ] && [ -d "$seeds" ]; then
        find "$seeds" -name '*.bmp' -size -64k -exec cp {} "$work/corpus/" \;
    fi
fi
cd "$work"
# shellcheck disable=SC2086 # the limits are several options
"$work/build/fuzz/fuzz_$target" -max_total_time="$seconds" -max_len="$max_len" $limits \
    -timeout="$timeout" -print_final_stats=1 -artifact_prefix="$work/crashes/" corpus
