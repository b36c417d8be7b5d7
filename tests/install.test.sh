#!/usr/bin/env bash
# The installed saver as each route meets it: `cmake --install` into a staging folder and into a
# prefix of its own lays out the saver, its plug-in and every host's files (the xsecurelock module
# finds the saver by a path and by its bare name, the hack link, the xscreensaver entry whose
# options the saver takes, the resources naming it, the MATE entry); the manual page names every
# option; the installed saver keeps its settings in the user's configuration folder. (The Debian
# package and its layout: debian_package.test.sh.)
set -euo pipefail
build=$1
source=$2
[ -x "$build/vunt-screensaver" ] || { echo "no binary at $build/vunt-screensaver"; exit 77; }
for tool in gzip python3; do
  command -v "$tool" >/dev/null || { echo "FAIL: $tool is not installed"; exit 1; }
done
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*"; exit 1; }
export XDG_RUNTIME_DIR="$work/run"
mkdir -p "$XDG_RUNTIME_DIR"

DESTDIR="$work/stage" cmake --install "$build" --prefix /usr >"$work/install.log"
root="$work/stage/usr"
libdir=$(find "$root" -name vunt-pictures.spi -printf '%h\n')
[ -n "$libdir" ] || fail "no plug-in installed"
[ "$libdir" = "$root/libexec/vunt-screensaver" ] || fail "the program is in $libdir"
for f in bin/vunt-screensaver share/man/man6/vunt-screensaver.6.gz \
  share/doc/vunt-screensaver/copyright share/doc/vunt-screensaver/changelog.gz \
  share/xscreensaver/config/vunt-screensaver.xml \
  share/applications/screensavers/vunt-screensaver.desktop \
  share/applications/vunt-screensaver-setup.desktop libexec/xsecurelock/saver_vunt-screensaver \
  libexec/xscreensaver/vunt-screensaver ../etc/X11/Xresources/vunt-screensaver; do
  [ -e "$root/$f" ] || fail "missing $f"
