#!/usr/bin/env bash
# The Linux program without an X display: one line on standard error that says what to do,
# exit status 1 (Qt alone would abort and dump core), and nothing written to its folder.
# --version and --help still answer. Runs with no X server at all.
# Usage: no_display.sh <the Linux program>
set -uo pipefail
program=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failed=0
fail() { echo "FAIL: $*" >&2; failed=1; }

mkdir "$work/folder" "$work/home" "$work/runtime"
chmod 700 "$work/runtime"
cp "$program" "$work/folder/qingwu"
# A display number no server answers on.
free=
for n in $(seq 917 999); do
    if [ ! -e "/tmp/.X11-unix/X$n" ] && [ ! -e "/tmp/.X$n-lock" ]; then free=$n; break; fi
done
[ -n "$free" ] || { echo "FAIL: no free display number" >&2; exit 1; }

# Runs the copy with a clean environment plus the given variables; sets rc, out and err.
run() {
    (cd "$work/folder" && env -i PATH=/usr/bin:/bin HOME="$work/home" \
        XDG_RUNTIME_DIR="$work/runtime" "$@" ./qingwu "${args[@]}" \
        >"$work/out" 2>"$work/err" </dev/null)
    rc=$?
    out=$(cat "$work/out")
    err=$(cat "$work/err")
}

line='no X display: set DISPLAY to a running X server'"'"'s display or run qingwu in an X11 session'
cases=(
    "DISPLAY is not set||(DISPLAY is not set)"
    "DISPLAY is empty|DISPLAY=|(DISPLAY is not set)"
    "DISPLAY names no server|DISPLAY=:$free|(cannot open DISPLAY=\":$free\")"
    "X11 chosen for Qt, no DISPLAY|QT_QPA_PLATFORM=xcb|(DISPLAY is not set)"
)
args=()
for entry in "${cases[@]}"; do
    IFS='|' read -r what variable why <<<"$entry"
    run ${variable:+"$variable"}
    [ "$rc" -eq 1 ] || fail "$what: exit status $rc (a signal gives 128 + its number), stderr: $err"
    [ "$err" = "$line $why" ] || fail "$what: stderr is '$err'"
    [ -z "$out" ] || fail "$what: stdout is '$out'"
    echo "$what: status $rc, '$err'"
done
leftover=$(ls -A "$work/folder" "$work/home" | grep -v -e '^qingwu$' -e ':$' -e '^$' || true)
[ -z "$leftover" ] || fail "files written without a display: $leftover"
ls "$work"/folder/core* >/dev/null 2>&1 && fail "a core file was left"

for option in --version --help; do
    args=("$option")
    run
    [ "$rc" -eq 0 ] && [ -n "$out" ] && [ -z "$err" ] ||
        fail "$option without a display: status $rc, stdout '$out', stderr '$err'"
done
echo "--version and --help answer without a display"
[ "$failed" -eq 0 ] && echo PASS
exit "$failed"
