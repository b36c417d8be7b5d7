#!/usr/bin/env bash
# The saver installed into /usr (in a mount and process namespace of the test's own, so the
# system's folders and other runs are untouched) under real hosts on Xvfb, as a normal user:
# xscreensaver with the plain programs line activates and deactivates it three times (the show
# runs over xscreensaver's desktop picture, the run marker ends 'B', no box), names it from its
# resources, and runs it with the settings panel's options (the run follows them, the settings
# file stays as it was); xsecurelock runs the module by its full path and by its bare name until
# the locker ends; mate-screensaver runs its theme until it is deactivated.
set -uo pipefail
build=$1
source_dir=$2
[ -x "$build/vunt-screensaver" ] || { echo "no binary at $build/vunt-screensaver"; exit 77; }
. "$source_dir/tests/xvfb.sh"
xvfb_require xscreensaver xscreensaver-command xsecurelock mate-screensaver \
    mate-screensaver-command dbus-daemon xwd xrdb appres setpriv unshare

# The install goes into the real /usr and /etc, each under an overlay only this namespace sees.
if [ "${VUNT_HOSTS_NAMESPACE:-}" != 1 ]; then
    [ "$(id -u)" = 0 ] || { echo "skip: a private overlay of /usr needs root"; exit 77; }
    exec env VUNT_HOSTS_NAMESPACE=1 unshare --mount --pid --fork --mount-proc \
        --propagation private bash "$0" "$@"
fi
saver_workspace
trap 'umount -l /usr /etc 2>/dev/null; saver_cleanup' EXIT
chmod 755 "$work"
for tree in usr etc; do
    mkdir -p "$work/overlay/$tree-upper" "$work/overlay/$tree-work"
    mount -t overlay overlay -o "lowerdir=/$tree,upperdir=$work/overlay/$tree-upper,workdir=$work/overlay/$tree-work" "/$tree" ||
        { echo "FAIL: no overlay of /$tree"; exit 1; }
done
cmake --install "$build" --prefix /usr >"$work/install.log" || { echo "FAIL: the install"; exit 1; }
xvfb_start_or_fail 640 480
desktop='r > 24 && r < 80 && g > 64 && g < 140 && b > 160'
black='r == 0 && g == 0 && b == 0'
xsetroot -solid '#3060c0'

user=$(id -un)
[ "$(id -u)" = 0 ] && user=nobody # xscreensaver will not run as root
userhome=$work/user
mkdir -p "$userhome" "$work/userrun" "$work/traces"
chmod 700 "$work/userrun"
chown "$user" "$userhome" "$work/userrun" "$work/traces"
marker=$userhome/.config/vunt-screensaver/xcheck.ch
switch=()
[ "$user" = nobody ] && switch=(setpriv --reuid=nobody --regid=nogroup --clear-groups)
as_user() { # call in a subshell: it execs, so $! is the command itself
    exec "${switch[@]}" env HOME="$userhome" XDG_RUNTIME_DIR="$work/userrun" DISPLAY="$DISPLAY" \
        NO_AT_BRIDGE=1 GIO_USE_VFS=local GVFS_DISABLE_FUSE=1 "$@"
}
# The namespace holds only this test's processes.
hack_pid() { pgrep -f '^(/usr/[^ ]*/)?vunt-screensaver( |$)' | head -1; }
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
await_trace() { # waits up to 30 s until the file $1 has a line matching $2
    local i
    for i in $(seq 300); do
        grep -qE "$2" "$1" 2>/dev/null && return 0
        sleep 0.1
    done
    return 1
}
marker_is_b() { test "$(head -c 1 "$marker" 2>/dev/null)" = B; }
show_runs() { # the show's own colours, neither the desktop nor black
    local n
    n=$(await_samples "!($black) && !($desktop)" 4)
    check "the show runs ($n coloured samples)" test "$n" -gt 4
}

xscreensaver_config() { # PROGRAMS-LINE
    cat >"$userhome/.xscreensaver" <<CONFIG
mode:		one
selected:	0
timeout:	1:00:00
lock:		False
fade:		False
unfade:		False
splash:		False
dpmsEnabled:	False
programs:	$1	\n
CONFIG
    chown "$user" "$userhome/.xscreensaver"
    touch -d '+2 seconds' "$userhome/.xscreensaver" # a new date: the daemon reads it again
}

echo "--- xscreensaver, the plain programs line"
xscreensaver_config "vunt-screensaver -root"
(as_user env VUNT_TRACE="$work/traces/plain.trace" xscreensaver -no-splash -verbose) \
    >"$work/xscreensaver.log" 2>&1 &
daemon=$!
sleep 2
for round in 1 2 3; do
    echo "--- xscreensaver, activation $round"
    (as_user xscreensaver-command -activate) >/dev/null
    check "the hack starts" await_hack 1
    n=$(await_samples "$desktop" 0)
    check "the opening zooms over the desktop picture ($n samples)" test "$n" -gt 0
    show_runs
    (as_user xscreensaver-command -deactivate) >/dev/null
    check "deactivation ends the hack" await_hack 0
    check "the run marker ends 'B'" marker_is_b
