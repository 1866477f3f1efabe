#!/usr/bin/env bash
# Starts or stops a private X server of a test run.
#   xvfb.sh start DIR [DEPTH] [mwm]
#       Xvfb picks a free display at DEPTH bits (24 unless given); its name
#       (":N") goes to DIR/display once the server accepts connections. With
#       mwm, the Motif window manager is started on it too, and the display
#       is reported only once the manager has announced itself on the root
#       window (_MOTIF_WM_INFO).
#   xvfb.sh stop DIR
#       Ends the window manager and the server that start left in DIR.
#   xvfb.sh pool-start BASE COUNT [DEPTH] [mwm]
#       Starts COUNT such servers side by side, in BASE-0 ... BASE-(COUNT-1),
#       COUNT "cores" being as many as the tests that ctest runs at once can
#       use: LORVO_X_POOL_SIZE when set, else the processors (at most 16),
#       and writes COUNT to BASE/size once every one accepts connections:
#       the displays of a pool, each taken by one test at a time (the test
#       locks BASE-K/lock, see tests/common/test_support.cpp).
#   xvfb.sh pool-stop BASE
#       Ends every server of the pool.
# A server never outlives the process it was started for: LORVO_XVFB_OWNER
# (a test program sets it to itself), else the caller. A watcher ends the
# server and its window manager when that process has gone, so a test or a
# ctest killed outright leaves no X server behind.
set -eu
cmd=${1:-}
dir=${2:-}
if [ -z "$cmd" ] || [ -z "$dir" ]; then
    echo "usage: $0 start DIR [DEPTH] [mwm] | stop DIR | pool-start BASE COUNT [DEPTH] [mwm] | pool-stop BASE" >&2
    exit 2
fi

# True when PID is still the program NAME (a number left in a file by a run
# killed long ago may since have been given to another process).
is_program() {
    [ -n "$1" ] && [ "$(cat "/proc/$1/comm" 2>/dev/null)" = "$2" ]
}

# Ends the process whose number FILE holds, if it is still the program NAME.
stop_pid() {
    if [ -f "$1" ]; then
        pid=$(cat "$1")
        if is_program "$pid" "$2"; then
            kill "$pid" 2>/dev/null || true
        fi
        rm -f "$1"
    fi
}

# Watches OWNER; once it has gone, ends the server XPID and its window
# manager WMPID (when still theirs). Ends by itself with the server.
watch_owner() {
    owner=$1 xpid=$2 wmpid=$3
    while kill -0 "$owner" 2>/dev/null; do
        is_program "$xpid" Xvfb || exit 0
        sleep 1
    done
    if is_program "$wmpid" mwm; then kill "$wmpid" 2>/dev/null || true; fi
    if is_program "$xpid" Xvfb; then kill "$xpid" 2>/dev/null || true; fi
}

