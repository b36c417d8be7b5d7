#!/usr/bin/env bash
# Gathers the shippable Windows files of a `make windows` build (the .scr, plug-ins, helper
# programs, any DLL they need) from BUILD/x64 and BUILD/x86 into BUILD/. Usage: gather-windows.sh BUILD
set -euo pipefail
build=$1
declare -A from=()
for width in x64 x86; do
  [ -d "$build/$width" ] || continue
  while IFS= read -r -d '' file; do
    name=$(basename "$file")
    if [ -n "${from[$name]+set}" ]; then
      echo "gather-windows: $name is built by both $width and ${from[$name]}" >&2
      exit 1
    fi
    from[$name]=$width
    cp -p "$file" "$build/$name"
  done < <(find "$build/$width" -maxdepth 1 -type f \
             \( -name '*.scr' -o -name '*.spi' -o -name '*.exe' -o -name '*.dll' \) -print0)
done
[ -f "$build/VuntScreenSaver.scr" ] || { echo "gather-windows: no VuntScreenSaver.scr" >&2; exit 1; }
