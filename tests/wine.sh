# Shell helpers for the Wine tests of the Windows build: source it, then wine_setup SOURCE_DIR.
# The programs are build-windows/ of the source folder (make windows); Wine runs them in a private
# prefix under build-windows/, made once (wineboot is slow), quiet and with no display.

# Checks Wine and the Windows build, makes the prefix when it is missing and exports the
# environment of wine_run. A missing wine is a failure: tools/packages.txt installs it.
wine_setup() { # SOURCE_DIR
    command -v wine >/dev/null 2>&1 || { echo "FAIL: wine is not installed"; exit 1; }
    WINDOWS_BUILD=$(cd "$1" && pwd)/build-windows
    SCR=$WINDOWS_BUILD/VuntScreenSaver.scr
    [ -f "$SCR" ] || { echo "FAIL: no $SCR (make windows builds it)"; exit 1; }
    export WINEPREFIX=$WINDOWS_BUILD/wine-prefix
    export WINEDEBUG=-all
    # No Mono or Gecko installers, no desktop menu entries; headless runs need no display.
    export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
    unset DISPLAY WAYLAND_DISPLAY
    # One test makes the prefix while the others wait for it.
    (
        flock 9
        if [ ! -f "$WINEPREFIX/system.reg" ]; then
            rm -rf "$WINEPREFIX"
            wineboot -i >/dev/null 2>&1 || { echo "FAIL: wineboot cannot make $WINEPREFIX"; exit 1; }
        fi
    ) 9>"$WINDOWS_BUILD/wine-prefix.lock" || exit 1
}

# Runs a Windows program under Wine; its exit code is the program's.
wine_run() { # PROGRAM ARGS...
    wine "$@" </dev/null
}

# The Windows name of a Linux path, through Wine's drive Z: (the root).
win_path() { # PATH
    local p=$1
    printf 'Z:%s' "${p//\//\\}"
}
