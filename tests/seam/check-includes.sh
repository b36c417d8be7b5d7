#!/usr/bin/env bash
# Fails when a source under SRC includes a folder its layer may not use, or a core source names a
# platform header that the compiler cannot stop (POSIX ones). Usage: check-includes.sh SRC
set -u
src=$1

# Each folder of src/ and the folders it may include besides itself: the layers it builds on in
# cmake/layers.txt (the table CMake links by) and, in turn, what those build on; layers include
# only downward. The backends sit above the whole core and may include any of it.
layers=$(dirname "$0")/../../cmake/layers.txt
declare -A allowed=()
core=""
while read -r layer below; do
  [[ -z "$layer" || "$layer" == \#* ]] && continue
  reach=""
  for lower in $below; do
    if [ -z "${allowed[$lower]+set}" ]; then
      echo "$layers: $layer builds on $lower, which is no layer above it"; exit 1
    fi
    reach+=" $lower ${allowed[$lower]}"
  done
  allowed[$layer]=$(tr ' ' '\n' <<<"$reach" | awk 'NF && !seen[$0]++' | tr '\n' ' ')
  core+="${core:+ }$layer"
done <"$layers"
allowed[backends]=$core

failed=0
for folder in "$src"/*/; do
  layer=$(basename "$folder")
  if [ -z "${allowed[$layer]+set}" ]; then
    echo "$layer/ is in no layer of the include table"; failed=1; continue
  fi
  while IFS=: read -r file line text; do
    target=$(sed -E 's/^\s*#\s*include\s*"([^/"]+)\/.*/\1/' <<<"$text")
    [ "$target" = "$layer" ] && continue
    [ -z "${allowed[$target]+set}" ] && continue # not a folder of src/ (include/vunt/...)
    if [[ " ${allowed[$layer]} " != *" $target "* ]]; then
      echo "${file#"$src"/}:$line: $layer may not include $target ($text)"; failed=1
    fi
  done < <(grep -rnE '^\s*#\s*include\s*"[^/"]+/' "$folder")
done

# The backends among themselves: the folders each may include besides its own. Windows and Linux
# services never meet; the headless backend reaches its system through headless/System.h alone,
# and the Win32 backend implements the headless backend's PNG files (headless/Png.h).
declare -A backend_allowed=(
  [posix]=""
  [win32]="headless"
  [headless]="posix win32"
  [sdl]="posix gtk"
  [gtk]=""
)
for folder in "$src"/backends/*/; do
  [ -d "$folder" ] || continue
  backend=$(basename "$folder")
  if [ -z "${backend_allowed[$backend]+set}" ]; then
    echo "backends/$backend/ is in no row of the backend table"; failed=1; continue
  fi
  while IFS=: read -r file line text; do
    target=$(sed -E 's/^\s*#\s*include\s*"backends\/([^/"]+)\/.*/\1/' <<<"$text")
    [ "$target" = "$backend" ] && continue
    if [[ " ${backend_allowed[$backend]} " != *" $target "* ]]; then
      echo "${file#"$src"/}:$line: backends/$backend may not include backends/$target ($text)"
      failed=1
    elif [ "$backend" = headless ] && [ "$(basename "$file")" != System.h ]; then
      echo "${file#"$src"/}:$line: the headless backend reaches $target only through System.h"
      failed=1
    elif [ "$backend" = win32 ] && [[ "$text" != *'"backends/headless/Png.h"'* ]]; then
      echo "${file#"$src"/}:$line: the Win32 backend takes only Png.h of the headless one ($text)"
      failed=1
    fi
  done < <(grep -rnE '^\s*#\s*include\s*"backends/[^/"]+/' "$folder")
done

for layer in $core; do
  [ -d "$src/$layer" ] || continue
  hits=$(grep -rnE '^\s*#\s*include\s*[<"](SDL|X11/|gtk/|gdk/|glib|unistd\.h|pthread\.h|dlfcn\.h|dirent\.h|fcntl\.h|sys/|signal\.h|poll\.h|termios\.h|windows\.h|win[a-z0-9]*\.h|mmsystem\.h|objbase\.h|shlobj\.h|shellapi\.h|io\.h|direct\.h)' "$src/$layer")
  if [ -n "$hits" ]; then
    echo "core sources include platform headers:"; echo "$hits"; failed=1
  fi
done

# Nothing below the shell shows a box: the shell's ShowMessageBox is the desktop box's one caller.
hits=$(grep -rn 'DesktopMessageBox(' $(for l in $core; do [ -d "$src/$l" ] && echo "$src/$l"; done) |
  grep -v -e "^$src/platform/" -e "^$src/shell/MessageBox.cpp:")
if [ -n "$hits" ]; then
  echo "desktop message boxes outside the shell's ShowMessageBox:"; echo "$hits"; failed=1
fi

[ "$failed" = 0 ] && echo "includes: every layer includes only downward"
exit "$failed"
