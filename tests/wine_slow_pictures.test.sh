#!/usr/bin/env bash
# The Windows build under Wine: an exit while the slideshow's next picture is being decoded by a
# plug-in that hangs ends the run at once (the plug-in's call ends with its helper), before the
# call could have reached its 10 s limit. Usage: wine_slow_pictures.test.sh BUILD_DIR SOURCE_DIR
set -u
build=$1
source_dir=$(cd "$2" && pwd)
windows_build=${VUNT_WINDOWS_BUILD:-$source_dir/build-windows}
. "$source_dir/tests/wine.sh"
wine_skip_under_sanitizers "$build"
wine_setup
plugin=$windows_build/x64/test-plugins/hostile.spi
[ -f "$plugin" ] || { echo "FAIL: $plugin is missing (make windows builds it)"; exit 1; }
work=$(mktemp -d "$windows_build/slow-pictures.XXXXXX")
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/home" "$work/plugins" "$work/show"
cp "$plugin" "$work/plugins/hostile.spi"
printf 'HOSTILE decode hang' >"$work/show/a.pic"
# The slideshow's first picture is decoded ahead from the loading frame on; no change comes in
# the run, so the run ends while the plug-in hangs.
python3 "$source_dir/tools/settings_with.py" "$work/home/VuntScreenSaver.ini" \
    "1=$(win_path "$work/plugins")" 8=1 "42=$(win_path "$work/show")" 43=3600000
wine_prefix || exit 1
launch=$(date +%s%N)
wine_run "$SCR" --headless --home "$(win_path "$work/home")" --frames 30 \
    --trace "$(win_path "$work/trace.txt")" 2>"$work/stderr.txt"
code=$?
ended=$(date +%s%N)
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
[ "$code" = 0 ] || fail "exit code $code"
grep -q "^frame=30 " "$work/trace.txt" 2>/dev/null || fail "the run did not reach frame 30"
echo "launch to exit: $(((ended - launch) / 1000000)) ms"
# The hanging call began after the launch: an exit that waited for it came 10 s after that.
((ended - launch < 10000000000)) || fail "the exit waited for the hanging plug-in"
((failures == 0)) || { cat "$work/stderr.txt"; exit 1; }
echo "all checks passed"
