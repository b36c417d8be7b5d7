#!/usr/bin/env bash
# The in-screen message boxes' Japanese texts drawn by the Windows build's GDI renderer under Wine
# against the Linux build's FreeType renderer: the same boxes, the texts' ink within a tenth, ink
# in every character's cell. Wine sees one Japanese font, the IPA Gothic file the Linux renderer
# reads, under the saver's font name. Usage: wine_text.test.sh BUILD_DIR SOURCE_DIR
set -euo pipefail
build=$1
source=$2
boxes=$build/tests/text-boxes
[ -x "$boxes" ] || { echo "FAIL: no $boxes"; exit 1; }
windows_build=$(cd "$source" && pwd)/build-windows
. "$source/tests/wine.sh"
wine_setup
program=$windows_build/x64/tests/text-boxes.exe
[ -f "$program" ] || { echo "FAIL: no $program (make windows builds it)"; exit 1; }
font=/usr/share/fonts/opentype/ipafont-gothic/ipag.ttf
[ -f "$font" ] || { echo "FAIL: no $font (tools/packages.txt installs fonts-ipafont-gothic)"; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# A prefix of this test's own, which finds no font through fontconfig: the system's fonts stay
# out, the IPA file in its Fonts folder is the only Japanese font.
export WINEPREFIX=$windows_build/wine-text-prefix
export FONTCONFIG_FILE=$work/fonts.conf
printf '<?xml version="1.0"?>\n<fontconfig><cachedir>%s</cachedir></fontconfig>\n' \
    "$work/fc-cache" >"$FONTCONFIG_FILE"
exec 8>"$WINEPREFIX.lock"
flock 8
wine_prefix
mkdir -p "$WINEPREFIX/drive_c/windows/Fonts"
cp "$font" "$WINEPREFIX/drive_c/windows/Fonts/ipag.ttf"
wine reg add 'HKLM\Software\Microsoft\Windows NT\CurrentVersion\FontSubstitutes' \
    /v 'ＭＳ Ｐゴシック' /d 'IPAGothic' /f >/dev/null 2>&1

mkdir "$work/windows" "$work/linux"
echo "--- Windows"
wine_run "$program" "$(win_path "$work/windows")"
echo "--- Linux, each box against the Windows one"
"$boxes" "$work/linux" "$work/windows"
echo "the Windows boxes agree with the Linux ones"
