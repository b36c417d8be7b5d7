#!/usr/bin/env bash
# The Windows installer under Wine: VuntScreenSaver-setup.exe /S installs for the current user
# (the default) and with /AllUsers for everyone, puts the files where its uninstall entry says,
# chooses the saver as the screen saver, and its uninstaller takes everything away again; the zip
# holds the same files, the licence texts (ours and the LGPL of the libgcrypt DLLs beside the
# saver) among them. Usage: wine_installer.test.sh BUILD_DIR SOURCE_DIR
set -u
src=$2
. "$src/tests/xvfb.sh"
. "$src/tests/wine.sh"
. "$src/tests/wine_desktop.sh"
wine_desktop_setup "$src" 800 600 installer
setup=$WINDOWS_BUILD/VuntScreenSaver-setup.exe
zip=$WINDOWS_BUILD/VuntScreenSaver.zip
[ -f "$setup" ] || { echo "FAIL: no $setup (make windows builds it)"; exit 1; }
require_tools unzip
key='Software\Microsoft\Windows\CurrentVersion\Uninstall\VuntScreenSaver'

# The value $2 of the registry key $1, or nothing.
reg_value() { wine reg query "$1" /v "$2" 2>/dev/null | tr -d '\r' | awk -v n="$2" '$1 == n { $1 = ""; $2 = ""; sub(/^ +/, ""); print }'; }
# Waits (up to 30 s) until the Linux path $1 is gone (the uninstaller runs a copy of itself).
await_removed() {
    local i
    for i in $(seq 300); do
        [ -e "$1" ] || return 0
        sleep 0.1
    done
    return 1
}
shipped=$(unzip -Z1 "$zip" | grep -v '/$' | sort | tr '\n' ' ')
check "the zip holds the saver ($shipped)" grep -q 'VuntScreenSaver.scr' <<<"$shipped"
for f in LICENSE.txt libgcrypt-20.dll libgpg-error-0.dll licences/LGPL-2.1.txt \
    licences/THIRD-PARTY.txt licences/libgcrypt.txt licences/libgpg-error.txt; do
    check "  ... and $f" grep -qw "$f" <<<"$shipped"
done
check "  ... our licence is the MIT licence" grep -q '^MIT License' <(unzip -p "$zip" LICENSE.txt)

for mode in CurrentUser AllUsers; do
    echo "--- /S /$mode"
    root=HKCU
    [ $mode = AllUsers ] && root=HKLM
    wine "$setup" /S /$mode >>"$work/out" 2>&1
    check "the installer ends with exit code 0" test $? = 0
    location=$(reg_value "$root\\$key" InstallLocation)
    check "its uninstall entry says where ($location)" test -n "$location"
    dir=$(winepath -u "$location" 2>/dev/null)
    if [ $mode = CurrentUser ]; then
        check "  ... in the user's own folders" grep -qi 'users' <<<"$location"
    else
        check "  ... in Program Files" grep -qi 'program files' <<<"$location"
    fi
    installed=$( (cd "$dir" 2>/dev/null && find . -type f ! -name Uninstall.exe | sed 's|^\./||' |
        sort | tr '\n' ' ') )
    check "the files of the zip are there ($installed)" test "$installed" = "$shipped"
    for f in $shipped; do
        check "  ... $f as shipped" cmp -s "$dir/$f" "$WINDOWS_BUILD/$f"
    done
    check "the saver is the screen saver" \
        test "$(reg_value 'HKCU\Control Panel\Desktop' SCRNSAVE.EXE)" = "$location\\VuntScreenSaver.scr"
    wine "$dir/VuntScreenSaver.scr" --home "$(win_path "$work/home-$mode")" --list-settings \
        >"$work/list" 2>>"$work/out"
    check "the installed saver runs" grep -q '^TypeSpeed=7' "$work/list"
    wine "$dir/Uninstall.exe" /S /$mode >>"$work/out" 2>&1
    check "the uninstaller removes the folder" await_removed "$dir"
    check "  ... the uninstall entry" test -z "$(reg_value "$root\\$key" InstallLocation)"
    check "  ... and the screen saver choice" test -z "$(reg_value 'HKCU\Control Panel\Desktop' SCRNSAVE.EXE)"
done

checks_done "$work/out"
