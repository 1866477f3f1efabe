#!/usr/bin/env bash
# Starts or stops the private X server of a test run.
#   xvfb.sh start DIR   Xvfb picks a free display; its number goes to DIR/display
#   xvfb.sh stop DIR
set -eu
cmd=$1
dir=$2
case "$cmd" in
start)
    mkdir -p "$dir"
    if [ -f "$dir/pid" ] && kill -0 "$(cat "$dir/pid")" 2>/dev/null; then
        kill "$(cat "$dir/pid")" || true
    fi
    rm -f "$dir/display" "$dir/pid"
    # -displayfd makes Xvfb choose an unused display and report it once it
    # accepts connections, so no number is guessed and no lock is raced.
    exec 3>"$dir/display.tmp"
    Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp -noreset >"$dir/xvfb.log" 2>&1 &
    echo $! >"$dir/pid"
    exec 3>&-
    for _ in $(seq 1 200); do
        if [ -s "$dir/display.tmp" ]; then
            n=$(head -n 1 "$dir/display.tmp")
            echo ":$n" >"$dir/display"
            echo "Xvfb on :$n"
            exit 0
        fi
        if ! kill -0 "$(cat "$dir/pid")" 2>/dev/null; then
            echo "Xvfb did not start:" >&2
            cat "$dir/xvfb.log" >&2
            exit 1
        fi
        sleep 0.05
    done
    echo "Xvfb did not report a display" >&2
    exit 1
    ;;
stop)
    if [ -f "$dir/pid" ]; then
        kill "$(cat "$dir/pid")" 2>/dev/null || true
        rm -f "$dir/pid" "$dir/display" "$dir/display.tmp"
    fi
    ;;
*)
    echo "usage: $0 start|stop DIR" >&2
    exit 2
    ;;
esac
