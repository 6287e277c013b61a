#!/usr/bin/env bash
# Builds the Windows program, the fuzz targets, the logic tests with sanitizers and the Linux
# program with every test, then runs all tests (unit, contract on three backends, Wine
# differential, fuzz, sanitizers, end to end).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
cmake --preset windows
cmake --build --preset windows
cmake --preset fuzz
cmake --build --preset fuzz
cmake --preset sanitize
cmake --build --preset sanitize
cmake --preset linux
cmake --build --preset linux
ctest --preset linux
