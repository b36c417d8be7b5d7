#!/usr/bin/env bash
# Makes the Windows installer (NSIS) and the zip of the same files from the gathered files of a
# `make windows` build: BUILD/VuntScreenSaver-setup.exe and BUILD/VuntScreenSaver.zip.
# Usage: make-installer.sh BUILD VERSION
set -euo pipefail
build=$(cd "$1" && pwd)
version=$2
here=$(cd "$(dirname "$0")" && pwd)
files=()
shopt -s nullglob
for f in "$build"/VuntScreenSaver.scr "$build"/*.spi "$build"/vunt-plugin-host*.exe "$build"/*.dll; do
    files+=("$(basename "$f")")
done
# makensis reads the files from a folder of exactly these, so nothing else of the build slips in.
stage=$(mktemp -d)
trap 'rm -rf "$stage"' EXIT
for f in "${files[@]}"; do cp -p "$build/$f" "$stage/"; done
# The licence texts gathered beside them.
cp -p "$build/LICENSE.txt" "$stage/"
cp -rp "$build/licences" "$stage/"
files+=(LICENSE.txt licences)
# The script is UTF-8 (its Japanese texts).
makensis -V2 -INPUTCHARSET UTF8 -DBUILD="$stage" -DOUTFILE="$build/VuntScreenSaver-setup.exe" -DVERSION="$version" \
    "$here/VuntScreenSaver.nsi" >"$build/makensis.log" || { cat "$build/makensis.log" >&2; exit 1; }
# A text missing in one language would show NSIS's stand-in on that language's pages.
if grep -i 'language table' "$build/makensis.log" >&2; then exit 1; fi
rm -f "$build/VuntScreenSaver.zip"
(cd "$stage" && zip -q -X -r "$build/VuntScreenSaver.zip" "${files[@]}")
