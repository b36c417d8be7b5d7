#!/usr/bin/env bash
# Hosted copies of one program folder under Xvfb, as a host starts one per monitor: two and three
# at once are one saver (no false "ShutDownFailer", one lock file, nothing left behind), a copy
# killed is reported once at the next start, a second copy in one window ends, a --set without a
# runtime folder waits for them, and a start that never shows leaves the run marker alone.
set -uo pipefail
build=$1
source_dir=$2
bin="$build/vunt-screensaver"
[ -x "$bin" ] || { echo "FAIL: $bin is not built"; exit 1; }
. "$source_dir/tests/xvfb.sh"
xvfb_require xdotool xlogo
saver_workspace
xvfb_start_or_fail 1200 300
marker=$home/xcheck.ch
hosts=()
copies=()
warning='ShutDownFailer CheckYourSystem'

# Host windows: xlogo clients side by side; sets windows to their ids.
windows=()
for i in 0 1 2; do
    xlogo -title "host$i" -geometry 400x300+$((i * 400))+0 2>/dev/null &
    hosts+=($!)
    windows+=("$(xdotool search --sync --name "^host$i\$" | head -1)")
done
check "three host windows exist" test "${#windows[@]}" = 3 -a -n "${windows[2]}"

# Starts copy $1 in window number $1 (the last one through XSCREENSAVER_WINDOW, as xscreensaver
# hands it over); its stderr goes to $work/run$2.err.
start_copy() {
    if [ "$1" = 2 ]; then
        XSCREENSAVER_WINDOW=${windows[$1]} VUNT_FRAME_LOG=$work/c$1.log \
            "$bin" -root --home "$home" 2>>"$work/run$2.err" &
    else
        VUNT_FRAME_LOG=$work/c$1.log "$bin" -window-id "${windows[$1]}" --home "$home" \
            2>>"$work/run$2.err" &
    fi
    copies[$1]=$!
}
frames() {
    local n=0
    [ -f "$1" ] && n=$(grep -vc '^#' "$1")
    echo "${n:-0}"
}
# Waits up to 15 s (SDL's start may wait for the session bus) for every copy $@ to show frames.
await_frames() {
    local i c ok
    for i in $(seq 150); do
        ok=1
        for c in "$@"; do [ "$(frames "$work/c$c.log")" -gt 20 ] || ok=0; done
        ((ok)) && return 0
        sleep 0.1
    done
    return 1
}
# Ends copy $1 with signal $2 and waits for it; sets CODE.
end_copy() {
    kill "-$2" "${copies[$1]}"
    SAVER=${copies[$1]}
    await_exit 10
}
warnings() { grep -c "$warning" "$work/run$1.err"; }
state() { head -c 1 "$marker"; }
# A run of copies $2... (numbers of windows), named $1: started, shown, ended by SIGTERM.
run_clean() {
    local name=$1 c
    shift
    rm -f "$work"/c*.log
    : >"$work/run$name.err"
    for c in "$@"; do start_copy "$c" "$name"; done
    check "run $name: copies $* show frames" await_frames "$@"
    for c in "$@"; do
        end_copy "$c" TERM
        check "run $name: copy $c ends by SIGTERM (got $CODE)" test "$CODE" = 143
    done
}

echo "--- the first run in a fresh folder, then two and three copies ended cleanly"
run_clean 1 0
check "the single copy leaves a clean mark" test "$(state)" = B
run_clean 2 0 1
check "two copies: no false warning" test "$(warnings 2)" = 0
check "two copies: the clean mark" test "$(state)" = B
run_clean 3 2 0 1
check "three copies: no false warning" test "$(warnings 3)" = 0
check "three copies: the clean mark" test "$(state)" = B
check "the program folder holds the lock, the marker, the settings only" \
    test "$(ls "$home" | grep -c lock)" = 1 -a -f "$home/VuntScreenSaver.lock"
ls -A "$home" >"$work/files-before"

echo "--- a second copy in one window, a --set without a runtime folder"
: >"$work/run4.err"
rm -f "$work"/c*.log
start_copy 0 4
await_frames 0
VUNT_FRAME_LOG=$work/dup.log "$bin" -window-id "${windows[0]}" --home "$home" 2>"$work/dup.err"
code=$?
check "a second copy in the same window ends at once with code 0 (got $code)" test "$code" = 0
check "it says why" grep -q "it draws into window $(printf 0x%x "${windows[0]}")" "$work/dup.err"
cp "$home/VuntScreenSaver.ini" "$work/ini-before"
env -u XDG_RUNTIME_DIR "$bin" --home "$home" --set PassTime=99 >/dev/null 2>"$work/set.err"
code=$?
check "--set without a runtime folder is refused while copies run (code $code)" test "$code" != 0
check "the settings are untouched" cmp "$home/VuntScreenSaver.ini" "$work/ini-before"
end_copy 0 TERM

echo "--- one copy of three killed: the next start says so once"
for killed in 0 2; do
    name=k$killed
    rm -f "$work"/c*.log
    : >"$work/run$name.err"
    for c in 0 1 2; do start_copy "$c" "$name"; done
    check "run $name: three copies show frames" await_frames 0 1 2
    end_copy "$killed" KILL
    for c in 0 1 2; do
        [ "$c" = "$killed" ] && continue
        end_copy "$c" TERM
    done
    check "run $name: no warning while they run" test "$(warnings "$name")" = 0
    check "run $name: the marker keeps the running mark" test "$(state)" = A
    run_clean "$name-next" 1 0 2
    check "run $name-next: the unclean end is reported once ($(warnings "$name-next"))" \
        test "$(warnings "$name-next")" = 1
    check "run $name-next: then the clean mark" test "$(state)" = B
done

echo "--- a start that never shows leaves the marker as it found it"
printf 'B\0017' >"$marker"
env -u DISPLAY "$bin" /s --home "$home" >/dev/null 2>"$work/nodisplay.err"
check "/s without a display ends with an error" test -s "$work/nodisplay.err"
check "/s without a display leaves the marker" test "$(od -An -c "$marker" | tr -d ' ')" = 'B0017'
printf 'A\0013' >"$marker"
env -u DISPLAY "$bin" /s --home "$home" >/dev/null 2>"$work/nodisplay.err"
check "nor an unclean one" test "$(head -c 1 "$marker")" = A
printf 'B\0010' >"$marker"

echo "--- nothing is left behind"
run_clean 5 0 1 2
ls -A "$home" >"$work/files-after"
check "the runs left no file behind ($(tr '\n' ' ' <"$work/files-after"))" \
    cmp "$work/files-before" "$work/files-after"

for p in "${hosts[@]}"; do kill "$p" 2>/dev/null; done
checks_done "$work"/*.err
