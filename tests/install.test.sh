#!/usr/bin/env bash
# `cmake --install` into a staging folder lays out the saver, its plug-in and the hosts' files,
# and the installed saver keeps its settings in the user's configuration folder.
set -euo pipefail
build=$1
source=$2
[ -x "$build/vunt-screensaver" ] || { echo "no binary at $build/vunt-screensaver"; exit 77; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*"; exit 1; }

DESTDIR="$work/stage" cmake --install "$build" --prefix /usr >"$work/install.log"
root="$work/stage/usr"
libdir=$(find "$root" -name vunt-pictures.spi -printf '%h\n')
[ -n "$libdir" ] || fail "no plug-in installed"
for f in bin/vunt-screensaver share/man/man6/vunt-screensaver.6 \
  share/xscreensaver/config/vunt-screensaver.xml \
  share/applications/screensavers/vunt-screensaver.desktop \
  share/applications/vunt-screensaver-setup.desktop libexec/xsecurelock/saver_vunt-screensaver; do
  [ -e "$root/$f" ] || fail "missing $f"
done
[ -L "$root/bin/vunt-screensaver" ] || fail "bin/vunt-screensaver is not a link"
[ "$(readlink -f "$root/bin/vunt-screensaver")" = "$libdir/vunt-screensaver" ] ||
  fail "bin/vunt-screensaver does not lead to the executable beside the plug-in"
[ -x "$root/libexec/xsecurelock/saver_vunt-screensaver" ] || fail "the xsecurelock module cannot run"
grep -q '<command arg="-root"/>' "$root/share/xscreensaver/config/vunt-screensaver.xml" ||
  fail "the xscreensaver entry lacks -root"

# The installed copy, run through its link, writes its files to $XDG_CONFIG_HOME only.
mkdir -p "$work/run"
XDG_RUNTIME_DIR="$work/run" XDG_CONFIG_HOME="$work/config" \
  "$root/bin/vunt-screensaver" --headless --frames 3 >/dev/null
[ -s "$work/config/vunt-screensaver/VuntScreenSaver.ini" ] || fail "no settings in \$XDG_CONFIG_HOME"
[ ! -e "$libdir/VuntScreenSaver.ini" ] || fail "settings written beside the installed binary"

# Everything `make run` installs is also installed by `make test`.
while read -r p; do
  grep -qx "$p" "$source/tools/packages.txt" || fail "$p is in packages-saver.txt only"
done < <(grep -v '^\s*#' "$source/tools/packages-saver.txt" | sed '/^\s*$/d')
echo "ok"
