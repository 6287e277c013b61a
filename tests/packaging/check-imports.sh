#!/usr/bin/env bash
# Fails unless the Windows program imports only DLLs that every Windows installation has:
# a user copies one .exe and nothing else (no MinGW runtime, no libstdc++, no pthread DLL).
set -euo pipefail
exe=$1
allowed='^(kernel32|user32|gdi32|comctl32|comdlg32|shell32|advapi32|ole32|oleaut32|winmm|msvcrt|ws2_32|imm32|uxtheme|version|shlwapi)\.dll$'

imports=$(x86_64-w64-mingw32-objdump -p "$exe" | sed -n 's/^[[:space:]]*DLL Name: //p')
[ -n "$imports" ] || { echo "no import table read from $exe" >&2; exit 1; }
echo "imports of $(basename "$exe"):" $imports

status=0
for dll in $imports; do
    if ! echo "$dll" | tr '[:upper:]' '[:lower:]' | grep -Eq "$allowed"; then
        echo "not a system DLL: $dll" >&2
        status=1
    fi
done
exit $status
