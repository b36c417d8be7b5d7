#!/usr/bin/env bash
# Builds the Debian package with dpkg-buildpackage in a copy of the sources under OUT/, so its
# build folder and staging stay out of the tree, and leaves the .deb in OUT/. The build itself
# installs nothing: the packages it needs are debian/control's Build-Depends.
# Usage: tools/build-package.sh OUT JOBS
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
mkdir -p "$1"
out=$(cd "$1" && pwd)
jobs=$2
version=$(dpkg-parsechangelog -l "$here/debian/changelog" -SVersion)
copy="$out/vunt-screensaver-$version"
log="$out/build-package.log"
rm -rf "$copy"
mkdir -p "$copy"
# The sources as git sees them (tracked and new files, none it ignores), or without git the tree
# without its build folders.
if git -C "$here" rev-parse --git-dir >/dev/null 2>&1; then
  (cd "$here" && git ls-files -z --cached --others --exclude-standard |
    while IFS= read -r -d '' f; do [ -e "$f" ] || [ -L "$f" ] && printf '%s\0' "$f"; done |
    tar --null -T - -cf -) | tar -xf - -C "$copy"
else
  tar -C "$here" --exclude=./.git --exclude='./build*' --exclude='./obj-*' -cf - . |
    tar -xf - -C "$copy"
fi
echo "Building the Debian package in $copy..."
if ! (cd "$copy" && DEB_BUILD_OPTIONS="parallel=$jobs ${DEB_BUILD_OPTIONS:-}" \
  dpkg-buildpackage -us -uc -b) >"$log" 2>&1; then
  tail -40 "$log"
  echo "The package build failed; the full log is in $log." >&2
  exit 1
fi
rm -rf "$copy"
ls "$out"/vunt-screensaver_"$version"_*.deb
