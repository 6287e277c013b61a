#!/usr/bin/env python3
"""Presses real digit keys (X key events) while a recorder window has the keyboard focus and
checks what a real build of the program typed into it: the code of the digit's slot, one
press and one release per letter, every hold inside the hold boxes' bounds and every pause
as the fixed pause asks; a second digit while the code is being typed is refused; with the
enable box cleared the digit reaches the recorder itself.

Usage (on an X display, e.g. under tests/support/with-xvfb.sh):
  cheat_typing.py --build linux|windows --program PATH --recorder PATH
"""

import sys
import time
from pathlib import Path

sys.dont_write_bytecode = True  # keep the source tree free of __pycache__
sys.path.insert(0, str(Path(__file__).resolve().parent.parent / "recorder"))
import harness  # noqa: E402
import recorder  # noqa: E402
from harness import Failure  # noqa: E402
from library_editing import MainWindow, Ini  # noqa: E402

HOLD_LOW, HOLD_HIGH = 40, 300  # the press box from the settings; the release box shows 300
PAUSE_MS = 120  # fixed pause
# Wide enough for a loaded two-core machine; bench/ measures the precision itself.
TOLERANCE_MS = 40
OVERALL_TIMEOUT = 170


def KeyName(build, letter):
    """How the recorder names a letter key: the keysym on X, the virtual key under Wine."""
    return letter.lower() if build == "linux" else str(ord(letter.upper()))


def DigitName(build, digit):
    return str(digit) if build == "linux" else str(48 + digit)


def TypedLetters(build, events, letters="ABCDEFGHIJKLMNOPQRSTUVWXYZ"):
    names = {KeyName(build, c): c for c in letters}
    return [e for e in events if e.key in names], names


def CheckCode(build, events, code):
    """The code's letters as press/release pairs in order, with holds and pauses in bounds."""
    letters, names = TypedLetters(build, events)
    typed = "".join(names[e.key] for e in letters if e.press)
    if typed != code:
        raise Failure(f"typed {typed!r}, expected {code!r}: {[str(e) for e in events]}")
    if [e.press for e in letters] != [True, False] * len(code):
        raise Failure(f"presses and releases out of order: {[str(e) for e in letters]}")
    holds = [(letters[i + 1].timeUs - letters[i].timeUs) / 1000 for i in range(0, len(letters), 2)]
    pauses = [(letters[i + 1].timeUs - letters[i].timeUs) / 1000
              for i in range(1, len(letters) - 1, 2)]
    print(f"holds {['%.1f' % h for h in holds]} ms, pauses {['%.1f' % p for p in pauses]} ms",
          flush=True)
    for hold in holds:
        if not HOLD_LOW - TOLERANCE_MS <= hold <= HOLD_HIGH + TOLERANCE_MS:
            raise Failure(f"a hold of {hold:.1f} ms, outside {HOLD_LOW}..{HOLD_HIGH} ms")
    for pause in pauses:
        if abs(pause - PAUSE_MS) > TOLERANCE_MS:
            raise Failure(f"a pause of {pause:.1f} ms, expected {PAUSE_MS} ms")


def StartWithCodes(build, program, session):
    """Starts the program with slot 3 holding ABCD and slot 5 XYZ, main-row digits, the fixed
    pause and no sounds, then the recorder over it; returns the main window."""
    runDir = program.runDir
    (runDir.path / "lib.秘籍").write_bytes(Ini("列表", ("键3秘籍", "ABCD"), ("键5秘籍", "XYZ")))
    (runDir.path / "青梧键匣.ini").write_bytes(Ini(
        "通用选项", ("上次秘籍", "lib"), ("小键盘", "假"), ("执行时发声", "假"),
        ("每个字母间歇", "2"), ("按下放开间歇", str(HOLD_LOW)), ("起始值", str(PAUSE_MS))))
    program.Start()
    window = MainWindow(program, build)
    # The recorder opens over the main window and takes the focus. Under Wine it joins the
    # program's running wineserver: the prefix is prepared already, and waiting for that
    # server to end would wait for the program.
    harness.WineProgram.PreparePrefix = staticmethod(lambda: None)
    session.Start()
    return window


def ClearEnableBox(window, runDir):
    window.Click(5 + 8, 450 + 10)
    harness.WaitFor("the enable option saved as off",
                    lambda: "启用发生器=假".encode("gbk") in (runDir.path / "青梧键匣.ini").read_bytes(),
                    10)


def Scenario(build, program, session):
    window = StartWithCodes(build, program, session)
    display = window.display

    start = len(session.Events())
    display.Key("3")
    time.sleep(0.25)  # inside the first pause: the code is still being typed
    display.Key("5")
    events = session.EventsSince(start, 8 + 1)
    time.sleep(1.5)  # anything typed for the refused 5 would have come by now
    events = session.Events()[start:]
    CheckCode(build, events, "ABCD")
    digits = [e for e in events if e.key in (DigitName(build, 3), DigitName(build, 5))]
    if any(e.press for e in digits):
        raise Failure(f"a hotkey's press reached the focused window: {[str(e) for e in digits]}")
    print("digit 3 typed slot 3; digit 5 during the code was refused", flush=True)

    ClearEnableBox(window, program.runDir)  # no hotkeys
    session.TakeFocus()
    start = len(session.Events())
    display.Key("3")
    events = session.EventsSince(start, 2)
    time.sleep(0.5)
    events = session.Events()[start:]
    names = [str(e) for e in events]
    if [e.key for e in events] != [DigitName(build, 3)] * 2 or not events[0].press:
        raise Failure(f"with hotkeys off, the recorder saw {names}, expected digit 3 itself")
    print("with the enable box cleared, digit 3 reached the recorder", flush=True)


def Main():
    args = harness.BuildArguments(__doc__, recorder=True).parse_args()
    harness.LimitRunTime(OVERALL_TIMEOUT)

    return recorder.RunWithRecorder(
        args, lambda program, session: Scenario(args.build, program, session),
        "cheat typing checks passed")


if __name__ == "__main__":
    sys.exit(Main())
