#!/usr/bin/env bash
# Fails when a core source names a platform header that the compiler cannot stop (POSIX ones).
set -u
src=$1
hits=$(grep -rnE '^\s*#\s*include\s*[<"](SDL|X11/|gtk/|gdk/|glib|unistd\.h|pthread\.h|dlfcn\.h|dirent\.h|fcntl\.h|sys/|signal\.h|poll\.h|termios\.h)' \
  "$src"/shell "$src"/settings "$src"/display "$src"/pictures "$src"/effects "$src"/sound "$src"/resources 2>/dev/null)
if [ -n "$hits" ]; then
  echo "Core sources include platform headers:"; echo "$hits"; exit 1
fi
echo "core includes: clean"
