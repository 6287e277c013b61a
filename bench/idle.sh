#!/usr/bin/env bash
# Prints what the Linux program costs while it sits idle with its window open: wake-ups
# (context switches), CPU time and resident memory over a few seconds; the same for the key
# guardian the program starts beside itself, which should sit blocked in its read.
# Usage: bench/idle.sh [program] [seconds]   (default: build/linux/qingwu, then
# build/linux/bench/hotkey_idle with the ten digit hotkeys registered; 10 s)
set -euo pipefail
cd "$(dirname "$0")/.."
if [ -n "${1:-}" ]; then
    programs=$(realpath "$1")
else
    programs="$(realpath build/linux/qingwu) $(realpath build/linux/bench/hotkey_idle)"
fi
seconds=${2:-10}

# Context switches and CPU ticks of a process, on one line.
counters() {
    echo "$(awk '/ctxt_switches/ {n += $2} END {print n}' /proc/$1/status)" \
         "$(awk '{print $14 + $15}' /proc/$1/stat)"
}

measure() {
    local program=$1 dir pid guardian
    echo "== $(basename "$program")"
    dir=$(mktemp -d)
    cp "$program" "$dir/"
    export XDG_RUNTIME_DIR=$dir
    "$dir/$(basename "$program")" &
    pid=$!
    sleep 2  # start-up is not idle time
    guardian=$(pgrep -P "$pid" -x qingwu-guardian || true)
    read -r switches_before ticks_before < <(counters "$pid")
    [ -n "$guardian" ] && read -r guardian_switches_before guardian_ticks_before < <(counters "$guardian")
    sleep "$seconds"
    read -r switches_after ticks_after < <(counters "$pid")
    [ -n "$guardian" ] && read -r guardian_switches_after guardian_ticks_after < <(counters "$guardian")
    rss_kb=$(awk '/VmRSS/ {print $2}' /proc/$pid/status)
    [ -n "$guardian" ] && guardian_rss_kb=$(awk '/VmRSS/ {print $2}' /proc/$guardian/status)
    kill "$pid"
    wait "$pid" 2>/dev/null || true
    rm -rf "$dir"
    local hz
    hz=$(getconf CLK_TCK)
    printf '%-28s %10s\n' "idle seconds" "$seconds"
    printf '%-28s %10s\n' "wake-ups (context switches)" "$((switches_after - switches_before))"
    printf '%-28s %10s\n' "CPU time (ms)" "$(( (ticks_after - ticks_before) * 1000 / hz ))"
    printf '%-28s %10s\n' "resident memory (MiB)" "$((rss_kb / 1024))"
    if [ -n "$guardian" ]; then
        printf '%-28s %10s\n' "guardian wake-ups" "$((guardian_switches_after - guardian_switches_before))"
        printf '%-28s %10s\n' "guardian CPU time (ms)" \
            "$(( (guardian_ticks_after - guardian_ticks_before) * 1000 / hz ))"
        printf '%-28s %10s\n' "guardian resident (MiB)" "$((guardian_rss_kb / 1024))"
    fi
}
export -f counters measure
export seconds
# One display for all: grabs and windows live on it as on a desktop.
bash tests/support/with-xvfb.sh bash -c 'for p in "$@"; do measure "$p"; done' _ $programs
