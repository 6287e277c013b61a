#!/usr/bin/env bash
# Runs a Windows console program of the build under Wine with code page 936 and exits with
# the program's exit code. Usage: run-wine-console.sh program.exe [args...]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
[ -f "$1" ] || { echo "missing program: $1 (build the windows preset first)" >&2; exit 1; }
source "$here/wine-env.sh"
qw_wine_prepare
status=0
qw_wine "$@" || status=$?
wineserver -k 2>/dev/null || true
exit $status
