#!/usr/bin/env bash
# Gathers the shippable Windows files of a `make windows` build into BUILD/: from BUILD/x64 the
# saver (VuntScreenSaver.scr), its picture plug-ins (*.spi) and plug-in helpers
# (vunt-plugin-host64.exe), from BUILD/x86 the 32-bit helper (vunt-plugin-host32.exe); the 32-bit
# plug-ins stay where that build makes them, BUILD/x86/. Test programs are not gathered.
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
