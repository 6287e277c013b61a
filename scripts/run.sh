#!/usr/bin/env bash
# Builds the Linux program and runs it. Without a display it runs on a private virtual X
# display and saves a screenshot of it. QW_RUN_SECONDS=N stops it after N seconds.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh --runtime-only
cmake --preset linux >/dev/null
cmake --build --preset linux --target qingwu
program=build/linux/qingwu

run_for_a_while() {
    if [ -n "${QW_RUN_SECONDS:-}" ]; then
        timeout --preserve-status -s TERM "$QW_RUN_SECONDS" "$@" || true
    else
        "$@"
    fi
}

if [ -n "${DISPLAY:-}" ] && xdpyinfo >/dev/null 2>&1; then
    echo "Starting $program on display $DISPLAY"
    run_for_a_while "$program"
    exit 0
fi

fifo=$(mktemp -u)
mkfifo "$fifo"
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$fifo" >/dev/null 2>&1 &
xvfb_pid=$!
read -r display_number <"$fifo"
rm -f "$fifo"
trap 'kill "$xvfb_pid" 2>/dev/null || true' EXIT
export DISPLAY=":$display_number"
export XDG_RUNTIME_DIR=${XDG_RUNTIME_DIR:-$(mktemp -d)}

"$program" &
program_pid=$!
sleep 2
screenshot=build/linux/screenshot.png
import -window root "$screenshot" 2>/dev/null || true
cat <<MSG
No display was found, so the program runs on a private virtual X display ($DISPLAY).
A screenshot of it is saved at $(pwd)/$screenshot.
For a fresh picture while it runs: DISPLAY=$DISPLAY import -window root shot.png
Press Ctrl+C to stop it.
MSG
if [ -n "${QW_RUN_SECONDS:-}" ]; then
    sleep "$QW_RUN_SECONDS"
    kill "$program_pid" 2>/dev/null || true
fi
wait "$program_pid" || true
