#!/usr/bin/env bash
# Keystroke-to-stored figures of both builds: the Linux benchmark natively, the Windows one
# under Wine (both trees built by scripts/test.sh first).
set -euo pipefail
cd "$(dirname "$0")/.."
echo "Linux build:"
build/linux/bench/keystroke_bench
echo "Windows build under Wine:"
source tests/support/wine-env.sh
qw_wine_prepare
qw_wine build/windows/bench/keystroke_bench.exe
