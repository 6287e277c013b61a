#!/usr/bin/env bash
# A private PulseAudio server for tests: one null sink ("test_null", 44100 Hz stereo) whose
# monitor can be recorded with parec, in a runtime directory of its own.
#   pulse-server.sh start DIR   starts the server in DIR (created if needed) and waits until
#                               it answers; its socket is DIR/pulse/native
#   pulse-server.sh stop DIR    ends the server started in DIR, by its PID
# Clients reach it with XDG_RUNTIME_DIR=DIR (Wine too), or PULSE_SERVER=unix:DIR/pulse/native.
# Record what plays: parec -d test_null.monitor --format=s16le --rate=44100 --channels=2
# (start recording ~2.5 s before playing: the null sink renders in large blocks until a
# low-latency client attaches).
set -euo pipefail

usage() { echo "usage: $0 start|stop DIR" >&2; exit 2; }
[ $# -eq 2 ] || usage
command=$1
dir=$2

case $command in
start)
    mkdir -p "$dir"
    dir=$(cd "$dir" && pwd)
    chmod 700 "$dir"
    # HOME too: the server keeps its cookie and state there, not in the caller's home.
    # No DISPLAY: the server would otherwise try to launch a D-Bus daemon on it.
    env -u DISPLAY XDG_RUNTIME_DIR="$dir" HOME="$dir" pulseaudio --daemonize=no -n --exit-idle-time=-1 \
        --use-pid-file=no --disallow-exit \
        --load="module-native-protocol-unix auth-anonymous=1" \
        --load="module-null-sink sink_name=test_null rate=44100" \
        --load=module-always-sink >"$dir/pulse.log" 2>&1 &
    echo $! >"$dir/pulse.pid"
    for _ in $(seq 100); do
        if pactl -s "unix:$dir/pulse/native" info >/dev/null 2>&1; then exit 0; fi
        if ! kill -0 "$(cat "$dir/pulse.pid")" 2>/dev/null; then break; fi
        sleep 0.1
    done
    echo "pulse-server.sh: the server did not start; its log:" >&2
    cat "$dir/pulse.log" >&2
    "$0" stop "$dir"
    exit 1
    ;;
stop)
    [ -f "$dir/pulse.pid" ] || exit 0
    pid=$(cat "$dir/pulse.pid")
    rm -f "$dir/pulse.pid"
    kill "$pid" 2>/dev/null || exit 0
    for _ in $(seq 50); do
        kill -0 "$pid" 2>/dev/null || exit 0
        sleep 0.1
    done
    kill -9 "$pid" 2>/dev/null || true
    ;;
*)
    usage
    ;;
esac
