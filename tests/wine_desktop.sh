# Shell helpers for the Wine tests of the Windows desktop (the saver, the preview, the setup
# dialog, the installer): source it after tests/xvfb.sh and tests/wine.sh, then
# wine_desktop_setup SOURCE_DIR W H NAME. Each test has a prefix of its own with a display
# (build-windows/wine-NAME-prefix, made once), which the runs of that test (the build's and the
# sanitizer build's) take turns on: one Wine server, one X server a prefix.
# shellcheck shell=bash

# Checks Wine, the build and the X tools, takes the prefix's lock for the whole test, starts a
# private Xvfb of W x H, makes the prefix when it is missing and exports the environment of
# desktop runs. Sets SCR, WINDOWS_BUILD, work (a scratch folder) and failures.
wine_desktop_setup() { # SOURCE_DIR W H NAME
    xvfb_require xdotool xwd xsetroot xwininfo flock
    command -v wine >/dev/null 2>&1 || { echo "FAIL: wine is not installed"; exit 1; }
    WINDOWS_BUILD=$(cd "$1" && pwd)/build-windows
    SCR=$WINDOWS_BUILD/VuntScreenSaver.scr
    [ -f "$SCR" ] || { echo "FAIL: no $SCR (make windows builds it)"; exit 1; }
    export WINEPREFIX=$WINDOWS_BUILD/wine-$4-prefix
    export WINEDEBUG=-all
    export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
    exec 8>"$WINEPREFIX.lock"
    flock 8
    saver_workspace
    trap wine_desktop_cleanup EXIT
    xvfb_start_or_fail "$2" "$3"
    if [ ! -f "$WINEPREFIX/system.reg" ]; then
        rm -rf "$WINEPREFIX"
        wineboot -i >/dev/null 2>&1 || { echo "FAIL: wineboot cannot make $WINEPREFIX"; exit 1; }
    fi
    # A Wine server left from the last test knows an X server that has gone.
    wineserver -k 2>/dev/null
    wineserver -w 2>/dev/null
    # The dialog font of the template is the IPA Gothic font here, as on Linux.
    wine reg add 'HKLM\Software\Microsoft\Windows NT\CurrentVersion\FontSubstitutes' \
        /v 'ＭＳ Ｐゴシック' /d 'IPAPGothic' /f >/dev/null 2>&1
    # No sound device: the ALSA library's complaints about it are not the saver's output.
    export ALSA_CONFIG_PATH=$work/alsa.conf
    printf 'pcm.!default { type null }\nctl.!default { type hw card 0 }\n' >"$ALSA_CONFIG_PATH"
}

wine_desktop_cleanup() {
    [ -n "${SAVER:-}" ] && kill -9 "$SAVER" 2>/dev/null
    wineserver -k 2>/dev/null
    wineserver -w 2>/dev/null
    xvfb_stop
    rm -rf "$work"
}

# Waits up to $2 seconds (30) until file $1 has a line matching the extended pattern $3.
await_line() { # FILE SECONDS PATTERN
    for _ in $(seq $(($2 * 50))); do
        grep -Eq "$3" "$1" 2>/dev/null && return 0
        sleep 0.02
    done
    return 1
}

root_window() { xwininfo -root | awk '/Window id:/ { print $4 }'; }
