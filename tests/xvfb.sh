# Shell helpers for the desktop tests and benchmarks: a private Xvfb, pixels of its screen, and a
# workspace with checks for the tests that run the saver. Source it; xvfb_start W H exports
# DISPLAY (returns 1 when no server can be started).
# shellcheck shell=bash

# A test without Xvfb is skipped as a whole (exit 77); a missing tool it needs besides is a
# failure, since tools/packages.txt installs them all.
xvfb_require() { # TOOL...
    command -v Xvfb >/dev/null 2>&1 || { echo "skip: Xvfb is not installed"; exit 77; }
    require_tools "$@"
}
require_tools() { # TOOL...
    local tool
    for tool in "$@"; do
        command -v "$tool" >/dev/null 2>&1 || { echo "FAIL: $tool is not installed"; exit 1; }
    done
}

# The arguments of a test of the saver, BUILD_DIR SOURCE_DIR, as $build and $src; $bin, the
# saver of that build, must be built.
saver_test_args() { # BUILD_DIR SOURCE_DIR
    build=$1
    # shellcheck disable=SC2034 # the test that calls this reads $src
    src=$2
    bin=$build/vunt-screensaver
    require_built "$bin"
}

# The end of the test (a failure) when a program of the Linux build is not built.
require_built() { # FILE...
    local file
    for file in "$@"; do
        [ -x "$file" ] || { echo "FAIL: $file is not built"; exit 1; }
    done
}

# xvfb_start, or the end of the test when the installed server does not start.
xvfb_start_or_fail() { # W H
    xvfb_start "$@" && return 0
    echo "FAIL: Xvfb does not start"
    exit 1
}

# A scratch folder $work with a runtime folder of its own (what the session's services keep there
# is not shared with other runs). The single-instance lock is the program folder's: each test
# runs the saver with a --home of its own under $work.
make_work() {
    work=$(mktemp -d)
    export XDG_RUNTIME_DIR=$work/runtime
    mkdir -m 700 "$XDG_RUNTIME_DIR"
}

# Waits (up to 30 s) until process $1 has stopped itself (VUNT_STOP_FRAMES); false when it ends.
await_process_stopped() {
    local i
    for i in $(seq 3000); do
        [ "$(awk '{ print $3 }' "/proc/$1/stat" 2>/dev/null)" = T ] && return 0
        kill -0 "$1" 2>/dev/null || return 1
        sleep 0.01
    done
    return 1
}

xvfb_start() {
    command -v Xvfb >/dev/null 2>&1 || return 1
    XVFB_DIR=$(mktemp -d)
    Xvfb -displayfd 3 -screen 0 "${1}x${2}x24" -nolisten tcp -noreset \
        3>"$XVFB_DIR/display" 2>"$XVFB_DIR/log" &
    XVFB_PID=$!
    local i
    for i in $(seq 200); do
        [ -s "$XVFB_DIR/display" ] && break
        kill -0 "$XVFB_PID" 2>/dev/null || return 1
        sleep 0.05
    done
    [ -s "$XVFB_DIR/display" ] || { xvfb_stop; return 1; }
    export DISPLAY=":$(head -n1 "$XVFB_DIR/display")"
    # No session bus: with dbus-x11 installed (mate-screensaver needs it) every X client would
    # otherwise start one of its own for the display (dbus-launch --autolaunch), slowly.
    export DBUS_SESSION_BUS_ADDRESS=unix:path=/nonexistent/vunt-tests-have-no-session-bus
}

xvfb_stop() {
    [ -n "${XVFB_PID:-}" ] && kill "$XVFB_PID" 2>/dev/null && wait "$XVFB_PID" 2>/dev/null
    [ -n "${XVFB_DIR:-}" ] && rm -rf "$XVFB_DIR"
    XVFB_PID=
    XVFB_DIR=
}

# The big-endian 32-bit header field number $2 of the XWD file $1.
xwd_field() {
    local b
    read -r -a b < <(od -An -tu1 -j $(($2 * 4)) -N4 "$1")
    echo $(((b[0] << 24) | (b[1] << 16) | (b[2] << 8) | b[3]))
}

