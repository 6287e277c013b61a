#!/usr/bin/env bash
# Notes what the real trash of the user running the tests holds, and later checks that no
# test added to it: tests delete libraries into trashes of their own, never the user's.
# Usage: real-trash-guard.sh snapshot|check FILE
set -euo pipefail
uid=$(id -u)
data=${XDG_DATA_HOME:-$HOME/.local/share}

Listing() {
    local trash
    for trash in "$data/Trash" "/.Trash-$uid" "/.Trash/$uid" "/tmp/.Trash-$uid" \
                 "/dev/shm/.Trash-$uid"; do
        [ -d "$trash/files" ] || continue
        find "$trash/files" -mindepth 1 -maxdepth 1 -printf '%p\n'
    done | sort
}

case "${1:-}" in
    snapshot)
        Listing >"$2"
        ;;
    check)
        [ -f "$2" ] || { echo "no snapshot at $2" >&2; exit 1; }
        added=$(comm -13 "$2" <(Listing))
        if [ -n "$added" ]; then
            echo "the tests put files into the real trash:" >&2
            echo "$added" >&2
            exit 1
        fi
        echo "the real trash gained nothing"
        ;;
    *)
        echo "usage: $0 snapshot|check FILE" >&2
        exit 2
        ;;
esac
