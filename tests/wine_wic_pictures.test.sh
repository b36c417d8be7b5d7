#!/usr/bin/env bash
# The saver's WIC picture plug-in of both widths under Wine: through the helpers it decodes every
# format Wine's codecs have (PNG, JPEG, GIF, TIFF, TGA, ICO and BMP by content) upright by the
# EXIF orientation, with straight alpha where a pixel is not opaque, and scaled down when large;
# called directly it says why it refused a file. Wine 8 has no WebP or HEIF codec, so nothing
# here asks for them; the log lists the codecs it found.
# Usage: wine_wic_pictures.test.sh BUILD_DIR SOURCE_DIR (BUILD_DIR: the Linux build with
# make-test-photo; the Windows programs come from SOURCE_DIR/build-windows, or VUNT_WINDOWS_BUILD).
set -u
build=$(cd "$1" && pwd)
source_dir=$(cd "$2" && pwd)
windows_build=${VUNT_WINDOWS_BUILD:-$source_dir/build-windows}
command -v wine >/dev/null 2>&1 || { echo "skip: wine is not installed"; exit 77; }
. "$source_dir/tests/wine.sh"
wine_skip_under_sanitizers "$build"
x64=$windows_build/x64
x86=$windows_build/x86
for file in "$x64/vunt-wic-pictures-test.exe" "$x64/vunt-wic-calls-test64.exe" \
    "$x86/vunt-wic-calls-test32.exe" "$x64/vunt-plugin-host64.exe" \
    "$x86/vunt-plugin-host32.exe" "$x64/vunt-pictures.spi" "$x86/vunt-pictures.spi" \
    "$build/make-test-photo"; do
    [ -f "$file" ] || { echo "FAIL: $file is missing (make windows builds it)"; exit 1; }
done

work=$(mktemp -d "$windows_build/wic-test.XXXXXX")
trap 'rm -rf "$work"' EXIT
cp "$x64/vunt-wic-pictures-test.exe" "$x64/vunt-wic-calls-test64.exe" \
    "$x86/vunt-wic-calls-test32.exe" "$x64/vunt-plugin-host64.exe" \
    "$x86/vunt-plugin-host32.exe" "$work/"
cp "$x64/vunt-pictures.spi" "$work/pictures64.spi"
cp "$x86/vunt-pictures.spi" "$work/pictures32.spi"
for photo in "photo.jpg 64 48 7 95" "photo.bmp 64 48 7" "photo.webp 64 48 7" "large.jpg 4064 960 3"; do
    # shellcheck disable=SC2086 # the name and the numbers
    set -- $photo
    "$build/make-test-photo" "$work/$1" "${@:2}" || { echo "FAIL: make-test-photo $photo"; exit 1; }
done
cp "$work/photo.bmp" "$work/PHOTO.BMP"
python3 "$source_dir/tests/win32/make_pictures.py" "$work" || { echo "FAIL: make_pictures.py"; exit 1; }

# The output goes through a file: Wine's own processes, which outlive a program a little, must
# not hold the test's output open.
cd "$work" || exit 1
result=0
for run in "vunt-wic-pictures-test.exe" "vunt-wic-calls-test32.exe pictures32.spi" \
    "vunt-wic-calls-test64.exe pictures64.spi"; do
    # shellcheck disable=SC2086 # the program and its argument
    wine_run ./$run >"$work/output.txt" 2>&1 || result=1
    cat "$work/output.txt"
done
exit "$result"
