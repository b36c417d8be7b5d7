#!/usr/bin/env bash
# Picture plug-in DLLs under Wine: the helpers run 32-bit and 64-bit DLLs, every hostile case ends
# the call safely, and the saver's WIC plug-in of both widths decodes PNG, JPEG, GIF and TIFF.
# Usage: wine_plugins.test.sh BUILD_DIR SOURCE_DIR (BUILD_DIR: the Linux build with make-test-photo;
# the Windows programs come from SOURCE_DIR/build-windows, or VUNT_WINDOWS_BUILD).
set -u
build=$(cd "$1" && pwd)
source_dir=$(cd "$2" && pwd)
windows_build=${VUNT_WINDOWS_BUILD:-$source_dir/build-windows}
command -v wine >/dev/null 2>&1 || { echo "skip: wine is not installed"; exit 77; }
. "$source_dir/tests/wine.sh"
if grep -q '^VUNT_SANITIZE:BOOL=ON' "$build/CMakeCache.txt" 2>/dev/null; then
    echo "skip: the Windows programs have no sanitizer build; the Release build's run covers them"
    exit 77
fi
x64=$windows_build/x64
x86=$windows_build/x86
for file in "$x64/vunt-plugin-host-test.exe" "$x64/vunt-fake-plugin-host.exe" \
    "$x64/vunt-plugin-host64.exe" "$x86/vunt-plugin-host32.exe" "$x64/vunt-pictures.spi" \
    "$x86/vunt-pictures.spi" "$x64/test-plugins/hostile.spi" "$x86/test-plugins/hostile.spi" \
    "$build/make-test-photo"; do
    [ -f "$file" ] || { echo "FAIL: $file is missing (make windows builds it)"; exit 1; }
done

work=$(mktemp -d "$windows_build/plugin-test.XXXXXX")
trap 'rm -rf "$work"' EXIT
cp "$x64/vunt-plugin-host-test.exe" "$x64/vunt-plugin-host64.exe" "$x86/vunt-plugin-host32.exe" "$work/"
mkdir "$work/fake" && cp "$x64/vunt-fake-plugin-host.exe" "$work/fake/vunt-plugin-host64.exe"
for width in 32 64; do
    from=$x64
    [ "$width" = 32 ] && from=$x86
    cp "$from/vunt-pictures.spi" "$work/pictures$width.spi"
    cp "$from/test-plugins/hostile.spi" "$work/hostile$width.spi"
    cp "$from/test-plugins/noexport.spi" "$work/noexport$width.spi"
done
python3 "$source_dir/tests/win32/make_pictures.py" "$work" || { echo "FAIL: make_pictures.py"; exit 1; }
"$build/make-test-photo" "$work/photo.jpg" 64 48 7 95 &&
    "$build/make-test-photo" "$work/photo.bmp" 64 48 7 &&
    "$build/make-test-photo" "$work/large.jpg" 4064 960 3 || { echo "FAIL: make-test-photo"; exit 1; }

# The output goes through a file: Wine's own processes, which outlive the program a little, must
# not hold the test's output open.
cd "$work" || exit 1
wine_run ./vunt-plugin-host-test.exe >"$work/output.txt" 2>&1
result=$?
cat "$work/output.txt"
exit "$result"
