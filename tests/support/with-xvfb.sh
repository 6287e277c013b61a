#!/usr/bin/env bash
# Runs a command on a private Xvfb display and ends the display afterwards.
# Usage: with-xvfb.sh [--size WxH] command args...
set -euo pipefail
size=1024x768
if [ "${1:-}" = "--size" ]; then size=$2; shift 2; fi

fifo=$(mktemp -u)
mkfifo "$fifo"
Xvfb -displayfd 3 -screen 0 "${size}x24" -nolisten tcp -noreset 3>"$fifo" >/dev/null 2>&1 &
xvfb_pid=$!
# Xvfb writes its display number once it accepts clients; give up if it never does.
if ! read -r -t 30 display_number <"$fifo"; then
    kill "$xvfb_pid" 2>/dev/null || true
    rm -f "$fifo"
    echo "with-xvfb.sh: Xvfb did not start" >&2
    exit 1
fi
rm -f "$fifo"
cleanup() { kill "$xvfb_pid" 2>/dev/null || true; wait "$xvfb_pid" 2>/dev/null || true; }
trap cleanup EXIT

export DISPLAY=":$display_number"
"$@"
