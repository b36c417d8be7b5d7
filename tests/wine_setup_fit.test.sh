#!/usr/bin/env bash
# The Windows setup dialog's texts in their places under Wine (tests/win32/setup_fit_test.cpp),
# with the IPA P Gothic font standing in for the template's font and with no Japanese font at all
# (Wine's fonts are the system's, through fontconfig):
# no label, check box or button cut, every text in glyphs its font has.
# Usage: wine_setup_fit.test.sh BUILD_DIR SOURCE_DIR
set -euo pipefail
source=$2
windows_build=$(cd "$source" && pwd)/build-windows
. "$source/tests/xvfb.sh"
. "$source/tests/wine.sh"
xvfb_require flock
wine_setup
program=$windows_build/x64/tests/setup-fit-test.exe
[ -f "$program" ] || { echo "FAIL: no $program (make windows builds it)"; exit 1; }
font=/usr/share/fonts/opentype/ipafont-gothic/ipagp.ttf
[ -f "$font" ] || { echo "FAIL: no $font (tools/packages.txt installs fonts-ipafont-gothic)"; exit 1; }
work=$(mktemp -d)
cleanup() {
    wineserver -k 2>/dev/null || true
    xvfb_stop
    rm -rf "$work"
}
trap cleanup EXIT
# For the case without a Japanese font, fontconfig as the system has it but every font with kana
# rejected.
{
    echo '<?xml version="1.0"?>'
    echo '<fontconfig><include>/etc/fonts/fonts.conf</include><selectfont><rejectfont>'
    fc-list ':charset=30a4' file | sed -e 's/: *$//' -e 's#.*#<glob>&</glob>#'
    echo '</rejectfont></selectfont></fontconfig>'
} >"$work/no-japanese.conf"
xvfb_start_or_fail 1024 768
failures=0

# measure NAME [FONTCONFIG_FILE]: the dialog in a prefix of its own (made once), with the system's
# fonts and the IPA P Gothic font as the template's font, or with the fonts FONTCONFIG_FILE lets
# through.
measure() {
    export WINEPREFIX=$windows_build/wine-fit-$1-prefix
    if [ -n "${2:-}" ]; then export FONTCONFIG_FILE=$2; else unset FONTCONFIG_FILE; fi
    exec 8>"$WINEPREFIX.lock"
    flock 8
    wine_prefix
    # A Wine server left from the last run knows an X server that has gone.
    wineserver -k 2>/dev/null || true
    wineserver -w 2>/dev/null || true
    if [ -z "${2:-}" ]; then
        wine reg add 'HKLM\Software\Microsoft\Windows NT\CurrentVersion\FontSubstitutes' \
            /v 'ＭＳ Ｐゴシック' /d 'IPAPGothic' /f >/dev/null 2>&1
    fi
    echo "--- $1"
    wine "$program" </dev/null 2>/dev/null || { echo "FAIL: $1"; failures=$((failures + 1)); }
    wineserver -k 2>/dev/null || true
    wineserver -w 2>/dev/null || true
    exec 8>&-
}
measure ipa
measure none "$work/no-japanese.conf"
[ "$failures" = 0 ] || { echo "$failures case(s) failed"; exit 1; }
echo "every text of the dialog fits its place"