case "$cmd" in
start)
    depth=${3:-24}
    wm=${4:-}
    case "$depth" in
    8 | 16 | 24) ;;
    *)
        echo "unsupported depth $depth" >&2
        exit 2
        ;;
    esac
    if [ -n "$wm" ] && [ "$wm" != mwm ]; then
        echo "unknown window manager $wm" >&2
        exit 2
    fi
    owner=${LORVO_XVFB_OWNER:-$PPID}
    mkdir -p "$dir"
    stop_pid "$dir/mwm.pid" mwm
    stop_pid "$dir/pid" Xvfb
    rm -f "$dir/display" "$dir/display.tmp"
    # -displayfd makes Xvfb choose an unused display and report it once it
    # accepts connections, so no number is guessed and no lock is raced.
    exec 3>"$dir/display.tmp"
    Xvfb -displayfd 3 -screen 0 "1280x1024x$depth" -nolisten tcp -noreset >"$dir/xvfb.log" 2>&1 &
    echo $! >"$dir/pid"
    exec 3>&-
    n=""
    for _ in $(seq 1 200); do
        if [ -s "$dir/display.tmp" ]; then
            n=$(head -n 1 "$dir/display.tmp")
            break
        fi
        if ! kill -0 "$(cat "$dir/pid")" 2>/dev/null; then
            echo "Xvfb did not start:" >&2
            rm -f "$dir/pid"
            cat "$dir/xvfb.log" >&2
            exit 1
        fi
        sleep 0.05
    done
    if [ -z "$n" ]; then
        echo "Xvfb did not report a display" >&2
        stop_pid "$dir/pid" Xvfb
        exit 1
    fi
    if [ "$wm" = mwm ]; then
        # A private HOME keeps the user's .mwmrc and session files out.
        mkdir -p "$dir/home"
        HOME="$dir/home" DISPLAY=":$n" mwm >"$dir/mwm.log" 2>&1 &
        echo $! >"$dir/mwm.pid"
        ready=""
        for _ in $(seq 1 200); do
            if DISPLAY=":$n" xprop -root _MOTIF_WM_INFO 2>/dev/null | grep -q '= 0x'; then
                ready=1
                break
            fi
            if ! kill -0 "$(cat "$dir/mwm.pid")" 2>/dev/null; then
                break
            fi
            sleep 0.05
        done
        if [ -z "$ready" ]; then
            echo "mwm did not start:" >&2
            cat "$dir/mwm.log" >&2
            stop_pid "$dir/mwm.pid" mwm
            stop_pid "$dir/pid" Xvfb
            exit 1
        fi
    fi
    # Its own descriptors closed, so that no reader of this script's output
    # waits for the watcher.
    watch_owner "$owner" "$(cat "$dir/pid")" "$(cat "$dir/mwm.pid" 2>/dev/null || true)" </dev/null >/dev/null 2>&1 &
    echo ":$n" >"$dir/display"
    echo "Xvfb on :$n (depth $depth${wm:+, $wm})"
    ;;
stop)
    stop_pid "$dir/mwm.pid" mwm
    stop_pid "$dir/pid" Xvfb
    rm -f "$dir/display" "$dir/display.tmp"
    ;;
pool-start)
    count=${3:-}
    if [ "$count" = cores ]; then
        count=${LORVO_X_POOL_SIZE:-$(nproc)}
        if [ -z "${LORVO_X_POOL_SIZE:-}" ] && [ "$count" -gt 16 ]; then
            count=16
        fi
    fi
    case "$count" in
    '' | *[!0-9]* | 0)
        echo "pool-start needs a count of servers" >&2
        exit 2
        ;;
    esac
    # The servers are started by copies of this script that end at once:
    # they watch the caller of this one.
    export LORVO_XVFB_OWNER=${LORVO_XVFB_OWNER:-$PPID}
    "$0" pool-stop "$dir"
    mkdir -p "$dir"
    pids=""
    for k in $(seq 0 $((count - 1))); do
        "$0" start "$dir-$k" ${4:-24} ${5:-} >"$dir/start-$k.log" 2>&1 &
        pids="$pids $!"
    done
    failed=""
    for p in $pids; do
        wait "$p" || failed=1
    done
    cat "$dir"/start-*.log
    rm -f "$dir"/start-*.log
    if [ -n "$failed" ]; then
        "$0" pool-stop "$dir"
        exit 1
    fi
    echo "$count" >"$dir/size"
    ;;
pool-stop)
    rm -f "$dir/size"
    pids=""
    for d in "$dir"-[0-9]*; do
        if [ -d "$d" ]; then
            "$0" stop "$d" &
            pids="$pids $!"
        fi
    done
    for p in $pids; do
        wait "$p"
    done
    ;;
*)
    echo "usage: $0 start DIR [DEPTH] [mwm] | stop DIR | pool-start BASE COUNT [DEPTH] [mwm] | pool-stop BASE" >&2
    exit 2
    ;;
esac
