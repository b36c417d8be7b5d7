#!/usr/bin/env bash
# Picture plug-in DLLs under Wine: the helpers run 32-bit and 64-bit DLLs and every hostile case
# ends the call safely (the saver's own WIC plug-in: wine_wic_pictures.test.sh).
# Usage: wine_plugins.test.sh BUILD_DIR SOURCE_DIR (BUILD_DIR: the Linux build; the Windows
# programs come from SOURCE_DIR/build-windows, or VUNT_WINDOWS_BUILD).
set -u
build=$(cd "$1" && pwd)
source_dir=$(cd "$2" && pwd)
windows_build=${VUNT_WINDOWS_BUILD:-$source_dir/build-windows}
command -v wine >/dev/null 2>&1 || { echo "skip: wine is not installed"; exit 77; }
. "$source_dir/tests/wine.sh"
wine_skip_under_sanitizers "$build"
x64=$windows_build/x64
x86=$windows_build/x86
for file in "$x64/vunt-plugin-host-test.exe" "$x64/vunt-fake-plugin-host.exe" \
    "$x64/vunt-plugin-host64.exe" "$x86/vunt-plugin-host32.exe" \
    "$x64/test-plugins/hostile.spi" "$x86/test-plugins/hostile.spi"; do
    [ -f "$file" ] || { echo "FAIL: $file is missing (make windows builds it)"; exit 1; }
done

work=$(mktemp -d "$windows_build/plugin-test.XXXXXX")
trap 'rm -rf "$work"' EXIT
cp "$x64/vunt-plugin-host-test.exe" "$x64/vunt-plugin-host64.exe" "$x86/vunt-plugin-host32.exe" "$work/"
mkdir "$work/fake" && cp "$x64/vunt-fake-plugin-host.exe" "$work/fake/vunt-plugin-host64.exe"
for width in 32 64; do
    from=$x64
    [ "$width" = 32 ] && from=$x86
    cp "$from/test-plugins/hostile.spi" "$work/hostile$width.spi"
    cp "$from/test-plugins/noexport.spi" "$work/noexport$width.spi"
done

# The output goes through a file: Wine's own processes, which outlive the program a little, must
# not hold the test's output open.
cd "$work" || exit 1
wine_run ./vunt-plugin-host-test.exe >"$work/output.txt" 2>&1
result=$?
cat "$work/output.txt"
exit "$result"
