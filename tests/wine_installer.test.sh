#!/usr/bin/env bash
# The Windows installer under Wine: VuntScreenSaver-setup.exe /S installs for the current user
# (the default) and with /AllUsers for everyone, puts the files where its uninstall entry says,
# chooses the saver as the screen saver, keeping the previous choice, in the user's language
# (English or Japanese), and its uninstaller takes everything away again and gives the previous
# screen saver back, or clears what it set when there was none; the zip holds the same files, the
# licence texts (ours and the LGPL of the libgcrypt DLLs beside the saver) among them; the
# component names fit their list on the components page in both languages.
# Usage: wine_installer.test.sh BUILD_DIR SOURCE_DIR
set -u
src=$2
. "$src/tests/xvfb.sh"
. "$src/tests/wine.sh"
. "$src/tests/wine_desktop.sh"
wine_desktop_setup "$src" 800 600 installer
setup=$WINDOWS_BUILD/VuntScreenSaver-setup.exe
zip=$WINDOWS_BUILD/VuntScreenSaver.zip
[ -f "$setup" ] || { echo "FAIL: no $setup (make windows builds it)"; exit 1; }
labels=$WINDOWS_BUILD/x64/tests/installer-labels.exe
[ -f "$labels" ] || { echo "FAIL: no $labels (make windows builds it)"; exit 1; }
require_tools unzip
key='Software\Microsoft\Windows\CurrentVersion\Uninstall\VuntScreenSaver'
desktop='HKCU\Control Panel\Desktop'
# Japanese through a Japanese locale: Wine takes the user's language from the Unix locale, built
# here from the locales package's sources when the system has none.
mkdir -p "$work/locale"
localedef -i ja_JP -f UTF-8 "$work/locale/ja_JP.UTF-8" >/dev/null 2>&1 ||
    { echo "FAIL: localedef cannot make ja_JP.UTF-8 (the locales package)"; exit 1; }
in_language() { # ja|en COMMAND...
    if [ "$1" = ja ]; then
        shift
        LOCPATH=$work/locale LANG=ja_JP.UTF-8 LC_ALL=ja_JP.UTF-8 "$@"
    else
        shift
        LANG=C.UTF-8 LC_ALL=C.UTF-8 "$@"
    fi
}

# The value $2 of the registry key $1, or nothing.
reg_value() { wine reg query "$1" /v "$2" 2>/dev/null | tr -d '\r' | awk -v n="$2" '$1 == n { $1 = ""; $2 = ""; sub(/^ +/, ""); print }'; }
# The desktop value $1 as "text", or - when it is not there (an empty one is not a missing one).
desktop_state() {
    wine reg query "$desktop" /v "$1" >/dev/null 2>&1 || { echo -; return; }
    echo "\"$(reg_value "$desktop" "$1")\""
}
# Sets the desktop value $1 to the text $2, or deletes it when $2 is -.
set_desktop() {
    if [ "$2" = - ]; then
        wine reg delete "$desktop" /v "$1" /f >/dev/null 2>&1
    else
        wine reg add "$desktop" /v "$1" /t REG_SZ /d "$2" /f >/dev/null 2>&1
    fi
}
not() { ! "$@"; }
# Waits (up to 30 s) until the Linux path $1 is gone (the uninstaller runs a copy of itself).
await_removed() {
    local i
    for i in $(seq 300); do
        [ -e "$1" ] || return 0
        sleep 0.1
    done
    return 1
}
for lang in en ja; do
    echo "--- the components page in $lang"
    in_language "$lang" wine "$labels" "$(win_path "$setup")" >"$work/labels" 2>>"$work/out"
    code=$?
    sed 's/^/  /' "$work/labels"
    check "the page shows its two components" test "$(grep -c '^item ' "$work/labels")" = 2
    check "  ... each name within the list (exit code $code)" test "$code" = 0
done
check "  ... in Japanese for a Japanese user" grep -q '本体' "$work/labels"

shipped=$(unzip -Z1 "$zip" | grep -v '/$' | sort | tr '\n' ' ')
check "the zip holds the saver ($shipped)" grep -q 'VuntScreenSaver.scr' <<<"$shipped"
for f in LICENSE.txt libgcrypt-20.dll libgpg-error-0.dll licences/LGPL-2.1.txt \
    licences/THIRD-PARTY.txt licences/libgcrypt.txt licences/libgpg-error.txt; do
    check "  ... and $f" grep -qw "$f" <<<"$shipped"
