#!/bin/bash
# Runs the on-time guard's test (realtime_guard_test) under the limits a desktop may give a
# player: as root, and as an ordinary user with a real-time grant, with a lower nice value
# only, and with nothing. The system bus is pointed nowhere, so that only the process's own
# limits count. Needs root, to create the test user and to hand out the limits.
# Usage: realtime_guard_check.sh TEST_BINARY
set -u
binary=$1
user=qwrealtime
if [ "$(id -u)" != 0 ]; then
    echo "needs root (a test user and its limits)" >&2
    exit 1
fi
id -u "$user" >/dev/null 2>&1 ||
    useradd --system --no-create-home --shell /usr/sbin/nologin "$user" || exit 1
export DBUS_SYSTEM_BUS_ADDRESS=unix:path=/nonexistent/system_bus_socket
export QT_QPA_PLATFORM=offscreen
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
chmod 755 "$scratch"
cp "$binary" "$scratch/guard_test"
failed=0
# Case: name, what the guard should get, which tests, whose (root, user, or user with
# CAP_SYS_NICE), limits for prlimit (which may lower them; raising them would need
# CAP_SYS_RESOURCE, which a container's root often lacks).
check() {
    local name=$1 expect=$2 filter=$3 who=$4
    shift 4
    local as=()
    [ "$who" != root ] && as=(setpriv --reuid="$user" --regid="$user" --clear-groups)
    [ "$who" = nice ] && as+=(--inh-caps=+sys_nice --ambient-caps=+sys_nice)
    if ! (cd "$scratch" && HOME="$scratch" QW_EXPECT="$expect" prlimit "$@" -- "${as[@]}" \
            ./guard_test --gtest_filter="$filter" >"$scratch/out" 2>"$scratch/err"); then
        echo "FAILED: $name"
        cat "$scratch/out" "$scratch/err"
        failed=1
        return
    fi
    if [ -s "$scratch/err" ]; then
        echo "FAILED: $name said something on standard error:"
        cat "$scratch/err"
        failed=1
        return
    fi
    echo "ok: $name ($(grep -c '^\[       OK \]' "$scratch/out") tests)"
}
all='*'
normal='*:-*StartedRealtimeByTheUser*'
check "root" rr:10 "$all" root --rtprio=0:0 --nice=0:0
check "user with CAP_SYS_NICE" rr:10 "$all" nice --rtprio=0:0 --nice=0:0
check "user with no grant" none "$normal" user --rtprio=0:0 --nice=0:0
exit $failed
