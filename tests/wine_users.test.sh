#!/usr/bin/env bash
# The Windows build under Wine as its users meet it: an unprivileged user's --set, start and failed
# write (its own prefix, made under the build folder), and names the ANSI code page cannot spell
# under code page 1252 and 932: a program folder "My Saver 保存 フォルダ" beside the executable,
# a picture folder and a picture with Japanese names given on the command line and shown by the
# slideshow, --set storing such a path by its short name or in Shift-JIS, and a refusal that says
# why. Run as root, every case runs as root and again as an unprivileged user.
# Usage: wine_users.test.sh BUILD_DIR SOURCE_DIR (the Windows programs come from
# SOURCE_DIR/build-windows, or VUNT_WINDOWS_BUILD).
set -u
build=$(cd "$1" && pwd)
source_dir=$(cd "$2" && pwd)
windows_build=${VUNT_WINDOWS_BUILD:-$source_dir/build-windows}
. "$source_dir/tests/wine.sh"
wine_skip_under_sanitizers "$build"
user=vuntwine
# Where the run keeps its prefix and its files: a folder of its own for the unprivileged run.
base=${VUNT_WINE_USER_FOLDER:-$windows_build}

# A prefix of its own, with its lock: Wine refuses a prefix that another user owns, and the saver
# in the shared prefix of the tests beside this one would hold the single-instance mutex.
export WINEPREFIX=$base/wine-prefix-users
wine_prefix_lock=$WINEPREFIX.lock
wine_setup

work=$(mktemp -d "$base/users-test.XXXXXX")
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
check() { # WHAT COMMAND...
    local what=$1
    shift
    "$@" || fail "$what"
}

# Code page 932 through a Japanese locale: Wine takes its code pages from the Unix locale, built
# here from the locales package's sources when the system has none.
mkdir -p "$work/locale"
localedef -i ja_JP -f UTF-8 "$work/locale/ja_JP.UTF-8" >/dev/null 2>&1 ||
    { echo "FAIL: localedef cannot make ja_JP.UTF-8 (the locales package)"; exit 1; }
ja() { LOCPATH=$work/locale LANG=ja_JP.UTF-8 LC_ALL=ja_JP.UTF-8 "$@"; }
western() { LANG=C.UTF-8 LC_ALL=C.UTF-8 "$@"; }

# A 16 x 12 BMP at PATH.
bmp() {
    python3 - "$1" <<'PY'
import struct, sys
w, h = 16, 12
row = (w * 3 + 3) // 4 * 4
bits = b''.join(b'\x10\x80\xf0' * w + b'\x00' * (row - w * 3) for _ in range(h))
open(sys.argv[1], 'wb').write(b'BM' + struct.pack('<IHHI', 54 + len(bits), 0, 0, 54) +
    struct.pack('<IiiHHIIiiII', 40, w, h, 1, 24, 0, len(bits), 0, 0, 0, 0) + bits)
PY
}
# The trace's spelling of TEXT in code page 932: bytes above 0x7F and '\' escaped.
sjis_traced() {
    python3 -c 'import sys; print("".join(chr(b) if b < 0x80 and b != 0x5c else "\\x%02X" % b
        for b in sys.argv[1].encode("cp932")))' "$1"
}

echo "--- $(id -un): --set, a start, a write that cannot be completed"
home=$work/home
mkdir "$home"
code=0
wine_run "$SCR" --home "$(win_path "$home")" --set PassTime=5 >"$work/out" 2>&1 || code=$?
check "--set ends with 0 (got $code: $(tr -d '\r' <"$work/out"))" test "$code" = 0
check "--set writes the settings file" test -f "$home/VuntScreenSaver.ini"
mode=$(stat -c %a "$home/VuntScreenSaver.ini" 2>/dev/null)
check "the settings file can be read and written by its user (mode $mode)" \
    test -r "$home/VuntScreenSaver.ini" -a -w "$home/VuntScreenSaver.ini"
wine_run "$SCR" --home "$(win_path "$home")" --list-settings >"$work/list" 2>&1
check "--list-settings reads back PassTime=5" grep -q '^PassTime=5' "$work/list"
code=0
wine_run "$SCR" --headless --home "$(win_path "$home")" --frames 30 \
    --trace "$(win_path "$work/trace.txt")" >"$work/out" 2>&1 || code=$?
check "the start ends with 0 (got $code)" test "$code" = 0
check "the start has a trace" test -s "$work/trace.txt"
check "the start after --set asks for no settings" bash -c "! grep -q PleaseSetteingFirst '$work/trace.txt'"
check "no temporary is left" bash -c "! ls '$home' | grep -q '\.new-'"
# A folder where the settings file should be: the move fails; the temporary must go with it.
mkdir -p "$work/blocked/VuntScreenSaver.ini"
code=0
wine_run "$SCR" --home "$(win_path "$work/blocked")" --set PassTime=5 >"$work/out" 2>&1 || code=$?
check "--set over a folder fails (got $code)" test "$code" != 0
check "the failed write says it cannot write" grep -q 'cannot write' "$work/out"
check "the failed write leaves no temporary" bash -c "! ls '$work/blocked' | grep -q '\.new-'"

