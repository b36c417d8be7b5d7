#!/usr/bin/env bash
# --check-pictures of the Windows build under Wine: one line a file in the slideshow's order, each
# picture decoded as the slideshow decodes it (our BMP reader, the WIC plug-in beside the saver),
# exit 1 for a folder that cannot be read, and no program folder made.
# Usage: wine_checkpictures.test.sh BUILD_DIR SOURCE_DIR (the Windows programs come from
# SOURCE_DIR/build-windows, or VUNT_WINDOWS_BUILD).
set -u
build=$(cd "$1" && pwd)
source_dir=$(cd "$2" && pwd)
windows_build=${VUNT_WINDOWS_BUILD:-$source_dir/build-windows}
. "$source_dir/tests/wine.sh"
wine_skip_under_sanitizers "$build"
wine_setup
[ -f "$windows_build/vunt-pictures.spi" ] || { echo "FAIL: no $windows_build/vunt-pictures.spi"; exit 1; }

work=$(mktemp -d "$windows_build/check-test.XXXXXX")
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

mkdir "$work/pictures"
python3 - "$work/pictures" <<'PY' || { echo "FAIL: the pictures"; exit 1; }
import struct, sys, zlib
folder = sys.argv[1]
def png(w, h):
    raw = b''.join(b'\x00' + b'\xc8\x40\x10' * w for _ in range(h))
    def chunk(kind, data):
        return struct.pack('>I', len(data)) + kind + data + struct.pack('>I', zlib.crc32(kind + data))
    return (b'\x89PNG\r\n\x1a\n' + chunk(b'IHDR', struct.pack('>IIBBBBB', w, h, 8, 2, 0, 0, 0)) +
            chunk(b'IDAT', zlib.compress(raw)) + chunk(b'IEND', b''))
def bmp(w, h):
    row = (w * 3 + 3) // 4 * 4
    bits = b''.join(b'\x10\x80\xf0' * w + b'\x00' * (row - w * 3) for _ in range(h))
    return (b'BM' + struct.pack('<IHHI', 54 + len(bits), 0, 0, 54) +
            struct.pack('<IiiHHIIiiII', 40, w, h, 1, 24, 0, len(bits), 0, 0, 0, 0) + bits)
open(folder + '/a.png', 'wb').write(png(32, 24))
open(folder + '/b.bmp', 'wb').write(bmp(16, 12))
open(folder + '/c.bmp', 'wb').write(bmp(16, 12)[:80])
open(folder + '/d.xyz', 'wb').write(b'not a picture\n')
PY

# check ARGS...: runs the check with a program folder that does not exist; sets code, out, err.
check() {
    code=0
    wine_run "$SCR" --home "$(win_path "$work/no-home")" --check-pictures "$@" \
        >"$work/out.txt" 2>"$work/err.txt" || code=$?
    out=$(tr -d '\r' <"$work/out.txt")
    err=$(tr -d '\r' <"$work/err.txt")
    [ ! -e "$work/no-home" ] || fail "the program folder was made"
}

check "$(win_path "$work/pictures")"
expected="a.png: shown by vunt-pictures.spi
b.bmp: shown by BMP reader
c.bmp: refused by BMP reader: the file ends before its last row of pixels (80 of 630 bytes)
d.xyz: refused: no reader takes .xyz"
[ "$code" = 0 ] || fail "exit code $code for the folder ($err)"
[ "$out" = "$expected" ] || { fail "the lines:"; diff <(echo "$expected") <(echo "$out"); }
[ -z "$err" ] || fail "standard error: $err"
[ "$(find "$work/pictures" -type f | wc -l)" = 4 ] || fail "a file was written into the picture folder"

check "$(win_path "$work/missing")"
[ "$code" = 1 ] || fail "exit code $code for a missing folder"
[ -z "$out" ] || fail "lines for a missing folder: $out"
[ "$err" = "vunt-screensaver: cannot read the picture folder $(win_path "$work/missing")" ] ||
    fail "the missing folder's line: $err"

[ "$failures" = 0 ] && echo "pass: the Windows build's picture check" || exit 1
