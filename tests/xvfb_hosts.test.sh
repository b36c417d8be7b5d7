#!/usr/bin/env bash
# The installed saver under real hosts on Xvfb, as a normal user: xscreensaver activates and
# deactivates it three times (the show runs over xscreensaver's desktop picture, the run marker
# ends 'B', no box), and xsecurelock's saver module runs the show until the locker ends.
set -uo pipefail
build=$1
source_dir=$2
[ -x "$build/vunt-screensaver" ] || { echo "no binary at $build/vunt-screensaver"; exit 77; }
for tool in Xvfb xscreensaver xscreensaver-command xsecurelock xwd setpriv; do
    command -v "$tool" >/dev/null || { echo "no $tool"; exit 77; }
done
. "$source_dir/tests/xvfb.sh"
saver_workspace
chmod 755 "$work"
xvfb_start 640 480 || { echo "no Xvfb"; exit 77; }
desktop='r > 24 && r < 80 && g > 64 && g < 140 && b > 160'
black='r == 0 && g == 0 && b == 0'
xsetroot -solid '#3060c0'

DESTDIR="$work/stage" cmake --install "$build" --prefix /usr >/dev/null
saver="$work/stage/usr/bin/vunt-screensaver"
user=$(id -un)
[ "$(id -u)" = 0 ] && user=nobody # xscreensaver will not run as root
userhome=$work/user
mkdir -p "$userhome" "$work/userrun"
chmod 700 "$work/userrun"
chown "$user" "$userhome" "$work/userrun"
marker=$userhome/.config/vunt-screensaver/xcheck.ch
switch=()
[ "$user" = nobody ] && switch=(setpriv --reuid=nobody --regid=nogroup --clear-groups)
as_user() { # call in a subshell: it execs, so $! is the command itself
    exec "${switch[@]}" env HOME="$userhome" XDG_RUNTIME_DIR="$work/userrun" DISPLAY="$DISPLAY" "$@"
}
hack_pid() { pgrep -f "^$work/stage/usr/.*bin/vunt-screensaver" | head -1; }
samples() {
    xvfb_shot "$work/shot.xwd"
    xwd_samples "$work/shot.xwd" 8 6 | count_samples "$1"
}
await_hack() { # waits up to 10 s for the hack to run (1) or to be gone (0)
    local i
    for i in $(seq 100); do
        if [ -n "$(hack_pid)" ]; then [ "$1" = 1 ] && return 0; else [ "$1" = 0 ] && return 0; fi
        sleep 0.1
    done
    return 1
}

await_samples() { # waits up to 15 s until more than $2 samples satisfy $1; prints the count
    local i n=0
    for i in $(seq 30); do
        n=$(samples "$1")
        [ "$n" -gt "$2" ] && break
        sleep 0.5
    done
    echo "$n"
}

cat >"$userhome/.xscreensaver" <<CONFIG
mode:		one
selected:	0
timeout:	1:00:00
lock:		False
fade:		False
unfade:		False
splash:		False
dpmsEnabled:	False
programs:	$saver -root	\n
CONFIG
chown "$user" "$userhome/.xscreensaver"
(as_user xscreensaver -no-splash -verbose) >"$work/xscreensaver.log" 2>&1 &
daemon=$!
sleep 2
for round in 1 2 3; do
    echo "--- xscreensaver, activation $round"
    (as_user xscreensaver-command -activate) >/dev/null
    check "the hack starts" await_hack 1
    n=$(await_samples "$desktop" 0)
    check "the opening zooms over the desktop picture ($n samples)" test "$n" -gt 0
    n=$(await_samples "!($black) && !($desktop)" 4)
    check "the show runs ($n coloured samples)" test "$n" -gt 4
    (as_user xscreensaver-command -deactivate) >/dev/null
    check "deactivation ends the hack" await_hack 0
    check "the run marker ends 'B'" test "$(head -c 1 "$marker" 2>/dev/null)" = B
done
kill "$daemon" 2>/dev/null
wait "$daemon" 2>/dev/null
check "no box or settings message reached xscreensaver's log" \
    bash -c "! grep -q 'PleaseSetteingFirst\|Error!!\|ShutDownFailer\|X Error' '$work/xscreensaver.log'"

echo "--- xsecurelock with the saver module"
(as_user XSECURELOCK_SAVER="$work/stage/usr/libexec/xsecurelock/saver_vunt-screensaver" \
    xsecurelock) >"$work/xsecurelock.log" 2>&1 &
locker=$!
check "xsecurelock's module starts the saver with -root" await_hack 1
check "it is the -root call" bash -c "pgrep -af '^$work/stage/usr/.*bin/vunt-screensaver' | grep -q -- ' -root'"
n=$(await_samples "!($black) && !($desktop)" 4)
check "the show runs ($n coloured samples)" test "$n" -gt 4
kill "$locker"
check "the locker's end ends the saver" await_hack 0
check "the run marker ends 'B'" test "$(head -c 1 "$marker")" = B
wait "$locker" 2>/dev/null

[ "$failures" -eq 0 ] || { echo "$failures check(s) failed"; tail -n 20 "$work"/*.log; exit 1; }
echo ok
