#!/usr/bin/env bash
# The Debian package from debian/: built twice by dpkg-buildpackage -us -uc -b in copies of the
# sources at two different paths (through `make package` and through tools/build-package.sh) with
# no apt reachable and no SOURCE_DATE_EPOCH set, the two .deb files (and their debug symbols) are
# the same bytes and name no build path; the package holds the files `cmake --install` stages,
# its program in /usr/libexec/vunt-screensaver/, depends on the libraries its plug-in links, has
# the project's version and the one maintainer of CMakeLists.txt, debian/control and
# debian/changelog, and passes lintian -EvIL +pedantic without an error, warning or pedantic tag.
set -euo pipefail
build=$1
source=$2
[ -x "$build/vunt-screensaver" ] || { echo "no binary at $build/vunt-screensaver"; exit 77; }
for tool in dpkg-buildpackage dh dpkg-parsechangelog lintian dpkg-deb; do
  command -v "$tool" >/dev/null || { echo "FAIL: $tool is not installed"; exit 1; }
done
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*"; exit 1; }

# The one maintainer and version.
maintainer=$(sed -nE 's/^set\(VUNT_MAINTAINER "([^"]+)"$/\1/p' "$source/CMakeLists.txt")
[ -n "$maintainer" ] || fail "CMakeLists.txt states no VUNT_MAINTAINER"
grep -qE '^[^<]+ <[^@ ]+@[^@ ]+\.[a-z]+>$' <<<"$maintainer" || fail "the maintainer '$maintainer'"
control=$(sed -n 's/^Maintainer: //p' "$source/debian/control")
[ "$control" = "$maintainer" ] || fail "debian/control's maintainer '$control' is not '$maintainer'"
changelog=$(dpkg-parsechangelog -l "$source/debian/changelog" -SMaintainer)
[ "$changelog" = "$maintainer" ] || fail "debian/changelog's maintainer '$changelog' is not '$maintainer'"
version=$(sed -nE 's/^project\(vunt_screensaver VERSION ([0-9.]+).*/\1/p' "$source/CMakeLists.txt")
[ "$(dpkg-parsechangelog -l "$source/debian/changelog" -SVersion)" = "$version" ] ||
  fail "debian/changelog's version is not the project's $version"

# apt and apt-get that fail the build when anything runs them.
mkdir -p "$work/no-apt"
for name in apt apt-get; do
  printf '#!/bin/sh\necho "%s ran: $*" >>"%s"\nexit 1\n' "$name" "$work/apt-ran" >"$work/no-apt/$name"
  chmod +x "$work/no-apt/$name"
done
quiet() { env -u SOURCE_DATE_EPOCH PATH="$work/no-apt:$PATH" nice -n 19 "$@"; }
# (No space in either path: dpkg-buildflags maps no build path that holds one out of the debug
# information.)
quiet make -s -C "$source" package PACKAGE_BUILD="$work/a" JOBS=4 >"$work/a.log" 2>&1 ||
  { cat "$work/a.log"; fail "make package"; }
(cd "$source" && quiet tools/build-package.sh "$work/another/longer-path" 4) >"$work/b.log" 2>&1 ||
  { cat "$work/b.log"; fail "tools/build-package.sh"; }
[ ! -e "$work/apt-ran" ] || fail "the package build ran apt: $(cat "$work/apt-ran")"
grep -q '^dpkg-buildpackage: info: binary-only upload' "$work/a/build-package.log" ||
  fail "make package did not build a binary package with dpkg-buildpackage"
deb="$work/a/vunt-screensaver_${version}_$(dpkg --print-architecture).deb"
[ -f "$deb" ] || fail "no package of version $version: $(ls "$work/a")"
for f in "$deb" "$work/a/vunt-screensaver-dbgsym_${version}_"*.deb; do
  cmp "$f" "$work/another/longer-path/${f##*/}" || fail "${f##*/} differs between the two builds"
done

[ "$(dpkg-deb -f "$deb" Maintainer)" = "$maintainer" ] || fail "the package's maintainer"
# The libraries the plug-in links follow into the package's dependencies (dpkg-shlibdeps).
depends=$(dpkg-deb -f "$deb" Depends)
for lib in libheif1 librsvg2-2 libcairo2 libsodium23; do
  grep -q "\b$lib\b" <<<"$depends" || fail "the package does not depend on $lib: $depends"
done

# The same files, links and link targets as the staged install; the program in libexec; no path
# of either build in any file.
dpkg-deb -x "$deb" "$work/deb"
DESTDIR="$work/stage" cmake --install "$build" --prefix /usr >"$work/install.log"
listing() { (cd "$1" && find . ! -type d -printf '%y %p %l\n' | sed 's/^f /- /' | sort); }
diff <(listing "$work/stage") <(listing "$work/deb") || fail "the package's files differ from the install's"
[ -x "$work/deb/usr/libexec/vunt-screensaver/vunt-screensaver" ] ||
  fail "the package's program is not in /usr/libexec/vunt-screensaver"
grep -rlF "$work" "$work/deb" && fail "the package names its build folder"
gzip -dc "$work/deb/usr/share/doc/vunt-screensaver/changelog.gz" | cmp - "$source/debian/changelog" ||
  fail "the package's changelog is not debian/changelog"
cmp "$work/deb/usr/share/doc/vunt-screensaver/copyright" "$source/data/copyright" ||
  fail "the package's copyright is not data/copyright"

lintian -EvIL +pedantic --fail-on error,warning,pedantic "$deb" >"$work/lintian.out" 2>&1 ||
  { cat "$work/lintian.out"; fail "lintian"; }
grep -E '^[EWP]: ' "$work/lintian.out" && fail "lintian complains"
echo "ok"
