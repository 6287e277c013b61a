#!/usr/bin/env python3
"""A digit held down for 3 s with a fast auto-repeat (`xset r rate 200 30`) is one press:
the code of its slot is typed once, however many repeats the keyboard sends (a cheat that
toggles would otherwise go off again). The digit is then pressed again and types again.

Usage (on an X display, e.g. under tests/support/with-xvfb.sh):
  held_digit.py --build linux|windows --program PATH --recorder PATH
"""

import sys
import time
from pathlib import Path

sys.dont_write_bytecode = True  # keep the source tree free of __pycache__
sys.path.insert(0, str(Path(__file__).resolve().parent.parent / "recorder"))
import harness  # noqa: E402
import recorder  # noqa: E402
from cheat_typing import KeyName  # noqa: E402
from harness import Failure  # noqa: E402
from library_editing import Ini, MainWindow  # noqa: E402

CODE = "AB"
HELD_S = 3.0
OVERALL_TIMEOUT = 150


def Typed(build, events):
    names = {KeyName(build, c): c for c in CODE}
    return "".join(names[e.key] for e in events if e.press and e.key in names)


def Scenario(build, program, session):
    runDir = program.runDir
    (runDir.path / "lib.秘籍").write_bytes(Ini("列表", ("键3秘籍", CODE)))
    (runDir.path / "青梧键匣.ini").write_bytes(Ini(
        "通用选项", ("上次秘籍", "lib"), ("小键盘", "假"), ("执行时发声", "假"),
        ("每个字母间歇", "0"), ("按下放开间歇", "5"), ("按下放开上限", "10")))
    program.Start()
    display = MainWindow(program, build).display
    harness.WineProgram.PreparePrefix = staticmethod(lambda: None)  # the program's is running
    session.Start()  # its connection keeps the repeat rate for the whole run
    display._Tool("xset", "r", "rate", "200", "30")

    start = len(session.Events())
    display._Tool("xdotool", "keydown", "3")
    time.sleep(HELD_S)
    display._Tool("xdotool", "keyup", "3")
    time.sleep(1.0)
    typed = Typed(build, session.Events()[start:])
    if typed != CODE:
        raise Failure(f"digit 3 held for {HELD_S} s typed {typed!r}, expected {CODE!r} once")
    print(f"digit 3 held for {HELD_S} s typed {CODE} once", flush=True)

    start = len(session.Events())
    display.Key("3")
    session.EventsSince(start, 2 * len(CODE))
    time.sleep(0.5)
    typed = Typed(build, session.Events()[start:])
    if typed != CODE:
        raise Failure(f"digit 3 pressed again typed {typed!r}, expected {CODE!r}")
    print("pressed again, it typed the code again", flush=True)


def Main():
    args = harness.BuildArguments(__doc__, recorder=True).parse_args()
    harness.LimitRunTime(OVERALL_TIMEOUT)
    return recorder.RunWithRecorder(
        args, lambda program, session: Scenario(args.build, program, session),
        "held digit checks passed")


if __name__ == "__main__":
    sys.exit(Main())
