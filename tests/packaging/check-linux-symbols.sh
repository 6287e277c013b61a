#!/usr/bin/env bash
# Fails when the Linux program needs a Qt symbol that Qt does not promise to keep. Kept are the symbols of public classes and the qt_* functions that
# the public headers of the modules it links declare (their inline code calls them); private
# classes, the private API version and any other qt_* function are not.
# Usage: check-linux-symbols.sh PROGRAM QT_INCLUDE_DIR
set -euo pipefail
program=$1
headers=$2
modules=(QtCore QtGui QtWidgets QtDBus)

needed=$(objdump -T "$program" | awk '$0 ~ /\*UND\*/' | c++filt)
[ -n "$needed" ] || { echo "no dynamic symbols read from $program" >&2; exit 1; }
private=$(echo "$needed" | grep -E 'Qt_[0-9]+_PRIVATE_API|Q[A-Za-z]+Private::|QWindowSystemInterface' |
          grep -vE '(^|[^A-Za-z])QtPrivate::' || true)
for name in $(echo "$needed" | grep -oE '[[:space:]]qt_[A-Za-z0-9_]+\(' | tr -d '( \t' | sort -u); do
    declared=no
    for module in "${modules[@]}"; do
        if grep -rqw --exclude-dir=private --exclude-dir=qpa "$name" "$headers/$module"; then
            declared=yes
            break
        fi
    done
    [ $declared = yes ] || private+=$'\n'"$name (declared in no public header of ${modules[*]})"
done
if [ -n "$(echo "$private" | tr -d '[:space:]')" ]; then
    echo "private Qt symbols needed by $(basename "$program"):$private" >&2
    exit 1
fi
echo "$(basename "$program"): public Qt symbols only"
