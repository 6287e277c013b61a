#!/usr/bin/env bash
# Runs a command on a private Xvfb display and ends the display afterwards.
# Usage: with-xvfb.sh [--size WxH] command args...
set -euo pipefail
size=1024x768
if [ "${1:-}" = "--size" ]; then size=$2; shift 2; fi

fifo=$(mktemp -u)
mkfifo "$fifo"
Xvfb -displayfd 3 -screen 0 "${size}x24" -nolisten tcp 3>"$fifo" >/dev/null 2>&1 &
xvfb_pid=$!
read -r display_number <"$fifo"
rm -f "$fifo"
cleanup() { kill "$xvfb_pid" 2>/dev/null || true; wait "$xvfb_pid" 2>/dev/null || true; }
trap cleanup EXIT

export DISPLAY=":$display_number"
"$@"