done
check "  ... our licence is the MIT licence" grep -q '^MIT License' <(unzip -p "$zip" LICENSE.txt)

# Each run: how it installs, the user's language, the screen saver and ScreenSaveActive before
# (- for none), and what happens between install and uninstall: nothing, a second install over
# the first, or another screen saver chosen in the Screen Saver Settings.
old='C:\Savers\Old Saver.scr'
other='C:\Savers\Chosen Since.scr'
runs=(
    "CurrentUser|en|$old|0|nothing"
    "AllUsers|en|-|-|nothing"
    "CurrentUser|ja|$old|-|reinstall"
    "CurrentUser|en|-|1|other"
)
for run in "${runs[@]}"; do
    IFS='|' read -r mode lang saver active between <<<"$run"
    echo "--- /S /$mode in $lang, screen saver before: $saver, ScreenSaveActive before: $active; $between"
    root=HKCU
    [ "$mode" = AllUsers ] && root=HKLM
    set_desktop SCRNSAVE.EXE "$saver"
    set_desktop ScreenSaveActive "$active"
    in_language "$lang" wine "$setup" /S /"$mode" >>"$work/out" 2>&1
    check "the installer ends with exit code 0" test $? = 0
    [ "$between" = reinstall ] && in_language "$lang" wine "$setup" /S /"$mode" >>"$work/out" 2>&1
    location=$(reg_value "$root\\$key" InstallLocation)
    check "its uninstall entry says where ($location)" test -n "$location"
    dir=$(winepath -u "$location" 2>/dev/null)
    if [ "$mode" = CurrentUser ]; then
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
        test "$(desktop_state SCRNSAVE.EXE)" = "\"$location\\VuntScreenSaver.scr\""
    check "  ... and screen savers are on" test "$(desktop_state ScreenSaveActive)" = '"1"'
    menu=$(in_language "$lang" wine cmd /c echo '%APPDATA%' 2>/dev/null | tr -d '\r')
    [ "$mode" = AllUsers ] && menu=$(wine cmd /c echo '%ProgramData%' 2>/dev/null | tr -d '\r')
    menu="$(winepath -u "$menu" 2>/dev/null)/Microsoft/Windows/Start Menu/Programs/Vunt Screen Saver"
    if [ "$lang" = ja ]; then
        names='Vunt Screen Saver のアンインストール.lnk|Vunt Screen Saver の設定.lnk|'
        check "the installer speaks Japanese (language 1041)" \
            test "$(reg_value "$root\\$key" Language)" = 1041
    else
        names='Uninstall Vunt Screen Saver.lnk|Vunt Screen Saver settings.lnk|'
        check "the installer speaks English (language 1033)" \
            test "$(reg_value "$root\\$key" Language)" = 1033
    fi
    shortcuts=
    for f in "$menu"/*; do [ -e "$f" ] && shortcuts+="${f##*/}|"; done
    check "  ... and names the shortcuts in it ($shortcuts)" test "$shortcuts" = "$names"
    wine "$dir/VuntScreenSaver.scr" --home "$(win_path "$work/home-$mode")" --list-settings \
        >"$work/list" 2>>"$work/out"
    check "the installed saver runs" grep -q '^TypeSpeed=7' "$work/list"
    [ "$between" = other ] && set_desktop SCRNSAVE.EXE "$other"
    in_language "$lang" wine "$dir/Uninstall.exe" /S /"$mode" >>"$work/out" 2>&1
    check "the uninstaller removes the folder" await_removed "$dir"
    check "  ... the uninstall entry" test -z "$(reg_value "$root\\$key" InstallLocation)"
    check "  ... the shortcuts" test ! -e "$menu"
    if [ "$between" = other ]; then
        check "  ... and leaves the screen saver chosen since" \
            test "$(desktop_state SCRNSAVE.EXE)" = "\"$other\""
    else
        want=-
        [ "$saver" != - ] && want="\"$saver\""
        check "  ... and gives the screen saver back ($want)" test "$(desktop_state SCRNSAVE.EXE)" = "$want"
    fi
    want=-
    [ "$active" != - ] && want="\"$active\""
    [ "$between" = other ] && want='"1"'
    check "  ... ScreenSaveActive as it was ($want)" test "$(desktop_state ScreenSaveActive)" = "$want"
    check "  ... and keeps no record of them" \
        not wine reg query 'HKCU\Software\VuntScreenSaver' >/dev/null 2>&1
done

checks_done "$work/out"
