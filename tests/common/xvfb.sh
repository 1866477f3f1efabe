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
set -eu
cmd=${1:-}
dir=${2:-}
if [ -z "$cmd" ] || [ -z "$dir" ]; then
    echo "usage: $0 start DIR [DEPTH] [mwm] | stop DIR" >&2
    exit 2
fi

stop_pid() {
    if [ -f "$1" ]; then
        kill "$(cat "$1")" 2>/dev/null || true
        rm -f "$1"
    fi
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
    mkdir -p "$dir"
    stop_pid "$dir/mwm.pid"
    stop_pid "$dir/pid"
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
            cat "$dir/xvfb.log" >&2
            exit 1
        fi
        sleep 0.05
    done
    if [ -z "$n" ]; then
        echo "Xvfb did not report a display" >&2
        stop_pid "$dir/pid"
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
            stop_pid "$dir/mwm.pid"
            stop_pid "$dir/pid"
            exit 1
        fi
    fi
    echo ":$n" >"$dir/display"
    echo "Xvfb on :$n (depth $depth${wm:+, $wm})"
    ;;
stop)
    stop_pid "$dir/mwm.pid"
    stop_pid "$dir/pid"
    rm -f "$dir/display" "$dir/display.tmp"
    ;;
*)
    echo "usage: $0 start DIR [DEPTH] [mwm] | stop DIR" >&2
    exit 2
    ;;
esac
