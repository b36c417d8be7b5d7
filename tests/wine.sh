# Shell helpers for the Wine tests of the Windows build. Source it (windows_build may name the
# folder `make windows` fills; build-windows/ of this source folder by default). Wine runs the
# programs in a private prefix under that folder, made once under a lock (wineboot is slow and
# tests run side by side), quiet and with no display: headless runs need none.
# shellcheck shell=bash
windows_build=${windows_build:-$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)/build-windows}
export WINEPREFIX=$windows_build/wine-prefix
# The lock the prefix is made under; a test with a prefix of its own may name another.
wine_prefix_lock=$windows_build/wine-prefix.lock
export WINEDEBUG=-all
# No Mono or Gecko installers, no desktop menu entries.
export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
unset DISPLAY WAYLAND_DISPLAY

# Checks Wine and the saver of the Windows build and makes the prefix; the test fails when one is
# missing (tools/packages.txt installs Wine, make test runs make windows). Sets SCR.
wine_setup() {
    command -v wine >/dev/null 2>&1 || { echo "FAIL: wine is not installed"; exit 1; }
    SCR=$windows_build/VuntScreenSaver.scr
    [ -f "$SCR" ] || { echo "FAIL: no $SCR (make windows builds it)"; exit 1; }
    wine_prefix || { echo "FAIL: wineboot cannot make $WINEPREFIX"; exit 1; }
}

# Ends a test run by the sanitizer build BUILD as skipped (exit 77): the Windows programs have no
# such build, and the Release build's run of the test covers them.
wine_skip_under_sanitizers() { # BUILD
    grep -q '^VUNT_SANITIZE:BOOL=ON' "$1/CMakeCache.txt" 2>/dev/null || return 0
    echo "skip: the Windows programs have no sanitizer build; the Release build's run covers them"
    exit 77
}

# Makes the prefix when it is missing; false when Wine cannot make it.
wine_prefix() {
    (
        flock 9
        [ -e "$WINEPREFIX/system.reg" ] && exit 0
        rm -rf "$WINEPREFIX"
        wineboot --init >/dev/null 2>&1 && wineserver --wait
    ) 9>"$wine_prefix_lock"
}

# wine_run PROGRAM ARGS...: runs a Windows program in the prefix; its exit code is the program's.
wine_run() {
    wine_prefix || { echo "FAIL: wineboot cannot make $WINEPREFIX"; return 1; }
    wine "$@" </dev/null
}

# The Windows name of a Linux path, through Wine's drive Z: (the root).
win_path() { # PATH
    local p=$1
    printf 'Z:%s' "${p//\//\\}"
}
