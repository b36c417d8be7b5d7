#!/usr/bin/env bash
# Frame pacing and peak memory of the desktop saver's slideshow: a folder of large JPEG photos,
# ChangdTime 1 (changes back to back), every mode; with the next picture decoded ahead on a
# worker, and without (VUNT_WORKER=inline: each picture decoded inside the frame a change starts).
#
#   bench/slideshow-pacing.sh [BUILD_DIR [SECONDS [WIDTHxHEIGHT [COUNT]]]]
#
# Defaults: build, 60 seconds of show, 6000x4000 photos (24 megapixels), 4 of them. The photos
# are made by make-test-photo; the runs are those of bench/pacing.sh at 1280x960. First the cost of
# the frame a change starts in, with and without the worker (bench/change_bench.cpp).
set -u
src=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-build}
seconds=${2:-60}
photo=${3:-6000x4000}
count=${4:-4}
[ -x "$build/make-test-photo" ] || { echo "no $build/make-test-photo: build first"; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/photos"
for i in $(seq 1 "$count"); do
    "$build/make-test-photo" "$work/photos/photo$i.jpg" "${photo%x*}" "${photo#*x}" "$i" || exit 1
done
# The default record with UseAutoBmpChange (field 42) the photo folder and ChangdTime (43) 1.
"$src/tools/settings_with.py" "$work/settings.ini" "42=$work/photos" 43=1 || exit 1
echo "=== the frame a change starts in (build/bench/change_bench, StartFrame)"
CHANGE_BENCH_PHOTOS=$work/photos CHANGE_BENCH_PLUGINS=$build \
    "$build/bench/change_bench" --benchmark_filter=StartFrame 2>/dev/null | grep StartFrame
for mode in worker inline; do
    echo "=== $count photos of $photo, next picture decoded: $([ $mode = worker ] && echo ahead on a worker || echo in the frame a change starts)"
    VUNT_WORKER=$mode PACING_SETTINGS=$work/settings.ini PACING_SIZES=1280x960 \
        "$src/bench/pacing.sh" "$build" "$seconds"
done
