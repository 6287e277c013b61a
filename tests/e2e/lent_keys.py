#!/usr/bin/env python3
"""A letter the keyboard layout lacks (a Russian layout has no Latin letters) is typed on a
keycode the program lends it. Killed (SIGKILL) in the middle of that letter's hold, the
program can give nothing back itself: its key guardian lets the key up, and the keyboard
mapping is the one from before the program started, the lent keycode empty again.

Usage (on an X display, e.g. under tests/support/with-xvfb.sh):
  lent_keys.py --build linux --program PATH --recorder PATH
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
from endings import GuardianRunning, XKeysDown  # noqa: E402
from harness import Failure  # noqa: E402
from library_editing import Ini, MainWindow  # noqa: E402

HOLD_MS = 800
CODE = "C"
LAYOUT = "ru"
OVERALL_TIMEOUT = 100


def Differences(before, after):
    return [f"keycode {c}: {before.get(c)} -> {after.get(c)}"
            for c in sorted(set(before) | set(after)) if before.get(c) != after.get(c)]


def Scenario(program, session):
    runDir = program.runDir
    (runDir.path / "lib.秘籍").write_bytes(Ini("列表", ("键4秘籍", CODE)))
    (runDir.path / "青梧键匣.ini").write_bytes(Ini(
        "通用选项", ("上次秘籍", "lib"), ("小键盘", "假"), ("执行时发声", "假"),
        ("每个字母间歇", "0"), ("按下放开间歇", str(HOLD_MS)), ("按下放开上限", str(HOLD_MS))))
    # The recorder's connection keeps the layout: the server resets it when its last client
    # goes.
    session.Start()
    display = session.display
    display._Tool("setxkbmap", LAYOUT)
    before = display.KeyboardMapping()
    if any(CODE.lower() in keysyms for keysyms in before.values()):
        raise Failure(f"the {LAYOUT} layout has the letter {CODE}")

    program.Start()
    MainWindow(program, "linux")
    harness.WaitFor("the key guardian", lambda: GuardianRunning(runDir), 15,
                    alive=program.Running)
    window = display.WaitForWindow("qw-recorder", 10)
    area = display.Geometry(window)
    display.Click(area.x + area.width // 2, area.y + area.height // 2)
    display.Focus(window)
    time.sleep(0.3)

    start = len(session.Events())
    display.Key("4")
    press = harness.WaitFor(f"the press of {CODE}", lambda: next(
        (e for e in session.Events()[start:] if e.key == CODE.lower() and e.press), None), 10)
    lent = display.KeyboardMapping()
    if any(k != "NoSymbol" for k in before.get(press.code, [])) or \
            lent.get(press.code, [None])[0] != CODE.lower():
        raise Failure(f"{CODE} came on keycode {press.code}, not on one lent to it: "
                      f"{before.get(press.code)} -> {lent.get(press.code)}")
    time.sleep(0.1)
    os.kill(program.process.pid, signal.SIGKILL)  # the program alone, not its guardian
    program.process.wait(timeout=10)
    harness.WaitFor(f"the release of {CODE}", lambda: any(
        e.key == CODE.lower() and not e.press for e in session.Events()[start:]), 5)
    harness.WaitFor("the key guardian to end", lambda: not GuardianRunning(runDir), 10)
    letters = [str(e) for e in session.Events()[start:] if e.key == CODE.lower()]
    if len(letters) != 2:
        raise Failure(f"the recorder saw {letters}, expected {CODE} down and up once")
    if XKeysDown():
        raise Failure(f"the X server holds keycodes {XKeysDown()} down")
    changed = Differences(before, display.KeyboardMapping())
    if changed:
        raise Failure("the keyboard mapping is not the one from before the program: " +
                      ", ".join(changed))
    print(f"{CODE} lent keycode {press.code}, released and given back after SIGKILL", flush=True)


def Main():
    args = harness.BuildArguments(__doc__, recorder=True).parse_args()
    harness.LimitRunTime(OVERALL_TIMEOUT)
    return recorder.RunWithRecorder(args, Scenario, "lent key checks passed")


if __name__ == "__main__":
    sys.exit(Main())
