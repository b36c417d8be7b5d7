# Shell helpers for the Wine tests: a private Wine prefix under the Windows build folder (made
# once, under a lock, as tests run side by side) and wine_run to start a Windows program in it.
# Source it; windows_build is the folder `make windows` fills (build-windows/ by default).
windows_build=${windows_build:-$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)/build-windows}
export WINEPREFIX=$windows_build/wine-prefix WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"

# Makes the prefix when it is missing; false when Wine cannot make it.
wine_prefix() {
    (
        flock 9
        [ -e "$WINEPREFIX/system.reg" ] && exit 0
        wineboot --init >/dev/null 2>&1 && wineserver --wait
    ) 9>"$windows_build/wine-prefix.lock"
}

# wine_run PROGRAM ARGS...: runs a Windows program in the prefix, its exit code the result.
wine_run() {
    wine_prefix || { echo "FAIL: wineboot cannot make $WINEPREFIX"; return 1; }
    wine "$@"
}