# Writes the root window to $1 (XWD).
xvfb_shot() { xwd -root -silent >"$1"; }
# Waits (up to $2 seconds, 10 by default) for a mapped window titled exactly $1 (one not yet
# shown cannot take the focus); sets win to it.
await_window() { # TITLE [SECONDS]
    win=
    local i
    for i in $(seq $((${2:-10} * 50))); do
        win=$(xdotool search --onlyvisible --name "^$1\$" 2>/dev/null | head -n1)
        [ -n "$win" ] && return 0
        sleep 0.02
    done
    return 1
}
# Gives window $1 the keyboard focus and waits (up to 10 s) until the server says it has it, so
# that keys sent next reach it.
focus_window() { # WINDOW
    local _
    for _ in $(seq 500); do
        xdotool windowfocus --sync "$1" 2>/dev/null
        [ "$(xdotool getwindowfocus 2>/dev/null)" = "$1" ] && return 0
        sleep 0.02
    done
    return 1
}
# Waits (up to 10 s) until no mapped window is titled exactly $1.
await_gone() { # TITLE
    local i
    for i in $(seq 500); do
        [ -z "$(xdotool search --onlyvisible --name "^$1\$" 2>/dev/null)" ] && return 0
        sleep 0.02
    done
    return 1
}

# "x y r g b" for a grid of $2 x $3 sample points (cell centres) of the XWD file $1 (24-bit
# TrueColor, in pixels of 32 bits as Xvfb -screen WxHx24 gives, or of 24 as Xorg's dummy driver).
xwd_samples() {
    local file=$1 cols=$2 rows=$3
    local hs bpl ncolors lsb width height bytes
    hs=$(xwd_field "$file" 0)
    lsb=$(($(xwd_field "$file" 7) == 0))
    bytes=$(($(xwd_field "$file" 11) / 8))
    bpl=$(xwd_field "$file" 12)
    ncolors=$(xwd_field "$file" 19)
    width=$(xwd_field "$file" 4)
    height=$(xwd_field "$file" 5)
    local i j x y b p
    for ((j = 0; j < rows; j++)); do
        for ((i = 0; i < cols; i++)); do
            x=$(((2 * i + 1) * width / (2 * cols)))
            y=$(((2 * j + 1) * height / (2 * rows)))
            read -r -a b < <(od -An -tu1 -j $((hs + ncolors * 12 + y * bpl + x * bytes)) -N"$bytes" "$file")
            if ((lsb)); then
                p=$((b[0] | (b[1] << 8) | (b[2] << 16)))
            else
                p=$((b[bytes - 1] | (b[bytes - 2] << 8) | (b[bytes - 3] << 16)))
            fi
            echo "$x $y $(((p >> 16) & 255)) $(((p >> 8) & 255)) $((p & 255))"
        done
    done
}

# How many of the samples (lines "x y r g b" on stdin) satisfy the awk condition $1 on r, g, b.
count_samples() { awk "{ r = \$3; g = \$4; b = \$5 } $1 { n++ } END { print n + 0 }"; }

# For the tests that run the saver: a scratch folder $work with a program folder $home of its own
# (so other tests' runs do not count as a second instance) and a runtime folder, removed at
# exit with Xvfb and the saver $SAVER when it still runs; $failures counts the failed checks.
saver_workspace() {
    make_work
    home=$work/home
    mkdir -p "$home"
    SAVER=
    failures=0
    trap saver_cleanup EXIT
}
saver_cleanup() {
    [ -n "$SAVER" ] && kill -9 "$SAVER" 2>/dev/null
    xvfb_stop
    rm -rf "$work"
}
check() { # NAME CONDITION...
    local name=$1
    shift
    if "$@"; then echo "ok: $name"; else echo "FAIL: $name"; failures=$((failures + 1)); fi
}
running() { kill -0 "$SAVER" 2>/dev/null; }
# Ends a test: success, or the number of failed checks and the files named (the saver's output).
checks_done() { # FILE...
    if ((failures > 0)); then
        echo "$failures check(s) failed; saver output:"
        cat "$@"
        exit 1
    fi
    echo "all checks passed"
}
# Waits for the saver to end (at most $1 seconds) and sets CODE to its exit code.
await_exit() {
    local i
    for i in $(seq $(($1 * 100))); do
        running || break
        sleep 0.01
    done
    if running; then CODE=timeout; return 1; fi
    wait "$SAVER"
    CODE=$?
    SAVER=
}