for page in 1252 932; do
    if [ "$page" = 932 ]; then locale=ja; else locale=western; fi
    echo "--- $(id -un), code page $page: names in Japanese"
    case=$work/cp$page
    own="$case/My Saver 保存 フォルダ"
    mkdir -p "$own" "$case/写真"
    # A portable copy is the saver with the DLLs it needs beside it.
    cp "$SCR" "$windows_build"/*.dll "$own/"
    bmp "$case/写真/写真_富士山.bmp"
    code=0
    $locale wine_run "$own/VuntScreenSaver.scr" --set PassTime=7 >"$work/out" 2>&1 || code=$?
    check "cp$page: --set in the Japanese program folder ends with 0 (got $code)" test "$code" = 0
    check "cp$page: the program folder is the executable's" test -f "$own/VuntScreenSaver.ini"
    appdata=$(find "$WINEPREFIX/drive_c/users" -maxdepth 4 -name VuntScreenSaver -path '*Roaming*')
    check "cp$page: nothing in %APPDATA% ($appdata)" test -z "$appdata"

    python3 "$source_dir/tools/settings_with.py" "$own/VuntScreenSaver.ini" 8=1 42=1 43=300
    code=0
    $locale wine_run "$own/VuntScreenSaver.scr" --headless --picture-folder "$(win_path "$case/写真")" \
        --frames 1200 --seed 12 --trace "$(win_path "$case/trace.txt")" >"$work/out" 2>&1 || code=$?
    check "cp$page: the slideshow run ends with 0 (got $code: $(tr -d '\r' <"$work/out"))" \
        test "$code" = 0
    loaded=$(grep -o 'change=load:[^ ]*' "$case/trace.txt" 2>/dev/null | sort -u)
    check "cp$page: the slideshow shows the Japanese picture (loaded: $loaded)" test -n "$loaded"
    if [ "$page" = 932 ]; then
        check "cp$page: by its own name ($loaded)" \
            test "$loaded" = "change=load:$(sjis_traced 写真_富士山.bmp)"
    else
        check "cp$page: by its short name ($loaded)" grep -q '~' <<<"$loaded"
    fi

    $locale wine_run "$own/VuntScreenSaver.scr" --set "UseAutoBmpChange=$(win_path "$case/写真")" \
        >"$work/out" 2>&1
    $locale wine_run "$own/VuntScreenSaver.scr" --list-settings >"$work/list" 2>&1
    stored=$(tr -d '\r' <"$work/list" | sed -n 's/^UseAutoBmpChange=//p')
    if [ "$page" = 932 ]; then
        expected=$(printf '%s' "$(win_path "$case/写真")" | iconv -f UTF-8 -t CP932)
        check "cp$page: --set stores the folder in Shift-JIS" test "$stored" = "$expected"
    else
        check "cp$page: --set stores the folder by its short name ($stored)" \
            bash -c "grep -q '~' <<<'$stored' && ! grep -q '?' <<<'$stored'"
    fi
    code=0
    $locale wine_run "$own/VuntScreenSaver.scr" --headless --frames 2 \
        --picture-folder "$(win_path "$case/無い/フォルダ")" >"$work/out" 2>&1 || code=$?
    if [ "$page" = 932 ]; then
        check "cp$page: a missing Japanese folder is spelled, not refused as unspellable" \
            bash -c "! grep -q 'ANSI code page' '$work/out'"
    else
        check "cp$page: a missing Japanese folder is refused (got $code)" test "$code" = 1
        check "cp$page: the refusal says why ($(cat "$work/out"))" grep -q 'cannot be written in the ANSI code page (1252)' "$work/out"
    fi
done

# As root the same cases run again as an unprivileged user, in a copy of the script it can read.
if [ "$(id -u)" = 0 ]; then
    id "$user" >/dev/null 2>&1 || useradd --system --no-create-home --shell /usr/sbin/nologin "$user" ||
        { echo "FAIL: cannot make the user $user"; exit 1; }
    folder=$windows_build/wine-$user
    mkdir -p "$folder"
    chown "$user:" "$folder"
    code=0
    setpriv --reuid="$user" --regid="$user" --clear-groups \
        env HOME="$folder" VUNT_WINDOWS_BUILD="$windows_build" VUNT_WINE_USER_FOLDER="$folder" \
        bash "$0" "$build" "$source_dir" || code=$?
    check "the cases pass as $user too (got $code)" test "$code" = 0
fi

[ "$failures" = 0 ] && echo "all cases passed as $(id -un)"
[ "$failures" = 0 ]
