#!/usr/bin/env bash
# Gathers the shippable Windows files of a `make windows` build into BUILD/: from BUILD/x64 the
# saver (VuntScreenSaver.scr), its picture plug-ins (*.spi) and plug-in helpers
# (vunt-plugin-host64.exe), from BUILD/x86 the 32-bit helper (vunt-plugin-host32.exe); the 32-bit
# plug-ins stay where that build makes them, BUILD/x86/. Test programs are not gathered. The
# licence texts go with them, with Windows line ends: our LICENSE as BUILD/LICENSE.txt, and in
# BUILD/licences/ the notes on the libraries of others (THIRD-PARTY.txt), the LGPL of libgcrypt
# and libgpg-error and the copyright notices of those and of the mingw-w64 run-time.
# Usage: gather-windows.sh BUILD
set -euo pipefail
build=$1
gather() { # FOLDER PATTERN...
    local folder=$1 pattern file
    shift
    [ -d "$folder" ] || return 0
    for pattern in "$@"; do
        for file in "$folder"/$pattern; do
            [ -f "$file" ] && cp -p "$file" "$build/"
        done
    done
}
shopt -s nullglob
gather "$build/x64" VuntScreenSaver.scr '*.spi' 'vunt-plugin-host[0-9][0-9].exe' '*.dll'
gather "$build/x86" 'vunt-plugin-host[0-9][0-9].exe' '*.dll'
[ -f "$build/VuntScreenSaver.scr" ] || { echo "gather-windows: no VuntScreenSaver.scr" >&2; exit 1; }

here=$(cd "$(dirname "$0")" && pwd)
text() { # FROM TO: a text file with CR LF line ends
    [ -f "$1" ] || { echo "gather-windows: no $1" >&2; exit 1; }
    sed 's/\r*$/\r/' "$1" >"$2"
}
mkdir -p "$build/licences"
text "$here/../LICENSE" "$build/LICENSE.txt"
text "$here/windows/THIRD-PARTY.txt" "$build/licences/THIRD-PARTY.txt"
text /usr/share/common-licenses/LGPL-2.1 "$build/licences/LGPL-2.1.txt"
text /usr/share/doc/libgcrypt-mingw-w64-dev/copyright "$build/licences/libgcrypt.txt"
text /usr/share/doc/libgpg-error-mingw-w64-dev/copyright "$build/licences/libgpg-error.txt"
text /usr/share/doc/mingw-w64-x86-64-dev/copyright "$build/licences/mingw-w64.txt"
