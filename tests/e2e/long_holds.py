#!/usr/bin/env python3
"""Letters held past the X server's repeat delay (`xset r rate 200 30`, as many players set
it) with holds of 300 to 800 ms: the Linux build types each letter once, the player's own
held key still repeats afterwards, and so does a letter whose hold the program was killed in
(the key guardian puts its repeat back).

Usage (on an X display, e.g. under tests/support/with-xvfb.sh):
  long_holds.py --build linux --program PATH --recorder PATH
"""

import os
import signal
import sys
import time
from pathlib import Path

sys.dont_write_bytecode = True  # keep the source tree free of __pycache__
sys.path.insert(0, str(Path(__file__).resolve().parent.parent / "recorder"))
import harness  # noqa: E402
import recorder  # noqa: E402
from harness import Failure  # noqa: E402
from library_editing import Ini, MainWindow  # noqa: E402

HOLD_LOW, HOLD_HIGH = 300, 800
CODE = "ABBA"
OVERALL_TIMEOUT = 100


def Presses(events, key):
    return len([e for e in events if e.key == key and e.press])


def CheckOwnKeyRepeats(display, session, key):
    """The player holds `key` for a second: the server repeats it (some 25 presses)."""
    start = len(session.Events())
    display._Tool("xdotool", "keydown", key)
    time.sleep(1.0)
    display._Tool("xdotool", "keyup", key)
    events = session.EventsSince(start, 10)
    time.sleep(0.3)
    count = Presses(session.Events()[start:], key)
    if count < 10:
        raise Failure(f"{key} held for 1 s by the player gave {count} presses: its repeat is off")
    print(f"the player's own {key}, held for 1 s, repeated ({count} presses)", flush=True)


def Scenario(program, session):
    runDir = program.runDir
    (runDir.path / "lib.秘籍").write_bytes(Ini("列表", ("键3秘籍", CODE), ("键4秘籍", "C")))
    (runDir.path / "青梧键匣.ini").write_bytes(Ini(
        "通用选项", ("上次秘籍", "lib"), ("小键盘", "假"), ("执行时发声", "假"),
        ("每个字母间歇", "0"), ("按下放开间歇", str(HOLD_LOW)),
        ("按下放开上限", str(HOLD_HIGH))))
    program.Start()
    display = MainWindow(program, "linux").display
    session.Start()  # its connection keeps the repeat rate for the whole run
    display._Tool("xset", "r", "rate", "200", "30")

    start = len(session.Events())
    display.Key("3")
    events = session.EventsSince(start, 2 * len(CODE) + 1)
    time.sleep(1.0)  # a repeat would come within 30 ms of the last one
    letters = [e for e in session.Events()[start:] if e.key in ("a", "b")]
    typed = "".join(e.key.upper() for e in letters if e.press)
    if typed != CODE or [e.press for e in letters] != [True, False] * len(CODE):
        raise Failure(f"typed {typed!r} for {CODE!r}: {[str(e) for e in letters]}")
    holds = [(letters[i + 1].timeUs - letters[i].timeUs) / 1000 for i in range(0, len(letters), 2)]
    print(f"{CODE} typed once each, holds {['%.0f' % h for h in holds]} ms", flush=True)
    if max(holds) <= 200:
        raise Failure(f"no hold passed the repeat delay of 200 ms: {holds}")
    CheckOwnKeyRepeats(display, session, "a")

    # Killed in the middle of the hold of C: the guardian lets it up and gives its repeat back.
    start = len(session.Events())
    display.Key("4")
    harness.WaitFor("the press of C", lambda: Presses(session.Events()[start:], "c"), 10)
    time.sleep(0.1)
    os.kill(program.process.pid, signal.SIGKILL)  # the program alone, not its guardian
    program.process.wait(timeout=10)
    harness.WaitFor("the release of C", lambda: any(
        e.key == "c" and not e.press for e in session.Events()[start:]), 5)
    if Presses(session.Events()[start:], "c") != 1:
        raise Failure(f"C repeated during its hold: {[str(e) for e in session.Events()[start:]]}")
    CheckOwnKeyRepeats(display, session, "c")


def Main():
    args = harness.BuildArguments(__doc__, recorder=True).parse_args()
    harness.LimitRunTime(OVERALL_TIMEOUT)
    return recorder.RunWithRecorder(args, Scenario, "long hold checks passed")


if __name__ == "__main__":
    sys.exit(Main())
