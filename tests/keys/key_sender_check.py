#!/usr/bin/env python3
"""Types a table of virtual keys through a real build's key sender into a recorder window
and checks that exactly the expected keys arrived, in order: on X the keysym of each key
(keys the layout lacks on a borrowed keycode, with the keyboard mapping as it was
afterwards), under Wine the virtual-key code with the scan code and extended bit a keyboard
would give. On X the sender then has to follow a keyboard layout switched while it runs.

Usage (on an X display, e.g. under tests/support/with-xvfb.sh):
  key_sender_check.py --build linux|windows --sender PATH --recorder PATH
"""

import argparse
import signal
import sys
from pathlib import Path

sys.dont_write_bytecode = True  # keep the source tree free of __pycache__
sys.path.insert(0, str(Path(__file__).resolve().parent.parent / "recorder"))
import recorder  # noqa: E402
from recorder import Failure, harness  # noqa: E402

HOLD_MS = 20
# A borrowed keycode is given back when the next key is sent: a recorder that lags behind
# by more than hold + pause would name the key by the mapping of that time.
PAUSE_MS = 30
OVERALL_TIMEOUT = 150

# (virtual key, X keysym name or None when X has no such key, Windows scan code or None when
# no keyboard has the key). Scan codes are set 1, with 0x100 for the E0-prefixed keys.
KEYS = (
    [(ord("A") + i, chr(ord("a") + i), scan) for i, scan in enumerate(
        [0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22, 0x23, 0x17, 0x24, 0x25, 0x26, 0x32,
         0x31, 0x18, 0x19, 0x10, 0x13, 0x1F, 0x14, 0x16, 0x2F, 0x11, 0x2D, 0x15, 0x2C])] +
    [(ord("0") + i, str(i), 0x0B if i == 0 else 0x01 + i) for i in range(10)] +
    [(0x20, "space", 0x39)] +
    [(0x70 + i, f"F{i + 1}", 0x3B + i) for i in range(10)] + [(0x7A, "F11", 0x57)] +
    [(0x60 + i, f"KP_{i}", scan) for i, scan in enumerate(
        [0x52, 0x4F, 0x50, 0x51, 0x4B, 0x4C, 0x4D, 0x47, 0x48, 0x49])] +
    [(0x6A, "KP_Multiply", 0x37), (0x6B, "KP_Add", 0x4E), (0x6C, "KP_Separator", None),
     (0x6D, "KP_Subtract", 0x4A), (0x6E, "KP_Decimal", 0x53), (0x6F, "KP_Divide", 0x135)] +
    [(0x21, "Prior", 0x149), (0x22, "Next", 0x151), (0x23, "End", 0x14F),
     (0x24, "Home", 0x147), (0x25, "Left", 0x14B), (0x26, "Up", 0x148),
     (0x27, "Right", 0x14D), (0x28, "Down", 0x150), (0x29, "Select", None),
     (0x2A, "Print", None), (0x2B, "Execute", None), (0x2C, "Print", 0x137),
     (0x2D, "Insert", 0x152), (0x2E, "Delete", 0x153), (0x2F, "Help", None)] +
    [(0x5B, "Super_L", 0x15B), (0x5C, "Super_R", 0x15C)] +
    # Codes with no X keysym: skipped on X, sent as they are on Windows.
    [(0x07, None, None), (0xFF, None, None)] +
    # Last, a key the X layout lacks (below): its keycode is still lent when the sender ends.
    [(0x76, "F7", 0x41)]
)

# Taken out of the X layout before the run, so that the sender has to borrow a keycode for
# it whatever the server's default layout holds.
REMOVED_KEYSYM = "F7"


class Checks:
    def __init__(self):
        self.failed = []

    def Expect(self, ok, message):
        if not ok:
            self.failed.append(message)
            print(f"FAIL: {message}", flush=True)


def Sequence(events):
    return [("press" if e.press else "release", e.key) for e in events]


def Expected(build):
    expected = []
    for vk, keysym, _ in KEYS:
        key = keysym if build == "linux" else str(vk)
        if key is not None:
            expected += [("press", key), ("release", key)]
    return expected


def CompareSequences(checks, seen, expected):
    if seen == expected:
        return
    first = next((i for i, (a, b) in enumerate(zip(seen, expected)) if a != b),
                 min(len(seen), len(expected)))
    checks.Expect(False, f"{len(seen)} key events, expected {len(expected)}; first difference "
                  f"at event {first}: saw {seen[first:first + 4]}, expected "
                  f"{expected[first:first + 4]}")


def CheckLinux(checks, session):
    display = session.display
    # The recorder's connection keeps the server from resetting the layout when xmodmap, its
    # only other client, ends.
    session.Start()
    display._Tool("xmodmap", "-e", f"keysym {REMOVED_KEYSYM} =")
    before = display.KeyboardMapping()
    if any(REMOVED_KEYSYM in keysyms for keysyms in before.values()):
        raise Failure(f"{REMOVED_KEYSYM} could not be taken out of the layout")
    spare = {code for code, keysyms in before.items()
             if all(k == "NoSymbol" for k in keysyms)}
    start = session.Send([vk for vk, _, _ in KEYS], HOLD_MS, PAUSE_MS)
    expected = Expected("linux")
    events = session.EventsSince(start, len(expected))
    CompareSequences(checks, Sequence(events), expected)

    firstKeysyms = {keysyms[0] for keysyms in before.values() if keysyms}
    for event in events:
        if event.key not in firstKeysyms:
            checks.Expect(event.code in spare,
                          f"{event} came on keycode {event.code}, which is not a spare one")
    presses = {e.key: e.code for e in events if e.press}
    for event in events:
        if not event.press:
            checks.Expect(presses.get(event.key) == event.code,
                          f"{event} was pressed on keycode {presses.get(event.key)}")
    checks.Expect(REMOVED_KEYSYM in presses, f"{REMOVED_KEYSYM} was not typed")

    after = display.KeyboardMapping()
    changed = sorted(code for code in set(before) | set(after)
                     if before.get(code) != after.get(code))
    checks.Expect(not changed, "the keyboard mapping changed: " + ", ".join(
        f"keycode {c}: {before.get(c)} -> {after.get(c)}" for c in changed))


