#!/usr/bin/env bash
# The texts in the user's language on a private Xvfb: under an English locale the setup dialog,
# its boxes, its chooser and a box of the saver speak English; under a Japanese one they are the
# system's own, as under C. The trace records each box as shown; the dialog's labels are read
# from its layout.
set -u
build=$1
src=$2
bin=$build/vunt-screensaver
platform_tests=$build/tests/platform_tests
xwindow=$build/tests/xwindow
[ -x "$xwindow" ] || { echo "FAIL: $xwindow is not built"; exit 1; }
[ -x "$bin" ] || { echo "FAIL: $bin is not built"; exit 1; }
[ -x "$platform_tests" ] || { echo "FAIL: $platform_tests is not built"; exit 1; }
source "$src/tests/xvfb.sh"
xvfb_require xdotool localedef
xvfb_start_or_fail 1024 768
saver_workspace
export GSETTINGS_BACKEND=memory

# Both locales, made from the locales package's sources into a folder of the test's own, so that
# the toolkit runs in them as a user's session would.
mkdir -p "$work/locale"
for l in en_US ja_JP; do
    localedef -i "$l" -f UTF-8 "$work/locale/$l.UTF-8" >/dev/null 2>&1 ||
        { echo "FAIL: localedef cannot make $l.UTF-8 (the locales package)"; exit 1; }
done
in_locale() { # LOCALE COMMAND...
    local l=$1
    shift
    env -u LANGUAGE -u LC_ALL -u LC_MESSAGES LOCPATH="$work/locale" LANG="$l" "$@"
}


# One language: LOCALE, then the texts expected: the missing-settings box, the unclean-run box
# with its caption, the dialog's title, the folder chooser's title.
language() {
    local l=$1 missing=$2 unclean=$3 caption=$4 title=$5 folder=$6
    echo "--- $l"
    local h=$work/home-$l
    mkdir -p "$h"
    in_locale "$l" "$bin" --headless --home "$h" --frames 2 --trace "$work/trace-$l" \
        >>"$work/out" 2>&1
    check "$l: the saver's box of missing settings says $missing" \
        grep -qF "message=\"$missing\"" "$work/trace-$l"

    printf 'A\0010' >"$h/xcheck.ch"
    in_locale "$l" env VUNT_TRACE="$work/setup-$l" "$bin" --home "$h" >>"$work/out" 2>&1 &
    SAVER=$!
    local box=
    await_window "$caption" && box=$win
    check "$l: the unclean-run box is captioned $caption" test -n "$box"
    [ -n "$box" ] && xdotool windowfocus --sync "$box" key Return
    local dialog=
    await_window "$title" && dialog=$win
    check "$l: the setup dialog is titled $title" test -n "$dialog"
    check "$l: the box said $unclean" \
        grep -qF "message=\"$unclean\" caption=\"$caption\"" "$work/setup-$l"
    if [ -n "$dialog" ]; then
        focus_window "$dialog"
        # From OK along the tab order to the picture folder's browse button.
        # shellcheck disable=SC2046 # one key name a word
        xdotool key --delay 15 $(printf 'Tab %.0s' $(seq 31)) Return
    fi
    local chooser=
    await_window "$folder" && chooser=$win
    check "$l: the folder chooser is titled $folder" test -n "$chooser"
    [ -n "$chooser" ] && xdotool windowfocus --sync "$chooser" key Escape
    await_gone "$folder"
    [ -n "$dialog" ] && "$xwindow" close "$dialog"
    await_exit 10 || kill "$SAVER" 2>/dev/null
}

language en_US.UTF-8 \
    "No settings yet: the saver runs with its defaults. Open its setup (vunt-screensaver /c) to change them." \
    "The last run of the saver did not end cleanly. Check your system." "Error" \
    "Vunt Screen Saver Setup" "Select a folder"
language ja_JP.UTF-8 PleaseSetteingFirst "ShutDownFailer CheckYourSystem" 'Error!!' \
    VuntScreenSaverSetUp 'フォルダの選択'

# The dialog's labels and check boxes as laid out: the texts as written, then the English ones,
# each fitting its place.
for l in en_US.UTF-8 ja_JP.UTF-8; do
    in_locale "$l" env VUNT_TEST_XVFB=1 "$platform_tests" --gtest_filter='GtkSetupLayout.*' \
        >"$work/layout-$l.out" 2>&1
    check "$l: the dialog's labels fit, as written and in English" \
        grep -q '\[  PASSED  \] 3 tests' "$work/layout-$l.out"
done

checks_done "$work/out" "$work"/layout-*.out
