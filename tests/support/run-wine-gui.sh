#!/usr/bin/env bash
# Runs a Windows program of the build under Wine on a private Xvfb display, in Wine's
# virtual desktop with code page 936, and exits with the program's exit code.
# Usage: run-wine-gui.sh program.exe [args...]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
[ -f "$1" ] || { echo "missing program: $1 (build the windows preset first)" >&2; exit 1; }
source "$here/wine-env.sh"
qw_wine_prepare
exec "$here/with-xvfb.sh" bash -c 'source "$0/wine-env.sh"; status=0; qw_wine "${@}" || status=$?; wineserver -k 2>/dev/null || true; exit $status' "$here" "$@"