# Typed once with a US layout and once more after a German one has replaced it under the
# running sender: the German keyboard has Y and Z where the US one has Z and Y.
SWITCH_KEYS = [ord("Y"), ord("Z"), ord("A")]
SWITCH_KEYSYMS = ["y", "z", "a"]
SWITCH_TIMEOUT = 30


def CheckLayoutSwitch(checks, session):
    """The sender follows a keyboard layout switched while it runs (setxkbmap), as the
    program's does when a player switches layouts between two codes."""
    display = session.display
    display._Tool("setxkbmap", "us")  # the recorder's connection keeps it after setxkbmap ends
    start = len(session.Events())
    sender = session.OpenSender(SWITCH_KEYS, HOLD_MS, PAUSE_MS, 2)
    try:
        line = sender.stdout.readline()
        if not line.startswith("round 1 done"):
            raise Failure(f"the sender did not finish its first round: {line!r}")
        session.EventsSince(start, 2 * len(SWITCH_KEYS))
        display._Tool("setxkbmap", "de")
        sender.stdin.write("\n")
        sender.stdin.flush()
        output, _ = sender.communicate(timeout=SWITCH_TIMEOUT)
        if f"sent {2 * len(SWITCH_KEYS)}" not in output:
            raise Failure(f"the sender did not finish: {output.strip()!r}")
    finally:
        if sender.poll() is None:
            sender.kill()
            sender.wait(timeout=10)
    rounds = 2 * len(SWITCH_KEYS)
    events = session.EventsSince(start, 2 * rounds)
    expected = [(kind, key) for key in SWITCH_KEYSYMS for kind in ("press", "release")] * 2
    CompareSequences(checks, Sequence(events), expected)

    def Keycodes(part):
        return {e.key: e.code for e in part if e.press}

    us, de = Keycodes(events[:rounds]), Keycodes(events[rounds:])
    checks.Expect(us.get("y") is not None and us.get("y") == de.get("z") and
                  us.get("z") == de.get("y"),
                  f"y and z did not change keycodes with the layout: US {us}, German {de}")


# Letters pressed again right after their own release, and one that comes back after another,
# at the shortest hold and no pause: X toolkits (SDL among them) take a release and a press of
# the same key less than 2 ms of server time apart for auto-repeat.
SAME_KEYS = [ord(c) for c in "DDDEDOOK"]
SAME_KEY_GAP_MS = 2


def CheckSameKeyAgain(checks, session):
    start = session.Send(SAME_KEYS, 1, 0)
    expected = [(kind, chr(vk).lower()) for vk in SAME_KEYS for kind in ("press", "release")]
    events = session.EventsSince(start, len(expected))
    CompareSequences(checks, Sequence(events), expected)
    for release, press in zip(events[1::2], events[2::2]):
        if release.key == press.key:
            gap = press.serverMs - release.serverMs
            checks.Expect(gap >= SAME_KEY_GAP_MS,
                          f"{press.key} pressed again {gap} ms of server time after its release")


def CheckWindows(checks, session):
    session.Start()
    start = session.Send([vk for vk, _, _ in KEYS], HOLD_MS, PAUSE_MS)
    expected = Expected("windows")
    events = session.EventsSince(start, len(expected))
    CompareSequences(checks, Sequence(events), expected)
    scans = {str(vk): scan for vk, _, scan in KEYS if scan is not None}
    for event in events:
        want = scans.get(event.key)
        if want is not None:
            checks.Expect(event.code == want, f"{event}: scan code {event.code:#x}, "
                          f"expected {want:#x}")


def OnAlarm(signum, frame):
    raise Failure(f"the run took more than {OVERALL_TIMEOUT} s")


def Main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--build", choices=["linux", "windows"], required=True)
    parser.add_argument("--sender", required=True)
    parser.add_argument("--recorder", required=True)
    args = parser.parse_args()
    signal.signal(signal.SIGTERM, lambda *_: sys.exit("terminated"))

    checks = Checks()
    session = None
    try:
        session = recorder.Session(args.build, args.recorder, args.sender)
        signal.signal(signal.SIGALRM, OnAlarm)
        signal.alarm(OVERALL_TIMEOUT)
        if args.build == "linux":
            CheckLinux(checks, session)
            CheckSameKeyAgain(checks, session)
            CheckLayoutSwitch(checks, session)
        else:
            CheckWindows(checks, session)
        checks.Expect(not session.FocusLost(), "the recorder lost the keyboard focus")
    except Failure as failure:
        checks.Expect(False, str(failure))
    finally:
        signal.alarm(0)
        if session is not None:
            if checks.failed:
                print("recorder log:\n" + session.Text(), flush=True)
            session.Close()
    print(f"{len(KEYS)} keys: " + ("FAILED" if checks.failed else "all arrived as expected"))
    return 1 if checks.failed else 0


if __name__ == "__main__":
    sys.exit(Main())