done
for link in bin/vunt-screensaver libexec/xscreensaver/vunt-screensaver; do
  [ -L "$root/$link" ] || fail "$link is not a link"
  [ "$(readlink -f "$root/$link")" = "$libdir/vunt-screensaver" ] ||
    fail "$link does not lead to the executable beside the plug-in"
  case "$(readlink "$root/$link")" in /*) fail "$link is an absolute link" ;; esac
done
gzip -t "$root/share/man/man6/vunt-screensaver.6.gz" || fail "the manual page is not gzipped"

# The xsecurelock module: the install's real path is written into it (not the staging folder),
# and by a path it runs the saver of its own tree. A window id that is none proves the saver ran.
module="$root/libexec/xsecurelock/saver_vunt-screensaver"
[ -x "$module" ] || fail "the xsecurelock module cannot run"
grep -q "^saver='/usr/bin/vunt-screensaver'$" "$module" || fail "the module lacks the installed path"
grep -q "$work" "$module" && fail "the module names the staging folder"
code=0
XSCREENSAVER_WINDOW=garbage HOME="$work/home" "$module" 2>"$work/module.err" || code=$?
[ "$code" = 2 ] && grep -q "XSCREENSAVER_WINDOW=garbage is not a window id" "$work/module.err" ||
  fail "the module by its staged path did not run the staged saver ($code: $(cat "$work/module.err"))"

# Installed into a prefix of its own, the module started by its bare name from its folder (as
# xsecurelock starts it) runs the saver of that install.
cmake --install "$build" --prefix "$work/inst" >>"$work/install.log"
code=0
(cd "$work/inst/libexec/xsecurelock" &&
  XSCREENSAVER_WINDOW=garbage HOME="$work/home" sh saver_vunt-screensaver) 2>"$work/bare.err" ||
  code=$?
[ "$code" = 2 ] && grep -q "is not a window id" "$work/bare.err" ||
  fail "the module by its bare name did not run the saver ($code: $(cat "$work/bare.err"))"
[ -e "$work/inst/etc/X11/Xresources/vunt-screensaver" ] || fail "a prefix install puts its resources outside the prefix"

# The xscreensaver entry: well formed, named as the resources name it, and every option it can
# give is one the saver takes for a run (a headless run of one frame each, none refused).
xml="$root/share/xscreensaver/config/vunt-screensaver.xml"
python3 - "$xml" "$root/../etc/X11/Xresources/vunt-screensaver" "$source/docs/opening.png" \
  >"$work/xml-args" <<'PY' ||
import re, sys, xml.etree.ElementTree as ET
tree = ET.parse(sys.argv[1]).getroot()
label = tree.get("_label")
resources = open(sys.argv[2]).read()
if f"*hacks.vunt-screensaver.name: {label}\n" not in resources:
    sys.exit(f"the resources do not name the entry '{label}'")
command = tree.find("command").get("arg").split()
assert command[0] == "--root", command
print(" ".join(command[1:]))  # the defaults every run of the panel starts from
values = {"number": lambda e: e.get("default")}
for e in tree.iter():
    for attr in ("arg", "arg-set", "arg-unset"):
        arg = e.get(attr)
        if arg is None or e.tag == "command":
            continue
        if e.tag == "number":
            arg = arg.replace("%", e.get("high"))
        elif e.tag == "file":
            arg = arg.replace("%", "default" if "model" in arg else sys.argv[3])
        print(arg)
PY
  fail "the xscreensaver entry: $(cat "$work/xml-args")"
[ "$(wc -l <"$work/xml-args")" -ge 9 ] || fail "the xscreensaver entry offers too few options"
while read -r args; do
  # shellcheck disable=SC2086
  "$build/vunt-screensaver" --headless --home "$work/xml" --frames 1 $args >/dev/null \
    2>"$work/xml.err" || fail "the saver refuses the entry's '$args' ($(cat "$work/xml.err"))"
  [ ! -s "$work/xml.err" ] || fail "'$args': $(cat "$work/xml.err")"
done <"$work/xml-args"

# The MATE entry runs the command its hack folder holds, in the host's window.
desktop="$root/share/applications/screensavers/vunt-screensaver.desktop"
grep -qx 'Exec=vunt-screensaver -root' "$desktop" || fail "the MATE entry's command"
grep -qx 'Categories=Screensaver;' "$desktop" || fail "the MATE entry's category"

# The manual page names every option of --help, the exit codes, files and environment.
man=$(gzip -dc "$root/share/man/man6/vunt-screensaver.6.gz" | sed 's/\\-/-/g; s/\\f[BIRP]//g')
for option in $("$build/vunt-screensaver" --help | grep -oE '(^|[ [|(])--?[a-z][a-z0-9-]*' |
  sed 's/^[ [|(]//' | sort -u); do
  grep -qF -- "$option" <<<"$man" || fail "the manual page lacks $option"
done
for section in "EXIT STATUS" "FILES" "ENVIRONMENT" "HOSTED RUNS"; do
  grep -q "^.SH $section" <<<"$man" || fail "the manual page lacks the section $section"
done
for word in XSCREENSAVER_WINDOW XSECURELOCK_SAVER_SOUND XDG_CONFIG_HOME VUNT_TRACE; do
  grep -q "$word" <<<"$man" || fail "the manual page lacks $word"
done

# An unknown option is an error with the usage, exit code 2; a Windows-style switch is not.
code=0
"$root/bin/vunt-screensaver" --frobnicate >/dev/null 2>"$work/unknown.err" || code=$?
[ "$code" = 2 ] || fail "an unknown option ends with $code, not 2"
head -1 "$work/unknown.err" | grep -qx "vunt-screensaver: unknown option '--frobnicate' (see --help)" &&
  grep -q '^Usage: vunt-screensaver' "$work/unknown.err" || fail "an unknown option's message"
code=0
XDG_CONFIG_HOME="$work/config" DISPLAY='' "$root/bin/vunt-screensaver" /p 1234 || code=$?
[ "$code" = 0 ] || fail "/p 1234 ends with $code"

# --version is the project's version.
version=$(sed -nE 's/^project\(vunt_screensaver VERSION ([0-9.]+).*/\1/p' "$source/CMakeLists.txt")
[ "$("$build/vunt-screensaver" --version)" = "vunt-screensaver $version" ] || fail "--version"

# The installed copy, run through its link, writes its files to $XDG_CONFIG_HOME only.
XDG_CONFIG_HOME="$work/config" "$root/bin/vunt-screensaver" --headless --frames 3 >/dev/null
[ -s "$work/config/vunt-screensaver/VuntScreenSaver.ini" ] || fail "no settings in \$XDG_CONFIG_HOME"
[ ! -e "$libdir/VuntScreenSaver.ini" ] || fail "settings written beside the installed binary"

# Everything `make run` installs is also installed by `make test`.
while read -r p; do
  grep -qx "$p" "$source/tools/packages.txt" || fail "$p is in packages-saver.txt only"
done < <(grep -v '^\s*#' "$source/tools/packages-saver.txt" | sed '/^\s*$/d')

echo "ok"
