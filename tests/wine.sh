# Shell helpers for the Wine tests: a private Wine prefix under the Windows build folder, made once
# (under a lock, as tests run side by side), and wine_run to start a Windows program in it.
# Source it after setting windows_build (the folder `make windows` fills).

# A test without Wine is skipped as a whole (exit 77).
wine_require() {
    command -v wine >/dev/null 2>&1 || { echo "skip: wine is not installed"; exit 77; }
}

# Exports WINEPREFIX, WINEDEBUG and WINEDLLOVERRIDES and makes the prefix when it is missing.
wine_prefix() {
    export WINEPREFIX=$windows_build/wine-prefix WINEDEBUG=-all
    export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
    (
        flock 9
        if [ ! -e "$WINEPREFIX/system.reg" ]; then
            wineboot --init >/dev/null 2>&1 || { echo "FAIL: wineboot cannot make $WINEPREFIX"; exit 1; }
            wineserver --wait
        fi
    ) 9>"$windows_build/wine-prefix.lock"
}

# wine_run PROGRAM ARGS...: runs a Windows program, its exit code the result.
wine_run() {
    wine "$@"
}
