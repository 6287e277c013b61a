#!/usr/bin/env python3
"""Types codes into SDL2's own key tester, `checkkeys` (libsdl2-tests), as into a game that
reads its keys through SDL: real digit presses make the Linux build type codes with doubled
letters and letters that come back after one other, at a first start's hold and pause, at
holds of 1 to 2 ms with no pause, and with a random pause. SDL takes a release and a press
of the same key less than 2 ms apart for auto-repeat and drops the release; here every press
and release must arrive, in order, none flagged as a repeat, SDL's text input must spell the
code, and no key may be down at the end.

Usage (on an X display, e.g. under tests/support/with-xvfb.sh):
  sdl_games.py --build linux --program PATH
"""

import re
import subprocess
import sys
import tempfile
import time
from pathlib import Path

sys.dont_write_bytecode = True  # keep the source tree free of __pycache__
import harness  # noqa: E402
from harness import Failure  # noqa: E402
from library_editing import Ini, MainWindow  # noqa: E402

CHECKKEYS = "/usr/libexec/installed-tests/SDL2/checkkeys"
OVERALL_TIMEOUT = 200

LONG_CODE = ("AABBCCDDEEFFGGHHIIJJKKLLMMNNOOPPQQRRSSTTUUVVWWXXYYZZ"  # 52
             "BOOKKEEPERIDDQDABACABAXXXYY")                             # 25
SLOTS = {1: "IDDQD", 2: "BOOKKEEPER", 3: "ABACABA", 4: LONG_CODE}

# (name, settings beyond the library, slots typed). The pause mode box: 0 none, 1 random.
CONDITIONS = [
    ("a first start's hold and pause",
     [("每个字母间歇", "0"), ("按下放开间歇", "100"), ("按下放开上限", "300")], [1, 2, 3]),
    ("1-2 ms holds, no pause",
     [("每个字母间歇", "0"), ("按下放开间歇", "1"), ("按下放开上限", "2")], [1, 2, 3, 4]),
    ("1-2 ms holds, a random pause of up to 20 ms",
     [("每个字母间歇", "1"), ("按下放开间歇", "1"), ("按下放开上限", "2"),
      ("起始值", "1"), ("终止值", "20")], [1, 2, 3, 4]),
]

# checkkeys' log: "Key pressed :  scancode 7 = D, keycode ... (repeat)", "INPUT Text ...: "d"".
KEY_LINE = re.compile(r"Key (pressed|released)\s*:\s+scancode \d+ = (\S+),.*?(\(repeat\))?$")
TEXT_LINE = re.compile(r'INPUT Text \(.*\): "(.*)"$')


class CheckKeys:
    """SDL's key tester in a window of its own, its log read as it grows."""

    def __init__(self, display):
        self.log = Path(tempfile.mkdtemp(prefix="qw-sdl-")) / "checkkeys.txt"
        env = dict(display.env, SDL_VIDEODRIVER="x11")
        with open(self.log, "wb") as out:
            self.process = subprocess.Popen([CHECKKEYS], env=env, stdin=subprocess.DEVNULL,
                                            stdout=out, stderr=subprocess.STDOUT)
        self.window = display.WaitForWindow("CheckKeys Test", 10, alive=self.Running)

    def Running(self):
        return self.process.poll() is None

    def Lines(self):
        return self.log.read_text(errors="replace").splitlines()

    def Close(self):
        if self.Running():
            self.process.kill()
            self.process.wait(timeout=10)


def Parse(lines):
    """(key events as (press, key, repeat), text typed) in the order SDL reported them."""
    keys, text = [], ""
    for line in lines:
        if m := KEY_LINE.search(line):
            keys.append((m.group(1) == "pressed", m.group(2), m.group(3) is not None))
        elif m := TEXT_LINE.search(line):
            text += m.group(1)
    return keys, text


def CheckCode(checks, what, code, keys, text):
    expected = [(press, letter, False) for letter in code for press in (True, False)]
    if keys != expected:
        first = next((i for i, (a, b) in enumerate(zip(keys, expected)) if a != b),
                     min(len(keys), len(expected)))
        checks.Expect(False, f"{what}: {code!r} arrived as {len(keys)} key events, expected "
                      f"{len(expected)}; first difference at event {first}: saw "
                      f"{keys[first:first + 4]}, expected {expected[first:first + 4]}")
    checks.Expect(text.upper() == code, f"{what}: SDL's text input spelled {text!r}, not {code!r}")
    down = {}
    for press, key, _ in keys:
        down[key] = press
    checks.Expect(not any(down.values()), f"{what}: keys still down at the end: "
                  f"{[k for k, d in down.items() if d]}")


def WaitUntilSettled(tester, start, letterEvents, program):
    """Until the code's key events are all in, or the log has not grown for 2 s (a lost
    release never comes); then a little longer, for anything extra."""
    seen, quietSince = -1, time.monotonic()
    while time.monotonic() - quietSince < 2.0:
        lines = tester.Lines()[start:]
        keys, _ = Parse(lines)
        if len([k for k in keys if not k[1].isdigit()]) >= letterEvents:
            break
        if len(lines) != seen:
            seen, quietSince = len(lines), time.monotonic()
        if not program.Running():
            raise Failure("the program ended while typing")
        time.sleep(0.1)
    time.sleep(0.3)


def TypeCondition(checks, display, runDir, name, options, slots):
    (runDir.path / "青梧键匣.ini").write_bytes(Ini(
        "通用选项", ("上次秘籍", "lib"), ("小键盘", "假"), ("执行时发声", "假"), *options))
    program = harness.LinuxProgram(runDir, display)
    tester = None
    try:
        program.Start()
        MainWindow(program, "linux")  # the main window is up: the hotkeys are registered
        tester = CheckKeys(display)
        display.Focus(tester.window)
        time.sleep(0.3)
        for slot in slots:
            code = SLOTS[slot]
            start = len(tester.Lines())
            display.Key(str(slot))
            WaitUntilSettled(tester, start, 2 * len(code), program)
            keys, text = Parse(tester.Lines()[start:])
            digit = [k for k in keys if k[1] == str(slot)]
            letters = [k for k in keys if k[1] != str(slot)]
            checks.Expect(all(not press for press, _, _ in digit),
                          f"{name}: the digit's press reached the game: {digit}")
            CheckCode(checks, name, code, letters, text.replace(str(slot), ""))
            print(f"{name}: {code} checked", flush=True)
    finally:
        if tester is not None:
            tester.Close()
        if checks.failed:
            harness.PrintProgramOutput(program)
        program.Close()


def Main():
    args = harness.BuildArguments(__doc__).parse_args()
    if args.build != "linux":
        raise SystemExit("SDL's key tester runs against the Linux build")
    harness.LimitRunTime(OVERALL_TIMEOUT)
    if not Path(CHECKKEYS).exists():
        print(f"FAIL: {CHECKKEYS} is missing (package libsdl2-tests)")
        return 1
    display = harness.XDisplay()
    runDir = harness.RunDirectory(args.program)
    checks = harness.Checks()
    try:
        (runDir.path / "lib.秘籍").write_bytes(
            Ini("列表", *[(f"键{slot}秘籍", code) for slot, code in SLOTS.items()]))
        for name, options, slots in CONDITIONS:
            TypeCondition(checks, display, runDir, name, options, slots)
    except Failure as failure:
        harness.ReportFailure(failure)
        return 1
    finally:
        runDir.Remove()
    if checks.failed:
        return 1
    print("SDL key tester checks passed")
    return 0


if __name__ == "__main__":
    sys.exit(Main())