done
check "xscreensaver ran the installed hack" \
    test "$(readlink -f /usr/libexec/xscreensaver/vunt-screensaver)" = "$(readlink -f /usr/bin/vunt-screensaver)"

# The X session merges /etc/X11/Xresources at login; the settings panel then lists it by name.
xrdb -merge /etc/X11/Xresources/vunt-screensaver
check "xscreensaver-settings' resources name it 'Vunt Screen Saver'" bash -c \
    "appres XScreenSaver xscreensaver-settings | grep -qE '^\*hacks\.vunt-screensaver\.name:\s+Vunt Screen Saver$'"
label=$(sed -nE 's/.*<screensaver name="vunt-screensaver" _label="([^"]+)".*/\1/p' \
    /usr/share/xscreensaver/config/vunt-screensaver.xml)
check "the name is the entry's own ($label)" test "$label" = "Vunt Screen Saver"

echo "--- xscreensaver, the settings panel's options"
settings=$userhome/.config/vunt-screensaver/VuntScreenSaver.ini
pictures=$work/pictures
mkdir -p "$pictures"
cp "$source_dir/docs/opening.png" "$source_dir/docs/slideshow.png" "$pictures/"
before=$(md5sum <"$settings")
xscreensaver_config "vunt-screensaver --root --picture-folder $pictures/opening.png --change-seconds 1 --type-speed 1 --no-date --fps"
(as_user xscreensaver-command -activate) >/dev/null
check "the hack starts with the panel's options" await_hack 1
check "it is the panel's command line" bash -c "pgrep -af vunt-screensaver | grep -q -- '--fps'"
check "the frame rate is traced (fps=N)" await_trace "$work/traces/plain.trace" ' fps=[0-9]+'
check "the slideshow takes the panel's folder" await_trace "$work/traces/plain.trace" ' change=load:(opening|slideshow)\.png'
show_runs
(as_user xscreensaver-command -deactivate) >/dev/null
check "deactivation ends the hack" await_hack 0
check "the run marker ends 'B'" marker_is_b
check "the settings file is as it was" test "$(md5sum <"$settings")" = "$before"
kill "$daemon" 2>/dev/null
wait "$daemon" 2>/dev/null
check "no box or settings message reached xscreensaver's log" \
    bash -c "! grep -q 'PleaseSetteingFirst\|Error!!\|ShutDownFailer\|X Error\|refused' '$work/xscreensaver.log'"

for module in /usr/libexec/xsecurelock/saver_vunt-screensaver saver_vunt-screensaver; do
    echo "--- xsecurelock, XSECURELOCK_SAVER=$module"
    (as_user env XSECURELOCK_SAVER="$module" xsecurelock) >"$work/xsecurelock.log" 2>&1 &
    locker=$!
    check "the module starts the saver" await_hack 1
    check "it is the -root call" bash -c "pgrep -af vunt-screensaver | grep -q -- ' -root'"
    show_runs
    kill "$locker"
    check "the locker's end ends the saver" await_hack 0
    check "the run marker ends 'B'" marker_is_b
    wait "$locker" 2>/dev/null
    check "no failed saver child" bash -c "! grep -qi 'not found\|status 127' '$work/xsecurelock.log'"
done

echo "--- mate-screensaver"
mkdir -p "$userhome/.config/glib-2.0/settings"
cat >"$userhome/.config/glib-2.0/settings/keyfile" <<'KEYFILE'
[org/mate/screensaver]
mode='single'
themes=['screensavers-vunt-screensaver']
lock-enabled=false
idle-activation-enabled=false
KEYFILE
chown -R "$user" "$userhome/.config/glib-2.0"
(as_user dbus-daemon --session --nofork --print-address=1) >"$work/bus" 2>"$work/dbus.log" &
for _ in $(seq 50); do [ -s "$work/bus" ] && break; sleep 0.1; done
bus=$(head -1 "$work/bus")
as_mate() { as_user env DBUS_SESSION_BUS_ADDRESS="$bus" GSETTINGS_BACKEND=keyfile "$@"; }
(as_mate mate-screensaver --no-daemon --debug) >"$work/mate.log" 2>&1 &
mate=$!
for _ in $(seq 50); do (as_mate mate-screensaver-command --query) >/dev/null 2>&1 && break; sleep 0.2; done
(as_mate mate-screensaver-command --activate) >/dev/null 2>&1
check "mate-screensaver starts the theme's saver" await_hack 1
check "it runs the entry's command" bash -c "pgrep -af vunt-screensaver | grep -q 'vunt-screensaver -root'"
check "its job has that command" grep -q "Setting command for job: 'vunt-screensaver -root'" "$work/mate.log"
show_runs
(as_mate mate-screensaver-command --deactivate) >/dev/null 2>&1
check "deactivation ends the saver" await_hack 0
check "the run marker ends 'B'" marker_is_b
kill "$mate" 2>/dev/null
wait "$mate" 2>/dev/null

[ "$failures" -eq 0 ] || { echo "$failures check(s) failed"; tail -n 20 "$work"/*.log; exit 1; }
echo ok
